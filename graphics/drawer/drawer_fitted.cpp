#include "graphics/drawer/fitted_rect.h"

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer.h"

namespace veltrane::inline graphics {

namespace {
int64_t Span(int32_t low, int32_t high) { return static_cast<int64_t>(high) - low; }
// Where the image's extent `w` starts between low and high (extent `W`); filling sets w = W.
int64_t PlaceAxis(int32_t low, int32_t high, uint64_t W, uint64_t& w, uint8_t alignment, uint8_t fill, uint8_t start,
                  uint8_t end) {
    if (alignment & fill) {
        w = W;
        return low;
    }
    if (alignment & start) return low;
    if (alignment & end) return high - static_cast<int64_t>(w);
    return low + (static_cast<int64_t>(W) - static_cast<int64_t>(w) + 1) / 2;
}
}  // namespace

YPixelRect FitImageRect(const YPixelRect& destination, int32_t imageExtentX, int32_t imageExtentY, uint8_t alignment) {
    const int64_t W = Span(destination.left, destination.right);
    const int64_t H = Span(destination.top, destination.bottom);
    if (imageExtentX <= 0 || imageExtentY <= 0 || W <= 0 || H <= 0) return {};
    uint64_t w = static_cast<uint64_t>(imageExtentX), h = static_cast<uint64_t>(imageExtentY);
    const auto uW = static_cast<uint64_t>(W), uH = static_cast<uint64_t>(H);
    if (w > uW || h > uH) {
        if (uH * w < h * uW) {
            w = uH * w / h;
            h = uH;
        } else {
            h = h * uW / w;
            w = uW;
        }
    }
    const int64_t x = PlaceAxis(destination.left, destination.right, uW, w, alignment, kFitFillWidth, kFitLeft, kFitRight);
    const int64_t y = PlaceAxis(destination.top, destination.bottom, uH, h, alignment, kFitFillHeight, kFitTop,
                                kFitBottom);
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + static_cast<int64_t>(w)),
            static_cast<int32_t>(y + static_cast<int64_t>(h))};
}


YPixelRect YDrawer::PaintBitmapFitted(const YPixelRect& rect, const YAlphaMask& mask, const YPixelRect& sourceRect,
                                      uint8_t flags, uint32_t colour, BlendMode mode, YPixelSize size) {
    const int64_t sourceX = Span(sourceRect.left, sourceRect.right);
    const int64_t sourceY = Span(sourceRect.top, sourceRect.bottom);
    const int64_t w = size.width < 0 ? sourceX : static_cast<int64_t>(size.width) - 1;
    const int64_t h = size.width < 0 ? sourceY : static_cast<int64_t>(size.height) - 1;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return {};
    const YPixelRect placed = FitImageRect(rect, static_cast<int32_t>(w), static_cast<int32_t>(h), flags);
    if (placed.IsEmpty()) return {};
    if (Span(placed.left, placed.right) == sourceX && Span(placed.top, placed.bottom) == sourceY) {
        AlphaMask(placed, mask, {sourceRect.left, sourceRect.top}, colour, mode);
    } else {
        StretchBlt(placed, mask.GetColoredBitmap(colour), sourceRect, 255, mode);
    }
    return placed;
}

}  // namespace veltrane::inline graphics
