#pragma once
// The steps of the segment kernels that the builds' vector forms do not name: floor, absolute
// value, 32-bit truncation of doubles, the pulse's level choice, float arrays widened to double
// and back, and a 2-double step for the AVX builds. Each is chosen by the value type it gets
// (the one-element float and double, or a 128-, 256- or 512-bit vector) and is a template on the
// build's traits, so each build compiles its own copy (see kernel_builds.h); an AVX form is only
// instantiated by the build compiled for it.

#include <immintrin.h>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

/// Whether V is the float or double E itself (kBytes 4 or 8) or a vector of kBytes of them.
/// (Compared by element and size: the vector types carry attributes that template arguments drop.)
template <class V, class E, int kBytes>
constexpr bool Is() {
    if constexpr (std::is_arithmetic_v<V>) return std::is_same_v<V, E> && sizeof(V) == kBytes;
    else return sizeof(V) == kBytes && std::is_same_v<std::remove_cvref_t<decltype(std::declval<V&>()[0])>, E>;
}

/// Rounding towards minus infinity. The generic build calls the C runtime once per element; the
/// AVX builds use the round-down instruction (the same results).
template <class B, class V>
[[gnu::always_inline]] inline V Floor(V v) {
    if constexpr (Is<V, float, 4>()) return __builtin_floorf(v);
    else if constexpr (Is<V, double, 8>()) return __builtin_floor(v);
    else if constexpr (B::kIndex == 0 && Is<V, float, 16>()) {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        for (float& x : f) x = __builtin_floorf(x);
        return _mm_load_ps(f);
    } else if constexpr (B::kIndex == 0 && Is<V, double, 16>()) {
        alignas(16) double d[2];
        _mm_store_pd(d, v);
        for (double& x : d) x = __builtin_floor(x);
        return _mm_load_pd(d);
    } else if constexpr (Is<V, float, 16>()) return _mm_floor_ps(v);
    else if constexpr (Is<V, double, 16>()) return _mm_floor_pd(v);
    else if constexpr (Is<V, float, 32>()) return _mm256_floor_ps(v);
    else if constexpr (Is<V, double, 32>()) return _mm256_floor_pd(v);
    else if constexpr (Is<V, float, 64>()) return _mm512_floor_ps(v);
    else return _mm512_floor_pd(v);
}

/// |v| by clearing the sign bit.
template <class B, class V>
[[gnu::always_inline]] inline V Abs(V v) {
    if constexpr (Is<V, float, 4>()) return __builtin_fabsf(v);
    else if constexpr (Is<V, double, 8>()) return __builtin_fabs(v);
    else if constexpr (Is<V, float, 16>()) return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    else if constexpr (Is<V, double, 16>()) return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    else if constexpr (Is<V, float, 32>()) return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v);
    else if constexpr (Is<V, double, 32>()) return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    else if constexpr (Is<V, float, 64>()) return _mm512_andnot_ps(_mm512_set1_ps(-0.0f), v);
    else return _mm512_andnot_pd(_mm512_set1_pd(-0.0), v);
}

/// Truncation of a double to a 32-bit integer (-2147483648 out of range and for NaN), back as a
/// double.
template <class B, class V>
[[gnu::always_inline]] inline V TruncDouble(V v) {
    if constexpr (Is<V, double, 8>()) return static_cast<double>(_mm_cvttsd_si32(_mm_set_sd(v)));
    else if constexpr (Is<V, double, 16>()) return _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    else if constexpr (Is<V, double, 32>()) return _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v));
    else return _mm512_cvtepi32_pd(_mm512_cvttpd_epi32(v));
}

/// a where the 32-bit truncation of u is even, b where it is odd (the lowest bit of the two's
/// complement integer).
template <class B, class V>
[[gnu::always_inline]] inline V PickByParity(V u, V a, V b) {
    if constexpr (Is<V, float, 4>()) return _mm_cvtt_ss2si(_mm_set_ss(u)) & 1 ? b : a;
    else if constexpr (Is<V, double, 8>()) return _mm_cvttsd_si32(_mm_set_sd(u)) & 1 ? b : a;
    else if constexpr (Is<V, float, 16>()) {
        const __m128 odd = _mm_castsi128_ps(_mm_slli_epi32(_mm_cvttps_epi32(u), 31));
        const __m128 mask = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(odd), 31));
        return _mm_or_ps(_mm_and_ps(mask, b), _mm_andnot_ps(mask, a));
    } else if constexpr (Is<V, double, 16>()) {
        const __m128i odd = _mm_srai_epi32(_mm_slli_epi32(_mm_cvttpd_epi32(u), 31), 31);
        const __m128d mask = _mm_castsi128_pd(_mm_unpacklo_epi32(odd, odd));
        return _mm_or_pd(_mm_and_pd(mask, b), _mm_andnot_pd(mask, a));
    } else if constexpr (Is<V, float, 32>()) {
        return _mm256_blendv_ps(a, b, _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_cvttps_epi32(u), 31)));
    } else if constexpr (Is<V, double, 32>()) {
        const __m256i odd = _mm256_cvtepi32_epi64(_mm_slli_epi32(_mm256_cvttpd_epi32(u), 31));
        return _mm256_blendv_pd(a, b, _mm256_castsi256_pd(odd));
    } else if constexpr (Is<V, float, 64>()) {
        return _mm512_mask_blend_ps(_mm512_test_epi32_mask(_mm512_cvttps_epi32(u), _mm512_set1_epi32(1)), a, b);
    } else {
        const __mmask8 odd = _mm256_test_epi32_mask(_mm512_cvttpd_epi32(u), _mm256_set1_epi32(1));
        return _mm512_mask_blend_pd(odd, a, b);
    }
}

