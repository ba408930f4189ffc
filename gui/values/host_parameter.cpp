#include "gui/values/host_parameter.h"

#include "core/events/event_queue.h"
#include "core/threads/lock.h"

namespace {

struct GlobalLockHold {
    GlobalLockHold() { EnterGlobalLock(); }
    ~GlobalLockHold() { LeaveGlobalLock(); }
    GlobalLockHold(const GlobalLockHold&) = delete;
    GlobalLockHold& operator=(const GlobalLockHold&) = delete;
};

}  // namespace

void NotifyHostParameterChanged(HostParameterPort& parameter, bool fire, bool force, bool post) {
    const uint32_t bits = parameter.StateBits();
    const bool immediate = (bits & HostParameterPort::kImmediateBit) && !(bits & HostParameterPort::kReapplyBit);
    if (force || !immediate) {
        parameter.ApplyValue(parameter.ReadValue());
    } else {
        YEventArgs24 record;
        record.sender = &parameter;
        parameter.ImmediateChangeEvent().ExecuteImmediately(record);
    }
    if (fire) {
        YEventArgs24 record;
        record.sender = &parameter;
        parameter.ValueEvent().ExecuteImmediately(record);
    }
    if (post) {
        GlobalLockHold hold;
        YEventOf<YEventArgs24>& event = parameter.AsyncChangeEvent();
        if (event.ListenerCount() > 0 && event.PendingCount() == 0) {
            YEventArgs24 record;
            record.sender = &parameter;
            event.Post(&GlobalEventQueue(), record);
        }
    }
}
