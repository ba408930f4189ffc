#pragma once
// 256- and 128-bit vectors with AVX2 and FMA, for the AVX2 build and the narrower steps of the
// AVX-512 build. Templates on the build's tag, so each build instantiates its own copy (see
// kernel_builds.h); include only from a source compiled with -mavx2 -mfma or more.

#include <immintrin.h>

#include <cstdint>

namespace veltrane::kernels {

template <class Tag>
struct AvxFloat8 {
    using V = __m256;
    using I = __m256i;
    using M = __m256;
    static constexpr int kLanes = 8;

    static V Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V Set(float x) { return _mm256_set1_ps(x); }
    static V MulAdd(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
    // Same instruction as MulAdd here, with one rounding. The SSE2 set has no Fma and its MulAdd
    // rounds twice, so the two names are not interchangeable across builds.
    static V Fma(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
    // Where either operand is NaN, min and max return the second one, so the argument order
    // matters: Min(NaN, 1) is 1, while Min(1, NaN) is NaN.
    static V Min(V a, V b) { return _mm256_min_ps(a, b); }
    static V Max(V a, V b) { return _mm256_max_ps(a, b); }
    static V Sqrt(V a) { return _mm256_sqrt_ps(a); }
    static V Round(V a) { return _mm256_round_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
    static V Floor(V a) { return _mm256_round_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    static V Xor(V a, V b) { return _mm256_xor_ps(a, b); }
    static V Abs(V a) { return _mm256_andnot_ps(Set(-0.0f), a); }
    static V FlipSign(V a) { return Xor(a, Set(-0.0f)); }
    // INT64_MIN has just its top bit set, which falls in the upper float of each pair, so the odd
    // lanes hold -0 and the others +0. Xor with it after SwapPairs turns (x, y) into (y, -x).
    static V SignOfOddLanes() { return _mm256_castsi256_ps(_mm256_set1_epi64x(INT64_MIN)); }
    static V DupEven(V a) { return _mm256_moveldup_ps(a); }
    static V DupOdd(V a) { return _mm256_movehdup_ps(a); }
    static V SwapPairs(V a) { return _mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static void Deinterleave(V a, V b, V& even, V& odd) {
        // shuffle_ps works inside each 128-bit half, so e comes out as a0 a2 b0 b2 a4 a6 b4 b6.
        const V e = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const V o = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        // Swapping the two middle 64-bit pairs restores the order a0 a2 a4 a6 b0 b2 b4 b6; without
        // it lanes 2 to 5 would be out of place.
        even = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(e), _MM_SHUFFLE(3, 1, 2, 0)));
        odd = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(o), _MM_SHUFFLE(3, 1, 2, 0)));
    }
    /// sqrt(re^2 + im^2) per lane, computed in double and rounded to float.
    static V MagnitudeInDouble(V re, V im) {
        const auto half = [](__m128 r, __m128 i) {
            // A float squared is exact in double and cannot overflow there, so 1e30 and 1e30 give
            // a finite result, and fusing the first product changes nothing.
            const __m256d rd = _mm256_cvtps_pd(r), id = _mm256_cvtps_pd(i);
            return _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_fmadd_pd(rd, rd, _mm256_mul_pd(id, id))));
        };
        return _mm256_set_m128(half(_mm256_extractf128_ps(re, 1), _mm256_extractf128_ps(im, 1)),
                               half(_mm256_castps256_ps128(re), _mm256_castps256_ps128(im)));
    }

