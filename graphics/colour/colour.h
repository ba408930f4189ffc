#pragma once
// Colours are 32-bit values 0xAARRGGBB, in memory the bytes blue, green, red, alpha: the pixel
// layout of YBitmap. The functions take a colour through a pointer to those four bytes; those
// that write a colour write bytes 0 to 2 and keep the alpha unless they say otherwise. No state,
// no locks: any thread.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline graphics {

/// Eight upper-case hexadecimal digits "RRGGBBAA".
YString& ColorToHexText(const uint8_t* colour, YString& text);
/// Reads hexadecimal digits from the start of the text up to the first other character (no
/// prefix: a leading '#' reads nothing). A text of length 8 is "RRGGBBAA", any other length
/// "RRGGBB" made opaque. Writes all four bytes.
uint8_t* ColorFromHexText(uint8_t* colour, const YString& text);

/// The 8-bit HSV form: hue 0..255 for the circle (red 0, green 85, blue 170).
void RgbToHsv(const uint8_t* colour, uint8_t& hue, uint8_t& saturation, uint8_t& value);
/// Writes blue, green and red; the alpha byte stays.
void HsvToRgb(uint8_t* colour, uint8_t hue, uint8_t saturation, uint8_t value);

/// Recolours the pixel in place with the recolour colour's hue (and saturation when
/// `useColourSaturation`), shifting the value by `valueMode` (0 overlay, 1 add, 2 weighted by
/// saturation) when `shiftValue`; the result is mixed in by the colour's alpha. `colour` is
/// scratch and overwritten, so pass a fresh copy for every pixel. The pixel's alpha stays.
void ColorizePixel(uint8_t* pixel, uint8_t* colour, bool useColourSaturation, bool shiftValue, int32_t valueMode);

/// The 6 x 6 x 6 colour cube (blue fastest, levels 0x00, 0x33, ... 0xFF), then 40 opaque whites.
void FillColorCubePalette(uint32_t* palette);

}  // namespace veltrane::inline graphics
