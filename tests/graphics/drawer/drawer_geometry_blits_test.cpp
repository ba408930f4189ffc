/*
 * Runs the stretching, arc and rotating blits of the drawer on small bitmaps and compares the
 * target with values worked out by hand. A source pixel carries its own row and column in its
 * colour, so a target pixel tells which source pixel reached it. Each scene owns a target cleared
 * to 0 and a drawer bound to it, and a pixel still at 0 counts as not drawn. The tests cover calls
 * that must draw nothing, clipping with extreme rectangles, the choice of source row or pixel, and
 * the alpha that Copy stores.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "tests/graphics/kernels/blend_rule_checker.h"

using namespace veltrane;

namespace {

using rule_check::FillVaried;

/// Opaque pixels that name their own position: 0xFF00yyxx.
YBitmap CodedSource(int32_t width, int32_t height) {
    // Row and column each get one byte, so the code is unambiguous only up to 256 pixels a side.
    // Pixel (2, 1) becomes 0xFF000102, and the opaque alpha keeps even pixel (0, 0) different from
    // a cleared target.
    YBitmap bitmap(YPixelSize{width, height});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bitmap.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
    return bitmap;
}

// The drawer is bound to the address of the member `target`. Declared after it, the drawer is also
// destroyed first, so the bitmap outlives it.
struct GeometryScene {
    GeometryScene(int32_t width, int32_t height) : target(YPixelSize{width, height}) {
        target.Fill(0);
        drawer.SetTarget(&target);
    }
    YBitmap target;
    YDrawerToYBitmap drawer;
};

using Operation = std::function<void(YDrawerToYBitmap&, const YBitmap&, BlendMode)>;

// The lambdas capture both rectangles by value, because they run after this function has returned.
// Edges are inclusive: {0, 0, 7, 7} is the whole 8x8 target and {0, 0, 3, 3} the whole 4x4 source.
std::vector<Operation> AllFive() {
    const YPixelRect rect{0, 0, 7, 7}, source{0, 0, 3, 3};
    return {
        [=](YDrawerToYBitmap& d, const YBitmap& s, BlendMode m) { d.StretchBlt(rect, s, source, 255, m); },
        [=](YDrawerToYBitmap& d, const YBitmap& s, BlendMode m) { d.StretchBltH(rect, s, source, 255, m); },
        [=](YDrawerToYBitmap& d, const YBitmap& s, BlendMode m) { d.StretchBltV(rect, s, source, 255, m); },
        [=](YDrawerToYBitmap& d, const YBitmap& s, BlendMode m) { d.RotatedBlt(rect, s, source, 0.3f, 255, m); },
        [=](YDrawerToYBitmap& d, const YBitmap& s, BlendMode m) { d.StretchBltArc(rect, s, source, 0, 7, 255, m); },
    };
}

TEST(DrawerGeometryBlits, EmptySourceOrNoDrawingModeDrawsNothing) {
    const YBitmap source = CodedSource(4, 4), empty;
    for (const Operation& op : AllFive()) {
        GeometryScene scene(8, 8);
        op(scene.drawer, empty, BlendMode::AlphaBlend);
        op(scene.drawer, empty, BlendMode::Copy);
        // 0 and 27 lie just outside the drawing modes 1 to 26, and -3 is a negative value cast to
        // the enum. The source is good here, so only the mode can stop the drawing.
        for (const int32_t m : {0, 27, -3}) op(scene.drawer, source, static_cast<BlendMode>(m));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(scene.target.Pixel(x, y), 0u);
        op(scene.drawer, source, BlendMode::Copy);  // the same call in a drawing mode draws
        EXPECT_NE(scene.target.Pixel(1, 1), 0u);
    }
}

// The caller's rectangles stay as they were; the kernels clip their own copies.
TEST(DrawerGeometryBlits, CallersRectanglesAreNotChanged) {
    const YBitmap source = CodedSource(4, 4);
    GeometryScene scene(8, 8);
    // The clip is smaller than the target, and the rectangles below overhang both the target and
    // the 4x4 source, so each call has something to cut.
    scene.drawer.SetClipRect({2, 2, 5, 5});
    const YPixelRect rect{-3, -3, 12, 12}, sourceRect{-1, -1, 9, 9};
    scene.drawer.StretchBlt(rect, source, sourceRect, 255, BlendMode::Add);
    scene.drawer.StretchBltV(rect, source, sourceRect, 255, BlendMode::Add);
    scene.drawer.RotatedBlt(rect, source, sourceRect, 1.0f, 255, BlendMode::Copy);
    scene.drawer.StretchBltArc(rect, source, sourceRect, 0, 7, 255, BlendMode::Add);
    EXPECT_EQ(rect, (YPixelRect{-3, -3, 12, 12}));
    EXPECT_EQ(sourceRect, (YPixelRect{-1, -1, 9, 9}));
}

// Rectangles reaching the ends of int32 draw only inside the clip (spans are taken in 64 bits).
TEST(DrawerGeometryBlits, HugeRectanglesStayInsideTheClip) {
    const YBitmap source = CodedSource(4, 4);
    // The width of `huge` is INT32_MAX - INT32_MIN = 4294967295, which a signed 32-bit subtraction
    // cannot hold.
    const YPixelRect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, clip{2, 2, 5, 5};
    for (const BlendMode mode : {BlendMode::Copy, BlendMode::AlphaBlend}) {
        GeometryScene scene(8, 8);
        scene.drawer.SetClipRect(clip);
        scene.drawer.StretchBlt(huge, source, huge, 255, mode);
        scene.drawer.StretchBlt(huge, source, {0, 0, 3, 3}, 255, mode);
        scene.drawer.StretchBltH(huge, source, huge, 255, mode);
        scene.drawer.StretchBltV(huge, source, {0, 0, 3, 3}, 255, mode);
        scene.drawer.RotatedBlt(huge, source, {0, 0, 3, 3}, 0.5f, 255, mode);
        scene.drawer.RotatedBlt(huge, source, huge, 1e30f, 255, mode);
        scene.drawer.StretchBltArc(huge, source, huge, -1e300, 1e300, 255, mode);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) {
                    ASSERT_EQ(scene.target.Pixel(x, y), 0u) << x << "," << y;
                }
    }
}

TEST(DrawerGeometryBlits, StretchBltHRepeatsTheSourceRowsFromTheUnclippedTop) {
    const YBitmap source = CodedSource(4, 3);
    for (const int32_t clipTop : {0, 3}) {
        GeometryScene scene(4, 8);
        scene.drawer.SetClipRect({0, clipTop, 3, 7});
        scene.drawer.StretchBltH({0, 0, 3, 7}, source, {0, 0, 3, 2}, 255, BlendMode::AlphaBlend);
        // Target row y shows source row y % 3, since the source has three rows: row 5 shows 2 and
        // row 7 shows 1. The row is read back from the second lowest byte of the pixel.
        const int32_t rows[] = {0, 1, 2, 0, 1, 2, 0, 1};
        for (int32_t y = clipTop; y < 8; ++y)
            EXPECT_EQ(scene.target.Pixel(2, y) >> 8 & 0xFF, static_cast<uint32_t>(rows[y])) << y;
    }
}

TEST(DrawerGeometryBlits, StretchBltArcDrawsTheLeftHalf) {
    const YBitmap source = CodedSource(9, 9);
    // Both orders of the two angles must give the same half.
    for (const auto& [a, b] : {std::pair{0.0, std::numbers::pi}, std::pair{std::numbers::pi, 0.0}}) {
        GeometryScene scene(9, 9);
        scene.drawer.StretchBltArc({0, 0, 8, 8}, source, {0, 0, 8, 8}, a, b, 255, BlendMode::AlphaBlend);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                // The centre is (4, 4). Its column belongs to the half only above the centre, so
                // (4, 3) is drawn while (4, 4) and (4, 5) stay 0. The expected value has no alpha
                // because AlphaBlend keeps the target's own, which is 0 here.
                const bool drawn = x < 4 || (x == 4 && y < 4);
                ASSERT_EQ(scene.target.Pixel(x, y), drawn ? (source.Pixel(x, y) & 0x00FFFFFFu) : 0u) << x << "," << y;
            }
    }
}

// Copy stores each sample with alpha ((sA + 1) x alpha) >> 8.
TEST(DrawerGeometryBlits, CopyScalesTheSampleAlpha) {
    YBitmap source(YPixelSize{3, 3});
    FillVaried(source, 4);
    for (const uint8_t alpha : {uint8_t{0}, uint8_t{77}, uint8_t{255}}) {
        // Equal rectangles, and an angle of 0 for the turned one, map each target pixel to the
        // source pixel at the same place, so one expected value serves both scenes.
        GeometryScene stretched(3, 3), turned(3, 3);
        stretched.drawer.StretchBlt(YPixelRect{0, 0, 2, 2}, source, {0, 0, 2, 2}, alpha, BlendMode::Copy);
        turned.drawer.RotatedBlt({0, 0, 2, 2}, source, {0, 0, 2, 2}, 0.0f, alpha, BlendMode::Copy);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                const uint32_t s = source.Pixel(x, y);
                // Only the alpha byte is scaled, the colour bytes are stored as they are, even at
                // alpha 0. With a sample alpha of 127 and alpha 77 the result is 128 * 77 >> 8 =
                // 38, while alpha 255 returns the sample's alpha unchanged.
                const uint32_t want = (s & 0x00FFFFFFu) | blend::SourceAlpha(s >> 24, alpha) << 24;
                EXPECT_EQ(stretched.target.Pixel(x, y), want);
                EXPECT_EQ(turned.target.Pixel(x, y), want);
            }
    }
}

// After a quarter turn, source row 3, next to the bottom, stands in target column 3, next to the
// right edge. The outermost rows 0 and 4 are left out of the comparison.
TEST(DrawerGeometryBlits, RotatedBltTurnsTheBottomEdgeToTheRight) {
    const YBitmap source = CodedSource(5, 5);
    GeometryScene scene(5, 5);
    scene.drawer.RotatedBlt({0, 0, 4, 4}, source, {0, 0, 4, 4}, static_cast<float>(std::numbers::pi / 2), 255,
                            BlendMode::AlphaBlend);
    for (int32_t y = 1; y <= 3; ++y) EXPECT_EQ(scene.target.Pixel(3, y) >> 8 & 0xFF, 3u) << y;  // source row 3
}

}  // namespace
