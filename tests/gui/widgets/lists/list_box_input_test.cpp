// The list box's selection, check marks and input in a headless window: presses, moves, the wheel
// and keys injected through the window; the rows' order and marks, the current row, the anchor,
// the posted events and the cursors checked. Rows are 20 pixels high and the page 100 pixels.

#include "gui/widgets/lists/list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/events/event_queue.h"
#include "gui/widgets/values/scroll_bar.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace {

using Pair = std::pair<int32_t, int32_t>;

/// Rows of 20 pixels ("DefaultListBoxItemHeight") and check boxes of 10.
class ListStyle : public widgettest::GeometryStyle {
public:
    int32_t GetStdMetric(int32_t index) override {
        if (index == 8) return rowMetric;
        if (index == 9) return 10;
        return GeometryStyle::GetStdMetric(index);
    }
    int32_t rowMetric = 20;
};

/// A row with hooks to refuse moving, take presses, or measure nothing.
class TestRow : public YListItem {
public:
    explicit TestRow(const std::string& text) : YListItem(YString::FromLatin1(text)) {}
    bool IsMovable() const override { return movable; }
    bool OnPress(YControl&) override { return takesPress; }
    bool OnDoubleClick(YControl&) override { return ++doubleClicks, takesDoubleClick; }
    int32_t Measure(YControl& list, int32_t width, bool isCurrent) override {
        return measuresNothing ? 0 : YListItem::Measure(list, width, isCurrent);
    }
    bool movable = true;
    bool takesPress = false;
    bool takesDoubleClick = false;
    bool measuresNothing = false;
    int doubleClicks = 0;
};

/// What the list box posted and raised, once the queue has run.
class ListEvents : public YEventReceiver {
public:
    ListEvents(YListBox& list, bool activate) {
        list.OnSelectionChanged.Connect(this, &ListEvents::Selection);
        list.OnCheckChanged.Connect(this, &ListEvents::Check);
        list.OnItemMoved.Connect(this, &ListEvents::Moved);
        list.OnItemsReordered.Connect(this, &ListEvents::Reordered);
        if (activate) list.OnActivate.Connect(this, &ListEvents::Activate);
    }
    void Selection(YEventArgs24&) { ++selections; }
    void Activate(YEventArgs24&) { ++activations; }
    void Check(YEventArgs32B& args) { checked.push_back(static_cast<YListItemBase*>(args.object)); }
    void Moved(YEventArgs32B& args) { moves.push_back(Unpack(args)); }
    void Reordered(YEventArgs32B& args) { reorders.push_back(Unpack(args)); }
    static Pair Unpack(const YEventArgs32B& args) {
        Pair pair;
        YListBox::UnpackIndices(args, pair.first, pair.second);
        return pair;
    }
    int selections = 0;
    int activations = 0;
    std::vector<YListItemBase*> checked;
    std::vector<Pair> moves;
    std::vector<Pair> reorders;
};

class ListBoxInputTest : public widgettest::WidgetTest {
protected:
    ListBoxInputTest() {
        window = MakeWindow(300, 260);
        window->SetStyle(&style);
        window->closeOnEscape = false;
        panel = new controltest::SolidControl(window, "panel");
        panel->SetSize(260, 240);
    }
    ~ListBoxInputTest() override { root.reset(); }  // the windows go before their style

