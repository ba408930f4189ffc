#pragma once
// The plain vector operations of the audio analysis and the signal generator: fills, copies,
// sums, products, element-wise maths, extremes and the standard analysis windows. One build for
// every processor (the loops are simple enough for the compiler); the dispatched kernels of
// kernels.h cover the rest (MultiplyValues, ComplexMagnitude, ScaleThenOffset for a multiply by a
// constant out of place, fft.h's ScaleInPlace in place), so this header includes them. Arrays are raw pointers with a signed count; a count of 0 or less
// touches nothing. An output may be the same array as an input, never an overlapping one at
// another offset (Move is the exception). No state, no locks, no exceptions: any thread.

#include <cstdint>

#include "kernels/kernels.h"

namespace veltrane::kernels {

void SetValues(float* out, int32_t count, float value);
void ZeroValues(float* out, int32_t count);
void ZeroValues(double* out, int32_t count);
void CopyValues(float* out, const float* in, int32_t count);
/// The same for arrays that may overlap at any offset.
void MoveValues(float* out, const float* in, int32_t count);

/// Sum and dot product accumulated in double (the accurate forms); 0 for no values.
double SumAccurate(const float* in, int32_t count);
double DotProduct(const float* a, const float* b, int32_t count);

/// out[i] = a[i] + b[i].
void AddValues(float* out, const float* a, const float* b, int32_t count);
/// out[i] = in[count - 1 - i]; in place when out == in.
void FlipValues(float* out, const float* in, int32_t count);
/// out[i] = exp(in[i]), ln(in[i]) (computed in double, stored as float; ln of 0 is -inf).
void ExpValues(float* out, const float* in, int32_t count);
void LnValues(float* out, const float* in, int32_t count);
/// In place: v[i] = v[i] * v[i]; and v[i] = sqrt(max(v[i], 0)) (NaN and negative values give 0).
void SquareValues(float* values, int32_t count);
void SquareValues(double* values, int32_t count);
void SqrtValues(float* values, int32_t count);
void SqrtValues(double* values, int32_t count);
/// out[i] = max(in[i], floor): values below the floor are raised to it.
void FloorValues(float* out, const float* in, int32_t count, float floor);
/// Over count interleaved complex values (re, im): out[i] = arg z in radians.
void ComplexPhase(float* out, const float* pairs, int32_t count);

/// The largest value; -FLT_MAX for no values.
float MaxValue(const float* in, int32_t count);
/// The largest absolute value; 0 for no values.
float MaxMagnitude(const float* in, int32_t count);
/// The least and largest values and the index of the first of each; (0, -1) each for no values.
struct MinMaxResult {
    float min = 0.0f;
    float max = 0.0f;
    int32_t minIndex = -1;
    int32_t maxIndex = -1;
};
MinMaxResult MinMaxIndex(const float* in, int32_t count);

/// Windows multiplied into data in place, computed in double over n = 0 .. count - 1 with
/// t = n / (count - 1). Lengths below 3 are left as they are.
/// Hann: 0.5 - 0.5 cos(2 pi t). Blackman: (alpha + 1) / 2 - 0.5 cos(2 pi t) - alpha / 2 cos(4 pi t)
/// (the standard window has alpha -0.16). Bartlett: 1 - |2t - 1|.
void HannWindow(float* data, int32_t count);
void BlackmanWindow(float* data, int32_t count, double alpha = -0.16);
void BartlettWindow(float* data, int32_t count);

}  // namespace veltrane::kernels
