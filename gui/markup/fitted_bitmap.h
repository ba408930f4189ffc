#pragma once
// Painting an image fitted into a rectangle: the aspect ratio kept, shrunk (never enlarged) when
// it does not fit, placed by alignment flags, and drawn through the drawer's own blits, which
// scale the bitmap at every call.

#include <cstdint>

#include "graphics/bitmap/image_memory.h"
#include "graphics/kernels/blend_mode.h"

class YBitmap;
class YDrawer;

/// Alignment flags of fitted painting.
enum FittedAlignment : uint8_t {
    kFitLeft = 0x01,
    kFitRight = 0x02,
    kFitFillWidth = 0x04,
    kFitTop = 0x08,
    kFitBottom = 0x10,
    kFitFillHeight = 0x20,
};

/// Where an image of the extents (size - 1) lands in the destination (inclusive); the empty
/// rectangle (0, 0, -1, -1) when either has no extent.
YPixelRect FitImageRect(const YPixelRect& destination, int32_t imageExtentX, int32_t imageExtentY, uint8_t alignment);

/// Paints `sourceRect` of the bitmap fitted into `destination` and returns the painted rectangle
/// (or the empty one). `displaySize` is the size the image is meant to appear at; a negative
/// width takes the source rectangle's size. Unscaled (BitBlt) when the fitted extents equal the
/// source's, else StretchBlt of the whole source rectangle.
YPixelRect PaintBitmapFittedBlend(YDrawer& drawer, const YPixelRect& destination, const YBitmap& bitmap,
                                  const YPixelRect& sourceRect, uint8_t alignment, uint8_t alpha, BlendMode mode,
                                  YPixelSize displaySize);
