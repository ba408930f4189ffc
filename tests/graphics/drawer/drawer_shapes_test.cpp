/*
 * Checks lines, polygons, circles, polylines, graphs and single pixels by the pixels they reach
 * and how strongly. An opaque ink drawn with Copy on a cleared target leaves each pixel's coverage
 * in its alpha byte, and the scene reads this back as a map from (x, y) to coverage. Literal
 * coverages fix the geometry of each shape, and a shared checker then compares the blend modes
 * with the Copy map. Strip and polyline tests also follow the current positions kept in the
 * bitmap, one for integer and one for floating point calls, and the strip count kept in the
 * drawer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <utility>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/colour/graph_fill_colors.h"
#include "tests/graphics/drawer/every_mode_check.h"

using namespace veltrane;

namespace {

using rule_check::FillVaried;
using Coverages = rule_check::CoverageMap;
using Draw = std::function<void(YDrawerToYBitmap&, uint32_t colour, BlendMode mode)>;

// The colour bytes are not 0, so an inked pixel differs from the cleared target even where its
// coverage, and so its alpha, is 0.
constexpr uint32_t kInk = 0xFF5A3C1Eu;  // opaque: a Copy stores each pixel's coverage as its alpha

// The target is cleared to 0, alpha included, which Touched relies on. The drawer keeps the
// address of `target`, so the bitmap is declared first and destroyed last.
struct ShapeScene {
    explicit ShapeScene(YPixelSize size = {40, 30}) : target(size) {
        target.Fill(0);
        drawer.SetTarget(&target);
    }
    /// The pixels the ink reached, with the alpha a Copy left there: their coverage.
    Coverages Touched() const {
        // Pixels are recognised by their colour bytes alone. One visited at coverage 0 therefore
        // gets an entry with value 0, while one never visited has no entry, and several tests
        // below depend on this difference.
        Coverages map;
        for (int32_t y = 0; y < target.Height(); ++y)
            for (int32_t x = 0; x < target.Width(); ++x)
                if ((target.Pixel(x, y) & 0xFFFFFF) == (kInk & 0xFFFFFF)) map[{x, y}] = target.Pixel(x, y) >> 24;
        return map;
    }
    YBitmap target;
    YDrawerToYBitmap drawer;
};

// The default clip reaches far beyond the bitmap, so it is then the bitmap's own edges that limit
// the drawing.
Coverages CoveragesOf(const Draw& draw, YPixelSize size = {40, 30}, YPixelRect clip = {0, 0, 1000, 1000}) {
    ShapeScene scene(size);
    scene.drawer.SetClipRect(clip);
    draw(scene.drawer, kInk, BlendMode::Copy);
    return scene.Touched();
}

/// Every mode changes exactly the pixels the Copy coverage map names, each once by its rule.
void ExpectEveryShapeModeFollowsTheRule(const Draw& draw, YPixelRect clip = {0, 0, 1000, 1000}) {
    // The reference map is the drawer's own Copy under the same clip. This ties the other modes to
    // Copy, while the coverages themselves are fixed by the tests with literal numbers.
    rule_check::ExpectEveryModeFollowsTheRule(draw, CoveragesOf(draw, {40, 30}, clip), clip, {40, 30}, {0xC8A05020u});
}

// The argument order differs from the field order: the paint holds colour, width, mode, and the
// width comes last here because most callers leave it at 1.
LinePaint Pen(uint32_t colour, BlendMode mode, int32_t width = 1) { return {colour, width, mode}; }

// `Point` is deduced from the list, and a bare {5, 5} gives nothing to deduce from. That is why
// direct callers spell out the type of the first point.
template <class Array, class Point>
void FillPoints(Array& array, std::initializer_list<Point> points) {
    for (const Point& p : points) array.Append(p);
}

// ---- Every family against the blend rules ----

TEST(DrawerShapes, EveryFamilyFollowsTheBlendRules) {
    // The clip's columns 3 to 25 cut both ends of the line, which runs from column 2 to 31.
    ExpectEveryShapeModeFollowsTheRule(
        [](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
            d.Line({2, 3}, {31, 17}, Pen(c, m));
        },
        {3, 0, 25, 29});
    ExpectEveryShapeModeFollowsTheRule([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
        // Start and end are equal and lie between pixels in both directions, so the footprint is
        // columns 7 and 8 of rows 4 and 5.
        d.LineToF({7.3, 4.6}, {7.3, 4.6}, Pen(c, m));  // one footprint: four pixels, once each
    });
    // The triangle is cut on the left, at the top and at the bottom. The circles below are cut on
    // the right and at the top.
    ExpectEveryShapeModeFollowsTheRule(
        [](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
            d.FillTriangle({1, 1}, {30, 6}, {9, 27}, c, m);
        },
        {4, 2, 35, 20});
    ExpectEveryShapeModeFollowsTheRule(
        [](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
            d.Circle({15, 14}, 11, c, m);
        },
        {0, 0, 22, 29});
    ExpectEveryShapeModeFollowsTheRule(
        [](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
            d.FillCircle({15, 14}, 12, c, m);
        },
        {0, 5, 35, 29});
}

// ---- Integer lines ----

TEST(IntegerLine, CoveragesOfAShallowSegmentAndItsReverse) {
    // The line rises one row over four columns, and the two coverages of a column add up to 255.
    // At column 1 it is a quarter of the way down, so row 0 gets 191 and row 1 gets 64. Both ends
    // lie on pixels and get 255.
    const Coverages want = {{{0, 0}, 255}, {{1, 0}, 191}, {{1, 1}, 64}, {{2, 1}, 127},
                            {{2, 0}, 128}, {{3, 1}, 191}, {{3, 0}, 64}, {{4, 1}, 255}};
    EXPECT_EQ(CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) { d.Line({0, 0}, {4, 1}, Pen(c, m)); }), want);
    EXPECT_EQ(CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) { d.Line({4, 1}, {0, 0}, Pen(c, m)); }), want);
    // A line whose two ends are equal still draws its one pixel, at full coverage.
    const Coverages single = {{{6, 7}, 255}};
    EXPECT_EQ(CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
                  d.Line({6, 7}, {6, 7}, Pen(c, m));
              }),
              single);
}

TEST(IntegerLine, FarAwayEndsAreCutExactly) {
    const Coverages map = CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
        // The ends are 4,000,000,000 columns apart, more than an int32 holds. The line must still
        // fill the 40 visible columns of its row and no other pixel.
        d.Line({-2000000000, 5}, {2000000000, 5}, Pen(c, m));
    });
    EXPECT_EQ(map.size(), 40u);
    for (const auto& [at, coverage] : map) EXPECT_TRUE(at.second == 5 && coverage == 255);
}

TEST(LineTo, StripRules) {
    ShapeScene scene;
    YDrawerToYBitmap& d = scene.drawer;
    d.LineTo({3, 3}, Pen(kInk, BlendMode::Copy));  // starts the strip: nothing drawn
    EXPECT_TRUE(scene.Touched().empty());
    EXPECT_EQ(scene.target.CurrentPosition(), (YPixelPoint{3, 3}));
    d.LineTo({3, 3}, Pen(kInk, BlendMode::Copy));  // to the pen itself: counted, nothing drawn
    EXPECT_TRUE(scene.Touched().empty());
    d.LineTo({9, 9}, Pen(kInk, BlendMode::None));  // no mode: counted, the pen stays
    EXPECT_EQ(scene.target.CurrentPosition(), (YPixelPoint{3, 3}));
    // Three calls so far, and all count: the start, the repeat and the one without a mode.
    EXPECT_EQ(d.StripCount(), 3);
    // The line starts from the pen at (3, 3), which the call without a mode left in place, and it
    // includes both ends: four pixels.
    d.LineTo({3, 6}, Pen(kInk, BlendMode::Copy));
    EXPECT_EQ(scene.Touched(), (Coverages{{{3, 3}, 255}, {{3, 4}, 255}, {{3, 5}, 255}, {{3, 6}, 255}}));
    // A second drawer on the same bitmap starts its own strip but shares the pen.
    YDrawerToYBitmap other;
    other.SetTarget(&scene.target);
    other.LineTo({20, 20}, Pen(kInk, BlendMode::Copy));
    EXPECT_EQ(scene.target.CurrentPosition(), (YPixelPoint{20, 20}));
    EXPECT_EQ(scene.Touched().size(), 4u);
    // Without arguments the call ends the strip. The next LineTo starts a new one, where otherwise
    // it would draw from the shared pen at (20, 20) to (30, 3).
    d.LineToF();
    d.LineTo({30, 3}, Pen(kInk, BlendMode::Copy));
    EXPECT_EQ(scene.Touched().size(), 4u);
}

TEST(LineTo, SharedVerticesBlendTwice) {
    ShapeScene scene;
    const LinePaint pen = Pen(0x80FFFFFFu, BlendMode::AlphaBlend);
    // The first point opens the strip and the other two draw segments. Pixel (5, 0) ends the first
    // segment and begins the second, so it is painted by both.
    for (const YPixelPoint p : {YPixelPoint{0, 0}, YPixelPoint{5, 0}, YPixelPoint{10, 0}}) scene.drawer.LineTo(p, pen);
    EXPECT_EQ(scene.target.Pixel(4, 0) & 0xFF, 127u);
    // The second blend gives (255 * 128 + 127 * 127) >> 8 = 190.
    EXPECT_EQ(scene.target.Pixel(5, 0) & 0xFF, 190u);  // 127, then blended again
}

// ---- Float lines ----

TEST(FloatLine, OpaqueStripSetsExactlyItsRowAndKeepsAlpha) {
    ShapeScene scene;
    // A target alpha of 0x40 shows whether the line keeps it: the opaque ink must replace the
    // colour bytes only.
    scene.target.Fill(0x40000000u);
    const LinePaint pen = Pen(0xFF102030u, BlendMode::AlphaBlend);
    scene.drawer.LineToF({10, 5}, pen);
    // The first LineToF merely opens the strip, the second one draws.
    EXPECT_EQ(scene.drawer.StripCount(), 1);
    scene.drawer.LineToF({20, 5}, pen);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            EXPECT_EQ(scene.target.Pixel(x, y), y == 5 && x >= 10 && x <= 20 ? 0x40102030u : 0x40000000u) << x << "," << y;
    EXPECT_EQ(scene.target.CurrentPositionF(), (YPointF{20, 5}));
}

TEST(FloatLine, HalfRowSplitsItsCoverage) {
    const Coverages map = CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
        d.LineToF({10, 5.5}, {20, 5.5}, Pen(c, m));
    });
    // Eleven columns times two rows. The line lies midway between rows 5 and 6, so each column
    // splits its 255 into 128 and 127, with the odd unit going to the upper row.
    EXPECT_EQ(map.size(), 22u);
    for (int32_t x = 10; x <= 20; ++x) {
        EXPECT_EQ(map.at({x, 5}), 128u);
        EXPECT_EQ(map.at({x, 6}), 127u);
    }
}

TEST(FloatLine, EitherDirectionPaintsTheSame) {
    // One segment runs mostly sideways, one is almost upright with 0.01 between its columns, and
    // one goes leftwards at nearly 45 degrees.
    const std::pair<YPointF, YPointF> segments[] = {{{2.25, 3.5}, {33.7, 21.1}},
                                                    {{12.4, 2.2}, {12.41, 25.9}},
                                                    {{30.5, 1.5}, {2.5, 28.25}}};
    for (const auto& [p, q] : segments) {
        ShapeScene forward, backward;
        // Both targets start from the same varied background, and the ink is translucent, so a
        // difference in any coverage or a pixel painted twice can show in the result.
        FillVaried(forward.target, 5);
        FillVaried(backward.target, 5);
        forward.drawer.LineToF(p, q, Pen(0x90FF8040u, BlendMode::AlphaBlend));
        backward.drawer.LineToF(q, p, Pen(0x90FF8040u, BlendMode::AlphaBlend));
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(forward.target.Pixel(x, y), backward.target.Pixel(x, y));
    }
}

TEST(FloatLine, DegenerateClipsAndNonFiniteEndsDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The clip is the single column 5, which the line crosses. A float line draws nothing in a
    // clip of that width.
    EXPECT_TRUE(CoveragesOf(
                    [](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
                        d.LineToF({0, 3}, {39, 3}, Pen(c, m));
                    },
                    {40, 30}, {5, 0, 5, 29})
                    .empty());
    for (const auto& ends : {std::pair<YPointF, YPointF>{{nan, 1}, {5, 5}}, {{1, 1}, {5, inf}}, {{-inf, 1}, {5, 5}}})
        EXPECT_TRUE(CoveragesOf([&](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
                        d.LineToF(ends.first, ends.second, Pen(c, m));
                    }).empty());
    // Huge but finite ends are cut to the clip.
    const Coverages far = CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
        d.LineToF({-1e300, 4}, {1e300, 4}, Pen(c, m));
    });
    EXPECT_EQ(far.size(), 40u);
}

TEST(FloatLine, StripRepeatsAndModesNone) {
    ShapeScene scene;
    YDrawerToYBitmap& d = scene.drawer;
    // The strip count is shared by LineTo and LineToF, so this call opens the strip for both. The
    // pens are separate, which is why the floating point one is set by hand on the next line.
    d.LineTo({1, 1}, Pen(kInk, BlendMode::Copy));  // an integer strip: LineToF continues from its own pen
    scene.target.CurrentPositionF() = {5, 5};
    // A step of 5e-11 counts as no movement: nothing is drawn and the pen stays at (5, 5).
    d.LineToF({5 + 5e-11, 5}, Pen(kInk, BlendMode::Copy));
    EXPECT_TRUE(scene.Touched().empty());
    EXPECT_EQ(scene.target.CurrentPositionF(), (YPointF{5, 5}));
    d.LineToF({9, 9}, Pen(kInk, BlendMode::None));
    EXPECT_EQ(scene.target.CurrentPositionF(), (YPointF{5, 5}));
    // The pen did not move during the last two calls, so this segment begins at (5, 5). Had it
    // used the integer pen, pixel (1, 1) would be inked.
    d.LineToF({5, 8}, Pen(kInk, BlendMode::Copy));
    EXPECT_EQ(scene.Touched().count({5, 5}), 1u);
    EXPECT_EQ(scene.Touched().count({1, 1}), 0u);
    // One LineTo and three LineToF calls, including the repeat and the one without a mode.
    EXPECT_EQ(d.StripCount(), 4);
}

// ---- Triangles and polygons ----

Coverages Polygon(std::initializer_list<YPixelPoint> points, YPixelPoint offset = {},
                  YPixelRect clip = {0, 0, 1000, 1000}) {
    // Shared by the polygon tests below. The point list is built inside the lambda, so each
    // drawing starts from untouched points.
    return CoveragesOf(
        [&](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
            InlinePointArray32 list;
            FillPoints(list, points);
            d.FillPolygon(list, c, m, offset);
        },
        {40, 30}, clip);
}

// Counts the entries of row y whatever their coverage, as the comparison adds 1 or 0.
int32_t RowLength(const Coverages& map, int32_t y) {
    int32_t n = 0;
    for (const auto& [at, c] : map) n += at.second == y;
    return n;
}

TEST(FillPolygon, BoundaryPixelsAndCounts) {
    // Boundary pixels belong to the polygon on all sides. Row y runs from column 0 to 10 - y, both
    // included, so the rows hold 11, 10, ... 1 pixels, 66 in all.
    const Coverages triangle = Polygon({{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(triangle.size(), 66u);
    for (int32_t y = 0; y <= 10; ++y) EXPECT_EQ(RowLength(triangle, y), 11 - y);
    // A side from 0 to 10 is 11 pixels long, hence 11 * 11 = 121 here and 11 * 6 = 66 for the
    // lower box on the next line.
    EXPECT_EQ(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).size(), 121u);
    EXPECT_EQ(Polygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}}).size(), 66u);
    // On row 1 the edges are at 0.3 and 0.6, with no whole column between them. The row still gets
    // one pixel, at column 1, so that a narrow shape has no gaps.
    const Coverages thin = Polygon({{0, 0}, {3, 10}, {6, 10}});
    EXPECT_EQ(RowLength(thin, 1), 1);
    EXPECT_EQ(thin.count({1, 1}), 1u);
    EXPECT_EQ(RowLength(Polygon({{5, 0}, {10, 10}, {0, 10}}), 0), 1);
    // Points that all lie on one row enclose no height and draw nothing, unlike the two-point
    // polygon below, which covers rows 2 to 14.
    EXPECT_TRUE(Polygon({{1, 4}, {9, 4}, {20, 4}}).empty());
    EXPECT_EQ(Polygon({{2, 2}, {8, 14}}).size(), 13u);  // two points: one pixel per row
    // The direction in which the points go round makes no difference.
    EXPECT_EQ(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    EXPECT_EQ(Polygon({{0, 0}, {10, 0}, {10, 10}}, {5, 5}), Polygon({{5, 5}, {15, 5}, {15, 15}}));
    // Clipped at either side, every row starts and stops at the clip.
    const Coverages clipped = Polygon({{-5, 0}, {50, 0}, {50, 9}, {-5, 9}}, {}, {3, 2, 30, 7});
    // Columns 3 to 30 are 28 pixels, and rows 2 to 7 are 6.
    EXPECT_EQ(clipped.size(), 28u * 6);
}

TEST(FillPolygon, NonZeroWindingAndEachPixelOnce) {
    // A five-pointed star in one stroke fills its centre.
    const Coverages star = Polygon({{20, 0}, {26, 28}, {2, 10}, {38, 10}, {14, 28}});
    EXPECT_EQ(star.count({20, 15}), 1u);
    // A square traced twice winds twice; Invert still changes each pixel once.
    ShapeScene scene;
    InlinePointArray32 twice;
    FillPoints(twice, {YPixelPoint{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    scene.drawer.FillPolygon(twice, 0xFFFFFFFFu, BlendMode::Invert, {});
    // A single Invert turns 0 into 0x00FFFFFF and a second one would bring back 0. The corner (0,
    // 10) is asserted as well, since edges traced twice meet there.
    EXPECT_EQ(scene.target.Pixel(5, 5), 0x00FFFFFFu);
    EXPECT_EQ(scene.target.Pixel(0, 10), 0x00FFFFFFu);
    EXPECT_EQ(scene.target.Pixel(11, 5), 0u);
}

TEST(FillPolygon, FarCoordinatesAndSecondPaths) {
    // x far beyond 16.16 still fills exactly: a wide triangle's rows are cut by the clip.
    const Coverages wide = CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
        // 16.16 fixed point ends near 32768, far short of these coordinates. The triangle contains
        // the whole target, so all 1200 pixels are expected.
        d.FillTriangle({-1000000000, 0}, {1000000000, 0}, {0, 1000000000}, c, m);
    });
    EXPECT_EQ(wide.size(), 40u * 30);
    // Far above the clip: rows there are not walked one by one.
    const Coverages tall = CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
        // The apex is about two thousand million rows above the clip. Row 20 is the base and holds
        // columns 8 to 12.
        d.FillTriangle({10, INT32_MIN}, {12, 20}, {8, 20}, c, m);
    });
    EXPECT_EQ(RowLength(tall, 20), 5);
    // A second path below an empty row is filled too.
    const Coverages two = Polygon({{0, 0}, {5, 0}, {5, 3}, {0, 3}, {0, 0}, {0, 10}, {5, 10}, {5, 13}, {0, 13}, {0, 10}});
    EXPECT_EQ(two.count({2, 12}), 1u);
}

TEST(FillPolygonF, TruncatesTowardZeroAndSkipsNonFinitePoints) {
    const auto polygonF = [](std::initializer_list<YPointF> points, YPixelPoint offset = {}) {
        return CoveragesOf([&](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
            SmallArray16 list;
            FillPoints(list, points);
            d.FillPolygon(list, c, m, offset);
        });
    };
    // Cutting off the fraction turns 0.9 into 0 and 10.9 into 10, where rounding would give 1 and
    // 11.
    EXPECT_EQ(polygonF({{0.9, 0.9}, {10.9, 0.9}, {10.9, 10.9}}), Polygon({{0, 0}, {10, 0}, {10, 10}}));
    // Truncation goes toward zero, so -0.5 becomes 0. Rounding down would give -1 and move the
    // left edge off the target.
    EXPECT_EQ(polygonF({{-0.5, 0}, {4, 0}, {-0.5, 4}}), Polygon({{0, 0}, {4, 0}, {0, 4}}));
    // The points become (0, 0) and (3, 5), one pixel for each of the rows 0 to 5. Rounding 5.99 up
    // would add a seventh row.
    EXPECT_EQ(polygonF({{0.9, 0.2}, {3.2, 5.99}}).size(), 6u);
    EXPECT_EQ(polygonF({{0.5, 0.5}, {4.5, 0.5}, {4.5, 4.5}}, {2, 3}), Polygon({{2, 3}, {6, 3}, {6, 7}}));
    // One bad point leaves the whole polygon undrawn. The two good points alone would still give a
    // column of pixels, as a two-point polygon does.
    EXPECT_TRUE(polygonF({{0, 0}, {10, std::numeric_limits<double>::quiet_NaN()}, {0, 10}}).empty());
    EXPECT_TRUE(polygonF({{0, 0}, {std::numeric_limits<double>::infinity(), 5}, {0, 10}}).empty());
}

// ---- Circles ----

TEST(Circle, OutlineCoverages) {
    // Moves the centre to (0, 0), so the keys below are offsets from the centre and symmetric
    // pixels are easy to compare.
    const auto ring = [](int32_t r) {
        Coverages map = CoveragesOf([r](YDrawerToYBitmap& d, uint32_t c, BlendMode m) { d.Circle({15, 15}, r, c, m); });
        Coverages centred;
        for (const auto& [at, c] : map) centred[{at.first - 15, at.second - 15}] = c;
        return centred;
    };
    // The four diagonal neighbours are visited at coverage 0. They change nothing in a blend, but
    // Copy stores the colour there, so they belong to the map.
    EXPECT_EQ(ring(1), (Coverages{{{0, 1}, 255},
                                  {{0, -1}, 255},
                                  {{1, 0}, 255},
                                  {{-1, 0}, 255},
                                  {{1, 1}, 0},
                                  {{1, -1}, 0},
                                  {{-1, 1}, 0},
                                  {{-1, -1}, 0}}));
    const Coverages r2 = ring(2);
    EXPECT_EQ(r2.size(), 16u);
    // At offset 1 the true edge is sqrt(4 - 1) = 1.732 away from the axis. The outer pixel gets
    // 0.732 * 255 = 186 and the inner one the remaining 69.
    EXPECT_EQ(r2.at({1, -2}), 186u);
    EXPECT_EQ(r2.at({-2, 1}), 186u);
    EXPECT_EQ(r2.at({-1, -1}), 69u);
    const Coverages r3 = ring(3);
    EXPECT_EQ(r3.size(), 32u);
    // The same split for radius 3: sqrt(8) = 2.828 gives 211 outside and 44 inside, and sqrt(5) =
    // 2.236 gives 60 and 195.
    EXPECT_EQ(r3.at({1, 3}), 211u);
    EXPECT_EQ(r3.at({-2, 1}), 44u);
    EXPECT_EQ(r3.at({3, -2}), 60u);
    EXPECT_EQ(r3.at({2, 2}), 195u);
    const Coverages r5 = ring(5);
    // 3, 4 and 5 form a right triangle, so the edge falls exactly on a pixel. That pixel takes the
    // full 255, and the next one outwards is visited with 0.
    EXPECT_EQ(r5.at({3, 4}), 255u);
    EXPECT_EQ(r5.at({4, 4}), 0u);
    EXPECT_EQ(r5.at({5, 3}), 0u);
    // Radius 0 is the centre pixel alone, and a negative radius draws nothing.
    EXPECT_EQ(ring(0), (Coverages{{{0, 0}, 255}}));
    EXPECT_TRUE(ring(-3).empty());
    // 46341 is the first radius whose square, 2147488281, is larger than INT32_MAX. Such a circle
    // draws nothing.
    EXPECT_TRUE(CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) { d.Circle({5, 5}, 46341, c, m); }).empty());
    EXPECT_TRUE(CoveragesOf([](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
                    // Here the radius is small, but the centre plus 10 passes INT32_MAX.
                    d.Circle({INT32_MAX - 5, 5}, 10, c, m);
                }).empty());
}

TEST(Circle, RadiusZeroBlendsTheCentreOnce) {
    ShapeScene scene;
    scene.drawer.Circle({4, 4}, 0, 0x80FFFFFFu, BlendMode::AlphaBlend);
    // One blend of white at alpha 0x80 over 0 gives 127 = 0x7F and keeps the target's alpha 0.
    // Four mirrored points all falling on the centre would make it brighter.
    EXPECT_EQ(scene.target.Pixel(4, 4), 0x007F7F7Fu);
}

TEST(FillCircle, DiscCoveragesAndRows) {
    // Like the ring above, the keys are offsets from the centre (15, 15). The clip, however, is
    // given in target coordinates.
    const auto disc = [](int32_t r, YPixelRect clip = {0, 0, 1000, 1000}) {
        Coverages map = CoveragesOf(
            [r](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
                d.FillCircle({15, 15}, r, c, m);
            },
            {40, 30}, clip);
        Coverages centred;
        for (const auto& [at, c] : map) centred[{at.first - 15, at.second - 15}] = c;
        return centred;
    };
    const Coverages r1 = disc(1);
    EXPECT_EQ(r1.size(), 9u);
    // The partial coverages asserted in this test equal 255 * (r + 1 - distance from the centre),
    // rounded. This corner is 1.414 away, so it gets 0.586 * 255 = 149.
    EXPECT_EQ(r1.at({-1, -1}), 149u);
    EXPECT_EQ(r1.at({1, 1}), 149u);
    EXPECT_EQ(r1.at({1, 0}), 255u);
    // A 5x5 square without its four corners. Radius 3 below gives a 7x7 square without its
    // corners, 45 pixels.
    EXPECT_EQ(disc(2).size(), 21u);
    const Coverages r3 = disc(3);
    EXPECT_EQ(r3.size(), 45u);
    EXPECT_EQ(r3.at({-2, -3}), 101u);
    EXPECT_EQ(r3.at({-1, 3}), 214u);
    EXPECT_EQ(r3.at({3, -2}), 101u);
    const Coverages r5 = disc(5);
    EXPECT_EQ(r5.at({-4, 4}), 88u);
    EXPECT_EQ(r5.at({0, 4}), 255u);
    // Offset (-5, 4) is not visited at all, unlike the outline, which records some pixels at
    // coverage 0.
    EXPECT_EQ(r5.count({-5, 4}), 0u);
    EXPECT_EQ(r5.at({4, -3}), 255u);
    // A disc of radius 0 is empty, while the outline of radius 0 draws its centre.
    EXPECT_TRUE(disc(0).empty());
    EXPECT_TRUE(disc(-4).empty());
    // A clip whose top is the centre row paints that row as an ends row (inner pixels at 255).
    const Coverages top = disc(5, {0, 15, 1000, 1000});
    EXPECT_EQ(top.at({0, 0}), 255u);
    EXPECT_EQ(top.count({0, -1}), 0u);
    // A clip ending above the centre paints its last row in full.
    const Coverages bottom = disc(3, {0, 0, 1000, 12});
    // Row 12 is offset -3, the top row of the disc, and the only one this clip leaves: five pixels
    // with coverages 101, 214, 255 and the mirrored pair.
    EXPECT_EQ(bottom.size(), 5u);
    EXPECT_EQ(bottom.at({-2, -3}), 101u);
    EXPECT_EQ(bottom.at({-1, -3}), 214u);
    EXPECT_EQ(bottom.at({0, -3}), 255u);
}

// ---- Polylines ----

TEST(PolyLine, RepeatsOffsetsAndPosition) {
    ShapeScene scene;
    InlinePointArray32 same;
    FillPoints(same, {YPixelPoint{5, 5}, {5, 5}});
    scene.drawer.PolyLine(same, Pen(kInk, BlendMode::Copy), {1, 2});
    EXPECT_TRUE(scene.Touched().empty());
    // Nothing is drawn, as the two points are equal, but the position still moves to the last
    // point plus the offset: (5 + 1, 5 + 2).
    EXPECT_EQ(scene.target.CurrentPosition(), (YPixelPoint{6, 7}));

    const auto drawn = [](std::initializer_list<YPixelPoint> points, YPixelPoint offset, int32_t width = 1) {
        return CoveragesOf([&](YDrawerToYBitmap& d, uint32_t c, BlendMode m) {
            InlinePointArray32 list;
            FillPoints(list, points);
            d.PolyLine(list, Pen(c, m, width), offset);
        });
    };
    // A repeated point is skipped. If it were drawn as a one-pixel line, it would add a second
    // touch at (2, 2).
    EXPECT_EQ(drawn({{2, 2}, {2, 2}, {9, 6}}, {}), drawn({{2, 2}, {9, 6}}, {}));
    EXPECT_EQ(drawn({{0, 0}, {6, 3}}, {10, 20}), drawn({{10, 20}, {16, 23}}, {}));
    // The width has no effect here: 5 paints the same pixels as 1.
    EXPECT_EQ(drawn({{0, 0}, {6, 3}}, {}, 5), drawn({{0, 0}, {6, 3}}, {}));
    // A single point makes no segment, so not even one pixel is drawn.
    EXPECT_TRUE(drawn({{0, 0}}, {}).empty());
}

TEST(PolyLineF, RepeatsOffsetsAndPosition) {
    ShapeScene scene;
    SmallArray16 list;
    // The second point is only 5e-11 from the first and counts as a repeat. The last one lies far
    // outside the target, so the final segment is cut.
    FillPoints(list, {YPointF{0.5, 0.25}, {0.5 + 5e-11, 0.25}, {6.5, 4.25}, {-100, -100}});
    scene.drawer.PolyLineF(list, Pen(kInk, BlendMode::Copy), {10, 20});
    EXPECT_EQ(scene.target.CurrentPositionF(), (YPointF{-90, -80}));  // the last end, unclipped
    const Coverages map = scene.Touched();
    // With the offset the line starts at (10.5, 20.25), halfway between columns 10 and 11, so it
    // reaches both.
    EXPECT_TRUE(map.count({10, 20}) == 1 && map.count({11, 20}) == 1);
    // The same through PaintHorizontalPolyLine.
    ShapeScene again;
    again.drawer.PaintHorizontalPolyLine(list, Pen(kInk, BlendMode::Copy), {10, 20});
    EXPECT_EQ(again.Touched(), map);
    // A mode outside 1 to 26 leaves the position alone.
    again.drawer.PolyLineF(list, Pen(kInk, static_cast<BlendMode>(27)), {});
    EXPECT_EQ(again.target.CurrentPositionF(), (YPointF{-90, -80}));
}

// ---- Graphs and pixels ----

TEST(PaintHorizontalGraph, FillsToTheBaselineAndGivesTheListBack) {
    // The target is 80 rows high because the baseline 50 plus the offset 10 lies on row 60, below
    // the usual 30 rows.
    ShapeScene scene({40, 80});
    SmallArray16 curve;
    FillPoints(curve, {YPointF{2, 20}, {10, 30}});
    // Only the second colour is the ink, so Touched reports just the pixels painted with that one.
    const GraphFillColors colours(0xFF000001u, kInk);
    scene.drawer.PaintHorizontalGraph(curve, 50, colours, BlendMode::Copy, {0, 10});
    const Coverages map = scene.Touched();
    // The offset moves curve and baseline together. Row 60 is the last one filled, and the curve's
    // first point (2, 20) appears at (2, 30).
    EXPECT_EQ(map.count({5, 60}), 1u);
    EXPECT_EQ(map.count({5, 61}), 0u);
    EXPECT_EQ(map.count({2, 30}), 1u);
    // The caller's list must come back with its own two points and no spare capacity, whatever the
    // drawing did with it in between.
    EXPECT_EQ(curve.Count(), 2);
    EXPECT_EQ(curve.Capacity(), 2);

    // Past 32 records the points and the count come back too.
    SmallArray16 longer;
    // The heights follow i % 7, a sawtooth, so that a point lost, shifted or left changed would
    // show in the comparison below.
    for (int32_t i = 0; i < 40; ++i) longer.Append({static_cast<double>(i), static_cast<double>(i % 7)});
    const int32_t capacity = longer.Capacity();
    scene.drawer.PaintHorizontalGraph(longer, 20, colours, BlendMode::AlphaBlend, {});
    // Stops the test on a wrong count, as the loop below indexes 40 points.
    ASSERT_EQ(longer.Count(), 40);
    EXPECT_EQ(longer.Capacity(), capacity);
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(longer[i], (YPointF{static_cast<double>(i), static_cast<double>(i % 7)}));

    // One point spans no columns: nothing is painted, and the list keeps its point.
    SmallArray16 one;
    one.Append({1, 1});
    ShapeScene untouched;
    untouched.drawer.PaintHorizontalGraph(one, 20, colours, BlendMode::Copy, {});
    EXPECT_TRUE(untouched.Touched().empty());
    EXPECT_EQ(one.Count(), 1);
}

TEST(PaintHorizontalIntervalGraph, FillsTheBandAndGivesTheListBack) {
    ShapeScene scene;
    SmallArray16 upper, lower;
    FillPoints(upper, {YPointF{2, 2}, {12, 2}});
    FillPoints(lower, {YPointF{2, 8}, {12, 8}});
    scene.drawer.PaintHorizontalIntervalGraph(upper, lower, kInk, BlendMode::Copy, {});
    // Both curves belong to the band: columns 2 to 12 are 11 pixels, and rows 2 to 8 are 7.
    EXPECT_EQ(scene.Touched().size(), 11u * 7);
    EXPECT_EQ(upper.Count(), 2);
    EXPECT_EQ(upper[1], (YPointF{12, 2}));
}

TEST(SetPixel, StoresInsideTheClipOnly) {
    ShapeScene scene;
    scene.drawer.SetClipRect({2, 3, 10, 12});
    // The clip's corners are inclusive, so (10, 12) and (2, 3) are stored. The value goes in as it
    // is, without blending, even with alpha 0 or 0x80.
    scene.drawer.SetPixel({10, 12}, 0x00123456u);
    scene.drawer.SetPixel({2, 3}, 0x80ABCDEFu);
    // One column to the right of the clip, and next one row above it: both pixels must remain 0.
    scene.drawer.SetPixel({11, 5}, 0xFFFFFFFFu);
    scene.drawer.SetPixel({5, 2}, 0xFFFFFFFFu);
    EXPECT_EQ(scene.target.Pixel(10, 12), 0x00123456u);
    EXPECT_EQ(scene.target.Pixel(2, 3), 0x80ABCDEFu);
    EXPECT_EQ(scene.target.Pixel(11, 5), 0u);
    EXPECT_EQ(scene.target.Pixel(5, 2), 0u);
}

}  // namespace
