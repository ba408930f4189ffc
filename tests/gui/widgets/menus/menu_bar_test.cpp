// The menu bar in a headless window: item boxes from the style's spacing, painting order, menu
// mode driven by clicks, hover and keys, the choice records, and the links between items and
// their menus. Captions are bitmaps, so their sizes are exact.

#include "gui/widgets/menus/menu_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/definitions/control_creators.h"
#include "gui/definitions/type_registry.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/menus/menu_item.h"
#include "tests/gui/definitions/definition_fixture.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

constexpr int32_t kBarLeft = 10;  // where the bar stands in the window
constexpr int32_t kBarTop = 5;
constexpr int32_t kBarHeight = 20;

/// The geometry style with the bar's spacing metrics and a record of the item painting.
class BarStyle : public widgettest::GeometryStyle {
public:
    int32_t GetStdMetric(int32_t index) override {
        switch (index) {
            case 15: return left;
            case 16: return right;
            case 17: return overlap;
            case 8: return 16;  // "DefaultListBoxItemHeight": the menus' rows
            default: return 0;
        }
    }
    struct Painted {
        YPixelRect box;
        bool selected;
        bool enabled;
    };
    void PaintMenuBarItem(YControl&, YDrawer&, const YPixelRect& rect, bool selected, bool enabled) override {
        painted.push_back({rect, selected, enabled});
    }
    int32_t left = 4;
    int32_t right = 4;
    int32_t overlap = 0;
    std::vector<Painted> painted;
};

/// Records the bar's choices, the items' own events and the highlight changes, in order.
class ChoiceLog : public YEventReceiver {
public:
    void Bar(YMenuBarChoiceArgs& args) {
        bar.push_back(args);
        order.push_back('B');
    }
    void Item(YEventArgs24& args) { items.push_back(args.sender), order.push_back('I'); }
    void Change(YEventArgs24&) { ++changes; }
    std::vector<YMenuBarChoiceArgs> bar;
    std::vector<void*> items;
    std::string order;
    int changes = 0;
};

class MenuBarTest : public widgettest::WidgetTest {
protected:
    MenuBarTest() {
        window = MakeWindow(400, 300);
        window->SetStyle(&style);
        window->closeOnEscape = false;
        bar = new YMenuBar(window, "bar");
        bar->SetPosition(kBarLeft, kBarTop);
        bar->SetSize(300, kBarHeight);
    }
    ~MenuBarTest() override { root.reset(); }  // the windows go before the style they use

    /// An item whose caption is a bitmap of the width (and the bar's height).
    YMenuBarItem& AddItem(int32_t width, YMenu* menu = nullptr, bool enabled = true) {
        bitmaps.push_back(std::make_unique<YBitmap>());
        bitmaps.back()->SetSize({width, kBarHeight});
        return bar->AddItem(std::make_unique<YMenuBarItem>(YCaptionRef::FromBitmap(bitmaps.back().get(), 0), menu,
                                                           menu != nullptr, enabled));
    }
    /// A menu of the bar with the rows (values 1, 2, ...).
    YMenu* MakeMenu(std::initializer_list<const char*> rows) {
        auto* menu = new YMenu(bar, YString());
        int64_t value = 1;
        for (const char* row : rows) menu->AddItem(new YMenuItem(YString(row), -1, value++));
        return menu;
    }
    /// Input at bar coordinates, through the window.
    void Mouse(int32_t kind, int32_t x, int32_t y = kBarHeight / 2) { Inject(window, kind, kBarLeft + x, kBarTop + y); }
    void Key(int32_t key) {
        Inject(window, InputEvent::kKeyDown, 0, 0, key);
        Inject(window, InputEvent::kKeyUp, 0, 0, key);
    }
    void Listen(ChoiceLog& log) {
        bar->OnItemChosen.Connect(&log, &ChoiceLog::Bar);
        bar->OnChange.Connect(&log, &ChoiceLog::Change);
        for (int32_t i = 0; i < bar->ItemCount(); ++i) bar->Item(i).OnChosen.Connect(&log, &ChoiceLog::Item);
    }
    /// One bar record (bar, 0, menu, item), and the item's own event first.
    void ExpectOneChoice(const ChoiceLog& log, YMenu* menu, YEventReceiver* item) {
        ASSERT_EQ(log.bar.size(), 1u);
        EXPECT_EQ(log.bar[0].sender, bar);
        EXPECT_EQ(log.bar[0].value, 0);
        EXPECT_EQ(log.bar[0].menu, menu);
        EXPECT_EQ(log.bar[0].item, item);
        ASSERT_FALSE(log.items.empty());
        EXPECT_EQ(log.items[0], item);
    }
    /// The menu's native window is on the screen.
    static bool Shown(YMenu* menu) {
        return menu->Native() != nullptr && menu->WindowSystem()->IsWindowVisible(menu->Native()->handle);
    }
    /// A key pressed in an open menu.
    static void MenuKey(YMenu* menu, int32_t key) {
        InputEvent event;
        event.kind = InputEvent::kKeyDown;
        event.key = key;
        YControl::SendEvent(menu, event);
    }

