/*
 * Checks a YTabSet and the YTabbedView built on it: tab geometry, selection, scrolling, painting,
 * saved state, and pages popped out into their own windows. TabStyle supplies fixed metrics and
 * records painted tabs, and bitmap captions of known width make each rectangle computable by hand.
 * Make adds the tabs, measures them and arranges the tree, after which tests call the tab set
 * directly or inject mouse input through the window. Selection and page visibility change at once,
 * while change notifications are posted, so tests run the event queue before they count them.
 */
#include "gui/widgets/containers/tab_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/caption/caption.h"
#include "gui/control/documentation_generator.h"
#include "gui/definitions/type_registry.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/menus/menu.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using widgettest::ChangeCounter;

namespace {

/// Tab insets L 5, R 7 and overlap 2 (P 12, A 10); records the tabs it paints.
class TabStyle : public widgettest::GeometryStyle {
public:
    // The comments below use P for left plus right, 5 + 7 = 12, and A for P less the overlap, 12 -
    // 2 = 10. Changing a number here shifts all the expected edges.
    int32_t GetStdMetric(int32_t index) override {
        switch (index) {
            case YTabSet::kLeftSizeMetric: return 5;
            case YTabSet::kRightSizeMetric: return 7;
            case YTabSet::kOverlapSizeMetric: return 2;
            default: return YPlainStyle::GetStdMetric(index);
        }
    }
    // Records the call without drawing, so the order of the entries is the paint order.
    void PaintTab(YControl&, YDrawer&, const YPixelRect& rect, bool selected) override {
        painted.push_back({rect, selected});
    }
    struct Painted {
        YPixelRect rect;
        bool selected;
    };
    std::vector<Painted> painted;
};

class TabSetTest : public widgettest::WidgetTest {
protected:
    TabSetTest() {
        window = MakeWindow(300, 100);
        // The window keeps using this fixture member, which is why the destructor tears the window
        // tree down itself.
        window->SetStyle(&style);
        // Make hands out pointers to these bitmaps, so the vector must be complete before the
        // first call and must not grow afterwards.
        for (int32_t w : {40, 60, 30}) {
            images.emplace_back(YPixelSize{w, 16});
        }
    }
    ~TabSetTest() override {
        // Runs what is still queued while the controls it concerns exist.
        GlobalEventQueue().ExecutePending();
        // The window tree has to go before the style and the bitmaps it refers to. Left to the
        // base fixture, it would be destroyed after these members.
        root.reset();
    }

    /// A tab set at (10, 10) of width x 30 with tabs of natural widths 40, 60 and 30 (bitmap
    /// captions), each with a page of its own when `pages`.
    YTabSet* Make(bool fitAll, int32_t width = 200, bool pages = true) {
        // Pages are created as children of the tab set itself. They are also appended to pageList,
        // so Shown describes one tab set as long as a test calls Make once with pages.
        auto* tabs = new YTabSet(window, YString("tabs"), fitAll);
        tabs->SetPosition(10, 10);
        tabs->SetSize(width, 30);
        for (size_t i = 0; i < images.size(); ++i) {
            YControl* page = nullptr;
            if (pages) {
                YString name("page");
                name.Append(YString::FromInt(static_cast<int32_t>(i)));
                page = new YPlainControl(tabs, name);
                pageList.push_back(page);
            }
            tabs->AddTab(YCaptionRef::FromBitmap(&images[i], 0), page);
        }
        int32_t w = 0, h = 30;
        // Called for its measuring: it fills in the measuredWidth of the tabs, from which their
        // rectangles are computed. The returned sizes are not used.
        tabs->GetContentSize(w, h);
        tabs->ArrangeTree();
        return tabs;
    }
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (YControl* page : pageList) shown.push_back(page->IsVisible());
        return shown;
    }
    // Lists left and right for each tab in turn. The right edge is inclusive in scrolling mode: 0
    // and 51 describe a tab 52 pixels wide.
    static std::vector<int32_t> Edges(YTabSet& tabs) {
        std::vector<int32_t> edges;
        for (int32_t i = 0; i < tabs.TabCount(); ++i) {
            const YPixelRect r = tabs.GetTabRect(i);
            edges.push_back(r.left);
            edges.push_back(r.right);
        }
        return edges;
    }
    // Takes coordinates relative to the tab set and adds its window position of (10, 10). The
    // queue is not run, so notifications wait until the test executes them.
    void Click(int32_t x, int32_t y, uint8_t modifiers = 0) {
        Inject(window, InputEvent::kLeftDown, 10 + x, 10 + y, 0,
               static_cast<uint8_t>(InputEvent::kLeftButton | modifiers));
        Inject(window, InputEvent::kLeftUp, 10 + x, 10 + y, 0, modifiers);
    }
    static bool Send(YControl* control, int32_t kind, int32_t key = 0, int32_t x = 0, int32_t y = 0) {
        InputEvent event;
        event.kind = kind;
        event.key = key;
        event.x = x;
        event.y = y;
        return YControl::SendEvent(control, event);
    }

