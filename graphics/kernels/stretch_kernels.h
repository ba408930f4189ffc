#pragma once
// The per-mode loops of the software drawer's stretched, one-axis stretched, rotated and arc
// blits. A kernel clips its destination rectangle against the target's clip rectangle (writing
// the moved corners back), maps each destination pixel to a source position, samples, scales the
// sample's alpha by the modulating colour's alpha, a = ((sample alpha + 1) x alpha) >> 8, and
// changes the pixel by its mode's rule. Every read stays inside the source and every write
// inside the target's clip. Positions are 32-bit floats; a source rectangle, an angle or a
// position that is not finite draws nothing. The lookups return nullptr for a mode outside 1 to
// 26. Kernels raise nothing and allocate nothing; the thread that paints calls them.

#include <cstdint>

#include "graphics/bitmap/image_memory.h"
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline graphics {

class YBitmap;

/// The source rectangle (x0, y0)-(x1, y1) scaled onto `rect`, corner to corner. Filter 0 takes the
/// nearest pixel (halves to even), 1 samples bilinearly, 2 bicubically; a source narrower or
/// lower than 2 pixels is always sampled by nearest, and any other filter draws nothing.
using StretchBlitKernel = void (*)(YBitmap& target, YPixelRect& rect, const YBitmap& source, float x0, float y0, float x1,
                                   float y1, const uint32_t* modulating, int32_t filter);
StretchBlitKernel StretchBlitFor(BlendMode mode);

/// Source x from x0 to x1 spread across `rect` (bilinear along x), the source rows topRow to
/// bottomRow repeated down it from the unclipped top. `rect` is the kernel's own copy.
using StretchBlitHKernel = void (*)(YBitmap& target, YPixelRect rect, const YBitmap& source, float x0, int32_t topRow,
                                    float x1, int32_t bottomRow, const uint32_t* modulating);
StretchBlitHKernel StretchBlitHFor(BlendMode mode);

/// Source rows y0 to y1 stretched down `rect` (bilinear along y), the source columns x0 to x1
/// repeated across it from the unclipped left.
using StretchBlitVKernel = void (*)(YBitmap& target, YPixelRect& rect, const YBitmap& source, int32_t x0, float y0,
                                    int32_t x1, float y1, const uint32_t* modulating);
StretchBlitVKernel StretchBlitVFor(BlendMode mode);

/// The source rectangle scaled to `rect` and turned about the common centre by `angle` radians
/// (positive: counter-clockwise on the screen), bilinear; pixels that fall outside the source
/// rectangle are left alone. A rectangle of zero width or height span draws nothing.
using RotateBlitKernel = void (*)(YBitmap& target, YPixelRect& rect, const YBitmap& source, float x0, float y0, float x1,
                                  float y1, float angle, const uint32_t* modulating);
RotateBlitKernel RotateBlitFor(BlendMode mode);

/// The truncated nearest stretch, drawn only where the direction of a pixel from the centre of
/// the unclipped rectangle lies between the two angles (either order, both ends included),
/// measured clockwise from straight down: left pi/2, up pi, right 3pi/2, down 2pi, the centre
/// pixel 3pi/2.
using ArcBlitKernel = void (*)(YBitmap& target, YPixelRect& rect, const YBitmap& source, float x0, float y0, float x1,
                               float y1, double angle1, double angle2, const uint32_t* modulating);
ArcBlitKernel ArcBlitFor(BlendMode mode);

}  // namespace veltrane::inline graphics
