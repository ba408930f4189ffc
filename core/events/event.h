#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "core/base/inline_array.h"

namespace veltrane::inline core {

class YEvent;
class YEventQueue;

/// The first two fields of every event's argument record. A record raised with a queue set is
/// posted to that queue instead of being delivered at once.
struct YEventArgs {
    YEventQueue* queue = nullptr;
    void* sender = nullptr;

    static void* GetSender(const YEventArgs& args) { return args.sender; }
};

/// The general records of the event sizes the framework uses; event types with records of their
/// own derive them from YEventArgs the same way.
struct YEventArgs24 : YEventArgs {
    int64_t value = 0;
};
struct YEventArgs32 : YEventArgs {
    int64_t value = 0;
    int64_t value2 = 0;
};
struct YEventArgs32B : YEventArgs {
    int64_t value = 0;
    void* object = nullptr;  // for commands: the command that is executed
};
struct YEventArgs40 : YEventArgs {
    int64_t value = 0;
    int64_t value2 = 0;
    int64_t value3 = 0;
};

/// Base of every object that listens to events. Destroying it removes every listener record it
/// has on any event, so an event never calls a dead receiver that was destroyed on the thread
/// that raises it. Bookkeeping is under the process-wide global lock; any thread may connect and
/// disconnect.
class YEventReceiver {
public:
    YEventReceiver() = default;
    YEventReceiver(const YEventReceiver&) = delete;
    YEventReceiver& operator=(const YEventReceiver&) = delete;
    virtual ~YEventReceiver();

    /// Removes every listener record of this receiver from every event.
    void DisconnectAll();

    /// Number of events that hold at least one listener record of this receiver.
    int32_t ConnectionCount() const;

private:
    friend class YEvent;
    void AddConnection(YEvent* event);     // global lock held by the caller
    void RemoveConnection(YEvent* event);  // global lock held by the caller

    YInlineArray<YEvent*, 5> connections_;
};

/// One listener: the receiver, the member to call on it and the thunk that makes the call.
struct YListenerRecord {
    using Thunk = void (*)(void* target, const unsigned char* member, void* record);

    YEventReceiver* receiver = nullptr;
    void* target = nullptr;                    // the receiver as the class the member expects
    alignas(8) unsigned char member[16] = {};  // the member pointer's bytes
    Thunk thunk = nullptr;
    uint64_t id = 0;  // set by the event; tells records apart

    bool SameCall(const YListenerRecord& other) const {
        return receiver == other.receiver && target == other.target && thunk == other.thunk &&
               std::memcmp(member, other.member, sizeof member) == 0;
    }
};

/// An event: a list of listeners called with an argument record, either at once
/// (ExecuteImmediately) or later from a pending-event queue (Post). Destroying either side
/// disconnects both.
///
/// Dispatch takes a snapshot of the listeners under the global lock and calls them without it.
/// A listener may connect, remove, post, cancel or destroy events and receivers, this event
/// included: a listener removed or destroyed during the dispatch is not called any more, every
/// listener still connected is called once, and listeners added during it wait for the next
/// raise. A listener's YException is swallowed and any other exception is reported to the error
/// hook; the remaining listeners still run. Receivers must not be destroyed on another thread
/// while the event is being raised.
class YEvent : public YEventReceiver {
public:
    YEvent() = default;
    ~YEvent() override;

    /// Runs the oldest pending record (no-op when none is pending).
    virtual void ExecutePendingEvent() = 0;
    /// Drops every pending record without running it.
    virtual void CancelPending() = 0;
    /// Removes every listener record of the receiver.
    virtual void RemoveListener(YEventReceiver* receiver);

    /// Appends a prepared listener record (see MakeListener) without a duplicate test.
    void ConnectRecord(const YListenerRecord& record) { AddRecord(record); }

    /// Removes the listener record at an index; throws YException "Index out of range." (code 0).
    void RemoveListenerAt(int32_t index);

    int32_t ListenerCount() const;
    int32_t PendingCount() const;

    /// Reserves room for n pending records (never below those pending now, which stay); the
    /// first record lives inside the event, so 0 or 1 frees the heap storage once it is unused.
    void SetPendingCapacity(int32_t n);

