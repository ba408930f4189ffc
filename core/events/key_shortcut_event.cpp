#include "core/events/key_shortcut_event.h"

#include <algorithm>

#include "core/base/lock.h"

namespace veltrane::inline core {

namespace {

constexpr uint8_t kButtonBits = 0x07;

}  // namespace

// ---- YShortcutPayload

YShortcutPayload& YShortcutPayload::operator=(YShortcutPayload&& other) noexcept {
    if (this != &other) {
        Reset();
        tag_ = other.tag_;
        object_ = other.object_;
        deleter_ = other.deleter_;
        other.tag_ = 0;
        other.object_ = nullptr;
        other.deleter_ = nullptr;
    }
    return *this;
}

void YShortcutPayload::Reset() {
    void* object = object_;
    void (*deleter)(void*) = deleter_;
    tag_ = 0;
    object_ = nullptr;
    deleter_ = nullptr;
    if (deleter != nullptr && object != nullptr) deleter(object);
}

bool KeyShortcutFilter::Matches(const KeyShortcutArgs& record) const {
    if (record.kind != kind || record.key != key) return false;
    const uint8_t held = static_cast<uint8_t>(record.modifiers & ~kButtonBits);
    if (subset == 0) return held == modifiers;
    return (modifiers & ~held) == 0;
}

// ---- KeyShortcutEvent

KeyShortcutEvent::~KeyShortcutEvent() {
    // Leaves the queue while the pending storage is still there; the listeners' payloads go
    // with their records.
    Teardown();
}

void KeyShortcutEvent::Add(const YListenerRecord& record, const KeyShortcutFilter& filter, YShortcutPayload payload,
                           bool once) {
    GlobalLockScope hold;
    const uint64_t id = once ? AddRecordOnce(record) : AddRecord(record);
    if (id == 0) return;  // connected already; the payload is released on return
    filters_.push_back(Listener{id, filter, std::move(payload)});
}

bool KeyShortcutEvent::HasMatchLocked(const KeyShortcutArgs& record) const {
    return std::any_of(filters_.begin(), filters_.end(),
                       [&](const Listener& listener) { return listener.filter.Matches(record); });
}

bool KeyShortcutEvent::HasMatch(const KeyShortcutArgs& record) const {
    GlobalLockScope hold;
    return HasMatchLocked(record);
}

bool KeyShortcutEvent::Post(YEventQueue* queue, KeyShortcutArgs& record, YShortcutPayload payload) {
    if (queue == nullptr) return false;
    Pending pending{record, std::move(payload)};
    {
        GlobalLockScope hold;
        if (filters_.empty()) return false;
        record.queue = queue;
        record.modifiers = static_cast<uint8_t>(record.modifiers & ~kButtonBits);
        if (!HasMatchLocked(record)) return false;
        pending.args = record;
        if (!PostRecord(queue, &pending.args.queue, &pending)) return false;
    }
    return true;  // the payload went with the queued copy
}

YShortcutPayload KeyShortcutEvent::RemoveListenerAt(int32_t index) {
    GlobalLockScope hold;
    YShortcutPayload payload;
    if (index >= 0 && index < static_cast<int32_t>(filters_.size())) {
        const uint64_t id = ListenerIdAtLocked(index);
        for (Listener& listener : filters_) {
            if (listener.id == id) payload = std::move(listener.payload);
        }
    }
    YEvent::RemoveListenerAt(index);  // throws for a bad index, before anything changed
    return payload;
}

// The caller hands a Pending record whose payload moves into the queued copy.
void KeyShortcutEvent::PushPendingRecord(const void* record) {
    Pending& from = *static_cast<Pending*>(const_cast<void*>(record));
    pending_.EmplaceAt(pending_.Count(), Pending{from.args, std::move(from.payload)});
}

// No handler sees a posted payload (each gets its listener's), so it goes when the record is
// taken for its run.
void KeyShortcutEvent::PopPendingRecord(void* out) {
    Pending taken{pending_[0].args, std::move(pending_[0].payload)};
    pending_.RemoveAt(0, false);
    std::memcpy(out, &taken.args, sizeof(KeyShortcutArgs));
}

void KeyShortcutEvent::ClearPendingRecords() {
    // Payloads are released after the array is consistent again: a payload's destructor may
    // reach this event.
    std::vector<YShortcutPayload> released;
    for (Pending& pending : pending_) released.push_back(std::move(pending.payload));
    pending_.Clear();
}

void KeyShortcutEvent::RemovePendingRecordAt(int32_t index) {
    YShortcutPayload released = std::move(pending_[index].payload);
    pending_.RemoveAt(index, false);
}

void KeyShortcutEvent::ListenerRemovedLocked(uint64_t id) {
    for (auto it = filters_.begin(); it != filters_.end(); ++it) {
        if (it->id == id) {
            YShortcutPayload released = std::move(it->payload);
            filters_.erase(it);
            return;
        }
    }
}

bool KeyShortcutEvent::PrepareCallLocked(uint64_t id, void* record) {
    auto& args = *static_cast<KeyShortcutArgs*>(record);
    for (const Listener& listener : filters_) {
        if (listener.id != id) continue;
        if (!listener.filter.Matches(args)) return false;
        args.payloadTag = listener.payload.Tag();
        args.payload = listener.payload.Object();
        return true;
    }
    return false;
}

}  // namespace veltrane::inline core
