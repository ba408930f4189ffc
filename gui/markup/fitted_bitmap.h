#pragma once
// Painting a bitmap fitted into a rectangle (placed by FitImageRect) through the drawer's own
// blits, which scale the bitmap at every call.

#include <cstdint>

#include "graphics/bitmap/image_memory.h"
#include "graphics/drawer/fitted_rect.h"
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline graphics {
class YBitmap;
class YDrawer;
}  // namespace veltrane::inline graphics

namespace veltrane::inline gui {

/// Paints `sourceRect` of the bitmap fitted into `destination` and returns the painted rectangle
/// (or the empty one). `displaySize` is the size the image is meant to appear at; a negative
/// width takes the source rectangle's size. Unscaled (BitBlt) when the fitted extents equal the
/// source's, else StretchBlt of the whole source rectangle.
YPixelRect PaintBitmapFittedBlend(YDrawer& drawer, const YPixelRect& destination, const YBitmap& bitmap,
                                  const YPixelRect& sourceRect, uint8_t alignment, uint8_t alpha, BlendMode mode,
                                  YPixelSize displaySize);

}  // namespace veltrane::inline gui
