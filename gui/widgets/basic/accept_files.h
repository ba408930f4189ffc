#pragma once
// YControlAcceptFilesT: a control class that takes files dropped from the desktop and raises
// OnFilesDropped with them (the manager window's drop target is one). The control base's own
// AcceptFiles hands dropped files to the parent, so files dropped on any child reach the nearest
// ancestor that accepts them. GUI thread.
//
// The paths come from outside as they are: listeners confine them before using them.

#include <vector>

#include "core/events/event.h"
#include "gui/control/control.h"

namespace veltrane::inline gui {

/// Runs the event at once with (no queue, the control, 0, &files) unless the list is empty or the
/// control is not effectively enabled; whether it ran. Faults are swallowed in the guard
/// "YControlAcceptFilesT::AcceptFiles" (anything but a YException goes to the error hook) and
/// answer false.
bool RaiseFilesDropped(YControl& control, YEvent32B& event, const std::vector<YString>& files);

template <class Base>
class YControlAcceptFilesT : public Base {
public:
    using Base::Base;

    /// See RaiseFilesDropped; the point is not used.
    bool AcceptFiles(const std::vector<YString>& files, YPixelPoint) override {
        return RaiseFilesDropped(*this, OnFilesDropped, files);
    }

    /// Record: no queue, the control as sender, 0, the object a `const std::vector<YString>*`
    /// valid during the call only.
    YEvent32B OnFilesDropped;
};

}  // namespace veltrane::inline gui
