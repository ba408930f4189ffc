/*
 * Tests the spectrogram from its parts up to whole images: the FFT size for a rate, the
 * logarithmic axis that turns bins into rows, the gradient that turns a level into a colour, and
 * then renders of tones, noise and silence. A render takes its range, levels and orientation from
 * SpectrogramSettings and shares the time columns out among tasks that the settings keep for later
 * renders. The thread count is global and counts when those tasks are made, so tests that depend
 * on it set it before the first Render and put it back through ThreadCount.
 */
#include "editors/display/spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "audio/buffer/audio_sample.h"
#include "graphics/bitmap/bitmap.h"
#include "tests/editors/display/display_fixtures.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using test_display::SameBitmaps;

// A grey ramp: one byte tells the level.
constexpr uint32_t kGreys[5] = {0x00000000, 0x40404040, 0x80808080, 0xC0C0C0C0, 0xFFFFFFFF};

void MakeToneSample(audio::AudioSample& sample, double rate, int32_t frames, const std::function<float(int32_t)>& value) {
    sample.Create(1, rate, frames, false);
    for (int32_t i = 0; i < frames; ++i) sample.Data(0)[i] = value(i);
}

float Sine(int32_t i, double hz, double rate) { return static_cast<float>(std::sin(2 * M_PI * hz * i / rate)); }

/// Restores the processor's thread count after a test that set one.
struct ThreadCount {
    explicit ThreadCount(int32_t n) { SetSpectrogramHardwareThreads(n); }
    ~ThreadCount() { SetSpectrogramHardwareThreads(0); }
};

void Levels(SpectrogramSettings& s, double minimum, double maximum) {
    s.minimumLevel = minimum;
    s.maximumLevel = maximum;
}

TEST(Spectrogram, FftSizeFollowsTheRateWithinItsLimits) {
    struct Case {
        double rate;
        int32_t size;
    };
    // The size is a power of two that grows with the rate. In proportion to 4096 at 48000, 44100
    // would need about 3763 and gets 4096, while 8000 would need about 683 and gets 512, so it is
    // neither always rounded up nor always down. Zero, negative and NaN rates get the smallest
    // size, 32, and huge ones the largest, 65536.
    const Case cases[] = {
        {48000, 4096},
        {44100, 4096},
        {96000, 8192},
        {22050, 2048},
        {8000, 512},
        {192000, 16384},
        {1e9, 65536},
        {0, 32},
        {-48000, 32},
        {std::numeric_limits<double>::quiet_NaN(), 32},
        {std::numeric_limits<double>::infinity(), 65536},
    };
    for (const Case& c : cases) EXPECT_EQ(SpectrogramFftSize(c.rate), c.size) << c.rate;
}

TEST(Spectrogram, FrequencyAxisAt48Kilohertz) {
    FrequencyAxisMap map;
    map.Configure(4096, 1024, 48000.0, 20.0, 20000.0);
    EXPECT_NEAR(48000.0 / map.fftSize, 11.72, 0.005);  // bin width
    EXPECT_FLOAT_EQ(map.rowFrequencies[0], 20.0f);
    EXPECT_NEAR(map.rowFrequencies[1023], 20000.0f, 0.01f);
    EXPECT_NEAR(map.rowsPerDecade, 1024 / 3.0, 1e-9);
    // Neighbouring rows differ by about 0.675 percent in frequency, so from about 1736 Hz on, a
    // step between rows is at least one bin of 11.72 Hz. Row 661 lies at 20 * 1000^(661/1023),
    // about 1736 Hz, which puts the change to wide rows at 662.
    EXPECT_EQ(map.firstWideRow, 662);
    EXPECT_EQ(map.binsNeeded, 151);
    EXPECT_GT(map.rowFrequencies[661], 1700.0f);
    EXPECT_LT(map.rowFrequencies[661], 1760.0f);
    EXPECT_EQ(map.magnitudes.Count(), 2048);
    // Another axis recomputes the positions even at the same size and rate.
    map.Configure(4096, 512, 48000.0, 20.0, 20000.0);
    EXPECT_EQ(map.rowPositions.Count(), 512);
    EXPECT_LT(map.firstWideRow, 662);
}

