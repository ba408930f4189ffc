// A picture of one colour stays that colour under every resampling: shrunk, enlarged, stretched
// along one axis, turned, with every filter and blend mode, through the drawer, the kernels and
// the resized copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/kernels/stretch_kernels.h"

using namespace veltrane;

namespace {

constexpr uint32_t kBackground = 0xFF204060u;

// Opaque, half-transparent, nearly transparent, and the extremes of every byte.
constexpr uint32_t kColours[] = {0xFF10E040u, 0x8010E040u, 0x01FFFFFFu, 0xFFFFFFFFu, 0xC0FF00FFu};

struct Sizes {
    YPixelSize source, target;
};

// Shrinks, enlargements and one of each at once; odd sizes give weights all over 0..255.
constexpr Sizes kSizes[] = {
    {{7, 5}, {3, 2}}, {{64, 48}, {17, 13}}, {{4, 4}, {13, 11}}, {{2, 2}, {9, 3}}, {{33, 17}, {20, 40}},
};

YBitmap Uniform(YPixelSize size, uint32_t colour) {
    YBitmap bitmap(size);
    bitmap.Fill(colour);
    return bitmap;
}

YPixelRect Whole(YPixelSize size) { return {0, 0, size.width - 1, size.height - 1}; }

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

/// The first pixel of `bitmap` that is not `expected`, or an empty text.
std::string FirstOther(const YBitmap& bitmap, uint32_t expected) {
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) != expected)
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(bitmap.Pixel(x, y)) + ", not " +
                       Hex(expected);
    return {};
}

/// What the mode makes of one pixel of `colour` laid unscaled on the background at `alpha`.
uint32_t OnePixel(uint32_t colour, uint8_t alpha, BlendMode mode) {
    YBitmap target = Uniform({1, 1}, kBackground);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    drawer.StretchBlt(YPixelRect{0, 0, 0, 0}, Uniform({1, 1}, colour), {0, 0, 0, 0}, alpha, mode);
    return target.Pixel(0, 0);
}

TEST(UniformStretch, CopyAndAlphaBlendKeepTheColour) {
    for (const Sizes& s : kSizes)
        for (uint32_t colour : kColours) {
            SCOPED_TRACE(Hex(colour) + " " + std::to_string(s.source.width) + "x" + std::to_string(s.source.height) +
                         " -> " + std::to_string(s.target.width) + "x" + std::to_string(s.target.height));
            const YBitmap source = Uniform(s.source, colour);
            YBitmap target = Uniform(s.target, 0);
            YDrawerToYBitmap drawer;
            drawer.SetTarget(&target);
            drawer.StretchBlt(Whole(s.target), source, Whole(s.source), 255, BlendMode::Copy);
            EXPECT_EQ(FirstOther(target, colour), "");

            // Over an opaque background an opaque colour covers it and keeps the background's alpha.
            target.Fill(kBackground);
            drawer.StretchBlt(Whole(s.target), source, Whole(s.source), 255, BlendMode::AlphaBlend);
            const uint32_t blended = colour >> 24 == 0xFF ? (colour & 0xFFFFFFu) | 0xFF000000u
                                                          : OnePixel(colour, 255, BlendMode::AlphaBlend);
            EXPECT_EQ(FirstOther(target, blended), "");
        }
}

/// One of the drawer's blits of the whole source onto the whole target; `whole` when every target
/// pixel is drawn (the others leave some of the background).
struct DrawerBlit {
    const char* name;
    bool whole;
    std::function<void(YDrawerToYBitmap&, YPixelSize, const YBitmap&, uint8_t, BlendMode)> draw;
};

