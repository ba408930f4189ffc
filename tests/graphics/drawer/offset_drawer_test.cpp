/*
 * Checks the drawer that shifts drawing by an origin and passes it to a target drawer. A logging
 * target turns each call into a string, so the tests compare the moved coordinates and the
 * untouched arguments exactly. Style operations take another path: the plain offset drawer asks
 * the style bound with BindOwner, while the forwarding variant asks its target. Text gets its own
 * fixture, because the base's entry already adds the origin and the offset drawer must not add it
 * again.
 */
#include "graphics/drawer/offset_drawer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/base/exception.h"
#include "graphics/colour/graph_fill_colors.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/text_layout.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/drawer/drawer_doubles.h"
#include "tests/graphics/drawer/call_log_drawer.h"
#include "tests/graphics/font/font_test_util.h"

using namespace veltrane;

namespace {

// Appears in the logged strings as the mode value 1.
constexpr BlendMode kMode = BlendMode::AlphaBlend;

// Every drawing operation reaches the target moved by the origin (100, 50) exactly once, with the
// other arguments unchanged; the base's entries that build on the virtual ones are moved once too.
TEST(OffsetDrawer, EveryOperationReachesTheTargetMovedByTheOrigin) {
    CallLogDrawer target(640, 480);
    YOffsetDrawer drawer(&target, {100, 50});
    YBitmap bitmap(YPixelSize{4, 4});
    YAlphaMask mask;
    // The size matters for the point form of AlphaMask below, which derives its rectangle from it.
    mask.SetSize({3, 2});
    const LinePaint paint{0xFF112233u, 2, kMode};
    // One integer point here and two double points below, so the logged count also tells which
    // list arrived.
    InlinePointArray32 points;
    points.Append({1, 1});
    SmallArray16 pointsF;
    pointsF.Append({1.5, 2.5});
    pointsF.Append({3.5, 4.5});
    GraphFillColors colours(0xFF0000FFu, 0xFF00FF00u);
    const YPixelRect src{0, 0, 3, 3};

    // A call and the single log line it must cause. Destination coordinates in that line have the
    // origin added; source rectangles, alphas, colours and modes appear as passed.
    struct Case {
        std::function<void()> call;
        std::string expected;
    } cases[] = {
        {[&] {
             // {0, 0, 9, 9} plus (100, 50) gives 100 50 109 59, while the source rectangle 0 0 3 3
             // stays.
             drawer.PatBlt({0, 0, 9, 9}, bitmap, src, 7, kMode);
         },
         "PatBlt 100 50 109 59 0 0 3 3 7 1"},
        {[&] {
             // The source point {2, 3} addresses the bitmap, not the target, so it is not moved.
             drawer.BitBlt({1, 2, 3, 4}, bitmap, {2, 3}, 9, kMode);
         },
         "BitBlt 101 52 103 54 2 3 9 1"},
        {[&] {
             drawer.AlphaMask({1, 2, 3, 4}, mask, {1, 1}, 0x80FFFFFFu, kMode);
         },
         "AlphaMask 101 52 103 54 1 1 80ffffff 1"},
        {[&] {
             // The rectangle's type is spelled out to choose between the integer and the double
             // overload.
             drawer.StretchBlt(YPixelRect{0, 0, 9, 9}, bitmap, src, 5, kMode);
         },
         "StretchBlt 100 50 109 59 0 0 3 3 5 1"},
        {[&] {
             // The double form reaches the target as doubles: 0.25 becomes 100.25, with no
             // rounding on the way.
             drawer.StretchBlt(YRectF{0.25, 0.5, 9.75, 9.5}, bitmap, src, 5, kMode);
         },
         "StretchBltF 100.25 50.5 109.75 59.5 0 0 3 3 5 1"},
        {[&] {
             drawer.StretchBltH({0, 0, 9, 9}, bitmap, src, 5, kMode);
         },
         "StretchBltH 100 50 109 59 0 0 3 3 5 1"},
        {[&] {
             drawer.StretchBltV({0, 0, 9, 9}, bitmap, src, 5, kMode);
         },
         "StretchBltV 100 50 109 59 0 0 3 3 5 1"},
        {[&] {
             drawer.RotatedBlt({0, 0, 9, 9}, bitmap, src, 0.5f, 5, kMode);
         },
         "RotatedBlt 100 50 109 59 0 0 3 3 0.5 5 1"},
        {[&] {
             drawer.StretchBltArc({0, 0, 9, 9}, bitmap, src, 0.25, 1.5, 5, kMode);
         },
         "StretchBltArc 100 50 109 59 0 0 3 3 0.25 1.5 5 1"},
        // The base's convenience forms go through this drawer's own AlphaMask and BitBlt.
        {[&] {
             // The 3 by 2 mask at (1, 2) covers columns 1 to 3 and rows 2 to 3 with inclusive
             // corners, which move to 101 52 103 53. The source starts at 0 0.
             drawer.AlphaMask(YPixelPoint{1, 2}, mask, 0xFF000000u, kMode);
         },
         "AlphaMask 101 52 103 53 0 0 ff000000 1"},
        {[&] {
             // The 4 by 4 bitmap at (1, 2) ends at (4, 5), hence 104 55 after the move. Had both
             // the point form and the rectangle form added the origin, the log would start at 201
             // 102.
             drawer.BitBlt(YPixelPoint{1, 2}, bitmap, 200, kMode);
         },
         "BitBlt 101 52 104 55 0 0 200 1"},
        {[&] {
             drawer.LineTo({1, 2}, paint);
         },
         "LineTo 101 52 ff112233 2 1"},
        {[&] {
             drawer.Line({1, 2}, {3, 4}, paint);
         },
         "Line 101 52 103 54 ff112233 2 1"},
        {[&] {
             drawer.LineToF(YPointF{1.5, 2.5}, paint);
         },
         "LineToF 101.5 52.5 ff112233 2 1"},
        {[&] {
             drawer.LineToF(YPointF{1.5, 2.5}, YPointF{3, 4}, paint);
         },
         "LineToF 101.5 52.5 103 54 ff112233 2 1"},
        {[&] { drawer.LineToF(); }, "LineToF"},
        {[&] {
             YPixelRect r{0, 0, 9, 9};
             drawer.Rectangle(r, 0xFF00FF00u, kMode);
         },
         "Rectangle 100 50 109 59 ff00ff00 1"},
        {[&] {
             YPixelRect r{0, 0, 9, 9};
             drawer.FillRectangle(r, 0xFF00FF00u, kMode);
         },
         "FillRectangle 100 50 109 59 ff00ff00 1"},
        {[&] {
             YPixelRect r{0, 0, 9, 9};
             drawer.FillRectangleGradient(r, 1, 2, 1, kMode);
         },
         "FillRectangleGradient 100 50 109 59 1 2 1 1"},
        {[&] {
             drawer.RoundRectangle({0, 0, 9, 9}, 3, 0xFFu, kMode);
         },
         "RoundRectangle 100 50 109 59 3 ff 1"},
        {[&] {
             drawer.FillRoundRectangle({0, 0, 9, 9}, 3, 0xFFu, kMode);
         },
         "FillRoundRectangle 100 50 109 59 3 ff 1"},
        {[&] {
             // The centre moves; the radius 4 is a length and stays.
             drawer.Circle({5, 6}, 4, 0xFFu, kMode);
         },
         "Circle 105 56 4 ff 1"},
        {[&] {
             drawer.FillCircle({5, 6}, 4, 0xFFu, kMode);
         },
         "FillCircle 105 56 4 ff 1"},
        {[&] {
             // All three corners move by the same amount, so the shape is kept.
             drawer.FillTriangle({0, 0}, {5, 0}, {0, 5}, 0xFFu, kMode);
         },
         "FillTriangle 100 50 105 50 100 55 ff 1"},
        {[&] {
             // Point lists are not rewritten. The origin goes into the offset argument instead:
             // {1, 1} becomes 101 51, logged after the point count and the paint.
             drawer.PolyLine(points, paint, {1, 1});
         },
         "PolyLine 1 ff112233 2 1 101 51"},
        {[&] {
             drawer.PolyLineF(pointsF, paint, {1, 1});
         },
         "PolyLineF 2 ff112233 2 1 101 51"},
        {[&] {
             drawer.FillPolygon(points, 0xFFu, kMode, {1, 1});
         },
         "FillPolygon 1 ff 1 101 51"},
        {[&] {
             // The list's type selects the overload; the double one is logged as FillPolygonF with
             // its two points.
             drawer.FillPolygon(pointsF, 0xFFu, kMode, {1, 1});
         },
         "FillPolygonF 2 ff 1 101 51"},
        {[&] {
             drawer.PaintHorizontalPolyLine(pointsF, paint, {0, 0});
         },
         "PaintHorizontalPolyLine 2 ff112233 2 1 100 50"},
        {[&] {
             // The 9 stays as given, like the points, because the offset argument alone carries
             // the origin.
             drawer.PaintHorizontalGraph(pointsF, 9, colours, kMode, {0, 0});
         },
         "PaintHorizontalGraph 2 9 1 100 50"},
        {[&] {
             drawer.PaintHorizontalIntervalGraph(pointsF, pointsF, 0xFFu, kMode, {0, 0});
         },
         "PaintHorizontalIntervalGraph 2 2 ff 1 100 50"},
        {[&] {
             drawer.SetPixel({3, 4}, 0xFF123456u);
         },
         "SetPixel 103 54 ff123456"},
        {[&] {
             drawer.SetClipRect({0, 0, 9, 9});
         },
         "SetClipRect 100 50 109 59"},
    };
    for (const Case& c : cases) {
        // Emptied before each case so that the count below belongs to this call.
        target.calls.clear();
        c.call();
        // ASSERT, since the next line reads the first entry and must not do so on an empty log.
        ASSERT_EQ(target.calls.size(), 1u) << c.expected;
        EXPECT_EQ(target.calls[0], c.expected);
    }

    // The caller's rectangle is handed over as a copy: not moved, its corners not put in order.
    YPixelRect reversed{9, 9, 0, 0};
    drawer.FillRectangle(reversed, 0xFFu, kMode);
    EXPECT_EQ(target.Last(), "FillRectangle 109 59 100 50 ff 1");
    EXPECT_EQ(reversed, (YPixelRect{9, 9, 0, 0}));

    // Coordinates past int32 are held at its edge.
    YOffsetDrawer far(&target, {INT32_MAX - 5, INT32_MIN + 5});
    far.SetPixel({10, -10}, 0xFFu);
    EXPECT_EQ(target.Last(), "SetPixel 2147483647 -2147483648 ff");
}

TEST(OffsetDrawer, ClipAndSizeReadBackRelativeToTheOrigin) {
    CallLogDrawer target(640, 480);
    YOffsetDrawer drawer(&target, {100, 50});
    target.clip = {100, 50, 199, 149};
    // Reading subtracts the origin that setting adds: 199 - 100 = 99 and 149 - 50 = 99.
    EXPECT_EQ(drawer.GetClipRect(), (YPixelRect{0, 0, 99, 99}));
    // The size is what remains of the target right of and below the origin: 640 - 100 here and 480
    // - 50 for the height.
    EXPECT_EQ(drawer.GetWidth(), 540);
    EXPECT_EQ(drawer.GetHeight(), 430);
    // A 0 means no override for that axis, so the height still comes from the target.
    drawer.SetSizeOverride({30, 0});  // each axis on its own
    EXPECT_EQ(drawer.GetWidth(), 30);
    EXPECT_EQ(drawer.GetHeight(), 430);
    drawer.SetSizeOverride({30, 20});
    EXPECT_EQ(drawer.GetHeight(), 20);

    // A clip scope on the offset drawer narrows and restores the target's clip in its coordinates.
    {
        // Moved by the origin the rectangle is {110, 60, 600, 70}; cut to the clip already set,
        // its right edge becomes 199. The inner block ends the scope, whose destructor puts the
        // old clip back before the last check.
        DrawerClipScope scope(drawer, {10, 10, 500, 20}, true);
        EXPECT_EQ(target.clip, (YPixelRect{110, 60, 199, 70}));
    }
    EXPECT_EQ(target.clip, (YPixelRect{100, 50, 199, 149}));
}

// A drawer made for measuring has no target: it draws nothing, its clip is empty and its size is
// its overrides (else 0), while its style operations still answer.
TEST(OffsetDrawer, WithoutATargetDrawsNothingAndReportsAnEmptyClip) {
    RecordingStyle style;
    TestOwner owner(style);
    YOffsetDrawer drawer(nullptr, {100, 50});
    // The owner, style and flags are bound directly, so style operations do not depend on a
    // target.
    drawer.BindOwner(&owner, &style, 0x03);
    EXPECT_TRUE(drawer.GetClipRect().IsEmpty());
    EXPECT_EQ(drawer.GetWidth(), 0);
    EXPECT_EQ(drawer.GetHeight(), 0);
    drawer.SetSizeOverride({40, 30});
    EXPECT_EQ(drawer.GetWidth(), 40);
    EXPECT_EQ(drawer.GetHeight(), 30);

    YBitmap bitmap(YPixelSize{4, 4});
    YPixelRect rect{0, 0, 9, 9};
    // These calls must return without touching the null target, both the ones passed on directly
    // and those the base builds from others, such as PaintBitmapLayout.
    drawer.SetClipRect(rect);
    drawer.FillRectangle(rect, 0xFFu, kMode);
    drawer.BitBlt(YPixelPoint{1, 1}, bitmap, 255, kMode);
    drawer.StretchBlt(YRectF{0, 0, 9, 9}, bitmap, {0, 0, 3, 3}, 255, kMode);
    drawer.LineToF();
    drawer.PaintBitmapLayout(rect, bitmap, {0, 0, 3, 3}, BitmapLayout::Stretch, 255, kMode);
    // The earlier SetClipRect had no target to act on, so the clip is still empty.
    EXPECT_TRUE(drawer.GetClipRect().IsEmpty());
    EXPECT_EQ(drawer.GetStdColor(2), 0x80000002u);
    EXPECT_EQ(style.last.flags, 0x03);
}

TEST(OffsetDrawer, StyleOperationsAnswerForTheOwner) {
    RecordingStyle style;
    TestOwner owner(style);
    CallLogDrawer target(100, 100);
    YOffsetDrawer drawer(&target, {5, 5});
    drawer.BindOwner(&owner, &style, 0x0A);

    drawer.GetStdFont(-1);
    EXPECT_EQ(style.last.argument, 7);  // the owner's font
    EXPECT_EQ(style.last.owner, &owner);
    EXPECT_EQ(style.last.flags, 0x0A);
    drawer.GetStdFont(2);
    EXPECT_EQ(style.last.argument, 2);
    EXPECT_EQ(&drawer.GetStdIcon(3), &style.icon);
    EXPECT_EQ(style.last.flags, 0x0A);
    EXPECT_EQ(&drawer.GetStdBitmap(4), &style.bitmap);
    EXPECT_EQ(drawer.AdjustColor(0x12345678u), 0xED345678u);
    EXPECT_EQ(style.last.owner, &owner);
    EXPECT_EQ(drawer.GetStdMetric(5), 10);
    EXPECT_EQ(drawer.ScaleX(5), 15);
    EXPECT_EQ(drawer.ScaleY(5), 20);
    drawer.SetStateFlags(0x01);
    EXPECT_EQ(drawer.GetStateFlags(), 0x01);
    // Style questions are settled by the bound style, and even SetStateFlags stays within the
    // offset drawer.
    EXPECT_TRUE(target.calls.empty());  // none of it reached the target

    YOffsetDrawer ownerless(&target);
    ownerless.BindOwner(nullptr, &style, 0);
    // Without an owner -1 reaches the style unchanged. This differs from YDrawerToYBitmap, which
    // asks for font 0 in the same situation.
    ownerless.GetStdFont(-1);
    EXPECT_EQ(style.last.argument, -1);
    EXPECT_EQ(style.last.owner, nullptr);

    YOffsetDrawer unstyled(&target);
    // A target alone is no substitute for a style: the plain offset drawer throws instead of
    // asking the target.
    EXPECT_THROW(unstyled.GetStdColor(0), YException);

    // The forwarding variant asks the target instead, and draws like the offset drawer.
    YForwardingOffsetDrawer forwarding(&target, {5, 5});
    // No owner lookup happens here; -1 is left for the target to interpret.
    forwarding.GetStdFont(-1);
    EXPECT_EQ(target.Last(), "GetStdFont -1");
    // 0xFF000004 is the logging target's answer; the recording style would have given 0x80000004.
    EXPECT_EQ(forwarding.GetStdColor(4), 0xFF000004u);
    forwarding.SetStateFlags(9);
    EXPECT_EQ(target.flags, 9);
    // Forwarding style operations leaves drawing as it was: the origin (5, 5) is still added.
    forwarding.SetPixel({0, 0}, 0xFFu);
    EXPECT_EQ(target.Last(), "SetPixel 5 5 ff");
    YForwardingOffsetDrawer alone;
    EXPECT_THROW(alone.GetStdMetric(0), YException);
}

// Loads a real font, because the base's text entry needs a face before it calls the virtual
// operation.
class OffsetDrawerTextTest : public fonttest::FontTest {
protected:
    void TearDown() override {
        // Released before the base fixture is taken down, as the member outlives TearDown.
        font_.Clear();
        FontTest::TearDown();
    }
    void Load() {
        YMemoryStream stream;
        const std::string bytes = fonttest::ReadBytes(fonttest::DejaVu("DejaVuSans.ttf"));
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Back to the start, or the font would read from the end of what was just written.
        stream.Seek(0, 0);
        font_.SetFromMemory(stream, false, false, -14, 0);
    }
    YFont font_;
};

// The base's text entry adds the origin; the offset drawer passes the text on unmoved, so the
// text lands where the same text drawn straight into the target at the moved rectangle does.
TEST_F(OffsetDrawerTextTest, TextIsMovedExactlyOnce) {
    Load();
    const YString text = fonttest::Y("Ag");
    CallLogDrawer recorder(640, 480);
    YOffsetDrawer drawer(&recorder, {100, 50});
    YPixelRect rect{0, 0, 39, 19};
    drawer.AlignedTextOut(font_, rect, text, 0, 0xFF000000u, kMode);
    ASSERT_EQ(recorder.calls.size(), 1u);
    // Moved once; a second move would log 200 100. The 2 is the length of the text and the 0 its
    // flags.
    EXPECT_EQ(recorder.calls[0], "AlignedTextOut 100 50 139 69 2 0 ff000000 1");
    drawer.SetTextShadowStrength(255);  // the shadow one pixel down and right, also moved once
    recorder.calls.clear();
    // A fresh rectangle, because the entry has already moved the first one in place.
    YPixelRect again{0, 0, 39, 19};
    drawer.AlignedTextOut(font_, again, text, 0, 0xFF000000u, kMode);
    ASSERT_EQ(recorder.calls.size(), 2u);
    // The shadow is black inverted to white, and its alpha is (256 x 255) >> 8 = 255, hence
    // ffffffff.
    EXPECT_EQ(recorder.calls[0], "AlignedTextOut 101 51 140 70 2 0 ffffffff 1");
    EXPECT_EQ(recorder.calls[1], "AlignedTextOut 100 50 139 69 2 0 ff000000 1");

    // Large enough for the moved rectangle, whose far corner is (139, 69), so nothing is lost at
    // the edges.
    YBitmap through(YPixelSize{160, 80}), straight(YPixelSize{160, 80});
    through.Fill(0xFFFFFFFFu);
    straight.Fill(0xFFFFFFFFu);
    YDrawerToYBitmap onThrough, onStraight;
    onThrough.SetTarget(&through);
    onStraight.SetTarget(&straight);
    YOffsetDrawer offset(&onThrough, {100, 50});
    // `moved` is `local` plus (100, 50), worked out by hand for the drawer that has no offset.
    YPixelRect local{0, 0, 39, 19}, moved{100, 50, 139, 69};
    offset.AlignedTextOut(font_, local, text, 0, 0xFF000000u, kMode);
    onStraight.AlignedTextOut(font_, moved, text, 0, 0xFF000000u, kMode);
    int32_t inked = 0;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            ASSERT_EQ(through.Pixel(x, y), straight.Pixel(x, y)) << x << "," << y;
            inked += straight.Pixel(x, y) != 0xFFFFFFFFu;
        }
    // Two blank bitmaps would also be equal, so some ink is required.
    EXPECT_GT(inked, 20);
}

}  // namespace
