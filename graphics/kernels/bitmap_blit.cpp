#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blend_rules.h"
#include "graphics/kernels/blit_kernels.h"

namespace {

template <BlendMode M>
struct BitmapBlit {
    static void Run(YBitmap& target, const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint,
                    uint32_t alpha) {
        const int32_t width = rect.right - rect.left + 1;
        const int32_t height = rect.bottom - rect.top + 1;
        // A block moved within one bitmap is walked so that no pixel is read after it was
        // written: rows from the bottom when it moves down, columns from the right when it moves
        // right along the same rows.
        const bool same = &source == &target;
        const bool upward = same && rect.top > sourcePoint.y;
        const bool leftward = same && rect.top == sourcePoint.y && rect.left > sourcePoint.x;
        for (int32_t i = 0; i < height; ++i) {
            const int32_t row = upward ? height - 1 - i : i;
            const uint32_t* s = source.Row(sourcePoint.y + row) + sourcePoint.x;
            uint32_t* d = target.Row(rect.top + row) + rect.left;
            if (leftward) {
                for (int32_t x = width - 1; x >= 0; --x)
                    BlendSource<M>(reinterpret_cast<uint8_t*>(d + x), reinterpret_cast<const uint8_t*>(s + x), alpha);
            } else {
                BlendSourceRow<M>(d, s, width, alpha);
            }
        }
    }
};

constexpr auto kBitmapBlits = ModeTable<BitmapBlitKernel, BitmapBlit>();

}  // namespace

BitmapBlitKernel BitmapBlitFor(BlendMode mode) {
    return IsDrawingMode(mode) ? kBitmapBlits[static_cast<int32_t>(mode)] : nullptr;
}
