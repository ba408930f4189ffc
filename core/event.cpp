/*
 * Delivers events to registered listeners, at once through Dispatch or later through a
 * YEventQueue, with one global lock around listener lists, pending records and queue entries. Both
 * routes copy the listeners under the lock and call them from RunSnapshot after leaving it,
 * checking each again first, because a callback may disconnect listeners or destroy the event.
 * PostRecord stores a record in the event and adds one queue entry; ExecutePending uses each entry
 * to run that event's oldest record. Methods call one another with the lock held, so it must be
 * re-entrant.
 */
#include "core/event.h"

#include <algorithm>

#include "core/event_queue.h"
#include "core/exception.h"
#include "core/lock.h"

namespace {

class GlobalLockScope {
public:
    GlobalLockScope() { EnterGlobalLock(); }
    ~GlobalLockScope() { LeaveGlobalLock(); }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
};

[[noreturn]] void ThrowIndexOutOfRange() {
    throw YException("Index out of range.", YException::kGeneral);
}

}  // namespace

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
        // With six listeners, 0 to 3 go inline and 4 and 5 become more[0] and more[1], so the
        // order of registration is kept.
        if (count < kInline) inlineRecords[count] = record;
        else more.push_back(record);
        ++count;
    }
    const YListenerRecord& operator[](std::size_t i) const {
        return i < kInline ? inlineRecords[i] : more[i - kInline];
    }
};

// ---- YEventReceiver

YEventReceiver::~YEventReceiver() { DisconnectAll(); }

void YEventReceiver::DisconnectAll() {
    GlobalLockScope lock;
    while (!connections_.empty()) {
        YEvent* event = connections_.front();
        std::size_t before = connections_.size();
        event->YEvent::RemoveListener(this);
        // RemoveListener shrinks connections_ through RemoveConnection only if it found a record
        // of this receiver. Otherwise the entry is erased here, or the loop would not end.
        if (connections_.size() == before) connections_.erase(connections_.begin());
    }
}

int32_t YEventReceiver::ConnectionCount() const {
    GlobalLockScope lock;
    return static_cast<int32_t>(connections_.size());
}

void YEventReceiver::AddConnection(YEvent* event) {
    // An event is listed once, however many records the receiver has there, so the connection may
    // go only with the last of them.
    if (std::find(connections_.begin(), connections_.end(), event) == connections_.end())
        connections_.push_back(event);
}

void YEventReceiver::RemoveConnection(YEvent* event) {
    auto it = std::find(connections_.begin(), connections_.end(), event);
    if (it != connections_.end()) connections_.erase(it);
}

// ---- YEvent: listeners

YEvent::~YEvent() {
    // The typed event has already left its queue (YEventOf's destructor); this covers the rest.
    GlobalLockScope lock;
    RemoveFromQueueLocked();
    // The frames live on the stacks of running dispatches. Marking them is what lets RunSnapshot
    // stop without reading the event.
    for (DispatchFrame* frame = frames_; frame; frame = frame->next) frame->eventGone = true;
    frames_ = nullptr;
    for (const YListenerRecord& record : listeners_) record.receiver->RemoveConnection(this);
    listeners_.clear();
}

// Does the destructor's work while the object still exists, and drops the pending records as well.
void YEvent::Teardown() {
    GlobalLockScope lock;
    RemoveFromQueueLocked();
    ClearPendingRecords();
    for (DispatchFrame* frame = frames_; frame; frame = frame->next) frame->eventGone = true;
    frames_ = nullptr;
    for (const YListenerRecord& record : listeners_) record.receiver->RemoveConnection(this);
    listeners_.clear();
    ++listenerChanges_;
}

void YEvent::AddRecord(const YListenerRecord& record) {
    GlobalLockScope lock;
    listeners_.push_back(record);
    // A fresh id for each record: a listener removed and added again during a dispatch counts as a
    // new one, and that dispatch does not call it.
    listeners_.back().id = nextListenerId_++;
    record.receiver->AddConnection(this);
}

void YEvent::AddRecordOnce(const YListenerRecord& record) {
    GlobalLockScope lock;
    for (const YListenerRecord& existing : listeners_)
        if (existing.SameCall(record)) return;
    listeners_.push_back(record);
    listeners_.back().id = nextListenerId_++;
    record.receiver->AddConnection(this);
}

