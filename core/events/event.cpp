#include "core/events/event.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/base/lock.h"

namespace veltrane::inline core {

namespace {

[[noreturn]] void ThrowEventIndexOutOfRange() { throw YException("Index out of range.", YException::kGeneral); }

// A listener call running on this thread: its event, its record's id and its dispatch frame's
// mark of an event destroyed meanwhile (an event made later at the same place is another one).
struct RunningCall {
    const void* event;
    uint64_t id;
    const bool* eventGone;
};
// This thread's listener calls, outermost first; the first g_tShielded of them are inside a
// modal run (YModalRunScope) and are not made again.
thread_local std::vector<RunningCall> g_tRunning;
thread_local std::size_t g_tShielded = 0;

// With the global lock held.
bool ShieldedLocked(const void* event, uint64_t id) {
    for (std::size_t i = 0; i < g_tShielded && i < g_tRunning.size(); ++i) {
        const RunningCall& call = g_tRunning[i];
        if (call.event == event && call.id == id && !*call.eventGone) return true;
    }
    return false;
}

struct RunningScope {
    RunningScope(const void* event, uint64_t id, const bool* gone) { g_tRunning.push_back({event, id, gone}); }
    ~RunningScope() { g_tRunning.pop_back(); }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

}  // namespace

YModalRunScope::YModalRunScope() : outer_(g_tShielded) { g_tShielded = std::max(g_tShielded, g_tRunning.size()); }

YModalRunScope::~YModalRunScope() { g_tShielded = outer_; }

// A dispatch running on an event. The event marks it when it is destroyed meanwhile, so the
// dispatch never touches the event again.
struct YEvent::DispatchFrame {
    DispatchFrame* next = nullptr;
    uint64_t changesAtSnapshot = 0;
    bool eventGone = false;
};

// The listeners as they were when the dispatch began; small lists stay on the stack.
struct YEvent::Snapshot {
    static constexpr std::size_t kInline = 4;
    YListenerRecord inlineRecords[kInline];
    std::vector<YListenerRecord> more;
    std::size_t count = 0;