    /// Builds the listener record for a member of the receiver (or of one of its bases).
    /// The member is called with the event's record and its result is ignored.
    template <class R, class M>
    static YListenerRecord MakeListener(R* receiver, M member) {
        static_assert(std::is_base_of_v<YEventReceiver, R>, "listeners are YEventReceivers");
        static_assert(std::is_member_function_pointer_v<M>, "listeners are member functions");
        static_assert(sizeof(M) <= sizeof(YListenerRecord::member));
        static_assert(std::is_invocable_v<M, R*, typename FirstArg<M>::type>,
                      "the member must belong to the receiver's class or one of its bases");
        YListenerRecord record;
        record.receiver = receiver;
        record.target = receiver;
        std::memcpy(record.member, &member, sizeof member);
        record.thunk = &InvokeMember<R, M>;
        return record;
    }

protected:
    /// Appends a listener record (duplicates allowed) and connects its receiver; returns the
    /// record's id.
    uint64_t AddRecord(const YListenerRecord& record);
    /// The same, unless a record with the same receiver and member is listed already (then 0).
    uint64_t AddRecordOnce(const YListenerRecord& record);
    /// Calls the listeners with the record; see the class comment. context names the dispatch
    /// in fault reports.
    bool Dispatch(void* record, const char* context);
    /// Appends a record copy to the pending list and the event to the queue; false when the
    /// event has no listeners. recordQueue is the record's own queue field, updated.
    bool PostRecord(YEventQueue* queue, YEventQueue** recordQueue, const void* record);
    void RunOldestPending();
    void DropPending();
    void RemovePendingIndex(int32_t index);
    /// Removes the event from its queue, drops its pending records and disconnects its
    /// listeners; the first step of destroying an event.
    void Teardown();

    /// Per-size storage of pending records, implemented by YEventOf.
    virtual void PushPendingRecord(const void* record) = 0;
    virtual void PopPendingRecord(void* out) = 0;  // the oldest; at least one is pending
    virtual void ClearPendingRecords() = 0;
    virtual int32_t PendingRecordCount() const = 0;
    virtual void RemovePendingRecordAt(int32_t index) = 0;
    virtual void SetPendingRecordCapacity(int32_t capacity) = 0;

    // Hooks for events whose listeners carry data of their own (global lock held in both).
    /// A listener record left the list (removed, disconnected or torn down).
    virtual void ListenerRemovedLocked(uint64_t) {}
    /// Called before each listener of a dispatch while filtersListeners_ is set: false skips the
    /// listener; the event may adapt the record for it.
    virtual bool PrepareCallLocked(uint64_t, void*) { return true; }
    bool filtersListeners_ = false;
    /// The id of the listener record at an index (index checked by the caller).
    uint64_t ListenerIdAtLocked(int32_t index) const { return listeners_[index].id; }

    template <class M>
    struct FirstArg;
    template <class C, class Ret, class A>
    struct FirstArg<Ret (C::*)(A)> {
        using type = A;
    };
    template <class C, class Ret, class A>
    struct FirstArg<Ret (C::*)(A) noexcept> {
        using type = A;
    };

private:
    friend class YEventQueue;
    struct DispatchFrame;
    struct Snapshot;

    template <class R, class M>
    static void InvokeMember(void* target, const unsigned char* member, void* record) {
        M m;
        std::memcpy(&m, member, sizeof m);
        using Record = std::remove_reference_t<typename FirstArg<M>::type>;  // the member's record parameter
        std::invoke(m, static_cast<R*>(target), *static_cast<Record*>(record));
    }

    // All called with the global lock held.
    void TakeSnapshotLocked(Snapshot& snapshot, DispatchFrame& frame);
    bool StillConnectedLocked(const DispatchFrame& frame, uint64_t id) const;
    // Touches the event only under the lock and only while the frame says it is alive.
    static bool RunSnapshot(YEvent* event, const Snapshot& snapshot, DispatchFrame& frame, void* record,
                            const char* context);
    void RemoveRecordLocked(int32_t index);
    void RemoveFromQueueLocked();
    void TakeOldestLocked(void* out);

    YEventQueue* queue_ = nullptr;  // the queue last posted to
    YInlineArray<YListenerRecord, 2> listeners_;
    uint64_t nextListenerId_ = 1;
    uint64_t listenerChanges_ = 0;     // bumped by every removal
    DispatchFrame* frames_ = nullptr;  // dispatches now running on this event
};

/// An event whose argument record is Record (YEventArgs or a trivially copyable record derived
/// from it). Any thread may post; ExecuteImmediately runs the listeners on the calling thread.
template <class Record>
class YEventOf : public YEvent {
    static_assert(std::is_base_of_v<YEventArgs, Record>);
    static_assert(std::is_trivially_copyable_v<Record>);
    static_assert(sizeof(Record) <= 64);
    template <class M>
    static constexpr bool kTakesRecord = std::is_base_of_v<std::remove_cvref_t<typename FirstArg<M>::type>, Record>;

public:
    // Leaves the queue before the record storage goes, so no queue run reaches a half-gone event.
    ~YEventOf() override { Teardown(); }