    BarStyle style;
    YControl* window = nullptr;
    YMenuBar* bar = nullptr;
    std::vector<std::unique_ptr<YBitmap>> bitmaps;
};

TEST_F(MenuBarTest, AnEmptyBarMeasuresNothingAndPaintsNothing) {
    EXPECT_EQ(bar->Current(), -1);
    EXPECT_FALSE(bar->IsArmed());
    EXPECT_EQ(bar->ContentType(), 24);
    EXPECT_TRUE(bar->hoverHighlight);
    int32_t w = 50, h = 30;
    bar->GetContentSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    window->Invalidate();
    Repaint(window);
    EXPECT_TRUE(style.painted.empty());
    EXPECT_EQ(bar->ItemAt(5, 5), -1);
    Mouse(InputEvent::kMove, 5);
    Key(VKey::kRight);
    Key(VKey::kEnter);
    EXPECT_EQ(bar->Current(), -1);
}

TEST_F(MenuBarTest, ItemBoxesFollowTheSpacingAndOverlapsBelongToTheLeftItem) {
    AddItem(30);
    AddItem(50);
    AddItem(20);
    bar->ArrangeTree();
    ASSERT_EQ(bar->Item(0).width, 30);
    ASSERT_EQ(bar->Item(0).height, kBarHeight);
    struct Case {
        int32_t left, right, overlap;
        YPixelRect boxes[3];
        int32_t contentWidth;
    };
    const Case cases[] = {
        {4, 4, 0, {{0, 0, 37, 19}, {38, 0, 95, 19}, {96, 0, 123, 19}}, 124},
        {4, 4, 6, {{0, 0, 37, 19}, {32, 0, 89, 19}, {84, 0, 111, 19}}, 112},
        {2, 6, 3, {{0, 0, 37, 19}, {35, 0, 92, 19}, {90, 0, 117, 19}}, 118},
    };
    for (const Case& c : cases) {
        style.left = c.left, style.right = c.right, style.overlap = c.overlap;
        for (int32_t i = 0; i < 3; ++i) {
            const YPixelRect box = bar->ItemBox(i);
            EXPECT_EQ(box.left, c.boxes[i].left) << c.overlap << " item " << i;
            EXPECT_EQ(box.right, c.boxes[i].right) << c.overlap << " item " << i;
            EXPECT_EQ(box.bottom, kBarHeight - 1);
            const YPixelRect caption = bar->CaptionRect(i);
            EXPECT_EQ(caption.left, box.left + c.left);
            EXPECT_EQ(caption.right, box.right - c.right);
        }
        int32_t w = 0, h = kBarHeight;
        bar->GetContentSize(w, h);
        EXPECT_EQ(w, c.contentWidth) << c.overlap;
        EXPECT_EQ(h, kBarHeight);
        // The first pixel of the second box lies in the overlap when there is one.
        EXPECT_EQ(bar->ItemAt(c.boxes[1].left, 10), c.overlap > 0 ? 0 : 1);
        EXPECT_EQ(bar->ItemAt(c.boxes[0].right + 1, 10), 1);
        EXPECT_EQ(bar->ItemAt(c.boxes[2].right + 1, 10), -1);
        EXPECT_EQ(bar->ItemAt(5, kBarHeight), -1);  // below the client rows
    }
}

TEST_F(MenuBarTest, TheHighlightedItemIsPaintedLastAndTheCursorShowsEnabledItems) {
    style.overlap = 6;
    AddItem(30);
    AddItem(50, nullptr, false);
    AddItem(20);
    bar->ArrangeTree();
    Mouse(InputEvent::kMove, 34);  // in the overlap: item 0
    EXPECT_EQ(bar->Current(), 0);
    style.painted.clear();
    window->Invalidate();
    Repaint(window);
    ASSERT_EQ(style.painted.size(), 3u);
    EXPECT_EQ(style.painted[0].box.left, 32);  // item 1, disabled
    EXPECT_FALSE(style.painted[0].enabled);
    EXPECT_EQ(style.painted[1].box.left, 84);
    EXPECT_EQ(style.painted[2].box.left, 0);  // the highlighted item on top
    EXPECT_TRUE(style.painted[2].selected);
    EXPECT_FALSE(style.painted[0].selected || style.painted[1].selected);

    EXPECT_EQ(bar->HitTestFrame({10, 10}), 4);
    EXPECT_NE(bar->HitTestFrame({60, 10}), 4);  // the disabled item
    EXPECT_NE(bar->HitTestFrame({200, 10}), 4);
}