    /// A list box of 200 x `height` at (10, 10) of the panel with rows "A", "B", ... (row i named
    /// by the i-th letter), laid out and focused.
    YStringListBox* Make(int32_t rows, bool multi = false, int32_t columns = 1, int32_t height = 100) {
        list = new YStringListBox(panel, "list");
        list->multiSelect = multi;
        list->columnCount = columns;
        list->itemHeight = 20;
        list->itemHeightInPixels = true;
        for (int32_t i = 0; i < rows; ++i) list->Items().Add(new TestRow(std::string(1, static_cast<char>('A' + i))));
        list->SetPosition(10, 10);
        list->SetSize(200, height);
        list->ArrangeTree();
        list->SetFocus();
        return list;
    }
    TestRow& Row(int32_t i) { return *static_cast<TestRow*>(list->itemSource->GetItem(i)); }
    std::string Order() const {
        std::string order;
        for (int32_t i = 0; i < list->ItemCount(); ++i) {
            YString text;
            list->itemSource->GetItem(i)->GetText(text);
            order += static_cast<char>(text.CharAt(0));
        }
        return order;
    }
    std::string Selected() {
        std::string selected;
        for (int32_t i = 0; i < list->ItemCount(); ++i)
            if ((list->GetItemState(i) & YListItemBase::kStateSelected) != 0) selected += std::to_string(i);
        return selected;
    }
    /// A point of the row (its middle, or its check box's) in window coordinates.
    YPixelPoint InWindow(YPixelPoint p) const { return {p.x + list->WindowPosition().x, p.y + list->WindowPosition().y}; }
    YPixelPoint RowPoint(int32_t i) {
        const YPixelRect r = list->GetItemRect(i);
        return InWindow({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    YPixelPoint CheckPoint(int32_t i) {
        const YPixelRect r = list->CheckBoxRect(list->GetItemRect(i));
        return InWindow({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    void Mouse(int32_t kind, YPixelPoint at, uint8_t modifiers = 0) { Inject(window, kind, at.x, at.y, 0, modifiers); }
    void Click(int32_t i, uint8_t modifiers = 0) {
        Mouse(InputEvent::kLeftDown, RowPoint(i), modifiers);
        Mouse(InputEvent::kLeftUp, RowPoint(i), modifiers);
    }
    void ClickCheckBox(int32_t i) {
        Mouse(InputEvent::kLeftDown, CheckPoint(i));
        Mouse(InputEvent::kLeftUp, CheckPoint(i));
        RunQueue();
    }
    void Key(int32_t key, uint8_t modifiers = 0) {
        Inject(window, InputEvent::kKeyDown, 0, 0, key, modifiers);
        Inject(window, InputEvent::kKeyUp, 0, 0, key, modifiers);
    }
    static void RunQueue() { GlobalEventQueue().ExecutePending(); }

    ListStyle style;
    YControl* window = nullptr;
    controltest::SolidControl* panel = nullptr;
    YStringListBox* list = nullptr;
};

TEST_F(ListBoxInputTest, PageKeysMoveByThePageInRowsAndStopAtTheEnds) {
    Make(20);
    ASSERT_EQ(list->rowHeight, 20);
    ASSERT_EQ(list->scrollBar->page, 100);
    const struct {
        int32_t from, key, to;
    } cases[] = {
        {3, VKey::kPageDown, 8}, {8, VKey::kPageUp, 3}, {17, VKey::kPageDown, 19}, {2, VKey::kPageUp, 0},
        {5, VKey::kHome, 0},     {5, VKey::kEnd, 19},   {5, VKey::kDown, 6},       {0, VKey::kUp, 0},
    };
    for (const auto& c : cases) {
        list->SelectIndex(c.from, false);
        Key(c.key);
        EXPECT_EQ(list->CurrentIndex(), c.to) << c.from << " key " << c.key;
    }
}

TEST_F(ListBoxInputTest, PageKeysWithoutARowHeightMoveNothing) {
    // Before the first metrics update the row height is 0.
    list = new YStringListBox(panel, "unarranged");
    for (const char* text : {"A", "B", "C", "D"}) list->Items().Add(new TestRow(text));
    list->SetFocus();
    ASSERT_EQ(list->rowHeight, 0);
    Key(VKey::kPageDown);
    EXPECT_EQ(list->CurrentIndex(), 0);
    delete list;

    // A zero metric: rows that measure nothing and no default row height.
    style.rowMetric = 0;
    Make(6);
    list->itemHeight = 0;
    for (int32_t i = 0; i < 6; ++i) Row(i).measuresNothing = true;
    list->SelectIndex(2, false);
    list->Actualise();
    ASSERT_EQ(list->rowHeight, 0);
    Key(VKey::kPageDown);
    Key(VKey::kPageUp);
    EXPECT_EQ(list->CurrentIndex(), 2);
}

TEST_F(ListBoxInputTest, LeftAndRightStepOnlyOverColumns) {
    Make(12);
    list->SelectIndex(4, false);
    Key(VKey::kRight);
    Key(VKey::kLeft);
    EXPECT_EQ(list->CurrentIndex(), 4);
    EXPECT_TRUE(panel->events.empty()) << "the keys are taken without effect";

    delete list;
    Make(12, false, 3);
    list->SelectIndex(4, false);
    const struct {
        int32_t key, to;
    } steps[] = {{VKey::kRight, 5}, {VKey::kLeft, 4}, {VKey::kDown, 7}, {VKey::kDown, 10},
                 {VKey::kDown, 11}, {VKey::kUp, 8},   {VKey::kRight, 9}};
    for (const auto& step : steps) {
        Key(step.key);
        EXPECT_EQ(list->CurrentIndex(), step.to) << "key " << step.key;
    }
    list->SelectIndex(0, false);
    Key(VKey::kLeft);
    EXPECT_EQ(list->CurrentIndex(), 0);
}

TEST_F(ListBoxInputTest, ACheckBoxClickTogglesAnEnabledRowAndPostsTheItem) {
    Make(6);
    list->itemChecks = true;
    list->ArrangeTree();
    ListEvents events(*list, false);
    Row(2).SetCheck(2);
    Row(3).SetEnabled(0);
    Row(4).SetHasCheckBox(0);
    const struct {
        int32_t row;
        uint8_t check;  // after the click
        bool posted;
    } clicks[] = {{1, 1, true}, {1, 0, true}, {2, 0, true}, {3, 0, false}};
    for (const auto& c : clicks) {
        events.checked.clear();
        ClickCheckBox(c.row);
        EXPECT_EQ(Row(c.row).GetCheck(), c.check) << "row " << c.row;
        EXPECT_EQ(events.checked, c.posted ? std::vector<YListItemBase*>{&Row(c.row)} : std::vector<YListItemBase*>{});
        EXPECT_EQ(list->CurrentIndex(), 0) << "a check-box click selects nothing";
    }
    // Enter toggles the current row's check box.
    list->SelectIndex(5, false);
    Key(VKey::kEnter);
    EXPECT_EQ(Row(5).GetCheck(), 1);
}

TEST_F(ListBoxInputTest, ACheckBoxClickInAMultiSelectionTogglesTheSelectedEnabledRows) {
    Make(6, true);
    list->itemChecks = true;
    list->ArrangeTree();
    ListEvents events(*list, false);
    list->SelectIndex(1, false);
    for (int32_t i : {2, 3}) list->SetItemSelected(i, true, false);
    Row(2).SetEnabled(0);
    // The disabled row's box changes nothing, not even the other selected rows.
    ClickCheckBox(2);
    EXPECT_EQ(std::to_string(Row(1).GetCheck()) + std::to_string(Row(2).GetCheck()) + std::to_string(Row(3).GetCheck()),
              "000");
    EXPECT_TRUE(events.checked.empty());
    // An enabled selected row's box toggles every enabled selected row, judged on that row.
    Row(3).SetCheck(1);
    ClickCheckBox(1);
    EXPECT_EQ(std::to_string(Row(1).GetCheck()) + std::to_string(Row(2).GetCheck()) + std::to_string(Row(3).GetCheck()),
              "101");
    EXPECT_EQ(events.checked, std::vector<YListItemBase*>{&Row(1)});
    EXPECT_EQ(Selected(), "123");
}

TEST_F(ListBoxInputTest, SpaceTicksTheSelectedRowsAndIsPassedOnWithoutCheckBoxes) {
    Make(5, true);
    // Without check boxes the key goes on to the parent.
    Key(VKey::kSpace);
    ASSERT_EQ(panel->events.size(), 2u) << "key down and key up reach the parent";
    panel->events.clear();

    list->itemChecks = true;
    list->ArrangeTree();
    ListEvents events(*list, false);
    // A click on a row selects it; Space then ticks it, and again unticks it.
    Click(1);
    Key(VKey::kSpace);
    RunQueue();
    EXPECT_EQ(Row(1).GetCheck(), 1);
    EXPECT_EQ(events.checked, std::vector<YListItemBase*>{&Row(1)});
    EXPECT_TRUE(panel->events.empty()) << "the list box takes Space and its release";
    Key(VKey::kSpace);
    EXPECT_EQ(Row(1).GetCheck(), 0);
    // With several rows selected, all enabled ones follow the current row.
    Click(4, InputEvent::kCtrl);
    Click(3, InputEvent::kCtrl);
    Row(4).SetEnabled(0);
    Key(VKey::kSpace);
    EXPECT_EQ(std::to_string(Row(1).GetCheck()) + std::to_string(Row(3).GetCheck()) + std::to_string(Row(4).GetCheck()),
              "110");
}

TEST_F(ListBoxInputTest, CtrlASelectsAllWithOneEventAndEscapeClearsWithNone) {
    Make(5, true);
    ListEvents events(*list, false);
    Key(VKey::kA, InputEvent::kCtrl);
    RunQueue();
    EXPECT_EQ(Selected(), "01234");
    EXPECT_TRUE(list->AreAllSelected());
    EXPECT_EQ(events.selections, 1);
    Key(VKey::kEscape);
    RunQueue();
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(events.selections, 1);
    // Enter toggles the current row's selection.
    panel->events.clear();
    Key(VKey::kEnter);
    RunQueue();
    EXPECT_EQ(Selected(), "0");
    EXPECT_EQ(events.selections, 2);
    EXPECT_TRUE(panel->events.empty());
}

TEST_F(ListBoxInputTest, ClicksSelectAndShiftClicksSelectFromTheAnchor) {
    Make(8, true, 1, 200);
    ListEvents events(*list, false);
    Click(2);
    EXPECT_EQ(Selected(), "2");
    EXPECT_EQ(list->anchorIndex, 2);
    const struct {
        int32_t row;
        const char* selected;
    } shiftClicks[] = {{6, "23456"}, {0, "012"}, {2, "2"}};
    for (const auto& c : shiftClicks) {
        Click(c.row, InputEvent::kShift);
        EXPECT_EQ(Selected(), c.selected) << "shift-click on " << c.row;
        EXPECT_EQ(list->CurrentIndex(), c.row);
        EXPECT_EQ(list->anchorIndex, 2);
    }
    // Ctrl toggles one row and moves the anchor; a plain click on the selected current row of a
    // partial selection keeps it.
    Click(5, InputEvent::kCtrl);
    EXPECT_EQ(Selected(), "25");
    EXPECT_EQ(list->anchorIndex, 5);
    Click(5);
    EXPECT_EQ(Selected(), "25");
    Click(4);
    EXPECT_EQ(Selected(), "4");
    RunQueue();
    EXPECT_EQ(events.selections, 7);
}

TEST_F(ListBoxInputTest, DraggingARowMovesItAndReportsTheMoveAtTheRelease) {
    Make(8, false, 1, 200);
    list->itemMovable = true;
    ListEvents events(*list, false);
    Mouse(InputEvent::kLeftDown, RowPoint(5));
    EXPECT_EQ(list->CurrentIndex(), 5);
    Mouse(InputEvent::kMove, RowPoint(2));
    EXPECT_EQ(Order(), "ABFCDEGH");
    EXPECT_EQ(events.reorders, (std::vector<Pair>{{5, 2}}));
    EXPECT_EQ(list->CurrentIndex(), 2);
    EXPECT_EQ(list->HitTestFrame({5, 5}), 9);
    RunQueue();
    EXPECT_TRUE(events.moves.empty()) << "reported once, at the end";
    Mouse(InputEvent::kLeftUp, RowPoint(2));
    RunQueue();
    EXPECT_EQ(events.moves, (std::vector<Pair>{{5, 2}}));
    EXPECT_EQ(list->dragStartIndex, -1);

    // A lost activation ends a drag as the release does.
    events.moves.clear();
    Mouse(InputEvent::kLeftDown, RowPoint(0));
    Mouse(InputEvent::kMove, RowPoint(1));
    InputEvent deactivated;
    deactivated.kind = InputEvent::kActivation;
    YControl::SendEvent(list, deactivated);
    RunQueue();
    EXPECT_EQ(Order(), "BAFCDEGH");
    EXPECT_EQ(events.moves, (std::vector<Pair>{{0, 1}}));
    EXPECT_FALSE(list->buttonHeld);
    Mouse(InputEvent::kLeftUp, RowPoint(1));

    // So does a drag-and-drop that no target took; one a target took reports nothing.
    for (const bool accepted : {false, true}) {
        events.moves.clear();
        Mouse(InputEvent::kLeftDown, RowPoint(3));
        Mouse(InputEvent::kMove, RowPoint(4));
        list->DragFinished(nullptr, nullptr, {0, 0}, accepted);
        RunQueue();
        EXPECT_EQ(events.moves, (accepted ? std::vector<Pair>{} : std::vector<Pair>{{3, 4}}));
        EXPECT_EQ(list->dragStartIndex, -1);
        EXPECT_FALSE(list->buttonHeld);
        Mouse(InputEvent::kLeftUp, RowPoint(4));
    }
}

TEST_F(ListBoxInputTest, NoRowMovesWithoutAGrabOrAfterADoubleClick) {
    Make(8, false, 1, 200);
    list->itemMovable = true;
    ListEvents events(*list, false);
    Row(1).movable = false;
    // A row that cannot move is not grabbed: dragging over others changes nothing, reports nothing.
    Mouse(InputEvent::kLeftDown, RowPoint(1));
    Mouse(InputEvent::kMove, RowPoint(4));
    Mouse(InputEvent::kLeftUp, RowPoint(4));
    // A double-click's press does not drag either; the row's hook sees it.
    Mouse(InputEvent::kLeftDoubleClick, RowPoint(6));
    Mouse(InputEvent::kMove, RowPoint(3));
    Mouse(InputEvent::kLeftUp, RowPoint(3));
    RunQueue();
    EXPECT_EQ(Order(), "ABCDEFGH");
    EXPECT_TRUE(events.moves.empty());
    EXPECT_TRUE(events.reorders.empty());
    EXPECT_EQ(Row(6).doubleClicks, 1);
    EXPECT_EQ(list->CurrentIndex(), 6);
    // A row that takes the press keeps the current row where it is.
    Row(2).takesPress = true;
    Click(2);
    EXPECT_EQ(list->CurrentIndex(), 6);
}

TEST_F(ListBoxInputTest, DraggingSelectedRowsKeepsTheirOrderAndPilesThemAtTheEnd) {
    Make(8, true, 1, 200);
    list->itemMovable = true;
    ListEvents events(*list, false);
    list->SelectIndex(1, false);
    list->SetItemSelected(3, true, false);
    list->SetItemSelected(4, true, false);
    Mouse(InputEvent::kLeftDown, RowPoint(1));
    EXPECT_EQ(Selected(), "134") << "a press on the selected current row keeps the selection";
    Mouse(InputEvent::kMove, RowPoint(7));
    Mouse(InputEvent::kLeftUp, RowPoint(7));
    RunQueue();
    EXPECT_EQ(Order(), "ACFGHBDE");
    EXPECT_EQ(Selected(), "567");
    EXPECT_EQ(events.moves, (std::vector<Pair>{{1, 7}}));
    // And back up to the top.
    events.moves.clear();
    Mouse(InputEvent::kLeftDown, RowPoint(7));
    Mouse(InputEvent::kMove, RowPoint(0));
    Mouse(InputEvent::kLeftUp, RowPoint(0));
    EXPECT_EQ(Order(), "BDEACFGH");
    EXPECT_EQ(Selected(), "012");
}

TEST_F(ListBoxInputTest, EnterIsPassedOnUnlessSomethingTakesIt) {
    Make(4);
    list->SelectIndex(1, false);
    Key(VKey::kEnter);
    ASSERT_EQ(panel->events.size(), 2u) << "key down and key up reach the parent";
    EXPECT_EQ(panel->events[0], InputEvent::kKeyDown);

    panel->events.clear();
    ListEvents events(*list, true);
    Key(VKey::kEnter);
    RunQueue();
    EXPECT_TRUE(panel->events.empty());
    EXPECT_EQ(events.activations, 1);
    EXPECT_EQ(list->CurrentIndex(), 1);
}

TEST_F(ListBoxInputTest, TheWheelScrollsUnlessRowsFollowThePointer) {
    Make(20);
    const YPixelPoint at = RowPoint(1);
    Inject(window, InputEvent::kWheel, at.x, at.y, 0, 0, -120);
    EXPECT_EQ(list->scrollBar->position, list->scrollBar->LineStep());
    Inject(window, InputEvent::kWheel, at.x, at.y, 0, InputEvent::kCtrl, -120);
    EXPECT_EQ(list->scrollBar->position, list->scrollBar->LineStep()) << "with a modifier the wheel is passed on";
    list->selectOnMove = true;
    Inject(window, InputEvent::kWheel, at.x, at.y, 0, 0, -120);
    EXPECT_EQ(list->scrollBar->position, list->scrollBar->LineStep());
    // With selectOnMove the row under the pointer becomes current without a press.
    Mouse(InputEvent::kMove, RowPoint(3));
    EXPECT_EQ(list->CurrentIndex(), 3);
}

TEST_F(ListBoxInputTest, CursorsShowDraggingAndCheckBoxes) {
    Make(4);
    list->itemChecks = true;
    list->itemMovable = true;
    list->ArrangeTree();
    Row(2).SetEnabled(0);
    const auto local = [&](YPixelPoint p) {
        return YPixelPoint{p.x - list->WindowPosition().x, p.y - list->WindowPosition().y};
    };
    EXPECT_EQ(list->HitTestFrame(local(CheckPoint(1))), 4);
    EXPECT_EQ(list->HitTestFrame(local(CheckPoint(2))), 5);
    EXPECT_EQ(list->HitTestFrame(local(RowPoint(1))), 0);
    Mouse(InputEvent::kLeftDown, RowPoint(0));
    EXPECT_EQ(list->HitTestFrame(local(CheckPoint(1))), 9);
    Mouse(InputEvent::kLeftUp, RowPoint(0));
    EXPECT_EQ(list->HitTestFrame(local(CheckPoint(1))), 4);
}

}  // namespace
