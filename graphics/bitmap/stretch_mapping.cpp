#include "graphics/bitmap/stretch_mapping.h"

#include <algorithm>

namespace stretch_detail {

namespace {
int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

bool MapStretch(YPixelRect& rect, const YPixelRect& clip, int32_t sourceWidth, int32_t sourceHeight,
                float sourceLeft, float sourceTop, float sourceRight, float sourceBottom, StretchMapping& mapping) {
    if (rect.IsEmpty() || sourceLeft > sourceRight || sourceTop > sourceBottom) return false;
    const float stepX = rect.right == rect.left ? 0.0f : (sourceRight - sourceLeft) / static_cast<float>(rect.right - rect.left);
    const float stepY = rect.bottom == rect.top ? 0.0f : (sourceBottom - sourceTop) / static_cast<float>(rect.bottom - rect.top);
    const float inverseX = stepX == 0.0f ? 0.0f : 1.0f / stepX;
    const float inverseY = stepY == 0.0f ? 0.0f : 1.0f / stepY;

    if (rect.left < clip.left) {
        sourceLeft += static_cast<float>(clip.left - rect.left) * stepX;
        rect.left = clip.left;
    }
    if (rect.top < clip.top) {
        sourceTop += static_cast<float>(clip.top - rect.top) * stepY;
        rect.top = clip.top;
    }
    if (sourceLeft < 0) {
        rect.left = ClampToInt32(int64_t{rect.left} - TruncClamped(sourceLeft * inverseX));
        sourceLeft = 0;
    }
    if (sourceTop < 0) {
        rect.top = ClampToInt32(int64_t{rect.top} - TruncClamped(sourceTop * inverseY));
        sourceTop = 0;
    }
    if (rect.right > clip.right) {
        sourceRight -= static_cast<float>(rect.right - clip.right) * stepX;
        rect.right = clip.right;
    }
    if (rect.bottom > clip.bottom) {
        sourceBottom -= static_cast<float>(rect.bottom - clip.bottom) * stepY;
        rect.bottom = clip.bottom;
    }
    if (sourceRight >= static_cast<float>(sourceWidth))
        rect.right = ClampToInt32(int64_t{rect.left} +
                                  TruncClamped(inverseX * (static_cast<float>(sourceWidth - 1) - sourceLeft)));
    if (sourceBottom >= static_cast<float>(sourceHeight))
        rect.bottom = ClampToInt32(int64_t{rect.top} +
                                   TruncClamped(inverseY * (static_cast<float>(sourceHeight - 1) - sourceTop)));

    mapping.stepX = stepX;
    mapping.stepY = stepY;
    mapping.sourceLeft = sourceLeft;
    mapping.sourceTop = sourceTop;
    mapping.rect = rect;
    return !rect.IsEmpty();
}

}  // namespace stretch_detail
