/*
 * Checks how dirty rectangles grow and reach ancestors, when a control's cached bitmap is kept,
 * remade or dropped, and which pixels a window finally presents. The tests build small control
 * trees under a headless window, mark areas with InvalidateRect or Invalidate, and let Repaint or
 * a direct Paint call bring them to the surface. Results are read at three places: the dirty state
 * of the controls, the bitmap attached under BackBufferRepaint::kBitmapTag, and the image the
 * headless server holds. Paint counters on the solid controls show which parts of a tree were
 * painted again and which were left alone.
 */
#include "gui/control/repaint_strategy.h"

#include <gtest/gtest.h>

#include "graphics/drawer/drawer_to_bitmap.h"
#include "tests/support/flat_style.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using controltest::SolidControl;

class RepaintTest : public ::testing::Test, public GuiFixture {};

// These must equal the flat style's backgrounds for a window, a panel and a control whose content
// type was not set, because the pixel checks below compare exactly.
constexpr uint32_t kWindowColour = 0xFF303030;
constexpr uint32_t kPanelColour = 0xFF404040;
constexpr uint32_t kControlColour = 0xFF505050;

// UnionDirty answers whether the rectangle added something, and the dirty area stays one bounding
// box. {0, 0, 9, 9} with {5, 5, 12, 7} becomes {0, 0, 12, 9}; two separate areas, {4, 4, 5, 5} and
// {0, 8, 1, 9}, become {0, 4, 5, 9}, which also covers pixels in neither. An empty start takes
// over the new rectangle without pulling (0, 0) in. An empty rectangle leaves the area as it was
// but still answers true and sets the flag.
TEST_F(RepaintTest, DirtyRectangleUnion) {
    struct Case {
        YPixelRect dirty;
        bool flag;
        YPixelRect rect;
        bool result;
        YPixelRect after;
        bool flagAfter;
    } cases[] = {
        {{}, false, {2, 3, 5, 6}, true, {2, 3, 5, 6}, true},
        {{0, 0, 9, 9}, true, {2, 2, 5, 5}, false, {0, 0, 9, 9}, true},
        {{0, 0, 9, 9}, false, {2, 2, 5, 5}, false, {0, 0, 9, 9}, false},  // covered: flag unchanged
        {{0, 0, 9, 9}, true, {0, 0, 9, 9}, false, {0, 0, 9, 9}, true},
        {{0, 0, 9, 9}, true, {5, 5, 12, 7}, true, {0, 0, 12, 9}, true},
        {{4, 4, 5, 5}, true, {0, 8, 1, 9}, true, {0, 4, 5, 9}, true},
        {{4, 4, 5, 5}, false, {7, 7, 6, 6}, true, {4, 4, 5, 5}, true},  // empty rect adds nothing
    };
    // A fresh control for each row keeps one row's dirty state out of the next.
    for (const Case& c : cases) {
        YPlainControl control(nullptr, "c");
        control.SetDirty(c.dirty, c.flag);
        EXPECT_EQ(RepaintStrategy::UnionDirty(control, c.rect), c.result);
        EXPECT_EQ(control.DirtyRect(), c.after);
        EXPECT_EQ(control.DirtyFlag(), c.flagAfter);
    }
    BackBufferRepaint back;
    OffsetProxyRepaint proxy;
    EXPECT_EQ(back.OptionA(), 0);
    EXPECT_EQ(back.OptionB(), 1);
    EXPECT_EQ(proxy.OptionA(), 1);
    EXPECT_EQ(proxy.OptionB(), 0);
}

