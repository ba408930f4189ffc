// Menus: cursors, keys and clicks through chains of submenus, the choice records, the size over
// captions and columns, reading menus from definitions and the separator.

#include "gui/widgets/menus/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/caption/caption.h"
#include "gui/markup/stml_document.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/markup/stml_table.h"
#include "tests/gui/widgets/popup_fixture.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using popuptest::PopupTest;

namespace {

/// Records what reaches it: the events it is sent and the choice events it listens to.
class Recorder : public YPlainControl {
public:
    explicit Recorder(YControl* parent) : YPlainControl(parent, YString("recorder")) {}
    bool OnEvent(InputEvent& event) override {
        if (event.kind == InputEvent::kPopupChainEnded) {
            log.push_back("ended " + std::to_string(event.extra[1]));
            endedRoot = reinterpret_cast<YControl*>(static_cast<intptr_t>(event.extra[0]));
            return true;
        }
        if (event.kind == InputEvent::kKeyDown) log.push_back("key " + std::to_string(event.key));
        return YPlainControl::OnEvent(event);
    }
    void OnItemChosen(YEventArgs24& args) {
        log.push_back("menu " + std::to_string(args.value) + " " + std::to_string(menu->chosenValue));
    }
    void OnRowChosen(YEventArgs24& args) {
        log.push_back("row " + std::to_string(static_cast<YMenuItem*>(args.sender)->value) + " " +
                      std::to_string(menu->chosenValue));
    }

