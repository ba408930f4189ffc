/*
 * Checks the software drawer that paints into a bitmap, and the window drawer that answers through
 * a delegate. A recording style and an owner double stand behind the drawer, so a test calls a
 * style operation and then reads in `style.last` what arrived. Clip tests set a real bitmap as
 * target, while the stretch test overrides the integer operation to see what the double form hands
 * it.
 */
#include "graphics/drawer/drawer_to_bitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/exception.h"
#include "graphics/drawer/window_bitmap_drawer.h"
#include "tests/graphics/drawer/drawer_doubles.h"

using namespace veltrane;

namespace {

TEST(Drawer, TakesStateAndStyleFromItsOwner) {
    RecordingStyle style;
    TestOwner owner(style);
    owner.shadow = true;
    YDrawerToYBitmap drawer(owner);
    EXPECT_EQ(drawer.GetStateFlags(), 0x05);
    EXPECT_EQ(drawer.TextShadowStrength(), 90);
    EXPECT_EQ(drawer.StripCount(), 0);
    EXPECT_EQ(drawer.Origin(), (YPixelPoint{0, 0}));
    owner.shadow = false;
    // A new drawer is built after the change, so this reads the strength taken from the owner at
    // construction with the shadow off.
    EXPECT_EQ(YDrawerToYBitmap(owner).TextShadowStrength(), 0);
}

// Each style operation passes the owner and the state flags where the style wants them and the
// bare argument where it does not.
TEST(Drawer, StyleOperationsPassTheirArguments) {
    RecordingStyle style;
    TestOwner owner(style);
    YDrawerToYBitmap drawer(owner);
    drawer.SetStateFlags(0x0A);
    EXPECT_EQ(&drawer.GetStdIcon(3), &style.icon);
    EXPECT_EQ(style.last.operation, "GetStdIcon");
    EXPECT_EQ(style.last.argument, 3);
    EXPECT_EQ(style.last.owner, &owner);
    EXPECT_EQ(style.last.flags, 0x0A);
    EXPECT_EQ(&drawer.GetStdBitmap(4), &style.bitmap);
    EXPECT_EQ(style.last.flags, 0x0A);
    EXPECT_EQ(drawer.GetStdColor(9), 0x80000009u);
    EXPECT_EQ(style.last.owner, &owner);
    // The style double flips the alpha byte: 0x12 ^ 0xFF = 0xED, and the lower 24 bits stay.
    EXPECT_EQ(drawer.AdjustColor(0x12345678u), 0xED345678u);
    EXPECT_EQ(style.last.flags, 0x0A);
    EXPECT_EQ(drawer.GetStdMetric(5), 10);
    // The previous call left 0x0A in the record, so -1 shows that a metric request carries no
    // state flags.
    EXPECT_EQ(style.last.flags, -1);
    EXPECT_EQ(drawer.ScaleX(5), 15);
    EXPECT_EQ(drawer.ScaleY(5), 20);
    EXPECT_EQ(style.last.owner, nullptr);

    // -1 asks for the owner's font, which is 7 here; any other index, such as 2 below, goes
    // through as given.
    drawer.GetStdFont(-1);
    EXPECT_EQ(style.last.argument, 7);  // the owner's font
    EXPECT_EQ(style.last.owner, &owner);
    drawer.GetStdFont(2);
    EXPECT_EQ(style.last.argument, 2);
}

// With a style but no owner there is no font to look up, so -1 becomes 0 before the style sees it.
TEST(Drawer, FontMinusOneWithoutOwnerAsksForFontZero) {
    RecordingStyle style;
    YDrawerToYBitmap drawer(&style);
    drawer.GetStdFont(-1);
    EXPECT_EQ(style.last.operation, "GetStdFont");
    EXPECT_EQ(style.last.argument, 0);
    EXPECT_EQ(style.last.owner, nullptr);
    EXPECT_EQ(style.last.flags, 0);
}

TEST(Drawer, StyleOperationsWithoutAStyleThrow) {
    YDrawerToYBitmap drawer;
    EXPECT_THROW(drawer.GetStdMetric(1), YException);
    YWindowBitmapDrawer window;
    EXPECT_THROW(window.GetStdColor(1), YException);
}

TEST(Drawer, WindowDrawerAsksItsDelegate) {
    RecordingStyle style;
    TestOwner owner(style);
    YDrawerToYBitmap delegate(owner);
    YWindowBitmapDrawer window;
    window.SetDelegate(&delegate);
    EXPECT_EQ(window.GetStdColor(2), 0x80000002u);
    EXPECT_EQ(style.last.owner, &owner);
    // The flags are written through to the delegate, so both drawers read back the same value.
    window.SetStateFlags(0x03);
    EXPECT_EQ(delegate.GetStateFlags(), 0x03);
    EXPECT_EQ(window.GetStateFlags(), 0x03);
    EXPECT_EQ(&window.GetStdIcon(1), &style.icon);
    EXPECT_EQ(window.ScaleY(2), 8);
}

TEST(Drawer, ClipIsTheTargetsClampedToIt) {
    YBitmap target(YPixelSize{20, 10});
    YDrawerToYBitmap drawer;
    EXPECT_TRUE(drawer.GetClipRect().IsEmpty());
    drawer.SetTarget(&target);
    EXPECT_EQ(drawer.GetWidth(), 20);
    EXPECT_EQ(drawer.GetHeight(), 10);
    // Corners are inclusive: a 20 by 10 target clamps this to right 19 and bottom 9.
    drawer.SetClipRect({-5, -5, 100, 100});
    EXPECT_EQ(drawer.GetClipRect(), (YPixelRect{0, 0, 19, 9}));
    drawer.SetClipRect({2, 3, 4, 5});
    // Read from the bitmap, not the drawer: the clip set on the drawer is the target's own clip.
    EXPECT_EQ(target.ClipRect(), (YPixelRect{2, 3, 4, 5}));
}

/// Records the integer StretchBlt the base operations call.
class RecordingDrawer : public YDrawerToYBitmap {
public:
    using YDrawerToYBitmap::StretchBlt;
    // Overriding one overload hides the others, hence the using declaration above. Nothing is
    // painted, so no target is needed.
    void StretchBlt(const YPixelRect& rect, const YBitmap&, const YPixelRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override {
        rects.push_back(rect);
        sources.push_back(sourceRect);
        alphas.push_back(alpha);
        modes.push_back(mode);
    }
    // Parallel lists: index i in each of them belongs to the i-th call.
    std::vector<YPixelRect> rects, sources;
    std::vector<uint8_t> alphas;
    std::vector<BlendMode> modes;
};

TEST(Drawer, StretchBltInDoublesRoundsHalvesToEven) {
    RecordingDrawer drawer;
    YBitmap source(YPixelSize{4, 4});
    // Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 3.5 gives 4.
    drawer.StretchBlt(YRectF{0.5, 1.5, 2.5, 3.5}, source, {0, 0, 3, 3}, 77, BlendMode::Screen);
    // -0.5 gives 0, values just beside a half go to the nearer integer, and 1e300 is held at
    // INT32_MAX instead of overflowing.
    drawer.StretchBlt(YRectF{-0.5, 2.4999, 2.5001, 1e300}, source, {1, 1, 2, 2}, 5, BlendMode::Add);
    ASSERT_EQ(drawer.rects.size(), 2u);
    EXPECT_EQ(drawer.rects[0], (YPixelRect{0, 2, 2, 4}));
    EXPECT_EQ(drawer.sources[0], (YPixelRect{0, 0, 3, 3}));
    EXPECT_EQ(drawer.alphas[0], 77);
    EXPECT_EQ(drawer.modes[0], BlendMode::Screen);
    EXPECT_EQ(drawer.rects[1], (YPixelRect{0, 2, 3, INT32_MAX}));
}

TEST(Drawer, EndOfStripResetsTheCount) {
    YDrawerToYBitmap drawer;
    drawer.LineToF();
    EXPECT_EQ(drawer.StripCount(), 0);
}

}  // namespace
