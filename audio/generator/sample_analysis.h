#pragma once
// The period helpers of the generator's sample analysis (the analysis itself is a
// SignalGenerator member, defined in sample_analysis.cpp).

#include <cstdint>

namespace veltrane::audio {

/// Stretches the first n values to all 8192, in place, by linear interpolation; values holds
/// max(n, 8192) floats.
void StretchCycleLinear(float* values, int32_t n);
/// 8192 values of the periodic source of n samples read with a cubic at i * step.
void ResampleCycleCubic(const float* source, int32_t n, float* destination, double step);

}  // namespace veltrane::audio
