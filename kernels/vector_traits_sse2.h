/*
 * Gives the kernels their vector operations with SSE2 alone, filling the gaps of that instruction
 * set in two ways. Table reads and 64-bit positions go through small aligned arrays and scalar
 * code, while selection, absolute value and unsigned conversion are built from bit operations. In
 * a cubic read through ReadWrapped, IndexWithin and All first decide whether every lane's four
 * neighbours lie in a row; if so GatherRuns fetches them, otherwise Gather takes wrapped indices.
 */
#pragma once
// The generic build's vectors: SSE2, 4 floats or 2 doubles. No gathers and no fused
// multiply-add: MulAdd rounds the product and the sum apart.

#include <emmintrin.h>

#include <cstdint>

namespace veltrane::kernels::generic {

struct Float4 {
    using V = __m128;
    using I = __m128i;
    using M = __m128;
    static constexpr int kLanes = 4;

    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V Set(float x) { return _mm_set1_ps(x); }
    static V MulAdd(V a, V b, V c) { return a * b + c; }
    // minps returns its second operand where either is NaN, which the scalar form a < b ? a : b
    // reproduces.
    static V Min(V a, V b) { return _mm_min_ps(a, b); }
    static V Max(V a, V b) { return _mm_max_ps(a, b); }
    static V Sqrt(V a) { return _mm_sqrt_ps(a); }
    static V Xor(V a, V b) { return _mm_xor_ps(a, b); }
    static V FlipSign(V a) { return Xor(a, Set(-0.0f)); }
    static V Abs(V a) { return _mm_andnot_ps(Set(-0.0f), a); }
    static V SignOfOddLanes() { return _mm_castsi128_ps(_mm_setr_epi32(0, INT32_MIN, 0, INT32_MIN)); }
    static V DupEven(V a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 0, 0)); }
    static V DupOdd(V a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 1, 1)); }
    static V SwapPairs(V a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static void Deinterleave(V a, V b, V& even, V& odd) {
        even = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    /// sqrt(re^2 + im^2) per lane, computed in double and rounded to float.
    static V MagnitudeInDouble(V re, V im) {
        const auto pair = [](__m128 r, __m128 i) {
            // cvtps_pd widens the lower two floats. Their squares are exact in double, so the sum
            // is rounded once, as in the fused AVX form.
            const __m128d rd = _mm_cvtps_pd(r), id = _mm_cvtps_pd(i);
            return _mm_cvtpd_ps(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(rd, rd), _mm_mul_pd(id, id))));
        };
        // movehl brings lanes 2 and 3 down for the second call, and movelh puts its two results
        // above the first two.
        return _mm_movelh_ps(pair(re, im), pair(_mm_movehl_ps(re, re), _mm_movehl_ps(im, im)));
    }

    static I Trunc(V a) { return _mm_cvttps_epi32(a); }
    static V ToFloat(I a) { return _mm_cvtepi32_ps(a); }
    static I SetInt(int32_t x) { return _mm_set1_epi32(x); }
    static I AddInt(I a, I b) { return _mm_add_epi32(a, b); }
    static I AndInt(I a, I b) { return _mm_and_si128(a, b); }
    template <int n>
    static I ShiftRightLogical(I a) {
        return _mm_srli_epi32(a, n);
    }
    /// Lanes start, start + step, ... in 32-bit wrapping arithmetic.
    static I Ramp(uint32_t start, uint32_t step) {
        // Unsigned sums wrap where int would overflow: start 0xC0000000 with step 0x60000000 gives
        // 0xC0000000, 0x20000000, 0x80000000 and 0xE0000000.
        return _mm_setr_epi32(static_cast<int32_t>(start), static_cast<int32_t>(start + step),
                              static_cast<int32_t>(start + 2 * step), static_cast<int32_t>(start + 3 * step));
    }

    static V Gather(const float* base, I index) {
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), index);
        return _mm_setr_ps(base[k[0]], base[k[1]], base[k[2]], base[k[3]]);
    }
    /// base[k], base[k + 1], base[k + 2], base[k + 3] of every lane as four vectors: a
    /// four-float load per lane and a transpose.
    static void GatherRuns(const float* base, I index, V& a, V& b, V& c, V& d) {
        // ReadWrapped calls this after checking that the first index is from 0 to 8188, so no run
        // goes past base[8191].
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), index);
        a = _mm_loadu_ps(base + k[0]), b = _mm_loadu_ps(base + k[1]), c = _mm_loadu_ps(base + k[2]),
        d = _mm_loadu_ps(base + k[3]);
        _MM_TRANSPOSE4_PS(a, b, c, d);
    }
    /// Reads only the lanes whose mask is set; the others are 0.
    static V MaskGather(const float* base, I index, M mask) {
        alignas(16) int32_t k[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(k), index);
        // Bit n is the sign bit of lane n. Testing it before the read lets a lane with a clear
        // mask carry an index outside the table.
        const int bits = _mm_movemask_ps(mask);
        alignas(16) float v[4];
        for (int lane = 0; lane < 4; ++lane) v[lane] = (bits >> lane) & 1 ? base[k[lane]] : 0.0f;
        return _mm_load_ps(v);
    }

    /// Unsigned 32-bit accumulators as double, times scale, rounded to float.
    static V ScaledUnsigned(I acc, double scale) {
        // Read as signed, the flipped value is acc - 2^31, and bias undoes that exactly:
        // 0xFFFFFFFF becomes 2147483647, then 4294967295.
        const __m128i flipped = _mm_xor_si128(acc, _mm_set1_epi32(INT32_MIN));
        const __m128d bias = _mm_set1_pd(2147483648.0), s = _mm_set1_pd(scale);
        const __m128d low = (_mm_cvtepi32_pd(flipped) + bias) * s;
        const __m128d high = (_mm_cvtepi32_pd(_mm_shuffle_epi32(flipped, _MM_SHUFFLE(1, 0, 3, 2))) + bias) * s;
        return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    }
    /// Signed 32.32 positions: their integer parts and their fractions as floats (times 2^-32).
    static void LoadPositions(const int64_t* p, I& index, V& fraction) {
        alignas(16) int32_t k[4];
        alignas(16) float f[4];
        for (int lane = 0; lane < 4; ++lane) {
            // The shift floors, so -0.25, stored as 0xFFFFFFFFC0000000, gives index -1 and
            // fraction 0.75.
            k[lane] = static_cast<int32_t>(p[lane] >> 32);
            f[lane] = static_cast<float>(static_cast<uint32_t>(p[lane])) * 0x1p-32f;
        }
        index = _mm_load_si128(reinterpret_cast<const __m128i*>(k));
        fraction = _mm_load_ps(f);
    }
    /// Lanes with 0 <= index <= last.
    static M IndexWithin(I index, int32_t last) {
        const __m128i below = _mm_cmplt_epi32(index, _mm_setzero_si128());
        const __m128i above = _mm_cmpgt_epi32(index, _mm_set1_epi32(last));
        return _mm_castsi128_ps(_mm_xor_si128(_mm_or_si128(below, above), _mm_set1_epi32(-1)));
    }
    static M Less(V a, V b) { return _mm_cmplt_ps(a, b); }
    static M LessEqual(V a, V b) { return _mm_cmple_ps(a, b); }
    static M MaskOr(M a, M b) { return _mm_or_ps(a, b); }
    static M MaskAnd(M a, M b) { return _mm_and_ps(a, b); }
    static bool All(M m) { return _mm_movemask_ps(m) == 0xF; }
    static bool Any(M m) { return _mm_movemask_ps(m) != 0; }
    // Built from and and andnot, so a mask lane must be all ones or all zeros; the AVX blend looks
    // at the sign bit alone.
    static V Select(M m, V a, V b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    static int32_t FirstInt(I a) { return _mm_cvtsi128_si32(a); }
    // SSE2 has no 32-bit extract, so lane 3 is copied to lane 0 first.
    static int32_t LastInt(I a) { return _mm_cvtsi128_si32(_mm_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 3, 3))); }
};

struct Double2 {
    using V = __m128d;
    static constexpr int kLanes = 2;

    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Set(double x) { return _mm_set1_pd(x); }
    static V MulAdd(V a, V b, V c) { return a * b + c; }
    static V Max(V a, V b) { return _mm_max_pd(a, b); }
    static V Sqrt(V a) { return _mm_sqrt_pd(a); }
    static V Xor(V a, V b) { return _mm_xor_pd(a, b); }
    static V SignOfEvenLanes() { return _mm_setr_pd(-0.0, 0.0); }
    static V DupEven(V a) { return _mm_unpacklo_pd(a, a); }
    // Bit 0 of the control picks the upper element for lane 0, and the clear bit 1 picks the lower
    // one for lane 1.
    static V SwapPairs(V a) { return _mm_shuffle_pd(a, a, 1); }
};

}  // namespace veltrane::kernels::generic
