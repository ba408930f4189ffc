#include "audio/dsp/smoother.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane;

namespace veltrane::audio {
namespace {

TEST(Smoother, ConfigureBuildsTheNormalisedGaussian) {
    Smoother s(1);
    ASSERT_EQ(s.Radius(), 1);
    const double total = 1 + 2 * std::exp(-4.0);
    EXPECT_NEAR(s.KernelTotal(), total, 1e-7);
    EXPECT_NEAR(s.Kernel()[0], std::exp(-4.0) / total, 1e-7);
    EXPECT_NEAR(s.Kernel()[1], 1 / total, 1e-7);
    EXPECT_NEAR(s.Kernel()[2], std::exp(-4.0) / total, 1e-7);

    s.Configure(2.5, 0.5);  // R 3, the left half blended half way to 1, mirrored
    ASSERT_EQ(s.Radius(), 3);
    double sum = 0;
    for (int32_t i = 0; i < 7; ++i) sum += s.Kernel()[i];
    EXPECT_NEAR(sum, 1.0, 1e-6);
    for (int32_t j = 1; j <= 3; ++j) {
        const double x = 2.0 * j / 2.5;
        EXPECT_NEAR(s.Kernel()[3 - j] * s.KernelTotal(), std::exp(-x * x) * 0.5 + 0.5, 1e-6);
        EXPECT_EQ(s.Kernel()[3 - j], s.Kernel()[3 + j]);
    }
}

TEST(Smoother, PrepareConvolutionSizesAndTransformsOnce) {
    Smoother s(256);
    EXPECT_EQ(s.PrepareConvolution(8192, false), 8192 + 512);
    EXPECT_EQ(s.PreparedFftSize(), 0);
    EXPECT_EQ(s.PrepareConvolution(8192, true), 16384);
    EXPECT_EQ(s.PreparedFftSize(), 16384);
    // The spectrum is the kernel's: bin 0 is the sum of the taps (1 after normalisation).
    EXPECT_NEAR(s.KernelSpectrum()[0], 1.0, 1e-5);
    const float* first = s.KernelSpectrum();
    const float marker = s.KernelSpectrum()[5];
    EXPECT_EQ(s.PrepareConvolution(8192, true), 16384);  // no second transform, same block
    EXPECT_EQ(s.KernelSpectrum(), first);
    EXPECT_EQ(s.KernelSpectrum()[5], marker);
    s.Configure(100, 0);  // a new kernel asks for a new spectrum
    EXPECT_EQ(s.PreparedFftSize(), 0);
    EXPECT_EQ(s.PrepareConvolution(8192, true), 8192 + 256 > 8192 ? 16384 : 8192);
}

TEST(Smoother, WidthsOutsideTheRangeSmoothNothing) {
    for (double width : {0.0, -3.0, double(NAN), 1e30}) {
        Smoother s;
        s.Configure(width, 0);
        EXPECT_EQ(s.Radius(), 0) << width;
    }
}

}  // namespace
}  // namespace veltrane::audio