    // NaN and values outside the int32 range become INT32_MIN, which IndexWithin rejects as
    // negative.
    static I Trunc(V a) { return _mm256_cvttps_epi32(a); }
    static V ToFloat(I a) { return _mm256_cvtepi32_ps(a); }
    static I AsInt(V a) { return _mm256_castps_si256(a); }
    static V AsFloat(I a) { return _mm256_castsi256_ps(a); }
    static I SetInt(int32_t x) { return _mm256_set1_epi32(x); }
    static I AddInt(I a, I b) { return _mm256_add_epi32(a, b); }
    static I SubInt(I a, I b) { return _mm256_sub_epi32(a, b); }
    static I AndInt(I a, I b) { return _mm256_and_si256(a, b); }
    static I OrInt(I a, I b) { return _mm256_or_si256(a, b); }
    static I XorInt(I a, I b) { return _mm256_xor_si256(a, b); }
    template <int n>
    static I ShiftLeft(I a) {
        return _mm256_slli_epi32(a, n);
    }
    template <int n>
    static I ShiftRightLogical(I a) {
        // Zeros enter from the left, so a lane with its top bit set is treated as unsigned:
        // 0xFFFFFFFF shifted by 19 gives 8191.
        return _mm256_srli_epi32(a, n);
    }
    static I Ramp(uint32_t start, uint32_t step) {
        // Lane n is start + n * step modulo 2^32; the low 32 bits of a product do not depend on
        // signedness. Start 0xFFFFFFF0 and step 0x10 give 0xFFFFFFF0, 0, 0x10 and so on.
        return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(start)),
                                _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int32_t>(step)),
                                                   _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    }

    // The 4 is the size of a float in bytes, so index counts elements. Every lane is read, so
    // every index must be in range.
    static V Gather(const float* base, I index) { return _mm256_i32gather_ps(base, index, 4); }
    /// base[k .. k + 3] of every lane as four vectors: a four-float load per lane and a transpose
    /// (cheaper than four gathers of neighbours).
    static void GatherRuns(const float* base, I index, V& a, V& b, V& c, V& d) {
        // base[k] to base[k + 3] must be readable for every lane; there is no mask.
        alignas(32) int32_t k[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(k), index);
        // Lane n + 4 sits above lane n because unpack and shuffle stay within 128-bit halves; each
        // half is then transposed separately and the lanes land in order.
        const V r0 = _mm256_set_m128(_mm_loadu_ps(base + k[4]), _mm_loadu_ps(base + k[0]));
        const V r1 = _mm256_set_m128(_mm_loadu_ps(base + k[5]), _mm_loadu_ps(base + k[1]));
        const V r2 = _mm256_set_m128(_mm_loadu_ps(base + k[6]), _mm_loadu_ps(base + k[2]));
        const V r3 = _mm256_set_m128(_mm_loadu_ps(base + k[7]), _mm_loadu_ps(base + k[3]));
        const V t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);
        const V t2 = _mm256_unpackhi_ps(r0, r1), t3 = _mm256_unpackhi_ps(r2, r3);
        a = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
        b = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
        c = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
        d = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }
    static V MaskGather(const float* base, I index, M mask) {
        return _mm256_mask_i32gather_ps(_mm256_setzero_ps(), base, index, mask, 4);
    }

    static V ScaledUnsigned(I acc, double scale) {
        // AVX2 converts int32 to double but not uint32. Read as signed, the flipped value is acc -
        // 2^31, and bias adds that back exactly: 0x80000000 becomes 0, then 2147483648.
        const I flipped = XorInt(acc, SetInt(INT32_MIN));
        const __m256d bias = _mm256_set1_pd(2147483648.0), s = _mm256_set1_pd(scale);
        const __m256d low = (_mm256_cvtepi32_pd(_mm256_castsi256_si128(flipped)) + bias) * s;
        const __m256d high = (_mm256_cvtepi32_pd(_mm256_extracti128_si256(flipped, 1)) + bias) * s;
        return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
    }
    /// Unsigned 32-bit lanes to float, rounded once: the high and low 16 bits are exact floats.
    static V UnsignedToFloat(I a) {
        // Scaling by 65536 is exact, so the sum below is the one rounding. A direct signed
        // conversion would make lanes from 2^31 up negative.
        const V high = ToFloat(ShiftRightLogical<16>(a)) * Set(65536.0f);
        return high + ToFloat(AndInt(a, SetInt(0xFFFF)));
    }
    static void LoadPositions(const int64_t* p, I& index, V& fraction) {
        // Positions are signed 32.32 with the low word first, so the integer parts are the odd
        // 32-bit words. -0.25 is 0xFFFFFFFFC0000000 and splits into index -1 and fraction 0.75: a
        // floor, not a truncation.
        const I order = _mm256_setr_epi32(1, 3, 5, 7, 0, 2, 4, 6);  // high words, then low words
        const I a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), order);
        const I b = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4)), order);
        // 0x20 joins the lower halves of a and b, the integer parts of all eight lanes; 0x31 below
        // joins the upper halves, the fractions.
        index = _mm256_permute2x128_si256(a, b, 0x20);
        // The fraction ranges from 0 to 1 inclusive, since low words from 0xFFFFFF80 up round to
        // 2^32.
        fraction = UnsignedToFloat(_mm256_permute2x128_si256(a, b, 0x31)) * Set(0x1p-32f);
    }
    static M IndexWithin(I index, int32_t last) {
        const I outside = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), index),
                                          _mm256_cmpgt_epi32(index, SetInt(last)));
        return AsFloat(XorInt(outside, SetInt(-1)));
    }

    static M Less(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static M LessEqual(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static M IsNan(V a) { return _mm256_cmp_ps(a, a, _CMP_UNORD_Q); }
    static M LessInt(I a, I b) { return AsFloat(_mm256_cmpgt_epi32(b, a)); }
    static M EqualInt(I a, I b) { return AsFloat(_mm256_cmpeq_epi32(a, b)); }
    static M MaskOr(M a, M b) { return _mm256_or_ps(a, b); }
    static M MaskAnd(M a, M b) { return _mm256_and_ps(a, b); }
    static bool All(M m) { return _mm256_movemask_ps(m) == 0xFF; }
    static bool Any(M m) { return _mm256_movemask_ps(m) != 0; }
    // blendv picks its second operand where the mask's sign bit is set, hence b before a.
    static V Select(M m, V a, V b) { return _mm256_blendv_ps(b, a, m); }
    static int32_t FirstInt(I a) { return _mm256_cvtsi256_si32(a); }
    static int32_t LastInt(I a) { return _mm256_extract_epi32(a, 7); }
};

// A mask has the same type as a value here and in AvxFloat8, so mixing them up compiles.
template <class Tag>
struct AvxFloat4 {
    using V = __m128;
    using I = __m128i;
    using M = __m128;
    static constexpr int kLanes = 4;

    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V Set(float x) { return _mm_set1_ps(x); }
    static V MulAdd(V a, V b, V c) { return _mm_fmadd_ps(a, b, c); }
    static V Fma(V a, V b, V c) { return _mm_fmadd_ps(a, b, c); }
    static V Min(V a, V b) { return _mm_min_ps(a, b); }
    static V Max(V a, V b) { return _mm_max_ps(a, b); }
    static V Sqrt(V a) { return _mm_sqrt_ps(a); }
    static V Round(V a) { return _mm_round_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
    static V Floor(V a) { return _mm_round_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    static V Xor(V a, V b) { return _mm_xor_ps(a, b); }
    static V Abs(V a) { return _mm_andnot_ps(Set(-0.0f), a); }
    static V FlipSign(V a) { return Xor(a, Set(-0.0f)); }
    static V SignOfOddLanes() { return _mm_castsi128_ps(_mm_setr_epi32(0, INT32_MIN, 0, INT32_MIN)); }
    static V DupEven(V a) { return _mm_moveldup_ps(a); }
    static V DupOdd(V a) { return _mm_movehdup_ps(a); }
    static V SwapPairs(V a) { return _mm_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static void Deinterleave(V a, V b, V& even, V& odd) {
        // One 128-bit half needs no reordering: the result is a0 a2 b0 b2 at once.
        even = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static V MagnitudeInDouble(V re, V im) {
        const __m256d rd = _mm256_cvtps_pd(re), id = _mm256_cvtps_pd(im);
        return _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_fmadd_pd(rd, rd, _mm256_mul_pd(id, id))));
    }

    static I Trunc(V a) { return _mm_cvttps_epi32(a); }
    static V ToFloat(I a) { return _mm_cvtepi32_ps(a); }
    static I AsInt(V a) { return _mm_castps_si128(a); }
    static V AsFloat(I a) { return _mm_castsi128_ps(a); }
    static I SetInt(int32_t x) { return _mm_set1_epi32(x); }
    static I AddInt(I a, I b) { return _mm_add_epi32(a, b); }
    static I SubInt(I a, I b) { return _mm_sub_epi32(a, b); }
    static I AndInt(I a, I b) { return _mm_and_si128(a, b); }
    static I OrInt(I a, I b) { return _mm_or_si128(a, b); }
    static I XorInt(I a, I b) { return _mm_xor_si128(a, b); }
    template <int n>
    static I ShiftLeft(I a) {
        return _mm_slli_epi32(a, n);
    }
    template <int n>
    static I ShiftRightLogical(I a) {
        return _mm_srli_epi32(a, n);
    }
    static I Ramp(uint32_t start, uint32_t step) {
        return _mm_add_epi32(SetInt(static_cast<int32_t>(start)),
                             _mm_mullo_epi32(SetInt(static_cast<int32_t>(step)), _mm_setr_epi32(0, 1, 2, 3)));
    }

    static V Gather(const float* base, I index) { return _mm_i32gather_ps(base, index, 4); }
    static void GatherRuns(const float* base, I index, V& a, V& b, V& c, V& d) {
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), index);
        // The runs are loaded as rows, and the transpose swaps rows for lanes in place: afterwards
        // a holds base[k] of every lane.
        a = _mm_loadu_ps(base + k[0]), b = _mm_loadu_ps(base + k[1]), c = _mm_loadu_ps(base + k[2]),
        d = _mm_loadu_ps(base + k[3]);
        _MM_TRANSPOSE4_PS(a, b, c, d);
    }
    static V MaskGather(const float* base, I index, M mask) {
        // Lanes whose mask sign bit is clear take the zero source and touch no memory, so their
        // index may be out of range.
        return _mm_mask_i32gather_ps(_mm_setzero_ps(), base, index, mask, 4);
    }

    static V ScaledUnsigned(I acc, double scale) {
        const I flipped = XorInt(acc, SetInt(INT32_MIN));
        const __m256d d = (_mm256_cvtepi32_pd(flipped) + _mm256_set1_pd(2147483648.0)) * _mm256_set1_pd(scale);
        return _mm256_cvtpd_ps(d);
    }
    static V UnsignedToFloat(I a) {
        const V high = ToFloat(ShiftRightLogical<16>(a)) * Set(65536.0f);
        return high + ToFloat(AndInt(a, SetInt(0xFFFF)));
    }
    static void LoadPositions(const int64_t* p, I& index, V& fraction) {
        const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                                      _mm256_setr_epi32(1, 3, 5, 7, 0, 2, 4, 6));
        // After the permutation the lower half holds the integer parts and the upper half the bits
        // of the fractions.
        index = _mm256_castsi256_si128(a);
        fraction = UnsignedToFloat(_mm256_extracti128_si256(a, 1)) * Set(0x1p-32f);
    }
    static M IndexWithin(I index, int32_t last) {
        // The lanes outside 0..last are found first and then inverted; a negative last lets no
        // lane pass.
        const I outside = _mm_or_si128(_mm_cmplt_epi32(index, _mm_setzero_si128()), _mm_cmpgt_epi32(index, SetInt(last)));
        return AsFloat(XorInt(outside, SetInt(-1)));
    }

    // Quiet ordered comparison: a NaN on either side gives false, so the inverse of Less is not a
    // greater-or-equal.
    static M Less(V a, V b) { return _mm_cmp_ps(a, b, _CMP_LT_OQ); }
    static M LessEqual(V a, V b) { return _mm_cmp_ps(a, b, _CMP_LE_OQ); }
    static M IsNan(V a) { return _mm_cmp_ps(a, a, _CMP_UNORD_Q); }
    static M LessInt(I a, I b) { return AsFloat(_mm_cmplt_epi32(a, b)); }
    static M EqualInt(I a, I b) { return AsFloat(_mm_cmpeq_epi32(a, b)); }
    static M MaskOr(M a, M b) { return _mm_or_ps(a, b); }
    static M MaskAnd(M a, M b) { return _mm_and_ps(a, b); }
    static bool All(M m) { return _mm_movemask_ps(m) == 0xF; }
    static bool Any(M m) { return _mm_movemask_ps(m) != 0; }
    static V Select(M m, V a, V b) { return _mm_blendv_ps(b, a, m); }
    static int32_t FirstInt(I a) { return _mm_cvtsi128_si32(a); }
    static int32_t LastInt(I a) { return _mm_extract_epi32(a, 3); }
};

template <class Tag>
struct AvxDouble4 {
    using V = __m256d;
    static constexpr int kLanes = 4;

    static V Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V Set(double x) { return _mm256_set1_pd(x); }
    static V MulAdd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
    static V Max(V a, V b) { return _mm256_max_pd(a, b); }
    static V Sqrt(V a) { return _mm256_sqrt_pd(a); }
    static V Xor(V a, V b) { return _mm256_xor_pd(a, b); }
    // Xor with this after SwapPairs turns (x, y) into (-y, x); the float types negate the odd
    // lanes instead.
    static V SignOfEvenLanes() { return _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0); }
    static V DupEven(V a) { return _mm256_movedup_pd(a); }
    // One control bit per lane picks the upper element of its pair: 0x5 sets it for lanes 0 and 2,
    // which swaps every pair.
    static V SwapPairs(V a) { return _mm256_permute_pd(a, 0x5); }
};

}  // namespace veltrane::kernels
