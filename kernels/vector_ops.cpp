/*
 * Runs plain scalar loops over caller-owned arrays; no function keeps state between calls, so they
 * can be called in any order. Sums, exponentials, logarithms, phases and window factors are worked
 * out in double, and those with float output are narrowed once on storing. The float and double
 * overloads of the in-place square and root share one template each, and the three windows share
 * one loop that takes the window's formula as a callable.
 */
#include "kernels/vector_ops.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace veltrane::kernels {
namespace {

constexpr double kPi = 3.14159265358979323846264338327950288;

template <class Formula>
void MultiplyWindow(float* data, int32_t count, Formula formula) {
    // One value would make last 0 and the position 0 / 0. From three values on, the position runs
    // from 0 to 1 with both ends included: a count of 5 gives 0, 0.25, 0.5, 0.75, 1.
    if (count < 3) return;
    const double last = static_cast<double>(count - 1);
    for (int32_t n = 0; n < count; ++n) data[n] = static_cast<float>(data[n] * formula(n / last));
}

template <class T>
void SquareInPlace(T* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) values[i] *= values[i];
}

template <class T>
void SqrtInPlace(T* values, int32_t count) {
    // Every comparison with NaN is false, so NaN takes the zero branch along with negative values.
    for (int32_t i = 0; i < count; ++i) values[i] = values[i] > 0 ? std::sqrt(values[i]) : T(0);
}

}  // namespace

void SquareValues(float* values, int32_t count) { SquareInPlace(values, count); }
void SquareValues(double* values, int32_t count) { SquareInPlace(values, count); }
void SqrtValues(float* values, int32_t count) { SqrtInPlace(values, count); }
void SqrtValues(double* values, int32_t count) { SqrtInPlace(values, count); }

void SetValues(float* out, int32_t count, float value) {
    for (int32_t i = 0; i < count; ++i) out[i] = value;
}

void ZeroValues(float* out, int32_t count) {
    // The test must come before the cast: a negative count turned into size_t would become a huge
    // length.
    if (count > 0) std::memset(out, 0, sizeof(float) * static_cast<size_t>(count));
}

void ZeroValues(double* out, int32_t count) {
    if (count > 0) std::memset(out, 0, sizeof(double) * static_cast<size_t>(count));
}

void CopyValues(float* out, const float* in, int32_t count) {
    // memcpy must not be given overlapping ranges, so the permitted in-place call is skipped here.
    if (count > 0 && out != in) std::memcpy(out, in, sizeof(float) * static_cast<size_t>(count));
}

void MoveValues(float* out, const float* in, int32_t count) {
    if (count > 0) std::memmove(out, in, sizeof(float) * static_cast<size_t>(count));
}

double SumAccurate(const float* in, int32_t count) {
    // Four running sums keep the loop vectorisable; doubles keep float input exact enough.
    double s[4] = {0, 0, 0, 0};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k) s[k] += in[i + k];
    // The remainder goes into the first sum: with a count of 10, two blocks cover 0 to 7, then
    // values 8 and 9 land in s[0].
    for (; i < count; ++i) s[0] += in[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

double DotProduct(const float* a, const float* b, int32_t count) {
    double s[4] = {0, 0, 0, 0};
    int32_t i = 0;
    // Widening one factor before multiplying makes the product exact, as two 24-bit significands
    // fit in a double's 53 bits; only the additions round.
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k) s[k] += static_cast<double>(a[i + k]) * b[i + k];
    for (; i < count; ++i) s[0] += static_cast<double>(a[i]) * b[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

void AddValues(float* out, const float* a, const float* b, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = a[i] + b[i];
}

void FlipValues(float* out, const float* in, int32_t count) {
    // In place, the values are swapped from both ends inwards, since the plain loop below would
    // read slots it had already overwritten. The middle value of an odd count stays put.
    if (out == in) {
        for (int32_t i = 0, j = count - 1; i < j; ++i, --j) {
            const float t = out[i];
            out[i] = out[j];
            out[j] = t;
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) out[i] = in[count - 1 - i];
}

void ExpValues(float* out, const float* in, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(std::exp(static_cast<double>(in[i])));
}

void LnValues(float* out, const float* in, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(std::log(static_cast<double>(in[i])));
}

void FloorValues(float* out, const float* in, int32_t count, float floor) {
    // A NaN input fails the comparison and passes through unchanged.
    for (int32_t i = 0; i < count; ++i) out[i] = in[i] < floor ? floor : in[i];
}

void ComplexPhase(float* out, const float* pairs, int32_t count) {
    // The imaginary part comes first, as atan2 expects, so results span -pi to pi: the pair (0, 1)
    // gives pi / 2.
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(std::atan2(static_cast<double>(pairs[2 * i + 1]), static_cast<double>(pairs[2 * i])));
}

float MaxValue(const float* in, int32_t count) {
    float m = -FLT_MAX;
    // With the new value on the left of the comparison, a NaN leaves the running maximum as it
    // was.
    for (int32_t i = 0; i < count; ++i) m = in[i] > m ? in[i] : m;
    return m;
}

float MaxMagnitude(const float* in, int32_t count) {
    float m = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float a = std::fabs(in[i]);
        m = a > m ? a : m;
    }
    return m;
}

MinMaxResult MinMaxIndex(const float* in, int32_t count) {
    MinMaxResult r;
    if (count <= 0) return r;
    r.min = r.max = in[0];
    r.minIndex = r.maxIndex = 0;
    for (int32_t i = 1; i < count; ++i) {
        // Strict comparisons keep the earliest index among equals: 3, 1, 3, 1 gives minIndex 1 and
        // maxIndex 0.
        if (in[i] < r.min) {
            r.min = in[i];
            r.minIndex = i;
        }
        if (in[i] > r.max) {
            r.max = in[i];
            r.maxIndex = i;
        }
    }
    return r;
}

void HannWindow(float* data, int32_t count) {
    MultiplyWindow(data, count, [](double t) { return 0.5 - 0.5 * std::cos(2 * kPi * t); });
}

void BlackmanWindow(float* data, int32_t count, double alpha) {
    // With alpha -0.16 the terms are 0.42, -0.5 cos and +0.08 cos: 0 at both ends (0.42 - 0.5 +
    // 0.08) and 1 in the middle (0.42 + 0.5 + 0.08).
    MultiplyWindow(data, count, [alpha](double t) {
        return (alpha + 1) / 2 - 0.5 * std::cos(2 * kPi * t) - alpha / 2 * std::cos(4 * kPi * t);
    });
}

void BartlettWindow(float* data, int32_t count) {
    // Five values are scaled by 0, 0.5, 1, 0.5, 0.
    MultiplyWindow(data, count, [](double t) { return 1.0 - std::fabs(2 * t - 1); });
}

}  // namespace veltrane::kernels