/// As many floats as the double vector has lanes, widened to double.
template <class B, class V>
[[gnu::always_inline]] inline V LoadWidened(const float* p) {
    if constexpr (Is<V, double, 8>()) return static_cast<double>(*p);
    else if constexpr (Is<V, double, 16>())
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    else if constexpr (Is<V, double, 32>()) return _mm256_cvtps_pd(_mm_loadu_ps(p));
    else return _mm512_cvtps_pd(_mm256_loadu_ps(p));
}

/// Each double lane rounded to float and stored.
template <class B, class V>
[[gnu::always_inline]] inline void StoreNarrowed(float* p, V v) {
    if constexpr (Is<V, double, 8>()) *p = static_cast<float>(v);
    else if constexpr (Is<V, double, 16>())
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    else if constexpr (Is<V, double, 32>()) _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
    else _mm256_storeu_ps(p, _mm512_cvtpd_ps(v));
}

/// A double vector of the AVX builds over any width, with what the double approximations need
/// (vector_math_double.h). V is __m128d, __m256d or __m512d; I the 64-bit integer lanes.
template <int kLanes>
struct AvxDoubleTypes;
template <>
struct AvxDoubleTypes<2> {
    using V = __m128d;
    using I = __m128i;
};
template <>
struct AvxDoubleTypes<4> {
    using V = __m256d;
    using I = __m256i;
};
template <>
struct AvxDoubleTypes<8> {
    using V = __m512d;
    using I = __m512i;
};

template <class B, int kLanesOf>
struct AvxDoubles {
    using V = typename AvxDoubleTypes<kLanesOf>::V;
    using I = typename AvxDoubleTypes<kLanesOf>::I;
    static constexpr int kLanes = kLanesOf;

    static V Load(const double* p) {
        if constexpr (kLanes == 2) return _mm_loadu_pd(p);
        else if constexpr (kLanes == 4) return _mm256_loadu_pd(p);
        else return _mm512_loadu_pd(p);
    }
    static void Store(double* p, V v) {
        if constexpr (kLanes == 2) _mm_storeu_pd(p, v);
        else if constexpr (kLanes == 4) _mm256_storeu_pd(p, v);
        else _mm512_storeu_pd(p, v);
    }
    static V Set(double x) {
        if constexpr (kLanes == 2) return _mm_set1_pd(x);
        else if constexpr (kLanes == 4) return _mm256_set1_pd(x);
        else return _mm512_set1_pd(x);
    }
    static I SetInt(int64_t x) {
        if constexpr (kLanes == 2) return _mm_set1_epi64x(x);
        else if constexpr (kLanes == 4) return _mm256_set1_epi64x(x);
        else return _mm512_set1_epi64(x);
    }
    static V Fma(V a, V b, V c) {
        if constexpr (kLanes == 2) return _mm_fmadd_pd(a, b, c);
        else if constexpr (kLanes == 4) return _mm256_fmadd_pd(a, b, c);
        else return _mm512_fmadd_pd(a, b, c);
    }
    static V MulAdd(V a, V b, V c) { return Fma(a, b, c); }
    /// a > b ? a : b per lane (b where unordered), like the vector max instruction.
    static V Max(V a, V b) {
        if constexpr (kLanes == 2) return _mm_max_pd(a, b);
        else if constexpr (kLanes == 4) return _mm256_max_pd(a, b);
        else return _mm512_max_pd(a, b);
    }
    /// To the nearest whole number, ties to even.
    static V Round(V a) {
        constexpr int kMode = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
        if constexpr (kLanes == 2) return _mm_round_pd(a, kMode);
        else if constexpr (kLanes == 4) return _mm256_round_pd(a, kMode);
        else return _mm512_roundscale_pd(a, kMode);
    }
    /// 32-bit truncation (-2147483648 out of range and for NaN), sign-extended to 64 bits.
    static I Trunc32(V a) {
        if constexpr (kLanes == 2) return _mm_cvtepi32_epi64(_mm_cvttpd_epi32(a));
        else if constexpr (kLanes == 4) return _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(a));
        else return _mm512_cvtepi32_epi64(_mm512_cvttpd_epi32(a));
    }
    template <int n>
    static I ShiftLeft(I a) {
        if constexpr (kLanes == 2) return _mm_slli_epi64(a, n);
        else if constexpr (kLanes == 4) return _mm256_slli_epi64(a, n);
        else return _mm512_slli_epi64(a, n);
    }
    template <int n>
    static I ShiftRightLogical(I a) {
        if constexpr (kLanes == 2) return _mm_srli_epi64(a, n);
        else if constexpr (kLanes == 4) return _mm256_srli_epi64(a, n);
        else return _mm512_srli_epi64(a, n);
    }
    static I AsInt(V a) { return reinterpret_cast<I&>(a); }
    static V AsDouble(I a) { return reinterpret_cast<V&>(a); }
    /// Whole numbers below 2^51 in magnitude, as doubles.
    static V SmallIntToDouble(I a) {
        const V magic = Set(0x1.8p52);
        return AsDouble(a + AsInt(magic)) - magic;
    }
    // Masks: all-ones lanes where true.
    static I Less(V a, V b) { return (I)(a < b); }
    static I IsNan(V a) { return (I)(a != a); }
    static I LessInt(I a, I b) { return (I)(a < b); }
    static I NotZero(I a) { return (I)(a != SetInt(0)); }
    static bool Any(I m) {
        if constexpr (kLanes == 2) return !_mm_testz_si128(m, m);
        else if constexpr (kLanes == 4) return !_mm256_testz_si256(m, m);
        else return _mm512_test_epi64_mask(m, m) != 0;
    }
    static V Select(I m, V a, V b) { return AsDouble((m & AsInt(a)) | (~m & AsInt(b))); }
};

}  // namespace
}  // namespace veltrane::kernels::body
