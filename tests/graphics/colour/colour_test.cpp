#include "graphics/colour/colour.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

uint32_t FromHex(const YString& text) {
    uint32_t colour = 0x12345678;
    ColorFromHexText(reinterpret_cast<uint8_t*>(&colour), text);
    return colour;
}

TEST(Colour, HexTextBothWays) {
    struct Case {
        const char* text;
        uint32_t colour;
    } cases[] = {
        {"FF0000", 0xFFFF0000},   {"FF000080", 0x80FF0000}, {"#FF0000", 0xFF000000},   // '#' stops the scan
        {"F00", 0xFF000F00},      {"12G456", 0xFF000012},   {"ffffzzzz", 0xFF0000FF},  // 8 long, read as RRGGBBAA
        {"10203080", 0x80102030}, {"", 0xFF000000},
    };
    for (const Case& c : cases) EXPECT_EQ(FromHex(c.text), c.colour) << c.text;

    // Borrowed 8-bit and UTF-16 storage read the same.
    EXPECT_EQ(FromHex(YString::FromUtf16(u"00ff00")), 0xFF00FF00u);

    YString text;
    uint32_t colour = 0x80102030;
    EXPECT_EQ(veltrane::test::Ascii(ColorToHexText(reinterpret_cast<uint8_t*>(&colour), text)), "10203080");
    colour = 0xFFFFFFFF;
    EXPECT_EQ(veltrane::test::Ascii(ColorToHexText(reinterpret_cast<uint8_t*>(&colour), text)), "FFFFFFFF");
    colour = 0x0A0B0C0D;
    EXPECT_EQ(veltrane::test::Ascii(ColorToHexText(reinterpret_cast<uint8_t*>(&colour), text)), "0B0C0D0A");
}

TEST(Colour, RgbToHsvWorkedValues) {
    struct Case {
        uint8_t r, g, b, h, s, v;
    } cases[] = {
        {255, 128, 0, 21, 255, 255}, {128, 0, 255, 191, 255, 255}, {64, 64, 64, 0, 0, 64},
        {200, 20, 10, 2, 242, 200},  {255, 0, 10, 255, 255, 255},  // more blue than green wraps below 0
        {255, 255, 0, 42, 255, 255},                               // red wins the tie with green
    };
    for (const Case& c : cases) {
        const uint8_t colour[4] = {c.b, c.g, c.r, 0x55};
        uint8_t h, s, v;
        RgbToHsv(colour, h, s, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
}

TEST(Colour, HsvToRgbWorkedValuesKeepAlpha) {
    struct Case {
        uint8_t h, s, v, r, g, b;
    } cases[] = {
        {85, 255, 255, 1, 255, 0},
        {170, 255, 255, 0, 3, 255},
        {0, 255, 255, 255, 0, 0},
        {123, 0, 77, 77, 77, 77},
    };
    for (const Case& c : cases) {
        uint8_t colour[4] = {9, 9, 9, 0x42};
        HsvToRgb(colour, c.h, c.s, c.v);
        EXPECT_EQ(colour[2], c.r);
        EXPECT_EQ(colour[1], c.g);
        EXPECT_EQ(colour[0], c.b);
        EXPECT_EQ(colour[3], 0x42);
    }
}

TEST(Colour, ColorizePixelValueModes) {
    // Pixel: grey-ish blue at value 100, saturation (100 - 50) * 255 / 100 = 127.
    // Colour: pure red at value 200 (hue 0, saturation 255), alpha 255.
    struct Case {
        bool useColourSaturation, shiftValue;
        int32_t mode;
        int value;       // the expected largest channel (red)
        int saturation;  // the expected saturation, through HsvToRgb
    } cases[] = {
        {false, false, 0, 100, (128 * 255) >> 8},
        {true, false, 0, 100, 255},
        {true, true, 0, 255 - (((511 - 400) * (256 - 100)) >> 8), 255},  // overlay, bright colour
        {true, true, 1, 100 + 200 - 128, 255},                           // add
        {true, true, 2, 100 + 127 * 127 * (200 - 128) / 32768, 255},     // weighted by saturation
        {true, true, 7, 100, 255},                                       // unknown mode keeps the value
    };
    for (const Case& c : cases) {
        uint8_t pixel[4] = {100, 50, 50, 0x33};
        uint8_t colour[4] = {0, 0, 200, 255};
        ColorizePixel(pixel, colour, c.useColourSaturation, c.shiftValue, c.mode);
        uint8_t expected[4] = {0, 0, 0, 0};
        HsvToRgb(expected, 0, static_cast<uint8_t>(c.saturation), static_cast<uint8_t>(c.value));
        EXPECT_EQ(pixel[0], expected[0]) << c.mode;
        EXPECT_EQ(pixel[1], expected[1]) << c.mode;
        EXPECT_EQ(pixel[2], expected[2]) << c.mode;
        EXPECT_EQ(pixel[3], 0x33);  // the pixel's alpha never changes
    }
    // Overlay with a dark colour, and a colour of alpha 0 that still gets its bytes rewritten.
    uint8_t pixel[4] = {100, 50, 50, 0};
    uint8_t dark[4] = {0, 0, 60, 255};
    ColorizePixel(pixel, dark, true, true, 0);
    EXPECT_EQ(pixel[2], ((2 * 60 + 1) * 101) >> 8);
    uint8_t untouched[4] = {10, 20, 30, 40};
    uint8_t clear[4] = {0, 0, 200, 0};
    ColorizePixel(untouched, clear, true, false, 0);
    EXPECT_EQ(std::memcmp(untouched, "\x0a\x14\x1e\x28", 4), 0);
    EXPECT_EQ(clear[2], 30);  // HSV of hue 0, saturation 255, the pixel's value 30
    // Half strength mixes: (p x 127 + c x 128) >> 8.
    uint8_t half[4] = {0, 0, 0, 0};
    uint8_t white[4] = {255, 255, 255, 128};
    ColorizePixel(half, white, true, true, 1);
    EXPECT_EQ(half[0], (0 * 127 + 127 * 128) >> 8);
}

TEST(Colour, ColourCubePalette) {
    uint32_t palette[256];
    FillColorCubePalette(palette);
    EXPECT_EQ(palette[0], 0xFF000000u);
    EXPECT_EQ(palette[1], 0xFF000033u);
    EXPECT_EQ(palette[6], 0xFF003300u);
    EXPECT_EQ(palette[36], 0xFF330000u);
    EXPECT_EQ(palette[215], 0xFFFFFFFFu);
    for (int i = 216; i < 256; ++i) EXPECT_EQ(palette[i], 0xFFFFFFFFu);
}

}  // namespace
