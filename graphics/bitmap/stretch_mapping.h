#pragma once
// The mapping and clipping that the stretched copies of masks and bitmaps share, and the
// rounding helpers of the samplers. Internal to the bitmap code.

#include <cmath>
#include <cstdint>

#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {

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

/// The first of the two cells a bilinear sample mixes along an axis of `size` pixels.
inline int32_t LowerCorner(int32_t i, int32_t size) {
    if (i < 0) return 0;
    return size < 2 ? 0 : (i < size - 2 ? i : size - 2);
}

/// The column part of a bilinear sample: the left corner and the horizontal weight.
struct BilinearColumn {
    int32_t x0;
    uint32_t weight;
};

inline BilinearColumn ColumnAt(int32_t width, float x) {
    x = ClampCoordinate(x, static_cast<float>(width - 1));
    const int32_t x0 = LowerCorner(static_cast<int32_t>(x), width);
    return {x0, width < 2 ? 0u : static_cast<uint32_t>(RoundEven((x - static_cast<float>(x0)) * 255.0f)) & 0xFF};
}

/// The weight pair of a bilinear mix by t (0 to 255): (256 - t, t), with (0, 256) at 255 so that the
/// last column and row are read unchanged. The pair sums to 256 and the mix is (a x first + b x
/// second) >> 8, so a mix of two equal bytes gives that byte back: a picture of one colour keeps
/// its colour and an opaque one stays opaque, however it is scaled.
inline void BilinearWeights(uint32_t t, uint32_t& first, uint32_t& second) {
    first = t == 255 ? 0 : 256 - t;
    second = t == 255 ? 256 : t;
}

/// Where the destination pixels of a stretched copy sample the source.
struct StretchMapping {
    float stepX = 0, stepY = 0;
    float sourceLeft = 0, sourceTop = 0;
    YPixelRect rect;
};

/// One axis of a stretched mapping: the destination run [first, last] samples the source from
/// `sourceFirst` to `sourceLast`, corner to corner. Clips the run to [clipFirst, clipLast] and to
/// the source extent `sourceSize` (moving `sourceFirst` with a clipped first pixel, and dropping
/// the fraction of a step when it starts before 0); `step` gets the source step per pixel. The
/// run is written back as it moves; callers test it for emptiness afterwards.
void MapStretchAxis(int32_t& first, int32_t& last, int32_t clipFirst, int32_t clipLast, int32_t sourceSize,
                    float& sourceFirst, float sourceLast, float& step);

/// Clips the destination rectangle (written back) and the source rectangle; false when nothing
/// is to be drawn.
bool MapStretch(YPixelRect& rect, const YPixelRect& clip, int32_t sourceWidth, int32_t sourceHeight, float sourceLeft,
                float sourceTop, float sourceRight, float sourceBottom, StretchMapping& mapping);

}  // namespace stretch_detail

}  // namespace veltrane::inline graphics
