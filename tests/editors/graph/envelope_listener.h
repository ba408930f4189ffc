#pragma once
// For envelope editor tests: counts a control's change events and an envelope's change and
// repaint events, and notes whether the envelope's lock was free while its change event ran.

#include <cstdint>

#include "core/events/event.h"
#include "core/base/lock.h"

using namespace veltrane;

namespace veltrane::editors {

struct EnvelopeListener : YEventReceiver {
    void OnControl(YEventArgs24&) { ++controlChanges; }
    void OnEnvelope(YEventArgs32& args) {
        ++envelopeChanges;
        lastIndex = args.value2;
        lastSender = args.sender;
        if (lock != nullptr) lockFree = lockFree && lock->ExclusiveDepth() == 0;
    }
    void OnRepaint(YEventArgs24&) { ++repaints; }

    int32_t controlChanges = 0;
    int32_t envelopeChanges = 0;
    int32_t repaints = 0;
    int64_t lastIndex = 0;
    void* lastSender = nullptr;
    YRecursiveLock* lock = nullptr;  // borrowed: the envelope's
    bool lockFree = true;
};

}  // namespace veltrane::editors
