/*
 * Draws a control as one flat colour and picks its cursor. The setters only keep state; Paint and
 * HitTestFrame read it when they are next called.
 */
#include "gui/widgets/basic/color_rect.h"

#include "graphics/drawer/drawer.h"

namespace veltrane::inline gui {

namespace {
constexpr int32_t kHandCursor = 4;
}

YColorRect::YColorRect(YControl* parent, const YString& name, uint32_t colour) : YControl(parent, name), colour_(colour) {
    tabStop = false;
    passCursorToParent = true;
    SetContentType(kNoBackground);
}

void YColorRect::Paint(YDrawer& drawer) {
    YPixelRect box = ClientRect();
    // Only the top byte decides: 0x00FF0000 gives way to the style colour, 0x01FF0000 is used as
    // it stands. Colour() still returns the stored value.
    const uint32_t fill = (colour_ >> 24) == 0 ? drawer.GetStdColor(1) : colour_;
    drawer.FillRectangle(box, fill, BlendMode::AlphaBlend);
}

int32_t YColorRect::HitTestFrame(YPixelPoint point) {
    if (clickable_) return kHandCursor;
    return YControl::HitTestFrame(point);
}

void YColorRect::SetColour(uint32_t value) {
    if (colour_ == value) return;
    colour_ = value;
    Invalidate();
}

void YColorRect::SetClickable(bool clickable) {
    clickable_ = clickable;
    passCursorToParent = !clickable;
}

}  // namespace veltrane::inline gui