    TabStyle style;
    std::vector<YBitmap> images;
    std::vector<YControl*> pageList;
    YControl* window = nullptr;
};

TEST_F(TabSetTest, WithoutTabsNothingIsMeasuredPaintedOrSelected) {
    auto* tabs = new YTabSet(window, YString("tabs"), true);
    tabs->SetSize(100, 20);
    // Both start out nonzero, so the zeros expected below prove that the call wrote them.
    int32_t w = 7, h = 30;
    tabs->GetContentSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    const YPixelRect own = tabs->OwnRect();
    // With no tab to measure, the rectangle falls back to the whole control.
    const YPixelRect rect = tabs->GetTabRect(0);
    EXPECT_EQ(std::vector<int32_t>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<int32_t>({own.left, own.top, own.right, own.bottom}));
    ChangeCounter changes(*tabs);
    // The arrows count as handled even though there is nothing to select.
    EXPECT_TRUE(Send(tabs, InputEvent::kKeyDown, VKey::kRight));
    EXPECT_TRUE(Send(tabs, InputEvent::kKeyDown, VKey::kLeft));
    tabs->SetSelected(2, true);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(tabs->selection.Get(), 0);
    Repaint(window);
    EXPECT_TRUE(style.painted.empty());
    EXPECT_FALSE(tabs->leftButton->IsVisible());
    EXPECT_FALSE(tabs->rightButton->IsVisible());
}

TEST_F(TabSetTest, SelectionIsClampedShowsOnlyItsPageAndNotifiesOnce) {
    YTabSet* tabs = Make(true);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    ChangeCounter changes(*tabs);
    struct Case {
        int32_t asked, selected;
        std::vector<bool> shown;
        int changes;
    };
    // The cases build on each other: each starts from the selection the last one left, and the
    // change count is a running total. Asking for 99 is clamped to the last tab, 2, so asking for
    // 2 next changes nothing.
    const Case cases[] = {
        {1, 1, {false, true, false}, 1},
        {99, 2, {false, false, true}, 2},
        {2, 2, {false, false, true}, 2},  // the same tab: no change
        {-5, 0, {true, false, false}, 3},
    };
    for (const Case& c : cases) {
        tabs->SetSelected(c.asked, true);
        GlobalEventQueue().ExecutePending();
        EXPECT_EQ(tabs->selection.Get(), c.selected) << c.asked;
        EXPECT_EQ(Shown(), c.shown) << c.asked;
        EXPECT_EQ(changes.count, c.changes) << c.asked;
    }
    // The tab changes from 0 to 1, but the false argument suppresses the notification and the
    // total stays at 3.
    tabs->SetSelected(1, false);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(changes.count, 3);

    // A linked cell makes the selection follow an outside variable.
    int32_t outside = 2;
    tabs->SetSelected(YStateCell<int32_t>::Linked(&outside), false);
    EXPECT_EQ(tabs->Selected(), 2);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    outside = 0;
    // A plain write to the variable notifies nobody; this call makes the tab set read the cell
    // again and switch pages.
    tabs->Actualise();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    // An unset cell returns it to its own storage.
    tabs->SetSelected(YStateCell<int32_t>(1, false), false);
    EXPECT_FALSE(tabs->selection.IsLinked());
}

