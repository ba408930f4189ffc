#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/instruction_set.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/colour/colour.h"

using namespace veltrane;

namespace {

YBitmap Make(int32_t width, int32_t height, std::vector<uint32_t> pixels) {
    YBitmap bitmap(YPixelSize{width, height});
    for (size_t i = 0; i < pixels.size(); ++i) bitmap.Pixels()[i] = pixels[i];
    return bitmap;
}

YBitmap Gradient(int32_t width, int32_t height) {
    YBitmap bitmap(YPixelSize{width, height});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 16 |
                               static_cast<uint32_t>((x * 5 + y * 53) & 0xFF);
    return bitmap;
}

TEST(BitmapSampling, Bilinear) {
    const YBitmap pair = Make(2, 1, {0xFF000000, 0xFFFFFFFF});
    // t = 128: (255 x 128) >> 8 = 127; the weights (128, 128) sum to 256, so the two opaque alphas
    // stay 255 (weights summing to 255 used to give 0xFE, darkening every mix of equal bytes).
    EXPECT_EQ(pair.SampleBilinear(0.5f, 0.0f), 0xFF7F7F7Fu);
    EXPECT_EQ(pair.SampleBilinear(0.0f, 0.0f), 0xFF000000u);
    EXPECT_EQ(pair.SampleBilinear(1.0f, 0.0f), 0xFFFFFFFFu);  // the last column, t = 255

    const YBitmap grid = Gradient(5, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(grid.SampleBilinear(static_cast<float>(x), static_cast<float>(y)), grid.Pixel(x, y));

    // One pixel wide: only the vertical blend.
    const YBitmap column = Make(1, 2, {0x00000000, 0xFF00FF00});
    EXPECT_EQ(column.SampleBilinear(0.0f, 0.5f), 0x7F007F00u);
    const YBitmap single = Make(1, 1, {0x12345678});
    EXPECT_EQ(single.SampleBilinear(0.0f, 0.0f), 0x12345678u);
}

TEST(BitmapSampling, BicubicClampsItsNeighbourhoodAndOvershoot) {
    const YBitmap single = Make(1, 1, {0x80402010});
    for (float x : {-3.0f, 0.0f, 0.4f, 7.5f}) EXPECT_EQ(single.SampleBicubic(x, x * 0.5f), 0x80402010u);
    // A step overshoots on both sides; the results stay within bytes.
    const YBitmap step = Make(4, 1, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF});
    EXPECT_EQ(step.SampleBicubic(1.0f, 0.0f), 0xFF000000u);
    EXPECT_EQ(step.SampleBicubic(2.0f, 0.0f), 0xFFFFFFFFu);
    const uint32_t middle = step.SampleBicubic(1.5f, 0.0f);
    EXPECT_EQ(middle & 0xFF, 127u);  // 0.5 x 255 = 127.5, truncated
    // Past the edges the neighbourhood is clamped: the edge pixels.
    EXPECT_EQ(step.SampleBicubic(-50.0f, 3.0f), 0xFF000000u);
    EXPECT_EQ(step.SampleBicubic(1e9f, -1e9f), 0xFFFFFFFFu);
}

TEST(BitmapStretch, FactorsAndFilters) {
    const YBitmap source = Make(2, 2, {0xFF102030, 0x00405060, 0x80000000, 0xFFFFFFFF});
    struct Case {
        uint32_t colour;
        uint32_t expected;  // pixel (0, 0), nearest
    } cases[] = {{0xFF000000, 0xFF102030}, {0x80000000, 0x80102030}, {0x00FFFFFF, 0x00102030}};
    for (const Case& c : cases) {
        YBitmap target(YPixelSize{2, 2});
        YPixelRect rect{0, 0, 1, 1};
        YBitmap::StretchCopy(target, rect, source, 0, 0, 1, 1, c.colour, YBitmap::kNearest);
        EXPECT_EQ(target.Pixel(0, 0), c.expected);
        EXPECT_EQ(target.Pixel(1, 0) >> 24, (1u * (c.colour >> 24)) >> 8);  // alpha 0 scaled
    }
    // The same scale with each filter keeps exact pixels.
    const YBitmap gradient = Gradient(6, 5);
    for (int32_t filter : {0, 1, 2}) {
        YBitmap target(YPixelSize{6, 5});
        YPixelRect rect{0, 0, 5, 4};
        YBitmap::StretchCopy(target, rect, gradient, 0, 0, 5, 4, 0xFFFFFFFF, filter);
        for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(target.Pixels()[i], gradient.Pixels()[i]) << filter;
    }
    // Unknown filters write nothing for a 2 x 2 source, but a 1 x N source is always nearest.
    YBitmap target(YPixelSize{2, 2});
    YPixelRect rect{0, 0, 1, 1};
    YBitmap::StretchCopy(target, rect, source, 0, 0, 1, 1, 0xFFFFFFFF, 9);
    EXPECT_EQ(target.Pixel(0, 0), 0xFFFFFFFFu);
    const YBitmap line = Make(1, 3, {0xFF000001, 0xFF000002, 0xFF000003});
    YBitmap::StretchCopy(target, rect, line, 0, 0, 0, 2, 0xFFFFFFFF, 9);
    EXPECT_EQ(target.Pixel(1, 1), 0xFF000003u);
}

TEST(BitmapStretch, BilinearRowsMatchTheSampler) {
    // The row-by-row bilinear stretch gives what SampleBilinear gives for each pixel, for
    // shrinking and growing, odd sizes, a partial alpha factor and a clipped destination.
    YBitmap source(YPixelSize{13, 9});
    uint32_t seed = 12345;
    for (int32_t i = 0; i < 13 * 9; ++i) source.Pixels()[i] = seed = seed * 1664525u + 1013904223u;
    struct Case {
        YPixelSize size;
        YPixelRect clip;
        uint32_t colour;
    } cases[] = {
        {{7, 5}, {0, 0, 6, 4}, 0xFFFFFFFF},
        {{31, 22}, {0, 0, 30, 21}, 0x80FFFFFF},
        {{29, 3}, {3, 1, 20, 2}, 0x40000000},
    };
    for (const Case& c : cases) {
        YBitmap target(c.size);
        target.SetClipRect(c.clip);
        YPixelRect rect{0, 0, c.size.width - 1, c.size.height - 1};
        YBitmap::StretchCopy(target, rect, source, 0.5f, 0.25f, 12, 8, c.colour, YBitmap::kBilinear);
        const float stepX = 11.5f / static_cast<float>(c.size.width - 1);
        const float stepY = 7.75f / static_cast<float>(c.size.height - 1);
        const float left = 0.5f + static_cast<float>(rect.left) * stepX;
        const float top = 0.25f + static_cast<float>(rect.top) * stepY;
        for (int32_t y = rect.top; y <= rect.bottom; ++y)
            for (int32_t x = rect.left; x <= rect.right; ++x) {
                const uint32_t p = source.SampleBilinear(static_cast<float>(x - rect.left) * stepX + left,
                                                         static_cast<float>(y - rect.top) * stepY + top);
                const uint32_t alpha = (((p >> 24) + 1) * (c.colour >> 24)) >> 8;
                ASSERT_EQ(target.Pixel(x, y), (p & 0xFFFFFF) | alpha << 24) << x << "," << y;
            }
    }
}

// The bilinear copy's AVX2 steps (eight pixels a step: lane permutes where the corners lie close,
// gathers where they do not, the last pixels one by one) give the generic steps' bytes, both the
// sampler's: shrinking to more and less than half, growing, widths below and around eight.
TEST(BitmapStretch, BilinearCopyIsTheSameAtEveryInstructionSetLevel) {
    uint32_t seed = 99;
    const auto random = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    YBitmap source(YPixelSize{203, 61});
    for (int32_t i = 0; i < 203 * 61; ++i) source.Pixels()[i] = random();
    const YPixelSize sizes[] = {{127, 40}, {99, 31}, {60, 17}, {9, 7}, {7, 5}, {16, 61}, {401, 90}, {203, 122}};
    for (const YPixelSize size : sizes) {
        YBitmap levels[2];
        for (int k = 0; k < 2; ++k) {
            LimitInstructionSetLevel(k == 0 ? -1 : 7);  // this processor's own level, then the generic steps
            levels[k].CopyResized(source, size, YBitmap::kBilinear);
        }
        LimitInstructionSetLevel(-1);
        const float stepX = 202.0f / static_cast<float>(size.width - 1);
        const float stepY = 60.0f / static_cast<float>(size.height - 1);
        for (int32_t y = 0; y < size.height; ++y)
            for (int32_t x = 0; x < size.width; ++x) {
                const uint32_t expected = source.SampleBilinear(static_cast<float>(x) * stepX,
                                                                static_cast<float>(y) * stepY);
                ASSERT_EQ(levels[0].Pixel(x, y), expected) << size.width << "x" << size.height << " at " << x << "," << y;
                ASSERT_EQ(levels[1].Pixel(x, y), expected) << size.width << "x" << size.height << " at " << x << "," << y;
            }
    }
}

TEST(BitmapStretch, ClippingMapsTheSourceAndWritesTheRectangleBack) {
    const YBitmap source = Gradient(10, 10);
    // A one-pixel-wide destination samples the source's left edge (step 0).
    YBitmap narrow(YPixelSize{1, 10});
    YPixelRect rect{0, 0, 0, 9};
    YBitmap::StretchCopy(narrow, rect, source, 3, 0, 9, 9, 0xFFFFFFFF, YBitmap::kBilinear);
    for (int32_t y = 0; y < 10; ++y) EXPECT_EQ(narrow.Pixel(0, y), source.Pixel(3, y));

    // Starting left of the clip skips the hidden pixels times the step in the source.
    YBitmap target(YPixelSize{10, 10});
    target.SetClipRect({2, 0, 9, 9});
    rect = {-2, 0, 7, 9};
    YBitmap::StretchCopy(target, rect, source, 0, 0, 9, 9, 0xFFFFFFFF, YBitmap::kNearest);
    EXPECT_EQ(rect, (YPixelRect{2, 0, 7, 9}));
    EXPECT_EQ(target.Pixel(2, 0), source.Pixel(4, 0));
    EXPECT_EQ(target.Pixel(1, 0), 0xFFFFFFFFu);

    // A source rectangle past the last column shortens the destination; far-away rectangles
    // stay within the source.
    target.ResetClipRect();
    rect = {0, 0, 9, 9};
    YBitmap::StretchCopy(target, rect, source, 5, 0, 14, 9, 0xFFFFFFFF, YBitmap::kBilinear);
    EXPECT_EQ(rect, (YPixelRect{0, 0, 4, 9}));
    EXPECT_EQ(target.Pixel(4, 9), source.Pixel(9, 9));
    for (int32_t filter : {0, 1, 2}) {
        rect = {-1000, -3, 50, 50};
        YBitmap::StretchCopy(target, rect, source, -7.5f, -100, 1e6f, 3e4f, 0xFFFFFFFF, filter);
        rect = {0, 0, 9, 9};
        YBitmap::StretchCopy(target, rect, source, 9.5f, 9.5f, 9.9f, 9.9f, 0xFFFFFFFF, filter);
        rect = {0, 0, 9, 9};
        YBitmap::StretchCopy(target, rect, source, NAN, 0, 5, 5, 0xFFFFFFFF, filter);
    }
    // Empty rectangles draw nothing.
    rect = {5, 5, 4, 9};
    YBitmap::StretchCopy(target, rect, source, 0, 0, 9, 9, 0xFFFFFFFF, 1);
    rect = {0, 0, 9, 9};
    YBitmap::StretchCopy(target, rect, source, 5, 0, 4, 9, 0xFFFFFFFF, 1);
}

TEST(BitmapRotatedCopy, AngleZeroCopiesAndClipKeepsPlaces) {
    const YBitmap source = Gradient(4, 3);
    YBitmap target(YPixelSize{4, 3});
    target.SetClipRect({1, 0, 3, 2});
    YPixelRect rect{0, 0, 3, 2};
    target.RotatedCopy(rect, source, 0, 0, 3, 2, 0.0f, 0x80FFFFFF);
    EXPECT_EQ(target.Pixel(0, 0), 0xFFFFFFFFu);  // outside the clip
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 1; x < 4; ++x) EXPECT_EQ(target.Pixel(x, y), (source.Pixel(x, y) & 0xFFFFFF) | 0x80000000u);

