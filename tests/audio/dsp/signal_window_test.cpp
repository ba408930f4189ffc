/*
 * Checks the coefficients of the window shapes against known values, mostly at short lengths where
 * they can be worked out by hand. Generate fills the coefficients together with their sum and
 * energy, while Ensure does so only when the type or length differs from what is there. The
 * remaining tests cover the Kaiser helpers, the complementary form and a type that does not exist.
 */
#include "audio/dsp/signal_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/exception.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

using Floats = std::vector<float>;

Floats Window(int32_t n, SignalWindowType type, bool complementary = false, double attenuation = 0) {
    SignalWindow w;
    // The attenuation has to be set before Generate, which computes the coefficients of a Kaiser
    // window from it.
    w.kaiserAttenuation = attenuation;
    w.Generate(n, type, complementary);
    return Floats(w.coefficients.Items(), w.coefficients.Items() + w.coefficients.Count());
}

void ExpectWindowNear(const Floats& actual, const Floats& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "index " << i;
}

TEST(SignalWindow, ShortWindows) {
    for (int type = 0; type <= 8; ++type)  // length 1 is one for every type
        EXPECT_EQ(Window(1, static_cast<SignalWindowType>(type)), Floats({1})) << "type " << type;
    // Both points of a two-point window are end points, where these shapes are zero. The window
    // would silence everything, so ones are expected instead.
    for (auto type : {SignalWindowType::Hann, SignalWindowType::Blackman, SignalWindowType::Bartlett})
        EXPECT_EQ(Window(2, type), Floats({1, 1}));
    EXPECT_EQ(Window(3, SignalWindowType::Hann), Floats({0, 1, 0}));
    EXPECT_EQ(Window(3, SignalWindowType::Bartlett), Floats({0, 1, 0}));
    // The ends are sin(1) / 1 = 0.841471, so this shape does not fall to zero.
    ExpectWindowNear(Window(3, SignalWindowType::Sinc), {0.841471f, 1, 0.841471f}, 1e-6);
    ExpectWindowNear(Window(3, SignalWindowType::Hamming), {0.07672f, 1, 0.07672f}, 1e-6);
    ExpectWindowNear(Window(3, SignalWindowType::Sine), {0, 1, 0}, 1e-7);
    EXPECT_TRUE(Window(0, SignalWindowType::Hann).empty());
}

TEST(SignalWindow, GaussianEndsAndKaiserBeta) {
    for (int32_t n : {2, 5, 64}) {
        // The ends are exp(-2.5 * 2.5 / 2) at every length, about 0.044.
        const Floats g = Window(n, SignalWindowType::Gaussian);
        EXPECT_NEAR(g.front(), std::exp(-3.125), 1e-7);
        EXPECT_NEAR(g.back(), std::exp(-3.125), 1e-7);
        EXPECT_NEAR(std::exp(-3.125), 0.0439, 1e-4);
    }
    // 0.1102 * (170 - 8.7) = 17.77526. An attenuation of 19 gives beta 0, and with it a window of
    // ones.
    EXPECT_NEAR(KaiserBeta(170), 17.77526, 1e-9);
    EXPECT_EQ(KaiserBeta(19), 0.0);
    EXPECT_EQ(Window(16, SignalWindowType::Kaiser, false, 19), Floats(16, 1.0f));
    // Centred on L / 2: the peak is at index 8 of 16 and index 0 is the only one at the rim.
    const Floats k = Window(16, SignalWindowType::Kaiser, false, 170);
    EXPECT_FLOAT_EQ(k[8], 1.0f);
    EXPECT_NEAR(k[0], 1 / BesselI0(17.77526), 1e-12);
    // Indices 4 and 12 lie equally far from the peak at 8. The partner of index 0 would be 16, one
    // past the end.
    EXPECT_NEAR(k[4], k[12], 1e-7);
    EXPECT_NEAR(BesselI0(0), 1.0, 0);
    EXPECT_NEAR(BesselI0(1), 1.2660658777520082, 1e-8);
}

TEST(SignalWindow, ComplementaryHannAndSums) {
    ExpectWindowNear(Window(4, SignalWindowType::Hann), {0, 0.75f, 0.75f, 0}, 1e-7);
    // Values half a window apart add up to 1, as overlapping blocks need: 0.25 + 0.75 and 1 + 0.
    // Only the first half differs from the plain window.
    ExpectWindowNear(Window(4, SignalWindowType::Hann, true), {0.25f, 1, 0.75f, 0}, 1e-7);
    SignalWindow w;
    w.Generate(4, SignalWindowType::Hann, true);
    EXPECT_NEAR(w.sum, 2.0f, 1e-6);
    EXPECT_NEAR(w.energy, 0.0625f + 1 + 0.5625f, 1e-6);
}

TEST(SignalWindow, UnknownTypeThrowsBeforeAnythingChanges) {
    SignalWindow w;
    w.Generate(8, SignalWindowType::Hann, false);
    const Floats before(w.coefficients.Items(), w.coefficients.Items() + 8);
    try {
        // Type 8 is the last valid one. The type has to be checked before length, type or
        // coefficients are touched, so that the old window stays usable after the exception.
        w.Generate(16, static_cast<SignalWindowType>(9), false);
        FAIL() << "type 9 was accepted";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Unknown signal window type."));
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_EQ(w.length, 8);
    EXPECT_EQ(w.type, SignalWindowType::Hann);
    EXPECT_EQ(Floats(w.coefficients.Items(), w.coefficients.Items() + 8), before);
}

TEST(SignalWindow, EnsureRegeneratesOnlyOnAChangeOfTypeOrLength) {
    SignalWindow w;
    w.Ensure(8, SignalWindowType::Hann, false);
    w.coefficients[0] = 42;  // a marker that survives an Ensure that does nothing
    // The complementary flag differs from the first call, yet nothing is regenerated. To change
    // only that flag, Generate has to be called directly.
    w.Ensure(8, SignalWindowType::Hann, true);
    EXPECT_EQ(w.coefficients[0], 42);
    w.Ensure(8, SignalWindowType::Bartlett, false);
    EXPECT_EQ(w.coefficients[0], 0);
}

}  // namespace
}  // namespace veltrane::audio
