#pragma once
// The two mixing steps of the bilinear stretched copy (bitmap_sampling.cpp) eight pixels a step,
// compiled for AVX2 (bitmap_sampling_avx2.cpp). Each gives exactly the bytes of the generic loops:
// per byte (a x first + b x second) >> 8 in 16-bit lanes, where no sum passes 16 bits. Called only
// where SamplingUsesAvx2() holds.

#include <cstdint>

namespace veltrane::inline graphics {

namespace bitmap_sampling {

/// GetInstructionSetLevel() >= 8, read each time so that a test's cap applies.
bool SamplingUsesAvx2();

/// out[i] = the mix of row[corners[i]] and row[corners[i] + 1] with the byte weights
/// first/second[4 i .. 4 i + 3] (the same weight in each of a pixel's four bytes). The corners
/// rise with i and lie in 0 .. width - 2 (the row holds `width` pixels).
void MixAcrossAvx2(const uint32_t* row, int32_t width, const int32_t* corners, const uint16_t* first,
                   const uint16_t* second, uint32_t* out, int32_t count);

/// out[i] = the mix of upper[i] and lower[i] with one weight pair for every byte.
void MixDownAvx2(const uint32_t* upper, const uint32_t* lower, uint16_t first, uint16_t second, uint32_t* out,
                 int32_t count);

}  // namespace bitmap_sampling

}  // namespace veltrane::inline graphics