    // Half a turn about the centre.
    YBitmap turned(YPixelSize{4, 3});
    rect = {0, 0, 3, 2};
    turned.RotatedCopy(rect, source, 0, 0, 3, 2, static_cast<float>(M_PI), 0xFF000000);
    EXPECT_EQ(turned.Pixel(0, 0), source.Pixel(3, 2));

    // One pixel wide: step 0 across, so the column samples the source's middle column.
    YBitmap narrow(YPixelSize{1, 3});
    rect = {0, 0, 0, 2};
    narrow.RotatedCopy(rect, source, 0, 0, 3, 2, 0.0f, 0xFF000000);
    for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(narrow.Pixel(0, y), source.SampleBilinear(0.0f, static_cast<float>(y)));
}

TEST(BitmapCopies, HalfSize) {
    YBitmap source(YPixelSize{5, 3});
    source.Row(0)[0] = 0xFF0000F0;
    source.Row(0)[1] = 0xFF000010;
    source.Row(1)[0] = 0x00FFFFFF;
    source.Row(1)[1] = 0x00FFFFFF;
    source.Row(0)[2] = source.Row(0)[3] = source.Row(1)[2] = source.Row(1)[3] = 0x00ABCDEF;
    YBitmap half;
    half.CopyHalfSize(source);
    ASSERT_EQ(half.Size(), (YPixelSize{2, 1}));
    EXPECT_EQ(half.Pixel(0, 0), 0x7F000080u);  // alphas 255, 255, 0, 0: colour averaged by alpha
    EXPECT_EQ(half.Pixel(1, 0), 0x00ABCDEFu);  // all transparent: the top-left colour

    YBitmap palette;
    palette.SetPaletteSize({4, 4});
    for (int i = 0; i < 256; ++i) palette.Palette()[i] = static_cast<uint32_t>(i);
    for (int i = 0; i < 16; ++i) palette.Indices()[i] = static_cast<uint8_t>(i);
    half.CopyHalfSize(palette);
    EXPECT_TRUE(half.IsPalette());
    EXPECT_EQ(half.Indices()[3], 10);  // (1, 1) from (2, 2)
    EXPECT_EQ(half.Palette()[200], 200u);
}

