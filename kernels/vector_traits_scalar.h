#pragma once
// One-element "vectors" for the one-at-a-time steps, so that a kernel's formula is written once
// for its vector and its scalar steps. A template on the build's tag: each build instantiates
// its own copy (see kernel_builds.h).

#include <emmintrin.h>

#include <cstdint>

namespace veltrane::kernels {

template <class Tag, bool kFused>
struct ScalarFloat {
    using V = float;
    using I = int32_t;
    using M = bool;
    static constexpr int kLanes = 1;

    static V Load(const float* p) { return *p; }
    static void Store(float* p, V v) { *p = v; }
    static V Set(float x) { return x; }
    /// a * b + c: one rounding in the builds that fuse, two otherwise.
    static V MulAdd(V a, V b, V c) {
        if constexpr (kFused) return __builtin_fmaf(a, b, c);
        else return a * b + c;
    }
    // The comparisons of the vector min and max: the second operand where unordered.
    static V Min(V a, V b) { return a < b ? a : b; }
    static V Max(V a, V b) { return a > b ? a : b; }
    static V Sqrt(V a) { return __builtin_sqrtf(a); }
    static V MagnitudeInDouble(V re, V im) {
        const double r = re, i = im;
        return static_cast<float>(__builtin_sqrt(r * r + i * i));
    }
    static V FlipSign(V a) { return -a; }
    static V Abs(V a) { return __builtin_fabsf(a); }
    static V Floor(V a) { return __builtin_floorf(a); }
    // Ordered comparisons (false where either side is NaN) and the choice they make.
    static M Less(V a, V b) { return a < b; }
    static M LessEqual(V a, V b) { return a <= b; }
    static V Select(M m, V a, V b) { return m ? a : b; }
    static M MaskOr(M a, M b) { return a || b; }
    static M MaskAnd(M a, M b) { return a && b; }
    /// Truncation toward zero; out-of-range and NaN give INT32_MIN like the vector form.
    static I Trunc(V a) { return _mm_cvtt_ss2si(_mm_set_ss(a)); }
    static V ToFloat(I a) { return static_cast<float>(a); }
    static I SetInt(int32_t x) { return x; }
    static I AddInt(I a, I b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
    static I AndInt(I a, I b) { return a & b; }
    static V Gather(const float* base, I index) { return base[index]; }
    static I Ramp(uint32_t start, uint32_t) { return static_cast<int32_t>(start); }
    static V ScaledUnsigned(I acc, double scale) {
        return static_cast<float>(static_cast<double>(static_cast<uint32_t>(acc)) * scale);
    }
};

template <class Tag, bool kFused>
struct ScalarDouble {
    using V = double;
    static constexpr int kLanes = 1;

    static V Load(const double* p) { return *p; }
    static void Store(double* p, V v) { *p = v; }
    static V Set(double x) { return x; }
    static V MulAdd(V a, V b, V c) {
        if constexpr (kFused) return __builtin_fma(a, b, c);
        else return a * b + c;
    }
    static V Max(V a, V b) { return a > b ? a : b; }
    static V Sqrt(V a) { return __builtin_sqrt(a); }
    /// Truncation toward zero; out-of-range and NaN give INT64_MIN.
    static int64_t TruncToInt64(V a) { return _mm_cvttsd_si64(_mm_set_sd(a)); }
};

}  // namespace veltrane::kernels