    std::vector<std::string> log;
    YControl* endedRoot = nullptr;
    YMenu* menu = nullptr;
};

void SetMenuAttr(YXmlNode& node, const char* name, const char* value) { widgetxml::SetText(node, name, YString(value)); }

/// Whether the row's icon cell shows an image.
bool HasIcon(const YMenuItem& item) {
    const auto* caption = dynamic_cast<const YCaption*>(item.caption.Get());
    const auto& row = dynamic_cast<const StmlRow&>(*caption->Document()->children[0]);
    for (const auto& block : row.Cell(0).children) {
        if (const auto* paragraph = dynamic_cast<const StmlParagraph*>(block.get())) {
            for (const auto& run : paragraph->runs) {
                if (run->object != nullptr) return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST_F(PopupTest, MenuCursors) {
    YMenu* menu = MakeMenu(3);
    Open(*menu);
    const YPixelRect row = menu->GetItemRect(1);
    EXPECT_EQ(menu->HitTestFrame({(row.left + row.right) / 2, (row.top + row.bottom) / 2}), 4);
    EXPECT_EQ(menu->HitTestFrame({row.left + 2, menu->GetItemRect(2).bottom + 3}), 5);
}

TEST_F(PopupTest, EnterOpensASubmenuBesideItsRowAndRightMovesIntoIt) {
    YMenu* menu = MakeMenu(3);
    YMenu* submenu = AddSubmenu(*menu, 1, 2);
    Open(*menu);
    Key(*menu, VKey::kDown);  // row 1 current: hovering rows by keys opens the submenu as well
    EXPECT_EQ(menu->CurrentIndex(), 1);
    EXPECT_EQ(menu->openChild, submenu);
    Key(*menu, VKey::kUp);
    EXPECT_EQ(menu->openChild, nullptr);
    EXPECT_FALSE(Shown(*submenu));

    menu->currentIndex.Set(1);
    Key(*menu, VKey::kEnter);
    EXPECT_EQ(menu->openChild, submenu);
    EXPECT_EQ(submenu->parentMenu, menu);
    EXPECT_TRUE(Shown(*submenu));
    EXPECT_TRUE(InFront(*menu));  // the keyboard stays in the menu
    EXPECT_EQ(Frame(*submenu).left, Frame(*menu).left + menu->Width());
    EXPECT_EQ(Frame(*submenu).top, Frame(*menu).top + menu->GetItemRect(1).top);
    EXPECT_EQ(menu->modalResult, 0);  // opening is no choice

    Repaint(menu);  // rows with the submenu-arrow column
    Repaint(submenu);
    Key(*menu, VKey::kRight);
    EXPECT_TRUE(InFront(*submenu));
    Key(*submenu, VKey::kLeft);  // closes only the submenu
    EXPECT_FALSE(Shown(*submenu));
    EXPECT_TRUE(Shown(*menu));
    EXPECT_TRUE(InFront(*menu));
    EXPECT_EQ(menu->openChild, nullptr);
    EXPECT_EQ(submenu->parentMenu, nullptr);
    Key(*menu, VKey::kLeft);  // a root without an owner: nothing
    EXPECT_TRUE(Shown(*menu));
}

TEST_F(PopupTest, DisabledRowsAreNotChosenAndTheirSubmenusStayShut) {
    YMenu* menu = MakeMenu(3);
    YMenu* submenu = AddSubmenu(*menu, 1, 2);
    menu->ItemAt(1)->SetEnabled(0);
    menu->ItemAt(2)->SetEnabled(0);
    Open(*menu);
    for (int32_t row : {1, 2}) {
        menu->currentIndex.Set(row);
        Key(*menu, VKey::kEnter);
        Key(*menu, VKey::kRight);
        menu->OpenChildOf(row);
    }
    EXPECT_EQ(menu->openChild, nullptr);
    EXPECT_FALSE(Shown(*submenu));
    EXPECT_TRUE(Shown(*menu));
    EXPECT_EQ(menu->modalResult, 0);
    EXPECT_EQ(menu->chosenValue, -1);
    menu->OpenChildOf(7);  // outside the rows: nothing
    menu->currentIndex.Set(7);
    menu->ChooseCurrent();
    EXPECT_EQ(menu->modalResult, 0);
}

TEST_F(PopupTest, EscapeThreeLevelsDeepEndsTheWholeChain) {
    for (bool withOwner : {false, true}) {
        YMenu* menu = MakeMenu(2);
        YMenu* second = AddSubmenu(*menu, 0, 2);
        YMenu* third = AddSubmenu(*second, 1, 2);
        auto* bar = new Recorder(opener);
        Open(*menu);
        if (withOwner) menu->owner = bar;
        menu->OpenChild(second, 0);
        second->OpenChild(third, 1);
        third->ActivateWindow();
        ASSERT_TRUE(Shown(*third));
        EXPECT_EQ(third->Root(), menu);
        Key(*third, VKey::kEscape);
        EXPECT_FALSE(Shown(*third));
        EXPECT_FALSE(Shown(*second));
        EXPECT_EQ(menu->openChild, nullptr);
        EXPECT_EQ(second->openChild, nullptr);
        EXPECT_EQ(third->chosenValue, -1);
        if (withOwner) {
            EXPECT_TRUE(Shown(*menu));  // the owner decides
            EXPECT_EQ(bar->log, (std::vector<std::string>{"ended 2"}));
            EXPECT_EQ(bar->endedRoot, menu);
        } else {
            EXPECT_FALSE(Shown(*menu));
            EXPECT_EQ(menu->modalResult, 2);
            EXPECT_TRUE(bar->log.empty());
        }
        delete menu;
    }
}

TEST_F(PopupTest, ARootWithAnOwnerHandsLeftAndRightOn) {
    auto* bar = new Recorder(root.get());  // a window of its own, like a menu bar's
    bar->SetSize(200, 30);
    bar->CreateNativeWindow(*system, "bar", 0, 0, true);
    YMenu* menu = MakeMenu(2);
    YMenu* submenu = AddSubmenu(*menu, 1, 2);
    Open(*menu);
    menu->owner = bar;
    Key(*menu, VKey::kLeft);
    Key(*menu, VKey::kRight);  // row 0 has no submenu
    EXPECT_EQ(bar->log, (std::vector<std::string>{"key 37", "key 39"}));
    menu->currentIndex.Set(1);
    Key(*menu, VKey::kRight);  // row 1 has one: it opens and takes the keyboard
    EXPECT_EQ(bar->log.size(), 2u);
    EXPECT_TRUE(InFront(*submenu));
    // Activation leaving an owned chain changes nothing: the owner decides.
    headless->AdvanceClock(500);
    opener->ActivateWindow();
    Inject(submenu, InputEvent::kFocusLost);
    Settle();
    EXPECT_TRUE(Shown(*submenu));
    EXPECT_TRUE(Shown(*menu));
}

TEST_F(PopupTest, ChoiceRecordsInOrderAfterTheChainEnded) {
    YMenu* menu = MakeMenu(2);
    YMenu* submenu = AddSubmenu(*menu, 1, 3);
    auto* bar = new Recorder(opener);
    bar->menu = menu;
    menu->OnItemChosen.Connect(bar, &Recorder::OnItemChosen);
    submenu->ItemAt(2)->OnChosen.Connect(bar, &Recorder::OnRowChosen);
    Open(*menu);
    menu->owner = bar;
    menu->OpenChild(submenu, 1);
    submenu->currentIndex.Set(2);
    Key(*submenu, ' ');  // Space chooses like Enter
    // The owner hears of the end at once; the row's record runs before the menu's, both with the
    // choice already set.
    EXPECT_EQ(bar->log, (std::vector<std::string>{"ended 1", "row 102 102", "menu 102 102"}));
    EXPECT_EQ(menu->chosenItem, submenu->ItemAt(2));
    EXPECT_EQ(menu->chosenValue, 102);
    EXPECT_EQ(submenu->chosenValue, -1);  // the root keeps the choice
    EXPECT_FALSE(Shown(*submenu));
}

TEST_F(PopupTest, ClicksAndHoverDriveAChainOnTheSecondMonitor) {
    TwoMonitors();
    YMenu* menu = MakeMenu(3);
    YMenu* submenu = AddSubmenu(*menu, 2, 3);
    auto* other = MakeWindow(100, 100);
    Open(*menu, 3150, 600);  // near the second monitor's right edge
    EXPECT_EQ(Frame(*menu).left + menu->Width() - 1, 3199);
    // Hovering row 2 makes it current and opens its submenu, kept inside the second monitor.
    const YPixelPoint at = RowPoint(*menu, 2);
    Inject(menu, InputEvent::kMove, at.x, at.y);
    Settle();
    EXPECT_EQ(menu->CurrentIndex(), 2);
    ASSERT_EQ(menu->openChild, submenu);
    EXPECT_EQ(Frame(*submenu).left + submenu->Width() - 1, 3199);
    EXPECT_GE(Frame(*submenu).left, 1920);

    // A click into the submenu activates it: activation moved inside the chain, nothing closes.
    headless->AdvanceClock(200);
    const YPixelPoint sub = RowPoint(*submenu, 1);
    Inject(submenu, InputEvent::kMove, sub.x, sub.y);
    Inject(submenu, InputEvent::kLeftDown, sub.x, sub.y, 0, InputEvent::kLeftButton);
    submenu->ActivateWindow();
    Inject(menu, InputEvent::kFocusLost);
    Settle();
    EXPECT_TRUE(Shown(*menu));
    EXPECT_TRUE(Shown(*submenu));
    // The release chooses the row.
    Inject(submenu, InputEvent::kLeftUp, sub.x, sub.y);
    Settle();
    EXPECT_EQ(menu->modalResult, 1);
    EXPECT_EQ(menu->chosenValue, 101);
    EXPECT_FALSE(Shown(*menu));
    EXPECT_FALSE(Shown(*submenu));

    // Shown again: another window taking the activation closes the chain with 2, but not within
    // 100 ms of the start.
    Open(*menu, 2000, 100);
    menu->OpenChild(submenu, 2);
    other->ActivateWindow();
    Inject(menu, InputEvent::kFocusLost);
    EXPECT_TRUE(Shown(*menu));
    headless->AdvanceClock(100);
    Inject(menu, InputEvent::kFocusLost);
    Settle();
    EXPECT_FALSE(Shown(*menu));
    EXPECT_FALSE(Shown(*submenu));
    EXPECT_EQ(menu->modalResult, 2);
    EXPECT_EQ(menu->chosenValue, -1);
}

TEST_F(PopupTest, ContentSizeOverCaptionsAndColumns) {
    // Without submenus no arrow column; one submenu widens every row by it.
    YMenu* menu = MakeMenu(3);
    int32_t plainW = 0, plainH = 0;
    menu->GetContentSize(plainW, plainH);
    EXPECT_EQ(menu->hasSubmenus, 0);
    EXPECT_EQ(menu->columnCount, 1);
    EXPECT_TRUE(menu->itemHeightInPixels);
    const int32_t row = menu->itemHeight;
    const int32_t measuredRow = menu->rowHeight;  // the rows' own single-line height
    EXPECT_GT(row, 0);
    EXPECT_EQ(plainH, 3 * row);
    AddSubmenu(*menu, 0, 1);
    int32_t arrowW = 0, arrowH = 0;
    menu->GetContentSize(arrowW, arrowH);
    EXPECT_EQ(menu->hasSubmenus, 1);
    EXPECT_EQ(arrowW, plainW + menu->arrowGap + menu->PaintStyle().GetStdIcon(1, menu, 0).Width());

    // Captions that fit are measured on one line only: the rows stay one line high.
    EXPECT_EQ(row, measuredRow);
    EXPECT_LT(plainW, 300);

    // A caption wider than the work area wraps every caption to it: taller rows.
    headless->SetMonitors({{{0, 0, 399, 299}, {0, 0, 399, 299}, 96.0}});
    YMenu* wide = MakeMenu(1);
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    wide->AddItem(new YMenuItem(YString(words.c_str()), -1, 1));
    int32_t wideW = 0, wideH = 0;
    wide->GetContentSize(wideW, wideH);
    EXPECT_LE(wideW, 400 + 4);
    EXPECT_GT(wide->itemHeight, 2 * row);

    // More rows than a column holds: columns grow, never past the work area's width.
    YMenu* tall = MakeMenu(40);
    int32_t tallW = 0, tallH = 0;
    tall->GetContentSize(tallW, tallH);
    const int32_t perColumn = 300 / tall->itemHeight;
    const int32_t columnW = tallW / tall->columnCount;
    EXPECT_EQ(tall->columnCount, std::min((40 + perColumn - 1) / perColumn, 400 / columnW));
    EXPECT_LE(tallW, 400);
    tall->columnCount = 1;
    YMenu* many = MakeMenu(400);
    tallW = tallH = 0;
    many->GetContentSize(tallW, tallH);
    EXPECT_EQ(many->columnCount, 400 / (tallW / many->columnCount));
    const int32_t columns = many->columnCount;
    tallW = tallH = 0;
    many->GetContentSize(tallW, tallH);
    EXPECT_EQ(many->columnCount, columns);  // never fewer on a later pass
}

TEST_F(PopupTest, MenuFromADefinition) {
    YXmlNode definition(YString("menu"));
    YXmlNode* open = definition.AddChild(YString("item"));
    SetMenuAttr(*open, "text", "Open");
    SetMenuAttr(*open, "icon", "NO-SUCH-ICON");
    SetMenuAttr(*open, "id", "7");
    YXmlNode* recent = definition.AddChild(YString("Item"));
    SetMenuAttr(*recent, "text", "Recent");
    SetMenuAttr(*recent, "icon", "");
    YXmlNode* first = recent->AddChild(YString("item"));
    SetMenuAttr(*first, "text", "a.txt");
    SetMenuAttr(*first, "id", "-3");
    YXmlNode* deeper = recent->AddChild(YString("item"));
    SetMenuAttr(*deeper->AddChild(YString("item")), "text", "deep");
    definition.AddChild(YString("other"));
    definition.AddChild(YString("item"));

    auto* menu = new YMenu(opener, YString("menu"));
    menu->arrowGap = 20;
    menu->ReadXml(definition);
    ASSERT_EQ(menu->Items().GetCount(), 3);
    EXPECT_EQ(menu->ItemAt(0)->value, 7);
    EXPECT_TRUE(HasIcon(*menu->ItemAt(0)));   // an unknown name: icon 0
    EXPECT_TRUE(HasIcon(*menu->ItemAt(1)));   // an empty name likewise
    EXPECT_FALSE(HasIcon(*menu->ItemAt(2)));  // no attribute: no icon
    EXPECT_EQ(menu->ItemAt(2)->value, 0);
    EXPECT_EQ(menu->ItemAt(0)->ChildPopup(), nullptr);

    auto* submenu = dynamic_cast<YMenu*>(menu->ItemAt(1)->ChildPopup());
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->OwnerWindow(), menu);
    EXPECT_EQ(submenu->arrowGap, 20);
    ASSERT_EQ(submenu->Items().GetCount(), 2);
    EXPECT_EQ(submenu->ItemAt(0)->value, -3);
    auto* third = dynamic_cast<YMenu*>(submenu->ItemAt(1)->ChildPopup());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Items().GetCount(), 1);

    // Deleting the menu deletes its rows and, through them, every submenu once.
    int32_t destroyed = 0;
    struct Counter : YEventReceiver {
        int32_t* count;
        void Count(YEventArgs24&) { ++*count; }
    } counter;
    counter.count = &destroyed;
    for (YControl* m : {static_cast<YControl*>(menu), static_cast<YControl*>(submenu), static_cast<YControl*>(third)}) {
        m->OnDestroy.Connect(&counter, &Counter::Count);
    }
    delete menu;
    EXPECT_EQ(destroyed, 3);
}

TEST_F(PopupTest, SeparatorRows) {
    auto* menu = new YMenu(opener, YString("menu"));
    menu->AddSeparator();
    EXPECT_EQ(menu->Items().GetCount(), 0);
    menu->AddItem(new YMenuItem(YString("Cut"), -1, 1));
    menu->AddSeparator();
    ASSERT_EQ(menu->Items().GetCount(), 2);
    YMenuItem* line = menu->ItemAt(1);
    EXPECT_EQ(line->IsEnabled(), 0);
    EXPECT_EQ(line->value, 0);
    EXPECT_EQ(line->ChildPopup(), nullptr);
    const auto* caption = dynamic_cast<const YCaption*>(line->caption.Get());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Document()->children.size(), 1u);
}