TEST_F(TabSetTest, TabRectanglesInBothModes) {
    YTabSet* tabs = Make(false);
    EXPECT_EQ(tabs->Tab(0)->measuredWidth, 40);
    EXPECT_EQ(tabs->Tab(1)->measuredWidth, 60);
    // Scrolling: natural widths plus P, each next tab A further on (overlapping by O).
    EXPECT_EQ(Edges(*tabs), (std::vector<int32_t>{0, 51, 50, 121, 120, 161}));
    // Fit-all: the free space 199 - 160 = 39 dealt out 13, 13, 13; one pixel wider than scrolling.
    tabs->mode |= YTabSet::kFitAll;
    // The shares raise the widths to 53, 73 and 43. A right edge is left + width + 12 and the next
    // left is left + width + 10, giving 53 + 12 = 65, 63 + 73 + 12 = 148 and 146 + 43 + 12 = 201.
    EXPECT_EQ(Edges(*tabs), (std::vector<int32_t>{0, 65, 63, 148, 146, 201}));
    // More content than room: free -80 gives -26, -27, -27 (truncated toward zero).
    tabs->Tab(2)->measuredWidth = 49;
    tabs->Tab(0)->measuredWidth = 100;
    tabs->Tab(1)->measuredWidth = 100;
    EXPECT_EQ(Edges(*tabs), (std::vector<int32_t>{0, 86, 84, 169, 167, 201}));
}

TEST_F(TabSetTest, ContentWidthsInBothModes) {
    YTabSet* tabs = Make(true);
    // The height is both input and output: 10 is raised to the 16 of the captions, while the 24
    // passed further down is kept.
    int32_t w = 0, h = 10;
    tabs->GetContentSize(w, h);
    EXPECT_EQ(w, 3 * 12 - 2 * 2 + 130);  // n P + (1 - n) O + the widths
    EXPECT_EQ(h, 16);
    tabs->mode = 0;
    w = 0, h = 24;
    tabs->GetContentSize(w, h);
    EXPECT_EQ(w, 60 + 12);  // the widest tab plus P
    EXPECT_EQ(h, 24);
    // Scrolling tabs leave both axes plastic, whereas fit-all mode reports none.
    EXPECT_EQ(tabs->GetPlasticAxes(), 3);
    tabs->mode = YTabSet::kFitAll;
    EXPECT_EQ(tabs->GetPlasticAxes(), 0);
}

TEST_F(TabSetTest, ScrollingLeavesNoSpaceAfterTheLastTab) {
    YTabSet* tabs = Make(false, 100);
    EXPECT_EQ(tabs->scrollOffset, 0);
    EXPECT_TRUE(tabs->leftButton->IsVisible());
    EXPECT_FALSE(tabs->leftButton->IsEnabled());
    EXPECT_TRUE(tabs->rightButton->IsEnabled());

    YEventArgs32B click;
    // More clicks than needed, to show that the offset stops at its limit. Unscrolled, the last
    // tab ends at 161, and 161 - 62 = 99 is the last pixel of a control 100 wide.
    for (int i = 0; i < 4; ++i) tabs->OnScrollRight(click);
    EXPECT_EQ(tabs->scrollOffset, 62);  // the last tab ends at the control's right edge
    EXPECT_EQ(tabs->GetTabRect(2).right, 99);
    EXPECT_TRUE(tabs->leftButton->IsEnabled());
    EXPECT_FALSE(tabs->rightButton->IsEnabled());

    tabs->OnScrollLeft(click);
    EXPECT_EQ(tabs->GetTabRect(0).left, 0);
    EXPECT_EQ(tabs->scrollOffset, 0);
    // Already at the start, so another step left must not make the offset negative.
    tabs->OnScrollLeft(click);
    EXPECT_EQ(tabs->scrollOffset, 0);

    // Selecting scrolls the tab in; a wider control takes the empty space back.
    tabs->SetSelected(2, false);
    EXPECT_EQ(tabs->scrollOffset, 62);
    tabs->SetSize(200, 30);
    // At a width of 200 the tabs, ending at 161, fit without scrolling. The old offset of 62 would
    // leave a gap on the right, so this call drops it to 0.
    tabs->ScrollIntoView(2);
    EXPECT_EQ(tabs->scrollOffset, 0);
    // Every tab fits now: the arrows go, so that they cover no tab.
    tabs->UpdateTabButtons();
    EXPECT_FALSE(tabs->leftButton->IsVisible());
    EXPECT_FALSE(tabs->rightButton->IsVisible());
    tabs->SetSize(100, 30);
    tabs->UpdateTabButtons();
    EXPECT_TRUE(tabs->leftButton->IsVisible());
    EXPECT_TRUE(tabs->rightButton->IsVisible());
}

