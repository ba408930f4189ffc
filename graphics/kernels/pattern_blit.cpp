/*
 * Tiles a rectangle of a pattern bitmap over a rectangle of the target, blending each pixel at one
 * alpha, with a loop per mode that PatternBlitFor looks up.
 */
#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blend_rules.h"
#include "graphics/kernels/blit_kernels.h"

namespace {

template <BlendMode M>
struct PatternBlit {
    static void Run(YBitmap& target, const YPixelRect& rect, const YBitmap& pattern, const YPixelRect& patternRect,
                    int32_t startX, int32_t startY, uint32_t alpha) {
        int32_t py = startY;
        for (int32_t y = rect.top; y <= rect.bottom; ++y) {
            if (py > patternRect.bottom) py = patternRect.top;
            const uint8_t* row = reinterpret_cast<const uint8_t*>(pattern.Row(py));
            uint8_t* d = reinterpret_cast<uint8_t*>(target.Row(y) + rect.left);
            int32_t px = startX;
            for (int32_t x = rect.left; x <= rect.right; ++x, d += 4) {
                BlendSource<M>(d, row + 4 * px, alpha);
                // The wrap tests for equality, so startX must not lie beyond patternRect.right.
                // Columns 4 to 6 started at 5 are read as 5, 6, 4, 5.
                px = px == patternRect.right ? patternRect.left : px + 1;
            }
            ++py;
        }
    }
};

constexpr auto kPatternBlits = ModeTable<PatternBlitKernel, PatternBlit>();

}  // namespace

PatternBlitKernel PatternBlitFor(BlendMode mode) {
    return IsDrawingMode(mode) ? kPatternBlits[static_cast<int32_t>(mode)] : nullptr;
}
