/*
 * Blends one colour into a rectangle of the target, weighted by the coverage bytes of a mask. A
 * mask without spans is read pixel by pixel, otherwise only its spans are visited. MaskBlitFor
 * picks the loop instantiated for a mode, and the caller passes it a rectangle already clipped to
 * the target.
 */
#include <algorithm>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blend_rules.h"
#include "graphics/kernels/blit_kernels.h"

namespace {

template <BlendMode M>
struct MaskBlit {
    static void Run(YBitmap& target, const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint,
                    uint32_t colour) {
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&colour);
        const int32_t spanCount = mask.SpanCount();
        if (spanCount == 0) {
            // Both edges are inclusive: left 10 and right 12 give 3 pixels.
            const int32_t width = rect.right - rect.left + 1;
            for (int32_t y = rect.top; y <= rect.bottom; ++y) {
                const uint8_t* m = mask.Row(maskPoint.y + (y - rect.top)) + maskPoint.x;
                uint8_t* d = reinterpret_cast<uint8_t*>(target.Row(y) + rect.left);
                for (int32_t x = 0; x < width; ++x) BlendColor<M>(d + 4 * x, c, m[x]);
            }
            return;
        }
        // Every span is cut to the block on its own, so a list in any order, or with spans
        // outside the mask, stays inside both bitmaps.
        const int32_t dx = rect.left - maskPoint.x, dy = rect.top - maskPoint.y;
        const int32_t lastRow = maskPoint.y + (rect.bottom - rect.top);
        const int32_t lastColumn = maskPoint.x + (rect.right - rect.left);
        const YMaskSpan* spans = mask.Spans();
        for (int32_t i = 0; i < spanCount; ++i) {
            const YMaskSpan& span = spans[i];
            if (span.row < maskPoint.y || span.row > lastRow) continue;
            // A span wholly beside the block gives first > last, so the loop below draws nothing.
            const int32_t first = std::max(span.first, maskPoint.x), last = std::min(span.last, lastColumn);
            const uint8_t* m = mask.Row(span.row);
            uint8_t* d = reinterpret_cast<uint8_t*>(target.Row(span.row + dy));
            // With rect.left 20 and maskPoint.x 5, dx is 15 and mask column 7 lands on target
            // column 22.
            for (int32_t u = first; u <= last; ++u) BlendColor<M>(d + 4 * (u + dx), c, m[u]);
        }
    }
};

constexpr auto kMaskBlits = ModeTable<MaskBlitKernel, MaskBlit>();

}  // namespace

MaskBlitKernel MaskBlitFor(BlendMode mode) {
    return IsDrawingMode(mode) ? kMaskBlits[static_cast<int32_t>(mode)] : nullptr;
}
