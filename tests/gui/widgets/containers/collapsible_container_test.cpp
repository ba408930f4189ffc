/*
 * Folds and unfolds a side panel and reads back its buttons, client control, window size and
 * stored state. A click travels through the event queue in two passes: the first handles the
 * click, the second delivers the change event it queued. Other tests call OnToggle directly and
 * run the queue at their end, so the queued changes are delivered while the panel still exists.
 * Folding also resizes the window, using the growth noted at the last unfolding.
 */
#include "gui/widgets/containers/collapsible_container.h"

#include <gtest/gtest.h>

#include "core/events/event_queue.h"
#include "gui/caption/caption.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"
#include "xml/dom/widget_xml.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using controltest::SolidControl;
using widgettest::ChangeCounter;

namespace {

using CollapsibleTest = widgettest::WidgetTest;

// Gives -1 when the button's caption is not a YCaption, so a wrong kind of caption fails the icon
// comparison instead of dereferencing null.
int32_t IconOf(YButton& button) {
    const YCaption* caption = AsCaption(*button.GetCaptionRef());
    return caption != nullptr ? caption->StdIcon() : -1;
}

/// A window whose left side holds a panel folding sideways with a 120 x 80 content.
struct PanelWindow {
    explicit PanelWindow(YControl* window) {
        panel = new YCollapsibleContainer(window, "Side", "Symbols", YSideLayout::kTop, 0);
        auto* filling = new SolidControl(panel->content, "fill");
        filling->contentW = 120;
        filling->contentH = 80;
        panel->content->SetClientControl(filling);
        AppendLayout<YSideLayout>(*window, YSideLayout::kLeft).AddControl(*panel);
        // Arranged only after the content has its size and the panel its place, so that the tests
        // start from a window that already fits the panel. A 10 x 10 window grows to at least 120
        // wide here.
        window->LayoutWindow();
    }
    // Created as a child of the window; this struct does not delete it.
    YCollapsibleContainer* panel;
};

}  // namespace

TEST_F(CollapsibleTest, ConstructionByPanelSide) {
    YControl* window = MakeWindow(300, 200);
    struct Case {
        int32_t side, icon;
        bool horizontal;
    } cases[] = {{0, 32, true}, {1, 32, true}, {2, 31, false}, {3, 31, false}};
    // Sides 0 and 1 fold horizontally and show icon 32, sides 2 and 3 fold vertically and show
    // icon 31. Both buttons carry the same icon, and a new panel starts unfolded.
    for (const Case& c : cases) {
        auto* panel = new YCollapsibleContainer(window, "Panel", "", YSideLayout::kTop, c.side);
        EXPECT_EQ(panel->horizontal, c.horizontal);
        EXPECT_EQ(IconOf(*panel->collapseButton), c.icon);
        EXPECT_EQ(IconOf(*panel->expandButton), c.icon);
        EXPECT_EQ(panel->content->Name(), YString("PanelContainer"));
        EXPECT_EQ(panel->ClientControl(), panel->content);
        EXPECT_TRUE(panel->collapseButton->IsVisible());
        EXPECT_FALSE(panel->expandButton->IsVisible());
        EXPECT_FALSE(panel->tabStop);
        EXPECT_EQ(panel->ContentType(), YControl::kEmpty);
        for (YButton* button : {panel->collapseButton, panel->expandButton}) {
            EXPECT_EQ(button->HelpText(),
                      YString("<name><img icon=collapse> Collapse</name> button minimizes or enlarges the panel to "
                              "release space for other editors."));
            // The buttons have a help text of their own, so they must not defer to the parent's
            // help.
            EXPECT_FALSE(button->useParentHelp);
        }
    }
    // A vertical panel with a title shows the title on its expand button.
    auto* titled = new YCollapsibleContainer(window, "Titled", "Symbols", YSideLayout::kTop, 2);
    EXPECT_EQ(widgettest::CaptionText(*titled->expandButton->GetCaptionRef()), YString("Symbols"));
}

TEST_F(CollapsibleTest, ToggleShowsOneButtonAndQueuesOneChange) {
    YControl* window = MakeWindow(300, 200);
    PanelWindow setup(window);
    YCollapsibleContainer& panel = *setup.panel;
    ChangeCounter changes(panel);
    panel.collapseButton->Click({0, 0});
    GlobalEventQueue().ExecutePending();  // the click
    // Still 0: the change is queued while the click is being handled, and an event queued during a
    // pass waits for the next one.
    EXPECT_EQ(changes.count, 0);
    GlobalEventQueue().ExecutePending();  // the change it queued
    EXPECT_TRUE(panel.IsPanelCollapsed());
    EXPECT_TRUE(panel.changed);
    EXPECT_FALSE(panel.collapseButton->IsVisible());
    EXPECT_TRUE(panel.expandButton->IsVisible());
    EXPECT_FALSE(panel.content->IsVisible());
    // While folded, the expand button takes the place of the content as client control; unfolding
    // puts the content back.
    EXPECT_EQ(panel.ClientControl(), panel.expandButton);
    EXPECT_EQ(changes.count, 1);
    panel.expandButton->Click({0, 0});
    GlobalEventQueue().ExecutePending();
    GlobalEventQueue().ExecutePending();
    EXPECT_FALSE(panel.IsPanelCollapsed());
    EXPECT_EQ(panel.ClientControl(), panel.content);
    EXPECT_EQ(changes.count, 2);
}

