#pragma once
// The per-mode loops behind the lookups of graphics/kernels/blit_kernels.h, one template per
// family. Their instantiations for modes 1 to 13 and 14 to 26 are built in two sources
// (blit_kernels_low.cpp, blit_kernels_high.cpp), so that neither holds all 78 loops.

#include <algorithm>
#include <array>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blend_rules.h"
#include "graphics/kernels/blit_kernels.h"

namespace veltrane::inline graphics {

namespace blit_detail {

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
                px = px == patternRect.right ? patternRect.left : px + 1;
            }
            ++py;
        }
    }
};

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

template <BlendMode M>
struct MaskBlit {
    static void Run(YBitmap& target, const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint,
                    uint32_t colour) {
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&colour);
        const int32_t spanCount = mask.SpanCount();
        if (spanCount == 0) {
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
            const int32_t first = std::max(span.first, maskPoint.x), last = std::min(span.last, lastColumn);
            const uint8_t* m = mask.Row(span.row);
            uint8_t* d = reinterpret_cast<uint8_t*>(target.Row(span.row + dy));
            for (int32_t u = first; u <= last; ++u) BlendColor<M>(d + 4 * (u + dx), c, m[u]);
        }
    }
};

/// The three loops of one mode.
struct ModeKernels {
    PatternBlitKernel pattern;
    BitmapBlitKernel bitmap;
    MaskBlitKernel mask;
};

template <int32_t First, std::size_t... I>
constexpr std::array<ModeKernels, sizeof...(I)> KernelsFrom(std::index_sequence<I...>) {
    return {ModeKernels{&PatternBlit<static_cast<BlendMode>(First + I)>::Run,
                        &BitmapBlit<static_cast<BlendMode>(First + I)>::Run,
                        &MaskBlit<static_cast<BlendMode>(First + I)>::Run}...};
}

constexpr int32_t kFirstHighMode = 14;
/// Modes 1 to 13 and 14 to 26, each from its own source.
extern const std::array<ModeKernels, kFirstHighMode - 1> kLowModeKernels;
extern const std::array<ModeKernels, kBlendModeCount - kFirstHighMode> kHighModeKernels;

}  // namespace blit_detail

}  // namespace veltrane::inline graphics
