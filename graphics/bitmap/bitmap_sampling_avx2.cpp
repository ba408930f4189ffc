// The bilinear copy's mixing steps in 256-bit vectors: the `avx2` target attribute on each
// function, not a file-wide flag, so that no inline code of the headers is built for AVX2 here.
// The last pixels of a row (fewer than eight) take the same arithmetic one pixel at a time.

#include "graphics/bitmap/bitmap_sampling_avx2.h"

#include <immintrin.h>

#include "core/instruction_set.h"

namespace veltrane::inline graphics {

namespace bitmap_sampling {

namespace {

/// One byte's mix, as the generic loops write it.
inline uint8_t MixByte(uint32_t a, uint32_t b, uint32_t first, uint32_t second) {
    return static_cast<uint8_t>(
        static_cast<uint16_t>(static_cast<uint16_t>(a * first) + static_cast<uint16_t>(b * second)) >> 8);
}

inline uint32_t MixPixel(uint32_t a, uint32_t b, uint32_t first, uint32_t second) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= uint32_t{MixByte((a >> shift) & 0xFF, (b >> shift) & 0xFF, first, second)} << shift;
    return result;
}

/// Eight pixels of a and b mixed with 16-bit weights laid out as the bytes' unpacked halves: wLow
/// for pixels 0, 1, 4, 5 and wHigh for pixels 2, 3, 6, 7 (the order unpacklo/hi leave them in).
[[gnu::target("avx2")]] inline __m256i Mix8(__m256i a, __m256i b, __m256i firstLow, __m256i firstHigh, __m256i secondLow,
                                            __m256i secondHigh) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), firstLow),
                                                           _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), secondLow)),
                                          8);
    const __m256i high = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), firstHigh),
                                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), secondHigh)),
                                           8);
    return _mm256_packus_epi16(low, high);
}

/// The pixels at offsets 0 to 15 (rel) of the sixteen in lo (0-7) and hi (8-15).
[[gnu::target("avx2")]] inline __m256i Pick16(__m256i lo, __m256i hi, __m256i rel) {
    const __m256i fromHigh = _mm256_cmpgt_epi32(rel, _mm256_set1_epi32(7));
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, rel),
                              _mm256_permutevar8x32_epi32(hi, _mm256_sub_epi32(rel, _mm256_set1_epi32(8))), fromHigh);
}

}  // namespace

bool SamplingUsesAvx2() { return GetInstructionSetLevel() >= 8; }

[[gnu::target("avx2")]] void MixAcrossAvx2(const uint32_t* row, int32_t width, const int32_t* corners,
                                           const uint16_t* first, const uint16_t* second, uint32_t* out, int32_t count) {
    const auto* base = reinterpret_cast<const int*>(row);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(corners + i));
        __m256i left, right;
        const int32_t from = corners[i];
        if (corners[i + 7] - from <= 14 && from + 16 <= width) {
            // The eight corners and their right neighbours lie within sixteen pixels from the
            // first (a copy scaled to at least about half the width): two loads and lane
            // permutes instead of gathers.
            const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + from));
            const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + from + 8));
            const __m256i relLeft = _mm256_sub_epi32(index, _mm256_set1_epi32(from));
            left = Pick16(lo, hi, relLeft);
            right = Pick16(lo, hi, _mm256_add_epi32(relLeft, _mm256_set1_epi32(1)));
        } else {
            left = _mm256_i32gather_epi32(base, index, 4);
            right = _mm256_i32gather_epi32(base + 1, index, 4);
        }
        // The byte weights of pixels 0-3 and 4-7, regrouped as the unpacked halves want them.
        const __m256i f0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 4 * i));
        const __m256i f1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + 4 * i + 16));
        const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + 4 * i));
        const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + 4 * i + 16));
        const __m256i mixed = Mix8(left, right, _mm256_permute2x128_si256(f0, f1, 0x20),
                                   _mm256_permute2x128_si256(f0, f1, 0x31), _mm256_permute2x128_si256(s0, s1, 0x20),
                                   _mm256_permute2x128_si256(s0, s1, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mixed);
    }
    for (; i < count; ++i) out[i] = MixPixel(row[corners[i]], row[corners[i] + 1], first[4 * i], second[4 * i]);
}

[[gnu::target("avx2")]] void MixDownAvx2(const uint32_t* upper, const uint32_t* lower, uint16_t first, uint16_t second,
                                         uint32_t* out, int32_t count) {
    const __m256i f = _mm256_set1_epi16(static_cast<short>(first));
    const __m256i s = _mm256_set1_epi16(static_cast<short>(second));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Mix8(a, b, f, f, s, s));
    }
    for (; i < count; ++i) out[i] = MixPixel(upper[i], lower[i], first, second);
}

}  // namespace bitmap_sampling

}  // namespace veltrane::inline graphics
