/*
 * Offers the blend rules as ordinary functions, one per mode, that change a single pixel. The
 * colour operators blend a fixed colour at a given coverage, and the source operators blend a
 * source pixel under a modulating alpha. Both find the pixel from x and y and pass it to a
 * template whose mode is fixed at compile time. CopyS and CopyV are different: their colour
 * operators first fold the coverage into the colour's alpha and then call the pixel-level
 * operators at the end. No clipping is done here, so callers must pass coordinates inside the
 * bitmap.
 */
#include "graphics/kernels/blend_operators.h"

#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blend_rules.h"

namespace veltrane::inline graphics {

namespace {

// x is added while the pointer still counts 32-bit pixels, so x = 3 lands 12 bytes into the row;
// only then is it viewed as bytes.
uint8_t* PixelAt(YBitmap& bitmap, int32_t x, int32_t y) { return reinterpret_cast<uint8_t*>(bitmap.Row(y) + x); }

template <BlendMode M>
void ColourAt(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    // The colour goes in unchanged with its own alpha, and the coverage is passed separately for
    // the rule to combine.
    BlendColor<M>(PixelAt(bitmap, x, y), reinterpret_cast<const uint8_t*>(colour), coverage);
}

template <BlendMode M>
void SourceAt(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source) {
    // Only the top byte of the modulating colour matters: 0x80FF0000 blends with alpha 128 and its
    // red is ignored. `source` is a by-value parameter, so the pointer to it is good only during
    // this call.
    BlendSource<M>(PixelAt(bitmap, x, y), reinterpret_cast<const uint8_t*>(&source), *modulating >> 24);
}

/// The colour with the effective alpha in its alpha byte, as the pixel-level operators take it.
uint32_t WithCoverageAlpha(const uint32_t* colour, uint32_t coverage) {
    // Keeps the low 24 colour bits and replaces the alpha. If CoverageAlpha returns 0x40,
    // 0x80112233 becomes 0x40112233. The shift binds tighter than the |, so it applies to the new
    // alpha alone.
    return (*colour & 0x00FFFFFFu) | blend::CoverageAlpha(*colour >> 24, coverage) << 24;
}

}  // namespace

// The coverage operators from here on differ only in the mode they fix. Copy has no operator among
// them.
void BlendColorPixel_AlphaBlend(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::AlphaBlend>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Combine(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Combine>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Modulate(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Modulate>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Screen(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Screen>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_ModulateScreen(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::ModulateScreen>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_ScreenModulate(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::ScreenModulate>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Color(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Color>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_ColorWithSaturation(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y,
                                         uint32_t coverage) {
    ColourAt<BlendMode::ColorWithSaturation>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_ColorMulSaturation(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::ColorMulSaturation>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_CopyS(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    // The pixel-level operator takes no coverage argument, so it has to be in the alpha already.
    // The local copy leaves the caller's colour untouched.
    const uint32_t effective = WithCoverageAlpha(colour, coverage);
    BlendPixel_CopyS(PixelAt(bitmap, x, y), reinterpret_cast<const uint8_t*>(&effective));
}
void BlendColorPixel_CopyV(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    // Same route as CopyS: passing the original colour on would drop the coverage and blend at its
    // full alpha.
    const uint32_t effective = WithCoverageAlpha(colour, coverage);
    BlendPixel_CopyV(PixelAt(bitmap, x, y), reinterpret_cast<const uint8_t*>(&effective));
}
void BlendColorPixel_Overlay(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Overlay>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Invert(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Invert>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Add(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Add>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Subtract(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Subtract>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Average(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Average>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Min(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Min>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Max(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Max>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Lighten(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Lighten>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Darken(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Darken>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_Difference(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::Difference>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_IncContrast(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::IncContrast>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_DecContrast(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::DecContrast>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_LightenByContrast(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::LightenByContrast>(colour, bitmap, x, y, coverage);
}
void BlendColorPixel_DarkenByContrast(const uint32_t* colour, YBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage) {
    ColourAt<BlendMode::DarkenByContrast>(colour, bitmap, x, y, coverage);
}

// In the source operators the last argument is a whole pixel, not a coverage, although the
// signature matches that of the colour operators. Exchanging the two families would therefore
// compile and blend wrongly. Only seven modes have a source operator here.
void BlendSourcePixel_Combine(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source) {
    SourceAt<BlendMode::Combine>(modulating, bitmap, x, y, source);
}
void BlendSourcePixel_Screen(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source) {
    SourceAt<BlendMode::Screen>(modulating, bitmap, x, y, source);
}
void BlendSourcePixel_ModulateScreen(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source) {
    SourceAt<BlendMode::ModulateScreen>(modulating, bitmap, x, y, source);
}
void BlendSourcePixel_ScreenModulate(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source) {
    SourceAt<BlendMode::ScreenModulate>(modulating, bitmap, x, y, source);
}
void BlendSourcePixel_Color(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y, uint32_t source) {
    SourceAt<BlendMode::Color>(modulating, bitmap, x, y, source);
}
void BlendSourcePixel_ColorWithSaturation(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y,
                                          uint32_t source) {
    SourceAt<BlendMode::ColorWithSaturation>(modulating, bitmap, x, y, source);
}
void BlendSourcePixel_ColorMulSaturation(const uint32_t* modulating, YBitmap& bitmap, int32_t x, int32_t y,
                                         uint32_t source) {
    SourceAt<BlendMode::ColorMulSaturation>(modulating, bitmap, x, y, source);
}

// Works on a bare pixel pointer with no bitmap. colour[3] is the alpha byte of a 32-bit colour in
// little-endian order, and it is used as the full strength, so partial coverage must be folded in
// beforehand.
void BlendPixel_CopyS(uint8_t* pixel, const uint8_t* colour) {
    BlendRule<BlendMode::CopyS>::Apply(pixel, colour, colour[3]);
}
// Takes its strength from colour[3] like BlendPixel_CopyS; both pointers must reach four bytes.
void BlendPixel_CopyV(uint8_t* pixel, const uint8_t* colour) {
    BlendRule<BlendMode::CopyV>::Apply(pixel, colour, colour[3]);
}

}  // namespace veltrane::inline graphics
