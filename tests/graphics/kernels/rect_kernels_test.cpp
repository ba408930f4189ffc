/*
 * Checks how round rectangles are broken into pixels and which colours their blend modes give.
 * Collect runs a walk and records each coverage it reports, by pixel, so tests can look for gaps,
 * repeats, pixels outside the rectangle and exact values, with or without a clip. Outline and Fill
 * wrap the two walks for this. The second half leaves geometry aside and runs BlendColor on single
 * pixels against worked values. All rectangles include their right and bottom edges.
 */
#include "graphics/kernels/rect_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "graphics/kernels/rect_families.h"

using namespace veltrane;

namespace {

using Visits = std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>>;  // coverages per visit

// Turns a walk's two callbacks into one map. A span counts as coverage 255 for x0 to x1 inclusive,
// and a single pixel keeps the coverage it was given. Values are appended and not overwritten, so
// a pixel visited twice shows up as a list of two.
template <class Walk>
Visits Collect(Walk&& walk, const YPixelRect& clip) {
    Visits visits;
    walk(
        clip,
        [&](int32_t y, int32_t x0, int32_t x1) {
            for (int32_t x = x0; x <= x1; ++x) visits[{x, y}].push_back(255);
        },
        [&](int32_t x, int32_t y, uint32_t coverage) {
            visits[{x, y}].push_back(coverage);
        });
    return visits;
}

// The default clip contains the small rectangles used in these tests, so leaving it out gives the
// whole walk. A rectangle reaching past 1000 or below -100 needs its own clip.
Visits Outline(const YPixelRect& rect, int32_t radius, const YPixelRect& clip = {-100, -100, 1000, 1000}) {
    return Collect([&](const YPixelRect& c, auto&& span,
                       auto&& pixel) { rect_detail::RoundOutlineWalk(rect, radius, c, span, pixel); },
                   clip);
}

Visits Fill(const YPixelRect& rect, int32_t radius, const YPixelRect& clip = {-100, -100, 1000, 1000}) {
    return Collect([&](const YPixelRect& c, auto&& span,
                       auto&& pixel) { rect_detail::RoundFillWalk(rect, radius, c, span, pixel); },
                   clip);
}

// 999 can't be a coverage, so a pixel that was missed or visited twice fails a comparison with any
// expected value. It also tells a pixel visited at coverage 0 from one never visited.
uint32_t At(const Visits& visits, int32_t x, int32_t y) {
    const auto it = visits.find({x, y});
    return it == visits.end() || it->second.size() != 1 ? 999 : it->second[0];
}

::testing::AssertionResult OnceInside(const Visits& visits, const YPixelRect& rect) {
    // An empty map passes, so this says nothing about whether enough pixels were drawn; the
    // callers count those separately where it matters.
    for (const auto& [p, coverages] : visits) {
        if (coverages.size() != 1)
            return ::testing::AssertionFailure()
                   << "(" << p.first << ", " << p.second << ") visited " << coverages.size() << " times";
        if (p.first < rect.left || p.first > rect.right || p.second < rect.top || p.second > rect.bottom)
            return ::testing::AssertionFailure() << "(" << p.first << ", " << p.second << ") outside";
    }
    return ::testing::AssertionSuccess();
}

// Both walks visit each pixel once and none outside the rectangle, for every size, radii beyond
// half the rectangle and negative ones included; a radius of 0 or less is the plain rectangle.
TEST(RoundRectWalks, EachPixelOnceInsideTheRectangle) {
    for (int32_t w = 1; w <= 22; ++w)
        for (int32_t h = 1; h <= 22; ++h)
            for (const int32_t radius : {-3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100}) {
                // The minus one makes the sizes exact with inclusive edges: a width of 1 gives
                // left and right both 3. Starting at 3, 4 and not at 0 catches a walk that forgets
                // to add the rectangle's corner.
                const YPixelRect rect{3, 4, 3 + w - 1, 4 + h - 1};
                const Visits outline = Outline(rect, radius), fill = Fill(rect, radius);
                // Asserted before anything else because the lookups below, through At, give 999
                // for a repeated pixel and would report the wrong cause.
                ASSERT_TRUE(OnceInside(outline, rect)) << w << " x " << h << " radius " << radius;
                ASSERT_TRUE(OnceInside(fill, rect)) << w << " x " << h << " radius " << radius;
                // The fill covers every row without a gap, and mirror pixels share coverages.
                for (int32_t y = rect.top; y <= rect.bottom; ++y) {
                    // Finds the outermost filled pixels of the row and how many there are; corners
                    // may leave a row starting inside the rectangle's left edge.
                    int32_t first = INT32_MAX, last = INT32_MIN, count = 0;
                    for (int32_t x = rect.left; x <= rect.right; ++x)
                        if (fill.count({x, y})) first = std::min(first, x), last = std::max(last, x), ++count;
                    // With first 3 and last 7 the row must hold 5 pixels; fewer means a hole
                    // between them.
                    ASSERT_EQ(count, last - first + 1) << w << " x " << h << " radius " << radius << " row " << y;
                    for (int32_t x = first; x <= last; ++x) {
                        // Reflects x about the middle: on a rectangle from 3 to 12, column 4 is
                        // compared with column 11.
                        const uint32_t c = At(fill, x, y), mirrored = At(fill, rect.right - (x - rect.left), y);
                        // Mirror pixels may differ only where one side is fully covered at 255.
                        ASSERT_TRUE(c == mirrored || c == 255 || mirrored == 255) << x << ", " << y;
                    }
                }
                if (radius <= 0 || w <= 2 || h <= 2) {
                    // A 5 by 4 border has 2 * 9 - 4 = 14 pixels, the four corners being counted
                    // once. With a side of 1 that formula would count too few, so the border is
                    // then the whole rectangle: 1 by 5 has 5 pixels, not 8.
                    const int32_t border = (w == 1 || h == 1) ? w * h : 2 * (w + h) - 4;
                    EXPECT_EQ(static_cast<int32_t>(outline.size()), border) << w << " x " << h;
                    EXPECT_EQ(static_cast<int32_t>(fill.size()), w * h) << w << " x " << h;
                }
            }
}

// Only the arc steps and rows that reach the clip are taken: a clipped walk is the whole walk
// cut to the clip, also where the rectangle lies far beyond int32 products.
TEST(RoundRectWalks, ClippedWalksAreTheWholeWalkCut) {
    // 500 by 400 pixels. The radius 180 is below half of either side, so it is used as given, and
    // the default clip holds the whole rectangle.
    const YPixelRect rect{-50, -40, 449, 359};
    const Visits wholeOutline = Outline(rect, 180), wholeFill = Fill(rect, 180);
    // The clips cover the top left corner, the bottom right corner, a column across the join of
    // arc and straight edge at x = -50 + 180 = 130, and two rows at a height where both side arcs
    // still run.
    for (const YPixelRect clip : {YPixelRect{-60, -60, 0, 0}, YPixelRect{380, 300, 460, 400},
                                  YPixelRect{100, -45, 140, 500}, YPixelRect{-70, 100, 500, 101}}) {
        for (const auto& [whole, part] :
             {std::pair{wholeOutline, Outline(rect, 180, clip)}, std::pair{wholeFill, Fill(rect, 180, clip)}}) {
            // The expected result is made without the walk's own clipping, by filtering the whole
            // walk one pixel at a time. Comparing the maps checks the pixels, their coverages and
            // the number of visits together.
            Visits cut;
            for (const auto& [p, c] : whole)
                if (shape_detail::InClip(clip, p.first, p.second)) cut[p] = c;
            EXPECT_EQ(part, cut) << clip.left << ", " << clip.top;
        }
    }
    // Huge rectangles and radii end at once and stay within the rectangle near the clip.
    const YPixelRect huge{INT32_MIN, INT32_MIN + 5, INT32_MAX, INT32_MAX};
    // Keep these clips small, since Collect stores each visited pixel. Their right edges also stay
    // well below INT32_MAX, because a span ending there would overflow the x counter in Collect
    // before its loop could stop.
    for (const YPixelRect clip : {YPixelRect{INT32_MIN, INT32_MIN + 5, INT32_MIN + 30, INT32_MIN + 40},
                                  YPixelRect{0, INT32_MAX - 20, 30, INT32_MAX}}) {
        EXPECT_TRUE(OnceInside(Outline(huge, INT32_MAX, clip), huge));
        EXPECT_TRUE(OnceInside(Fill(huge, INT32_MAX, clip), huge));
    }
}

// The outline's worked example: radius 6 on (2, 2, 21, 17); then radii 2 and 1.
TEST(RoundRectWalks, OutlineCoverages) {
    // With radius 6 the arc centres lie at xl = 8, xr = 15, yt = 8 and yb = 11. The straight top
    // edge thus runs from 8 to 15 and the left edge from 8 to 11, all at 255.
    const Visits six = Outline({2, 2, 21, 17}, 6);
    EXPECT_EQ(At(six, 8, 2), 255u);
    EXPECT_EQ(At(six, 15, 2), 255u);
    EXPECT_EQ(At(six, 16, 2), 233u);  // (xr + 1, yt - k), k = 6
    EXPECT_EQ(At(six, 2, 11), 255u);
    // Each step i splits 255 between two neighbouring pixels by where the circle passes. For i = 1
    // the height is sqrt(36 - 1) = 5.916, so the outer pixel gets 0.916 * 255 = 233 and the inner
    // one the remaining 22. Steps 2 and 3 follow from sqrt(32) and sqrt(27) in the same way.
    const uint32_t steps[][3] = {{1, 233, 22}, {2, 167, 88}, {3, 50, 205}};
    for (const auto& [i, outer, inner] : steps) {
        // The same three steps are read in different places: along the bottom, turned onto the
        // right side by swapping x and y, and mirrored to the top left. One set of numbers must
        // serve them all.
        EXPECT_EQ(At(six, 15 + i, 17), outer) << i;  // (xr + i, yb + k)
        EXPECT_EQ(At(six, 15 + i, 16), inner) << i;  // (xr + i, yb + k - 1)
        EXPECT_EQ(At(six, 21, 11 + i), outer) << i;  // (xr + k, yb + i)
        EXPECT_EQ(At(six, 8 - i, 2), outer) << i;    // (xl - i, yt - k)
    }
    // Here sqrt(36 - 16) = 4.472 gives 0.472 * 255 = 120, and the pixel one further in gets the
    // other 135. That inner pixel lies on the diagonal, so two halves of the arc meet in it and it
    // must still be visited once.
    EXPECT_EQ(At(six, 19, 16), 120u);                  // final step i = 4, k = 5
    EXPECT_EQ(At(six, 19, 15), 135u);                  // its diagonal pixel
    // The first three numbers add up to the straight sides, 8 + 8 + 4 + 4 = 24. Three steps in
    // eight half arcs with two pixels each give 48. The last step gives eight outer pixels and
    // four shared diagonal ones, 12, for 84 in all.
    EXPECT_EQ(six.size(), 14u + 6 + 4 + 3 * 16 + 12);  // edges, single pixels, arc steps

    // One step is enough here: sqrt(4 - 1) = 1.732 gives 186 outside and 69 on the diagonal. The
    // corner itself gets no visit at all.
    const Visits two = Outline({0, 0, 9, 9}, 2);
    EXPECT_EQ(At(two, 8, 9), 186u);
    EXPECT_EQ(At(two, 0, 1), 186u);
    EXPECT_EQ(At(two, 1, 1), 69u);
    EXPECT_FALSE(two.count({0, 0}));
    // At radius 1 the corners are visited but with coverage 0, as sqrt(1 - 1) leaves nothing. At
    // must return 0 and not 999, so this differs from the unvisited corner at radius 2.
    const Visits one = Outline({0, 0, 9, 9}, 1);
    for (const auto& [x, y] : {std::pair{0, 0}, {9, 0}, {0, 9}, {9, 9}}) EXPECT_EQ(At(one, x, y), 0u);
    // 20 x 11 with radius 100 is drawn with radius 5: the top edge runs from left + 5 to right - 5.
    const Visits lowered = Outline({0, 0, 19, 10}, 100);
    // The shorter side runs from 0 to 10, and half of that is the largest radius used.
    EXPECT_EQ(lowered, Outline({0, 0, 19, 10}, 5));
    EXPECT_EQ(At(lowered, 5, 0), 255u);
    EXPECT_EQ(At(lowered, 14, 0), 255u);
    // Column 4 is the first arc pixel beside the straight edge, so a full 255 there would mean
    // that the radius was taken smaller than 5.
    EXPECT_NE(At(lowered, 4, 0), 255u);
}

// The fill's worked example and the tangent rows of further radii.
TEST(RoundRectWalks, FillCoverages) {
    // Arc centres are at 3 and 6 across and at 3 and 5 down. Outer rows 1 and 7 must match, and
    // the pixels next to a corner are alike both ways round: (2, 1) and (1, 2) are both 195.
    const Visits two = Fill({1, 1, 8, 7}, 2);
    const uint32_t top[] = {44, 195, 255, 255, 255, 255, 195, 44};
    // The table starts at the rectangle's left edge, x = 1, hence the index x - 1.
    for (int32_t x = 1; x <= 8; ++x) {
        EXPECT_EQ(At(two, x, 1), top[x - 1]) << x;
        EXPECT_EQ(At(two, x, 7), top[x - 1]) << x;
    }
    EXPECT_EQ(At(two, 1, 2), 195u);
    EXPECT_EQ(At(two, 2, 2), 255u);
    EXPECT_EQ(At(two, 1, 5), 255u);  // the row yb: end pixels at 255
    EXPECT_EQ(At(two, 8, 6), 195u);
    // The fill has its own coverages: at radius 1 its corners get 149, where the outline gives 0.
    // All nine pixels of the 3 by 3 square are visited.
    const Visits three = Fill({0, 0, 2, 2}, 1);
    for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) EXPECT_EQ(At(three, x, y), 149u);
    EXPECT_EQ(three.size(), 9u);
    // Too large a radius is lowered as for the outline: rows 0 to 6 allow at most 3.
    EXPECT_EQ(Fill({0, 0, 9, 6}, 50), Fill({0, 0, 9, 6}, 3));
    // Along the top row the coverage climbs towards the straight part at x = 5. Column 1 of that
    // row must not be visited at all, even at coverage 0.
    const Visits five = Fill({0, 0, 30, 30}, 5);
    EXPECT_EQ(At(five, 2, 0), 43u);
    EXPECT_EQ(At(five, 3, 0), 157u);
    EXPECT_EQ(At(five, 4, 0), 230u);
    EXPECT_EQ(At(five, 1, 1), 88u);  // C = -4: G = 4
    EXPECT_FALSE(five.count({1, 0}));
    const Visits ten = Fill({0, 0, 40, 40}, 10);
    const uint32_t tangent[] = {59, 143, 205, 242};
    // Columns 6 to 9 are the last ones before the straight edge begins at x = 10, where the circle
    // is nearly level and coverage rises to just under 255.
    for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(At(ten, 6 + j, 0), tangent[j]) << j;
}

