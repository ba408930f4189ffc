/*
 * Posts a notification at most once while one is pending, testing and posting under one lock so
 * two racing threads cannot both post.
 */
#include "core/events/event.h"
#include "core/events/event_queue.h"
#include "core/base/lock.h"

namespace veltrane::inline core {

bool PostOnceToGlobalQueue(YEventOf<YEventArgs24>& event, void* sender) {
    GlobalLockScope hold;
    if (event.ListenerCount() == 0 || event.PendingCount() != 0) return false;
    YEventArgs24 record;
    record.sender = sender;
    return event.Post(&GlobalEventQueue(), record);
}

}  // namespace veltrane::inline core