// A control that paints no background needs the pixels beneath it renewed, so its dirty area is
// handed to an ancestor that has a content type. The area is converted to that ancestor's
// coordinates on the way.
TEST_F(RepaintTest, TransparentChildMarksItsTypedAncestorsClippedArea) {
    YControl* window = MakeWindow(100, 100);
    auto* panel = new YPlainControl(window, "panel");
    panel->SetContentType(YControl::kPanel);
    panel->SetSize(40, 40);
    panel->SetPosition(10, 10);
    auto* group = new YPlainControl(panel, "group");
    group->SetContentType(YControl::kEmpty);
    group->SetSize(50, 50);
    group->SetPosition(5, 5);
    auto* transparent = new YPlainControl(group, "transparent");
    transparent->SetContentType(YControl::kEmpty);
    transparent->SetSize(30, 30);
    transparent->SetPosition(20, 20);

    // In the panel the control sits at 5 + 20 = 25 on both axes, so {2, 3, 25, 26} becomes {27,
    // 28, 50, 51}. The panel's last pixel is 39, which cuts the right and bottom edges. The group
    // reaches past the panel and would not have cut them there.
    transparent->InvalidateRect({2, 3, 25, 26});
    EXPECT_EQ(transparent->DirtyRect(), (YPixelRect{2, 3, 25, 26}));
    EXPECT_FALSE(group->DirtyFlag());  // the nearest ancestor with a content type gets it
    EXPECT_TRUE(panel->DirtyFlag());
    EXPECT_EQ(panel->DirtyRect(), (YPixelRect{27, 28, 39, 39}));  // offset 25, clipped to 40 x 40
    EXPECT_FALSE(window->DirtyFlag());

    // Already covered: false, and the ancestor is left alone.
    panel->SetDirty({}, false);
    auto* strategy = static_cast<BackBufferRepaint*>(window->Strategy());
    // {3, 3, 4, 4} lies inside the control's dirty {2, 3, 25, 26}. The panel's mark was wiped just
    // before, so a flag that stays false shows that the ancestor was not marked a second time.
    EXPECT_FALSE(strategy->InvalidateRect(*transparent, {3, 3, 4, 4}));
    EXPECT_FALSE(panel->DirtyFlag());
}

TEST_F(RepaintTest, CachedBitmapsStartBlackAndTopWindowsClearUnlessOfTypeWindow) {
    YControl* window = MakeWindow(20, 20);
    auto* control = new YPlainControl(window, "c");
    control->SetSize(6, 4);
    auto* strategy = static_cast<BackBufferRepaint*>(window->Strategy());
    YBitmap& bitmap = strategy->EnsureBitmap(*control);
    ASSERT_EQ(bitmap.Size(), (YPixelSize{6, 4}));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(bitmap.Pixel(x, y), 0xFF000000u);
    // A marker pixel tells a kept bitmap from one that was made anew at the same address.
    bitmap.Row(0)[0] = 0xFF123456;
    EXPECT_EQ(&strategy->EnsureBitmap(*control), &bitmap);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF123456u);  // same size keeps its pixels
    control->SetSize(7, 4);
    EXPECT_EQ(strategy->EnsureBitmap(*control).Pixel(0, 0), 0xFF000000u);  // resized starts anew

    // A top window of type "window" paints its background over what its bitmap held; a panel
    // top window (which paints nothing here: its style paints only types above nobackground,
    // and we make it "nobackground") is cleared to black first.
    struct Case {
        int32_t type;
        uint32_t expected;
    } cases[] = {{YControl::kWindow, kWindowColour}, {YControl::kNoBackground, 0xFF000000u}};
    for (const Case& c : cases) {
        window->SetContentType(c.type);
        YBitmap& own = strategy->EnsureBitmap(*window);
        // Neither row expects this colour, so leftovers of the old content cannot pass for a
        // painted background or for the black clear.
        own.Fill(0xFFABCDEF);
        strategy->Paint(*window, {0, 0, 19, 19});
        EXPECT_EQ(own.Pixel(3, 3), c.expected) << c.type;
    }
}

// A collapsed control gets a bitmap of its collapsed size, 10 x 4 here, holding the style's
// background; its own paint handler is not called. Pixel (2, 2) lies inside both sizes, so the
// same spot shows the background first and the control's green once it is open.
TEST_F(RepaintTest, CollapsedControlsPaintOnlyTheirBackgroundAndHiddenOnesLoseTheirBitmap) {
    YControl* window = MakeWindow(40, 40);
    auto* control = new SolidControl(window, "c", 0xFF00FF00);
    control->SetSize(10, 10);
    control->SetPosition(5, 5);
    control->SetCollapsedSize(10, 4);
    control->SetCollapsed(true);
    Repaint(window);
    EXPECT_EQ(control->paints, 0);
    auto* bitmap = control->Attachments().FindObject<YBitmap>(BackBufferRepaint::kBitmapTag);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Size(), (YPixelSize{10, 4}));
    EXPECT_EQ(bitmap->Pixel(2, 2), kControlColour);

    control->SetCollapsed(false);
    Repaint(window);
    EXPECT_EQ(control->paints, 1);
    EXPECT_EQ(control->Attachments().FindObject<YBitmap>(BackBufferRepaint::kBitmapTag)->Pixel(2, 2), 0xFF00FF00u);

    control->SetVisible(false);
    // Hiding drops the bitmap at once, with no repaint in between. After the control is shown
    // again, a repaint has to build a new one.
    EXPECT_EQ(control->Attachments().Find(BackBufferRepaint::kBitmapTag), -1);
    control->SetVisible(true);
    Repaint(window);
    EXPECT_NE(control->Attachments().Find(BackBufferRepaint::kBitmapTag), -1);
}

