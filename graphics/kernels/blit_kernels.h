#pragma once
// The per-mode loops of the software drawer's pattern, bitmap and mask blits. The drawer clips;
// a kernel gets a non-empty rectangle inside the target's clip rectangle whose source pixels all
// lie inside the source, and writes every pixel of it by its mode's rule. The lookups return
// nullptr for a mode outside 1 to 26. Kernels raise nothing; the thread that paints calls them.

#include <cstdint>

#include "graphics/bitmap/image_memory.h"
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline graphics {

class YAlphaMask;
class YBitmap;

/// Tiles `patternRect` (inside the pattern) over `rect`, the first column taking pattern column
/// `startX` and the first row pattern row `startY`; a = ((source alpha + 1) x alpha) >> 8.
using PatternBlitKernel = void (*)(YBitmap& target, const YPixelRect& rect, const YBitmap& pattern,
                                   const YPixelRect& patternRect, int32_t startX, int32_t startY, uint32_t alpha);
PatternBlitKernel PatternBlitFor(BlendMode mode);

/// One source pixel per target pixel from `sourcePoint` on. Source and target may be the same
/// bitmap: every pixel reads the source as it was before the call.
using BitmapBlitKernel = void (*)(YBitmap& target, const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint,
                                  uint32_t alpha);
BitmapBlitKernel BitmapBlitFor(BlendMode mode);

/// The colour through the mask from `maskPoint` on, a = ((colour alpha + 1) x coverage) >> 8.
/// A mask with a span list changes only the pixels of its spans that fall inside the block, in
/// whatever order the spans come.
using MaskBlitKernel = void (*)(YBitmap& target, const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint,
                                uint32_t colour);
MaskBlitKernel MaskBlitFor(BlendMode mode);

}  // namespace veltrane::inline graphics