TEST(BitmapOperations, FillsCopiesAndSpans) {
    YBitmap bitmap(YPixelSize{4, 4});
    bitmap.SetClipRect({1, 1, 2, 2});
    YPixelRect outside{3, 3, 9, 9};
    bitmap.ClearChanged();
    bitmap.FillRect(outside, 0);
    EXPECT_FALSE(bitmap.IsChanged());
    YPixelRect rect{0, 0, 3, 3};
    bitmap.FillRect(rect, 0x11223344);
    EXPECT_EQ(rect, (YPixelRect{1, 1, 2, 2}));
    EXPECT_EQ(bitmap.Pixel(1, 1), 0x11223344u);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFFFFFFFFu);

    const YBitmap source = Gradient(3, 3);
    bitmap.ResetClipRect();
    bitmap.CopyRect({0, 0, 3, 3}, source, {-1, 1});
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFFFFFFFFu);  // the left edge moved right by one
    EXPECT_EQ(bitmap.Pixel(1, 0), source.Pixel(0, 1));
    EXPECT_EQ(bitmap.Pixel(3, 1), source.Pixel(2, 2));

    bitmap.SetAlpha(0x40);
    EXPECT_EQ(bitmap.Pixel(1, 0) >> 24, 0x40u);

    YBitmap span(YPixelSize{1, 3});
    span.Fill(0x00000000);
    span.Row(1)[0] = 0xFF000000;
    span.Row(2)[0] = 0x80FFFFFF;
    span.BlendVerticalSpan(0, 5, -5, 0x80FF0000);
    const uint32_t o = (0x80 * 255 + 255) >> 8;  // 128
    EXPECT_EQ(span.Pixel(0, 0), 0x80FF0000u);    // transparent pixels take the colour
    EXPECT_EQ(span.Pixel(0, 1), 0xFF000000u | ((255 * o) >> 8) << 16);
    EXPECT_EQ(span.Pixel(0, 2) >> 24, 255u);
    span.BlendVerticalSpan(1, 0, 2, 0xFF000000);  // right of the clip: nothing
}