TEST(Spectrogram, PositionsStayInsideTheSpectrumForAnyRate) {
    for (const double rate : {8000.0, 2.0, 1.0, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        FrequencyAxisMap map;
        const int32_t n = SpectrogramFftSize(rate);
        map.Configure(n, 1024, rate, 20.0, 20000.0);
        for (int32_t i = 0; i < 1024; ++i) {
            // Positions serve as bin indexes, so they have to stay under n / 2 even where the axis
            // lies wholly above the spectrum: a rate of 2 ends at 1 Hz while the axis starts at
            // 20.
            ASSERT_GE(map.rowPositions[i], 0.0f) << rate;
            ASSERT_LT(map.rowPositions[i], n / 2) << rate;
        }
        std::vector<float> spectrum(static_cast<size_t>(n / 2), 1.0f), rows(1024);
        map.MapSpectrum(spectrum.data(), rows.data(), false, false);
    }
}

TEST(Spectrogram, MapSpectrumInterpolatesNarrowRowsAndPoolsWideOnes) {
    FrequencyAxisMap map;
    map.Configure(4096, 1024, 48000.0, 20.0, 20000.0);
    std::vector<float> spectrum(2048, 0.25f), rows(1024);
    for (const bool linear : {false, true}) {
        map.MapSpectrum(spectrum.data(), rows.data(), false, linear);
        // A flat spectrum has to stay flat in both kinds of row, because interpolation weights and
        // a mean each add up to 1.
        for (int32_t i = 0; i < 1024; ++i) ASSERT_NEAR(rows[i], 0.25f, 1e-5f) << i;
    }
    // One loud bin inside a wide row: the mean spreads it, the maximum keeps it.
    const int32_t row = 900;
    // A wide row takes the bins from the truncated position of the row before up to its own,
    // without the end. Row 900 is near 8.7 kHz and holds about five bins, so one bin of 1 gives a
    // mean of about 0.2.
    const int32_t begin = static_cast<int32_t>(map.rowPositions[row - 1]);
    const int32_t end = static_cast<int32_t>(map.rowPositions[row]);
    ASSERT_GE(end - begin, 2);
    std::fill(spectrum.begin(), spectrum.end(), 0.0f);
    spectrum[static_cast<size_t>(begin)] = 1.0f;
    map.MapSpectrum(spectrum.data(), rows.data(), false, true);
    EXPECT_FLOAT_EQ(rows[row], 1.0f / static_cast<float>(end - begin));
    map.MapSpectrum(spectrum.data(), rows.data(), true, true);
    EXPECT_FLOAT_EQ(rows[row], 1.0f);
    EXPECT_FLOAT_EQ(rows[row + 1], 0.0f);
}

TEST(Spectrogram, GradientColourRule) {
    struct Case {
        float value;
        uint32_t expected;
    };
    const uint32_t gradient[5] = {0x00000000, 0xFF143C78, 0xFFBE6E00, 0xFFFFBE00, 0xFFFFFFFF};
    // The five stops lie 0.2 apart and the last holds from 0.8 up. In the half-way case the red
    // byte is (190 * 128 + 20 * 127) >> 8 = 104, which is 0x68; the weights add up to 255, so FF
    // between FF and FF gives FE.
    const Case cases[] = {
        {0.0f, 0x00000000},
        {-3.0f, 0x00000000},
        {std::numeric_limits<float>::quiet_NaN(), 0x00000000},
        {0.2f, 0xFF143C78},
        {0.4f, 0xFFBE6E00},
        {0.6f, 0xFFFFBE00},
        {0.8f, 0xFFFFFFFF},
        {0.95f, 0xFFFFFFFF},
        {7.0f, 0xFFFFFFFF},
        // Half way from stop 1 to stop 2: t = 128, (upper 128 + lower 127) >> 8 per byte (alpha too).
        {0.3f, 0xFE68543B},
    };
    for (const Case& c : cases) EXPECT_EQ(SpectrogramGradientColour(gradient, c.value), c.expected) << c.value;
}

TEST(Spectrogram, RefusesAnEmptyBitmapAndClearsForAnEmptySample) {
    SpectrogramSettings settings;
    Levels(settings, -140, 0);
    audio::AudioSample sample;
    YBitmap empty;
    // The sample is empty too, so this also settles that the bitmap is checked first.
    test::ExpectYException([&] { settings.Render(sample, empty); }, "Bitmap is not initialized.", 0);
    YBitmap bitmap({8, 8});
    settings.Render(sample, bitmap);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(bitmap.Pixel(x, y), 0u);
    EXPECT_EQ(settings.TaskCount(), 0);  // no work, no tasks
}

TEST(Spectrogram, TaskCountFollowsTheThreadsAndTheColumns) {
    audio::AudioSample sample;
    MakeToneSample(sample, 48000, 4800, [](int32_t i) { return Sine(i, 440, 48000); });
    struct Case {
        int32_t threads, tasks;
    };
    // The task count is one less than the thread count, but at least 1. Each case needs new
    // settings, since tasks once made are kept.
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{8, 7}}) {
        const ThreadCount threads(c.threads);
        SpectrogramSettings settings;
        Levels(settings, -140, 0);
        YBitmap bitmap({20, 16});
        settings.Render(sample, bitmap);
        ASSERT_EQ(settings.TaskCount(), c.tasks);
        int32_t covered = 0;
        for (int32_t k = 0; k < c.tasks; ++k) {
            // Each task starts where the one before ended, so no column is left out or painted
            // twice.
            EXPECT_EQ(settings.Task(k).firstColumn, covered);
            covered = settings.Task(k).endColumn;
        }
        EXPECT_EQ(covered, 20);
    }
    // Three columns use three of seven tasks; a second render reuses the same tasks.
    const ThreadCount threads(8);
    SpectrogramSettings settings;
    Levels(settings, -140, 0);
    YBitmap narrow({3, 16});
    settings.Render(sample, narrow);
    const SpectrogramRenderer* first = &settings.Task(0);
    for (int32_t k = 0; k < 7; ++k) {
        EXPECT_EQ(settings.Task(k).firstColumn, k < 3 ? k : 0) << k;
        EXPECT_EQ(settings.Task(k).endColumn, k < 3 ? k + 1 : 0) << k;
    }
    SetSpectrogramHardwareThreads(2);
    settings.Render(sample, narrow);
    EXPECT_EQ(settings.TaskCount(), 7);
    EXPECT_EQ(&settings.Task(0), first);
}