// One blend with its expected colour. Unlike the walks' tests, coverage and alpha are both inputs,
// because BlendColor joins them into one weight.
struct RuleCase {
    BlendMode mode;
    uint32_t destination, colour;  // 0x00RRGGBB; the colour's alpha is given apart
    uint32_t alpha, coverage, want;
};

// Blends onto an opaque pixel and drops the alpha byte from the result, so the expected values
// hold colour alone. A mode that changes the alpha byte needs a test of its own, as Overlay has
// further down.
uint32_t Blended(const RuleCase& c) {
    uint32_t pixel = c.destination | 0xFF000000u;
    const uint32_t colour = c.colour | c.alpha << 24;
    // BlendColor takes its mode as a template argument while the table holds it as a value, so the
    // lambda is a template and the switch picks the instance.
    const auto table = [&]<BlendMode M>() {
        BlendColor<M>(reinterpret_cast<uint8_t*>(&pixel), reinterpret_cast<const uint8_t*>(&colour), c.coverage);
    };
    switch (c.mode) {
#define VELTRANE_CASE(m) \
    case BlendMode::m: table.template operator()<BlendMode::m>(); break
        VELTRANE_CASE(Combine);
        VELTRANE_CASE(Modulate);
        VELTRANE_CASE(Screen);
        VELTRANE_CASE(ModulateScreen);
        VELTRANE_CASE(ScreenModulate);
        VELTRANE_CASE(Color);
        VELTRANE_CASE(ColorWithSaturation);
        VELTRANE_CASE(ColorMulSaturation);
        VELTRANE_CASE(CopyS);
        VELTRANE_CASE(CopyV);
        VELTRANE_CASE(Invert);
        VELTRANE_CASE(Add);
        VELTRANE_CASE(Subtract);
        VELTRANE_CASE(Average);
        VELTRANE_CASE(Min);
        VELTRANE_CASE(Max);
        VELTRANE_CASE(Lighten);
        VELTRANE_CASE(Darken);
        VELTRANE_CASE(Difference);
        VELTRANE_CASE(IncContrast);
        VELTRANE_CASE(DecContrast);
        VELTRANE_CASE(LightenByContrast);
        VELTRANE_CASE(DarkenByContrast);
#undef VELTRANE_CASE
        // A mode without a case leaves the pixel alone, and the caller then compares the
        // destination colour with the expected one. Add a case above before adding rows for
        // another mode.
        default: break;
    }
    return pixel & 0x00FFFFFFu;
}