TEST_F(CollapsibleTest, WindowSizeFollowsTheFolding) {
    YControl* window = MakeWindow(10, 10);
    PanelWindow setup(window);
    YCollapsibleContainer& panel = *setup.panel;
    const int32_t w = window->Width(), h = window->Height();
    ASSERT_GE(w, 120);
    // Right after construction the growth is unknown: the window shrinks by the drop of its
    // minimal size.
    const int32_t minW = window->MinWidth();
    panel.OnToggle();
    const int32_t collapsedW = window->Width();
    EXPECT_LT(collapsedW, w);
    // For example, a width of 150 whose minimum falls from 150 to 30 shrinks by 120 to 30. The
    // inner max ignores a minimum that rises, the outer one keeps the width from going negative.
    EXPECT_EQ(collapsedW, std::max(0, w - std::max(0, minW - window->MinWidth())));
    EXPECT_GE(window->Height(), 0);
    panel.OnToggle();
    // Unfolding notes how much the window grew. The next folding takes off exactly that amount, so
    // from here on the two sizes alternate without drifting: collapsedW, then w again.
    EXPECT_EQ(panel.windowGrowthX, std::max(0, window->Width() - collapsedW));
    panel.OnToggle();
    EXPECT_EQ(window->Width(), collapsedW);
    panel.OnToggle();
    EXPECT_EQ(window->Width(), w);
    EXPECT_EQ(window->Height(), h);
    GlobalEventQueue().ExecutePending();
}

TEST_F(CollapsibleTest, GrowthLargerThanTheWindowStopsAtZero) {
    YControl* window = MakeWindow(300, 200);
    PanelWindow setup(window);
    // Set by hand to far more than the window has: 300 - 100000 and 200 - 100000 are negative, so
    // both sides must be held at 0.
    setup.panel->windowGrowthX = 100000;
    setup.panel->windowGrowthY = 100000;
    window->SetLayoutEnabled(false);  // keep the window at the size the toggle sets
    setup.panel->OnToggle();
    EXPECT_EQ(window->Width(), 0);
    EXPECT_EQ(window->Height(), 0);
    GlobalEventQueue().ExecutePending();
}

TEST_F(CollapsibleTest, StateIsSavedAndLoaded) {
    YControl* window = MakeWindow(300, 200);
    PanelWindow setup(window);
    YCollapsibleContainer& panel = *setup.panel;
    struct Case {
        const char* stored;  // null: no attribute
        uint8_t state;
    } cases[] = {{"0", 0}, {"1", 1}, {nullptr, 1}};  // kept as specified: missing loads collapsed
    for (const Case& c : cases) {
        YXmlNode node;
        if (c.stored != nullptr) widgettest::SetAttr(node, "CollapsedState", c.stored);
        panel.LoadState(node);
        EXPECT_EQ(panel.collapsedState.Get(), c.state);
        // LoadState sets the value, and the controls are checked after Actualise has carried it
        // over to them; applied holds the state they then show.
        panel.Actualise();
        EXPECT_EQ(panel.applied, c.state != 0);
        EXPECT_EQ(panel.expandButton->IsVisible(), c.state != 0);
        YXmlNode saved;
        panel.SaveState(saved);
        YVariant* v = widgetxml::Find(saved, "CollapsedState");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->ToInt(), c.state);
    }
    // The last case left the panel folded, so the reset has something to undo. It shows the
    // content again without a separate Actualise.
    panel.ResetState();
    EXPECT_FALSE(panel.IsPanelCollapsed());
    EXPECT_TRUE(panel.content->IsVisible());
}

TEST_F(CollapsibleTest, ExpandButtonElsewhereFollowsHiddenAncestors) {
    YControl* window = MakeWindow(300, 200);
    auto* host = new YPanel(window, "Host", false);
    auto* toolbar = new YPanel(window, "Toolbar", false);
    // The last argument puts the expand button into the toolbar. It is then no descendant of the
    // host, and hiding the host does not hide it by itself.
    auto* panel = new YCollapsibleContainer(host, "Side", "", YSideLayout::kTop, 0, toolbar);
    EXPECT_EQ(panel->expandButton->Parent(), toolbar);
    host->SetVisible(false);
    panel->OnToggle();
    // The toolbar is visible, yet the button must stay hidden: it would offer to unfold a panel
    // whose host is not shown.
    EXPECT_FALSE(panel->expandButton->IsVisible());
    EXPECT_FALSE(panel->IsVisible());
    // A button living in another parent cannot stand in for the content, so the folded panel has
    // no client control.
    EXPECT_EQ(panel->ClientControl(), nullptr);
    host->SetVisible(true);
    // Showing the host is followed by this call so that the button's visibility is worked out
    // again from the ancestors.
    panel->ApplyCollapsedState();
    EXPECT_TRUE(panel->expandButton->IsVisible());
    GlobalEventQueue().ExecutePending();
}
