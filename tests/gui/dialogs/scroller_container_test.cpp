// The scroller container: the bars' ranges either side of the content fitting, the wheel, and the
// back buffers of what it scrolls out of view.

#include "gui/dialogs/scroller_container.h"

#include <gtest/gtest.h>

#include "gui/control/repaint_strategy.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/window/gpu_settings.h"
#include "tests/gui/dialogs/dialog_hooks.h"

using namespace veltrane;

namespace {

class ScrollerTest : public dialogtest::DialogTest {
protected:
    ScrollerTest() {
        window = MakeWindow(300, 200);
        // The 3 gives the scroller both bars; the wheel test builds one with 1 and gets only the
        // horizontal bar.
        scroller = new YScrollerContainer(window, YString("AddOnsScroller"), 3, YControl::kPanel);
        window->SetClientControl(scroller);
        content = new controltest::SolidControl(scroller->Content(), "list");
        scroller->Content()->SetClientControl(content);
        // The first layout gives the scroller its client rectangle. The tests size their content
        // from it, so it has to come last here.
        window->LayoutWindow();
    }
    // The setting is global and outlives the fixture. Resetting it here also covers a test that
    // stops halfway.
    ~ScrollerTest() override { GlobalGuiSettings().enableScrollingWithoutCtrl = false; }

    // The rectangle's right and bottom edges are inclusive, hence the + 1: edges 0 and 99 are 100
    // pixels apart when both are counted.
    int32_t ClientWidth() const { return scroller->ClientRect().right - scroller->ClientRect().left + 1; }
    int32_t ClientHeight() const { return scroller->ClientRect().bottom - scroller->ClientRect().top + 1; }
    // The new size takes effect only through Actualise, which brings the bars and the content's
    // bounds up to date.
    void SetContent(int32_t width, int32_t height) {
        content->contentW = width;
        content->contentH = height;
        scroller->Actualise();
    }

    YControl* window = nullptr;
    YScrollerContainer* scroller = nullptr;
    controltest::SolidControl* content = nullptr;
};

}  // namespace

TEST_F(ScrollerTest, TheBarsRangeStartsOnePixelPastFitting) {
    EXPECT_EQ(scroller->HorizontalBar()->Name(), YString("hscrollbar"));
    EXPECT_EQ(scroller->VerticalBar()->Name(), YString("vscrollbar"));
    EXPECT_EQ(scroller->Content()->Name(), YString("ScrollerContainer"));
    EXPECT_FALSE(scroller->tabStop);
    const int32_t w = ClientWidth();
    const int32_t h = ClientHeight();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);

    SetContent(w, h);  // fits exactly: nothing to scroll, the content fills the client area
    EXPECT_FALSE(scroller->HorizontalBar()->IsEnabled());  // reset: the empty state
    EXPECT_FALSE(scroller->VerticalBar()->IsEnabled());
    EXPECT_EQ(scroller->Content()->Width(), w);
    EXPECT_EQ(scroller->Content()->Height(), h);

    SetContent(w + 1, h + 1);  // one pixel too large on both axes
    for (YScrollBar* bar : {scroller->HorizontalBar(), scroller->VerticalBar()}) {
        EXPECT_TRUE(bar->IsEnabled());
        EXPECT_EQ(bar->minimum, 0);
    }
    // A bar's maximum is the full content size and its page the visible part. With w + 1 against w
    // there is exactly one pixel to travel.
    EXPECT_EQ(scroller->HorizontalBar()->maximum, w + 1);
    EXPECT_EQ(scroller->HorizontalBar()->page, w);
    EXPECT_EQ(scroller->VerticalBar()->maximum, h + 1);
    EXPECT_EQ(scroller->VerticalBar()->page, h);
    EXPECT_EQ(scroller->Content()->Width(), w + 1);

    // A moved bar moves the content and keeps its position through relayouts.
    SetContent(w + 50, h + 50);
    // The content is 50 pixels too tall, so 30 lies within the bar's travel. The content moves up
    // by the same amount, which makes its offset top - 30.
    scroller->VerticalBar()->SetPosition(30, true);
    EXPECT_EQ(scroller->Content()->ParentOffset().y, scroller->ClientRect().top - 30);
    window->LayoutWindow();
    EXPECT_EQ(scroller->VerticalBar()->position, 30);
    SetContent(w / 2, h / 2);  // fits again: back to the start, the content at least the client size
    EXPECT_EQ(scroller->VerticalBar()->position, 0);
    EXPECT_EQ(scroller->Content()->ParentOffset().y, scroller->ClientRect().top);
    EXPECT_EQ(scroller->Content()->Width(), w);
}

