/*
 * Sends synthetic mouse, wheel and key events to a tree control and checks the resulting
 * selection, open state, check state, scroll position, row geometry and painting. Trees come from
 * small XML definitions passed to Read; a test usually picks a starting row with SelectRow, sends
 * an event and then looks at Current or RowTexts. Send calls OnEvent directly and returns its
 * handled flag, while the headless test injects input through the window. Expected pixels are
 * built from kX0 plus 14 per column, so clicks and painting are held to the same positions.
 * RunPosted comes before any look at what TreeEvents collected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/lists/tree_control.h"
#include "tests/gui/widgets/tree_test_util.h"

using namespace veltrane;

using treetest::TreeEvents;
using Strings = std::vector<std::string>;

namespace {

// The tree lies at (0, 0) of the window, so window and control coordinates agree. Painted rows
// start 2 pixels inside the client and the left margin is 2: x0 = 4.
constexpr int32_t kX0 = 4;

// The helpers bypass the window, so x and y must already be control coordinates, and the returned
// bool is the tree's own answer to the event.
class TreeInputTest : public treetest::TreeTest {
protected:
    /// Sends the event to the tree directly.
    static bool Send(YTreeControl* tree, int32_t kind, int32_t x = 0, int32_t y = 0, int32_t key = 0,
                     uint8_t modifiers = 0, int32_t wheel = 0) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.key = key;
        e.modifiers = modifiers;
        e.wheelDelta = wheel;
        return tree->OnEvent(e);
    }
    static bool Key(YTreeControl* tree, int32_t key) { return Send(tree, InputEvent::kKeyDown, 0, 0, key); }
    /// The middle of a row in control coordinates.
    static int32_t RowY(const YTreeControl* tree, int32_t row) {
        // Subtracting the scroll position turns a row's place in the content into its place on
        // screen. With a client top of 0, a row height of 20 and no scrolling, row 1 gives 0 + 20
        // + 10 = 30. A row scrolled out of view yields a y outside the client.
        return tree->ClientRect().top + row * tree->rowHeight + tree->rowHeight / 2 - tree->scrollBar->position;
    }
};

// The root is hidden and A starts open, so the rows are 0 = A, 1 = A1, 2 = A2 and 3 = B. Tests
// using this definition rely on that numbering until they toggle A.
constexpr const char* kNested =
    R"(<treecontrol showroot="0"><item><item text="A"><item text="A1"/><item text="A2"/></item><item text="B"/></item></treecontrol>)";

TEST_F(TreeInputTest, ColumnsFollowShowRoot) {
    YTreeControl* hidden = Read(kNested);
    // The left edge of 2 plus the margin of 2 gives kX0. The bottom edge is inclusive, hence the
    // row height minus 1.
    const YPixelRect row{2, 0, 197, hidden->rowHeight - 1};
    const YTreeItem& a = *hidden->Root()->children[0];
    auto g = hidden->GetRowGeometry(a, row);
    EXPECT_EQ(hidden->ColumnOf(a), 1);
    EXPECT_EQ(g.lineX, kX0 + 5);          // the expand column starts at the left margin
    EXPECT_EQ(g.caption.left, kX0 + 14);  // the caption one indent further
    // The box starts 4 pixels left of the line: the line is at 4 + 5 = 9, so the box's left edge
    // is 5.
    EXPECT_EQ(g.expandBox.left, kX0 + 5 - 4);
    EXPECT_EQ(g.expandBox.right - g.expandBox.left, 9);

    YTreeControl* shown = Read(
        R"(<treecontrol><item text="R"><item text="A"><item text="A1"/></item></item></treecontrol>)");
    // A visible root takes the same column that A has under a hidden root, so its caption starts
    // at 18 as well. Its child moves one column on: caption at 4 + 28 = 32, line at 4 + 14 + 5 =
    // 23.
    EXPECT_EQ(shown->ColumnOf(*shown->Root()), 1);
    EXPECT_EQ(shown->GetRowGeometry(*shown->Root(), row).caption.left, kX0 + 14);
    const YTreeItem& a2 = *shown->Root()->children[0];
    EXPECT_EQ(shown->GetRowGeometry(a2, row).caption.left, kX0 + 28);
    EXPECT_EQ(shown->GetRowGeometry(a2, row).lineX, kX0 + 14 + 5);

    // Geometry follows the flag at the time of the call, without reading the definition again. The
    // box takes over the caption's old start at 32 and the caption moves to the right of it.
    shown->itemChecks = true;
    const auto checked = shown->GetRowGeometry(a2, row);
    EXPECT_EQ(checked.checkBox.left, kX0 + 28);
    EXPECT_EQ(checked.checkBox.right, kX0 + 28 + shown->checkBoxSize - 1);
    EXPECT_EQ(checked.caption.left, checked.checkBox.right + shown->checkBoxSpacing);
}

TEST_F(TreeInputTest, ExpandBoxCaptionAndDoubleClicks) {
    YTreeControl* tree = Read(kNested);
    TreeEvents events(*tree);
    ASSERT_EQ(tree->rowHeight, 20);
    YTreeItem* a = tree->Root()->children[0];
    // The expand box of A toggles it and keeps the selection; it answers where it is painted,
    // up to the pixel left of the caption column.
    tree->SelectRow(3, false);  // B
    // The expand column of A covers x = 4 to 17 and its caption starts at 18, so kX0 + 13 = 17 is
    // the last pixel that toggles. A was open, so this click closes it and hides A1 and A2.
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, kX0 + 13, RowY(tree, 0)));
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B"}));
    EXPECT_EQ(Text(tree->Current()), "B");
    // Two pixels left of the painted column is outside it: a row click.
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, kX0 - 2, RowY(tree, 0)));
    // Unchanged rows show that this click did not toggle A, while the selection did move to it.
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B"}));
    EXPECT_EQ(Text(tree->Current()), "A");
    // A caption click selects; a double click selects and toggles.
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, 100, RowY(tree, 1)));
    // B is row 1 here only because A is still closed.
    EXPECT_EQ(Text(tree->Current()), "B");
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDoubleClick, 100, RowY(tree, 0)));
    EXPECT_EQ(Text(tree->Current()), "A");
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "A1", "A2", "B"}));
    // Below the last row: handled, nothing changes.
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, 100, RowY(tree, 4)));
    EXPECT_EQ(Text(tree->Current()), "A");
    RunPosted();
    // A appears twice, once for the closing click and once for the double click that reopened it;
    // plain selections add nothing.
    EXPECT_EQ(events.opened, (std::vector<YTreeItem*>{a, a}));
}

TEST_F(TreeInputTest, CheckBoxClicksWhereTheBoxIsPainted) {
    YTreeControl* tree = Read(
        R"(<treecontrol checkboxes="1" showroot="0"><item><item text="A"/><item text="B" enabled="0"/></item></treecontrol>)");
    // The clicks below use the first, second and last pixel of the box. With a size of 0 the last
    // one would fall at box - 1, outside the box.
    ASSERT_GT(tree->checkBoxSize, 2);
    YTreeItem* a = tree->Root()->children[0];
    const int32_t box = kX0 + 14;  // column 1
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, box, RowY(tree, 0)));
    EXPECT_EQ(a->CheckState(), 1);
    // Together with the click before it, this covers both edges of the box: the first pixel checks
    // A, the last one unchecks it.
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, box + tree->checkBoxSize - 1, RowY(tree, 0)));
    EXPECT_EQ(a->CheckState(), 0);
    EXPECT_EQ(tree->HitTestFrame({box, RowY(tree, 0)}), 4);
    // Two pixels left of the painted box selects the row instead.
    tree->SelectRow(1, false);
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, box - 2, RowY(tree, 0)));
    EXPECT_EQ(a->CheckState(), 0);
    EXPECT_EQ(tree->Current(), a);
    // A disabled item's box is handled but changes nothing.
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, box + 1, RowY(tree, 1)));
    EXPECT_EQ(tree->Root()->children[1]->CheckState(), 0);
}

TEST_F(TreeInputTest, SpaceChecksOrToggles) {
    YTreeControl* tree = Read(
        R"(<treecontrol checkboxes="1" showroot="0"><item><item text="A" hascheckbox="0"><item text="A1"/></item></item></treecontrol>)");
    // Row 1 is A1, which has a box; A in row 0 has none because of hascheckbox="0".
    tree->SelectRow(1, false);
    EXPECT_TRUE(Key(tree, 32));
    EXPECT_EQ(tree->Current()->CheckState(), 1);
    tree->SelectRow(0, false);
    EXPECT_TRUE(Key(tree, 32));  // no box: opens or closes
    EXPECT_EQ(RowTexts(*tree), Strings{"A"});
    tree->itemChecks = false;
    // Space has just closed A, so it must be reopened before row 1 exists again.
    tree->ToggleOpen(tree->Current());
    tree->SelectRow(1, false);
    EXPECT_TRUE(Key(tree, 32));  // boxes hidden: A1 has no children, nothing happens
    // The 1 is left over from the first Space press; a toggle here would have made it 0.
    EXPECT_EQ(tree->Current()->CheckState(), 1);
    EXPECT_TRUE(Key(tree, VKey::kEnter));
    EXPECT_TRUE(Send(tree, InputEvent::kKeyUp, 0, 0, 32));
}

TEST_F(TreeInputTest, MovingKeysStopAtTheEnds) {
    std::string definition = R"(<treecontrol showroot="0"><item>)";
    for (int i = 0; i < 12; ++i) definition += "<item text=\"" + std::to_string(i) + "\"/>";
    definition += "</item></treecontrol>";
    YTreeControl* tree = Read(definition.c_str());
    // The page-key targets below depend on a page of five whole rows.
    ASSERT_EQ(tree->scrollBar->page / tree->rowHeight, 5);
    struct Case {
        int32_t from;
        int32_t key;
        int32_t to;
    };
    // Targets are clamped to rows 0 to 11. Page Down from 10 would reach 15 and stops at 11, Page
    // Up from 7 gives 7 - 5 = 2, and Page Up from 0 stays at 0.
    const Case cases[] = {
        {0, VKey::kPageUp, 0}, {0, VKey::kPageDown, 5}, {10, VKey::kPageDown, 11}, {7, VKey::kPageUp, 2},
        {4, VKey::kHome, 0},   {4, VKey::kEnd, 11},     {0, VKey::kUp, 0},         {11, VKey::kDown, 11},
        {3, VKey::kDown, 4},   {3, VKey::kUp, 2},
    };
    for (const Case& c : cases) {
        // Selecting the start row anew keeps each case independent of the one before it.
        tree->SelectRow(c.from, false);
        EXPECT_TRUE(Key(tree, c.key));
        EXPECT_EQ(tree->RowOf(tree->Current()), c.to) << c.from << " key " << c.key;
    }
    // Other keys go to the control base; key-ups of the table are handled.
    EXPECT_TRUE(Send(tree, InputEvent::kKeyUp, 0, 0, VKey::kPageDown));
    EXPECT_FALSE(Send(tree, InputEvent::kKeyUp, 0, 0, VKey::kA));
}

TEST_F(TreeInputTest, TheWheelScrollsOnlyWithoutModifiers) {
    std::string definition = R"(<treecontrol showroot="0"><item>)";
    for (int i = 0; i < 30; ++i) definition += "<item text=\"" + std::to_string(i) + "\"/>";
    definition += "</item></treecontrol>";
    YTreeControl* tree = Read(definition.c_str());
    ASSERT_EQ(tree->scrollBar->position, 0);
    // The modified wheel event comes first, while the position is still 0, so any scrolling it
    // caused would show up in the next check.
    Send(tree, InputEvent::kWheel, 50, 50, 0, InputEvent::kCtrl, -120);
    EXPECT_EQ(tree->scrollBar->position, 0);
    Send(tree, InputEvent::kWheel, 50, 50, 0, 0, -120);
    EXPECT_GT(tree->scrollBar->position, 0);
}

TEST_F(TreeInputTest, PaintsLinesBoxesAndTheLastChildsHalfLine) {
    YTreeControl* tree = Read(
        R"(<treecontrol checkboxes="1" showroot="0"><item><item text="A"><item text="A1"/><item text="A2" check="2"/></item>)"
        R"(<item text="B"/></item></treecontrol>)");
    // Earlier records are dropped first, because the exact counts below must cover a single
    // repaint.
    style.Forget();
    window->Invalidate();
    Repaint(window);
    const int32_t h = tree->rowHeight;
    ASSERT_EQ(style.backgrounds.size(), 4u);
    EXPECT_EQ(style.backgrounds[0].rect.left, 2);
    EXPECT_EQ(style.backgrounds[0].rect.right, tree->ClientRect().right - 2);
    EXPECT_EQ(style.backgrounds[0].itemFlags, 0x34 | 0x08);  // A is current
    EXPECT_TRUE(style.backgrounds[0].selector);
    // Only A has children, so it is the one row with an expand box, whereas all four rows have a
    // check box.
    ASSERT_EQ(style.boxes.size(), 1u);
    EXPECT_EQ(style.boxes[0].x, kX0 + 5);
    EXPECT_TRUE(style.boxes[0].open);
    ASSERT_EQ(style.checks.size(), 4u);
    EXPECT_EQ(style.checks[2].itemFlags, 2);  // A2's grayed state
    // Row 2 (A2): its own line reaches only the middle; A's column has a full line (B follows).
    const int32_t top = 2 * h;
    // The middle is rounded down between the inclusive row edges: with h = 20, row 2 spans 40 to
    // 59 and mid is 49.
    const int32_t mid = (top + top + h - 1) / 2;
    // A match needs both end points in the drawn direction, from first and to second, but the
    // order of the lines does not matter.
    auto has = [&](YPixelPoint from, YPixelPoint to) {
        for (const auto& l : style.lines) {
            if (l.from.x == from.x && l.from.y == from.y && l.to.x == to.x && l.to.y == to.y) return true;
        }
        return false;
    };
    const int32_t lx = kX0 + 14 + 5;
    EXPECT_TRUE(has({lx, top}, {lx, mid}));
    // The branch runs from the column line to 2 pixels before A2's check box: from x = 23 to 30,
    // with the box at 32.
    EXPECT_TRUE(has({lx, mid}, {kX0 + 28 - 2, mid}));
    EXPECT_TRUE(has({lx - 14, top}, {lx - 14, top + h - 1}));
    // Row 1 (A1) has a next sibling: full height.
    EXPECT_TRUE(has({lx, h}, {lx, 2 * h - 1}));
    // Row 3 (B) is the last child of the hidden root: half line, no ancestor column.
    EXPECT_TRUE(has({kX0 + 5, 3 * h}, {kX0 + 5, (3 * h + 4 * h - 1) / 2}));
}

TEST_F(TreeInputTest, ADisabledItemPaintsWithTheEnabledBitCleared) {
    Read(R"(<treecontrol showroot="0"><item><item text="A"/><item text="B" enabled="0"/></item></treecontrol>)");
    style.Forget();
    window->Invalidate();
    Repaint(window);
    ASSERT_EQ(style.backgrounds.size(), 2u);
    EXPECT_EQ(style.backgrounds[0].drawerFlags & YControl::kEnabled, YControl::kEnabled);
    EXPECT_EQ(style.backgrounds[1].drawerFlags & YControl::kEnabled, 0);
    EXPECT_EQ(style.backgrounds[1].itemFlags & 0x08, 0);
}

TEST_F(TreeInputTest, ARowHeightOfZeroDividesNothing) {
    YTreeControl* tree = Read(kNested);
    // Row lookup and paging work with the row height, so each entry point is tried with 0: RowAt
    // answers -1, the click counts as handled, and the hit test falls back to the base class.
    tree->rowHeight = 0;
    EXPECT_EQ(tree->RowAt(10), -1);
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, 100, 10));
    EXPECT_TRUE(Key(tree, VKey::kPageDown));
    EXPECT_EQ(tree->HitTestFrame({kX0, 10}), tree->YControl::HitTestFrame({kX0, 10}));
    window->Invalidate();
    // Nothing is asserted after the repaint; the test passes if painting returns.
    Repaint(window);
}

TEST_F(TreeInputTest, WithoutRowsClicksAreHandledAndKeysGoToTheBase) {
    YTreeControl* tree = Read(R"(<treecontrol showroot="0"/>)");
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, 50, 10));
    EXPECT_EQ(tree->Current(), nullptr);
    InputEvent home;
    home.kind = InputEvent::kKeyDown;
    home.key = VKey::kHome;
    // The copy is taken before the first call, so the base class gets the event as it was,
    // whatever the tree does to its own.
    InputEvent same = home;
    EXPECT_EQ(tree->OnEvent(home), tree->YControl::OnEvent(same));
    auto* bare = new YTreeControl(window, "bare");
    // This tree never read a definition, and it leaves the key-up of Down unhandled.
    EXPECT_FALSE(Send(bare, InputEvent::kKeyUp, 0, 0, VKey::kDown));
}

TEST_F(TreeInputTest, ContentSizeAndHelp) {
    YTreeControl* tree = Read(kNested);
    // Starting at 99 shows that both values are really written, the width of 0 included.
    int32_t width = 99, height = 99;
    tree->GetContentSize(width, height);
    EXPECT_EQ(width, 0);
    // Four rows are open, yet the height is two rows, so it does not follow the number of open
    // rows.
    EXPECT_EQ(height, 2 * tree->rowHeight);
    EXPECT_TRUE(tree->HasOwnHelp());

    YXmlNode help{YString("help")};
    tree->GetHelp(help);
    YString name;
    help.GetAttributeText(name, YHashedName::FromLiteral("controlname"), YString());
    EXPECT_EQ(ToNative(name), "Tree-control");
    Strings lines;
    for (YXmlNode* c = help.FirstChild(); c != nullptr; c = c->NextSibling()) {
        if (ToNative(c->Name()) == "controlitem") lines.push_back(ToNative(c->Value().ToString()));
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
              "checked/unchecked.");
    EXPECT_EQ(lines[1],
              "<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> arrow keys, "
              "<control>Page Up</control> and <control> Page Down</control> move the selection.");
    EXPECT_EQ(lines[4],
              "<control>Home</control> key selects the topmost item, <control>End</control> selects the last one.");
}

TEST_F(TreeInputTest, AHeadlessTreeClicked) {
    YTreeControl* tree = Read(
        R"(<treecontrol checkboxes="1" showroot="0"><item><item text="A"><item text="A1"/></item><item text="B"/></item></treecontrol>)");
    TreeEvents events(*tree);
    Repaint(window);
    // A1 is in column 2, so its box starts at 4 + 28 = 32 and this click lands 2 pixels inside it.
    Inject(window, InputEvent::kLeftDown, kX0 + 14 + 14 + 2, RowY(tree, 1));  // A1's box
    Inject(window, InputEvent::kLeftUp, kX0 + 14 + 14 + 2, RowY(tree, 1));
    EXPECT_EQ(tree->Root()->children[0]->children[0]->CheckState(), 1);
    Inject(window, InputEvent::kLeftDown, 120, RowY(tree, 2));  // B's caption
    Inject(window, InputEvent::kLeftUp, 120, RowY(tree, 2));
    EXPECT_EQ(Text(tree->Current()), "B");
    // A is closed last, because RowY(tree, 1) and RowY(tree, 2) above need A1 to be visible.
    Inject(window, InputEvent::kLeftDown, kX0 + 6, RowY(tree, 0));  // A's expand box
    Inject(window, InputEvent::kLeftUp, kX0 + 6, RowY(tree, 0));
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B"}));
    RunPosted();
    EXPECT_EQ(events.checked.size(), 1u);
    // The check-box click adds no selection event.
    EXPECT_EQ(events.selections, 2);  // the caption click and the toggle
    EXPECT_EQ(events.opened.size(), 1u);
}

}  // namespace
