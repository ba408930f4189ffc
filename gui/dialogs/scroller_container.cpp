/*
 * Scrolls a content container inside a smaller client area along the axes chosen at construction.
 * Arrange measures the content, fits each bar to the space and sizes the container, then
 * PlaceContent shifts it by the bar positions. Scrolling afterwards repeats only that last step.
 * Controls to be scrolled belong in the inner container, and Actualise is to be called once their
 * size needs have changed.
 */
#include "gui/dialogs/scroller_container.h"

#include <algorithm>

#include "gui/definitions/layouts.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/window/gpu_settings.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

using widgetxml::Find;

YScrollerContainer::YScrollerContainer(YControl* parent, const YString& name, uint8_t axes, int32_t contentType)
    : YControl(parent, name), axes_(axes) {
    SetContentType(contentType);
    tabStop = false;
    vBar_ = new YScrollBar(this, YString("vscrollbar"), 2, 0, 100, 0, 10);
    hBar_ = new YScrollBar(this, YString("hscrollbar"), 1, 0, 100, 0, 10);
    // The corner layout sizes the bars' edges from the bars themselves (the style's thickness).
    auto& corners = AppendLayout<YCornerLayout>(*this);
    corners.AddControl(*vBar_, YCornerLayout::kRight);
    corners.AddControl(*hBar_, YCornerLayout::kBottom);
    vBar_->OnChange.Connect(this, &YScrollerContainer::OnScroll);
    hBar_->OnChange.Connect(this, &YScrollerContainer::OnScroll);
    content_ = new YContainer(this, YString("ScrollerContainer"));
    content_->SetContentType(kNoBackground);
    content_->clipToParentClient = true;
}

void YScrollerContainer::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    if (YVariant* v = Find(element, "hscrollbar")) hBar_->SetVisible(v->ToInt() != 0);
    if (YVariant* v = Find(element, "vscrollbar")) vBar_->SetVisible(v->ToInt() != 0);
}

void YScrollerContainer::GetContentSize(int32_t& width, int32_t& height) {
    // An axis that scrolls reports 0, so large content does not force the control to grow. With
    // vertical scrolling only, content of 300 by 900 reports 300 by 0.
    width = (axes_ & kHorizontal) == 0 ? content_->MinWidth() : 0;
    height = (axes_ & kVertical) == 0 ? content_->MinHeight() : 0;
}

uint8_t YScrollerContainer::GetPlasticAxes() { return 3; }

// With 200 available and 500 needed, the bar gets the range 0 to 500 and the length becomes 500.
// With 150 needed the bar is reset and the length is 200, so the content fills the space. Without
// a bar the length is the available space, even if more is needed.
void YScrollerContainer::FitAxis(YScrollBar* bar, int32_t available, int32_t needed, int32_t& length) {
    if (bar == nullptr) {
        length = available;
        return;
    }
    if (needed > available) bar->SetRange(0, needed, bar->position, available, false);
    else bar->Reset(false);
    length = std::max(available, needed);
}

void YScrollerContainer::PlaceContent() {
    const YPixelRect client = ClientRect();
    // The offset is the negated position: a bar at 120 puts the content 120 pixels left of the
    // client edge. An axis without a visible bar stays at the edge.
    const int32_t x = (axes_ & kHorizontal) != 0 && hBar_->IsVisible() ? -hBar_->position : 0;
    const int32_t y = (axes_ & kVertical) != 0 && vBar_->IsVisible() ? -vBar_->position : 0;
    content_->SetPosition(client.left + x, client.top + y);
}

void YScrollerContainer::Arrange() {
    const bool horizontal = (axes_ & kHorizontal) != 0;
    const bool vertical = (axes_ & kVertical) != 0;
    if (hBar_->IsVisible() != horizontal) hBar_->SetVisible(horizontal);
    if (vBar_->IsVisible() != vertical) vBar_->SetVisible(vertical);
    YControl* window = TopWindow();
    const bool layout = window != nullptr && window->LayoutEnabled();
    // Layout is off in the whole top window while the content is measured. The earlier state is
    // then put back rather than plain true, so a window that arrived with layout off keeps it off.
    if (window != nullptr) window->SetLayoutEnabled(false);
    content_->ComputeMinimalSize();
    if (window != nullptr) window->SetLayoutEnabled(layout);
    YControl::Arrange();
    const YPixelRect client = ClientRect();
    int32_t width = 0;
    int32_t height = 0;
    // The client rectangle includes its right and bottom edges, hence the + 1: 0 to 199 is 200
    // pixels.
    FitAxis(horizontal && hBar_->IsVisible() ? hBar_ : nullptr, client.right - client.left + 1, content_->MinWidth(),
            width);
    FitAxis(vertical && vBar_->IsVisible() ? vBar_ : nullptr, client.bottom - client.top + 1, content_->MinHeight(),
            height);
    content_->SetSize(width, height);
    // Follows FitAxis, which may have changed the bars, so the offset comes from their current
    // positions.
    PlaceContent();
}

void YScrollerContainer::Actualise() {
    // The content changed: measured again, even inside a layout pass that measured it already.
    content_->InvalidateMinimalSize();
    content_->ComputeMinimalSize();
    RequestRelayout();
}

bool YScrollerContainer::OnEvent(InputEvent& event) {
    if (event.kind == InputEvent::kWheel) {
        constexpr uint8_t kModifiers = InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift;
        const bool scrolls = (flags & kWheelWithoutModifier) != 0 || GlobalGuiSettings().enableScrollingWithoutCtrl ||
                             (event.modifiers & kModifiers) != 0;
        if (scrolls) {
            // The vertical bar is offered the wheel first; the horizontal one gets it only if the
            // vertical axis is off or its bar did not take the event. A wheel event that neither
            // takes goes to the base class.
            if ((axes_ & kVertical) != 0 && SendEvent(vBar_, event)) return true;
            if ((axes_ & kHorizontal) != 0 && SendEvent(hBar_, event)) return true;
        }
    }
    return YControl::OnEvent(event);
}

void YScrollerContainer::OnScroll(YEventArgs24&) {
    // Only the content's place follows the bars: nothing a layout reads changed, and the
    // content's own arrangement stays.
    PlaceContent();
    Invalidate();
    // Brings the window up to date during the scroll event itself, so the content keeps pace with
    // the bar.
    if (YControl* window = TopWindow()) window->UpdateWindow();
}

}  // namespace veltrane::inline gui