TEST(BitmapTransforms, FlipsAndRotations) {
    YBitmap bitmap = Make(3, 2, {1, 2, 3, 4, 5, 6});
    bitmap.FlipVertical();
    EXPECT_EQ(bitmap.Pixel(0, 0), 4u);
    bitmap.RotateClockwise();  // rows (4 5 6) (1 2 3) become columns right to left
    ASSERT_EQ(bitmap.Size(), (YPixelSize{2, 3}));
    EXPECT_EQ(bitmap.Pixel(1, 0), 4u);
    EXPECT_EQ(bitmap.Pixel(0, 0), 1u);
    EXPECT_EQ(bitmap.Pixel(0, 2), 3u);
    EXPECT_EQ(bitmap.ClipRect(), (YPixelRect{0, 0, 1, 2}));

    YBitmap palette;
    palette.SetPaletteSize({3, 2});
    for (int i = 0; i < 6; ++i) palette.Indices()[i] = static_cast<uint8_t>(i);
    palette.Palette()[5] = 0xABCDEF;
    palette.RotateClockwise();
    EXPECT_TRUE(palette.IsPalette());
    EXPECT_EQ(palette.Indices()[0], 3);  // (0, 0) from (0, 1)
    EXPECT_EQ(palette.Palette()[5], 0xABCDEFu);
    palette.FlipVertical();
    EXPECT_EQ(palette.Indices()[0], 5);
}

