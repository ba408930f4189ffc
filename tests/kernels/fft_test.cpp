/*
 * Compares RealFft with a directly summed DFT, then checks that its inverses and the packed
 * multiply fit the same spectrum layout. A transform runs in place on n floats with a
 * caller-supplied work array of WorkLength() floats, so each test keeps a copy of the signal.
 * Inverse leaves the result n times too large, while InverseDivided returns the original scale.
 */
#include "kernels/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "core/base/exception.h"

using namespace veltrane;

namespace {

using veltrane::kernels::MultiplyPacked;
using veltrane::kernels::RealFft;

// The explicit seed makes a block repeatable, so a failing length can be run again on the same
// samples.
std::vector<float> RandomBlock(int32_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> block(static_cast<size_t>(n));
    for (float& x : block) x = uniform(random);
    return block;
}

std::complex<double> DftBin(const std::vector<float>& x, int32_t k) {
    const double n = static_cast<double>(x.size());
    std::complex<double> sum = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        // The product k * i is reduced modulo n before it becomes an angle, which keeps the
        // argument of cos and sin within one turn and accurate. The 64-bit product matters: at n =
        // 131072 it can exceed 8e9, beyond int32_t.
        const double angle = -2 * M_PI *
                             static_cast<double>((static_cast<int64_t>(k) * static_cast<int64_t>(i)) % x.size()) / n;
        sum += static_cast<double>(x[i]) * std::complex<double>(std::cos(angle), std::sin(angle));
    }
    return sum;
}

// The packed spectrum compared with plain DFT bins (every bin, or a spread of them).
void ExpectMatchesDft(const std::vector<float>& x, const std::vector<float>& packed, int32_t step) {
    // A real signal has purely real bins 0 and n / 2, so they share the first two floats, and bin
    // k follows at 2k and 2k + 1. For n = 8 the order is bin 0, bin 4, then the pairs of bins 1 to
    // 3. At n = 2 the loop has nothing to do.
    const int32_t n = static_cast<int32_t>(x.size());
    const double tolerance = 2e-6 * n;  // float error grows with the length's logarithm and the sum
    EXPECT_NEAR(packed[0], DftBin(x, 0).real(), tolerance);
    EXPECT_NEAR(packed[1], DftBin(x, n / 2).real(), tolerance);
    for (int32_t k = 1; k < n / 2; k += step) {
        const std::complex<double> bin = DftBin(x, k);
        ASSERT_NEAR(packed[2 * k], bin.real(), tolerance) << "n " << n << " bin " << k;
        ASSERT_NEAR(packed[2 * k + 1], bin.imag(), tolerance) << "n " << n << " bin " << k;
    }
}

TEST(RealFft, ForwardMatchesThePlainDftForEveryLength) {
    for (int32_t order = 1; order <= 16; ++order) {
        RealFft fft(order);
        const int32_t n = fft.Length();
        std::vector<float> x = RandomBlock(n, static_cast<uint32_t>(order));
        std::vector<float> packed = x;
        std::vector<float> work(static_cast<size_t>(fft.WorkLength()));
        fft.Forward(packed.data(), work.data());
        // Every bin up to 4,096 points; beyond that a spread of bins keeps the plain DFT quick.
        ExpectMatchesDft(x, packed, n <= 4096 ? 1 : n / 512 + 1);
    }
}

TEST(RealFft, InverseGivesTheLengthTimesTheSignal) {
    for (int32_t order = 1; order <= 16; ++order) {
        RealFft fft(order);
        const int32_t n = fft.Length();
        std::vector<float> x = RandomBlock(n, 100u + static_cast<uint32_t>(order));
        std::vector<float> y = x;
        std::vector<float> work(static_cast<size_t>(fft.WorkLength()));
        fft.Forward(y.data(), work.data());
        fft.Inverse(y.data(), work.data());
        for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(y[i] / n, x[i], 1e-5) << "n " << n << " sample " << i;
    }
}

TEST(RealFft, PackedMultiplyIsCircularConvolution) {
    RealFft fft(5);
    const int32_t n = fft.Length();
    std::vector<float> a = RandomBlock(n, 7), b = RandomBlock(n, 8);
    std::vector<float> fa = a, fb = b, work(static_cast<size_t>(fft.WorkLength()));
    fft.Forward(fa.data(), work.data());
    fft.Forward(fb.data(), work.data());
    // The first two floats are two independent real bins and have to be multiplied separately, not
    // as one complex number. The product goes back into fa, and a single division by n follows the
    // one inverse.
    MultiplyPacked(fa.data(), fb.data(), n);
    fft.Inverse(fa.data(), work.data());
    for (int32_t i = 0; i < n; ++i) {
        double sum = 0;
        // Adding n keeps the index from going negative, since % keeps the sign in C++: i = 0, j =
        // 1 reads b[n - 1].
        for (int32_t j = 0; j < n; ++j) sum += static_cast<double>(a[j]) * b[(i - j + n) % n];
        EXPECT_NEAR(fa[i] / n, sum, 1e-4) << i;
    }
}

TEST(RealFft, TheLargestAnalysisLengthAndTheDividedInverse) {
    for (int32_t order : {1, 2, 3, 17}) {
        RealFft fft(order);
        const int32_t n = fft.Length();
        EXPECT_EQ(RealFft::WorkLengthFor(order), fft.WorkLength());
        std::vector<float> x = RandomBlock(n, 200u + static_cast<uint32_t>(order));
        std::vector<float> y = x;
        std::vector<float> work(static_cast<size_t>(fft.WorkLength()));
        fft.Forward(y.data(), work.data());
        ExpectMatchesDft(x, y, n <= 4096 ? 1 : n / 256 + 1);
        fft.InverseDivided(y.data(), work.data());
        for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(y[i], x[i], 1e-5) << "n " << n << " sample " << i;
    }
    // Orders outside the range yield a work length of 0, whereas the constructor throws for the
    // same values.
    EXPECT_EQ(RealFft::WorkLengthFor(0), 0);
    EXPECT_EQ(RealFft::WorkLengthFor(RealFft::kMaxOrder + 1), 0);
}

TEST(RealFft, RefusesUnsupportedOrders) {
    EXPECT_THROW(RealFft(0), YException);
    EXPECT_THROW(RealFft(RealFft::kMaxOrder + 1), YException);
}

}  // namespace
