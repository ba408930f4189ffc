/*
 * Checks pitch tracking at three levels: the search range that Configure derives, the one-shot
 * autocorrelation estimate, and a whole tracker fed a long signal. The tones come from a single
 * sine generator. A result of -1 means that no pitch was found, both right after configuration and
 * on silence.
 */
#include "audio/analysis/pitch_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/dsp/fft_setup.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

std::vector<float> Tone(double frequency, double rate, int32_t n) {
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) x[i] = static_cast<float>(0.8 * std::sin(2 * M_PI * frequency * i / rate));
    return x;
}

TEST(PitchTracker, ConfigureSetsTheSearchRange) {
    PitchTrackerState s;
    s.Configure(0.5, 48000, 4096);
    // A bin is 48000 / 4096 = 11.72 Hz wide, so bins 1 to 86 reach from about 12 to 1008 Hz.
    EXPECT_EQ(s.lowestBin, 1);
    EXPECT_EQ(s.highestBin, 86);
    EXPECT_EQ(s.overlapSamples, 2048);
    // With half of the block overlapping, the hop is 2048 samples and the phase of bin 1 moves on
    // by 2 pi * 2048 / 4096 = pi per hop.
    EXPECT_DOUBLE_EQ(s.phaseAdvance, M_PI);
    EXPECT_EQ(s.magnitudes.Count(), 2048);
    EXPECT_EQ(s.frequency, -1);
}

TEST(PitchTracker, AutocorrelationFindsThePeriod) {
    FftSetup plan;
    const std::vector<float> x = Tone(480, 48000, 1024);  // a period of 100 samples
    int32_t bin = 0;
    EXPECT_EQ(EstimatePeriodByAutocorrelation(1024, x.data(), bin, plan), 100);
    // 1024 samples hold 10.24 periods of 100 samples, hence bin 10.
    EXPECT_EQ(bin, 10);
    const std::vector<float> silence(1024, 0.0f);
    EXPECT_EQ(EstimatePeriodByAutocorrelation(1024, silence.data(), bin, plan), -1);
    EXPECT_EQ(bin, -1);
}

TEST(PitchTracker, TracksSteadyTones) {
    for (double frequency : {110.0, 440.0, 700.0}) {
        PitchTracker tracker;
        tracker.SetBlockSize(4096);
        tracker.state.Configure(0.5, 48000, 4096);
        tracker.Reset();
        const std::vector<float> x = Tone(frequency, 48000, 48000);
        tracker.Process(x.data(), 48000);
        // The tolerance is much finer than a bin: 440 Hz lies 5.3 Hz from the centre of bin 38, so
        // naming the nearest bin would fail.
        EXPECT_NEAR(tracker.state.frequency, frequency, 1.0) << frequency;
    }
    PitchTracker quiet;
    quiet.SetBlockSize(4096);
    quiet.state.Configure(0.5, 48000, 4096);
    quiet.Reset();
    const std::vector<float> silence(20000, 0.0f);
    quiet.Process(silence.data(), 20000);
    EXPECT_EQ(quiet.state.frequency, -1);
}

}  // namespace
}  // namespace veltrane::audio
