/*
 * Checks pattern fills, block copies and coverage masks pixel by pixel on real bitmaps. A scene
 * fills a target with varied pixels and attaches a drawer; the test snapshots the target, draws,
 * and hands both states to FollowsRule with a function that says, for a position, which source
 * word and alpha should have been blended there. A default Expected means the pixel must be left
 * alone, so the same comparison also catches writes outside the destination, the clip or the
 * source. The mode loops start at 1, the first mode that draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "tests/graphics/kernels/blend_rule_checker.h"

using namespace veltrane;

namespace {

using rule_check::Expected;
using rule_check::FillVaried;
using rule_check::FollowsRule;

bool InsideRect(const YPixelRect& r, int32_t x, int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
// Disjoint inputs give a rectangle whose left is past its right or whose top is past its bottom.
// InsideRect then rejects every point, so callers need no separate test for empty.
YPixelRect Intersect(const YPixelRect& a, const YPixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
// The % operator takes the sign of its left operand, so the second step lifts negatives into
// range: Mod(-1, 3) is (-1 + 3) % 3 = 2.
int32_t Mod(int32_t a, int32_t n) { return ((a % n) + n) % n; }

// A target with known content and a drawer bound to it. The drawer is declared second, so it is
// destroyed before the bitmap whose address it was given.
struct BlitScene {
    explicit BlitScene(YPixelSize size, uint32_t seed = 1) : target(size) {
        FillVaried(target, seed);
        drawer.SetTarget(&target);
    }
    YBitmap target;
    YDrawerToYBitmap drawer;
};

// ---- PatBlt ----

TEST(PatBlt, EveryModeFollowsTheRuleInsideDestinationAndClip) {
    YBitmap pattern(YPixelSize{5, 3});
    FillVaried(pattern, 7);
    // The 3 x 3 tile is a part of the 5 x 3 pattern, and the clip cuts the destination on all four
    // sides by amounts that are not all whole tiles, so a wrong starting phase is noticed.
    const YPixelRect rect{3, 2, 20, 13}, tile{1, 0, 3, 2}, clip{5, 4, 18, 12};
    for (const uint8_t alpha : {uint8_t{0}, uint8_t{200}, uint8_t{255}})
        for (int32_t m = 1; m < kBlendModeCount; ++m) {
            BlitScene scene({24, 16});
            // The expectation needs the old pixels, so the copy is taken after the scene is filled
            // and before anything is drawn.
            const YBitmap before(scene.target);
            scene.drawer.SetClipRect(clip);
            scene.drawer.PatBlt(rect, pattern, tile, alpha, static_cast<BlendMode>(m));
            EXPECT_TRUE(FollowsRule(static_cast<BlendMode>(m), before, scene.target,
                                    [&](int32_t x, int32_t y) {
                                        if (!InsideRect(Intersect(rect, clip), x, y)) return Expected{};
                                        // The phase counts from the destination corner, not the
                                        // clip: the first visible column, x = 5, takes tile column
                                        // 1 + (5 - 3) % 3 = 3.
                                        const uint32_t s = pattern.Pixel(tile.left + Mod(x - rect.left, 3),
                                                                         tile.top + Mod(y - rect.top, 3));
                                        return Expected{true, s, blend::SourceAlpha(s >> 24, alpha)};
                                    }))
                << "alpha " << int{alpha};
        }
}

TEST(PatBlt, TilesFromTheUnclippedCorner) {
    YBitmap pattern(YPixelSize{4, 4});
    // Each pixel is opaque and carries its own position in the low byte, row in the high digit:
    // column 3 of row 2 is 0xFF000023. A wrong tile offset therefore cannot match by chance.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) pattern.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(y * 16 + x);
    BlitScene scene({30, 20});
    scene.drawer.SetClipRect({13, 0, 29, 19});
    scene.drawer.PatBlt({10, 10, 21, 13}, pattern, {0, 0, 3, 3}, 255, BlendMode::Copy);
    EXPECT_EQ(scene.target.Pixel(13, 10), pattern.Pixel(3, 0));  // (13 - 10) mod 4
    EXPECT_EQ(scene.target.Pixel(14, 10), pattern.Pixel(0, 0));
    EXPECT_EQ(scene.target.Pixel(21, 13), pattern.Pixel(3, 3));

    BlitScene narrow({12, 6});
    // A tile one column wide and two rows high: every column repeats pattern column 2, and the
    // rows alternate between 1 and 2.
    narrow.drawer.PatBlt({0, 0, 11, 5}, pattern, {2, 1, 2, 2}, 255, BlendMode::Copy);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(narrow.target.Pixel(x, y), pattern.Pixel(2, 1 + y % 2));
}

// The pattern rectangle is cut to the pattern bitmap rather than read past it.
TEST(PatBlt, PatternRectangleIsCutToThePattern) {
    YBitmap pattern(YPixelSize{4, 4});
    FillVaried(pattern, 9);
    BlitScene scene({10, 10});
    // Cut to the 4 x 4 pattern, this leaves columns 2 to 3 and rows 0 to 3. Tiling restarts from
    // the cut corner, hence 2 + x % 2 and y % 4 below.
    scene.drawer.PatBlt({0, 0, 9, 9}, pattern, {2, -3, 10, 1000}, 255, BlendMode::Copy);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const uint32_t s = pattern.Pixel(2 + x % 2, y % 4);
            // Here Copy stores an alpha passed through SourceAlpha, unlike BitBlt, whose Copy
            // stores the source word unaltered.
            ASSERT_EQ(scene.target.Pixel(x, y), (s & 0x00FFFFFFu) | blend::SourceAlpha(s >> 24, 255) << 24);
        }
    BlitScene outside({10, 10});
    const YBitmap before(outside.target);
    // Column 4 is already past the last one, so nothing remains after cutting. The next tile has
    // its right edge before its left.
    outside.drawer.PatBlt({0, 0, 9, 9}, pattern, {4, 0, 8, 3}, 255, BlendMode::Copy);
    outside.drawer.PatBlt({0, 0, 9, 9}, pattern, {3, 2, 1, 3}, 255, BlendMode::Copy);
    EXPECT_TRUE(FollowsRule(BlendMode::Copy, before, outside.target, [](int32_t, int32_t) { return Expected{}; }));
}

// ---- BitBlt ----

TEST(BitBlt, EveryModeFollowsTheRuleWithClipAndSourceOffsets) {
    YBitmap source(YPixelSize{9, 7});
    FillVaried(source, 5);
    const YPixelRect clip{1, 1, 18, 12};
    // Source points before the left edge, above the top and well inside the source. With x = -3
    // the destination columns 0 to 2 have no source pixel and must keep their content.
    const YPixelPoint points[] = {{-3, 1}, {2, -2}, {4, 3}};
    for (const YPixelPoint from : points)
        for (const uint8_t alpha : {uint8_t{255}, uint8_t{140}})
            for (int32_t m = 1; m < kBlendModeCount; ++m) {
                const auto mode = static_cast<BlendMode>(m);
                BlitScene scene({20, 14}, static_cast<uint32_t>(m));
                const YBitmap before(scene.target);
                scene.drawer.SetClipRect(clip);
                const YPixelRect rect{0, 2, 15, 13};
                scene.drawer.BitBlt(rect, source, from, alpha, mode);
                EXPECT_TRUE(FollowsRule(
                    mode, before, scene.target,
                    [&](int32_t x, int32_t y) {
                        const int32_t sx = from.x + x - rect.left, sy = from.y + y - rect.top;
                        // Positions that map outside the 9 x 7 source are skipped, not clamped to
                        // its edge.
                        if (!InsideRect(Intersect(rect, clip), x, y) || sx < 0 || sy < 0 || sx >= 9 || sy >= 7)
                            return Expected{};
                        const uint32_t s = source.Pixel(sx, sy);
                        // Copy stores the source pixel whole, whatever the alpha argument.
                        return Expected{true, s, mode == BlendMode::Copy ? s >> 24 : blend::SourceAlpha(s >> 24, alpha)};
                    }))
                    << "from (" << from.x << ", " << from.y << ")";
            }
}

TEST(BitBlt, CopyAtAlphaZeroStillCopiesAndMarksTheTarget) {
    YBitmap source(YPixelSize{3, 3});
    FillVaried(source, 2);
    BlitScene scene({6, 6});
    // Cleared after the scene has filled the bitmap, so that only the blit can set the mark again.
    scene.target.ClearChanged();
    scene.drawer.BitBlt({1, 1, 3, 3}, source, {0, 0}, 0, BlendMode::Copy);
    EXPECT_EQ(scene.target.Pixel(1, 1), source.Pixel(0, 0));
    EXPECT_EQ(scene.target.Pixel(3, 3), source.Pixel(2, 2));
    EXPECT_TRUE(scene.target.IsChanged());
}

// A block moved within one bitmap reads every source pixel as it was before the call, in every
// direction.
TEST(BitBlt, OverlappingBlockWithinOneBitmapReadsTheOriginal) {
    const YPixelPoint shifts[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 3}, {-2, 1}, {3, -1}};
    for (const BlendMode mode : {BlendMode::AlphaBlend, BlendMode::Copy, BlendMode::Add, BlendMode::Average})
        for (const YPixelPoint shift : shifts) {
            BlitScene scene({12, 10}, 4);
            const YBitmap before(scene.target);
            // The 6 x 5 block at (3, 3) is shifted by less than its own size, so source and
            // destination overlap. A shift of 3 down also pushes the last row to 10, outside the
            // 10 rows, and tests clipping with it.
            const YPixelRect rect{3 + shift.x, 3 + shift.y, 8 + shift.x, 7 + shift.y};
            // Source and target are the same bitmap. Copying left to right with a shift of 1 would
            // overwrite column 4 before it is read, so the call has to choose its order or keep a
            // copy.
            scene.drawer.BitBlt(rect, scene.target, {3, 3}, 255, mode);
            EXPECT_TRUE(FollowsRule(
                mode, before, scene.target,
                [&](int32_t x, int32_t y) {
                    if (!InsideRect(rect, x, y)) return Expected{};
                    // Read from the snapshot: the live target already holds blended pixels here.
                    const uint32_t s = before.Pixel(x - shift.x, y - shift.y);
                    return Expected{true, s, mode == BlendMode::Copy ? s >> 24 : blend::SourceAlpha(s >> 24, 255)};
                }))
                << kBlendModeNames[static_cast<int32_t>(mode)] << " by (" << shift.x << ", " << shift.y << ")";
        }
}

// Rectangles and source points anywhere in 32 bits clip without overflowing.
TEST(BitBlt, FarAwayCoordinatesClip) {
    YBitmap source(YPixelSize{4, 4});
    FillVaried(source, 6);
    BlitScene scene({8, 8});
    const YBitmap before(scene.target);
    // 5 - INT32_MIN does not fit in 32 bits, so widths have to be formed in a wider type. The
    // source's four columns land far to the left of the target and nothing is drawn.
    scene.drawer.BitBlt({INT32_MIN, 0, 5, 5}, source, {0, 0}, 255, BlendMode::Copy);
    // The height overflows 32 bits too, and the source point lies past the last source column.
    scene.drawer.BitBlt({0, INT32_MIN, 5, INT32_MAX}, source, {INT32_MAX, 0}, 255, BlendMode::Add);
    scene.drawer.BitBlt({0, 0, 7, 7}, source, {INT32_MIN, INT32_MIN}, 255, BlendMode::AlphaBlend);
    EXPECT_TRUE(FollowsRule(BlendMode::Copy, before, scene.target, [](int32_t, int32_t) { return Expected{}; }));
    // Source column -3 falls on x = 2, so column 0 falls on x = 5. Only columns 5 to 7 and rows 0
    // to 3 change, although the rectangle runs on to INT32_MAX.
    scene.drawer.BitBlt({2, 0, INT32_MAX, INT32_MAX}, source, {-3, 0}, 0, BlendMode::Copy);
    EXPECT_TRUE(FollowsRule(BlendMode::Copy, before, scene.target, [&](int32_t x, int32_t y) {
        if (x < 5 || y > 3) return Expected{};
        return Expected{true, source.Pixel(x - 5, y), source.Pixel(x - 5, y) >> 24};
    }));
}

// ---- AlphaMask ----

/// A mask with every kind of coverage: 0, 255 and values between.
void FillMask(YAlphaMask& mask, int32_t width, int32_t height) {
    // The mask is built as a memory stream: a 20-byte header of five 32-bit values, then one
    // coverage byte per pixel, row by row.
    std::vector<uint8_t> stream(20 + static_cast<size_t>(width * height));
    const int32_t header[5] = {0, width, height, 0, 0};
    std::memcpy(stream.data(), header, sizeof header);
    // Overwrites the first header value with the four letters; the literal's terminating zero is
    // left out.
    std::memcpy(stream.data(), "MASK", 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t v = (x * 37 + y * 91) % 5;
            // The five remainders become 0, 255, 103, 153 and 203, so even a small mask mixes
            // empty, full and partial coverage.
            stream[20 + static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(v == 0 ? 0 : v == 1 ? 255 : v * 50 + 3);
        }
    mask.LoadFromMemory(stream.data(), static_cast<int64_t>(stream.size()), false);
}

TEST(AlphaMaskBlit, EveryModeFollowsTheRuleWithAndWithoutSpans) {
    YAlphaMask mask;
    FillMask(mask, 8, 6);
    // Out of order, overlapping the block's edges, and reaching outside the mask.
    const std::vector<YMaskSpan> spans = {{4, 0, 7}, {1, -5, 2}, {2, 5, 40}, {-1, 0, 3}, {9, 0, 7}, {3, 6, 2}};
    const YPixelRect rect{2, 1, 12, 9}, clip{0, 2, 8, 11};
    const YPixelPoint from{1, 0};
    for (const bool withSpans : {false, true})
        for (const uint32_t colour : {0xFF3080C0u, 0x7F10F020u, 0x00405060u})
            for (int32_t m = 1; m < kBlendModeCount; ++m) {
                const auto mode = static_cast<BlendMode>(m);
                // The mask is shared by all rounds, so each one sets its spans anew; null with a
                // count of 0 goes back to drawing the whole mask.
                mask.SetSpans(withSpans ? spans.data() : nullptr, withSpans ? static_cast<int32_t>(spans.size()) : 0);
                BlitScene scene({14, 12}, static_cast<uint32_t>(m + 40));
                const YBitmap before(scene.target);
                scene.drawer.SetClipRect(clip);
                scene.drawer.AlphaMask(rect, mask, from, colour, mode);
                EXPECT_TRUE(
                    FollowsRule(mode, before, scene.target,
                                [&](int32_t x, int32_t y) {
                                    const int32_t u = from.x + x - rect.left, v = from.y + y - rect.top;
                                    // No lower bounds are needed: inside the destination u is at
                                    // least 1 and v at least 0, given the start point (1, 0).
                                    if (!InsideRect(Intersect(rect, clip), x, y) || u >= 8 || v >= 6) return Expected{};
                                    if (withSpans) {
                                        bool inSpan = false;
                                        for (const YMaskSpan& s : spans)
                                            inSpan |= s.row == v && u >= s.first && u <= s.last;
                                        if (!inSpan) return Expected{};
                                    }
                                    return Expected{true, colour, blend::CoverageAlpha(colour >> 24, mask.Row(v)[u])};
                                }))
                    << (withSpans ? "spans" : "whole") << " colour 0x" << std::hex << colour;
            }
}

TEST(AlphaMaskBlit, CoverageScalesTheColourAlpha) {
    YAlphaMask mask;
    FillMask(mask, 1, 1);
    mask.Row(0)[0] = 128;
    // Half coverage halves the colour's alpha. The numbers fit ((alpha + 1) * coverage) >> 8: 256
    // * 128 >> 8 = 128 and 128 * 128 >> 8 = 64.
    for (const auto& [colour, alpha] : {std::pair{0xFF000000u, 128u}, std::pair{0x7F000000u, 64u}}) {
        BlitScene scene({1, 1});
        // White with zero alpha, so the check also shows that Copy replaces the three colour
        // channels.
        scene.target.Row(0)[0] = 0x00FFFFFFu;
        scene.drawer.AlphaMask({0, 0, 0, 0}, mask, {0, 0}, colour, BlendMode::Copy);
        EXPECT_EQ(scene.target.Pixel(0, 0), alpha << 24);
    }
}

// ---- What draws nothing ----

TEST(DrawerBlits, ModesOutsideOneToTwentySixAndMissingPixelsDrawNothing) {
    YBitmap source(YPixelSize{4, 4});
    FillVaried(source, 3);
    YAlphaMask mask;
    FillMask(mask, 4, 4);
    // Values on both sides of the valid range 1 to 26; the casts below bring them into the
    // enumeration type unchecked.
    for (const int32_t m : {-1, 0, 27, 1000}) {
        BlitScene scene({6, 6});
        const YBitmap before(scene.target);
        const auto mode = static_cast<BlendMode>(m);
        scene.drawer.PatBlt({0, 0, 5, 5}, source, {0, 0, 3, 3}, 255, mode);
        scene.drawer.BitBlt({0, 0, 5, 5}, source, {0, 0}, 255, mode);
        scene.drawer.AlphaMask({0, 0, 5, 5}, mask, {0, 0}, 0xFFFFFFFFu, mode);
        // The forms that take a point instead of a rectangle must reject the mode as well.
        scene.drawer.BitBlt({0, 0}, source, 255, mode);
        scene.drawer.AlphaMask({0, 0}, mask, 0xFFFFFFFFu, mode);
        EXPECT_TRUE(FollowsRule(BlendMode::Copy, before, scene.target, [](int32_t, int32_t) { return Expected{}; }))
            << "mode " << m;
    }
    // Without a target there is nothing to compare; the three calls just have to return.
    YDrawerToYBitmap noTarget;
    noTarget.BitBlt({0, 0, 5, 5}, source, {0, 0}, 255, BlendMode::AlphaBlend);
    noTarget.PatBlt({0, 0, 5, 5}, source, {0, 0, 3, 3}, 255, BlendMode::AlphaBlend);
    noTarget.AlphaMask({0, 0, 5, 5}, mask, {0, 0}, 0xFFFFFFFFu, BlendMode::AlphaBlend);

    YBitmap palette;
    // A bitmap set up through SetPaletteSize alone draws nothing as a source, like the
    // default-constructed one further down.
    palette.SetPaletteSize({4, 4});
    BlitScene scene({6, 6});
    const YBitmap before(scene.target);
    scene.drawer.BitBlt({0, 0, 5, 5}, palette, {0, 0}, 255, BlendMode::AlphaBlend);
    scene.drawer.PatBlt({0, 0, 5, 5}, palette, {0, 0, 3, 3}, 255, BlendMode::AlphaBlend);
    scene.drawer.PatBlt({0, 0, 5, 5}, YBitmap(), {0, 0, 3, 3}, 255, BlendMode::AlphaBlend);
    EXPECT_TRUE(FollowsRule(BlendMode::Copy, before, scene.target, [](int32_t, int32_t) { return Expected{}; }));
}

TEST(DrawerBlits, PointFormsDrawTheWholeImage) {
    YBitmap source(YPixelSize{3, 2});
    FillVaried(source, 8);
    BlitScene scene({8, 8});
    // The 3 x 2 source covers (4, 5) to (6, 6). Alpha 0 does not matter, since Copy stores the
    // source as it is.
    scene.drawer.BitBlt({4, 5}, source, 0, BlendMode::Copy);
    EXPECT_EQ(scene.target.Pixel(4, 5), source.Pixel(0, 0));
    EXPECT_EQ(scene.target.Pixel(6, 6), source.Pixel(2, 1));
}

}  // namespace
