#include <gtest/gtest.h>

#include <string>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/fitted_rect.h"
#include "tests/graphics/drawer/call_log_drawer.h"

using namespace veltrane;

namespace {

constexpr BlendMode kFittedMode = BlendMode::AlphaBlend;
constexpr uint32_t kFittedColour = 0xC0336699u;

/// A graded mask of the size.
struct MaskOf : YAlphaMask {
    MaskOf(int32_t width, int32_t height) {
        SetSize({width, height});
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) Row(y)[x] = static_cast<uint8_t>(x * 16 + y);
    }
};

// A 16 x 16 mask (extents 15 x 15): painted as it is where it fits, shrunk with its aspect ratio
// (through the coloured bitmap) where it does not, placed by the flags.
TEST(DrawerFitted, PlacementsAndTheOperationThatPaints) {
    const MaskOf mask(16, 16);
    const YPixelRect whole{0, 0, 15, 15};
    struct Case {
        YPixelRect target;
        uint8_t flags;
        YPixelSize size;
        YPixelRect source;
        YPixelRect painted;
        std::string call;
    } cases[] = {
        // Shrunk to 9 x 9 in a 10 x 40 target and centred down: (39 - 9 + 1) / 2 = 15.
        {{0, 0, 9, 39}, 0, {-1, -1}, whole, {0, 15, 9, 24}, "StretchBlt 0 15 9 24 0 0 15 15 255 1"},
        // Never enlarged: centred at 12 on both axes.
        {{0, 0, 39, 39}, 0, {-1, -1}, whole, {12, 12, 27, 27}, "AlphaMask 12 12 27 27 0 0 c0336699 1"},
        {{0, 0, 39, 39}, kFitLeft | kFitTop, {-1, -1}, whole, {0, 0, 15, 15}, "AlphaMask 0 0 15 15 0 0 c0336699 1"},
        {{0, 0, 39, 39}, kFitRight | kFitBottom, {-1, -1}, whole, {24, 24, 39, 39}, "AlphaMask 24 24 39 39 0 0 c0336699 1"},
        // Left wins over right, top over bottom.
        {{10, 20, 49, 59},
         kFitLeft | kFitRight | kFitTop | kFitBottom,
         {-1, -1},
         whole,
         {10, 20, 25, 35},
         "AlphaMask 10 20 25 35 0 0 c0336699 1"},
        // Filling both ways distorts the aspect ratio.
        {{0, 0, 39, 19},
         kFitFillWidth | kFitFillHeight,
         {-1, -1},
         whole,
         {0, 0, 39, 19},
         "StretchBlt 0 0 39 19 0 0 15 15 255 1"},
        {{0, 0, 39, 39},
         kFitFillWidth | kFitBottom,
         {-1, -1},
         whole,
         {0, 24, 39, 39},
         "StretchBlt 0 24 39 39 0 0 15 15 255 1"},
        // A part of the mask, unscaled: its own corner reaches the mask operation.
        {{0, 0, 39, 39}, kFitLeft | kFitTop, {-1, -1}, {4, 2, 11, 9}, {0, 0, 7, 7}, "AlphaMask 0 0 7 7 4 2 c0336699 1"},
        // A given size replaces the natural one: 8 x 8 from the 16 x 16 source.
        {{0, 0, 39, 39}, kFitLeft | kFitTop, {8, 8}, whole, {0, 0, 7, 7}, "StretchBlt 0 0 7 7 0 0 15 15 255 1"},
    };
    for (const Case& c : cases) {
        CallLogDrawer drawer(100, 100);
        EXPECT_EQ(drawer.PaintBitmapFitted(c.target, mask, c.source, c.flags, kFittedColour, kFittedMode, c.size),
                  c.painted)
            << c.call;
        ASSERT_EQ(drawer.calls.size(), 1u) << c.call;
        EXPECT_EQ(drawer.calls[0], c.call);
    }
}

// Kept as it is: a mask one pixel wide or high has no extent and paints nothing, like an empty
// target.
TEST(DrawerFitted, NoExtentPaintsNothing) {
    const MaskOf wide(16, 1), tall(1, 16), mask(16, 16);
    CallLogDrawer drawer(100, 100);
    const YPixelRect nothing{0, 0, -1, -1};
    EXPECT_EQ(drawer.PaintBitmapFitted({0, 0, 39, 39}, wide, {0, 0, 15, 0}, 0, kFittedColour, kFittedMode), nothing);
    EXPECT_EQ(drawer.PaintBitmapFitted({0, 0, 39, 39}, tall, {0, 0, 0, 15}, 0, kFittedColour, kFittedMode), nothing);
    EXPECT_EQ(drawer.PaintBitmapFitted({0, 0, 39, 39}, mask, {0, 0, 15, 15}, 0, kFittedColour, kFittedMode, {1, 16}),
              nothing);
    EXPECT_EQ(drawer.PaintBitmapFitted({5, 5, 5, 40}, mask, {0, 0, 15, 15}, 0, kFittedColour, kFittedMode), nothing);
    EXPECT_EQ(drawer.PaintBitmapFitted({5, 5, 4, 40}, mask, {0, 0, 15, 15}, 0, kFittedColour, kFittedMode), nothing);
    EXPECT_TRUE(drawer.calls.empty());
}

// Scaled painting goes through one coloured bitmap kept with the mask: built once per colour and
// rebuilt for another (the old one lives until the new one is made, so a rebuild moves it).
TEST(DrawerFitted, OneColouredBitmapPerColour) {
    MaskOf mask(16, 16);
    CallLogDrawer drawer(100, 100);
    drawer.PaintBitmapFitted({0, 0, 7, 7}, mask, {0, 0, 15, 15}, 0, kFittedColour, kFittedMode);
    const YBitmap* first = drawer.lastSource;
    ASSERT_NE(first, nullptr);
    drawer.PaintBitmapFitted({0, 0, 9, 9}, mask, {0, 0, 15, 15}, 0, kFittedColour, kFittedMode);
    EXPECT_EQ(drawer.lastSource, first);
    const uint32_t colours[] = {kFittedColour, 0xFF102030u, 0x00FFFFFFu};
    for (const uint32_t colour : colours) {
        const YBitmap* before = drawer.lastSource;
        drawer.PaintBitmapFitted({0, 0, 7, 7}, mask, {0, 0, 15, 15}, 0, colour, kFittedMode);
        const YBitmap& coloured = *drawer.lastSource;
        if (colour != kFittedColour) {
            EXPECT_NE(&coloured, before);
        }
        ASSERT_EQ(coloured.Size(), (YPixelSize{16, 16}));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const uint32_t alpha = (((colour >> 24) + 1) * mask.Row(y)[x]) >> 8;
                ASSERT_EQ(coloured.Pixel(x, y), (colour & 0x00FFFFFFu) | alpha << 24) << x << "," << y;
            }
    }
}

}  // namespace
