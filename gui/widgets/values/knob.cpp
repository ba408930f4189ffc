/*
 * Sizes, labels and hit-tests a value control whose drawing is left to its style. The minimal size
 * is the base class's, raised to the outer size that the style computes around the content size,
 * which itself comes from the style's insets. The label is shared with whoever paints it, so the
 * setter and the getter that hands out a share both take the control's lock.
 */
#include "gui/widgets/values/knob.h"

#include <algorithm>

#include "gui/control/style.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr uint8_t kKnobSingleLine = 24;

}  // namespace

YKnob::YKnob(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YValueDragControl(parent, name, value, ownsValue), label_(YString(), kKnobSingleLine) {
    SetContentType(kKnobContent);
    hoverHighlight = true;
    layoutRatioX = 100;
    layoutRatioY = 0;
}

void YKnob::ReadXml(YXmlNode& element) {
    YValueDragControl::ReadXml(element);
    if (YVariant* label = widgetxml::Find(element, "label")) SetLabel(YCaptionRef(label->ToString(), kKnobSingleLine));
}

// A style that is not a YStyle gives 0 x 0, and AdjustMinimalSize then keeps the base class's
// minimum.
void YKnob::GetContentSize(int32_t& width, int32_t& height) {
    if (auto* style = dynamic_cast<YStyle*>(&StyleInstance())) {
        const YPixelPoint size = style->GetContentInsets(*this);
        width = size.x;
        height = size.y;
        return;
    }
    width = 0;
    height = 0;
}

void YKnob::AdjustMinimalSize(int32_t& width, int32_t& height) {
    YValueDragControl::AdjustMinimalSize(width, height);
    auto* style = dynamic_cast<YStyle*>(&StyleInstance());
    if (style == nullptr) return;
    int32_t contentWidth = 0, contentHeight = 0;
    GetContentSize(contentWidth, contentHeight);
    const YPixelSize outer = style->GetOuterSize(*this, {contentWidth, contentHeight}, false);
    width = std::max(width, outer.width);
    height = std::max(height, outer.height);
}

void YKnob::Paint(YDrawer&) {}

void YKnob::GetHelp(YXmlNode& node) {
    HelpText(node);
    widgetxml::SetText(node, "control", YString("Knob simulates physical knobs used to edit various values."));
    widgetxml::SetText(node, "controlname", YString("Knob"));
}

// At a height of 40, x 40 still belongs to the image and x 41 goes on to the client test.
bool YKnob::IsTextEntryPoint(YPixelPoint position) {
    // The knob image is a square of the current height at the left edge.
    if (position.x <= CurrentSize().height) return false;
    const YPixelRect& client = ClientRect();
    return position.x >= client.left && position.x <= client.right && position.y >= client.top &&
           position.y <= client.bottom;
}

void YKnob::SetLabel(const YCaptionRef& label) {
    {
        ScopedLock hold(ControlLock());
        label_ = label;
    }
    // Runs after the inner block has released the lock, so the repaint is requested without
    // holding it.
    Invalidate();
}

YCaptionRef YKnob::GetLabelCaption() {
    ScopedLock hold(ControlLock());
    return label_;
}

}  // namespace veltrane::inline gui