    /// Appends a listener: member (record) of the receiver, which may be any class derived from
    /// YEventReceiver; the member's class may be a base of it. Connecting twice calls it twice.
    template <class R, class M>
    void Connect(R* receiver, M member) {
        static_assert(kTakesRecord<M>, "the member must take this event's record or a base of it");
        AddRecord(MakeListener(receiver, member));
    }
    /// The same as Connect (the compiler already adjusts the receiver to the member's base).
    template <class R, class M>
    void AddListener(R* receiver, M member) {
        Connect(receiver, member);
    }
    /// Connects unless the same receiver and member are connected already.
    template <class R, class M>
    void ConnectOnce(R* receiver, M member) {
        static_assert(kTakesRecord<M>, "the member must take this event's record or a base of it");
        AddRecordOnce(MakeListener(receiver, member));
    }

    /// Calls the listeners now; true when at least one returned normally.
    bool ExecuteImmediately(Record& record) { return Dispatch(&record, "YEvent::ExecuteImmediately"); }

    /// Queues a copy of the record on the queue (the record's queue field is set to it too);
    /// false, with nothing queued, when the event has no listeners.
    bool Post(YEventQueue* queue, Record& record) { return PostRecord(queue, &record.queue, &record); }

    /// A listener body that forwards a record to this event: posts it when it names a queue,
    /// otherwise delivers it at once. Lets one event listen to another.
    void Raise(Record& record) {
        Record copy = record;
        if (copy.queue) Post(copy.queue, copy);
        else ExecuteImmediately(copy);
    }

    void ExecutePendingEvent() override { RunOldestPending(); }
    void CancelPending() override { DropPending(); }

    /// Drops one pending record and one of the event's queue entries; the others run in order.
    /// Throws YException "Index out of range." (code 0).
    void RemovePendingAt(int32_t index) { RemovePendingIndex(index); }

protected:
    void PushPendingRecord(const void* record) override {
        if (head_ > 0 && pending_.Count() == pending_.Capacity()) Compact();
        pending_.InsertAt(pending_.Count(), *static_cast<const Record*>(record));
    }
    void PopPendingRecord(void* out) override {
        std::memcpy(out, &pending_[head_], sizeof(Record));
        ++head_;
        Normalise();
    }
    void ClearPendingRecords() override {
        pending_.Clear();
        head_ = 0;
    }
    int32_t PendingRecordCount() const override { return pending_.Count() - head_; }
    void RemovePendingRecordAt(int32_t index) override {
        pending_.RemoveAt(head_ + index, false);
        Normalise();
    }
    void SetPendingRecordCapacity(int32_t capacity) override {
        Compact();
        pending_.SetCapacity(capacity);
    }

private:
    // Records from head_ on are pending; runs take them from the front by moving head_, so a
    // run of many records costs no shifting.
    void Normalise() {
        if (head_ < pending_.Count()) return;
        pending_.Truncate(0);
        head_ = 0;
    }
    void Compact() {
        if (head_ == 0) return;
        const int32_t live = pending_.Count() - head_;
        std::memmove(static_cast<void*>(pending_.Items()), static_cast<const void*>(pending_.Items() + head_),
                     sizeof(Record) * static_cast<std::size_t>(live));
        pending_.Truncate(live);
        head_ = 0;
    }

    YInlineArray<Record, 1> pending_;
    int32_t head_ = 0;
};

/// While it lives, the listener calls that were running on this thread when it was made (the
/// listener that starts a modal run and the ones it was called from) are not made again on this
/// thread: a record of their event, raised or run from a queue meanwhile, skips them, and the
/// other listeners still run. So a handler that runs a modal loop cannot start a second run of
/// itself from inside that loop (a second click queued behind the first, a key shortcut, a
/// command). Scopes nest; each belongs to the thread that makes it.
class YModalRunScope {
public:
    YModalRunScope();
    ~YModalRunScope();
    YModalRunScope(const YModalRunScope&) = delete;
    YModalRunScope& operator=(const YModalRunScope&) = delete;

private:
    std::size_t outer_;
};

using YEvent16 = YEventOf<YEventArgs>;
using YEvent24 = YEventOf<YEventArgs24>;
using YEvent32 = YEventOf<YEventArgs32>;
using YEvent32B = YEventOf<YEventArgs32B>;
using YEvent40 = YEventOf<YEventArgs40>;

}  // namespace veltrane::inline core