TEST_F(ScrollerTest, TheWheelScrollsWithAModifierTheFlagOrTheGlobalSetting) {
    SetContent(ClientWidth() + 400, ClientHeight() + 400);
    // Any single one of modifier, flag and global setting is enough. The first row has none of
    // them and must leave the bar where it is.
    struct Case {
        const char* name;
        uint8_t modifiers;
        uint8_t flags;
        bool global;
        bool scrolls;
    } cases[] = {
        {"plain wheel", 0, 0, false, false},
        {"Ctrl", InputEvent::kCtrl, 0, false, true},
        {"Alt", InputEvent::kAlt, 0, false, true},
        {"Shift", InputEvent::kShift, 0, false, true},
        {"wheel flag", 0, YScrollerContainer::kWheelWithoutModifier, false, true},
        {"EnableScrollingWithoutCtrl", 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bars keep their position from one case to the next, so both go back to 0; otherwise
        // a case that does not scroll would still find a position above 0.
        scroller->VerticalBar()->SetPosition(0, false);
        scroller->HorizontalBar()->SetPosition(0, false);
        scroller->flags = c.flags;
        GlobalGuiSettings().enableScrollingWithoutCtrl = c.global;
        InputEvent wheel;
        wheel.kind = InputEvent::kWheel;
        wheel.wheelDelta = -120;
        wheel.modifiers = c.modifiers;
        scroller->OnEvent(wheel);
        EXPECT_EQ(scroller->VerticalBar()->position > 0, c.scrolls);
        EXPECT_EQ(scroller->HorizontalBar()->position, 0);  // the vertical bar takes it first
    }

    // Scrolling only horizontally, the horizontal bar takes the wheel.
    auto* wide = new YScrollerContainer(window, YString("AddOns"), 1, YControl::kPanel);
    wide->flags = YScrollerContainer::kWheelWithoutModifier;
    // The new scroller takes the old one's place as the window's client control, so the layout
    // below gives it the client area.
    window->SetClientControl(wide);
    auto* row = new controltest::SolidControl(wide->Content(), "row");
    row->contentW = 2000;
    wide->Content()->SetClientControl(row);
    window->LayoutWindow();
    EXPECT_FALSE(wide->VerticalBar()->IsVisible());
    InputEvent wheel;
    wheel.kind = InputEvent::kWheel;
    // The sign is the opposite of the vertical case: there -120 moves the bar on from 0, here +120
    // does.
    wheel.wheelDelta = 120;
    wide->OnEvent(wheel);
    EXPECT_GT(wide->HorizontalBar()->position, 0);
}

TEST_F(ScrollerTest, ATileScrolledOutOfViewGivesItsBufferBackAndGetsItAgainWhenShown) {
    // A column of tiles, each half the scroller's height, in tones of their own.
    std::vector<controltest::SolidControl*> tiles;
    for (uint32_t i = 0; i < 8; ++i) {
        // The shift binds tighter than the |, so the first tile is 0xFF002000 and the second
        // 0xFF004000. Each tile has a colour of its own, which shows whose pixels a buffer holds.
        auto* tile = new controltest::SolidControl(content, "tile", 0xFF000000u | (0x20u * (i + 1)) << 8);
        tile->SetContentType(YControl::kPanel);
        tile->contentW = 100;
        // Two tiles fill the view and eight make four views, so tiles 0 and 3 are both out of
        // sight when the bar is at its end.
        tile->contentH = ClientHeight() / 2;
        AppendLayout<YSideLayout>(*content, YSideLayout::kTop).AddControl(*tile);
        tiles.push_back(tile);
    }
    scroller->Actualise();
    window->LayoutWindow();
    // Gives null while the control has no back buffer attached, which is how the test sees that a
    // buffer was given back.
    const auto buffer = [](YControl* control) {
        return control->Attachments().FindObject<YBitmap>(BackBufferRepaint::kBitmapTag);
    };
    // Repainting may go on through queued messages, so the queue is pumped until it is empty
    // before a buffer is looked at.
    const auto paint = [this] {
        window->UpdateWindow();
        while (system->PumpMessages() > 0) {
        }
    };
    // A buffer that merely exists is not enough: the pixel must have the tile's own colour, so the
    // tile was really painted into it. The cast needs every control passed in to be a
    // SolidControl.
    const auto shows = [&](YControl* tile) {
        const YBitmap* own = buffer(tile);
        return own != nullptr && own->Pixel(5, 5) == static_cast<controltest::SolidControl*>(tile)->colour;
    };
    paint();
    EXPECT_TRUE(shows(tiles[0]));
    EXPECT_EQ(buffer(tiles[7]), nullptr);  // never shown

    scroller->VerticalBar()->ScrollToEnd(true);
    paint();
    EXPECT_EQ(buffer(tiles[0]), nullptr);
    EXPECT_EQ(buffer(tiles[3]), nullptr);
    EXPECT_TRUE(shows(tiles[7]));
    EXPECT_FALSE(tiles[7]->ShownRect().IsEmpty());
    EXPECT_TRUE(tiles[0]->ShownRect().IsEmpty());

    // Shown again, painted again.
    const int32_t paints = tiles[0]->paints;
    scroller->VerticalBar()->ScrollToStart(true);
    paint();
    EXPECT_TRUE(shows(tiles[0]));
    EXPECT_GT(tiles[0]->paints, paints);
    EXPECT_EQ(buffer(tiles[7]), nullptr);
    // Half of the second tile shows (the scroller's frame may take a few pixels of it).
    const YPixelRect half = tiles[1]->ShownRect();
    // The rectangle is in the tile's own coordinates: top 0 means its upper edge is in view. The
    // bottom edge is inclusive, so the largest value it can have is Height() - 1.
    EXPECT_EQ(half.top, 0);
    EXPECT_LE(half.bottom, tiles[1]->Height() - 1);
    EXPECT_TRUE(shows(tiles[1]));
}
