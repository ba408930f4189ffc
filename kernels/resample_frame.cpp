/*
 * Produces resampled output in three passes: a ramp of positions, the build's interpolation over
 * the valid ones, then silence for the rest.
 */
#include "kernels/resample_frame.h"

#include <emmintrin.h>

#include <memory>

#include "kernels/kernels.h"

namespace veltrane::kernels {

namespace {

/// Samples as a 32.32 position, truncated; NaN and values out of range give INT64_MIN.
int64_t ToPosition(double samples) { return _mm_cvttsd_si64(_mm_set_sd(samples * 4294967296.0)); }

}  // namespace

void ResampleCubicFrame(float* out, int32_t count, const float* source, int32_t sourceLength, double start, double rate,
                        InterpolatePositions interpolate) {
    if (count <= 0) return;
    int64_t onStack[kResampleStackPositions];
    std::unique_ptr<int64_t[]> onHeap;
    int64_t* positions = onStack;
    if (count > kResampleStackPositions) {
        // Can stay uninitialised because the ramp writes each position before it is read; 1024
        // outputs still use the stack, 1025 come here.
        onHeap = std::make_unique_for_overwrite<int64_t[]>(static_cast<size_t>(count));
        positions = onHeap.get();
    }
    int32_t valid = 0;
    FillPositionRamp(positions, count, ToPosition(start), ToPosition(rate), ToPosition(sourceLength), &valid);
    // sourceLength is passed as the highest allowed index, and the cubic reads k - 1 to k + 2, so
    // source must be readable from -1 to sourceLength + 2.
    interpolate(out, positions, valid, source, sourceLength);
    for (int32_t i = valid; i < count; ++i) out[i] = 0.0f;
}

}  // namespace veltrane::kernels