TEST_F(MenuBarTest, PlainCommandsAreReportedAndDisabledOnesAreNot) {
    AddItem(30);
    AddItem(30, nullptr, false);
    bar->ArrangeTree();
    ChoiceLog log;
    Listen(log);
    Mouse(InputEvent::kLeftDown, 10);
    Mouse(InputEvent::kLeftUp, 10);
    EXPECT_EQ(bar->Current(), -1);
    EXPECT_FALSE(bar->IsArmed());
    Mouse(InputEvent::kLeftDown, 50);  // the disabled command: highlighted only
    Mouse(InputEvent::kLeftUp, 50);
    EXPECT_EQ(bar->Current(), 1);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(log.order, "IB");
    ExpectOneChoice(log, nullptr, &bar->Item(0));
    EXPECT_GE(log.changes, 1);
}

TEST_F(MenuBarTest, LeftAndRightStopAtTheEnds) {
    for (int i = 0; i < 3; ++i) AddItem(30);
    bar->ArrangeTree();
    bar->SetFocus();
    EXPECT_EQ(bar->Current(), 0);  // focus gained highlights the first item
    Key(VKey::kLeft);
    EXPECT_EQ(bar->Current(), 0);
    Key(VKey::kRight);
    Key(VKey::kRight);
    Key(VKey::kRight);
    EXPECT_EQ(bar->Current(), 2);
    Key(VKey::kLeft);
    EXPECT_EQ(bar->Current(), 1);
}

TEST_F(MenuBarTest, ClicksAndHoverDriveMenuMode) {
    YMenu* first = MakeMenu({"a", "b"});
    YMenu* second = MakeMenu({"c"});
    AddItem(30, first);
    AddItem(30, second);
    bar->ArrangeTree();
    Mouse(InputEvent::kLeftDown, 10);
    Mouse(InputEvent::kLeftUp, 10);
    EXPECT_TRUE(bar->IsArmed());
    EXPECT_EQ(bar->Current(), 0);
    ASSERT_TRUE(Shown(first));
    EXPECT_EQ(first->owner, bar);
    EXPECT_EQ(first->chosenValue, -1);
    const YPixelPoint at = window->WindowScreenPosition();
    EXPECT_EQ(first->WindowScreenPosition().x, at.x + kBarLeft);
    EXPECT_EQ(first->WindowScreenPosition().y, at.y + kBarTop + kBarHeight);

    Mouse(InputEvent::kMove, 50);  // hover switches menus
    EXPECT_EQ(bar->Current(), 1);
    EXPECT_FALSE(Shown(first));
    ASSERT_TRUE(Shown(second));
    EXPECT_EQ(second->WindowScreenPosition().x, at.x + kBarLeft + 38);

    Mouse(InputEvent::kLeftDown, 50);  // a second click leaves menu mode, the highlight stays
    Mouse(InputEvent::kLeftUp, 50);
    EXPECT_FALSE(bar->IsArmed());
    EXPECT_EQ(bar->Current(), 1);
    EXPECT_FALSE(Shown(second));
    Mouse(InputEvent::kMove, 10);  // idle: hover only moves the highlight
    EXPECT_EQ(bar->Current(), 0);
    EXPECT_FALSE(Shown(first));
}

TEST_F(MenuBarTest, EscapeKeepsTheHighlightAndKeysSwitchMenus) {
    YMenu* first = MakeMenu({"a"});
    YMenu* second = MakeMenu({"b"});
    YMenu* disabled = MakeMenu({"c"});
    AddItem(30, first);
    AddItem(30, second);
    AddItem(30, disabled, false);
    bar->ArrangeTree();
    ChoiceLog log;
    Listen(log);
    bar->SetFocus();
    Key(VKey::kEnter);
    EXPECT_TRUE(bar->IsArmed());
    ASSERT_TRUE(Shown(first));
    MenuKey(first, VKey::kRight);  // the root menu hands Right to the bar
    EXPECT_EQ(bar->Current(), 1);
    EXPECT_FALSE(Shown(first));
    ASSERT_TRUE(Shown(second));
    MenuKey(second, VKey::kRight);  // a disabled item opens nothing
    EXPECT_EQ(bar->Current(), 2);
    EXPECT_FALSE(Shown(second) || Shown(disabled));
    Key(VKey::kLeft);
    ASSERT_TRUE(Shown(second));
    MenuKey(second, VKey::kEscape);
    EXPECT_FALSE(bar->IsArmed());
    EXPECT_EQ(bar->Current(), 1);
    EXPECT_FALSE(Shown(second));
    EXPECT_EQ(second->chosenValue, -1);
    GlobalEventQueue().ExecutePending();
    EXPECT_TRUE(log.bar.empty());

    Key(VKey::kEnter);  // the bar losing the focus closes the menu by clearing the highlight
    ASSERT_TRUE(Shown(second));
    InputEvent lost;
    lost.kind = InputEvent::kFocusLost;
    YControl::SendEvent(bar, lost);
    EXPECT_EQ(bar->Current(), -1);
    EXPECT_FALSE(Shown(second));
}

