#pragma once
// KeyShortcutEvent: the keyboard shortcuts of a control. Listeners name the key, modifiers and
// input kind they answer to and may carry a payload; a posted key record runs every listener
// that matches it at the next run of its queue.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/event.h"

namespace veltrane::inline core {

/// A value a shortcut listener hands to its handler: a tag (2 = an object pointer) and an
/// object, owned (deleted with the payload) or borrowed. Move-only.
class YShortcutPayload {
public:
    static constexpr int32_t kObject = 2;

    YShortcutPayload() = default;
    template <class T>
    static YShortcutPayload Owned(int32_t tag, std::unique_ptr<T> object) {
        YShortcutPayload payload;
        payload.tag_ = tag;
        payload.object_ = object.release();
        payload.deleter_ = [](void* p) { delete static_cast<T*>(p); };
        return payload;
    }
    static YShortcutPayload Borrowed(int32_t tag, void* object) {
        YShortcutPayload payload;
        payload.tag_ = tag;
        payload.object_ = object;
        return payload;
    }
    YShortcutPayload(YShortcutPayload&& other) noexcept { *this = std::move(other); }
    YShortcutPayload& operator=(YShortcutPayload&& other) noexcept;
    YShortcutPayload(const YShortcutPayload&) = delete;
    YShortcutPayload& operator=(const YShortcutPayload&) = delete;
    ~YShortcutPayload() { Reset(); }

    int32_t Tag() const { return tag_; }
    void* Object() const { return object_; }
    bool Owns() const { return deleter_ != nullptr; }
    /// Releases an owned object; the payload is empty afterwards.
    void Reset();

private:
    int32_t tag_ = 0;
    void* object_ = nullptr;
    void (*deleter_)(void*) = nullptr;
};

/// The record of a shortcut event. The payload fields are the matching listener's payload,
/// borrowed for the call: the record owns nothing.
struct KeyShortcutArgs : YEventArgs {
    int64_t value = 0;
    int32_t key = 0;        // virtual-key code
    uint8_t modifiers = 0;  // Ctrl 0x10, Alt 0x20, Shift 0x40; the button bits 0-2 are ignored
    int32_t x = 0;          // where the input happened (window coordinates)
    int32_t y = 0;
    uint8_t kind = 0;  // 0 for keys
    int32_t payloadTag = 0;
    void* payload = nullptr;
};

/// What a shortcut listener answers to.
struct KeyShortcutFilter {
    int32_t key = 0;
    uint8_t modifiers = 0;
    /// 0: the record's modifiers must equal the listener's; 1: the listener's must all be held,
    /// others may be too.
    uint8_t subset = 0;
    uint8_t kind = 0;

    /// Whether a record matches; the record's button bits are ignored.
    bool Matches(const KeyShortcutArgs& record) const;
};

/// Listeners and pending records are changed under the process-wide global lock, so any thread
/// may connect and post; the queue's thread runs the handlers. Dispatch follows YEvent: every
/// matching listener still connected when its turn comes is called, in connection order.
/// Payloads: a listener's payload lives as long as the listener; a handler reads it only during
/// its call. A posted payload is released when its record leaves the pending list.
class KeyShortcutEvent : public YEvent {
public:
    KeyShortcutEvent() { filtersListeners_ = true; }
    /// Leaves the queue, drops the pending records and disconnects the listeners, releasing
    /// every owned payload.
    ~KeyShortcutEvent() override;

    /// Appends a listener without a duplicate test: connected twice, it runs twice.
    template <class R, class M>
    void ConnectRecord(R* receiver, M member, const KeyShortcutFilter& filter, YShortcutPayload payload = {}) {
        static_assert(std::is_invocable_v<M, R*, KeyShortcutArgs&>, "the member must take KeyShortcutArgs&");
        Add(MakeListener(receiver, member), filter, std::move(payload), false);
    }
    /// The same, unless the receiver's member is connected already (then the payload goes).
    template <class R, class M>
    void ConnectOnce(R* receiver, M member, const KeyShortcutFilter& filter, YShortcutPayload payload = {}) {
        static_assert(std::is_invocable_v<M, R*, KeyShortcutArgs&>, "the member must take KeyShortcutArgs&");
        Add(MakeListener(receiver, member), filter, std::move(payload), true);
    }

    /// Clears the record's button bits and queues a copy when a listener matches it; the
    /// record's queue field is set when the event has listeners. The posted payload goes with
    /// the queued copy, else it is released. Returns whether it was queued (callers treat that
    /// as a consumed input event).
    bool Post(YEventQueue* queue, KeyShortcutArgs& record, YShortcutPayload payload = {});
    /// Whether a listener matches the record now (its button bits ignored).
    bool HasMatch(const KeyShortcutArgs& record) const;

    void ExecutePendingEvent() override { RunOldestPending(); }
    void CancelPending() override { DropPending(); }

    /// Drops one pending record (releasing its payload) and one queue entry. Throws YException
    /// "Index out of range." (code 0) and changes nothing for a bad index.
    void RemovePendingAt(int32_t index) { RemovePendingIndex(index); }
    /// Removes the listener at the index and hands its payload back (dropping the result
    /// releases it). Throws as RemovePendingAt.
    YShortcutPayload RemoveListenerAt(int32_t index);

protected:
    void PushPendingRecord(const void* record) override;
    void PopPendingRecord(void* out) override;
    void ClearPendingRecords() override;
    int32_t PendingRecordCount() const override { return pending_.Count(); }
    void RemovePendingRecordAt(int32_t index) override;
    void SetPendingRecordCapacity(int32_t capacity) override { pending_.SetCapacity(capacity); }
    void ListenerRemovedLocked(uint64_t id) override;
    bool PrepareCallLocked(uint64_t id, void* record) override;

private:
    struct Pending {
        KeyShortcutArgs args;
        YShortcutPayload payload;
    };
    struct Listener {
        uint64_t id = 0;
        KeyShortcutFilter filter;
        YShortcutPayload payload;
    };
    void Add(const YListenerRecord& record, const KeyShortcutFilter& filter, YShortcutPayload payload, bool once);
    bool HasMatchLocked(const KeyShortcutArgs& record) const;

    std::vector<Listener> filters_;  // in the order of the listener records
    YInlineArray<Pending, 1> pending_;
};

static_assert(sizeof(KeyShortcutArgs) <= 64);

}  // namespace veltrane::inline core