TEST_F(TabSetTest, ClicksKeysHoverAndCursor) {
    YTabSet* tabs = Make(true);
    ChangeCounter changes(*tabs);
    // Click adds 10 to both coordinates, so the window receives (110, 25).
    Click(100, 15);  // tab 1 (63..148)
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(tabs->Selected(), 1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(tabs->hotTab, 1);
    // Moves are injected in window coordinates: 190 is 180 within the tab set, inside tab 2 at
    // 146..201.
    Inject(window, InputEvent::kMove, 10 + 180, 20);
    EXPECT_EQ(tabs->hotTab, 2);
    // The pointer leaving the tab set leaves no tab lit.
    Inject(window, InputEvent::kLeave, 0, 0);
    EXPECT_EQ(tabs->hotTab, -1);
    Inject(window, InputEvent::kMove, 10 + 180, 20);

    // The frame test gives 4 over a tab that a click would select, and something else over the tab
    // already selected.
    EXPECT_EQ(tabs->HitTestFrame({180, 10}), 4);
    EXPECT_NE(tabs->HitTestFrame({100, 10}), 4);  // the selected tab

    struct Case {
        int32_t key, selected;
    };
    // Starting from tab 1, the arrows stop at both ends and do not wrap round. Of the five presses
    // three change the tab, which with the earlier click makes four changes.
    for (const Case& c : {Case{VKey::kRight, 2}, Case{VKey::kRight, 2}, Case{VKey::kLeft, 1}, Case{VKey::kLeft, 0},
                          Case{VKey::kLeft, 0}}) {
        EXPECT_TRUE(Send(tabs, InputEvent::kKeyDown, c.key));
        EXPECT_TRUE(Send(tabs, InputEvent::kKeyUp, c.key));
        EXPECT_EQ(tabs->Selected(), c.selected);
    }
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(changes.count, 4);
}

TEST_F(TabSetTest, PaintsEveryTabWithTheSelectedOneLast) {
    YTabSet* tabs = Make(true);
    tabs->SetSelected(1, false);
    // Drops anything painted earlier, so the three entries counted below belong to this one
    // repaint.
    style.painted.clear();
    window->Invalidate();
    Repaint(window);
    ASSERT_EQ(style.painted.size(), 3u);
    EXPECT_EQ(style.painted[0].rect.left, 0);
    EXPECT_FALSE(style.painted[0].selected);
    EXPECT_EQ(style.painted[1].rect.left, 146);
    // Tab 1 comes last although it lies between the others. Neighbouring tabs overlap, so painting
    // it last keeps its edges on top.
    EXPECT_EQ(style.painted[2].rect.left, 63);
    EXPECT_TRUE(style.painted[2].selected);
}

TEST_F(TabSetTest, HelpTexts) {
    YTabSet* tabs = Make(true);
    YXmlNode help(YString("help"));
    tabs->GetHelp(help);
    YString text;
    help.GetAttributeText(text, YHashedName::FromLiteral("controlname"), YString());
    EXPECT_EQ(ToNative(text), "Tab-set");
    help.GetAttributeText(text, YHashedName::FromLiteral("control"), YString());
    EXPECT_EQ(ToNative(text).rfind("Tab-set is typically used", 0), 0u);
    std::vector<std::string> items;
    for (YXmlNode* child = help.FirstChild(); child != nullptr; child = child->NextSibling()) {
        // Other child elements are skipped, so the count below covers the help items alone.
        if (ToNative(child->Name()) == "controlitem") items.push_back(ToNative(child->Value().ToString()));
    }
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "<control>Left mouse button</control> selects a tab.");
    EXPECT_EQ(items[2], "<control>Left and Right arrows</control> select the neighbouring tab.");
}

