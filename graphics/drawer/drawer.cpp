/*
 * Turns three convenience forms of the drawing calls into the integer rectangle forms that the
 * concrete drawers implement, rounding a fractional rectangle or building one from a point and the
 * source's size.
 */
#include "graphics/drawer/drawer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"

namespace veltrane::inline graphics {

namespace {

/// The last pixel of a run of `length` from `first`, held within int32.
int32_t LastOf(int32_t first, int32_t length) {
    // Rectangles are inclusive, so first 10 and length 5 end at 14. The sum is made in 64 bits and
    // cannot overflow before it is capped.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{first} + length - 1, INT32_MAX));
}

/// Nearest integer, halves to even (the default rounding mode); held within int32.
int32_t RoundToInt32(double value) {
    // NaN would fail both range checks below, and converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    const double rounded = std::nearbyint(value);
    if (rounded <= -2147483648.0) return INT32_MIN;
    if (rounded >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(rounded);
}

}  // namespace

void YDrawer::StretchBlt(const YRectF& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                         BlendMode mode) {
    // Each edge is rounded by itself, not the width: 0.4 to 9.6 becomes 0 to 10.
    const YPixelRect whole{RoundToInt32(rect.left), RoundToInt32(rect.top), RoundToInt32(rect.right),
                           RoundToInt32(rect.bottom)};
    StretchBlt(whole, source, sourceRect, alpha, mode);
}

void YDrawer::AlphaMask(YPixelPoint at, const YAlphaMask& mask, uint32_t colour, BlendMode mode) {
    const YPixelRect rect{at.x, at.y, LastOf(at.x, mask.Width()), LastOf(at.y, mask.Height())};
    AlphaMask(rect, mask, YPixelPoint{}, colour, mode);
}

void YDrawer::BitBlt(YPixelPoint at, const YBitmap& source, uint8_t alpha, BlendMode mode) {
    const YPixelRect rect{at.x, at.y, LastOf(at.x, source.Width()), LastOf(at.y, source.Height())};
    BitBlt(rect, source, YPixelPoint{}, alpha, mode);
}

}  // namespace veltrane::inline graphics
