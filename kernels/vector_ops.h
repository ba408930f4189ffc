#pragma once
// Plain array operations that the value types and the circular smoother call. Plain loops for
// now; the dispatched vector builds take their place when the kernels grow them.

#include <cstdint>

namespace veltrane::kernels {

/// dst[i] = src[i] × a + b for i < count; dst may equal src. A count of 0 or less does nothing.
void VectorMulAdd(double* dst, const double* src, int32_t count, double a, double b);
void VectorMulAdd(float* dst, const float* src, int32_t count, float a, float b);
/// dst[i] += src[i] × c for i < count.
void VectorAddProduct(float* dst, const float* src, int32_t count, float c);

}  // namespace veltrane::kernels
