/*
 * Offers much the same operations as the AVX2 types at twice the width, but a mask is a 16-bit
 * integer with one bit per lane rather than a float vector. Comparisons and IndexWithin produce
 * those bits, MaskOr and MaskAnd combine them as integers, and Select and MaskGather consume them.
 * The warnings are silenced ahead of the include and stay so through both structs; the previous
 * state is restored at the end for whoever includes the header.
 */
#pragma once
// 512-bit vectors of the AVX-512 build (F, DQ, BW, VL): 16 floats or 8 doubles, with mask
// registers. Include only from the AVX-512 build's source.

// GCC 12's AVX-512 intrinsics fill their undefined operands with self-initialised registers,
// which its own -W(maybe-)uninitialized then reports at every use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

namespace veltrane::kernels::avx512 {

// There is no MagnitudeInDouble, LoadPositions, FirstInt or LastInt at this width, so a step that
// calls them has to run on a narrower type.
struct Float16 {
    using V = __m512;
    using I = __m512i;
    using M = __mmask16;
    static constexpr int kLanes = 16;

    static V Load(const float* p) { return _mm512_loadu_ps(p); }
    static void Store(float* p, V v) { _mm512_storeu_ps(p, v); }
    static V Set(float x) { return _mm512_set1_ps(x); }
    static V MulAdd(V a, V b, V c) { return _mm512_fmadd_ps(a, b, c); }
    static V Fma(V a, V b, V c) { return _mm512_fmadd_ps(a, b, c); }
    static V Min(V a, V b) { return _mm512_min_ps(a, b); }
    static V Max(V a, V b) { return _mm512_max_ps(a, b); }
    static V Sqrt(V a) { return _mm512_sqrt_ps(a); }
    // roundscale keeps as many fraction bits as the upper four bits of its control say; they are
    // zero here, so it rounds to whole numbers.
    static V Round(V a) { return _mm512_roundscale_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
    static V Floor(V a) { return _mm512_roundscale_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    static V Xor(V a, V b) { return _mm512_xor_ps(a, b); }
    static V Abs(V a) { return _mm512_andnot_ps(Set(-0.0f), a); }
    static V FlipSign(V a) { return Xor(a, Set(-0.0f)); }
    static V SignOfOddLanes() { return _mm512_castsi512_ps(_mm512_set1_epi64(INT64_MIN)); }
    static V DupEven(V a) { return _mm512_moveldup_ps(a); }
    static V DupOdd(V a) { return _mm512_movehdup_ps(a); }
    static V SwapPairs(V a) { return _mm512_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static void Deinterleave(V a, V b, V& even, V& odd) {
        // Indices 0 to 15 pick from a and 16 to 31 from b, so one permutation crosses the 128-bit
        // lanes and gives the final order; adding 1 selects the odd elements.
        const I evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        even = _mm512_permutex2var_ps(a, evens, b);
        odd = _mm512_permutex2var_ps(a, _mm512_add_epi32(evens, _mm512_set1_epi32(1)), b);
    }

    static I Trunc(V a) { return _mm512_cvttps_epi32(a); }
    static V ToFloat(I a) { return _mm512_cvtepi32_ps(a); }
    static I AsInt(V a) { return _mm512_castps_si512(a); }
    static V AsFloat(I a) { return _mm512_castsi512_ps(a); }
    static I SetInt(int32_t x) { return _mm512_set1_epi32(x); }
    static I AddInt(I a, I b) { return _mm512_add_epi32(a, b); }
    static I SubInt(I a, I b) { return _mm512_sub_epi32(a, b); }
    static I AndInt(I a, I b) { return _mm512_and_si512(a, b); }
    static I OrInt(I a, I b) { return _mm512_or_si512(a, b); }
    static I XorInt(I a, I b) { return _mm512_xor_si512(a, b); }
    template <int n>
    static I ShiftLeft(I a) {
        return _mm512_slli_epi32(a, n);
    }
    template <int n>
    static I ShiftRightLogical(I a) {
        return _mm512_srli_epi32(a, n);
    }
    static I Ramp(uint32_t start, uint32_t step) {
        return _mm512_add_epi32(SetInt(static_cast<int32_t>(start)),
                                _mm512_mullo_epi32(SetInt(static_cast<int32_t>(step)),
                                                   _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                                     15)));
    }

    // The 512-bit gather takes index before base, the reverse of the AVX2 intrinsic.
    static V Gather(const float* base, I index) { return _mm512_i32gather_ps(index, base, 4); }
    static void GatherRuns(const float* base, I index, V& a, V& b, V& c, V& d) {
        // Shifting base by one element reads the next neighbour, so base[k] to base[k + 3] must be
        // readable for every lane.
        a = Gather(base, index);
        b = Gather(base + 1, index);
        c = Gather(base + 2, index);
        d = Gather(base + 3, index);
    }
    static V MaskGather(const float* base, I index, M mask) {
        return _mm512_mask_i32gather_ps(_mm512_setzero_ps(), mask, index, base, 4);
    }

    static V ScaledUnsigned(I acc, double scale) {
        const __m512d s = _mm512_set1_pd(scale);
        // AVX-512 converts uint32 to double directly, so the sign flip and bias of the narrower
        // forms are not needed; both ways are exact up to the multiplication.
        const __m512d low = _mm512_cvtepu32_pd(_mm512_castsi512_si256(acc)) * s;
        const __m512d high = _mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(acc, 1)) * s;
        // The cast leaves the upper half undefined, and the insert then overwrites it with lanes 8
        // to 15.
        return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(low)), _mm512_cvtpd_ps(high), 1);
    }

    static M IndexWithin(I index, int32_t last) {
        // The second comparison runs under the mask of the first, so a bit is set just where 0 <=
        // index <= last, with no inversion.
        return _mm512_mask_cmple_epi32_mask(_mm512_cmpge_epi32_mask(index, _mm512_setzero_si512()), index, SetInt(last));
    }
    static M Less(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    static M LessEqual(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    static M IsNan(V a) { return _mm512_cmp_ps_mask(a, a, _CMP_UNORD_Q); }
    static M LessInt(I a, I b) { return _mm512_cmplt_epi32_mask(a, b); }
    static M EqualInt(I a, I b) { return _mm512_cmpeq_epi32_mask(a, b); }
    static M MaskOr(M a, M b) { return static_cast<M>(a | b); }
    static M MaskAnd(M a, M b) { return static_cast<M>(a & b); }
    static bool All(M m) { return m == 0xFFFF; }
    static bool Any(M m) { return m != 0; }
    static V Select(M m, V a, V b) { return _mm512_mask_blend_ps(m, b, a); }
};

struct Double8 {
    using V = __m512d;
    static constexpr int kLanes = 8;

    static V Load(const double* p) { return _mm512_loadu_pd(p); }
    static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
    static V Set(double x) { return _mm512_set1_pd(x); }
    static V MulAdd(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
    static V Max(V a, V b) { return _mm512_max_pd(a, b); }
    static V Sqrt(V a) { return _mm512_sqrt_pd(a); }
    static V Xor(V a, V b) { return _mm512_xor_pd(a, b); }
    static V SignOfEvenLanes() { return _mm512_setr_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0); }
    static V DupEven(V a) { return _mm512_movedup_pd(a); }
    // 0x55 has one bit for each of the eight lanes; the set bits are the even lanes, which take
    // the upper element of their pair.
    static V SwapPairs(V a) { return _mm512_permute_pd(a, 0x55); }
};

}  // namespace veltrane::kernels::avx512

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
