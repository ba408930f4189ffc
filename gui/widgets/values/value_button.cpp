#include "gui/widgets/values/value_button.h"

#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kUnitAlphaValueButton = 43;
constexpr int32_t kUnitColorizeValueButton = 47;

}  // namespace

YValueButton::YValueButton(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YValueDragControl(parent, name, value, ownsValue) {
    SetContentType(kContentType);
    hoverHighlight = true;
    layoutRatioY = 0;
    barAlpha = -1;  // the style's "ValueButtonAlpha"
    captionAlphaMetric = kUnitAlphaValueButton;
    captionTintMetric = kUnitColorizeValueButton;
    // The value text is laid on with the contrast blend, which lifts a dark field by a factor
    // that only approaches white at full strength: painted at 180 the text on the style's dark
    // value field stays near the field (under 3:1). It is painted at full strength; how strong
    // the text is stays the style's own choice ("UnitAlphaValueButton").
    captionAlpha = 255;
}

void YValueButton::GetHelp(YXmlNode& node) {
    HelpText(node);
    widgetxml::SetText(node, "control",
                       YString("Value button is an alternative to the knobs and its main advantage is that it is very "
                               "small. In some cases the button simply serves as a clickable item and a menu is shown "
                               "when clicked. However the mouse wheel and other controls still do work."));
    widgetxml::SetText(node, "controlname", YString("Value button"));
}

}  // namespace veltrane::inline gui
