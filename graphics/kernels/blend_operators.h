#pragma once
// The shared per-pixel blend operators: one pixel of a bitmap changed by one mode. The drawing
// families inline the same rules (graphics/kernels/blend_rules.h); these are the callable forms
// for code that handles a pixel at a time. Callers clip first: (x, y) must lie inside the bitmap.
// Nothing is returned, allocated or raised. Any thread, as long as no other writes the pixel.

#include <cstdint>

namespace veltrane::inline graphics {

class YBitmap;

// ---- A colour (0xAARRGGBB) at a coverage (low 8 bits used) ----
// Copy has no operator: a plain store of the colour with alpha a where it is used.
void BlendColorPixel_AlphaBlend(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Combine(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Modulate(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Screen(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_ModulateScreen(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_ScreenModulate(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Color(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_ColorWithSaturation(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_ColorMulSaturation(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_CopyS(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_CopyV(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Overlay(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Invert(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Add(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Subtract(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Average(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Min(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Max(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Lighten(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Darken(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_Difference(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_IncContrast(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_DecContrast(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_LightenByContrast(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);
void BlendColorPixel_DarkenByContrast(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage);

// ---- A source pixel under a modulating colour (only its alpha byte is read) ----
void BlendSourcePixel_Combine(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source);
void BlendSourcePixel_Screen(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source);
void BlendSourcePixel_ModulateScreen(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source);
void BlendSourcePixel_ScreenModulate(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source);
void BlendSourcePixel_Color(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source);
void BlendSourcePixel_ColorWithSaturation(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y,
                                          uint32_t source);
void BlendSourcePixel_ColorMulSaturation(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y,
                                         uint32_t source);

// ---- The pixel-level HSV operators; the colour's alpha byte already holds the effective alpha ----
void BlendPixel_CopyS(uint8_t* pixel, const uint8_t* colour);
void BlendPixel_CopyV(uint8_t* pixel, const uint8_t* colour);

}  // namespace veltrane::inline graphics
