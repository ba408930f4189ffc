#pragma once
// The painting fuzz targets' check that nothing landed outside a clip rectangle.

#include <algorithm>
#include <cstdint>

#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/image_memory.h"

using namespace veltrane;

/// Whether every pixel of `bitmap` outside `clip` (edges inside) still holds `untouched`. The
/// pixels are counted a row part at a time with std::count, which the fuzz build compiles without
/// coverage feedback: a traced compare per pixel cost more than the painting it checks.
inline bool UntouchedOutside(const YBitmap& bitmap, const YPixelRect& clip, uint32_t untouched) {
    const int32_t width = bitmap.Width();
    const int32_t left = std::clamp(clip.left, 0, width);
    const int32_t right = std::clamp(clip.right + 1, left, width);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = bitmap.Row(y);
        if (y < clip.top || y > clip.bottom) {
            if (std::count(row, row + width, untouched) != width) return false;
        } else if (std::count(row, row + left, untouched) != left ||
                   std::count(row + right, row + width, untouched) != width - right) {
            return false;
        }
    }
    return true;
}
