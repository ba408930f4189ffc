#pragma once
// The per-mode loops of the software drawer's rectangles and round rectangles. Every kernel clips
// to the target's clip rectangle itself, writes only pixels inside it and visits each pixel at
// most once; the rectangle comes normalised (left <= right, top <= bottom). Full-coverage pixels
// take the colour at coverage 255, whose effective alpha is the colour's alpha itself. The
// lookups return nullptr for a mode outside 1 to 26. Kernels raise nothing, allocate nothing and
// take no lock: the thread that paints calls them.

#include <cstdint>

#include "graphics/bitmap/image_memory.h"
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline graphics {

class YBitmap;

/// The one-pixel outline (the rows take the corners) or the filled rectangle. Neither marks the
/// target changed. The colour is 0xAARRGGBB.
using RectKernel = void (*)(YBitmap& target, const YPixelRect& rect, const uint32_t& colour);
RectKernel RectangleOutlineFor(BlendMode mode);
RectKernel FillRectangleFor(BlendMode mode);

/// The one-pixel outline with anti-aliased quarter-circle corners, or the filled shape. The
/// radius is lowered to min((right - left) / 2, (bottom - top) / 2); a radius of 0 or less draws
/// the plain rectangle.
using RoundRectKernel = void (*)(YBitmap& target, const YPixelRect& rect, int32_t radius, const uint32_t& colour);
RoundRectKernel RoundRectangleFor(BlendMode mode);
RoundRectKernel FillRoundRectangleFor(BlendMode mode);

}  // namespace veltrane::inline graphics
