// The software drawer's rectangles, gradients and round rectangles. Each operation puts the
// rectangle's corners in order, looks its per-mode kernel up once (graphics/kernels/
// rect_kernels.h) and hands it the target. No GDI road: every alpha is blended in software.

#include <utility>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/kernels/rect_kernels.h"

namespace veltrane::inline graphics {

namespace {

void Normalise(YPixelRect& rect) {
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
}

YPixelRect Normalised(YPixelRect rect) {
    Normalise(rect);
    return rect;
}

}  // namespace

void YDrawerToYBitmap::Rectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::Rectangle", [&] {
        Normalise(rect);
        YBitmap* target = PixelTarget();
        const RectKernel outline = RectangleOutlineFor(mode);
        if (target && outline) outline(*target, rect, colour);
    });
}

void YDrawerToYBitmap::FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::FillRectangle", [&] {
        Normalise(rect);
        YBitmap* target = PixelTarget();
        if (!target) return;
        // The opaque fill is a plain store of the colour, alpha included, and the one fill that
        // marks the target changed.
        if (mode == BlendMode::Copy || (mode == BlendMode::AlphaBlend && colour >> 24 == 255)) {
            YPixelRect clipped = rect;
            target->FillRect(clipped, colour);
            return;
        }
        const RectKernel fill = FillRectangleFor(mode);
        if (fill) fill(*target, rect, colour);
    });
}

void YDrawerToYBitmap::FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction,
                                             BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::FillRectangleGradient", [&] {
        Normalise(rect);
        FillGradientLines(rect, from, to, direction, mode);
    });
}

void YDrawerToYBitmap::RoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::RoundRectangle", [&] {
        YBitmap* target = PixelTarget();
        const RoundRectKernel outline = RoundRectangleFor(mode);
        if (target && outline) outline(*target, Normalised(rect), radius, colour);
    });
}

void YDrawerToYBitmap::FillRoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::FillRoundRectangle", [&] {
        YBitmap* target = PixelTarget();
        const RoundRectKernel fill = FillRoundRectangleFor(mode);
        if (target && fill) fill(*target, Normalised(rect), radius, colour);
    });
}

}  // namespace veltrane::inline graphics
