#pragma once
// Where an image lands when it is fitted into a rectangle: its aspect ratio kept, shrunk (never
// enlarged) when it does not fit, placed by alignment flags. The drawer's fitted mask painting and
// the fitted bitmap painting of captions and mark-up share it.

#include <cstdint>

#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {

/// Alignment flags of fitted painting. Without a horizontal flag the image is centred across,
/// without a vertical one down.
enum FittedAlignment : uint8_t {
    kFitLeft = 0x01,
    kFitRight = 0x02,  // when kFitLeft is not set
    kFitFillWidth = 0x04,
    kFitTop = 0x08,
    kFitBottom = 0x10,  // when kFitTop is not set
    kFitFillHeight = 0x20,
};

/// Where an image of the extents (size - 1) lands in the destination (inclusive); the empty
/// rectangle (0, 0, -1, -1) when either has no extent.
YPixelRect FitImageRect(const YPixelRect& destination, int32_t imageExtentX, int32_t imageExtentY, uint8_t alignment);

}  // namespace veltrane::inline graphics
