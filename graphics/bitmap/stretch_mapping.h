#pragma once
// The mapping and clipping that the stretched copies of masks and bitmaps share, and the
// rounding helpers of the samplers. Internal to the bitmap code.

#include <cmath>
#include <cstdint>

#include "graphics/bitmap/image_memory.h"

namespace stretch_detail {

/// Round to nearest, ties to even (the default floating-point rounding).
inline int32_t RoundEven(float v) {
    // Adding and taking away 1.5 x 2^23 rounds in the current mode without a library call.
    if (std::fabs(v) < 4194304.0f) {
        return static_cast<int32_t>((v + 12582912.0f) - 12582912.0f);
    }
    return v > 0 ? INT32_MAX : INT32_MIN;  // NaN lands here too
}

/// Conversion toward zero held within int32 (NaN gives 0).
inline int32_t TruncClamped(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

/// A float held within [0, high]; NaN gives 0.
inline float ClampCoordinate(float v, float high) { return v >= 0 ? (v <= high ? v : high) : 0.0f; }

/// Where the destination pixels of a stretched copy sample the source.
struct StretchMapping {
    float stepX = 0, stepY = 0;
    float sourceLeft = 0, sourceTop = 0;
    YPixelRect rect;
};

/// Clips the destination rectangle (written back) and the source rectangle; false when nothing
/// is to be drawn.
bool MapStretch(YPixelRect& rect, const YPixelRect& clip, int32_t sourceWidth, int32_t sourceHeight,
                float sourceLeft, float sourceTop, float sourceRight, float sourceBottom, StretchMapping& mapping);

}  // namespace stretch_detail
