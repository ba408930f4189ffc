#pragma once
// The period helpers of the generator's sample analysis (the analysis itself is a
// SignalGenerator member, defined in sample_analysis.cpp).

#include <cstdint>

namespace veltrane::audio {

/// Stretches the first n of 8192 values to all 8192, in place, by linear interpolation.
void StretchCycleLinear(float* values, int32_t n);
/// 8192 values of the periodic source of n samples read with a cubic at i * step.
void ResampleCycleCubic(const float* source, int32_t n, float* destination, double step);

}  // namespace veltrane::audio
