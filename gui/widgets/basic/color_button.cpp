/*
 * Draws a button as a filled colour rectangle and carries that colour to and from XML as hex text.
 * Reading a definition and loading window state both end in SetColour, which stores into the cell
 * and repaints on a difference, while painting and saving read the cell directly.
 */
#include "gui/widgets/basic/color_button.h"

#include "graphics/colour/colour.h"
#include "graphics/drawer/drawer.h"
#include "gui/control/style_services.h"
#include "xml/dom/widget_xml.h"

namespace veltrane::inline gui {

namespace {
const YHashedName kColorAttribute = YHashedName::FromLiteral("color");
}

// The reader fills the integer's four bytes in place; starting from 0 gives a defined value for
// bytes it leaves alone.
uint32_t ColourFromHex(const YString& text) {
    uint32_t colour = 0;
    ColorFromHexText(reinterpret_cast<uint8_t*>(&colour), text);
    return colour;
}

YString ColourToHex(uint32_t colour) {
    YString text;
    ColorToHexText(reinterpret_cast<const uint8_t*>(&colour), text);
    return text;
}

YColorButton::YColorButton(YControl* parent, const YString& name, const YValueRecord<uint32_t>& record)
    : YButton(parent, name, YCaptionRef(YString(), 24)) {
    colour.Apply(record);
}

bool YColorButton::SetColour(uint32_t value) {
    // Compared before the store, which would otherwise hide the difference. The store itself runs
    // even for an equal colour.
    const bool differs = colour.Get() != value;
    colour.Set(value);
    if (differs) Invalidate();
    return differs;
}

void YColorButton::ReadXml(YXmlNode& element) {
    YButton::ReadXml(element);
    // Without the attribute the colour stays as it is, and the empty fallback text is never
    // parsed.
    if (!element.HasAttribute(kColorAttribute)) return;
    YString text;
    element.GetAttributeText(text, kColorAttribute, YString());
    SetColour(ColourFromHex(text));
}

void YColorButton::GetContentSize(int32_t& width, int32_t& height) {
    YStyleInstance& style = StyleInstance();
    width = style.ScaleSize(32);
    height = style.ScaleSize(16);
}

void YColorButton::Paint(YDrawer& drawer) {
    const YPixelRect& client = ClientRect();
    const uint32_t s = GetStyleColor(1);
    YPixelRect outline{client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
    drawer.Rectangle(outline, s, BlendMode::AlphaBlend);
    YPixelRect face{client.left + 5, client.top + 5, client.right - 5, client.bottom - 5};
    // Joins the button's colour with the style's alpha: colour 0xFF445566 and style 0x80112233
    // paint 0x80445566.
    drawer.FillRectangle(face, (colour.Get() & 0x00FFFFFFu) | (s & 0xFF000000u), BlendMode::AlphaBlend);
}

bool YColorButton::SaveState(YXmlNode& node) {
    const bool saved = YButton::SaveState(node);
    widgetxml::SetText(node, "color", ColourToHex(colour.Get()));
    return saved;
}

void YColorButton::LoadState(YXmlNode& node) {
    // The colour first, so that the state-loaded listeners see it.
    YString text;
    // A missing attribute falls back to the current colour's own text.
    node.GetAttributeText(text, kColorAttribute, ColourToHex(colour.Get()));
    SetColour(ColourFromHex(text));
    YButton::LoadState(node);
}

}  // namespace veltrane::inline gui
