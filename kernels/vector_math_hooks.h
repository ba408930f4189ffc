#pragma once
#include <cstdint>

namespace veltrane::kernels {

/// Test hooks for the vector approximations of the AVX builds (sine and cosine, exponential,
/// logarithm and power), which kernels evaluate inline and which have no kernel pointer. Each
/// applies one approximation element by element with vectors of `lanes` floats (4 or 8, and 16
/// in the AVX-512 build); a last part vector is padded. Call only at a level that runs the build.
struct VectorMathHooks {
    void (*sin)(float* out, const float* in, int32_t count, int32_t lanes);
    void (*cos)(float* out, const float* in, int32_t count, int32_t lanes);
    void (*exp)(float* out, const float* in, int32_t count, int32_t lanes);
    void (*log)(float* out, const float* in, int32_t count, int32_t lanes);
    void (*pow)(float* out, const float* base, const float* exponent, int32_t count, int32_t lanes);
    // The double approximations (Cephes sine, exponential, logarithm, power) with vectors of
    // `lanes` doubles: 2 or 4, and 8 in the AVX-512 build.
    void (*sinDouble)(double* out, const double* in, int32_t count, int32_t lanes);
    void (*expDouble)(double* out, const double* in, int32_t count, int32_t lanes);
    void (*logDouble)(double* out, const double* in, int32_t count, int32_t lanes);
    void (*powDouble)(double* out, const double* base, const double* exponent, int32_t count, int32_t lanes);
};

/// The hooks of build 1 (AVX2) or 2 (AVX-512); null for the generic build, which calls the C
/// runtime instead.
const VectorMathHooks* VectorMathOfBuild(int build);

}  // namespace veltrane::kernels