void YEvent::RemoveListener(YEventReceiver* receiver) {
    GlobalLockScope lock;
    bool removed = false;
    // Runs backwards because an erase shifts only the records behind it, which have been checked
    // already.
    for (std::size_t i = listeners_.size(); i-- > 0;) {
        if (listeners_[i].receiver == receiver) {
            RemoveRecordLocked(i);
            removed = true;
        }
    }
    if (removed) receiver->RemoveConnection(this);
}

void YEvent::RemoveListenerAt(int32_t index) {
    GlobalLockScope lock;
    if (index < 0 || index >= static_cast<int32_t>(listeners_.size())) ThrowIndexOutOfRange();
    // Read before the erase, which destroys the record.
    YEventReceiver* receiver = listeners_[static_cast<std::size_t>(index)].receiver;
    RemoveRecordLocked(static_cast<std::size_t>(index));
    // Keep the receiver's connection only while it still has a record here.
    bool stillListed = std::any_of(listeners_.begin(), listeners_.end(),
                                   [&](const YListenerRecord& r) { return r.receiver == receiver; });
    if (!stillListed) receiver->RemoveConnection(this);
}

void YEvent::RemoveRecordLocked(std::size_t index) {
    listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(index));
    ++listenerChanges_;
}

int32_t YEvent::ListenerCount() const {
    GlobalLockScope lock;
    return static_cast<int32_t>(listeners_.size());
}

// ---- YEvent: dispatch

void YEvent::TakeSnapshotLocked(Snapshot& snapshot, DispatchFrame& frame) {
    // Copying may throw, so the frame is linked last; otherwise frames_ could keep a pointer to a
    // stack frame that is gone.
    for (const YListenerRecord& record : listeners_) snapshot.Add(record);
    frame.changesAtSnapshot = listenerChanges_;
    frame.next = frames_;
    frames_ = &frame;
}

bool YEvent::StillConnectedLocked(const DispatchFrame& frame, uint64_t id) const {
    // The counter rises on removal, not on adding, so an equal value means that the whole snapshot
    // is still connected and the search can be skipped.
    if (listenerChanges_ == frame.changesAtSnapshot) return true;
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [id](const YListenerRecord& r) { return r.id == id; });
}

bool YEvent::RunSnapshot(YEvent* event, const Snapshot& snapshot, DispatchFrame& frame, void* record,
                         const char* context) {
    bool result = false;
    for (std::size_t i = 0; i < snapshot.count; ++i) {
        const YListenerRecord& listener = snapshot[i];
        {
            GlobalLockScope lock;
            // No unlinking is needed on this path: whoever set the mark has also cleared the
            // event's frame chain, and event must not be used any more.
            if (frame.eventGone) return result;
            if (!event->StillConnectedLocked(frame, listener.id)) continue;
        }
        // Runs after the scope above has left the lock. One true from the guard makes the result
        // true for the whole dispatch, and the remaining listeners are still called.
        if (ExceptionGuard(context, [&] { listener.thunk(listener.target, listener.member, record); }))
            result = true;
    }
    GlobalLockScope lock;
    if (!frame.eventGone) {
        // The frame need not be the head, since another thread may have begun a dispatch on this
        // event later. It must come out before the caller's stack frame ends.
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
        if (listeners_.empty()) return false;
        TakeSnapshotLocked(snapshot, frame);
    }
    return RunSnapshot(this, snapshot, frame, record, context);
}

// ---- YEvent: pending records

bool YEvent::PostRecord(YEventQueue* queue, YEventQueue** recordQueue, const void* record) {
    if (!queue) return false;
    GlobalLockScope lock;
    // Without listeners the record is not stored at all, so a listener added later does not
    // receive it.
    if (listeners_.empty()) return false;
    queue_ = queue;
    *recordQueue = queue;
    // Three posts give three records and three entries for the same event; the queue does not
    // merge them.
    PushPendingRecord(record);
    queue->Add(this);
    return true;
}

