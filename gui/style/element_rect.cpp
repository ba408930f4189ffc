/*
 * Reads the procedural rectangle of a style element and turns it into a shape for the drawer.
 * ReadElementRectangle fills a record attribute by attribute from the node, with the caller's
 * defaults behind it, and turns names into numbers through lookup tables. At paint time
 * PaintElementRectangle has MakeElementShape inset and shift the target rectangle, combine the
 * alphas and settle the blend modes, then draws the result. Fill and outline colours arrive as
 * arguments rather than from the record, so a caller can recolour them first.
 */
#include "gui/style/element_rect.h"

#include <algorithm>
#include <cstring>

#include "graphics/colour/colour.h"
#include "graphics/drawer/drawer.h"
#include "graphics/kernels/blend_mode.h"
#include "gui/style/base_style.h"
#include "gui/style/style_attributes.h"
#include "gui/values/keyword_lists.h"

namespace veltrane::inline gui {

namespace {

// The order of the statics matters: the initialiser of filled writes the names before table is
// built from them. Each is initialised once, even with several threads. A name's index is its
// BlendMode value.
const NameTable<kBlendModeCount>& BlendModeTable() {
    static const char* names[kBlendModeCount];
    static const bool filled = [] {
        for (int32_t i = 0; i < kBlendModeCount; ++i) names[i] = kBlendModeNames[i];
        return true;
    }();
    static const NameTable<kBlendModeCount> table(names);
    (void)filled;
    return table;
}

/// The attribute looked up in the table: missing gives `fallback`, empty or unknown `fixed`.
template <class Table>
int32_t ReadName(YXmlNode& node, const YString& attribute, int32_t fallback, const Table& table, int32_t fixed) {
    // Missing has to be told from empty before the text is read, because the two give different
    // results.
    if (!style_attributes::Has(node, attribute)) return fallback;
    const YString text = style_attributes::Text(node, attribute);
    if (text.IsEmpty()) return fixed;
    const int32_t found = table.Find(text);
    return found < 0 ? fixed : found;
}

/// A colour attribute: missing or empty keeps the default as it is; text of the node's own is
/// parsed and, with the invert-colours flag, inverted once.
uint32_t ReadColor(YXmlNode& node, const char* attribute, uint32_t fallback, bool invert) {
    const YString name(attribute);
    if (!style_attributes::Has(node, name)) return fallback;
    const YString text = style_attributes::Text(node, name);
    if (text.IsEmpty()) return fallback;
    uint8_t bytes[4];
    ColorFromHexText(bytes, text);
    uint32_t colour;
    // The bytes are taken as they lie in memory. The rest of the code here expects the alpha in
    // the top 8 bits, which is bytes[3] on a little-endian machine.
    std::memcpy(&colour, bytes, 4);
    // A default returned above was already inverted when its own text was read; inverting it here
    // too would do so twice.
    return invert ? YBaseStyle::InvertColorValue(colour) : colour;
}

// Adding 1 lets a full alpha pass the opacity through unchanged: 255 with opacity 200 gives 200,
// and 127 gives 100. An alpha of 0 stays 0. The opacity must be within 0 to 255 for the result to
// fit the byte.
uint8_t ScaledAlpha(uint32_t colour, int32_t opacity) {
    return static_cast<uint8_t>((((colour >> 24) + 1) * static_cast<uint32_t>(opacity)) >> 8);
}

}  // namespace

int32_t BlendModeNames::Find(const YString& text) { return BlendModeTable().Find(text); }
// The result is dropped; the call is there to have the table built now instead of at the first
// lookup.
void BlendModeNames::Build() { (void)BlendModeTable().PrefixLength(); }

// In this reader and the two below, the last number is what an empty or unknown name gives;
// fallback counts only when the attribute is missing.
int32_t ReadGradientType(YXmlNode& node, const YString& attribute, int32_t fallback) {
    return ReadName(node, attribute, fallback, GradientTypeNames(), 2);
}
int32_t ReadCornerType(YXmlNode& node, const YString& attribute, int32_t fallback) {
    return ReadName(node, attribute, fallback, CornerTypeNames(), 1);
}
int32_t ReadInversion(YXmlNode& node, const YString& attribute, int32_t fallback) {
    return ReadName(node, attribute, fallback, InversionNames(), 3);
}

void ReadElementRectangle(ElementRectangle& destination, YXmlNode& node, const YBaseStyle& style,
                          const ElementRectangle& defaults) {
    // Assigned to the destination only at the end, so the defaults may be the destination itself,
    // and an exception halfway changes nothing.
    ElementRectangle r;
    r.width = style_attributes::Int(node, YString("width"), defaults.width);
    r.height = style_attributes::Int(node, YString("height"), defaults.height);
    r.minimalsizebycorners = static_cast<uint8_t>(
        style_attributes::Int(node, YString("minimalsizebycorners"), defaults.minimalsizebycorners));
    r.cornersize = style_attributes::Int(node, YString("cornersize"), defaults.cornersize);
    r.linewidth = style_attributes::Int(node, YString("linewidth"), defaults.linewidth);
    r.op = defaults.op;
    // Unlike the names read through ReadName, an empty op keeps the default just as a missing one
    // does; only an unknown name gives AlphaBlend.
    const YString op = style_attributes::Text(node, YString("op"));
    if (!op.IsEmpty()) {
        const int32_t found = BlendModeNames::Find(op);
        r.op = found < 0 ? static_cast<int32_t>(BlendMode::AlphaBlend) : found;
    }
    r.alpha = static_cast<uint8_t>(style_attributes::Int(node, YString("alpha"), defaults.alpha));
    const bool invert = style.InvertColors();
    r.color = ReadColor(node, "color", defaults.color, invert);
    r.rectanglecolor = ReadColor(node, "rectanglecolor", defaults.rectanglecolor, invert);
    r.rectangleborderx = style_attributes::Int(node, YString("rectangleborderx"), defaults.rectangleborderx);
    r.rectanglebordery = style_attributes::Int(node, YString("rectanglebordery"), defaults.rectanglebordery);
    r.rectangleofsx = style_attributes::Int(node, YString("rectangleofsx"), defaults.rectangleofsx);
    r.rectangleofsy = style_attributes::Int(node, YString("rectangleofsy"), defaults.rectangleofsy);
    r.gradient = style_attributes::Int(node, YString("gradient"), defaults.gradient);
    r.gradienttype = ReadGradientType(node, YString("gradienttype"), defaults.gradienttype);
    r.cornertype = ReadCornerType(node, YString("cornertype"), defaults.cornertype);
    r.inversion = ReadInversion(node, YString("inversion"), defaults.inversion);
    destination = r;
}

// Moves the brightest channel k by gradient, darker from 128 up and lighter below, and scales the
// others in proportion. With a gradient of 50, channels 200, 100, 50 become 150, 75, 37, and 100,
// 50, 0 become 150, 75, 0. The alpha stays.
uint32_t GradientEndColor(uint32_t fill, int32_t gradient) {
    if (gradient <= 0) return fill;
    uint8_t bytes[4];
    std::memcpy(bytes, &fill, 4);
    const int64_t k = std::max({bytes[0], bytes[1], bytes[2]});
    const int64_t t = k >= 128 ? std::max<int64_t>(k - gradient, 0) : std::min<int64_t>(k + gradient, 255);
    // No channel exceeds k, so no result exceeds t and each fits a byte. Black has no proportions
    // to keep and would divide by zero, so all three channels take t, giving a grey.
    for (int32_t c = 0; c < 3; ++c) bytes[c] = static_cast<uint8_t>(k == 0 ? t : bytes[c] * t / k);
    std::memcpy(&fill, bytes, 4);
    return fill;
}

StyleShape MakeElementShape(const ElementRectangle& rectangle, const YPixelRect& rect, uint32_t fill, uint32_t outline,
                            uint8_t alpha, bool hasImages) {
    // Combines the record's alpha with the caller's into 0 to 255, the range ScaledAlpha needs:
    // 255 with 128 gives 128.
    const int32_t opacity = static_cast<int32_t>(((rectangle.alpha + 1u) * alpha) >> 8);
    StyleShape shape;
    // The border pulls both sides in and the offset then moves the whole: 0 to 100 with a border
    // of 3 and an offset of 2 becomes 5 to 99.
    shape.rect = {rect.left + rectangle.rectangleborderx + rectangle.rectangleofsx,
                  rect.top + rectangle.rectanglebordery + rectangle.rectangleofsy,
                  rect.right - rectangle.rectangleborderx + rectangle.rectangleofsx,
                  rect.bottom - rectangle.rectanglebordery + rectangle.rectangleofsy};
    shape.borderColour = (outline & 0x00FFFFFFu) | static_cast<uint32_t>(ScaledAlpha(outline, opacity)) << 24;
    shape.fillColour = (fill & 0x00FFFFFFu) | static_cast<uint32_t>(ScaledAlpha(fill, opacity)) << 24;
    // Derived from the fill with its alpha already scaled, so both ends of the gradient are
    // equally opaque.
    shape.fillColour2 = GradientEndColor(shape.fillColour, rectangle.gradient);
    shape.borderWidth = rectangle.linewidth;
    shape.cornerSize = rectangle.cornersize;
    shape.gradient = static_cast<GradientType>(rectangle.gradienttype);
    shape.corner = static_cast<CornerType>(rectangle.cornertype);
    const auto mode = static_cast<BlendMode>(rectangle.op);
    shape.borderMode = shape.fillMode = mode;
    // Opacity is judged after scaling, for each colour on its own: an opaque fill painted at half
    // alpha changes to AlphaBlend. Without images, Copy stays as it is.
    if (mode == BlendMode::Copy && hasImages) {
        // Copy over images would wipe them where the shape is not opaque.
        if ((shape.borderColour >> 24) != 255) shape.borderMode = BlendMode::AlphaBlend;
        if ((shape.fillColour >> 24) != 255) shape.fillMode = BlendMode::AlphaBlend;
    }
    return shape;
}

void PaintElementRectangle(YDrawer& drawer, const ElementRectangle& rectangle, const YPixelRect& rect, uint32_t fill,
                           uint32_t outline, uint8_t alpha, bool hasImages) {
    // With both colours fully transparent the drawer isn't called at all, so the target keeps its
    // pixels in Copy mode too.
    if ((fill >> 24) == 0 && (outline >> 24) == 0) return;
    drawer.PaintShape(MakeElementShape(rectangle, rect, fill, outline, alpha, hasImages));
}

}  // namespace veltrane::inline gui
