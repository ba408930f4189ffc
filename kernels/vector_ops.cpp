#include "kernels/vector_ops.h"

namespace veltrane::kernels {

void VectorMulAdd(double* dst, const double* src, int32_t count, double a, double b) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i] * a + b;
}

void VectorMulAdd(float* dst, const float* src, int32_t count, float a, float b) {
    for (int32_t i = 0; i < count; ++i) dst[i] = src[i] * a + b;
}

void VectorAddProduct(float* dst, const float* src, int32_t count, float c) {
    for (int32_t i = 0; i < count; ++i) dst[i] += src[i] * c;
}

}  // namespace veltrane::kernels
