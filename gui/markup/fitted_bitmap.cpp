#include "gui/markup/fitted_bitmap.h"

#include "graphics/drawer/drawer.h"

namespace {
int64_t Span(int32_t low, int32_t high) { return static_cast<int64_t>(high) - low; }
}  // namespace

YPixelRect FitImageRect(const YPixelRect& destination, int32_t imageExtentX, int32_t imageExtentY,
                        uint8_t alignment) {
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
    int64_t x, y;
    if (alignment & kFitFillWidth) {
        w = uW;
        x = destination.left;
    } else if (alignment & kFitLeft) {
        x = destination.left;
    } else if (alignment & kFitRight) {
        x = destination.right - static_cast<int64_t>(w);
    } else {
        x = destination.left + (W - static_cast<int64_t>(w) + 1) / 2;
    }
    if (alignment & kFitFillHeight) {
        h = uH;
        y = destination.top;
    } else if (alignment & kFitTop) {
        y = destination.top;
    } else if (alignment & kFitBottom) {
        y = destination.bottom - static_cast<int64_t>(h);
    } else {
        y = destination.top + (H - static_cast<int64_t>(h) + 1) / 2;
    }
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + static_cast<int64_t>(w)),
            static_cast<int32_t>(y + static_cast<int64_t>(h))};
}

YPixelRect PaintBitmapFittedBlend(YDrawer& drawer, const YPixelRect& destination, const YBitmap& bitmap,
                                  const YPixelRect& sourceRect, uint8_t alignment, uint8_t alpha, BlendMode mode,
                                  YPixelSize displaySize) {
    const int64_t sourceX = Span(sourceRect.left, sourceRect.right);
    const int64_t sourceY = Span(sourceRect.top, sourceRect.bottom);
    if (sourceX > INT32_MAX || sourceY > INT32_MAX) return {};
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