TEST_F(MenuBarTest, AChoiceInAMenuIsReportedAfterTheRowsOwnEvent) {
    YMenu* menu = MakeMenu({"a", "b"});
    AddItem(30, menu);
    bar->ArrangeTree();
    ChoiceLog log;
    Listen(log);
    struct MenuLog : YEventReceiver {
        void Chosen(YEventArgs24& args) { value = args.value, *order += 'M'; }
        std::string* order;
        int64_t value = -1;
    } menuLog;
    menuLog.order = &log.order;
    menu->OnItemChosen.Connect(&menuLog, &MenuLog::Chosen);
    YMenuItem* row = menu->ItemAt(1);
    row->OnChosen.Connect(&log, &ChoiceLog::Item);
    Mouse(InputEvent::kLeftDown, 10);
    Mouse(InputEvent::kLeftUp, 10);
    ASSERT_TRUE(Shown(menu));
    menu->currentIndex.Set(1);
    MenuKey(menu, VKey::kEnter);
    EXPECT_FALSE(bar->IsArmed());
    EXPECT_EQ(bar->Current(), -1);
    EXPECT_FALSE(Shown(menu));
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(log.order, "IBM");
    ExpectOneChoice(log, menu, row);
    EXPECT_EQ(menuLog.value, 2);
}

TEST_F(MenuBarTest, MenusDeletedFirstOrRefusingTheLinkLeaveNoDanglingItem) {
    YMenu* menu = MakeMenu({"a"});
    AddItem(30, menu);
    delete menu;
    EXPECT_EQ(bar->Item(0).Menu(), nullptr);
    EXPECT_FALSE(bar->Item(0).OwnsMenu());
    bar->ArrangeTree();
    Mouse(InputEvent::kLeftDown, 10);  // now a plain command
    EXPECT_EQ(bar->Current(), -1);

    // A menu whose attachment table is full refuses the link; the item is never made.
    YMenu* full = MakeMenu({"b"});
    while (full->Attachments().Count() < YAttachmentTable::kSlots) full->Attachments().InsertValue(0, 1);
    YBitmap picture;
    EXPECT_THROW(YMenuBarItem(YCaptionRef::FromBitmap(&picture, 0), full, true, true), YException);
    delete full;

    // A borrowed menu outlives its item and forgets it.
    YMenu* borrowed = MakeMenu({"c"});
    { YMenuBarItem item(YCaptionRef(), borrowed, false, true); }
    EXPECT_EQ(borrowed->Attachments().Find(YMenuBarItem::kLinkTag) >= 0, true);
    delete borrowed;

    // Deleting the bar deletes the menus its items own.
    int destroyed = 0;
    struct Watch : YEventReceiver {
        void Gone(YEventArgs24&) { ++*count; }
        int* count;
    } watch;
    watch.count = &destroyed;
    YMenu* owned = MakeMenu({"d"});
    owned->OnDestroy.Connect(&watch, &Watch::Gone);
    AddItem(30, owned);
    delete bar;
    bar = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MenuBarTest, TheDefinitionBuildsItemsAndTheirMenus) {
    YXmlNode element;
    definitiontest::Parse(element, R"(<control><menubar name="main"><item text="File"><item text="Open" id="3"/>
        <item text="More"><item text="Deep" id="9"/></item></item><item text="Help"/></menubar></control>)");
    window->ReadXml(element);
    YMenuBar* read = nullptr;
    for (YControl* child : window->Children()) {
        if (auto* found = dynamic_cast<YMenuBar*>(child)) read = found;
    }
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->ItemCount(), 2);
    EXPECT_EQ(widgettest::CaptionText(read->Item(0).caption), YString("File"));
    YMenu* file = read->Item(0).Menu();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(read->Item(0).OwnsMenu());
    ASSERT_EQ(file->ItemCount(), 2);
    EXPECT_EQ(file->ItemAt(0)->value, 3);
    EXPECT_NE(file->ItemAt(1)->ChildPopup(), nullptr);
    EXPECT_EQ(read->Item(1).Menu(), nullptr);
}

}  // namespace
