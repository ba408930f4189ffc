/*
 * Recolours single colours and whole bitmaps toward a style's main colours or a control's own
 * colour, with settings read from definition nodes. A weight becomes the alpha of a target colour,
 * and a target of alpha 0 changes nothing. Main colours are applied one after another, each to the
 * result of the one before, so their order matters. Bitmaps first go through contrast and
 * brightness, then saturation, then the main colours.
 */
#include "gui/style/colourise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/bitmap/bitmap.h"
#include "graphics/colour/colour.h"
#include "gui/style/base_style.h"
#include "gui/style/style_attributes.h"

namespace veltrane::inline gui {

namespace {

/// Truncated toward zero, held within what the pixel arithmetic can take (NaN reads as 0).
int64_t TruncBounded(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int64_t>(std::clamp(value, -16777216.0, 16777216.0));
}

// NaN compares false and so counts as zero, which means a NaN setting does not by itself start an
// adjustment.
bool IsNonZero(double value) { return std::fabs(value) >= 1e-10; }

YString Composed(const YString& prefix, const char* name) {
    YString text(prefix);
    text.Append(YString(name));
    return text;
}

// Index 2 turns a prefix and "changecolortomain" into the prefix followed by "changecolortomain2".
YString Composed(const YString& prefix, const char* name, int32_t index) {
    YString text = Composed(prefix, name);
    text.Append(YString::FromInt(index));
    return text;
}

/// A main colour as a load-time target: its colour with the weighted alpha.
uint32_t WeightedTarget(uint32_t colour, uint32_t weight) {
    const uint32_t alpha = (weight * ((colour >> 24) + 1)) >> 8;
    return (colour & 0x00FFFFFFu) | alpha << 24;
}

}  // namespace

// The position of a name is the algorithm number kept in the settings and handed to the pixel
// code, so reordering the names would change what stored numbers mean.
const NameTable<3>& ColorizationAlgorithmNames() {
    static const NameTable<3> table("Full brightness", "Linear brightness", "Brightness only saturated");
    return table;
}

// The pixel routine works on bytes, so both colours are copied into byte arrays and the result is
// copied back; memcpy avoids aliasing and alignment trouble.
uint32_t ColorizeColor(uint32_t colour, uint32_t target, bool saturation, bool brightness, int32_t algorithm) {
    if ((target >> 24) == 0) return colour;
    uint8_t pixel[4], scratch[4];
    std::memcpy(pixel, &colour, 4);
    std::memcpy(scratch, &target, 4);
    ColorizePixel(pixel, scratch, saturation, brightness, algorithm);
    uint32_t result;
    std::memcpy(&result, pixel, 4);
    return result;
}

uint32_t ColorizeSettings::ApplyMainColors(uint32_t colour, const YBaseStyle& style, int32_t which) const {
    uint32_t mainColors[kMainColorCount];
    for (int32_t i = 0; i < kMainColorCount; ++i) mainColors[i] = style.MainColor(i);
    return ApplyMainColors(colour, mainColors, which);
}

// Zero for which selects the image weights, any other value the rectangle weights. The array must
// hold kMainColorCount colours, although those with weight 0 do not affect the result.
uint32_t ColorizeSettings::ApplyMainColors(uint32_t colour, const uint32_t* mainColors, int32_t which) const {
    const uint8_t* weights = which == 0 ? mainweight : rectmainweight;
    for (int32_t i = 0; i < kMainColorCount; ++i) {
        if (weights[i] == 0) continue;
        colour = ColorizeColor(colour, WeightedTarget(mainColors[i], weights[i]), saturation != 0, brightness != 0,
                               algorithm);
    }
    return colour;
}

// Combines weight and alpha as WeightedTarget does: control alpha 128 and weight 128 give 129 *
// 128 >> 8 = 64. It uses controlsaturation, which can be the opposite of the saturation used for
// main colours, while brightness and algorithm are shared.
uint32_t ColorizeSettings::ApplyControlColor(uint32_t colour, uint32_t controlColor, int32_t which) const {
    const int32_t weight = which == 0 ? colorizeweight : rectcolorizeweight;
    if (weight <= 0 || (controlColor >> 24) == 0) return colour;
    const uint32_t alpha = (((controlColor >> 24) + 1) * static_cast<uint32_t>(weight & 255)) >> 8;
    return ColorizeColor(colour, (controlColor & 0x00FFFFFFu) | alpha << 24, controlsaturation != 0, brightness != 0,
                         algorithm);
}

// The fallback serves only a missing attribute. One that is present but empty, or whose name the
// table reports as negative, selects algorithm 0.
int32_t ReadColorizationAlgorithm(YXmlNode& node, const YString& attribute, int32_t fallback) {
    if (!style_attributes::Has(node, attribute)) return fallback;
    const YString text = style_attributes::Text(node, attribute);
    if (text.IsEmpty()) return 0;
    return std::max(ColorizationAlgorithmNames().Find(text), 0);
}

void ReadColorizeSettings(ColorizeSettings& destination, YXmlNode& node, const ColorizeSettings& defaults,
                          const YString& prefix) {
    // Everything is collected in a local first, so destination may be the same object as defaults,
    // and a throw while reading leaves it unchanged.
    ColorizeSettings read;
    for (int32_t i = 0; i < ColorizeSettings::kMainColorCount; ++i) {
        read.mainweight[i] = static_cast<uint8_t>(
            style_attributes::Int(node, Composed(prefix, "changecolortomain", i), defaults.mainweight[i]));
        read.rectmainweight[i] = static_cast<uint8_t>(
            style_attributes::Int(node, Composed(prefix, "changerectcolortomain", i), defaults.rectmainweight[i]));
    }
    // The weight for main colour 4 (the inactive overlay) does not count.
    const int32_t largest = *std::max_element(read.mainweight, read.mainweight + 4);
    const int32_t largestRect = *std::max_element(read.rectmainweight, read.rectmainweight + 4);
    read.colorizeweight = style_attributes::Int(node, Composed(prefix, "changecolorbycolorize"), largest);
    read.rectcolorizeweight = style_attributes::Int(node, Composed(prefix, "changerectcolorbycolorize"), largestRect);
    read.saturation = static_cast<uint8_t>(
        style_attributes::Int(node, Composed(prefix, "colorizewithsaturation"), defaults.saturation));
    read.controlsaturation = read.saturation;
    // A nonzero value flips the saturation choice for control colours only. Its absence means no
    // flip, whatever the defaults hold.
    if (style_attributes::Int(node, Composed(prefix, "colorizewithsaturation2"), 0) != 0)
        read.controlsaturation = read.saturation != 0 ? 0 : 1;
    read.brightness = static_cast<uint8_t>(
        style_attributes::Int(node, Composed(prefix, "colorizewithbrightness"), defaults.brightness));
    read.algorithm = ReadColorizationAlgorithm(node, Composed(prefix, "colorizationalgorithm"), defaults.algorithm);
    destination = read;
}

// The fallbacks are the neutral values, so a node without these attributes makes
// AdjustElementBitmap skip its contrast and saturation steps.
void ReadImageAdjustments(ImageAdjustments& destination, YXmlNode& node) {
    destination.contrast = style_attributes::Double(node, YString("changecontrast"), 1.0);
    destination.brightness = style_attributes::Double(node, YString("changebrightness"), 0.0);
    destination.saturation = style_attributes::Double(node, YString("changesaturation"), 0.0);
    destination.multiplySaturation = style_attributes::Double(node, YString("multiplysaturation"), 1.0);
}

// Returns whether the pixels were processed; marking the bitmap as changed is left to the caller.
// Palette bitmaps and bitmaps without pixels are refused.
bool AdjustImageContrast(YBitmap& bitmap, double contrast, double brightness) {
    if (!IsNonZero(contrast - 1.0) && !IsNonZero(brightness)) return false;
    if (bitmap.IsPalette() || !bitmap.Pixels()) return false;
    // Contrast is a factor scaled by 255 around the middle value 127, and brightness shifts that
    // middle. Contrast 2 with brightness 0 gives k = 510 and t = 127, so channel 100 becomes 73,
    // and 200 becomes 273, held at 255.
    const int64_t k = TruncBounded(contrast * 255.0);
    const int64_t t = TruncBounded(brightness * 255.0) + 127;
    // The clip's right and bottom edges are inclusive, hence the minus one and the <= in the
    // loops. Holding it within the bitmap keeps the raw row access in bounds, and an empty
    // intersection runs no pass.
    YPixelRect clip = bitmap.ClipRect();
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, bitmap.Width() - 1);
    clip.bottom = std::min(clip.bottom, bitmap.Height() - 1);
    for (int32_t y = clip.top; y <= clip.bottom; ++y) {
        auto* bytes = reinterpret_cast<uint8_t*>(bitmap.Row(y));
        // Only the first three bytes of each pixel change; the fourth stays as it is.
        for (int32_t x = clip.left; x <= clip.right; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                uint8_t& channel = bytes[x * 4 + c];
                channel = static_cast<uint8_t>(std::clamp<int64_t>((channel - 127) * k / 255 + t, 0, 255));
            }
    }
    return true;
}

