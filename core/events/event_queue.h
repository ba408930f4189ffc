#pragma once
#include <cstdint>

#include "core/base/inline_array.h"

namespace veltrane::inline core {

class YEvent;

/// Events whose records were posted, in posting order, one entry per pending record. Any thread
/// may post; one thread runs the queue (for the global queue: the GUI thread at each frame tick).
/// All bookkeeping is under the process-wide global lock, which is never held while a listener
/// runs.
class YEventQueue {
public:
    YEventQueue() = default;
    YEventQueue(const YEventQueue&) = delete;
    YEventQueue& operator=(const YEventQueue&) = delete;
    /// Records still queued are dropped without running; their events forget this queue.
    virtual ~YEventQueue();

    /// Appends an entry for the event (duplicates allowed). Post calls it; callers rarely do.
    void Add(YEvent* event);
    /// Removes every entry of the event.
    void Remove(YEvent* event);
    /// Removes one entry; throws YException "Index out of range." (code 0).
    void RemoveAt(int32_t index);

    /// Runs, oldest first, as many entries as were queued when the call began; records posted
    /// meanwhile (also by these listeners) wait for the next call.
    void ExecutePending();

    int32_t Count() const;

private:
    friend class YEvent;
    // All with the global lock held.
    void RemoveLocked(YEvent* event);
    void RemoveFirstLocked(YEvent* event);
    void RemoveLastLocked(YEvent* event);
    void RemoveEntryLocked(int32_t at);  // an index into events_
    /// Takes the oldest entry (null when empty).
    YEvent* PopLocked();

    // The entries from head_ on are queued; a run takes them from the front by moving head_.
    YInlineArray<YEvent*, 32> events_;
    int32_t head_ = 0;
};

/// The process-wide queue that the GUI's frame tick runs.
YEventQueue& GlobalEventQueue();

template <class Record>
class YEventOf;
struct YEventArgs24;
/// Under the process-wide lock: posts the record {0, sender, 0} to the global queue when the
/// event has listeners and none of its records is pending; true when it posted.
bool PostOnceToGlobalQueue(YEventOf<YEventArgs24>& event, void* sender);

}  // namespace veltrane::inline core
