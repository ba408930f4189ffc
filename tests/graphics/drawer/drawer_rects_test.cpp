/*
 * Checks plain, filled, rounded and gradient rectangles of the drawer on a 32x24 target, or on
 * small special ones. The broad test turns the kernel walks into maps from pixel to coverage, cuts
 * them to the clip and hands them to a shared checker that replays the drawing in the blend modes.
 * The other tests pin single rules with literal pixel values: corner order, one touch per pixel,
 * stored alpha, the changed flag and gradient weights. Rectangle, FillRectangle and
 * FillRectangleGradient write the ordered corners back into the caller's rectangle, so those calls
 * get a named, modifiable rectangle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/kernels/rect_families.h"
#include "tests/graphics/drawer/every_mode_check.h"

using namespace veltrane;

namespace {

using Coverages = rule_check::CoverageMap;

// Starts as opaque black unless told otherwise, so a blend that keeps the target's alpha leaves
// 0xFF in the top byte. The drawer holds the address of `target` and is destroyed before it.
struct RectScene {
    explicit RectScene(uint32_t background = 0xFF000000u, YPixelSize size = {32, 24}) : target(size) {
        target.Fill(background);
        drawer.SetTarget(&target);
    }
    YBitmap target;
    YDrawerToYBitmap drawer;
};

/// The pixels a walk visits with their coverages.
template <class Walk>
Coverages Visited(Walk&& walk) {
    // A later visit to a pixel overwrites the earlier one, so the map tells where a walk went and
    // with what coverage, but not how often.
    Coverages map;
    // The two callbacks order their arguments differently: a span gives the row first and then its
    // inclusive column range, a single pixel gives x before y. The keys are (x, y) in both cases.
    walk(
        [&](int32_t y, int32_t x0, int32_t x1) {
            for (int32_t x = x0; x <= x1; ++x) map[{x, y}] = 255;
        },
        [&](int32_t x, int32_t y, uint32_t coverage) {
            map[{x, y}] = coverage;
        });
    return map;
}

/// Every mode changes exactly the pixels of `map`, each once by its rule at its coverage.
void ExpectEveryModeFollowsTheRule(const rule_check::DrawCall& draw, const Coverages& map, const YPixelRect& clip,
                                   bool opaqueStore = false) {
    rule_check::ExpectEveryModeFollowsTheRule(draw, map, clip, {32, 24}, {0xC8A05020u, 0xFF10E080u}, opaqueStore);
}

// Every mode of the four operations applies its shared rule at each pixel the walks give, partly
// clipped, with the corners of a reversed rectangle put in order first.
TEST(DrawerRects, EveryModeFollowsTheRule) {
    // Of the rectangle's four sides only the right one is cut: columns 28 and 29 lie beyond the
    // clip's right edge 27. The other three edges stay inside.
    const YPixelRect clip{2, 1, 27, 20}, rect{3, 2, 29, 19}, reversed{29, 19, 3, 2};
    // The walks run over the whole shape with a clip far outside it, and the filter is applied
    // afterwards. The drawer must therefore give a clipped shape the coverages of the uncut one,
    // with no new edge or arc along the clip.
    const auto cut = [&](const Coverages& whole) {
        Coverages map;
        for (const auto& [p, c] : whole)
            if (shape_detail::InClip(clip, p.first, p.second)) map[p] = c;
        return map;
    };
    const Coverages plain = cut(Visited([&](auto&& span, auto&& pixel) {
        rect_detail::PlainOutline(rect, {-99, -99, 99, 99}, span, pixel);
    }));
    ExpectEveryModeFollowsTheRule(
        [&](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
            // Rectangle reorders the rectangle it is given, and the checker may call this lambda
            // many times. A fresh copy makes each call start from reversed corners.
            YPixelRect r = reversed;
            d.Rectangle(r, c, m);
        },
        plain, clip);
    // A plain fill needs no walk: 27 columns by 18 rows at full coverage, of which the cut keeps
    // columns 3 to 27, that is 25 * 18 = 450 pixels.
    Coverages area;
    for (int32_t y = 2; y <= 19; ++y)
        for (int32_t x = 3; x <= 29; ++x) area[{x, y}] = 255;
    // This is the one call in the test that passes `opaqueStore` as true, because a plain fill
    // with an opaque colour stores the whole pixel, alpha included, where the outlines and rounded
    // shapes keep the blend rule.
    ExpectEveryModeFollowsTheRule(
        [&](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
            YPixelRect r = reversed;
            d.FillRectangle(r, c, m);
        },
        cut(area), clip, true);
    // The radii run from none to 40, which is larger than the 27x18 rectangle, so the limit on the
    // radius is exercised too. Walk and drawer get the same unlimited value.
    for (const int32_t radius : {0, 1, 2, 6, 40}) {
        const Coverages outline = cut(Visited([&](auto&& span, auto&& pixel) {
            rect_detail::RoundOutlineWalk(rect, radius, {-99, -99, 99, 99}, span, pixel);
        }));
        // The rounded calls take the constant rectangle directly, so they put the corners in order
        // without changing the caller's copy.
        ExpectEveryModeFollowsTheRule([&](YDrawerToYBitmap& d, uint32_t c,
                                          BlendMode m) { d.RoundRectangle(reversed, radius, c, m); },
                                      outline, clip);
        const Coverages fill = cut(Visited([&](auto&& span, auto&& pixel) {
            rect_detail::RoundFillWalk(rect, radius, {-99, -99, 99, 99}, span, pixel);
        }));
        ExpectEveryModeFollowsTheRule([&](YDrawerToYBitmap& d, uint32_t c,
                                          BlendMode m) { d.FillRoundRectangle(reversed, radius, c, m); },
                                      fill, clip);
    }
}

TEST(DrawerRects, CornersArePutInOrderForEveryMode) {
    // None and 27 draw nothing, yet the corners must still come back in order: {10, 20, 5, 8}
    // becomes {5, 8, 10, 20}. Callers can rely on the ordered rectangle whatever the mode.
    for (const BlendMode mode : {BlendMode::Copy, BlendMode::None, static_cast<BlendMode>(27)}) {
        RectScene scene;
        YPixelRect outline{10, 20, 5, 8}, fill{10, 20, 5, 8}, gradient{10, 20, 5, 8};
        scene.drawer.Rectangle(outline, 0xFFFFFFFFu, mode);
        scene.drawer.FillRectangle(fill, 0xFFFFFFFFu, mode);
        scene.drawer.FillRectangleGradient(gradient, 0, 0xFFFFFFFFu, 1, mode);
        for (const YPixelRect& r : {outline, fill, gradient}) EXPECT_EQ(r, (YPixelRect{5, 8, 10, 20}));
    }
    RectScene scene;
    YPixelRect outline{10, 20, 5, 8};
    scene.drawer.Rectangle(outline, 0xFFFFFFFFu, BlendMode::Copy);
    // Two opposite corners are painted and the pixel just inside the first is not, so the
    // reordered call still draws an outline and not a fill.
    EXPECT_EQ(scene.target.Pixel(5, 8), 0xFFFFFFFFu);
    EXPECT_EQ(scene.target.Pixel(10, 20), 0xFFFFFFFFu);
    EXPECT_EQ(scene.target.Pixel(6, 9), 0xFF000000u);
}

// Outlines one or two pixels high combine each pixel once: an Invert shows it.
TEST(DrawerRects, ThinOutlinesTouchEachPixelOnce) {
    for (const int32_t height : {1, 2, 3}) {
        RectScene scene;
        // Edges are inclusive: height 1 makes top and bottom the same row, and height 2 leaves no
        // row between them. Both are cases where the sides could easily repeat pixels of the
        // horizontal edges.
        YPixelRect r{2, 3, 9, 3 + height - 1};
        scene.drawer.Rectangle(r, 0xFF000000u, BlendMode::Invert);
        for (int32_t y = 3; y < 3 + height; ++y)
            for (int32_t x = 2; x <= 9; ++x) {
                // At height 3 the middle row has an interior, columns 3 to 8, that must stay
                // black. At heights 1 and 2 all the pixels belong to the edge.
                const bool edge = y == 3 || y == 3 + height - 1 || x == 2 || x == 9;
                EXPECT_EQ(scene.target.Pixel(x, y), edge ? 0xFFFFFFFFu : 0xFF000000u) << x << ", " << y;
            }
        if (height == 3) continue;
        // This second Invert undoes the first one. A corner goes from black to white and back to
        // black, and it would remain white if this call skipped it or touched it twice.
        scene.drawer.RoundRectangle(r, 3, 0xFF000000u, BlendMode::Invert);  // radius 0 there
        EXPECT_EQ(scene.target.Pixel(2, 3), 0xFF000000u);
        EXPECT_EQ(scene.target.Pixel(9, 3 + height - 1), 0xFF000000u);
    }
}

TEST(DrawerRects, AlphaZeroAndTransparentPixels) {
    RectScene scene(0x40302010u);
    YPixelRect r{1, 1, 6, 6};
    // AlphaBlend at colour alpha 0 changes nothing, whereas the Copy further down stores the same
    // kind of colour whole, alpha 0 included.
    scene.drawer.Rectangle(r, 0x00FFFFFFu, BlendMode::AlphaBlend);
    scene.drawer.FillRectangle(r, 0x00FFFFFFu, BlendMode::AlphaBlend);
    EXPECT_EQ(scene.target.Pixel(1, 1), 0x40302010u);
    EXPECT_EQ(scene.target.Pixel(3, 3), 0x40302010u);
    // The order matters for the Average part below: this outline makes the pixel (1, 1)
    // transparent, while (3, 3) inside it keeps the background.
    scene.drawer.Rectangle(r, 0x00ABCDEFu, BlendMode::Copy);
    EXPECT_EQ(scene.target.Pixel(1, 1), 0x00ABCDEFu);
    EXPECT_EQ(scene.target.Pixel(6, 3), 0x00ABCDEFu);
    EXPECT_EQ(scene.target.Pixel(3, 3), 0x40302010u);
    // Average gives a transparent pixel the colour with its alpha, other pixels the mean.
    YPixelRect inner{3, 3, 4, 4};
    scene.drawer.FillRectangle(inner, 0x80FF00FFu, BlendMode::Average);
    // The target's alpha 0x40 stays. At colour alpha 0x80 the mean moves a channel about a quarter
    // of the way to the colour: red goes from 48 towards 255 and arrives at 48 + 207 / 4, cut to
    // 99 = 0x63.
    EXPECT_EQ(scene.target.Pixel(3, 3), 0x4063174Bu);
    YPixelRect outer{1, 1, 6, 6};
    scene.drawer.Rectangle(outer, 0x80FF00FFu, BlendMode::Average);
    // The earlier Copy left 0x00ABCDEF here. As its alpha is 0, its colour takes no part in the
    // mean and the new value is stored whole.
    EXPECT_EQ(scene.target.Pixel(1, 1), 0x80FF00FFu);
}

TEST(DrawerRects, OpaqueFillsStoreAlphaAndMarkTheBitmap) {
    RectScene scene(0x40302010u);
    YPixelRect r{0, 0, 3, 3};
    // The flag stays set once raised, so it is cleared before each case that looks at it.
    scene.target.ClearChanged();
    // One step below opaque is still a blend: the target keeps its alpha 0x40 and the flag stays
    // down. At alpha 0xFF the same call becomes a store, which replaces the alpha and raises the
    // flag.
    scene.drawer.FillRectangle(r, 0xFE808080u, BlendMode::AlphaBlend);
    EXPECT_EQ(scene.target.Pixel(0, 0) >> 24, 0x40u);
    EXPECT_FALSE(scene.target.IsChanged());
    scene.drawer.FillRectangle(r, 0xFF808080u, BlendMode::AlphaBlend);
    EXPECT_EQ(scene.target.Pixel(0, 0), 0xFF808080u);
    EXPECT_TRUE(scene.target.IsChanged());
    scene.target.ClearChanged();
    // Copy is a store at any colour alpha, so it raises the flag even for a fully transparent
    // colour.
    scene.drawer.FillRectangle(r, 0x00123456u, BlendMode::Copy);
    EXPECT_EQ(scene.target.Pixel(3, 3), 0x00123456u);
    EXPECT_TRUE(scene.target.IsChanged());
    scene.target.ClearChanged();
    // The rounded shapes leave the flag alone, even with an opaque colour and in Copy mode.
    scene.drawer.FillRoundRectangle(r, 1, 0xFF123456u, BlendMode::Copy);
    scene.drawer.RoundRectangle(r, 1, 0xFF123456u, BlendMode::AlphaBlend);
    EXPECT_FALSE(scene.target.IsChanged());
}

// Gradients: column x of (0, y, 255, y) has weight x; clipping keeps the whole rectangle's
// weights; narrow rectangles and the row direction.
TEST(DrawerRects, Gradients) {
    RectScene scene(0xFF000000u, {300, 4});
    YPixelRect r{0, 0, 255, 1};
    scene.drawer.FillRectangleGradient(r, 0xFF000000u, 0xFFFFFFFFu, 1, BlendMode::Copy);
    for (uint32_t x = 0; x <= 255; ++x) {
        // The weight is out of 256, so column 128 gives 128 * 255 >> 8 = 127. The formula would
        // give only 254 in the last column, which is why that column is expected to hold the end
        // colour exactly.
        const uint32_t channel = x == 255 ? 255 : (x * 255) >> 8;
        EXPECT_EQ(scene.target.Pixel(static_cast<int32_t>(x), 1) & 0xFFFFFFu, channel * 0x010101u) << x;
    }
    RectScene clipped(0xFF000000u, {300, 4});
    clipped.drawer.SetClipRect({100, 0, 120, 3});
    YPixelRect again{0, 0, 255, 1};
    clipped.drawer.FillRectangleGradient(again, 0xFF000000u, 0xFFFFFFFFu, 1, BlendMode::Copy);
    // Column 100 must hold 100 * 255 >> 8 = 99 as in the unclipped picture. A ramp restarted at
    // the clip's left edge would hold 0 there.
    for (int32_t x = 0; x < 300; ++x)
        EXPECT_EQ(clipped.target.Pixel(x, 0), x >= 100 && x <= 120 ? scene.target.Pixel(x, 0) : 0xFF000000u) << x;
    for (const int32_t width : {1, 2}) {
        RectScene narrow(0xFF000000u, {4, 4});
        // `width` also serves as the right edge, since the rectangle starts at column 1. One
        // column gets the start colour alone, two columns get the start and the end colour with
        // nothing between.
        YPixelRect n{1, 0, width, 3};
        narrow.drawer.FillRectangleGradient(n, 0xFF111111u, 0xFF999999u, 1, BlendMode::Copy);
        EXPECT_EQ(narrow.target.Pixel(1, 2), 0xFF111111u);
        if (width == 2) {
            EXPECT_EQ(narrow.target.Pixel(2, 2), 0xFF999999u);
        }
    }
    // Direction 1 above runs along the columns, whereas 0 and 2 both run down the rows. With two
    // rows the first takes the start colour and the second the end colour.
    for (const int32_t direction : {0, 2}) {
        RectScene rows(0xFF000000u, {4, 4});
        YPixelRect n{0, 0, 3, 1};
        rows.drawer.FillRectangleGradient(n, 0xFF111111u, 0xFF999999u, direction, BlendMode::Copy);
        EXPECT_EQ(rows.target.Pixel(3, 0), 0xFF111111u);
        EXPECT_EQ(rows.target.Pixel(0, 1), 0xFF999999u);
    }
}

// Radius 0 and negative radii draw the plain rectangle, every pixel once: a translucent,
// multiplying or contrast outline has corners equal to its edges.
TEST(DrawerRects, RoundRectanglesWithoutRadiusArePlain) {
    // `edge` is the value expected on the whole outline, corners included, after a single
    // application of the mode to `background`.
    struct Case {
        uint32_t background, colour;
        BlendMode mode;
        uint32_t edge;
    };
    // The colours are picked so that a second application would show. The first case gives 255 *
    // 128 >> 8 = 127 once but 190 twice, and Modulate would fall from 128 to about 64.
    const Case cases[] = {{0xFF000000u, 0x80FFFFFFu, BlendMode::AlphaBlend, 0xFF7F7F7Fu},
                          {0xFFFFFFFFu, 0xFF808080u, BlendMode::Modulate, 0xFF808080u},
                          {0xFF000000u, 0xFF808080u, BlendMode::Screen, 0xFF808080u},
                          {0xFFC8C8C8u, 0xFF808080u, BlendMode::DarkenByContrast, 0xFF919191u},
                          {0xFF323232u, 0xFF808080u, BlendMode::LightenByContrast, 0xFF646464u}};
    for (const Case& c : cases)
        for (const int32_t radius : {0, -1, -7}) {
            RectScene scene(c.background);
            scene.drawer.RoundRectangle({2, 2, 9, 7}, radius, c.colour, c.mode);
            // Four corners, then one pixel from a horizontal and one from a vertical edge. Corners
            // are where two sides meet, so a double touch would appear there first.
            for (const auto& [x, y] : {std::pair{2, 2}, {9, 2}, {2, 7}, {9, 7}, {5, 2}, {2, 4}})
                EXPECT_EQ(scene.target.Pixel(x, y), c.edge)
                    << kBlendModeNames[static_cast<int32_t>(c.mode)] << " " << x << ", " << y << " radius " << radius;
            EXPECT_EQ(scene.target.Pixel(1, 1), c.background);
            EXPECT_EQ(scene.target.Pixel(10, 8), c.background);
            // The fill goes on a scene of its own, because painting over the outline would apply
            // the mode to the edges again. The whole target is compared, which also rules out
            // pixels outside the rectangle.
            RectScene filled(c.background);
            filled.drawer.FillRoundRectangle({2, 2, 9, 7}, radius, c.colour, c.mode);
            for (int32_t y = 0; y < 24; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    ASSERT_EQ(filled.target.Pixel(x, y), x >= 2 && x <= 9 && y >= 2 && y <= 7 ? c.edge : c.background)
                        << x << ", " << y;
        }
}

// The fill's worked example stored: white at alpha 255 over black.
TEST(DrawerRects, FillRoundRectangleStoresItsCoverages) {
    RectScene scene;
    // The corners are given reversed, so columns 1 to 8 and rows 1 to 7 are meant.
    scene.drawer.FillRoundRectangle({8, 7, 1, 1}, 2, 0xFFFFFFFFu, BlendMode::AlphaBlend);
    // The top row is symmetric. The end pixels have coverage 44 and blend white over black to 44 *
    // 255 >> 8 = 43, their neighbours reach 194, and the four in the middle are fully covered.
    const uint32_t top[] = {44 * 255 >> 8, 194, 255, 255, 255, 255, 194, 44 * 255 >> 8};
    for (int32_t x = 1; x <= 8; ++x) EXPECT_EQ(scene.target.Pixel(x, 1), 0xFF000000u | top[x - 1] * 0x010101u) << x;
    RectScene copy;
    copy.drawer.FillRoundRectangle({1, 1, 8, 7}, 2, 0x00ABCDEFu, BlendMode::Copy);
    EXPECT_EQ(copy.target.Pixel(1, 1), 0x00ABCDEFu);  // arc pixels too take the colour at alpha 0
    EXPECT_EQ(copy.target.Pixel(4, 4), 0x00ABCDEFu);
    EXPECT_EQ(copy.target.Pixel(0, 0), 0xFF000000u);
}

}  // namespace