/// The pixel row of the brightest pixel in a column of a grey-ramp render.
int32_t BrightestRow(const YBitmap& bitmap, int32_t x) {
    int32_t best = -1;
    uint32_t level = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        // Strictly greater keeps the upper of equal rows and leaves -1 for a column that is all 0.
        if ((bitmap.Pixel(x, y) & 0xFF) > level) {
            level = bitmap.Pixel(x, y) & 0xFF;
            best = y;
        }
    }
    return best;
}

TEST(Spectrogram, SineIsBrightestInItsRow) {
    for (const double rate : {48000.0, 44100.0, 96000.0, 22050.0}) {
        audio::AudioSample sample;
        MakeToneSample(sample, rate, static_cast<int32_t>(rate), [rate](int32_t i) { return Sine(i, 1000, rate); });
        SpectrogramSettings settings;
        std::copy(kGreys, kGreys + 5, settings.gradient);
        // With -100 to 40 the peak lands at (-6 + 100) / 140 = 0.67. With a top of 0 it would be
        // 0.94, inside the flat part from 0.8 up, where neighbouring rows look equally bright.
        Levels(settings, -100, 40);  // the peak (about -6 dB) stays below the top stop
        settings.firstFrame = 0;
        settings.lastFrame = sample.Frames() - 1;
        YBitmap bitmap({16, 1024});
        settings.Render(sample, bitmap);
        const int32_t row = static_cast<int32_t>(std::lround(1023 * std::log10(1000.0 / 20) / 3));  // 579
        for (const int32_t x : {4, 8, 12}) EXPECT_NEAR(1023 - BrightestRow(bitmap, x), row, 2) << rate << " " << x;
    }
}

TEST(Spectrogram, OneTaskAndEightPaintTheSameInBothOrientations) {
    audio::AudioSample sample;
    MakeToneSample(sample, 44100, 44100, [](int32_t i) {
        return 0.5f * Sine(i, 200 + i * 0.2, 44100) + (i > 20000 ? 0.3f * Sine(i, 5000, 44100) : 0.0f);
    });
    for (const uint8_t orientation : {uint8_t{0}, uint8_t{1}}) {
        YBitmap one({37, 29}), eight({37, 29});
        // Two threads give one task and eight give seven; neither 37 nor 29 columns divide evenly
        // by 7, so the shares differ in size.
        for (const int32_t threads : {2, 8}) {
            const ThreadCount count(threads);
            SpectrogramSettings settings;
            Levels(settings, -120, -10);
            settings.orientation = orientation;
            settings.firstFrame = -3000;  // the first columns reach before the sample
            settings.lastFrame = 47000;   // and the last ones after it
            settings.viewStart = 0.1;
            settings.viewEnd = 0.9;
            settings.Render(sample, threads == 2 ? one : eight);
        }
        EXPECT_TRUE(SameBitmaps(one, eight)) << int{orientation};
    }
}