TEST_F(TabSetTest, SavedSelectionIsClampedAndLoadsWithoutNotification) {
    YTabSet* tabs = Make(true);
    tabs->SetSelected(2, false);
    YXmlNode state(YString("state"));
    EXPECT_TRUE(tabs->SaveState(state));
    YString stored;
    state.GetAttributeText(stored, YHashedName::FromLiteral("selected"), YString());
    EXPECT_EQ(ToNative(stored), "2");

    ChangeCounter changes(*tabs);
    struct Case {
        const char* stored;  // null: no attribute
        int32_t selected;
    };
    // Loaded numbers are clamped the way SetSelected clamps them: 7 becomes 2, the last tab, and
    // -3 becomes 0. A missing attribute selects tab 0.
    for (const Case& c : {Case{"1", 1}, Case{"7", 2}, Case{"-3", 0}, Case{nullptr, 0}}) {
        YXmlNode loaded(YString("state"));
        if (c.stored != nullptr) widgettest::SetAttr(loaded, "selected", c.stored);
        tabs->LoadState(loaded);
        EXPECT_EQ(tabs->Selected(), c.selected) << (c.stored ? c.stored : "none");
    }
    GlobalEventQueue().ExecutePending();
    // Loading moved the selection several times, yet none of it was announced.
    EXPECT_EQ(changes.count, 0);
}

TEST_F(TabSetTest, DefinitionsStartFitAllAndReadItems) {
    YXmlNode element(YString("tabset"));
    widgettest::SetAttr(*element.AddChild(YString("item")), "text", "First");
    widgettest::SetAttr(*element.AddChild(YString("item")), "text", "Second");
    // An element with another name adds no tab, so the count stays at two.
    element.AddChild(YString("other"));
    ControlCreator* creator = EnsureTypeRegistry().Find(element);
    ASSERT_NE(creator, nullptr);
    creator->Create(*window, element, false);
    auto* tabs = dynamic_cast<YTabSet*>(window->Children().back());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->mode, YTabSet::kFitAll);
    ASSERT_EQ(tabs->TabCount(), 2);
    EXPECT_EQ(ToNative(widgettest::CaptionText(tabs->Tab(1)->caption)), "Second");
    // Tabs read from item elements come without a page, so code that uses the page must allow for
    // null.
    EXPECT_EQ(tabs->Tab(0)->page, nullptr);

    YXmlNode scrolling(YString("tabset"));
    widgettest::SetAttr(scrolling, "fitallbuttons", "0");
    tabs->ReadXml(scrolling);
    EXPECT_EQ(tabs->mode, 0);
}

TEST_F(TabSetTest, PageShortcutsSeeKeysFirst) {
    YTabSet* tabs = Make(true);
    struct Listener : YEventReceiver {
        void On(KeyShortcutArgs& args) { keys.push_back(args.key); }
        std::vector<int32_t> keys;
    } listener;
    KeyShortcutFilter filter;
    filter.key = 'K';
    // Page 0 is the selected page, and its filter matches K alone. J therefore passes through the
    // preview unhandled.
    pageList[0]->KeyShortcuts.ConnectRecord(&listener, &Listener::On, filter);
    InputEvent key;
    key.kind = InputEvent::kKeyDown;
    key.key = 'J';
    EXPECT_FALSE(tabs->PreviewEvent(key));
    key.key = 'K';
    EXPECT_TRUE(tabs->PreviewEvent(key));  // posted to the page's shortcuts
    key.kind = InputEvent::kKeyUp;
    EXPECT_TRUE(tabs->PreviewEvent(key));  // a listener matches it
    key.key = 'J';
    EXPECT_FALSE(tabs->PreviewEvent(key));
    GlobalEventQueue().ExecutePending();
    // One entry for a press and a release: the release was claimed by the preview but posted
    // nothing. The listener itself runs when the queue is executed.
    EXPECT_EQ(listener.keys, (std::vector<int32_t>{'K'}));
}

