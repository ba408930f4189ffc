#include "gui/values/host_parameter.h"

#include "core/events/event_queue.h"

namespace veltrane::inline gui {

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
    if (post) PostOnceToGlobalQueue(parameter.AsyncChangeEvent(), &parameter);
}

}  // namespace veltrane::inline gui
