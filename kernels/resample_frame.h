#pragma once
// The part of the cubic resampler that every build shares, compiled once for any processor: the
// position buffer (stack up to 1024 outputs, else heap), the positions through FillPositionRamp's
// pointer and the silence after the last valid position. The build supplies the interpolation.

#include <cstdint>

namespace veltrane::kernels {

/// Writes out[0..count-1] from the `count` 32.32 positions; a position whose index lies outside
/// 0 .. last gives 0 and reads nothing.
using InterpolatePositions = void (*)(float* out, const int64_t* positions, int32_t count, const float* source,
                                      int32_t last);

/// Up to this many outputs the positions live on the stack.
constexpr int32_t kResampleStackPositions = 1024;

void ResampleCubicFrame(float* out, int32_t count, const float* source, int32_t sourceLength, double start, double rate,
                        InterpolatePositions interpolate);

}  // namespace veltrane::kernels
