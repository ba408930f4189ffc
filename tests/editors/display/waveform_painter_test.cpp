/*
 * Tests the waveform painter pixel by pixel on transparent bitmaps, where a pixel other than 0 has
 * been drawn. A frame's value goes through the chosen scale, then the range from minimum to
 * maximum is spread over the bitmap with the maximum at row 0, or at x = 0 when vertical. Ranges
 * with few frames for the length come out as anti-aliased lines, longer ones as joined bars, one
 * per pixel. The signals are simple enough for their rows to be worked out by hand.
 */
#include "editors/display/waveform_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "audio/buffer/audio_sample.h"
#include "graphics/bitmap/bitmap.h"
#include "tests/editors/display/display_fixtures.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using test_display::SameBitmaps;
using test_display::Transparent;

constexpr uint32_t kEven = 0xFF204060, kOdd = 0xFF80A0C0;

void MakeSample(audio::AudioSample& sample, int32_t channels, int32_t frames, const std::function<float(int32_t)>& value) {
    sample.Create(channels, 48000.0, frames, false);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i) sample.Data(c)[i] = value(i);
}

TEST(WaveformPainter, ScalesFollowTheirFormulas) {
    struct Case {
        int32_t scale;
        float x;
        double expected;
    };
    // Scale 1 is the absolute value and 2 the square. Scale 3 is 1 + dB / 80: 0.1 is -20 dB and
    // gives 0.75, and 1e-4 or less gives 0. Scale 4 is 1 + dB / 120 with a floor of 1e-6: 0.001 is
    // -60 dB and gives 0.5. Numbers 0 and 7 leave the value as it is.
    const Case cases[] = {
        {0, -0.5f, -0.5},   {7, -0.5f, -0.5}, {1, -0.5f, 0.5},  {2, -0.5f, 0.25},   {3, 1.0f, 1.0},  {3, -0.1f, 0.75},
        {3, 9.99e-5f, 0.0}, {3, 1e-4f, 0.0},  {4, 0.001f, 0.5}, {4, -9.9e-7f, 0.0}, {4, 1e-6f, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(ApplyWaveformScale(c.scale, c.x), c.expected, 1e-6) << c.scale << " " << c.x;
    // Just above the floor the formula is used, not the floor's 0.
    EXPECT_LT(ApplyWaveformScale(3, 1.1e-4f), 0.02);
    EXPECT_GT(ApplyWaveformScale(3, 1.1e-4f), 0.0);
}

TEST(WaveformPainter, RefusesAnEmptyBitmapAndIgnoresAnEmptySample) {
    audio::AudioSample sample;
    MakeSample(sample, 1, 10, [](int32_t) { return 0.5f; });
    YBitmap empty;
    test::ExpectYException([&] { PaintWaveform(sample, empty, false, 0, 9, -1, 1, kEven, kOdd, 0); },
                           "Bitmap is not initialized.", 0);
    audio::AudioSample silent;
    YBitmap bitmap = Transparent(40, 20);
    PaintWaveform(silent, bitmap, false, 0, 100, -1, 1, kEven, kOdd, 0);
    EXPECT_TRUE(SameBitmaps(bitmap, Transparent(40, 20)));
}

TEST(WaveformPainter, BarsFromAsManyFramesAsPixels) {
    // An alternating +-0.5 signal in a half-transparent colour. Every bar pixel ends with alpha
    // 240 or more and each bar reaches the zero row; anti-aliased lines leave fainter pixels.
    audio::AudioSample sample;
    MakeSample(sample, 1, 2000, [](int32_t i) { return i % 2 ? -0.5f : 0.5f; });
    // The number is the last frame, so 399 means 400 frames on 400 columns and still gives lines;
    // bars begin when last minus first reaches the width, at 400.
    for (const int32_t n : {100, 399, 400, 1000}) {
        YBitmap bitmap = Transparent(400, 100);
        PaintWaveform(sample, bitmap, false, 0, n, -1, 1, 0x80204060, kOdd, 0);
        int32_t faint = 0, columnsWithBars = 0;
        for (int32_t x = 0; x < 400; ++x) {
            for (int32_t y = 0; y < 100; ++y) faint += bitmap.Pixel(x, y) != 0 && bitmap.Pixel(x, y) >> 24 < 240;
            // On 100 rows, 0.5 falls on row 25, 0 on row 50 and -0.5 on row 75.
            columnsWithBars += bitmap.Pixel(x, 50) != 0 && (bitmap.Pixel(x, 25) != 0 || bitmap.Pixel(x, 75) != 0);
        }
        if (n >= 400) {
            EXPECT_EQ(faint, 0) << n;
            EXPECT_EQ(columnsWithBars, 400) << n;
            EXPECT_EQ(bitmap.Pixel(200, 24) | bitmap.Pixel(200, 76), 0u);
        } else {
            EXPECT_GT(faint, 100) << n;
        }
    }
}

TEST(WaveformPainter, OneFrameDrawsAStraightLineAcrossTheLength) {
    audio::AudioSample sample;
    MakeSample(sample, 1, 10, [](int32_t i) { return i == 3 ? 0.5f : -1.0f; });
    YBitmap bitmap = Transparent(40, 20);
    // The line belongs on row (1 - 0.5) / 2 * 20 = 5; the other frames hold -1, so reading a wrong
    // one would show at the bottom.
    PaintWaveform(sample, bitmap, false, 3, 3, -1, 1, kEven, kOdd, 0);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x) EXPECT_EQ(bitmap.Pixel(x, y), y == 5 ? kEven : 0u) << x << "," << y;
    YBitmap tall = Transparent(20, 40);
    PaintWaveform(sample, tall, true, 3, 3, -1, 1, kEven, kOdd, 0);
    for (int32_t y = 0; y < 40; ++y) EXPECT_EQ(tall.Pixel(5, y), kEven) << y;
}

TEST(WaveformPainter, BarsJoinAndOverlappingChannelsAverage) {
    audio::AudioSample sample;
    MakeSample(sample, 2, 400, [](int32_t) { return 0.5f; });
    YBitmap bitmap = Transparent(100, 40);
    PaintWaveform(sample, bitmap, false, 0, 399, -1, 1, kEven, kOdd, 0);
    // The first bar reaches the zero level (row 20), the others are the one row of 0.5.
    const uint32_t mean = 0xFF507090;
    // The two colours average byte by byte: 0x20 and 0x80 give 0x50. The value 0.5 lies on row 10
    // of 40.
    for (int32_t y = 0; y < 40; ++y) {
        EXPECT_EQ(bitmap.Pixel(0, y), y >= 10 && y <= 20 ? mean : 0u) << y;
        EXPECT_EQ(bitmap.Pixel(50, y), y == 10 ? mean : 0u) << y;
    }
    // Half-transparent colours: the first channel's weight is its alpha, raised to 240.
    YBitmap faint = Transparent(100, 40);
    MakeSample(sample, 1, 400, [](int32_t) { return 0.5f; });
    PaintWaveform(sample, faint, false, 0, 399, -1, 1, 0x40204060, kOdd, 0);
    EXPECT_EQ(faint.Pixel(50, 10), 0xF0204060u);
}

TEST(WaveformPainter, DecibelBarsReachTheTopAndQuietOnesStayAtTheBottom) {
    audio::AudioSample sample;
    // One period is 48 frames and a column covers about 120, so each column holds both a peak of 1
    // and a value near 0.
    MakeSample(sample, 1, 48000, [](int32_t i) { return static_cast<float>(std::sin(i * 2 * M_PI / 48)); });
    YBitmap bitmap = Transparent(400, 50);
    PaintWaveform(sample, bitmap, false, 0, 47999, 0, 1, kEven, kOdd, 3);
    for (int32_t x = 0; x < 400; ++x) {
        EXPECT_NE(bitmap.Pixel(x, 0), 0u) << x;
        EXPECT_NE(bitmap.Pixel(x, 49), 0u) << x;
    }
    // The peak of 5e-5 is below the scale's floor of 1e-4, so the whole signal counts as 0 and
    // stays in the last row.
    MakeSample(sample, 1, 48000, [](int32_t i) { return static_cast<float>(5e-5 * std::sin(i * 2 * M_PI / 48)); });
    YBitmap quiet = Transparent(400, 50);
    PaintWaveform(sample, quiet, false, 0, 47999, 0, 1, kEven, kOdd, 3);
    for (int32_t x = 0; x < 400; ++x) {
        EXPECT_NE(quiet.Pixel(x, 49), 0u) << x;
        EXPECT_EQ(quiet.Pixel(x, 48), 0u) << x;
    }
}

TEST(WaveformPainter, VerticalPolylineSpansTheHeightFromTheBottom) {
    audio::AudioSample sample;
    MakeSample(sample, 1, 100, [](int32_t i) { return -0.9f + 1.8f * static_cast<float>(i) / 99; });
    YBitmap bitmap = Transparent(50, 400);
    PaintWaveform(sample, bitmap, true, 0, 99, -1, 1, kEven, kOdd, 0);
    // Frame 0 (-0.9, x = 47) lies at the bottom, frame 99 (0.9, x = 2) at the top.
    EXPECT_NE(bitmap.Pixel(46, 399) | bitmap.Pixel(47, 399), 0u);
    EXPECT_NE(bitmap.Pixel(2, 0), 0u);
    // Only the end of the line, at low x, may touch the top row; a time axis running downwards
    // would put frame 0 here and fail.
    for (int32_t x = 10; x < 50; ++x) EXPECT_EQ(bitmap.Pixel(x, 0), 0u) << x;
    for (int32_t y = 0; y < 400; y += 20) {
        int32_t drawn = 0;
        for (int32_t x = 0; x < 50; ++x) drawn += bitmap.Pixel(x, y) != 0;
        EXPECT_GT(drawn, 0) << y;
    }
}

TEST(WaveformPainter, FrameRangeIsHeldWithinTheSample) {
    audio::AudioSample sample;
    MakeSample(sample, 1, 1000, [](int32_t i) { return static_cast<float>(std::sin(i * 0.05)); });
    for (const bool vertical : {false, true}) {
        YBitmap exact = Transparent(64, 64), wide = Transparent(64, 64);
        PaintWaveform(sample, exact, vertical, 0, 999, -1, 1, kEven, kOdd, 0);
        // Both ends lie outside the 1000 frames and have to be cut to 0 and 999.
        PaintWaveform(sample, wide, vertical, -500, 2000000000, -1, 1, kEven, kOdd, 0);
        EXPECT_TRUE(SameBitmaps(exact, wide));
    }
    // Nothing to show and no values that fit no pixel: nothing breaks.
    YBitmap bitmap = Transparent(64, 64);
    // A reversed frame range, then an empty value range on the bar path and on the line path with
    // scale 4. Equal limits leave no span to divide by; the calls only have to return.
    PaintWaveform(sample, bitmap, false, 900, 100, -1, 1, kEven, kOdd, 0);
    PaintWaveform(sample, bitmap, false, 0, 999, 1, 1, kEven, kOdd, 0);
    PaintWaveform(sample, bitmap, true, 0, 20, 1, 1, kEven, kOdd, 4);
}

}  // namespace
}  // namespace veltrane::editors
