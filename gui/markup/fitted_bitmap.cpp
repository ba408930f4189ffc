/*
 * Works with inclusive spans, one less than the pixel count, so that the source, the display size
 * and the fitted rectangle compare directly and equal spans take the unscaled blit.
 */
#include "gui/markup/fitted_bitmap.h"

#include "graphics/drawer/drawer.h"

namespace veltrane::inline gui {

namespace {
int64_t Span(int32_t low, int32_t high) { return static_cast<int64_t>(high) - low; }

}  // namespace

YPixelRect PaintBitmapFittedBlend(YDrawer& drawer, const YPixelRect& destination, const YBitmap& bitmap,
                                  const YPixelRect& sourceRect, uint8_t alignment, uint8_t alpha, BlendMode mode,
                                  YPixelSize displaySize) {
    const int64_t sourceX = Span(sourceRect.left, sourceRect.right);
    const int64_t sourceY = Span(sourceRect.top, sourceRect.bottom);
    // A larger span would not survive the casts to int32_t below.
    if (sourceX > INT32_MAX || sourceY > INT32_MAX) return {};
    // A display size counts pixels, hence the minus one: width 32 gives 31, as does a source from
    // 0 to 31. The sign of the width decides for both axes.
    const int64_t w = displaySize.width < 0 ? sourceX : static_cast<int64_t>(displaySize.width) - 1;
    const int64_t h = displaySize.width < 0 ? sourceY : static_cast<int64_t>(displaySize.height) - 1;
    const YPixelRect placed = FitImageRect(destination, static_cast<int32_t>(w), static_cast<int32_t>(h), alignment);
    if (placed.IsEmpty()) return {};
    if (Span(placed.left, placed.right) == sourceX && Span(placed.top, placed.bottom) == sourceY) {
        drawer.BitBlt(placed, bitmap, {sourceRect.left, sourceRect.top}, alpha, mode);
    } else {
        drawer.StretchBlt(placed, bitmap, sourceRect, alpha, mode);
    }
    return placed;
}

}  // namespace veltrane::inline gui
