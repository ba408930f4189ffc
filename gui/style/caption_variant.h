#pragma once
// The panel elements of the textured style (window, panel, control, menu, edit, display, editor):
// a background image set and a caption band per caption type (small, normal, large), read from
// the definition with their scaling rules; the inverted flag a state image gives a control, the
// colourised colours of a state's rectangle, and the painting of a control's caption text.
// GUI thread.

#include <cstdint>

#include "gui/style/element_image.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline graphics {
class YDrawer;
}

namespace veltrane::inline gui {

class YBaseStyle;
class YControl;
class YTexturedStyle;

/// A caption band: its images (the variant node itself) and its geometry.
struct CaptionVariant {
    StateImageSet set;
    uint8_t textColorBW = 1;  // "captiontextcolorbw": black or white text by the inverted flag
    int32_t font = 0;         // "captionfont", a style font index
    int32_t captionHeight = 0;
    int32_t topBorder = 0;
    int32_t captionImageHeight = 0;
    int32_t contentTopBorder = 0;
    int32_t contentBottomBorder = 0;
    int32_t contentLeftBorder = 0;
    int32_t contentRightBorder = 0;
    int32_t textOffset = 0;  // "captiontextoffset", downwards
    uint8_t backgroundUnderCaption = 0;
    uint8_t paintHighCaption = 1;
    uint8_t centerText = 1;
};

/// A background element with its three caption variants (index 0 small, 1 normal, 2 large).
struct PanelElement {
    StateImageSet background;
    CaptionVariant captions[3];

    /// Empties the four sets; the caption metrics keep their values until the next read.
    void Clear();
    /// The background of a window, panel, control, display, editor, edit or menu: the
    /// background set and, for caption types 1 to 3, the caption band and its text.
    void Paint(YControl& control, YDrawer& drawer, YTexturedStyle& style, const YPixelRect& rect, uint8_t stateFlags);
};

/// The "image" child into the background (OversampledOnly), then "smallcaption",
/// "normalcaption" and "largecaption" (each read as empty when missing).
void ReadPanelElement(PanelElement& element, YXmlNode& node, YBaseStyle& style);
/// One variant; `oversampling` is that of the element background's first normal image.
void ReadCaptionVariant(CaptionVariant& variant, YXmlNode& node, YBaseStyle& style, int32_t oversampling);

/// Sets the control's inverted flag by the state's inversion mode; true only for "By the
/// parent", which copies the parent's flag.
bool ApplyInversion(const StateImage& state, YControl& control, YBaseStyle& style);
/// The state's rectangle colours, recoloured toward the control's colorize colour by the state's
/// weights.
void GetRectangleColors(const StateImage& state, const YControl& control, uint32_t& fill, uint32_t& border);
/// The state of a set for the draw state flags (enabled, focused, highlighted, clicked), falling
/// back from states that are not loaded.
const StateImage& ChooseState(const StateImageSet& set, uint8_t stateFlags);

}  // namespace veltrane::inline gui