    void Add(const YListenerRecord& record) {
        if (count < kInline) inlineRecords[count] = record;
        else more.push_back(record);
        ++count;
    }
    const YListenerRecord& operator[](std::size_t i) const { return i < kInline ? inlineRecords[i] : more[i - kInline]; }
};

// ---- YEventReceiver

YEventReceiver::~YEventReceiver() { DisconnectAll(); }

void YEventReceiver::DisconnectAll() {
    GlobalLockScope lock;
    while (!connections_.IsEmpty()) {
        YEvent* event = connections_[0];
        int32_t before = connections_.Count();
        event->YEvent::RemoveListener(this);
        if (connections_.Count() == before) connections_.RemoveAt(0, true);
    }
}

int32_t YEventReceiver::ConnectionCount() const {
    GlobalLockScope lock;
    return connections_.Count();
}

void YEventReceiver::AddConnection(YEvent* event) {
    if (std::find(connections_.begin(), connections_.end(), event) == connections_.end())
        connections_.InsertAt(connections_.Count(), event);
}

void YEventReceiver::RemoveConnection(YEvent* event) {
    auto it = std::find(connections_.begin(), connections_.end(), event);
    if (it != connections_.end()) connections_.RemoveAt(static_cast<int32_t>(it - connections_.begin()), true);
}

// ---- YEvent: listeners

YEvent::~YEvent() {
    // The typed event has already left its queue (YEventOf's destructor); this covers the rest.
    GlobalLockScope lock;
    RemoveFromQueueLocked();
    for (DispatchFrame* frame = frames_; frame; frame = frame->next) frame->eventGone = true;
    frames_ = nullptr;
    for (const YListenerRecord& record : listeners_) record.receiver->RemoveConnection(this);
    listeners_.Clear();
}

void YEvent::Teardown() {
    GlobalLockScope lock;
    RemoveFromQueueLocked();
    ClearPendingRecords();
    for (DispatchFrame* frame = frames_; frame; frame = frame->next) frame->eventGone = true;
    frames_ = nullptr;
    for (const YListenerRecord& record : listeners_) {
        record.receiver->RemoveConnection(this);
        ListenerRemovedLocked(record.id);
    }
    listeners_.Clear();
    ++listenerChanges_;
}

uint64_t YEvent::AddRecord(const YListenerRecord& record) {
    GlobalLockScope lock;
    YListenerRecord stored = record;
    stored.id = nextListenerId_++;
    // The receiver lists this event exactly while it has a record here: a first record adds the
    // event without a search through all the receiver's events (a page listening to the controls
    // of thousands of tiles would search its whole list for every new one).
    const bool listed = std::any_of(listeners_.begin(), listeners_.end(),
                                    [&](const YListenerRecord& r) { return r.receiver == record.receiver; });
    listeners_.InsertAt(listeners_.Count(), stored);
    if (!listed) record.receiver->connections_.InsertAt(record.receiver->connections_.Count(), this);
    return stored.id;
}

uint64_t YEvent::AddRecordOnce(const YListenerRecord& record) {
    GlobalLockScope lock;
    for (const YListenerRecord& existing : listeners_)
        if (existing.SameCall(record)) return 0;
    return AddRecord(record);
}

void YEvent::RemoveListener(YEventReceiver* receiver) {
    GlobalLockScope lock;
    bool removed = false;
    for (int32_t i = listeners_.Count(); i-- > 0;) {
        if (listeners_[i].receiver == receiver) {
            RemoveRecordLocked(i);
            removed = true;
        }
    }
    if (removed) receiver->RemoveConnection(this);
}

void YEvent::RemoveListenerAt(int32_t index) {
    GlobalLockScope lock;
    if (index < 0 || index >= listeners_.Count()) ThrowEventIndexOutOfRange();
    YEventReceiver* receiver = listeners_[index].receiver;
    RemoveRecordLocked(index);
    // Keep the receiver's connection only while it still has a record here.
    bool stillListed = std::any_of(listeners_.begin(), listeners_.end(),
                                   [&](const YListenerRecord& r) { return r.receiver == receiver; });
    if (!stillListed) receiver->RemoveConnection(this);
}

void YEvent::RemoveRecordLocked(int32_t index) {
    const uint64_t id = listeners_[index].id;
    listeners_.RemoveAt(index, true);
    ++listenerChanges_;
    ListenerRemovedLocked(id);
}

int32_t YEvent::ListenerCount() const {
    GlobalLockScope lock;
    return listeners_.Count();
}

// ---- YEvent: dispatch

void YEvent::TakeSnapshotLocked(Snapshot& snapshot, DispatchFrame& frame) {
    for (const YListenerRecord& record : listeners_) snapshot.Add(record);
    frame.changesAtSnapshot = listenerChanges_;
    frame.next = frames_;
    frames_ = &frame;
}

bool YEvent::StillConnectedLocked(const DispatchFrame& frame, uint64_t id) const {
    if (listenerChanges_ == frame.changesAtSnapshot) return true;
    return std::any_of(listeners_.begin(), listeners_.end(), [id](const YListenerRecord& r) { return r.id == id; });
}

bool YEvent::RunSnapshot(YEvent* event, const Snapshot& snapshot, DispatchFrame& frame, void* record,
                         const char* context) {
    bool result = false;
    for (std::size_t i = 0; i < snapshot.count; ++i) {
        const YListenerRecord& listener = snapshot[i];
        {
            GlobalLockScope lock;
            if (frame.eventGone) return result;
            if (!event->StillConnectedLocked(frame, listener.id)) continue;
            if (event->filtersListeners_ && !event->PrepareCallLocked(listener.id, record)) continue;
            if (g_tShielded > 0 && ShieldedLocked(event, listener.id)) continue;
        }
        RunningScope running(event, listener.id, &frame.eventGone);
        if (ExceptionGuard(context, [&] { listener.thunk(listener.target, listener.member, record); })) result = true;
    }
    GlobalLockScope lock;
    if (!frame.eventGone) {
        DispatchFrame** link = &event->frames_;
        while (*link != &frame) link = &(*link)->next;
        *link = frame.next;
    }
    return result;
}

bool YEvent::Dispatch(void* record, const char* context) {
    Snapshot snapshot;
    DispatchFrame frame;
    {
        GlobalLockScope lock;
        if (listeners_.IsEmpty()) return false;
        TakeSnapshotLocked(snapshot, frame);
    }
    return RunSnapshot(this, snapshot, frame, record, context);
}

// ---- YEvent: pending records

bool YEvent::PostRecord(YEventQueue* queue, YEventQueue** recordQueue, const void* record) {
    if (!queue) return false;
    GlobalLockScope lock;
    if (listeners_.IsEmpty()) return false;
    queue_ = queue;
    *recordQueue = queue;
    PushPendingRecord(record);
    queue->Add(this);
    return true;
}

void YEvent::RunOldestPending() {
    alignas(16) unsigned char record[64];
    Snapshot snapshot;
    DispatchFrame frame;
    {
        GlobalLockScope lock;
        if (PendingRecordCount() == 0) return;
        // Run outside of the queue: its entry for this record goes too.
        if (queue_) queue_->RemoveFirstLocked(this);
        TakeOldestLocked(record);
        TakeSnapshotLocked(snapshot, frame);
    }
    RunSnapshot(this, snapshot, frame, record, "YEvent::ExecutePendingEvent");
}

void YEvent::DropPending() {
    GlobalLockScope lock;
    if (PendingRecordCount() == 0) return;
    RemoveFromQueueLocked();
    ClearPendingRecords();
    queue_ = nullptr;
}

// An event forgets its queue once nothing of it is pending there, so a queue destroyed later
// is never reached through it.
void YEvent::TakeOldestLocked(void* out) {
    PopPendingRecord(out);
    if (PendingRecordCount() == 0) queue_ = nullptr;
}

void YEvent::RemovePendingIndex(int32_t index) {
    GlobalLockScope lock;
    if (index < 0 || index >= PendingRecordCount()) ThrowEventIndexOutOfRange();
    RemovePendingRecordAt(index);
    if (queue_) {
        queue_->RemoveLastLocked(this);
        if (PendingRecordCount() == 0) queue_ = nullptr;
    }
}

void YEvent::SetPendingCapacity(int32_t n) {
    GlobalLockScope lock;
    SetPendingRecordCapacity(std::max(n, PendingRecordCount()));
}

int32_t YEvent::PendingCount() const {
    GlobalLockScope lock;
    return PendingRecordCount();
}

void YEvent::RemoveFromQueueLocked() {
    if (!queue_) return;
    queue_->RemoveLocked(this);
}

// ---- YEventQueue

YEventQueue::~YEventQueue() {
    GlobalLockScope lock;
    for (int32_t i = head_; i < events_.Count(); ++i) {
        YEvent* event = events_[i];
        if (event->queue_ == this) {
            event->queue_ = nullptr;
            event->ClearPendingRecords();
        }
    }
    events_.Clear();
    head_ = 0;
}

void YEventQueue::Add(YEvent* event) {
    GlobalLockScope lock;
    if (head_ > 0 && events_.Count() == events_.Capacity()) {
        // Reuse the room the runs left at the front before growing.
        const int32_t live = events_.Count() - head_;
        std::memmove(static_cast<void*>(events_.Items()), static_cast<const void*>(events_.Items() + head_),
                     sizeof(YEvent*) * static_cast<std::size_t>(live));
        events_.Truncate(live);
        head_ = 0;
    }
    events_.InsertAt(events_.Count(), event);
}

void YEventQueue::Remove(YEvent* event) {
    GlobalLockScope lock;
    RemoveLocked(event);
    if (event->queue_ == this) event->queue_ = nullptr;
}

YEvent* YEventQueue::PopLocked() {
    if (head_ >= events_.Count()) return nullptr;
    YEvent* event = events_[head_++];
    if (head_ == events_.Count()) {
        // Storage is kept: a busy queue holds on to its block.
        events_.Truncate(0);
        head_ = 0;
    }
    return event;
}

void YEventQueue::RemoveEntryLocked(int32_t at) {
    if (at == head_) PopLocked();
    else events_.RemoveAt(at, false);
}

void YEventQueue::RemoveFirstLocked(YEvent* event) {
    for (int32_t i = head_; i < events_.Count(); ++i) {
        if (events_[i] == event) {
            RemoveEntryLocked(i);
            return;
        }
    }
}

void YEventQueue::RemoveLastLocked(YEvent* event) {
    for (int32_t i = events_.Count(); i-- > head_;) {
        if (events_[i] == event) {
            RemoveEntryLocked(i);
            return;
        }
    }
}

void YEventQueue::RemoveLocked(YEvent* event) {
    int32_t kept = 0;
    for (int32_t i = head_; i < events_.Count(); ++i)
        if (events_[i] != event) events_[kept++] = events_[i];
    events_.Truncate(kept);
    head_ = 0;
}

void YEventQueue::RemoveAt(int32_t index) {
    GlobalLockScope lock;
    if (index < 0 || index >= events_.Count() - head_) ThrowEventIndexOutOfRange();
    YEvent* event = events_[head_ + index];
    RemoveEntryLocked(head_ + index);
    if (event->queue_ == this && std::find(events_.begin() + head_, events_.end(), event) == events_.end())
        event->queue_ = nullptr;
}

int32_t YEventQueue::Count() const {
    GlobalLockScope lock;
    return events_.Count() - head_;
}

void YEventQueue::ExecutePending() {
    int32_t n;
    {
        GlobalLockScope lock;
        n = events_.Count() - head_;
    }
    for (int32_t k = 0; k < n; ++k) {
        alignas(16) unsigned char record[64];
        YEvent::Snapshot snapshot;
        YEvent::DispatchFrame frame;
        YEvent* event;
        {
            // Taking the entry, its record and the listeners in one step means that an event
            // destroyed by another thread meanwhile cannot be reached any more.
            GlobalLockScope lock;
            event = PopLocked();
            if (event == nullptr) return;
            if (event->PendingRecordCount() == 0) continue;
            event->TakeOldestLocked(record);
            event->TakeSnapshotLocked(snapshot, frame);
        }
        YEvent::RunSnapshot(event, snapshot, frame, record, "YEvent::ExecutePendingEvent");
    }
}

}  // namespace veltrane::inline core
