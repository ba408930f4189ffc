/*
 * Drives the pitch analysis with synthetic tones and checks its report, its availability flag and
 * the harmonics it extracts. LoadTone puts the audio into the generator's source, and
 * AnalyseSample then reads it from there, so the tone must be loaded before each call. Some cases
 * hold no expectation and only require that extreme input is survived. The last test covers the
 * custom sample and the two helpers that fit a waveform to the cycle length.
 */
#include "audio/generator/sample_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/generator/signal_generator.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

// Fills a mono analysis sample with a sine of amplitude 0.7, or with silence when the frequency is
// 0. The silent form serves the case where no pitch can be found.
void LoadTone(SignalGenerator& g, double frequency, int32_t frames, double rate = 48000) {
    AudioSample& s = g.Source.AnalysisSample;
    s.Create(1, rate, frames, false);
    for (int32_t i = 0; i < frames; ++i)
        s.Data(0)[i] = frequency > 0 ? static_cast<float>(0.7 * std::sin(2 * M_PI * frequency * i / rate)) : 0.0f;
}

TEST(SampleAnalysis, A440SineIsFoundAndNamed) {
    SignalGenerator g;
    LoadTone(g, 440, 96000);
    g.AnalyseSample();
    const std::string report = ToNative(g.Source.AnalysisReport);
    EXPECT_TRUE(g.Source.SampleAvailable) << report;
    // rfind with position 0 can only match at the start, so this is a prefix test. Only the first
    // digit of the pitch is fixed, which leaves room for a result slightly off 440.
    EXPECT_EQ(report.rfind("Sample was analyzed successfully.\nDetected pitch 4", 0), 0u) << report;
    EXPECT_NE(report.find("(A4 "), std::string::npos) << report;
    // p = 109 samples; the period taken runs to the next crossing of the same level.
    EXPECT_TRUE(report.find("length of a period 109 ") != std::string::npos ||
                report.find("length of a period 110 ") != std::string::npos)
        << report;
    EXPECT_EQ(g.Mode, 1);
    EXPECT_EQ(g.Source.AnalysedCycle.Frames(), kCycleLength);
    // The tone peaks at 0.7, yet its first magnitude exceeds 0.9, so magnitudes are not plain
    // input amplitudes.
    EXPECT_GT(g.Source.SampleMagnitudes[0], 0.9f);
    // The cycle is one period of a sine: the first partial dominates.
    EXPECT_LT(g.Source.SampleMagnitudes[2], 0.2f);
}

TEST(SampleAnalysis, FailuresReportAndMarkNothingAvailable) {
    struct Case {
        double frequency;
        int32_t frames;
        double averaging;
        const char* report;
    };
    // 8191 frames is one short of the 8192-sample cycle. The third case is a sound tone that fails
    // only through its averaging value of 0.1.
    for (const Case c : {Case{440, 8191, 1, "Sample was not loaded or is too short."},
                         Case{0, 20000, 1, "Unable to detect the sample pitch."},
                         Case{440, 20000, 0.1, "Unable to detect the sample pitch."}}) {
        SignalGenerator g;
        // Set to true first, so the final check proves that a failed analysis clears the flag and
        // does not just leave it unset.
        g.Source.SampleAvailable = true;
        g.Source.SampleAveraging = c.averaging;
        LoadTone(g, c.frequency, c.frames);
        g.AnalyseSample();
        EXPECT_EQ(ToNative(g.Source.AnalysisReport), c.report);
        EXPECT_FALSE(g.Source.SampleAvailable);
    }
    SignalGenerator odd;  // a rate no FFT size fits is brought within 2^5..2^16
    LoadTone(odd, 440, 20000, 1e9);
    odd.AnalyseSample();
    LoadTone(odd, 440, 20000, 2);
    odd.AnalyseSample();
    // Samples far outside -1..1 (a float file may hold anything) read nothing outside the sample.
    for (int32_t mode : {0, 1, 2}) {
        LoadTone(odd, 440, 48000);
        float* x = odd.Source.AnalysisSample.Data(0);
        // Every seventh sample is replaced, with the sign alternating as i turns odd and even, so
        // huge jumps in both directions reach each detection mode.
        for (int32_t i = 0; i < 48000; i += 7) x[i] = i % 2 ? -1e30f : 1e30f;
        odd.Source.DetectionMode = mode;
        odd.AnalyseSample();
    }
}

TEST(SampleAnalysis, AveragingAndLongPeriodsInQuickMode) {
    SignalGenerator g;
    // A fractional averaging value must work as well as a whole one.
    g.Source.SampleAveraging = 2.5;
    LoadTone(g, 440, 96000);
    g.AnalyseSample();
    EXPECT_TRUE(g.Source.SampleAvailable);
    EXPECT_NE(ToNative(g.Source.AnalysisReport).find("analyzed"), std::string::npos);
    SignalGenerator slow;  // 25 Hz at 480 kHz: periods of 19200 samples, longer than the cycle
    slow.Source.DetectionMode = 0;
    // 480000 / 25 = 19200 samples per period against a cycle of 8192, and 200000 frames hold just
    // over ten such periods.
    LoadTone(slow, 25, 200000, 480000);
    slow.AnalyseSample();
}

TEST(SampleAnalysis, CustomSampleAndCycleHelpers) {
    SignalGenerator g;
    AudioSample empty;
    EXPECT_THROW(g.SetCustomSample(empty), YException);
    AudioSample loud;
    loud.Create(1, 48000, 100, false);
    for (int32_t i = 0; i < 100; ++i) loud.Data(0)[i] = 2.0f;
    g.SetCustomSample(loud);
    EXPECT_TRUE(g.Modulators.CustomSampleAvailable);
    // SetCustomSample resizes the caller's own sample to the cycle length, so the argument is
    // changed by the call.
    EXPECT_EQ(loud.Frames(), kCycleLength);
    float peak = 0;
    for (float v : g.Modulators.CustomSample) peak = std::max(peak, std::fabs(v));
    EXPECT_FLOAT_EQ(peak, 1.0f);  // scaled to a peak of 1
    AudioSample quiet;
    quiet.Create(1, 48000, 100, false);
    for (int32_t i = 0; i < 100; ++i) quiet.Data(0)[i] = 0.5f;
    // Only peaks above 1 are scaled down. A quiet sample at 0.5 is not raised, so its level is
    // preserved.
    g.SetCustomSample(quiet);
    EXPECT_NEAR(g.Modulators.CustomSample[4096], 0.5f, 1e-4);  // kept
    g.ClearCustomSample();
    EXPECT_FALSE(g.Modulators.CustomSampleAvailable);

    std::vector<float> v(kCycleLength, 0.0f);
    v[0] = 1;
    v[1] = 3;
    // Works in place on the first two entries and spreads them over the cycle so that both ends
    // are hit: entry i becomes 1 + 2 * i / 8191, from 1 at the start to 3 at 8191.
    StretchCycleLinear(v.data(), 2);
    for (int32_t i = 0; i < kCycleLength; i += 511) ASSERT_NEAR(v[i], 1 + 2.0 * i / 8191, 1e-5) << i;
    EXPECT_EQ(v[8191], 3.0f);
    std::vector<float> period = {0, 1, 0, -1}, out(kCycleLength);
    // The step is 4 / 8192 source points per output sample, so output 2048 falls on point 1 and
    // 6144 on point 3. There the curve must pass through the given values exactly.
    ResampleCycleCubic(period.data(), 4, out.data(), 4.0 / 8192);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2048], 1.0f);
    EXPECT_EQ(out[6144], -1.0f);
}

}  // namespace
}  // namespace veltrane::audio
