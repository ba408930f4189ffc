#include "graphics/bitmap/stretch_mapping.h"

#include <algorithm>

#include "core/base/saturate.h"

namespace veltrane::inline graphics {

namespace stretch_detail {

namespace {}  // namespace

void MapStretchAxis(int32_t& first, int32_t& last, int32_t clipFirst, int32_t clipLast, int32_t sourceSize,
                    float& sourceFirst, float sourceLast, float& step) {
    // Distances in 64 bits: the run may reach anywhere in int32.
    step = last == first ? 0.0f : (sourceLast - sourceFirst) / static_cast<float>(int64_t{last} - first);
    const float inverse = step == 0.0f ? 0.0f : 1.0f / step;
    if (first < clipFirst) {
        sourceFirst += static_cast<float>(int64_t{clipFirst} - first) * step;
        first = clipFirst;
    }
    if (sourceFirst < 0) {
        first = Clamp32(int64_t{first} - TruncClamped(sourceFirst * inverse));
        sourceFirst = 0;
    }
    if (last > clipLast) {
        sourceLast -= static_cast<float>(int64_t{last} - clipLast) * step;
        last = clipLast;
    }
    // The source's extent only ever shortens the run: with a tiny step the rounding of the clipped
    // end can put the last source pixel's column past the clip, and so outside the bitmap.
    if (sourceLast >= static_cast<float>(sourceSize))
        last = std::min(last, Clamp32(int64_t{first} +
                                      TruncClamped(inverse * (static_cast<float>(sourceSize - 1) - sourceFirst))));
}

bool MapStretch(YPixelRect& rect, const YPixelRect& clip, int32_t sourceWidth, int32_t sourceHeight, float sourceLeft,
                float sourceTop, float sourceRight, float sourceBottom, StretchMapping& mapping) {
    if (rect.IsEmpty() || sourceLeft > sourceRight || sourceTop > sourceBottom) return false;
    // The two axes are independent, so clipping one after the other moves the corners exactly as
    // clipping them side by side would.
    MapStretchAxis(rect.left, rect.right, clip.left, clip.right, sourceWidth, sourceLeft, sourceRight, mapping.stepX);
    MapStretchAxis(rect.top, rect.bottom, clip.top, clip.bottom, sourceHeight, sourceTop, sourceBottom, mapping.stepY);
    mapping.sourceLeft = sourceLeft;
    mapping.sourceTop = sourceTop;
    mapping.rect = rect;
    return !rect.IsEmpty();
}

}  // namespace stretch_detail

}  // namespace veltrane::inline graphics