const std::vector<DrawerBlit>& DrawerBlits() {
    static const std::vector<DrawerBlit> blits = {
        {"StretchBlt", true,
         [](YDrawerToYBitmap& d, YPixelSize t, const YBitmap& s, uint8_t a, BlendMode m) {
             d.StretchBlt(Whole(t), s, Whole(s.Size()), a, m);
         }},
        {"StretchBltH", true,
         [](YDrawerToYBitmap& d, YPixelSize t, const YBitmap& s, uint8_t a, BlendMode m) {
             d.StretchBltH(Whole(t), s, Whole(s.Size()), a, m);
         }},
        {"StretchBltV", true,
         [](YDrawerToYBitmap& d, YPixelSize t, const YBitmap& s, uint8_t a, BlendMode m) {
             d.StretchBltV(Whole(t), s, Whole(s.Size()), a, m);
         }},
        {"RotatedBlt", false,
         [](YDrawerToYBitmap& d, YPixelSize t, const YBitmap& s, uint8_t a, BlendMode m) {
             d.RotatedBlt(Whole(t), s, Whole(s.Size()), 0.3f, a, m);
         }},
        {"StretchBltArc", false,
         [](YDrawerToYBitmap& d, YPixelSize t, const YBitmap& s, uint8_t a, BlendMode m) {
             d.StretchBltArc(Whole(t), s, Whole(s.Size()), 0.5, 4.0, a, m);
         }},
    };
    return blits;
}

TEST(UniformStretch, EveryDrawerBlitAndModeGivesTheUnscaledResult) {
    // Scaled or not, each drawn pixel is what one unscaled pixel of the colour makes of the
    // background; pixels a turned or arc blit leaves out keep the background.
    for (const DrawerBlit& blit : DrawerBlits())
        for (const Sizes& s : kSizes)
            for (uint32_t colour : {kColours[0], kColours[1]})
                for (uint8_t alpha : {uint8_t{255}, uint8_t{200}})
                    for (int32_t m = 1; m < kBlendModeCount; ++m) {
                        const auto mode = static_cast<BlendMode>(m);
                        const uint32_t expected = OnePixel(colour, alpha, mode);
                        YBitmap target = Uniform(s.target, kBackground);
                        YDrawerToYBitmap drawer;
                        drawer.SetTarget(&target);
                        blit.draw(drawer, s.target, Uniform(s.source, colour), alpha, mode);
                        int32_t drawn = 0, wrong = 0;
                        for (int32_t y = 0; y < s.target.height; ++y)
                            for (int32_t x = 0; x < s.target.width; ++x) {
                                const uint32_t p = target.Pixel(x, y);
                                drawn += p == expected;
                                wrong += p != expected && (blit.whole || p != kBackground);
                            }
                        EXPECT_EQ(wrong, 0)
                            << blit.name << " mode " << m << " colour " << Hex(colour) << " alpha " << int{alpha} << " "
                            << s.source.width << "x" << s.source.height << " -> " << s.target.width << "x"
                            << s.target.height << ": " << FirstOther(target, expected);
                        if (expected != kBackground) {
                            EXPECT_GT(drawn, 0) << blit.name << " mode " << m;
                        }
                    }
}

TEST(UniformStretch, EveryKernelFilterKeepsTheColour) {
    // The kernels take a filter the drawer does not choose: nearest, bilinear and bicubic alike.
    for (int32_t filter : {YBitmap::kNearest, YBitmap::kBilinear, YBitmap::kBicubic})
        for (const Sizes& s : kSizes)
            for (uint32_t colour : kColours)
                for (BlendMode mode : {BlendMode::AlphaBlend, BlendMode::Add, BlendMode::Overlay}) {
                    const uint32_t expected = OnePixel(colour, 255, mode);
                    YBitmap target = Uniform(s.target, kBackground);
                    YPixelRect rect = Whole(s.target);
                    const YPixelRect from = Whole(s.source);
                    const uint32_t modulating = 0xFFFFFFFFu;
                    StretchBlitFor(mode)(target, rect, Uniform(s.source, colour), static_cast<float>(from.left),
                                         static_cast<float>(from.top), static_cast<float>(from.right),
                                         static_cast<float>(from.bottom), &modulating, filter);
                    EXPECT_EQ(FirstOther(target, expected), "")
                        << "filter " << filter << " mode " << static_cast<int>(mode) << " colour " << Hex(colour);
                }
}

TEST(UniformStretch, ResizedCopiesKeepTheColour) {
    for (int32_t filter : {YBitmap::kNearest, YBitmap::kBilinear, YBitmap::kBicubic})
        for (const Sizes& s : kSizes)
            for (uint32_t colour : kColours) {
                YBitmap bitmap = Uniform(s.source, colour);
                bitmap.Resize(s.target, filter);
                ASSERT_EQ(bitmap.Width(), s.target.width);
                EXPECT_EQ(FirstOther(bitmap, colour), "") << "filter " << filter << " colour " << Hex(colour);
            }
}

}  // namespace
