/*
 * Checks the array helpers on small inputs whose results can be worked out by hand: windows,
 * extremes, squares and roots, copies, sums, complex values, exp and logarithm. Several calls work
 * in place or feed the next one, so the order of the statements matters. Counts of 0 and values
 * past the count are covered along the way.
 */
#include "kernels/vector_ops.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

using namespace veltrane;

namespace veltrane::kernels {
namespace {

using Floats = std::vector<float>;

Floats Windowed(void (*window)(float*, int32_t), int32_t n) {
    // The windows multiply into the buffer, so starting from ones leaves the bare coefficients.
    Floats w(static_cast<size_t>(n), 1.0f);
    window(w.data(), n);
    return w;
}

TEST(VectorOps, WindowsLeaveShortLengthsAloneAndMatchTheirFormulas) {
    for (auto window : {&HannWindow, &BartlettWindow}) {
        // Lengths 1 and 2 stay as they were; by the formula both points of length 2 would become
        // 0.
        EXPECT_EQ(Windowed(window, 1), Floats({1}));
        EXPECT_EQ(Windowed(window, 2), Floats({1, 1}));
        EXPECT_EQ(Windowed(window, 3), Floats({0, 1, 0}));
    }
    Floats blackman(2, 1.0f);
    BlackmanWindow(blackman.data(), 2);
    EXPECT_EQ(blackman, Floats({1, 1}));
    const int32_t n = 9;
    Floats hann = Windowed(&HannWindow, n), bartlett = Windowed(&BartlettWindow, n);
    Floats b(n, 2.0f);  // multiplied in, not set
    BlackmanWindow(b.data(), n);
    for (int32_t i = 0; i < n; ++i) {
        // The divisor is n - 1 = 8, so both ends are sampled. At i = 2, t is 0.25: Hann and
        // Bartlett give 0.5, and Blackman 2 * (0.42 - 0.08) = 0.68.
        const double t = i / 8.0;
        EXPECT_NEAR(hann[i], 0.5 - 0.5 * std::cos(2 * M_PI * t), 1e-7);
        EXPECT_NEAR(bartlett[i], 1 - std::fabs(2 * t - 1), 1e-7);
        EXPECT_NEAR(b[i], 2 * (0.42 - 0.5 * std::cos(2 * M_PI * t) + 0.08 * std::cos(4 * M_PI * t)), 1e-6);
    }
}

TEST(VectorOps, ExtremesAndTheirIndices) {
    const Floats x = {3, -7, 5, 5, -7, 0.5f};
    const MinMaxResult r = MinMaxIndex(x.data(), 6);
    EXPECT_EQ(r.min, -7);
    EXPECT_EQ(r.minIndex, 1);  // the first of equal values
    EXPECT_EQ(r.max, 5);
    EXPECT_EQ(r.maxIndex, 2);
    EXPECT_EQ(MaxValue(x.data(), 6), 5);
    EXPECT_EQ(MaxMagnitude(x.data(), 6), 7);
    // An empty input has no index, hence -1; the maximum falls back to the lowest float and the
    // magnitude to 0.
    EXPECT_EQ(MinMaxIndex(x.data(), 0).maxIndex, -1);
    EXPECT_EQ(MaxValue(x.data(), 0), -FLT_MAX);
    EXPECT_EQ(MaxMagnitude(x.data(), 0), 0);
}

TEST(VectorOps, InPlaceSquaresAndSquareRoots) {
    Floats f = {-2, 0.5f, 3, NAN};
    SquareValues(f.data(), 3);
    EXPECT_EQ(f[0], 4.0f);
    EXPECT_EQ(f[1], 0.25f);
    EXPECT_EQ(f[2], 9.0f);
    SqrtValues(f.data(), 3);
    EXPECT_EQ(Floats(f.begin(), f.begin() + 3), (Floats{2, 0.5f, 3}));
    EXPECT_TRUE(std::isnan(f[3]));  // past the count: untouched
    std::vector<double> d = {-1, 16, NAN, 0.25};
    SqrtValues(d.data(), 4);  // negative and NaN give 0
    // Comparing whole vectors also proves the NaN is gone, since a NaN left in place would be
    // unequal to anything.
    EXPECT_EQ(d, (std::vector<double>{0, 4, 0, 0.5}));
    // A count of 0 changes nothing; otherwise the next call would turn 4 into 256 instead of 16.
    SquareValues(d.data(), 0);
    SquareValues(d.data(), 2);
    EXPECT_EQ(d[1], 16.0);
}

TEST(VectorOps, ElementWiseOperations) {
    Floats a = {1, 2, 3, 4, 5};
    FlipValues(a.data(), a.data(), 5);
    EXPECT_EQ(a, Floats({5, 4, 3, 2, 1}));
    Floats flipped(4);
    FlipValues(flipped.data(), a.data(), 4);
    EXPECT_EQ(flipped, Floats({2, 3, 4, 5}));
    Floats floored(5);
    // A lower bound, not rounding down: 3, 2 and 1 are raised to 3.5.
    FloorValues(floored.data(), a.data(), 5, 3.5f);
    EXPECT_EQ(floored, Floats({5, 4, 3.5f, 3.5f, 3.5f}));
    // Moves up by one within the same array; a plain forward copy would overwrite its own source
    // and fill the array with 5.
    MoveValues(a.data() + 1, a.data(), 4);  // overlapping
    EXPECT_EQ(a, Floats({5, 5, 4, 3, 2}));
    EXPECT_DOUBLE_EQ(SumAccurate(a.data(), 5), 19.0);
    EXPECT_DOUBLE_EQ(DotProduct(a.data(), a.data(), 5), 25 + 25 + 16 + 9 + 4);
    // Interleaved real and imaginary parts: 3+4i, -2i and -1, with magnitudes 5, 2 and 1.
    const Floats pairs = {3, 4, 0, -2, -1, 0};
    Floats magnitude(3), phase(3);
    ComplexMagnitude(magnitude.data(), pairs.data(), 3);
    ComplexPhase(phase.data(), pairs.data(), 3);
    EXPECT_EQ(magnitude, Floats({5, 2, 1}));
    EXPECT_NEAR(phase[0], std::atan2(4.0, 3.0), 1e-7);
    EXPECT_NEAR(phase[1], -M_PI / 2, 1e-7);
    EXPECT_NEAR(phase[2], M_PI, 1e-6);
    Floats e = {0, 1, -1}, l(3);
    ExpValues(e.data(), e.data(), 3);
    // Reads what the in-place exp has just written, so the logarithm must give back 0, 1 and -1.
    LnValues(l.data(), e.data(), 3);
    EXPECT_NEAR(e[1], M_E, 1e-6);
    EXPECT_NEAR(l[2], -1, 1e-6);
}

}  // namespace
}  // namespace veltrane::kernels