// Arguments come in the order blue, green, red, while the value reads 0x00RRGGBB; the top byte
// stays 0 so that Blended can put the alpha there.
constexpr uint32_t Bgr(uint32_t b, uint32_t g, uint32_t r) { return r << 16 | g << 8 | b; }
constexpr uint32_t Grey(uint32_t v) { return Bgr(v, v, v); }

// The round-rectangle modes' own worked values, at full coverage (255) and at coverage 100. The
// workers apply these shared rules at the walks' coverages (drawer_rects_test.cpp checks that).
TEST(RoundRectRules, WorkedValues) {
    // This pair is used for five modes at three weights. Modulate shows the path: blue 200 with
    // 128 gives 100 at full weight. At alpha 128 that becomes (200 * 127 + 100 * 128) >> 8 = 149,
    // and at coverage 100 it becomes (200 * 155 + 100 * 100) >> 8 = 160.
    const uint32_t d = Bgr(200, 100, 50), s = Bgr(128, 255, 0);
    // Partial weights show the order of the arithmetic. Add scales the source first, so 10 plus
    // 255 at alpha 128 is 10 + 128 = 138; mixing the held sum of 255 in afterwards would give 132.
    // Mixed modes can lose one even where nothing should change: IncContrast on 200 with 255
    // leaves 200 at full weight but gives 199 at 128.
    const RuleCase cases[] = {
        {BlendMode::Combine, d, s, 255, 255, Bgr(200, 200, 0)},
        {BlendMode::Modulate, d, s, 255, 255, Bgr(100, 100, 0)},
        {BlendMode::Screen, d, s, 255, 255, Bgr(228, 255, 50)},
        {BlendMode::ModulateScreen, d, s, 255, 255, Bgr(199, 160, 9)},
        {BlendMode::ScreenModulate, d, s, 255, 255, Bgr(127, 193, 40)},
        {BlendMode::Combine, d, s, 128, 255, Bgr(199, 149, 24)},
        {BlendMode::Modulate, d, s, 128, 255, Bgr(149, 99, 24)},
        {BlendMode::Screen, d, s, 128, 255, Bgr(213, 177, 49)},
        {BlendMode::ModulateScreen, d, s, 128, 255, Bgr(198, 129, 29)},
        {BlendMode::ScreenModulate, d, s, 128, 255, Bgr(162, 146, 44)},
        {BlendMode::Combine, d, s, 255, 100, Bgr(199, 138, 30)},
        {BlendMode::Modulate, d, s, 255, 100, Bgr(160, 99, 30)},
        {BlendMode::Screen, d, s, 255, 100, Bgr(210, 160, 49)},
        {BlendMode::ModulateScreen, d, s, 255, 100, Bgr(198, 123, 33)},
        {BlendMode::ScreenModulate, d, s, 255, 100, Bgr(170, 135, 45)},
        // Hue, saturation and value: the round trip is not always exact.
        {BlendMode::Color, Bgr(16, 200, 100), Bgr(16, 200, 100), 255, 255, Bgr(16, 200, 99)},
        {BlendMode::Color, Bgr(192, 64, 32), Grey(128), 255, 255, Bgr(32, 32, 192)},
        {BlendMode::Color, Bgr(255, 0, 0), Bgr(0, 0, 255), 128, 255, Bgr(126, 0, 127)},
        {BlendMode::ColorWithSaturation, Bgr(32, 64, 192), Grey(128), 255, 255, Grey(192)},
        {BlendMode::ColorWithSaturation, Grey(128), Bgr(255, 0, 0), 255, 255, Bgr(128, 1, 0)},
        {BlendMode::ColorMulSaturation, Bgr(32, 64, 192), Grey(128), 255, 255, Grey(192)},
        {BlendMode::CopyS, Grey(255), Bgr(255, 0, 0), 255, 255, Bgr(0, 0, 255)},
        {BlendMode::CopyS, Grey(128), Bgr(255, 0, 0), 255, 255, Bgr(0, 0, 128)},
        {BlendMode::CopyV, Bgr(255, 0, 0), Grey(64), 255, 255, Bgr(64, 0, 0)},
        {BlendMode::CopyV, 0, Bgr(0, 0, 255), 255, 255, Grey(255)},
        {BlendMode::CopyV, Grey(200), Grey(200), 127, 255, Grey(199)},
        // Invert and Add.
        {BlendMode::Invert, Bgr(0, 128, 255), 0, 128, 255, Bgr(127, 127, 126)},
        {BlendMode::Invert, Bgr(0, 200, 7), 0, 255, 255, Bgr(255, 55, 248)},
        {BlendMode::Add, Bgr(200, 50, 0), Bgr(100, 100, 0), 255, 255, Bgr(255, 150, 0)},
        {BlendMode::Add, Bgr(10, 20, 250), Bgr(255, 0, 10), 255, 255, Bgr(255, 20, 255)},
        {BlendMode::Add, Grey(10), Grey(255), 128, 255, Grey(138)},
        // Average, Min and Max.
        {BlendMode::Average, 0, Grey(255), 255, 255, Grey(127)},
        {BlendMode::Average, Grey(127), Grey(255), 255, 255, Grey(191)},
        {BlendMode::Average, 0, Grey(255), 128, 255, Grey(63)},
        {BlendMode::Min, Bgr(100, 100, 200), Bgr(0, 255, 128), 255, 255, Bgr(0, 100, 128)},
        {BlendMode::Max, Bgr(100, 100, 200), Bgr(0, 255, 128), 255, 255, Bgr(100, 255, 200)},
        {BlendMode::Min, Grey(200), Grey(255), 128, 255, Grey(199)},
        // Lighten and Darken rescale the destination's channels together.
        {BlendMode::Lighten, Grey(100), Grey(128), 255, 255, Grey(228)},
        {BlendMode::Lighten, Bgr(50, 100, 200), Grey(255), 255, 255, Bgr(63, 127, 255)},
        {BlendMode::Lighten, 0, Grey(128), 255, 255, Grey(128)},
        {BlendMode::Lighten, Bgr(200, 0, 0), Bgr(0, 0, 255), 255, 255, Bgr(255, 0, 0)},
        {BlendMode::Lighten, Grey(100), Grey(128), 128, 255, Grey(164)},
        {BlendMode::Darken, Bgr(50, 100, 200), Grey(128), 255, 255, Bgr(18, 36, 73)},
        {BlendMode::Darken, Bgr(10, 20, 30), Grey(128), 255, 255, 0},
        // Subtract, Difference and IncContrast.
        {BlendMode::Subtract, Grey(200), Grey(100), 128, 255, Grey(150)},
        {BlendMode::Subtract, Grey(30), Grey(255), 255, 255, 0},
        {BlendMode::Difference, Bgr(50, 150, 50), Bgr(50, 100, 200), 255, 255, Bgr(0, 0, 150)},
        {BlendMode::Difference, Grey(100), Grey(200), 128, 255, Grey(99)},
        {BlendMode::IncContrast, Bgr(128, 120, 134), 0, 255, 255, Bgr(144, 8, 246)},
        {BlendMode::IncContrast, Bgr(128, 140, 112), Grey(128), 255, 255, Bgr(135, 243, 0)},
        {BlendMode::IncContrast, Grey(128), 0, 128, 255, Grey(135)},
        {BlendMode::IncContrast, Bgr(100, 128, 0), Grey(200), 255, 255, Bgr(7, 131, 0)},
        {BlendMode::IncContrast, Grey(200), Grey(255), 128, 255, Grey(199)},
        // The contrast modes.
        {BlendMode::DecContrast, Bgr(0, 255, 127), Grey(128), 255, 255, Bgr(64, 191, 127)},
        {BlendMode::DecContrast, Bgr(50, 100, 200), Grey(128), 255, 255, Bgr(89, 114, 163)},
        {BlendMode::DecContrast, Bgr(50, 100, 200), Grey(128), 128, 255, Bgr(69, 106, 180)},
        {BlendMode::DecContrast, Bgr(255, 0, 40), 0, 128, 255, Bgr(190, 63, 83)},
        {BlendMode::DecContrast, Bgr(255, 0, 3), 0, 255, 255, Grey(127)},
        {BlendMode::LightenByContrast, Bgr(0, 200, 100), Grey(127), 255, 255, Bgr(0, 255, 199)},
        {BlendMode::LightenByContrast, Bgr(50, 200, 100), Grey(128), 128, 255, Bgr(66, 255, 133)},
        {BlendMode::LightenByContrast, Grey(50), Grey(128), 255, 255, Grey(100)},
        {BlendMode::DarkenByContrast, Bgr(50, 100, 200), Grey(128), 128, 255, Bgr(0, 48, 181)},
        {BlendMode::DarkenByContrast, Bgr(200, 128, 255), Grey(128), 255, 255, Bgr(145, 1, 255)},
        // An arc pixel at coverage 128 with alpha 255 weighs as a full one at alpha 128.
        {BlendMode::DarkenByContrast, Bgr(50, 100, 200), Grey(128), 255, 128, Bgr(0, 48, 181)},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(Blended(c), c.want) << kBlendModeNames[static_cast<int32_t>(c.mode)] << " alpha " << c.alpha
                                      << " coverage " << c.coverage << std::hex << " over 0x" << c.destination;
}

// Overlay writes the alpha too: a transparent pixel takes the colour with the weight as its
// alpha, any other gains the weight. Invert at full weight twice gives the pixel back.
TEST(RoundRectRules, OverlayAlphaAndInvertTwice) {
    struct Case {
        uint32_t destination, colour, coverage, want;
    };
    // The colours have alpha 255, so the coverage is the weight. In the second row blue goes from
    // 0x30 to (48 * 155 + 96 * 100) >> 8 = 66, which is 0x42. The last row shows that full weight
    // gives the colour exactly, without the usual loss of one.
    const Case cases[] = {{0x0A000000u, 0xFFFFFFFFu, 128, 0x8A7F7F7Fu},  // alpha 10 + 128
                          {0xC8102030u, 0xFF405060u, 100, 0xFF223242u},  // 200 + 100 held at 255
                          {0x00123456u, 0xFF405060u, 200, 0xC8405060u},  // transparent: the colour at 200
                          {0x40123456u, 0xFF405060u, 255, 0xFF405060u}};
    for (const Case& c : cases) {
        uint32_t pixel = c.destination;
        BlendColor<BlendMode::Overlay>(reinterpret_cast<uint8_t*>(&pixel), reinterpret_cast<const uint8_t*>(&c.colour),
                                       c.coverage);
        // Compares all four bytes, since here the alpha is part of the result.
        EXPECT_EQ(pixel, c.want) << std::hex << c.destination;
    }
    const uint32_t colour = 0xFF405060u;
    // Each channel v becomes 255 - v and then v again, so 0x37 passes through 0xC8. The alpha
    // bytes 0x80, 0x12 and 0xFF differ on purpose, as Invert has to keep them. This works at full
    // weight only: at 128 a channel of 0 lands on 127 and the first value is lost.
    for (const uint32_t value : {0x80000000u, 0x12C83704u, 0xFFFFFFFFu}) {
        uint32_t pixel = value;
        for (int twice = 0; twice < 2; ++twice)
            BlendColor<BlendMode::Invert>(reinterpret_cast<uint8_t*>(&pixel), reinterpret_cast<const uint8_t*>(&colour),
                                          255);
        EXPECT_EQ(pixel, value);
    }
}

}  // namespace
