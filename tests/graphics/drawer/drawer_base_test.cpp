/*
 * Exercises the drawer operations that are composed from simpler ones: bitmap layouts, nine-slice
 * painting, gradients and the scoped clip. A subclass overrides the simple operations so that they
 * draw nothing and append to a call list; a test runs a composed operation and then reads
 * rectangles, colours and order from that list. The clip is a plain field which SetClipRect
 * replaces and logs, so a test can preset it without leaving a call behind. One nine-slice test
 * uses the real drawer and compares pixels instead. Rectangles are inclusive at both ends, so {0,
 * 0, 19, 19} is 20 pixels wide.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "tests/graphics/kernels/blend_rule_checker.h"

using namespace veltrane;

namespace {

/// Records which slots the base operations call, with which rectangles and colours.
class RecordingBaseDrawer : public YDrawerToYBitmap {
public:
    // One logged call. Numeric fields that an operation does not pass are logged as 0. Alpha and
    // blend mode are not logged at all, so these tests cannot tell whether they were handed on.
    struct Call {
        std::string op;
        YPixelRect rect;
        YPixelRect source;  // or the source point in left/top
        // A plain fill or a text logs its colour in the first field; a gradient logs its start
        // colour there and its end colour in the second.
        uint32_t colour = 0, colour2 = 0;
        int32_t direction = 0;
    };
    using YDrawerToYBitmap::AlignedTextOut;
    using YDrawerToYBitmap::BitBlt;
    using YDrawerToYBitmap::StretchBlt;

    void StretchBlt(const YPixelRect& r, const YBitmap&, const YPixelRect& s, uint8_t, BlendMode) override {
        calls.push_back({"StretchBlt", r, s, 0, 0, 0});
    }
    void StretchBltH(const YPixelRect& r, const YBitmap&, const YPixelRect& s, uint8_t, BlendMode) override {
        calls.push_back({"StretchBltH", r, s, 0, 0, 0});
    }
    void StretchBltV(const YPixelRect& r, const YBitmap&, const YPixelRect& s, uint8_t, BlendMode) override {
        calls.push_back({"StretchBltV", r, s, 0, 0, 0});
    }
    void PatBlt(const YPixelRect& r, const YBitmap&, const YPixelRect& s, uint8_t, BlendMode) override {
        calls.push_back({"PatBlt", r, s, 0, 0, 0});
    }
    void BitBlt(const YPixelRect& r, const YBitmap&, YPixelPoint p, uint8_t, BlendMode) override {
        calls.push_back({"BitBlt", r, {p.x, p.y, p.x, p.y}, 0, 0, 0});
    }
    void FillRectangle(YPixelRect& r, uint32_t colour, BlendMode) override {
        calls.push_back({"FillRectangle", r, {}, colour, 0, 0});
    }
    void FillRectangleGradient(YPixelRect& r, uint32_t from, uint32_t to, int32_t direction, BlendMode) override {
        calls.push_back({"FillRectangleGradient", r, {}, from, to, direction});
    }
    void AlignedTextOut(YFont&, const YPixelRect& r, const YString&, uint8_t, uint32_t colour, BlendMode) override {
        calls.push_back({"AlignedTextOut", r, {}, colour, 0, 0});
    }
    YPixelRect GetClipRect() override { return clip; }
    void SetClipRect(const YPixelRect& r) override {
        clip = r;
        calls.push_back({"SetClipRect", r, {}, 0, 0, 0});
    }

    std::vector<Call> calls;
    YPixelRect clip{0, 0, 99, 99};
};

TEST(BitmapLayout, EachLayoutCallsItsSlot) {
    const YBitmap bitmap(YPixelSize{4, 4});
    const YPixelRect rect{1, 2, 30, 40}, source{0, 1, 3, 2};
    // Indexed by the numeric value of the layout, so renumbering the enumeration breaks this
    // table.
    const char* expected[] = {"StretchBlt", "StretchBltV", "StretchBltH", "PatBlt"};
    for (uint8_t layout = 0; layout < 4; ++layout) {
        RecordingBaseDrawer drawer;
        drawer.PaintBitmapLayout(rect, bitmap, source, static_cast<BitmapLayout>(layout), 200, BlendMode::Add);
        // A fatal check, because the lines after it index the first call.
        ASSERT_EQ(drawer.calls.size(), 1u);
        EXPECT_EQ(drawer.calls[0].op, expected[layout]);
        EXPECT_EQ(drawer.calls[0].rect, rect);
        EXPECT_EQ(drawer.calls[0].source, source);
    }
    RecordingBaseDrawer drawer;
    // Layouts 4 to 7 return without drawing and without throwing.
    for (uint8_t layout = 4; layout < 8; ++layout)
        drawer.PaintBitmapLayout(rect, bitmap, source, static_cast<BitmapLayout>(layout), 200, BlendMode::Add);
    // The value 9 does not throw here, because the empty bitmap ends the call before the layout is
    // judged.
    drawer.PaintBitmapLayout(rect, YBitmap(), source, static_cast<BitmapLayout>(9), 200, BlendMode::Add);
    EXPECT_TRUE(drawer.calls.empty());
    try {
        drawer.PaintBitmapLayout(rect, bitmap, source, static_cast<BitmapLayout>(8), 200, BlendMode::Add);
        ADD_FAILURE() << "layout 8 drew";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Invalid bitmap layout flags specified for processing."));
    }
    // Value 2 is the one the loop above saw reach StretchBltH, so a layout's name and its slot
    // carry opposite letters.
    EXPECT_STREQ(kBitmapLayoutNames[2], "VPattern");
    EXPECT_STREQ(kBitmapLayoutNames[5], "");
    EXPECT_STREQ(kGradientTypeNames[3], "Vertical double inverted");
}

TEST(NineSlice, CornersAreLimitedToTheBitmap) {
    const YBitmap bitmap(YPixelSize{9, 9});
    RecordingBaseDrawer drawer;
    // The requested 10 x 10 corners are cut to 4 x 4, which leaves the 9 x 9 source one middle
    // column and row: 4 + 1 + 4. In the 20 pixel wide destination the far corners then begin at 20
    // - 4 = 16, and the middle runs from 4 to 15.
    const double scale = drawer.PaintNineSlice({0, 0, 19, 19}, bitmap, {0, 0, 8, 8}, 10, 10, BitmapLayout::Stretch,
                                               BitmapLayout::Stretch, BitmapLayout::Stretch, 255, BlendMode::Copy, 1.0);
    EXPECT_EQ(scale, 1.0);
    // The indices below rely on a fixed call order: the top edge first, the corners at 2 to 5, the
    // left edge at 6 and the centre last.
    ASSERT_EQ(drawer.calls.size(), 9u);
    EXPECT_EQ(drawer.calls[0].rect, (YPixelRect{4, 0, 15, 3}));  // top edge
    EXPECT_EQ(drawer.calls[0].source, (YPixelRect{4, 0, 4, 3}));
    EXPECT_EQ(drawer.calls[2].op, "BitBlt");  // exact corners
    EXPECT_EQ(drawer.calls[2].rect, (YPixelRect{0, 0, 3, 3}));
    EXPECT_EQ(drawer.calls[5].rect, (YPixelRect{16, 16, 19, 19}));
    EXPECT_EQ(drawer.calls[5].source, (YPixelRect{5, 5, 5, 5}));
    EXPECT_EQ(drawer.calls[8].rect, (YPixelRect{4, 4, 15, 15}));  // centre
    EXPECT_EQ(drawer.calls[8].source, (YPixelRect{4, 4, 4, 4}));
}

TEST(NineSlice, CornersThatDoNotFitAreScaledDown) {
    const YBitmap bitmap(YPixelSize{31, 9});
    RecordingBaseDrawer drawer;
    const double scale = drawer.PaintNineSlice({0, 0, 19, 39}, bitmap, {0, 0, 30, 8}, 15, 4, BitmapLayout::Stretch,
                                               BitmapLayout::VPattern, BitmapLayout::HPattern, 255, BlendMode::Copy, 1.0);
    // Two corners of 15 need 30 pixels, but the destination extent is 19 - 0 = 19. Height would
    // fit, yet the one factor shrinks both axes: 15 * 19 / 30 = 9.5 gives 9, and 4 * 19 / 30 =
    // 2.53 gives 2.
    EXPECT_DOUBLE_EQ(scale, 19.0 / 30.0);
    ASSERT_EQ(drawer.calls.size(), 9u);
    // The second layout argument goes to the top edge and the third to the left edge, checked at
    // index 6.
    EXPECT_EQ(drawer.calls[0].op, "StretchBltH");
    // Two scaled corners of 9 leave 20 - 18 = 2 columns, 9 and 10, for the edge.
    EXPECT_EQ(drawer.calls[0].rect, (YPixelRect{9, 0, 10, 1}));
    EXPECT_EQ(drawer.calls[0].source, (YPixelRect{15, 0, 15, 3}));
    EXPECT_EQ(drawer.calls[2].op, "StretchBlt");
    EXPECT_EQ(drawer.calls[2].rect, (YPixelRect{0, 0, 8, 1}));     // 9 x 2
    EXPECT_EQ(drawer.calls[2].source, (YPixelRect{0, 0, 14, 3}));  // 15 x 4
    EXPECT_EQ(drawer.calls[6].op, "StretchBltV");
    // The side lies between the scaled corners: rows 2 to 37 of 40, with 2 rows for a corner at
    // each end.
    EXPECT_EQ(drawer.calls[6].rect, (YPixelRect{0, 2, 8, 37}));
}

TEST(NineSlice, SameSizeAtScaleOneIsOneBitBlt) {
    const YBitmap bitmap(YPixelSize{12, 12});
    RecordingBaseDrawer drawer;
    // Source and destination are both 10 x 10 and the scale is 1, so slicing would change nothing
    // and a single copy from source point 2, 2 replaces the nine calls.
    drawer.PaintNineSlice({5, 5, 14, 14}, bitmap, {2, 2, 11, 11}, 4, 4, BitmapLayout::Stretch, BitmapLayout::Stretch,
                          BitmapLayout::Stretch, 255, BlendMode::Copy, 1.0);
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0].op, "BitBlt");
    EXPECT_EQ(drawer.calls[0].source.left, 2);
}

// Drawn for real: the scaled corners show the source's corners.
TEST(NineSlice, PaintsPixels) {
    YBitmap bitmap(YPixelSize{8, 8});
    bitmap.Fill(0xFF0000FFu);
    // Two opposite corner pixels get their own colour, so a swapped or shifted corner shows up in
    // the target.
    bitmap.Row(0)[0] = bitmap.Row(7)[7] = 0xFF00FF00u;
    YBitmap target(YPixelSize{6, 6});
    target.Fill(0);
    YDrawerToYBitmap drawer;
    // The drawer is given the address of the bitmap, which is declared first and therefore
    // outlives it.
    drawer.SetTarget(&target);
    // The 2 x 2 corners fit the 6 x 6 target unscaled; only the 4 x 4 source middle shrinks, to 2
    // x 2. Target pixel (5, 5) therefore shows source pixel (7, 7).
    drawer.PaintNineSlice({0, 0, 5, 5}, bitmap, {0, 0, 7, 7}, 2, 2, BitmapLayout::Stretch, BitmapLayout::Stretch,
                          BitmapLayout::Stretch, 255, BlendMode::Copy, 1.0);
    EXPECT_EQ(target.Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(3, 2), 0xFF0000FFu);
}

TEST(Gradient, LinesFromTheUnclippedEdge) {
    // Expected channel value per column from black to white. With the weight w = 255 * x / 10 in
    // whole numbers, an entry is (255 * w) >> 8: for x = 3, w is 76 and the value 75. The last
    // column is the exact end colour, 255.
    const uint8_t f[] = {0, 24, 50, 75, 101, 126, 152, 177, 203, 228, 255};
    // The second clip cuts columns 0 to 2 and 8 to 10. The same table must still hold, which fails
    // if the ramp starts at the clip edge instead of the rectangle's.
    for (const YPixelRect clip : {YPixelRect{0, 0, 99, 99}, YPixelRect{3, 0, 7, 99}}) {
        RecordingBaseDrawer drawer;
        drawer.clip = clip;
        drawer.FillGradientLines({0, 2, 10, 5}, 0xFF000000u, 0xFFFFFFFFu, 1, BlendMode::Add);
        // One call per visible column: 10 - 0 + 1 = 11 for the wide clip, 7 - 3 + 1 = 5 for the
        // narrow one.
        ASSERT_EQ(drawer.calls.size(), static_cast<size_t>(std::min(clip.right, 10) - clip.left + 1));
        for (const auto& call : drawer.calls) {
            const int32_t x = call.rect.left;
            EXPECT_EQ(call.rect, (YPixelRect{x, 2, x, 5}));
            // The alpha bytes mix too: (255 x f + 255 x (255 - f)) >> 8 = 254 between the ends.
            const uint32_t alpha = x == 0 || x == 10 ? 0xFF000000u : 0xFE000000u;
            // The multiplication copies one byte into all three colour channels: 75 is 0x4B and
            // becomes 0x4B4B4B.
            EXPECT_EQ(call.colour, alpha | f[x] * 0x010101u) << x;
        }
    }
    RecordingBaseDrawer two;
    // With two columns there is nothing in between, so both colours must come out unmixed, alpha
    // included.
    two.FillGradientLines({0, 0, 1, 0}, 0x11223344u, 0x55667788u, 1, BlendMode::Add);
    ASSERT_EQ(two.calls.size(), 2u);
    EXPECT_EQ(two.calls[0].colour, 0x11223344u);
    EXPECT_EQ(two.calls[1].colour, 0x55667788u);
    RecordingBaseDrawer rows;
    // Direction 0 steps down the rows, and equal colours still give one call per row.
    rows.FillGradientLines({3, 0, 7, 4}, 0, 0, 0, BlendMode::Add);
    ASSERT_EQ(rows.calls.size(), 5u);
    EXPECT_EQ(rows.calls[4].rect, (YPixelRect{3, 4, 7, 4}));
}

TEST(Gradient, ByTypeAndMirrored) {
    RecordingBaseDrawer drawer;
    // Ten rows split into 0 to 4 and 5 to 9. The second half swaps the colours, so the ramp runs
    // back to its start.
    drawer.FillGradientByType({0, 0, 5, 9}, 1, 2, GradientType::VerticalDouble, BlendMode::Add);
    ASSERT_EQ(drawer.calls.size(), 2u);
    EXPECT_EQ(drawer.calls[0].rect, (YPixelRect{0, 0, 5, 4}));
    EXPECT_EQ(drawer.calls[1].rect, (YPixelRect{0, 5, 5, 9}));
    EXPECT_EQ(drawer.calls[1].colour, 2u);
    EXPECT_EQ(drawer.calls[1].colour2, 1u);
    drawer.calls.clear();
    drawer.FillGradientByType({0, 0, 5, 9}, 1, 2, GradientType::HorizontalInverted, BlendMode::Add);
    drawer.FillGradientByType({0, 0, 5, 9}, 1, 2, GradientType::HorizontalDoubleInverted, BlendMode::Add);
    // An unknown type draws nothing, so the total is one call for the inverted type and two for
    // the double one.
    drawer.FillGradientByType({0, 0, 5, 9}, 1, 2, static_cast<GradientType>(8), BlendMode::Add);
    ASSERT_EQ(drawer.calls.size(), 3u);
    EXPECT_EQ(drawer.calls[0].colour, 2u);
    EXPECT_EQ(drawer.calls[0].direction, 1);
    // Six columns split into 0 to 2 and 3 to 5, and the inverted form begins with the second
    // colour.
    EXPECT_EQ(drawer.calls[1].rect, (YPixelRect{0, 0, 2, 9}));
    EXPECT_EQ(drawer.calls[1].colour, 2u);
    drawer.calls.clear();
    drawer.FillGradientMirrored({0, 0, 9, 3}, 1, 2, 1, BlendMode::Add);
    // Direction 2 splits the height, four rows into two and two, and reaches the gradient slot
    // unchanged.
    drawer.FillGradientMirrored({0, 0, 9, 3}, 1, 2, 2, BlendMode::Add);
    ASSERT_EQ(drawer.calls.size(), 4u);
    EXPECT_EQ(drawer.calls[1].rect, (YPixelRect{5, 0, 9, 3}));
    EXPECT_EQ(drawer.calls[3].rect, (YPixelRect{0, 2, 9, 3}));
    EXPECT_EQ(drawer.calls[3].direction, 2);
}

TEST(DrawerClipScope, NarrowsAndPutsTheClipBack) {
    RecordingBaseDrawer drawer;
    drawer.clip = {10, 10, 50, 50};
    {
        DrawerClipScope scope(drawer, {0, 0, 20, 20}, true);
        EXPECT_FALSE(scope.Empty());
        EXPECT_EQ(drawer.clip, (YPixelRect{10, 10, 20, 20}));
        // Intersecting with the current clip, which ends at 20, would leave nothing; the saved one
        // ends at 50 and gives 40 to 50.
        scope.Set({40, 40, 90, 90}, true);  // relative to the saved clip
        EXPECT_EQ(drawer.clip, (YPixelRect{40, 40, 50, 50}));
        scope.Set({60, 60, 70, 70}, true);  // empty: keeps the last clip
        EXPECT_TRUE(scope.Empty());
        EXPECT_EQ(drawer.clip, (YPixelRect{40, 40, 50, 50}));
    }
    EXPECT_EQ(drawer.clip, (YPixelRect{10, 10, 50, 50}));
    drawer.calls.clear();
    {
        // Empty only through the intersection: the rectangle lies outside the saved clip.
        DrawerClipScope scope(drawer, {60, 60, 70, 70}, true);
        EXPECT_TRUE(scope.Empty());
        // Right is less than left, so this one is empty even without intersecting.
        DrawerClipScope bare(drawer, {5, 5, 4, 4}, false);
        EXPECT_TRUE(bare.Empty());
    }
    EXPECT_TRUE(drawer.calls.empty());  // nothing set, nothing restored
    {
        // Without intersecting, the clip may move outside the saved one.
        DrawerClipScope scope(drawer, {60, 60, 70, 70}, false);
        EXPECT_EQ(drawer.clip, (YPixelRect{60, 60, 70, 70}));
        // After an early restore the scope counts as unchanged, so its destructor must not set the
        // clip again. The log then holds two entries: the set and this restore.
        ClipRectGuard::Restore(scope);
        EXPECT_FALSE(scope.Changed());
        EXPECT_EQ(drawer.clip, (YPixelRect{10, 10, 50, 50}));
    }
    EXPECT_EQ(drawer.calls.size(), 2u);  // restored once
}

}  // namespace
