#pragma once
// Inclusive-rectangle helpers shared by the control base's invalidation and painting.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline gui {

namespace pixelrects {

inline YPixelRect Translate(const YPixelRect& rect, YPixelPoint by) {
    return {rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

inline YPixelRect Intersect(const YPixelRect& a, const YPixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

/// The bounding box; an empty side gives the other.
inline YPixelRect Bounds(const YPixelRect& a, const YPixelRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace pixelrects

}  // namespace veltrane::inline gui