void YEvent::RunOldestPending() {
    // A popped record must fit these 64 bytes and 16-byte alignment. Only the record is taken; its
    // queue entry stays, and ExecutePending passes over an entry that finds no record.
    alignas(16) unsigned char record[64];
    Snapshot snapshot;
    DispatchFrame frame;
    {
        GlobalLockScope lock;
        if (PendingRecordCount() == 0) return;
        PopPendingRecord(record);
        TakeSnapshotLocked(snapshot, frame);
    }
    RunSnapshot(this, snapshot, frame, record, "YEvent::ExecutePendingEvent");
}

void YEvent::DropPending() {
    GlobalLockScope lock;
    if (PendingRecordCount() == 0) return;
    RemoveFromQueueLocked();
    ClearPendingRecords();
}

void YEvent::RemovePendingIndex(int32_t index) {
    GlobalLockScope lock;
    if (index < 0 || index >= PendingRecordCount()) ThrowIndexOutOfRange();
    RemovePendingRecordAt(index);
    if (queue_) {
        std::vector<YEvent*>& entries = queue_->events_;
        // Entries of one event are interchangeable, as each runs the oldest record left. Dropping
        // the last one keeps the event's earlier places: A, B, A becomes A, B whichever record of
        // A was removed. The expression with base() turns the reverse iterator into a forward one
        // to the same element.
        auto it = std::find(entries.rbegin(), entries.rend(), this);
        if (it != entries.rend()) entries.erase(std::next(it).base());
    }
}

int32_t YEvent::PendingCount() const {
    GlobalLockScope lock;
    return PendingRecordCount();
}

// Takes out every entry of this event but leaves its pending records, which callers clear
// themselves where needed.
void YEvent::RemoveFromQueueLocked() {
    if (!queue_) return;
    std::vector<YEvent*>& entries = queue_->events_;
    entries.erase(std::remove(entries.begin(), entries.end(), this), entries.end());
}

// ---- YEventQueue

YEventQueue::~YEventQueue() {
    GlobalLockScope lock;
    for (YEvent* event : events_) {
        // An event may be listed several times; the first visit clears queue_, so later ones skip
        // it. An event that has since posted to another queue keeps its records.
        if (event->queue_ == this) {
            event->queue_ = nullptr;
            event->ClearPendingRecords();
        }
    }
    events_.clear();
}

void YEventQueue::Add(YEvent* event) {
    GlobalLockScope lock;
    events_.push_back(event);
}

void YEventQueue::Remove(YEvent* event) {
    GlobalLockScope lock;
    events_.erase(std::remove(events_.begin(), events_.end(), event), events_.end());
}

void YEventQueue::RemoveAt(int32_t index) {
    GlobalLockScope lock;
    if (index < 0 || index >= static_cast<int32_t>(events_.size())) ThrowIndexOutOfRange();
    events_.erase(events_.begin() + index);
}

int32_t YEventQueue::Count() const {
    GlobalLockScope lock;
    return static_cast<int32_t>(events_.size());
}

void YEventQueue::ExecutePending() {
    std::size_t n;
    {
        GlobalLockScope lock;
        // Bounds the pass: with three entries waiting, one posted by a listener meanwhile is left
        // for the next call. Without the bound, a listener that posts its own event again would
        // keep the loop running.
        n = events_.size();
    }
    for (std::size_t k = 0; k < n; ++k) {
        alignas(16) unsigned char record[64];
        YEvent::Snapshot snapshot;
        YEvent::DispatchFrame frame;
        YEvent* event;
        {
            // Taking the entry, its record and the listeners in one step means that an event
            // destroyed by another thread meanwhile cannot be reached any more.
            GlobalLockScope lock;
            // Callbacks or other threads may have removed entries since n was read.
            if (events_.empty()) return;
            event = events_.front();
            // The entry leaves before its listeners run, so a nested ExecutePending goes on with
            // the next entry instead of repeating this one.
            events_.erase(events_.begin());
            if (event->PendingRecordCount() == 0) continue;
            event->PopPendingRecord(record);
            event->TakeSnapshotLocked(snapshot, frame);
        }
        YEvent::RunSnapshot(event, snapshot, frame, record, "YEvent::ExecutePendingEvent");
    }
}
