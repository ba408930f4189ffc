#pragma once
// YValueButton ("valuebutton"): a small drag-edited value control that shows the value's text on
// a button background from the style; the mouse wheel, the keys and the menus work as on a knob.
// GUI thread.

#include <cstdint>

#include "gui/widgets/values/value_drag_control.h"

namespace veltrane::inline gui {

class YValueButton : public YValueDragControl {
public:
    static constexpr int32_t kContentType = 19;  // "value"

    /// Content type "value", hover highlight, layout ratio y 0, the value bar at the style's
    /// "ValueButtonAlpha", the caption alpha and tint of the value-button named sizes, caption
    /// painted at full strength. Owns the value when ownsValue.
    YValueButton(YControl* parent, const YString& name, YValue* value = nullptr, bool ownsValue = false);

    /// Horizontal only.
    /// The drag control's usage lines, then the value button's description and name.
    void GetHelp(YXmlNode& node) override;
};

}  // namespace veltrane::inline gui