// Headless: a page popped out into its own window with Ctrl + click, kept out of the selection,
// docked back when its window closes.
TEST_F(TabSetTest, APageIsPoppedOutAndDockedBack) {
    YTabSet* tabs = Make(true);
    // Popping out is a mode bit added to fit-all; without it the same Ctrl + click leaves the page
    // docked.
    tabs->mode |= YTabSet::kPopOut;
    YControl* page = pageList[1];
    // Pops out tab 1 without selecting it, so tab 0 stays selected.
    Click(100, 15, InputEvent::kCtrl);
    EXPECT_TRUE(page->IsTopWindow());
    ASSERT_NE(page->Native(), nullptr);
    EXPECT_TRUE(system->IsWindowVisible(page->Native()->handle));
    EXPECT_EQ(page->OwnerWindow(), window);
    EXPECT_EQ(tabs->Tab(1)->dock.window, page);
    EXPECT_EQ(tabs->Selected(), 0);

    // Selecting the popped-out tab leaves the selection and brings its window forward.
    tabs->SetSelected(1, true);
    EXPECT_EQ(tabs->Selected(), 0);
    EXPECT_EQ(headless->Foreground(), page->Native()->handle);
    EXPECT_TRUE(pageList[0]->IsVisible());

    page->Close();
    GlobalEventQueue().ExecutePending();
    // Closing the window must not destroy the page: it becomes a child of the tab set again, and
    // the tab's dock record is cleared so that the tab can be selected.
    EXPECT_FALSE(page->IsTopWindow());
    EXPECT_EQ(page->Parent(), tabs);
    EXPECT_EQ(tabs->Tab(1)->dock.window, nullptr);
    tabs->SetSelected(1, false);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));

    // A right click in fit-all mode pops the page under it out; Ctrl + click docks it again.
    Inject(window, InputEvent::kRightDown, 10 + 180, 20, 0, InputEvent::kRightButton);
    Inject(window, InputEvent::kRightUp, 10 + 180, 20);
    EXPECT_TRUE(pageList[2]->IsTopWindow());
    Click(180, 10, InputEvent::kCtrl);
    EXPECT_FALSE(pageList[2]->IsTopWindow());

    // Destroying the tab set docks what is out first.
    tabs->PopOutTab(0);
    EXPECT_TRUE(pageList[0]->IsTopWindow());
    delete tabs;
    // Neither the tab set nor a page it docked is left behind in the window.
    EXPECT_EQ(window->Children().size(), 0u);
}

TEST_F(TabSetTest, AWindowGoingWithAPageOutDocksItFirst) {
    YTabSet* tabs = Make(true);
    tabs->mode |= YTabSet::kPopOut;
    ASSERT_TRUE(tabs->PopOutTab(2));
    // While it is out, the page belongs to the root container and no longer to the tab set, so two
    // parents could claim it on teardown.
    EXPECT_EQ(pageList[2]->Parent(), root.get());
    // Counted while the main window and the popped-out page are both children of the root;
    // deleting the window must remove exactly those two.
    const size_t windows = root->Children().size();
    delete window;  // the page goes with the tab set, not again with the root container
    EXPECT_EQ(root->Children().size(), windows - 2);
}

TEST_F(TabSetTest, WithoutPopOutPagesStayDocked) {
    YTabSet* tabs = Make(true);
    EXPECT_FALSE(tabs->PopOutTab(1));
    Click(100, 15, InputEvent::kCtrl);
    EXPECT_FALSE(pageList[1]->IsTopWindow());
    // The Ctrl + click is not treated as a plain click either: tab 1 does not become selected.
    EXPECT_EQ(tabs->Selected(), 0);
}

