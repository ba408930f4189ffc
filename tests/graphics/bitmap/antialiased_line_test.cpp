#include <gtest/gtest.h>

#include "graphics/bitmap/average_blend.h"
#include "graphics/bitmap/bitmap.h"

using namespace veltrane;

namespace {

constexpr uint32_t kColour = 0xFF102030;

YBitmap Transparent(int32_t width, int32_t height) {
    YBitmap bitmap({width, height});
    bitmap.Fill(0);
    return bitmap;
}

uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

TEST(AverageBlend, FollowsTheWeightRule) {
    struct Case {
        uint32_t pixel, colour, weight, expected;
    };
    const Case cases[] = {
        {0x00FFFFFF, 0x80102030, 77, 0x4D102030},   // transparent: the colour at the weight's alpha
        {0xC0804020, 0xFF204060, 255, 0xC0504040},  // full weight: each byte the mean
        {0xC0804020, 0xFF204060, 0, 0xC0804020},    // no weight: unchanged
        {0xC0804020, 0xFF204060, 100, 0xC06C3F2C},  // (d (255 - w) + mean w) >> 8
    };
    for (const Case& c : cases) {
        uint32_t pixel = c.pixel;
        BlendAveraged(pixel, c.colour, c.weight);
        EXPECT_EQ(pixel, c.expected) << std::hex << c.pixel << " " << c.weight;
    }
    uint32_t pixel = 0x10FFFFFF;
    RaiseAlpha(pixel, 240);
    EXPECT_EQ(pixel, 0xF0FFFFFFu);
    RaiseAlpha(pixel, 16);
    EXPECT_EQ(pixel, 0xF0FFFFFFu);
}

TEST(AntialiasedLine, StraightLinesCoverTheirPixelsFully) {
    struct Case {
        YPixelPoint from, to;
        int32_t dx, dy;  // direction of the walk from `from`
    };
    for (const Case& c : {Case{{2, 5}, {12, 5}, 1, 0}, Case{{5, 12}, {5, 2}, 0, -1}, Case{{2, 2}, {9, 9}, 1, 1},
                          Case{{9, 2}, {2, 9}, -1, 1}}) {
        YBitmap bitmap = Transparent(16, 16);
        bitmap.DrawAntialiasedLine(c.from, c.to, {kColour, 240});
        int32_t drawn = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) drawn += bitmap.Pixel(x, y) != 0;
        EXPECT_EQ(drawn, 11 - 3 * (c.dx != 0 && c.dy != 0));  // ten steps, or seven on the diagonals
        for (int32_t i = 0, x = c.from.x, y = c.from.y; i < drawn; ++i, x += c.dx, y += c.dy)
            EXPECT_EQ(bitmap.Pixel(x, y), kColour) << x << "," << y;
    }
}

TEST(AntialiasedLine, ShallowStepsShareTheirCoverageTowardsTheLine) {
    // (0, 1) to (8, 3) and its mirror (0, 4) to (8, 2): at x = 1 the ideal line is a quarter
    // pixel off the walk, at x = 2 half way between two pixels.
    for (const bool up : {false, true}) {
        YBitmap bitmap = Transparent(10, 6);
        const int32_t y0 = up ? 4 : 1, s = up ? -1 : 1;
        bitmap.DrawAntialiasedLine({0, y0}, {8, y0 + 2 * s}, {kColour, 240});
        EXPECT_EQ(bitmap.Pixel(1, y0), 0xBF102030u);      // weight (256 * 191) >> 8
        EXPECT_EQ(bitmap.Pixel(1, y0 + s), 0x40102030u);  // weight 64, alpha (241 * 64) >> 8 below it
        EXPECT_EQ(bitmap.Pixel(1, y0 - s), 0u);
        EXPECT_EQ(bitmap.Pixel(2, y0 + s), 0x7F102030u);  // the walk has stepped: 127
        EXPECT_EQ(bitmap.Pixel(2, y0), 0x80102030u);      // and the pixel it left: 128
        EXPECT_EQ(bitmap.Pixel(8, y0 + 2 * s), kColour);  // the end point at full weight
    }
}

TEST(AntialiasedLine, StrengthRaisesAlphaAndTheEndPointGetsItWhole) {
    YBitmap bitmap = Transparent(8, 3);
    bitmap.DrawAntialiasedLine({0, 1}, {5, 1}, {0x40102030, 240});
    EXPECT_EQ(bitmap.Pixel(0, 1), 0xF0102030u);  // weight 64, alpha raised to 240
    EXPECT_EQ(Alpha(bitmap.Pixel(5, 1)), 240u);  // (240 * 255 + 255) >> 8
    // On an opaque pixel the line meets the colour half way and leaves alpha as it was.
    YBitmap white({8, 3});
    white.DrawAntialiasedLine({0, 1}, {5, 1}, {0xFF000000, 240});
    EXPECT_EQ(white.Pixel(3, 1), 0xFF7F7F7Fu);
}

TEST(AntialiasedLine, WritesNothingOutsideTheClipRectangle) {
    constexpr uint32_t kBackground = 0x11223344;
    YBitmap bitmap({24, 24});
    bitmap.Fill(kBackground);
    bitmap.SetClipRect({5, 5, 14, 14});
    const YPixelPoint lines[][2] = {
        {{-100, -50}, {200, 130}}, {{0, 10}, {23, 10}}, {{5, 0}, {6, 23}},
        {{14, 23}, {13, 0}},       {{0, 5}, {23, 6}},   {{23, 14}, {0, 13}},
        {{-5000, 9}, {9, 4}},      {{30, 30}, {40, 2}}, {{INT32_MIN / 2, 0}, {INT32_MAX / 2, 20}},
    };
    for (const auto& line : lines) bitmap.DrawAntialiasedLine(line[0], line[1], {kColour, 240});
    int32_t inside = 0;
    for (int32_t y = 0; y < 24; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            const bool clipped = x >= 5 && x <= 14 && y >= 5 && y <= 14;
            if (!clipped) EXPECT_EQ(bitmap.Pixel(x, y), kBackground) << x << "," << y;
            else inside += bitmap.Pixel(x, y) != kBackground;
        }
    }
    EXPECT_GT(inside, 30);
}

}  // namespace