// A change inside a collapsed panel asks for no paint: the panel shows none of its children, so
// the frame ticks after it leave the window alone; opening the panel paints the child.
TEST_F(RepaintTest, AChangeInsideACollapsedPanelAsksForNoPaint) {
    YControl* window = MakeWindow(40, 40);
    auto* panel = new SolidControl(window, "panel", kPanelColour);
    panel->SetSize(30, 30);
    panel->SetPosition(5, 5);
    panel->SetCollapsedSize(30, 8);
    auto* child = new SolidControl(panel, "child", 0xFF00FF00);
    child->SetSize(10, 10);
    // The child covers rows 2 to 11 of the panel and the collapsed panel keeps rows 0 to 7. The
    // two overlap, so clipping to the collapsed size would not be enough to keep the child out.
    child->SetPosition(2, 2);
    Repaint(window);
    panel->SetCollapsed(true);
    Repaint(window);
    child->Invalidate();
    Repaint(window);
    // The counts are taken after the first repaint that follows the change. The test asks that the
    // ticks after it stay quiet, which fails if the child's dirty mark keeps asking for a paint
    // that cannot happen.
    const int32_t presents = headless->PresentCount(window->Native()->handle);
    const int32_t panelPaints = panel->paints;
    for (int32_t tick = 0; tick < 5; ++tick) Repaint(window);
    EXPECT_EQ(headless->PresentCount(window->Native()->handle), presents);
    EXPECT_EQ(panel->paints, panelPaints);

    const int32_t childPaints = child->paints;
    panel->SetCollapsed(false);
    Repaint(window);
    EXPECT_EQ(child->paints, childPaints + 1);
    const int32_t opened = headless->PresentCount(window->Native()->handle);
    Repaint(window);
    // The repaint that opened the panel must also have used up the dirty marks, or each later tick
    // would present the window again.
    EXPECT_EQ(headless->PresentCount(window->Native()->handle), opened);
}

TEST_F(RepaintTest, SmallTreePaintedHeadlessMatchesExpectedPixels) {
    YControl* window = MakeWindow(40, 30);
    auto* panel = new YPlainControl(window, "panel");
    panel->SetContentType(YControl::kPanel);
    panel->SetSize(20, 10);
    panel->SetPosition(5, 5);
    auto* group = new YPlainControl(window, "group");
    group->SetContentType(YControl::kEmpty);
    group->SetSize(40, 10);
    group->SetPosition(0, 20);
    auto* red = new SolidControl(group, "red", 0xFFC00000);
    red->SetSize(10, 5);
    red->SetPosition(2, 2);
    auto* ghost = new SolidControl(panel, "ghost", 0x00000000);  // transparent paint over the panel
    ghost->SetContentType(YControl::kNoBackground);
    ghost->SetSize(4, 4);
    ghost->SetPosition(1, 1);
    window->Invalidate();
    Repaint(window);

    // Positions add up along the parents: red is at (0, 20) + (2, 2) = (2, 22) and 10 x 5, so it
    // ends at (11, 26); the ghost is at (5, 5) + (1, 1) = (6, 6). The ghost is tested before the
    // panel because it lies over it. The group has no branch, since it paints nothing and the
    // window shows through.
    auto expected = [](int32_t x, int32_t y) -> uint32_t {
        if (x >= 2 && x <= 11 && y >= 22 && y <= 26) return 0xFFC00000;
        if (x >= 6 && x <= 9 && y >= 6 && y <= 9) return 0x00000000;  // Copy stores the paint's alpha
        if (x >= 5 && x <= 24 && y >= 5 && y <= 14) return kPanelColour;
        return kWindowColour;
    };
    veltrane::test::TempDir dir;
    const std::string path = dir.File("tree.png");
    ASSERT_TRUE(headless->SavePresentedPng(window->Native()->handle, path));
    YBitmap shown;
    YString native;
    native.AssignUtf8(path.c_str());
    shown.LoadPngFile(native);
    ASSERT_EQ(shown.Size(), (YPixelSize{40, 30}));
    // Mismatches are counted over all 1200 pixels, so a broken paint gives one failure instead of
    // a flood of them.
    int32_t wrong = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) wrong += shown.Pixel(x, y) != expected(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0);

    // Only the red control changes: it alone repaints, from the window's pixels under it.
    const int32_t panelPaints = ghost->paints;
    red->colour = 0xFF0000C0;
    red->Invalidate();
    Repaint(window);
    // The saved count is the ghost's own. If it stays the same, the panel's branch was not painted
    // again for a change in the group's branch.
    EXPECT_EQ(ghost->paints, panelPaints);
    int32_t width = 0, height = 0;
    auto pixels = headless->Presented(window->Native()->handle, width, height);
    // Index 23 * 40 + 3 is pixel (3, 23), inside the red control; (20, 23) is in the group to the
    // right of it, where the window must be unchanged.
    EXPECT_EQ(pixels[23 * 40 + 3], 0xFF0000C0u);
    EXPECT_EQ(pixels[23 * 40 + 20], kWindowColour);
}

