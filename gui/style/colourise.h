#pragma once
// Colourisation of the textured style: how strongly an image, a state's fill colour or its
// outline colour follow each of the style's five main colours (applied once, when a package is
// read) and a control's own colourise colour (applied by the painters), and the load-time
// contrast, brightness and saturation adjustments of an image. GUI thread.

#include <cstdint>

#include "core/containers/keyword_table.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline graphics {
class YBitmap;
}

namespace veltrane::inline gui {

class YBaseStyle;

/// How the recolouring carries the target's brightness over.
enum class ColorizationAlgorithm : int32_t {
    FullBrightness = 0,
    LinearBrightness = 1,
    BrightnessOnlySaturated = 2,
};
/// "Full brightness", "Linear brightness", "Brightness only saturated".
const NameTable<3>& ColorizationAlgorithmNames();

struct ColorizeSettings {
    static constexpr int32_t kMainColorCount = 5;

    /// Load-time weights toward main colour i (0 leaves the colour alone): images and the fill
    /// colour, then the outline colour.
    uint8_t mainweight[kMainColorCount] = {};
    uint8_t rectmainweight[kMainColorCount] = {};
    /// Paint-time weights toward the control's colourise colour (low byte, used when > 0).
    int32_t colorizeweight = 0;
    int32_t rectcolorizeweight = 0;
    /// Take the target's saturation (set) or scale the pixel's by it (clear).
    uint8_t saturation = 1;
    /// The saturation flag of the paint-time recolouring.
    uint8_t controlsaturation = 1;
    /// Carry the target's brightness over by the algorithm.
    uint8_t brightness = 1;
    int32_t algorithm = 0;  // ColorizationAlgorithm

    /// `colour` recoloured toward the style's five main colours in order, by mainweight (which
    /// 0) or rectmainweight (which 1); weights of 0 and main colours of alpha 0 change nothing.
    uint32_t ApplyMainColors(uint32_t colour, const YBaseStyle& style, int32_t which) const;
    /// The same with the five colours given.
    uint32_t ApplyMainColors(uint32_t colour, const uint32_t* mainColors, int32_t which) const;
    /// `colour` recoloured toward a control's colourise colour by colorizeweight (which 0) or
    /// rectcolorizeweight (which 1) with controlsaturation; unchanged when the weight is not
    /// above 0 or the control colour has alpha 0.
    uint32_t ApplyControlColor(uint32_t colour, uint32_t controlColor, int32_t which) const;
};

/// Reads the record from the node, each missing attribute from `defaults` (colorizeweight and
/// rectcolorizeweight from the largest of the first four weights). Every attribute name is
/// `prefix` followed by its own name ("labelchangecolortomain2").
void ReadColorizeSettings(ColorizeSettings& destination, YXmlNode& node, const ColorizeSettings& defaults,
                          const YString& prefix);
/// A missing attribute gives `fallback`; empty text and unknown names give 0.
int32_t ReadColorizationAlgorithm(YXmlNode& node, const YString& attribute, int32_t fallback);

/// The single-colour rule: `colour` recoloured toward `target` (0xAARRGGBB) mixed in by the
/// target's alpha (0 leaves it unchanged); the colour's alpha stays.
uint32_t ColorizeColor(uint32_t colour, uint32_t target, bool saturation, bool brightness, int32_t algorithm);

/// The adjustments an "image" node asks for ("changecontrast", "changebrightness",
/// "changesaturation", "multiplysaturation"); never inherited.
struct ImageAdjustments {
    double contrast = 1.0;
    double brightness = 0.0;
    double saturation = 0.0;
    double multiplySaturation = 1.0;
};
void ReadImageAdjustments(ImageAdjustments& destination, YXmlNode& node);

/// Contrast and brightness inside the clip rectangle (32-bit form only). True when it ran.
bool AdjustImageContrast(YBitmap& bitmap, double contrast, double brightness);
/// The load-time steps in order: contrast and brightness, saturation, then the five main
/// colours by the settings' mainweight. Marks the bitmap changed when any of them ran; true then.
bool AdjustElementBitmap(YBitmap& bitmap, const ImageAdjustments& adjustments, const ColorizeSettings& colorize,
                         const uint32_t* mainColors);

}  // namespace veltrane::inline gui
