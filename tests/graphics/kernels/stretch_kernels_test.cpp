/*
 * Checks the stretched, horizontal, vertical, rotated and arc blits by drawing small bitmaps and
 * comparing target pixels with values worked out separately. Coded sources carry their own column
 * and row and are read back as index lists; varied sources are judged by FollowsRule against a
 * copy of the target taken before the draw. The expected sample comes from plain arithmetic or
 * from the bitmap's own sampler. Stretched and vertical blits can move the edges of the rectangle
 * they are given, so tests set it afresh before a further call. Rectangles include their right and
 * bottom edges: {0, 0, 7, 7} is 8 x 8 pixels.
 */
#include "graphics/kernels/stretch_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/stretch_mapping.h"
#include "tests/graphics/kernels/blend_rule_checker.h"

using namespace veltrane;

namespace {

using rule_check::Expected;
using rule_check::FillVaried;
using rule_check::FollowsRule;

constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr double kPi = std::numbers::pi;

bool Inside(const YPixelRect& r, int32_t x, int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

/// Opaque pixels that name their own position: 0xFF00yyxx.
YBitmap Coded(int32_t width, int32_t height) {
    // Coordinates must stay below 256, since x and y get one byte apiece: pixel (3, 2) becomes
    // 0xFF000203. The alpha of 0xFF keeps even pixel (0, 0) different from a blank target.
    YBitmap bitmap(YPixelSize{width, height});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bitmap.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
    return bitmap;
}

/// A transparent target whose pixels a Copy blit replaces with the coded source pixels.
YBitmap Blank(int32_t width, int32_t height) {
    YBitmap bitmap(YPixelSize{width, height});
    bitmap.Fill(0);
    return bitmap;
}

int32_t Column(uint32_t pixel) { return static_cast<int32_t>(pixel & 0xFF); }
int32_t RowOf(uint32_t pixel) { return static_cast<int32_t>(pixel >> 8 & 0xFF); }

// Lists the source columns shown in target row y, both ends included, with -1 where the pixel is
// still 0. Telling drawn from blank this way needs a coded, opaque source and a target filled with
// 0.
std::vector<int32_t> Columns(const YBitmap& b, int32_t y, int32_t from, int32_t to) {
    std::vector<int32_t> out;
    for (int32_t x = from; x <= to; ++x) out.push_back(b.Pixel(x, y) ? Column(b.Pixel(x, y)) : -1);
    return out;
}
std::vector<int32_t> Rows(const YBitmap& b, int32_t x, int32_t from, int32_t to) {
    std::vector<int32_t> out;
    for (int32_t y = from; y <= to; ++y) out.push_back(b.Pixel(x, y) ? RowOf(b.Pixel(x, y)) : -1);
    return out;
}

// ---- Every family follows the shared rule of each mode ----

/// Draws once per mode onto varied pixels and checks every pixel against the mode's rule.
void EveryMode(YPixelSize size, const std::function<void(BlendMode, YBitmap&)>& draw,
               const std::function<Expected(int32_t, int32_t)>& expect) {
    // Starts at 1 because mode 0 has no kernel: the lookups return nullptr for it, which a draw
    // could not call.
    for (int32_t m = 1; m < kBlendModeCount; ++m) {
        const auto mode = static_cast<BlendMode>(m);
        YBitmap target(size);
        FillVaried(target, static_cast<uint32_t>(m));
        const YBitmap before(target);
        draw(mode, target);
        EXPECT_TRUE(FollowsRule(mode, before, target, expect));
    }
}

/// One family drawn once: the call and, per target pixel, the source pixel it should show.
struct FamilyCase {
    const char* name;
    YPixelRect rect;
    std::function<void(BlendMode, YBitmap&, YPixelRect&, const YBitmap&, const uint32_t*)> draw;
    std::function<YPixelPoint(int32_t x, int32_t y)> sourceOf;  // {-1, -1}: untouched
};

TEST(StretchFamilies, EveryModeFollowsTheRule) {
    YBitmap source(YPixelSize{8, 6});
    FillVaried(source, 11);
    // Cuts column 2 and row 1 off the family rectangles, so a kernel that counts source positions
    // from the clipped corner fails: for the plain stretch, target (3, 2) must show source (1, 1),
    // not (0, 0).
    const YPixelRect clip{3, 2, 20, 14};
    // Unscaled mappings sample exact pixels, so each target pixel shows one source pixel.
    const std::vector<FamilyCase> cases = {
        {"StretchBlt",
         {2, 1, 9, 6},
         [](BlendMode m, YBitmap& t, YPixelRect& r, const YBitmap& s, const uint32_t* c) {
             StretchBlitFor(m)(t, r, s, 0, 0, 7, 5, c, YBitmap::kBilinear);
         },
         [](int32_t x, int32_t y) {
             return YPixelPoint{x - 2, y - 1};
         }},
        {"StretchBltH",
         {2, 1, 9, 12},
         [](BlendMode m, YBitmap& t, YPixelRect& r, const YBitmap& s, const uint32_t* c) {
             StretchBlitHFor(m)(t, r, s, 0, 1, 7, 3, c);
         },
         [](int32_t x, int32_t y) {
             // Three source rows, 1 to 3, repeat down the target: y = 5 gives 1 + 4 % 3 = row 2.
             return YPixelPoint{x - 2, 1 + (y - 1) % 3};
         }},
        {"StretchBltV",
         {2, 1, 12, 6},
         [](BlendMode m, YBitmap& t, YPixelRect& r, const YBitmap& s, const uint32_t* c) {
             StretchBlitVFor(m)(t, r, s, 2, 0, 4, 5, c);
         },
         [](int32_t x, int32_t y) {
             return YPixelPoint{2 + (x - 2) % 3, y - 1};
         }},
        {"RotatedBlt",
         {2, 1, 9, 6},
         [](BlendMode m, YBitmap& t, YPixelRect& r, const YBitmap& s, const uint32_t* c) {
             RotateBlitFor(m)(t, r, s, 0, 0, 7, 5, 0.0f, c);
         },
         [](int32_t x, int32_t y) {
             return YPixelPoint{x - 2, y - 1};
         }},
        {"StretchBltArc",
         {2, 1, 9, 6},
         [](BlendMode m, YBitmap& t, YPixelRect& r, const YBitmap& s, const uint32_t* c) {
             ArcBlitFor(m)(t, r, s, 0, 0, 7, 5, 0.0, 2 * kPi, c);
         },
         [](int32_t x, int32_t y) {
             return YPixelPoint{x - 2, y - 1};
         }},
    };
    for (const FamilyCase& family : cases)
        for (const uint32_t alpha : {0u, 200u, 255u})
            for (int32_t m = 1; m < kBlendModeCount; ++m) {
                const auto mode = static_cast<BlendMode>(m);
                YBitmap target(YPixelSize{22, 16});
                FillVaried(target, static_cast<uint32_t>(m));
                target.SetClipRect(clip);
                const YBitmap before(target);
                const uint32_t modulating = alpha << 24 | 0xFFFFFFu;
                // A copy, because the draw may move its edges while the expectation below still
                // needs the unclipped rectangle.
                YPixelRect rect = family.rect;
                family.draw(mode, target, rect, source, &modulating);
                EXPECT_TRUE(FollowsRule(mode, before, target,
                                        [&](int32_t x, int32_t y) {
                                            if (!Inside(family.rect, x, y) || !Inside(clip, x, y)) return Expected{};
                                            const YPixelPoint p = family.sourceOf(x, y);
                                            const uint32_t s = source.Pixel(p.x, p.y);
                                            return Expected{true, s, blend::SourceAlpha(s >> 24, alpha)};
                                        }))
                    << family.name << ", alpha " << alpha;
            }
}

// The bilinear stretch works in strips of columns and mixes source rows once; every pixel must
// still be the sampler's own value at its position, across strip edges too.
TEST(StretchFamilies, ScaledBilinearStretchSamplesLikeTheSampler) {
    YBitmap source(YPixelSize{7, 5});
    FillVaried(source, 21);
    // 2098 columns, with the end pixels on source columns 0 and 6, so the step divides by the 2097
    // gaps between pixels rather than by the pixel count.
    const YPixelRect rect{1, 1, 2098, 7};
    const float stepX = 6.0f / 2097.0f, stepY = 4.0f / 6.0f;
    const uint32_t modulating = 0xC0FFFFFFu;
    EveryMode(
        {2100, 9},
        [&](BlendMode mode, YBitmap& target) {
            YPixelRect r = rect;
            StretchBlitFor(mode)(target, r, source, 0, 0, 6, 4, &modulating, YBitmap::kBilinear);
        },
        [&](int32_t x, int32_t y) {
            if (!Inside(rect, x, y)) return Expected{};
            // The position is the pixel offset times the step, not a running sum, whose rounding
            // error could build up along 2098 columns and alter a sample.
            const uint32_t s = source.SampleBilinear(static_cast<float>(x - 1) * stepX + 0.0f,
                                                     static_cast<float>(y - 1) * stepY + 0.0f);
            return Expected{true, s, blend::SourceAlpha(s >> 24, 0xC0)};
        });
}

TEST(StretchFamilies, NoneAndOutOfRangeModesHaveNoKernel) {
    for (const int32_t m : {0, 27, -1}) {
        const auto mode = static_cast<BlendMode>(m);
        EXPECT_EQ(StretchBlitFor(mode), nullptr);
        EXPECT_EQ(StretchBlitHFor(mode), nullptr);
        EXPECT_EQ(StretchBlitVFor(mode), nullptr);
        EXPECT_EQ(RotateBlitFor(mode), nullptr);
        EXPECT_EQ(ArcBlitFor(mode), nullptr);
    }
}

// A position that is not finite draws nothing: converting it to an index would be undefined.
TEST(StretchFamilies, NonFinitePositionsDrawNothing) {
    const YBitmap source = Coded(6, 6);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const float bad : {nan, inf, -inf}) {
        YBitmap target = Blank(8, 8);
        YPixelRect r{0, 0, 7, 7};
        StretchBlitFor(BlendMode::Copy)(target, r, source, bad, 0, 5, 5, &kOpaque, 1);
        r = {0, 0, 7, 7};
        StretchBlitFor(BlendMode::Copy)(target, r, source, 0, 0, 5, bad, &kOpaque, 0);
        // Takes its rectangle as a temporary, so r needs no reset here.
        StretchBlitHFor(BlendMode::Copy)(target, {0, 0, 7, 7}, source, 0, 0, bad, 5, &kOpaque);
        r = {0, 0, 7, 7};
        StretchBlitVFor(BlendMode::Copy)(target, r, source, 0, bad, 5, 5, &kOpaque);
        r = {0, 0, 7, 7};
        RotateBlitFor(BlendMode::Copy)(target, r, source, 0, 0, 5, 5, bad, &kOpaque);
        r = {0, 0, 7, 7};
        RotateBlitFor(BlendMode::Copy)(target, r, source, 0, bad, 5, 5, 0.5f, &kOpaque);
        r = {0, 0, 7, 7};
        ArcBlitFor(BlendMode::Copy)(target, r, source, 0, 0, 5, 5, 0.0, static_cast<double>(bad), &kOpaque);
        r = {0, 0, 7, 7};
        // The limits 0 to 7 go past 2 pi and exclude no angle, so the blank result must come from
        // the bad source position.
        ArcBlitFor(BlendMode::Copy)(target, r, source, bad, 0, 5, 5, 0.0, 7.0, &kOpaque);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(target.Pixel(x, y), 0u) << bad << " at " << x << "," << y;
    }
}

// ---- Stretched blit ----

TEST(StretchBlit, NegativeSourceLeftMovesTheLeftEdge) {
    const YBitmap source = Coded(10, 10);
    YBitmap target = Blank(13, 10);
    YPixelRect rect{0, 0, 12, 9};
    // The step is 12 / 12 = 1, so the first three columns would read source columns -3 to -1. They
    // are skipped, and the new left edge is written back to rect.
    StretchBlitFor(BlendMode::Copy)(target, rect, source, -3, 0, 9, 9, &kOpaque, YBitmap::kBilinear);
    EXPECT_EQ(rect.left, 3);
    EXPECT_EQ(Columns(target, 4, 0, 12), (std::vector<int32_t>{-1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(StretchBlit, OnePixelWideSourceSamplesTheNearestRowTiesToEven) {
    const YBitmap source = Coded(1, 10);
    YBitmap target = Blank(1, 19);
    YPixelRect rect{0, 0, 0, 18};
    // Bicubic is asked for, yet a source one pixel wide is sampled by nearest row. The step is 9 /
    // 18 = 0.5: row 1 lies at 0.5 and takes 0, row 3 at 1.5 takes 2, and row 5 at 2.5 takes 2
    // again.
    StretchBlitFor(BlendMode::Copy)(target, rect, source, 0, 0, 0, 9, &kOpaque, YBitmap::kBicubic);
    EXPECT_EQ(Rows(target, 0, 0, 18), (std::vector<int32_t>{0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7, 8, 8, 8, 9}));
}

TEST(StretchBlit, UnknownSamplingTypeDrawsOnlyForNarrowSources) {
    YBitmap target = Blank(4, 4);
    YPixelRect rect{0, 0, 3, 3};
    StretchBlitFor(BlendMode::Copy)(target, rect, Coded(4, 4), 0, 0, 3, 3, &kOpaque, 3);
    EXPECT_EQ(target.Pixel(2, 2), 0u);
    rect = {0, 0, 3, 3};
    StretchBlitFor(BlendMode::Copy)(target, rect, Coded(1, 4), 0, 0, 0, 3, &kOpaque, 3);
    EXPECT_EQ(target.Pixel(2, 2), 0xFF000200u);
}

// A source rectangle ending inside the last pixel's right half rounds the last position to
// column W; the index is held on the last column.
TEST(StretchBlit, NearestIndexStaysInsideTheSource) {
    const YBitmap source = Coded(10, 10);
    YBitmap target = Blank(2, 2);
    YPixelRect rect{0, 0, 1, 1};
    StretchBlitFor(BlendMode::Copy)(target, rect, source, 0, 0, 9.6f, 9.6f, &kOpaque, YBitmap::kNearest);
    EXPECT_EQ(target.Pixel(1, 1), 0xFF000909u);
}

TEST(StretchBlit, ModulatingAlphaScalesTheSampleAlpha) {
    YBitmap source(YPixelSize{2, 2});
    source.Fill(0x80FF0000u);  // alpha 128
    YBitmap target = Blank(2, 2);
    YPixelRect rect{0, 0, 1, 1};
    StretchBlitFor(BlendMode::AlphaBlend)(target, rect, source, 0, 0, 1, 1, &kOpaque, YBitmap::kBilinear);
    EXPECT_EQ(target.Pixel(0, 0), 0x007F0000u);  // (0 x 127 + 255 x 128) >> 8, alpha byte kept
}

// ---- Horizontal stretch ----

TEST(StretchBlitH, WorkedExampleWithClip) {
    YBitmap source(YPixelSize{4, 3});
    FillVaried(source, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) source.Row(y)[x] |= 0xFF000000u;
    YBitmap target = Blank(24, 16);
    target.SetClipRect({12, 0, 17, 8});
    // Ten target columns span source columns 0 to 3, a step of 1/3. The clip starts at x = 12, so
    // the first sample lies at 2 x 1/3 = 0.6667. Rows are not scaled but repeat, so y = 8 is back
    // at source row 0.
    StretchBlitHFor(BlendMode::Copy)(target, {10, 5, 19, 14}, source, 0, 0, 3, 2, &kOpaque);
    const float xs[] = {0.6666667f, 1.0f, 1.3333334f, 1.6666667f, 2.0f, 2.3333335f};
    const int32_t rows[] = {0, 1, 2, 0};
    for (int32_t y = 5; y <= 8; ++y)
        for (int32_t x = 12; x <= 17; ++x)
            EXPECT_EQ(target.Pixel(x, y), source.SampleBilinear(xs[x - 12], static_cast<float>(rows[y - 5])))
                << x << "," << y;
    EXPECT_EQ(target.Pixel(11, 5), 0u);
    EXPECT_EQ(target.Pixel(12, 9), 0u);
}

TEST(StretchBlitH, OnePixelHighSourceSamplesNearestColumns) {
    const YBitmap source = Coded(5, 1);
    YBitmap target = Blank(9, 2);
    StretchBlitHFor(BlendMode::Copy)(target, {0, 0, 8, 1}, source, 0, 0, 4, 0, &kOpaque);
    EXPECT_EQ(Columns(target, 1, 0, 8), (std::vector<int32_t>{0, 0, 1, 2, 2, 2, 3, 4, 4}));
}

// Columns that reach past the last source column sample it; row ranges outside the source draw
// nothing (their remainder would be by a count of 0 or less).
TEST(StretchBlitH, ReadsStayInsideTheSource) {
    const YBitmap source = Coded(4, 1);
    YBitmap target = Blank(8, 1);
    StretchBlitHFor(BlendMode::Copy)(target, {0, 0, 7, 0}, source, 0, 0, 3.5f, 0, &kOpaque);
    EXPECT_EQ(Columns(target, 0, 0, 7), (std::vector<int32_t>{0, 0, 1, 2, 2, 2, 3, 3}));
    YBitmap other = Blank(8, 1);
    // One row range starts below a source 3 high and the other ends above it. Both calls share a
    // target, since neither may leave a mark.
    StretchBlitHFor(BlendMode::Copy)(other, {0, 0, 7, 0}, Coded(4, 3), 0, 5, 3, 9, &kOpaque);
    StretchBlitHFor(BlendMode::Copy)(other, {0, 0, 7, 0}, Coded(4, 3), 0, -9, 3, -1, &kOpaque);
    EXPECT_EQ(Columns(other, 0, 0, 7), std::vector<int32_t>(8, -1));
}

// ---- Vertical stretch ----

TEST(StretchBlitV, ColumnsRepeatFromTheUnclippedLeft) {
    const YBitmap source = Coded(6, 2);
    YBitmap target = Blank(20, 2);
    YPixelRect rect{10, 0, 17, 1};
    StretchBlitVFor(BlendMode::Copy)(target, rect, source, 2, 0, 4, 1, &kOpaque);
    EXPECT_EQ(Columns(target, 0, 10, 17), (std::vector<int32_t>{2, 3, 4, 2, 3, 4, 2, 3}));
    YBitmap clipped = Blank(20, 2);
    // The pattern is counted from rect.left = 10 even though drawing starts at 12: (12 - 10) % 3 =
    // 2 picks the third column, 4. Starting over at the clip would show 2 there.
    clipped.SetClipRect({12, 0, 19, 1});
    rect = {10, 0, 17, 1};
    StretchBlitVFor(BlendMode::Copy)(clipped, rect, source, 2, 0, 4, 1, &kOpaque);
    EXPECT_EQ(Columns(clipped, 0, 10, 17), (std::vector<int32_t>{-1, -1, 4, 2, 3, 4, 2, 3}));
}

TEST(StretchBlitV, NegativeTopDropsTheFractionOfAStep) {
    YBitmap source(YPixelSize{2, 4});
    FillVaried(source, 5);
    YBitmap target = Blank(2, 6);
    YPixelRect rect{0, 0, 0, 5};
    // The step is 3 / 5 = 0.6, so 1 / 0.6 = 1.67 target rows lie above the source. That is cut to
    // 1: the top moves to row 1, and sampling starts there at 0.0, not at -1 + 0.6 = -0.4. The
    // last row lands on 2.4, past the requested bottom 2 but inside the 4 source rows.
    StretchBlitVFor(BlendMode::Copy)(target, rect, source, 0, -1, 0, 2, &kOpaque);
    EXPECT_EQ(rect.top, 1);
    EXPECT_EQ(target.Pixel(0, 0), 0u);
    const float ys[] = {0.0f, 0.6f, 1.2f, 1.8f, 2.4f};
    for (int32_t y = 1; y <= 5; ++y) {
        const uint32_t s = source.SampleBilinear(0.0f, ys[y - 1]);
        EXPECT_EQ(target.Pixel(0, y), (s & 0x00FFFFFFu) | (blend::SourceAlpha(s >> 24, 255) << 24)) << y;
    }
}

TEST(StretchBlitV, ReadsStayInsideTheSource) {
    YBitmap target = Blank(4, 2);
    YPixelRect rect{0, 0, 3, 1};
    StretchBlitVFor(BlendMode::Copy)(target, rect, Coded(4, 4), 5, 0, 9, 3, &kOpaque);  // pattern misses
    EXPECT_EQ(target.Pixel(0, 0), 0u);
    rect = {0, 0, 3, 1};
    StretchBlitVFor(BlendMode::Copy)(target, rect, Coded(1, 10), 0, 0, 0, 9.6f, &kOpaque);
    EXPECT_EQ(Rows(target, 0, 0, 1), (std::vector<int32_t>{0, 9}));
}

// ---- Rotated blit ----

TEST(RotateBlit, QuarterTurnCounterClockwise) {
    const YBitmap source = Coded(3, 3);
    YBitmap target = Blank(3, 3);
    YPixelRect rect{0, 0, 2, 2};
    // On a screen with y pointing down, a positive angle brings the source's right side to the top
    // and its bottom to the right.
    RotateBlitFor(BlendMode::Copy)(target, rect, source, 0, 0, 2, 2, static_cast<float>(kPi / 2), &kOpaque);
    EXPECT_EQ(target.Pixel(1, 1), source.Pixel(1, 1));
    EXPECT_EQ(target.Pixel(2, 1), source.Pixel(1, 2));
    EXPECT_EQ(target.Pixel(1, 0), source.Pixel(2, 1));
    YBitmap other = Blank(3, 3);
    rect = {0, 0, 2, 2};
    RotateBlitFor(BlendMode::Copy)(other, rect, source, 0, 0, 2, 2, static_cast<float>(-kPi / 2), &kOpaque);
    EXPECT_EQ(other.Pixel(0, 1), source.Pixel(1, 2));
}

TEST(RotateBlit, ClippedCallPaintsWhatTheWholeOnePaintsThere) {
    YBitmap source(YPixelSize{9, 7});
    FillVaried(source, 8);
    YBitmap whole(YPixelSize{24, 20});
    FillVaried(whole, 2);
    // Copied before anything is drawn, so both targets start from the same pixels. Screen mixes
    // with what is already there, so a difference between them would show in the result.
    YBitmap clipped(whole);
    const YPixelRect clip{7, 3, 15, 12};
    clipped.SetClipRect(clip);
    for (YBitmap* target : {&whole, &clipped}) {
        YPixelRect rect{2, 1, 19, 15};
        RotateBlitFor(BlendMode::Screen)(*target, rect, source, 0, 0, 8, 6, 0.7f, &kOpaque);
    }
    // whole has been drawn on by now, so the starting pixels are rebuilt with the same FillVaried
    // argument, 2.
    const YBitmap original = [] {
        YBitmap b(YPixelSize{24, 20});
        FillVaried(b, 2);
        return b;
    }();
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 24; ++x)
            ASSERT_EQ(clipped.Pixel(x, y), Inside(clip, x, y) ? whole.Pixel(x, y) : original.Pixel(x, y)) << x << "," << y;
}

// Turned positions fall between pixels: each covered pixel is the sampler's value there.
TEST(RotateBlit, TurnedPixelsFollowTheRuleWithTheSamplersValue) {
    YBitmap source(YPixelSize{9, 7});
    FillVaried(source, 13);
    const float angle = 0.7f, s = std::sin(angle), c = std::cos(angle);
    const YPixelRect rect{2, 1, 19, 15};
    EveryMode(
        {24, 20},
        [&](BlendMode mode, YBitmap& target) {
            YPixelRect r = rect;
            RotateBlitFor(mode)(target, r, source, 0, 0, 8, 6, angle, &kOpaque);
        },
        [&](int32_t x, int32_t y) {
            if (!Inside(rect, x, y)) return Expected{};
            // Scales the target offset to source units over the gaps between pixels, 8 / 17 and 6
            // / 14, and measures it from the source centre (4, 3).
            const float dx = static_cast<float>(x - 2) * (8.0f / 17.0f) + -4.0f;
            const float dy = static_cast<float>(y - 1) * (6.0f / 14.0f) + -3.0f;
            // Turns the offset back into the source and adds the centre again. For target (2, 1)
            // the offset is (-4, -3), which gives about (2.87, -1.87): above the source, so that
            // pixel stays untouched. Float sums depend on their grouping, so regrouping these
            // terms can change a sample.
            const float sx = (-s * dy) + ((c * dx) + 4.0f), sy = (c * dy) + ((s * dx) + 3.0f);
            if (!(sx >= 0 && sx <= 8 && sy >= 0 && sy <= 6)) return Expected{};
            const uint32_t v = source.SampleBilinear(sx, sy);
            return Expected{true, v, v >> 24};
        });
}

TEST(RotateBlit, ZeroSpanDrawsNothing) {
    YBitmap target = Blank(4, 4);
    // One column wide means a span of 0 between the edge pixels, which leaves no scale to divide
    // out. The rotated blit then draws nothing, unlike the plain stretch above, which fills a
    // one-column target.
    YPixelRect rect{1, 0, 1, 3};
    RotateBlitFor(BlendMode::Copy)(target, rect, Coded(4, 4), 0, 0, 3, 3, 0.0f, &kOpaque);
    EXPECT_EQ(Columns(target, 1, 0, 3), std::vector<int32_t>(4, -1));
}

// ---- Arc blit ----

YBitmap Arc(double lo, double hi) {
    YBitmap target = Blank(9, 9);
    YPixelRect rect{0, 0, 8, 8};
    ArcBlitFor(BlendMode::Copy)(target, rect, Coded(9, 9), 0, 0, 8, 8, lo, hi, &kOpaque);
    return target;
}

TEST(ArcBlit, WedgesBetweenTheAngles) {
    const YBitmap all = Arc(0, 2 * kPi);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x) ASSERT_EQ(all.Pixel(x, y), 0xFF000000u | static_cast<uint32_t>(y << 8 | x));
    // Angles run clockwise on the screen from straight down: left is pi / 2, up is pi, right is
    // 1.5 pi. The order of the two limits does not matter.
    for (const YBitmap& left : {Arc(0, kPi), Arc(kPi, 0)}) {
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                if (x != 4) {
                    EXPECT_EQ(left.Pixel(x, y) != 0, x < 4) << x << "," << y;
                }
        // Straight up is pi and included. Straight down counts as 2 pi rather than 0, and the
        // centre as 1.5 pi, so both fall outside 0 to pi.
        EXPECT_EQ(Rows(left, 4, 0, 8), (std::vector<int32_t>{0, 1, 2, 3, -1, -1, -1, -1, -1}));
    }
    const YBitmap right = Arc(kPi, 2 * kPi);
    EXPECT_EQ(Rows(right, 4, 0, 8), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(right.Pixel(8, 0), 0u);
    EXPECT_EQ(right.Pixel(0, 0), 0u);
    // Equal limits still admit that exact angle, here the centre's 1.5 pi, so both ends are
    // inclusive; an upper limit 0.01 lower leaves the centre out.
    EXPECT_NE(Arc(1.5 * kPi, 1.5 * kPi).Pixel(4, 4), 0u);
    EXPECT_EQ(Arc(0, 1.5 * kPi - 0.01).Pixel(4, 4), 0u);
    EXPECT_EQ(Arc(-3, 0).Pixel(4, 4) | Arc(-3, 0).Pixel(4, 8), 0u);  // no wrapping below 0
    EXPECT_EQ(Arc(2 * kPi + 0.001, 9).Pixel(4, 8), 0u);
}

TEST(ArcBlit, SamplesTruncatedPositions) {
    YBitmap target = Blank(3, 1);
    YPixelRect rect{0, 0, 2, 0};
    // The step is 3 / 2 = 1.5, and the middle column at 1.5 is cut to 1, where rounding ties to
    // even would give 2.
    ArcBlitFor(BlendMode::Copy)(target, rect, Coded(4, 1), 0, 0, 3, 0, 0, 2 * kPi, &kOpaque);
    EXPECT_EQ(Columns(target, 0, 0, 2), (std::vector<int32_t>{0, 1, 3}));
    // After a negative start the dropped fraction carries the last position to 5.4 on a source 4
    // wide; the index is held on the last column.
    YBitmap held = Blank(3, 1);
    rect = {0, 0, 2, 0};
    // The step is 5.4 / 2 = 2.7. The start lies 1.5 / 2.7 = 0.56 of a column left of the source,
    // which is cut to 0, so no column is skipped. Positions are then 0, 2.7 and 5.4, giving 0, 2
    // and 3.
    ArcBlitFor(BlendMode::Copy)(held, rect, Coded(4, 1), -1.5f, 0, 3.9f, 0, 0, 2 * kPi, &kOpaque);
    EXPECT_EQ(Columns(held, 0, 0, 2), (std::vector<int32_t>{0, 2, 3}));
}

}  // namespace

namespace {

// The source's extent only shortens a run: a one-pixel destination right of the clip, whose
// source reaches past the source's width, once got its end put back outside the clip.
TEST(StretchMapping, SourceExtentNeverMovesTheEndPastTheClip) {
    const YBitmap source = Coded(17, 17);
    YBitmap target = Blank(20, 20);
    // The clip ends at 5 while the target reaches 19, so a run put at 17 would land in the bitmap
    // and be seen by the check below.
    target.SetClipRect({0, 0, 5, 5});
    YPixelRect rect{17, 0, 17, 3};
    StretchBlitFor(BlendMode::Copy)(target, rect, source, 0, 0, 660.6f, 3, &kOpaque, YBitmap::kNearest);
    rect = {0, 17, 3, 17};
    StretchBlitFor(BlendMode::Copy)(target, rect, source, 0, 0, 3, 660.6f, &kOpaque, YBitmap::kBilinear);
    rect = {17, 17, 17, 17};
    ArcBlitFor(BlendMode::Copy)(target, rect, source, 0, 0, 660.6f, 660.6f, 0, 7, &kOpaque);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(target.Pixel(x, y), 0u) << x << "," << y;
    float first = 0, step = 0;
    // Same numbers as the first call above: both ends 17, clip 0 to 5, source extent 17. An empty
    // run is reported as b < a, and since both start equal, the check holds only if the call
    // changes them.
    int32_t a = 17, b = 17;
    stretch_detail::MapStretchAxis(a, b, 0, 5, 17, first, 660.6f, step);
    EXPECT_LT(b, a);
}

}  // namespace
