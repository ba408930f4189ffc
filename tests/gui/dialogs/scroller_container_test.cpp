// The scroller container: the bars' ranges either side of the content fitting, and the wheel.

#include "gui/dialogs/scroller_container.h"

#include <gtest/gtest.h>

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
        scroller = new YScrollerContainer(window, YString("AddOnsScroller"), 3, YControl::kPanel);
        window->SetClientControl(scroller);
        content = new controltest::SolidControl(scroller->Content(), "list");
        scroller->Content()->SetClientControl(content);
        window->LayoutWindow();
    }
    ~ScrollerTest() override { GlobalGuiSettings().enableScrollingWithoutCtrl = false; }

    int32_t ClientWidth() const { return scroller->ClientRect().right - scroller->ClientRect().left + 1; }
    int32_t ClientHeight() const { return scroller->ClientRect().bottom - scroller->ClientRect().top + 1; }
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
    EXPECT_EQ(scroller->HorizontalBar()->maximum, w + 1);
    EXPECT_EQ(scroller->HorizontalBar()->page, w);
    EXPECT_EQ(scroller->VerticalBar()->maximum, h + 1);
    EXPECT_EQ(scroller->VerticalBar()->page, h);
    EXPECT_EQ(scroller->Content()->Width(), w + 1);

    // A moved bar moves the content and keeps its position through relayouts.
    SetContent(w + 50, h + 50);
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
    window->SetClientControl(wide);
    auto* row = new controltest::SolidControl(wide->Content(), "row");
    row->contentW = 2000;
    wide->Content()->SetClientControl(row);
    window->LayoutWindow();
    EXPECT_FALSE(wide->VerticalBar()->IsVisible());
    InputEvent wheel;
    wheel.kind = InputEvent::kWheel;
    wheel.wheelDelta = 120;
    wide->OnEvent(wheel);
    EXPECT_GT(wide->HorizontalBar()->position, 0);
}
