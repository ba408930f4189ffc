#pragma once
// Bitmaps for the painting tests: a transparent one to paint on and a pixel-by-pixel comparison.

#include <cstdint>

#include "graphics/bitmap/bitmap.h"

using namespace veltrane;

namespace veltrane::editors::test_display {

inline YBitmap Transparent(int32_t width, int32_t height) {
    YBitmap bitmap({width, height});
    bitmap.Fill(0);
    return bitmap;
}

inline bool SameBitmaps(const YBitmap& a, const YBitmap& b) {
    if (a.Size() != b.Size()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

}  // namespace veltrane::editors::test_display