TEST_F(RepaintTest, OffsetProxyForwardsToTheTopWindowAndPaintsThroughTheOffsetDrawer) {
    YControl* window = MakeWindow(50, 50);
    window->SetStrategy(std::make_unique<OffsetProxyRepaint>());
    auto* control = new SolidControl(window, "c", 0xFF00C000);
    control->SetSize(10, 10);
    control->SetPosition(20, 30);
    // The control keeps the rectangle in its own coordinates, and the top window gets it moved by
    // (20, 30).
    control->InvalidateRect({1, 1, 2, 2});
    EXPECT_EQ(control->DirtyRect(), (YPixelRect{1, 1, 2, 2}));
    EXPECT_EQ(window->DirtyRect(), (YPixelRect{21, 31, 22, 32}));

    // The control paints its whole area in its own coordinates; the window's drawer, clipped to
    // the dirty rectangle moved by the control's position, keeps only that part.
    auto* surface = dynamic_cast<YDrawerToYBitmap*>(control->WindowDrawer());
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->Target(), nullptr);
    // Filling the surface with black first makes every pixel the paint touches stand out.
    surface->Target()->Fill(0xFF000000u);
    window->Strategy()->Paint(*control, {0, 0, 4, 4});
    EXPECT_EQ(surface->GetClipRect(), (YPixelRect{20, 30, 24, 34}));
    const YBitmap& pixels = *surface->Target();
    // The scan reaches two pixels beyond the control, which covers x 20 to 29 and y 30 to 39. It
    // therefore catches paint outside the 5 x 5 clip as well as paint outside the control.
    for (int32_t y = 28; y < 42; ++y)
        for (int32_t x = 18; x < 32; ++x) {
            const bool inside = x >= 20 && x <= 24 && y >= 30 && y <= 34;
            EXPECT_EQ(pixels.Pixel(x, y), inside ? 0xFF00C000u : 0xFF000000u) << x << "," << y;
        }

    // The measuring drawer has no surface: it draws nothing and answers for the control.
    YDrawer* measure = window->Strategy()->CreateMeasureDrawer(*control);
    ASSERT_NE(measure, nullptr);
    EXPECT_TRUE(measure->GetClipRect().IsEmpty());
    EXPECT_EQ(measure->GetStateFlags(), control->GetDrawState());
    EXPECT_EQ(measure->Origin(), (YPixelPoint{0, 0}));
    // The drawer goes back to the strategy that made it, after the last use of it.
    window->Strategy()->ReleaseMeasureDrawer(*control, measure);
}

TEST_F(RepaintTest, NoPaintedAncestorGivesOpaqueBlackAndOpenModalChildIsFound) {
    YControl* window = MakeWindow(30, 30, YControl::kEmpty);
    auto* control = new YPlainControl(window, "c");
    control->SetContentType(YControl::kNoBackground);  // paints nothing of its own
    control->SetSize(8, 8);
    auto* strategy = static_cast<BackBufferRepaint*>(window->Strategy());
    // The grey stands for stale content: with no ancestor that paints a background, Paint must
    // replace it with opaque black and not leave it in place.
    strategy->EnsureBitmap(*control).Fill(0xFF777777);
    strategy->Paint(*control, {0, 0, 7, 7});
    EXPECT_EQ(control->Attachments().FindObject<YBitmap>(BackBufferRepaint::kBitmapTag)->Pixel(4, 4), 0xFF000000u);

    auto* dialog = new YPlainControl(control, "dialog");
    EXPECT_EQ(root->FindOpenModalChild(), nullptr);
    // The search goes by the modal flag, a size that is not empty and the visibility of the
    // controls above. No modal run is started here. Hiding the dialog's parent is enough to lose
    // it, although the dialog itself was not hidden.
    dialog->modal = true;
    EXPECT_EQ(root->FindOpenModalChild(), nullptr);  // no size yet
    dialog->SetSize(5, 5);
    EXPECT_EQ(root->FindOpenModalChild(), dialog);
    control->SetVisible(false);
    EXPECT_EQ(root->FindOpenModalChild(), nullptr);
}

}  // namespace
