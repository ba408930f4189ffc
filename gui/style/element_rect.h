#pragma once
// The procedural rectangle of a textured-style element state: a filled and outlined rectangle,
// rounded or cut rectangle or triangle with an optional gradient, read from the attributes of an
// element node and its state nodes; its width and height also give the state's natural size.
// GUI thread.

#include <cstdint>

#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"
#include "graphics/drawer/style_shape.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline graphics {
class YDrawer;
}

namespace veltrane::inline gui {

class YBaseStyle;

/// Whether content drawn on an element uses the inverted (second) colour set.
enum class InversionMode : int32_t {
    NotInverted = 0,
    Inverted = 1,
    ByParent = 2,
    Automatic = 3,
};

struct ElementRectangle {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t minimalsizebycorners = 0;
    int32_t cornersize = 0;
    int32_t linewidth = 1;
    int32_t op = 1;  // BlendMode, AlphaBlend
    uint8_t alpha = 255;
    uint32_t color = 0;           // 0xAARRGGBB fill, the gradient's start
    uint32_t rectanglecolor = 0;  // outline
    int32_t rectangleborderx = 0;
    int32_t rectanglebordery = 0;
    int32_t rectangleofsx = 0;
    int32_t rectangleofsy = 0;
    int32_t gradient = 16;     // value difference to the gradient's other colour; <= 0 none
    int32_t gradienttype = 2;  // GradientType, Vertical double
    int32_t cornertype = 1;    // CornerType, Round
    int32_t inversion = 3;     // InversionMode, Automatic
};

/// The 27 BlendMode names for "op", matched ignoring case.
struct BlendModeNames {
    /// The mode's value, or -1.
    static int32_t Find(const YString& text);
    /// Prepares the table (Find does so on first use).
    static void Build();
};

/// Fills every field from the node's attributes, missing ones from `defaults`. Never scales.
/// With the style's invert-colours flag, a colour read from the node's own text is inverted;
/// one taken from `defaults` is kept as it is (it was inverted when it was read).
void ReadElementRectangle(ElementRectangle& destination, YXmlNode& node, const YBaseStyle& style,
                          const ElementRectangle& defaults);
/// A missing attribute gives `fallback`; empty text or an unknown name the fixed fallbacks:
/// gradient type 2, corner type 1, inversion 3.
int32_t ReadGradientType(YXmlNode& node, const YString& attribute, int32_t fallback);
int32_t ReadCornerType(YXmlNode& node, const YString& attribute, int32_t fallback);
int32_t ReadInversion(YXmlNode& node, const YString& attribute, int32_t fallback);

/// The gradient's other colour: the fill when `gradient` <= 0, else moved `gradient` in value
/// away from the fill's (darker from 128 on, lighter below); the fill's alpha.
uint32_t GradientEndColor(uint32_t fill, int32_t gradient);

/// The shape that paints the rectangle into `rect` with the colours already recoloured for the
/// control, at state alpha `alpha`; `hasImages` lets a Copy mode blend over the images.
StyleShape MakeElementShape(const ElementRectangle& rectangle, const YPixelRect& rect, uint32_t fill, uint32_t outline,
                            uint8_t alpha, bool hasImages);
/// Paints that shape; nothing when both colours have alpha 0.
void PaintElementRectangle(YDrawer& drawer, const ElementRectangle& rectangle, const YPixelRect& rect, uint32_t fill,
                           uint32_t outline, uint8_t alpha, bool hasImages);

}  // namespace veltrane::inline gui
