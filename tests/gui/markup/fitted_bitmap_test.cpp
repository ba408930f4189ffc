/*
 * Checks where an image lands inside a destination rectangle and which drawer call puts it there.
 * The first test runs a table through FitImageRect alone. The second paints through a recording
 * drawer and tells a plain copy from a scaled one by counting BitBlt and StretchBlt calls, so the
 * call list is cleared between steps. Rectangles include their last row and column, and {0, 0, -1,
 * -1} is the answer when nothing can be placed.
 */
#include <gtest/gtest.h>

#include "graphics/bitmap/bitmap.h"
#include "gui/markup/fitted_bitmap.h"
#include "tests/gui/markup/markup_test_drawer.h"

using namespace veltrane;

namespace {

TEST(FittedBitmap, Placement) {
    struct Case {
        YPixelRect destination;
        int32_t w, h;  // image extents (size - 1)
        uint8_t flags;
        YPixelRect expected;
    } cases[] = {
        {{0, 0, 40, 40}, 99, 49, 0, {0, 11, 40, 30}},  // 100 x 50 in 41 x 41: shrunk to 40 x 19
        {{10, 20, 50, 60}, 99, 49, 0, {10, 31, 50, 50}},
        {{0, 0, 99, 99}, 9, 9, 0, {45, 45, 54, 54}},  // smaller: unscaled, centred
        {{0, 0, 99, 99}, 9, 9, kFitFillWidth | kFitFillHeight, {0, 0, 99, 99}},
        {{0, 0, 99, 99}, 9, 9, kFitRight | kFitBottom, {90, 90, 99, 99}},
        {{0, 0, 99, 99}, 9, 9, kFitLeft | kFitTop, {0, 0, 9, 9}},
        {{0, 0, 40, 40}, 49, 99, 0, {11, 0, 30, 40}},  // taller than wide
        {{0, 0, 0, 40}, 9, 9, 0, {0, 0, -1, -1}},      // no destination extent
        {{0, 0, 40, 40}, 0, 9, 0, {0, 0, -1, -1}},     // no image extent
    };
    for (const auto& c : cases) {
        // The flags are cast because a uint8_t would be streamed as a character.
        EXPECT_EQ(FitImageRect(c.destination, c.w, c.h, c.flags), c.expected) << c.w << "x" << c.h << " " << int(c.flags);
    }
}

TEST(FittedBitmap, UnscaledOrStretchedRoad) {
    markuptest::TestStyle style;
    YBitmap target({100, 100});
    markuptest::TestDrawer drawer(style, target);
    YBitmap image({10, 10});
    image.Fill(0xFF123456);
    const YPixelRect all{0, 0, 9, 9};

    // The 10 pixel image leaves 90 of 100 free, 45 on each side, so it covers 45 to 54.
    EXPECT_EQ(PaintBitmapFittedBlend(drawer, {0, 0, 99, 99}, image, all, 0, 255, BlendMode::Copy, {10, 10}),
              (YPixelRect{45, 45, 54, 54}));
    EXPECT_EQ(drawer.Count("BitBlt"), 1);
    EXPECT_EQ(target.Pixel(45, 45), 0xFF123456u);
    EXPECT_EQ(target.Pixel(44, 45), 0xFFFFFFFFu);

    // Display size half the bitmap (a caption at scale 2): the scaling road.
    drawer.calls.clear();
    // Five display pixels have an extent of 4; (99 - 4) / 2 is 47.5, and the expected start is 48.
    EXPECT_EQ(PaintBitmapFittedBlend(drawer, {0, 0, 99, 99}, image, all, 0, 255, BlendMode::Copy, {5, 5}),
              (YPixelRect{48, 48, 52, 52}));
    EXPECT_EQ(drawer.Count("StretchBlt"), 1);
    EXPECT_EQ(drawer.Count("BitBlt"), 0);

    // A negative display width takes the source rectangle; filling stretches.
    drawer.calls.clear();
    PaintBitmapFittedBlend(drawer, {0, 0, 99, 99}, image, all, kFitFillWidth | kFitFillHeight, 255, BlendMode::Copy,
                           {-1, 0});
    EXPECT_EQ(drawer.Count("StretchBlt"), 1);

    drawer.calls.clear();
    EXPECT_EQ(PaintBitmapFittedBlend(drawer, {5, 5, 5, 50}, image, all, 0, 255, BlendMode::Copy, {10, 10}),
              (YPixelRect{0, 0, -1, -1}));
    EXPECT_EQ(PaintBitmapFittedBlend(drawer, {0, 0, 99, 99}, image, {0, 0, 0, 0}, 0, 255, BlendMode::Copy, {-1, 0}),
              (YPixelRect{0, 0, -1, -1}));
    // Neither of the two calls above may reach the drawer, since the list was cleared before them.
    EXPECT_TRUE(drawer.calls.empty());
}

}  // namespace