TEST(BitmapTransforms, ColourAdjustments) {
    YBitmap bitmap = Make(3, 1, {0x80FF8000, 0x10000000, 0xFF102030});
    YBitmap inverted(bitmap);
    inverted.InvertColors();
    EXPECT_EQ(inverted.Pixel(0, 0), 0x80007FFFu);
    inverted = bitmap;
    inverted.InvertValue();
    EXPECT_EQ(inverted.Pixel(0, 0), 0x80000000u);  // top 255: every channel 0
    EXPECT_EQ(inverted.Pixel(1, 0), 0x10FFFFFFu);  // black becomes white
    EXPECT_EQ(inverted.Pixel(2, 0), 0xFF000000u | (0x10 * 207 / 48) << 16 | (0x20 * 207 / 48) << 8 | (0x30 * 207 / 48));

    YBitmap adjusted(bitmap);
    adjusted.ClearChanged();
    adjusted.AdjustContrastBrightness(1.0, 0.0);
    EXPECT_FALSE(adjusted.IsChanged());
    adjusted.AdjustContrastBrightness(0.0, 0.0);
    EXPECT_EQ(adjusted.Pixel(0, 0), 0x807F7F7Fu);
    EXPECT_EQ(adjusted.Pixel(2, 0), 0xFF7F7F7Fu);
    adjusted = bitmap;
    adjusted.AdjustContrastBrightness(1e300, -1e300);  // saturates, never overflows
    adjusted.AdjustHsv(1e300, -1e300, 1e300);

    YBitmap hsv(bitmap);
    hsv.AdjustHsv(85.0 / 255.0, 0.0, 0.0);  // a third of the circle: red to green
    EXPECT_EQ(hsv.Pixel(0, 0) & 0xFF00FF00u, 0x8000FF00u);
    YBitmap grey(bitmap);
    grey.ScaleSaturation(0, 0.0f);
    EXPECT_EQ(grey.Pixel(0, 0), 0x80FFFFFFu);
    grey = bitmap;
    grey.ScaleSaturation(300, 1.0f);  // above 254: full saturation
    uint32_t expected = bitmap.Pixel(2, 0);
    uint8_t h, saturation, v;
    RgbToHsv(reinterpret_cast<uint8_t*>(&expected), h, saturation, v);
    HsvToRgb(reinterpret_cast<uint8_t*>(&expected), h, 255, v);
    EXPECT_EQ(grey.Pixel(2, 0), expected);
}