bool AdjustElementBitmap(YBitmap& bitmap, const ImageAdjustments& adjustments, const ColorizeSettings& colorize,
                         const uint32_t* mainColors) {
    const bool contrastRan = AdjustImageContrast(bitmap, adjustments.contrast, adjustments.brightness);
    bool saturationRan = false;
    if (IsNonZero(adjustments.saturation) || IsNonZero(adjustments.multiplySaturation - 1.0)) {
        // Control gets here with a NaN multiplier only when the saturation shift is nonzero; 1.0
        // then leaves the multiplication neutral.
        const double factor = std::isnan(adjustments.multiplySaturation)
                                  ? 1.0
                                  : std::clamp(adjustments.multiplySaturation, -65536.0, 65536.0);
        bitmap.ScaleSaturation(static_cast<int32_t>(TruncBounded(adjustments.saturation)), static_cast<float>(factor));
        saturationRan = true;
    }
    bool coloursRan = false;
    for (int32_t i = 0; i < ColorizeSettings::kMainColorCount; ++i) {
        if (colorize.mainweight[i] == 0) continue;
        ColorizeSetting setting;
        setting.enabled = true;
        setting.colour = WeightedTarget(mainColors[i], colorize.mainweight[i]);
        // The weighted alpha can also reach 0 through a small weight: 1 * 128 >> 8 is 0 for weight
        // 1 and alpha 127. Skipping it keeps coloursRan false, so the return value does not report
        // a change.
        if ((setting.colour >> 24) == 0) continue;  // a main colour of alpha 0 changes nothing
        setting.keepSaturation = colorize.saturation != 0;
        setting.shiftValue = colorize.brightness != 0;
        setting.valueMode = colorize.algorithm;
        bitmap.Colorize(setting);
        coloursRan = true;
    }
    if (contrastRan || coloursRan) bitmap.MarkChanged();
    return contrastRan || saturationRan || coloursRan;
}

}  // namespace veltrane::inline gui
