#pragma once
// What a change notification needs of a parameter bound to a host control: its state bits, its
// value read and set, and its three events. The host parameter class implements it.

#include <cstdint>

#include "core/events/event.h"

namespace veltrane::inline gui {

/// Implemented by the host parameter; called on the GUI thread.
class HostParameterPort {
public:
    /// Bit 5 set with bit 1 clear: a change raises the immediate-change event instead of
    /// re-applying the value.
    static constexpr uint32_t kImmediateBit = 1u << 5;
    static constexpr uint32_t kReapplyBit = 1u << 1;

    virtual uint32_t StateBits() const = 0;
    virtual double ReadValue() = 0;
    virtual void ApplyValue(double value) = 0;
    virtual YEventOf<YEventArgs24>& ImmediateChangeEvent() = 0;
    virtual YEventOf<YEventArgs24>& ValueEvent() = 0;
    virtual YEventOf<YEventArgs24>& AsyncChangeEvent() = 0;

protected:
    ~HostParameterPort() = default;
};

/// After the bound control changed (fire, no force, post): re-applies the value (force, or
/// unless the state bits ask for the immediate-change event, which is then raised), raises the
/// value event when fire is set, and with post queues one record {0, parameter, 0} of the
/// asynchronous event on the global queue when it has listeners and none pending (under the
/// global lock). Events are raised without any lock held.
void NotifyHostParameterChanged(HostParameterPort& parameter, bool fire, bool force, bool post);

}  // namespace veltrane::inline gui
