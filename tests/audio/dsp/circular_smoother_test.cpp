/*
 * Checks smoothing of a periodic signal with a kernel of 2R + 1 taps. PadCircular first lays the
 * period out with its neighbours wrapped around it, then FilterDirect or FilterFft turns that work
 * buffer into one smoothed period. Both passes are compared with a plain double-precision sum over
 * wrapped indices. The helper builds the kernel spectrum that the FFT pass needs, so the tests do
 * not depend on the smoother's owner.
 */
#include "audio/dsp/circular_smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace veltrane;

namespace {

using veltrane::kernels::RealFft;

// A smoother with the given taps, its FFT set up for `total` the way the owner does it.
audio::CircularSmoother Smoother(std::vector<float> taps, int32_t total) {
    // The total has to be a power of two: the plan is built for the next power at or above it,
    // while the spectrum buffer holds just total values. For 12 the plan would have 16 points and
    // Forward would run past the buffer.
    audio::CircularSmoother s;
    // The radius is taken before the taps are moved away, as the parameter's size cannot be relied
    // on afterwards. Five taps give radius 2.
    s.radius = static_cast<int32_t>(taps.size() / 2);
    s.taps = std::move(taps);
    int32_t order = 0;
    while ((1 << order) < total) ++order;
    s.fft.setup = std::make_unique<RealFft>(order);
    s.fft.length = total;
    s.fft.gain = 1.0f / static_cast<float>(total);
    s.fft.workBytes = static_cast<int32_t>(sizeof(float)) * s.fft.setup->WorkLength();
    // The taps fill the start of the buffer and zeros the rest, so the transform is that of the
    // kernel padded to the full FFT length.
    s.kernelSpectrum.assign(static_cast<size_t>(total), 0.0f);
    std::copy(s.taps.begin(), s.taps.end(), s.kernelSpectrum.begin());
    std::vector<float> work(static_cast<size_t>(s.fft.setup->WorkLength()));
    s.fft.setup->Forward(s.kernelSpectrum.data(), work.data());
    return s;
}

TEST(CircularSmoother, PadsThePeriodCircularly) {
    audio::CircularSmoother s;
    s.radius = 2;
    const float period[] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<float> work(12);
    s.PadCircular(period, work.data(), 8, 12);
    // The length is 8 + 2 * 2: the period's last two samples come first and its first two come
    // last.
    EXPECT_EQ(work, (std::vector<float>{7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2}));

    // Beyond 2n + R, and with a radius longer than the period, the padding keeps wrapping.
    s.radius = 5;
    const float shortPeriod[] = {1, 2, 3};
    std::vector<float> longWork(16);
    s.PadCircular(shortPeriod, longWork.data(), 3, 16);
    // The remainder of a negative number is negative in C++, so 3 is added before the second
    // remainder. For j = 0, -5 % 3 is -2, which becomes index 1.
    for (int32_t j = 0; j < 16; ++j) EXPECT_EQ(longWork[j], shortPeriod[((j - 5) % 3 + 3) % 3]) << j;
}

TEST(CircularSmoother, DirectAndFftPassesAgreeForSymmetricKernels) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-1, 1);
    // The cases need FFT lengths of 16, 16, 512 and 1024. All kernels are symmetric, so it makes
    // no difference whether a pass applies the taps forwards or reversed.
    const struct {
        std::vector<float> taps;
        int32_t n;
    } cases[] = {
        {{0, 0, 1, 0, 0}, 8},
        {{0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, 8},
        {std::vector<float>(63, 1.0f / 63), 200},
        {{0.25f, 0.5f, 0.25f}, 1000},
    };
    for (const auto& c : cases) {
        const int32_t radius = static_cast<int32_t>(c.taps.size() / 2);
        int32_t total = 1;
        while (total < c.n + 2 * radius) total *= 2;
        audio::CircularSmoother s = Smoother(c.taps, total);
        std::vector<float> period(static_cast<size_t>(c.n));
        for (float& x : period) x = uniform(random);

        std::vector<float> work(static_cast<size_t>(total)), direct(period.size()), viaFft(period.size());
        // The direct pass reads only n + 2R samples. The FFT pass transforms the whole buffer, so
        // it is padded again, this time up to total.
        s.PadCircular(period.data(), work.data(), c.n, c.n + 2 * radius);
        s.FilterDirect(direct.data(), work.data(), c.n);
        s.PadCircular(period.data(), work.data(), c.n, total);
        s.FilterFft(viaFft.data(), work.data(), c.n, total);
        for (int32_t k = 0; k < c.n; ++k) {
            double expected = 0;
            for (int32_t j = -radius; j <= radius; ++j)
                expected += c.taps[j + radius] * period[((k + j) % c.n + c.n) % c.n];
            // The FFT pass gets a wider tolerance, as its two transforms in single precision add
            // rounding errors.
            ASSERT_NEAR(direct[k], expected, 1e-5) << "n " << c.n << " k " << k;
            ASSERT_NEAR(viaFft[k], expected, 1e-4) << "n " << c.n << " k " << k;
        }
    }
}

TEST(CircularSmoother, IdentityKernelReturnsThePeriod) {
    audio::CircularSmoother s = Smoother({0, 0, 1, 0, 0}, 16);
    const float period[] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<float> work(16), out(8);
    s.PadCircular(period, work.data(), 8, 12);
    s.FilterDirect(out.data(), work.data(), 8);
    for (int32_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(out[k], period[k]);
    // Five taps of 0.2: out[0] is the mean of period[6], period[7], period[0], period[1], period[2].
    audio::CircularSmoother mean = Smoother({0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, 16);
    // The work buffer from above is used again, which is valid because this kernel also has radius
    // 2. The expected mean is 21 / 5 = 4.2.
    mean.FilterDirect(out.data(), work.data(), 8);
    EXPECT_NEAR(out[0], (7 + 8 + 1 + 2 + 3) / 5.0, 1e-6);
}

}  // namespace