TEST(BitmapTransforms, BleedTransparentColors) {
    YBitmap clear(YPixelSize{3, 3});
    clear.Fill(0x00123456);
    clear.ClearChanged();
    clear.BleedTransparentColors();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(clear.Pixels()[i], 0x00FF0000u);
    EXPECT_FALSE(clear.IsChanged());

    // A red visible pixel spreads as R 254 so that it is never taken for the marker.
    YBitmap bitmap(YPixelSize{4, 1});
    bitmap.Fill(0x00000000);
    bitmap.Row(0)[0] = 0x80FF0000;
    bitmap.Row(0)[3] = 0x10000000 | 0x00FF00;
    bitmap.BleedTransparentColors();
    EXPECT_EQ(bitmap.Pixel(1, 0), 0x00FE0000u);
    EXPECT_EQ(bitmap.Pixel(2, 0), 0x0000FF00u);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x80FF0000u);

    YBitmap far(YPixelSize{5, 1});
    far.Fill(0x00000000);
    far.Row(0)[0] = 0xFF010203;
    far.BleedTransparentColors();
    EXPECT_EQ(far.Pixel(4, 0), 0x00010203u);
}

TEST(BitmapTransforms, Colorize) {
    const YBitmap source = Make(2, 1, {0xFF804020, 0x40102030});
    YBitmap bitmap(source);
    ColorizeSetting setting;
    setting.colour = 0xFF00FF00;
    bitmap.ClearChanged();
    bitmap.Colorize(setting);  // disabled
    EXPECT_FALSE(bitmap.IsChanged());
    setting.enabled = true;
    setting.colour = 0x0000FF00;
    bitmap.Colorize(setting);  // no strength and neutral adjustments
    EXPECT_FALSE(bitmap.IsChanged());

    // Hue mode: the colour's hue with the pixel's saturation and value.
    setting.colour = 0xFF00FF00;
    bitmap.Colorize(setting);
    EXPECT_EQ(bitmap.Pixel(0, 0) & 0xFF00FF00u, 0xFF008000u);
    EXPECT_EQ(bitmap.Pixel(1, 0) >> 24, 0x40u);
    // Tint mode: the colour's saturation too.
    bitmap = source;
    setting.keepSaturation = true;
    bitmap.Colorize(setting);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF008000u);  // HsvToRgb(85, 255, 128)
    // Shift value: ColorizePixel does the pixel.
    bitmap = source;
    setting.shiftValue = true;
    setting.valueMode = 1;
    bitmap.Colorize(setting);
    EXPECT_EQ((bitmap.Pixel(0, 0) >> 8) & 0xFF, 0x80u + 0xFFu - 128u);
}

}  // namespace