TEST(Spectrogram, OrientationPutsTimeAlongTheRightAxis) {
    // Silence, then noise from the middle on: early columns show only the lowest colour.
    audio::AudioSample sample;
    uint32_t state = 1;
    MakeToneSample(sample, 48000, 96000, [&state](int32_t i) {
        // A fixed start value and unsigned wrap-around give the same noise in each run; the upper
        // 24 bits divided by 2^24 give 0 to below 1, then moved to -0.5 to 0.5.
        state = state * 1664525u + 1013904223u;
        return i < 48000 ? 0.0f : static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    });
    for (const uint8_t orientation : {uint8_t{0}, uint8_t{1}}) {
        SpectrogramSettings settings;
        Levels(settings, -140, 0);
        settings.orientation = orientation;
        settings.lastFrame = 95999;
        YBitmap bitmap({32, 32});
        settings.Render(sample, bitmap);
        // Time column c: x = c (orientation 0) or y = 31 - c (orientation 1).
        const auto pixel = [&](int32_t column, int32_t j) {
            return orientation == 0 ? bitmap.Pixel(column, 31 - j) : bitmap.Pixel(j, 31 - column);
        };
        for (int32_t j = 0; j < 32; ++j) {
            // Column 2 lies near frame 6200 and column 28 near 86700, both more than one FFT
            // length of 4096 from the start of the noise at 48000.
            EXPECT_EQ(pixel(2, j), settings.gradient[0]) << int{orientation} << " " << j;
            EXPECT_NE(pixel(28, j), settings.gradient[0]) << int{orientation} << " " << j;
        }
    }
}

TEST(Spectrogram, SingleColumnShowsTheFirstFrameAndEqualLevelsSpanOneDecibel) {
    audio::AudioSample sample;
    MakeToneSample(sample, 48000, 48000, [](int32_t i) { return i >= 10000 && i < 12000 ? Sine(i, 3000, 48000) : 0.0f; });
    SpectrogramSettings settings;
    Levels(settings, -140, 0);
    // This lies before both first frames tried below: with a single column the last frame has no
    // say.
    settings.lastFrame = 0;
    for (const int32_t first : {11000, 40000}) {
        settings.firstFrame = first;
        YBitmap bitmap({1, 64});
        settings.Render(sample, bitmap);
        int32_t lit = 0;
        for (int32_t y = 0; y < 64; ++y) lit += bitmap.Pixel(0, y) != settings.gradient[0];
        if (first == 11000) EXPECT_GT(lit, 0);
        else EXPECT_EQ(lit, 0);
    }
    settings.firstFrame = 0;
    settings.lastFrame = 47999;
    YBitmap equal({24, 24}), oneDecibel({24, 24});
    // Equal levels leave no span to divide by, so they have to count as a span of 1 dB.
    Levels(settings, -140, -140);
    settings.Render(sample, equal);
    Levels(settings, -140, -139);
    settings.Render(sample, oneDecibel);
    EXPECT_TRUE(SameBitmaps(equal, oneDecibel));
}

TEST(Spectrogram, RatesFromDamagedFilesRenderSafely) {
    for (const double rate : {8000.0, 1.0, 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1e12}) {
        audio::AudioSample sample;
        MakeToneSample(sample, 48000, 5000, [](int32_t i) { return Sine(i, 700, 48000); });
        // Set after the data is made, so only the rate is bad; at 1e12 the FFT size has to stop at
        // 65536.
        sample.SetSampleRate(rate);
        SpectrogramSettings settings;
        Levels(settings, -140, 0);
        YBitmap bitmap({12, 40});
        settings.Render(sample, bitmap);
        EXPECT_LE(settings.Task(0).plan.Size(), 65536) << rate;
    }
}

}  // namespace
}  // namespace veltrane::editors