TEST_F(TabSetTest, TheTabMenuOfScrollingModeSelects) {
    YTabSet* tabs = Make(false);
    ChangeCounter changes(*tabs);
    // In scrolling mode a right click opens a menu of all the tabs, where fit-all mode with
    // popping out enabled would pop the page out.
    Inject(window, InputEvent::kRightDown, 10 + 100, 20, 0, InputEvent::kRightButton);
    Inject(window, InputEvent::kRightUp, 10 + 100, 20);
    YPopupMenu* menu = nullptr;
    // The menu is a child of the root container, not of the tab set, so it is found there by its
    // type.
    for (YControl* child : root->Children()) {
        if (auto* found = dynamic_cast<YPopupMenu*>(child)) menu = found;
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ToNative(menu->Name()), "Menu");
    ASSERT_EQ(menu->Items().GetCount(), 3);
    EXPECT_EQ(menu->ItemAt(2)->value, 2);
    EXPECT_EQ(menu->ItemAt(1)->caption.Get(), tabs->Tab(1)->caption.Get());
    // Stands in for the user moving to the third entry; its value, 2, is the index of the tab to
    // select.
    menu->currentIndex.Set(2);
    menu->ChooseCurrent();
    GlobalEventQueue().ExecutePending();  // the choice, which posts the change
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(tabs->Selected(), 2);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(TabSetTest, TheTabbedViewHoldsItsPagesInOneOverlay) {
    auto* view = new YTabbedView(window, YString("view"));
    std::vector<YControl*> pages;
    for (const char* name : {"Alpha", "Beta"}) {
        // Taken before the page is appended, so the first page gets bitmap 0 and the second bitmap
        // 1.
        const size_t i = pages.size();
        pages.push_back(new YPlainControl(&view->PagePanel(), YString(name)));
        view->AddPage(YCaptionRef::FromBitmap(&images[i], 0), pages.back());
    }
    EXPECT_EQ(view->Tabs().mode, YTabSet::kFitAll | YTabSet::kPopOut);
    // The pages are children of the panel, not of the tab set, and the panel's first layout holds
    // them in the order they were added.
    EXPECT_EQ(view->PagePanel().Layouts().front()->Controls(), pages);
    EXPECT_EQ(view->ClientControl(), &view->PagePanel());
    EXPECT_TRUE(pages[0]->IsVisible());
    EXPECT_FALSE(pages[1]->IsVisible());

    // The documentation walks the tabs: each page in turn is selected and written.
    ChangeCounter changes(view->Tabs());
    DocumentationWriter writer;
    view->PagePanel().WriteDocumentation(&writer);
    const std::string& body = writer.Body();
    ASSERT_NE(body.find("Alpha"), std::string::npos);
    EXPECT_LT(body.find("Alpha"), body.find("Beta"));
    // The walk leaves the last page it wrote selected and does not return to the first.
    EXPECT_EQ(view->Tabs().Selected(), 1);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(changes.count, 1);  // tab 0 was selected already
}

}  // namespace

namespace {

TEST_F(TabSetTest, APageShownForTheFirstTimeIsMeasuredAndPlaced) {
    // The second page is hidden when the window is laid out, so nothing measures or places it
    // then; selecting it lays the window out with it (before, it stayed at 0 x 0 until some
    // later layout).
    auto* view = new YTabbedView(window, YString("view"));
    // As the window's client control the view is sized by LayoutWindow, which the width checks
    // below depend on.
    window->SetClientControl(view);
    std::vector<YControl*> contents;
    for (const char* name : {"Alpha", "Beta"}) {
        auto* page = new YPlainControl(&view->PagePanel(), YString(name));
        auto* content = new YPlainControl(page, YString("content"));
        // The minimum size gives the pages something to be measured by; a content control that was
        // laid out must be at least 50 x 20.
        content->minClientSizeX = 50;
        content->minClientSizeY = 20;
        page->SetClientControl(content);
        contents.push_back(content);
        view->AddPage(YCaptionRef::FromBitmap(&images[contents.size() - 1], 0), page);
    }
    window->LayoutWindow();
    ASSERT_GE(contents[0]->Width(), 50);
    EXPECT_EQ(contents[1]->Width(), 0);
    // The layout has to follow from the selection itself: no notification is sent and the test
    // does not call LayoutWindow again.
    view->Tabs().SetSelected(1, false);
    EXPECT_TRUE(contents[1]->IsVisible());
    EXPECT_GE(contents[1]->Width(), 50);
    EXPECT_GE(contents[1]->Height(), 20);
    // Both pages share one overlay, so the page shown late must get the same width as the one laid
    // out at the start.
    EXPECT_EQ(contents[1]->Parent()->Width(), contents[0]->Parent()->Width());
}

}  // namespace
