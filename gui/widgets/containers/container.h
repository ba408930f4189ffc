#pragma once
// YContainer ("container"): a plain control that groups other controls; a child's change is
// queued as the container's own change event for the next frame tick. GUI thread.

#include "gui/control/control.h"

namespace veltrane::inline gui {

class YContainer : public YPlainControl {
public:
    using YPlainControl::YPlainControl;
    void NotifyChange(YControl* child) override;
};

}  // namespace veltrane::inline gui
