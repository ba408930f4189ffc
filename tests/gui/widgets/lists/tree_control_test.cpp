/*
 * Checks the tree control's items, visible rows, current item and saved state. Most tests read a
 * tree from an XML definition, act on it through the control's own calls and compare the flattened
 * list of visible row texts with the expected one. Rows leave out whatever lies under a closed
 * item, so the open marks are checked directly on the items where the rows cannot show them.
 * Events are posted rather than sent at once, so a test calls RunPosted before it reads what
 * TreeEvents has gathered. Saved states are XML nodes, either written by SaveState or parsed from
 * text and given to LoadState.
 */
#include "gui/widgets/lists/tree_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/caption/caption.h"
#include "gui/definitions/type_registry.h"
#include "tests/gui/widgets/tree_test_util.h"

using namespace veltrane;

using treetest::TreeEvents;
using Strings = std::vector<std::string>;

namespace {

// Adds nothing to the shared tree fixture; the derived name gives these tests a suite of their
// own.
class TreeModelTest : public treetest::TreeTest {};

// R: A (A1, A2 selected), B (selected; B1). The later "selected" wins.
constexpr const char* kTwoLevels =
    R"(<treecontrol showroot="0"><item text="R"><item text="A"><item text="A1"/><item text="A2" selected="1"/></item>)"
    R"(<item text="B" selected="1"><item text="B1"/></item></item></treecontrol>)";

using treetest::Attribute;
using treetest::Saved;

TEST_F(TreeModelTest, DefaultsOfTheTreeAndOfANewItem) {
    auto& tree = *new YTreeControl(window, "t");
    EXPECT_EQ(tree.Root(), nullptr);
    EXPECT_EQ(tree.Current(), nullptr);
    EXPECT_EQ(tree.drawLines, 1);
    EXPECT_EQ(tree.leftMargin, 2);
    EXPECT_EQ(tree.indent, 14);
    EXPECT_EQ(tree.lineOffset, 5);
    EXPECT_EQ(tree.lineGap, 2);
    EXPECT_EQ(tree.expandBoxSize, 9);
    // kShowRoot is on from the start, which is why the definitions below that want a hidden root
    // have to say showroot="0".
    EXPECT_EQ(tree.treeFlags, YTreeControlBase::kOwnsRoot | YTreeControlBase::kShowRoot | YTreeControlBase::kCloseOthers);
    EXPECT_EQ(tree.itemHeight, 20);
    EXPECT_EQ(tree.ContentType(), YControl::kControl);

    YTreeItem item;
    // 0x34 has bits 2, 4 and 5 set. The two low bits, which hold the check state, are clear, so a
    // new item starts unchecked.
    EXPECT_EQ(item.flags, 0x34);
    EXPECT_EQ(item.CheckState(), 0);
    const auto* caption = dynamic_cast<const YCaption*>(item.caption.Get());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->textLayout & 0x10, 0x10);  // single line
    EXPECT_EQ(caption->alignment, YCaption::kAlignLeft);
    EXPECT_TRUE(caption->Text().IsEmpty());
}

TEST_F(TreeModelTest, AnEmptyDefinitionLeavesAnEmptyRootShownOnlyWithShowRoot) {
    YTreeControl* shown = Read("<treecontrol/>");
    ASSERT_NE(shown->Root(), nullptr);
    EXPECT_FALSE(shown->Root()->HasChildren());
    // The one row is the root itself, whose text is empty; an empty list would mean that no row
    // exists.
    EXPECT_EQ(RowTexts(*shown), Strings{""});
    EXPECT_EQ(shown->Current(), shown->Root());

    // The hidden root gets no row and has no children to show, so there is nothing that could be
    // current.
    YTreeControl* hidden = Read(R"(<treecontrol showroot="0"/>)");
    EXPECT_TRUE(hidden->Rows().empty());
    EXPECT_EQ(hidden->Current(), nullptr);

    // The reader adds the missing root element to the definition.
    YXmlNode element;
    definitiontest::Parse(element, "<treecontrol/>");
    auto& tree = *new YTreeControl(window, "t");
    tree.ReadXml(element);
    ASSERT_NE(element.FirstChild(), nullptr);
    EXPECT_EQ(ToNative(element.FirstChild()->Name()), "item");
}

TEST_F(TreeModelTest, ReadsItemsFullyOpenAndTheLastSelectedBecomesCurrent) {
    YTreeControl* tree = Read(kTwoLevels);
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "A1", "A2", "B", "B1"}));
    EXPECT_EQ(Text(tree->Current()), "B");
    const YTreeItem& a = *tree->Root()->children[0];
    // Levels count from the root at 0 whether or not it is shown: A is at 1 and A2 at 2 although
    // the root has no row here.
    EXPECT_EQ(a.level, 1);
    EXPECT_EQ(a.children[1]->level, 2);
    // The links join siblings, not neighbouring rows: A's next is B, even though A1 and A2 stand
    // between them in the list.
    EXPECT_EQ(a.children[1]->previous, a.children[0]);
    EXPECT_EQ(a.children[0]->next, a.children[1]);
    EXPECT_EQ(a.next, tree->Root()->children[1]);
    EXPECT_EQ(a.flags, 0x34);

    // With the root shown it takes the first row and the others move down one level.
    YTreeControl* rooted = Read(R"(<treecontrol><item text="R"><item text="A"/></item></treecontrol>)");
    EXPECT_EQ(RowTexts(*rooted), (Strings{"R", "A"}));
}

TEST_F(TreeModelTest, ItemAttributesAndTreeAttributes) {
    YTreeControl* tree = Read(
        R"(<treecontrol checkboxes="1" showroot="0"><item><item text="A" check="6" hascheckbox="0" enabled="0" open="0">)"
        R"(<item text="A1"/></item></item></treecontrol>)");
    EXPECT_TRUE(tree->itemChecks);
    const YTreeItem& a = *tree->Root()->children[0];
    EXPECT_EQ(a.CheckState(), 2);  // 6 & 3
    EXPECT_FALSE(a.HasCheckBox());
    EXPECT_FALSE(a.IsEnabled());
    EXPECT_FALSE(a.IsOpen());
    // A was read as closed, so its child A1 exists but has no row.
    EXPECT_EQ(RowTexts(*tree), Strings{"A"});
}

TEST_F(TreeModelTest, OpenZeroClosesOnlyTheRootsChildrenAndReopeningShowsTheSubtreeAsItWas) {
    YTreeControl* tree = Read(
        R"(<treecontrol showroot="0" open="0"><item><item text="A"><item text="A1"><item text="A11"/></item></item>)"
        R"(<item text="B"/></item></treecontrol>)");
    // The tree's open="0" closes A, and that alone hides both A1 and A11.
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B"}));
    tree->ToggleOpen(tree->Root()->children[0]);
    // One toggle brings back two levels, because A1 kept its open mark while it was out of sight
    // under A.
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "A1", "A11", "B"}));

    // The tree's open="1" wins over the item's own open="0", so A1 is visible.
    YTreeControl* all = Read(
        R"(<treecontrol showroot="0" open="1"><item><item text="A" open="0"><item text="A1"/></item></item></treecontrol>)");
    EXPECT_EQ(RowTexts(*all), (Strings{"A", "A1"}));
}

TEST_F(TreeModelTest, ClosingAnAncestorOfTheCurrentItemMakesItCurrentAndPostsBothEvents) {
    YTreeControl* tree = Read(kTwoLevels);
    TreeEvents events(*tree);
    tree->SelectRow(2, false);  // A2
    EXPECT_EQ(Text(tree->Current()), "A2");
    YTreeItem* a = tree->Root()->children[0];
    // Closing A takes away the row of A2, the current item. The closed ancestor becomes current,
    // so that the current item still has a row.
    tree->ToggleOpen(a);
    EXPECT_EQ(tree->Current(), a);
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B", "B1"}));
    RunPosted();
    EXPECT_EQ(events.opened, std::vector<YTreeItem*>{a});
    // The count covers the move to A2 as well as the move to A caused by closing: one selection
    // event arrives in all.
    EXPECT_EQ(events.selections, 1);

    // An item without children does not toggle.
    tree->ToggleOpen(tree->Root()->children[1]->children[0]);
    RunPosted();
    EXPECT_EQ(events.opened.size(), 1u);
}

TEST_F(TreeModelTest, SelectRowChangesOnlyToAnotherValidRow) {
    YTreeControl* tree = Read(kTwoLevels);
    TreeEvents events(*tree);
    // The rows are A, A1, A2, B and B1, numbered 0 to 4. So 3 is the item that is already current,
    // 5 lies past the end and -1 before the start; none of them may post an event.
    tree->SelectRow(3, true);  // B is current already
    tree->SelectRow(5, true);
    tree->SelectRow(-1, true);
    RunPosted();
    EXPECT_EQ(events.selections, 0);
    tree->SelectRow(0, true);
    RunPosted();
    EXPECT_EQ(events.selections, 1);
    EXPECT_EQ(Text(tree->Current()), "A");
}

TEST_F(TreeModelTest, ChecksToggleOnEnabledItemsOnlyAndStatesAboveOneClear) {
    YTreeControl* tree = Read(
        R"(<treecontrol checkboxes="1" showroot="0"><item><item text="A" enabled="0"/><item text="B" check="2"/>)"
        R"(<item text="C"><item text="C1"/></item></item></treecontrol>)");
    TreeEvents events(*tree);
    YTreeItem* a = tree->Root()->children[0];
    YTreeItem* b = tree->Root()->children[1];
    YTreeItem* c = tree->Root()->children[2];
    tree->ToggleCheck(a);
    EXPECT_EQ(a->CheckState(), 0);
    // B starts at 2, and toggling clears any state above 1 to 0 instead of stepping it on; C below
    // goes from 0 to 1.
    tree->ToggleCheck(b);
    EXPECT_EQ(b->CheckState(), 0);
    tree->ToggleCheck(c);
    EXPECT_EQ(c->CheckState(), 1);
    EXPECT_EQ(c->children[0]->CheckState(), 0);  // checks never spread
    RunPosted();
    // A is absent because a refused toggle posts nothing; the other two come in the order of the
    // calls.
    EXPECT_EQ(events.checked, (std::vector<YTreeItem*>{b, c}));
}

TEST_F(TreeModelTest, SubtreeOpeningAndClearing) {
    YTreeControl* tree = Read(
        R"(<treecontrol showroot="0"><item><item text="A" open="0"><item text="A1" open="0"><item text="A11" open="0">)"
        R"(<item text="A111"/></item></item></item><item text="B" check="1"/></item></treecontrol>)");
    YTreeItem* a = tree->Root()->children[0];
    YTreeItem* a1 = a->children[0];
    tree->SetSubtreeOpen(a1, true, true);  // A1's descendants and its ancestors, not A1 itself
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "A1", "B"}));
    // A11 is marked open but has no row yet, because A1 above it is still closed.
    EXPECT_TRUE(a1->children[0]->IsOpen());
    // The mark is set on the item directly, so the tree is brought up to date with Actualise
    // before the rows are compared.
    a1->SetFlag(YTreeItem::kOpen, true);
    tree->Actualise();
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "A1", "A11", "A111", "B"}));
    // A null item stands for the root. The closing goes one level deep: A loses its mark while A1,
    // one level further down, keeps it.
    tree->SetDescendantsOpen(nullptr, false);  // the root's children only
    EXPECT_FALSE(a->IsOpen());
    EXPECT_TRUE(a1->IsOpen());
    tree->SetSubtreeOpen(a1->children[0], false, true);  // closes A111's... and the ancestors
    EXPECT_FALSE(a1->IsOpen());
    tree->ClearItemStates(tree->Root());
    // The call above passed A11 itself, which such a call leaves unchanged, so its mark goes only
    // with ClearItemStates. The clearing starts at the root and covers deeper levels as well as
    // checks: B goes from 1 to 0.
    EXPECT_FALSE(a1->children[0]->IsOpen());
    EXPECT_EQ(tree->Root()->children[1]->CheckState(), 0);
}

TEST_F(TreeModelTest, SavesTheSelectedPathAndOpenAndCheckedItems) {
    YTreeControl* tree = Read(
        R"(<treecontrol checkboxes="1" showroot="0"><item><item text="A"><item text="B" selected="1"/></item>)"
        R"(<item text="C" open="0"><item text="D" check="2"/><item text=""/></item><item text="E" open="0"/></item></treecontrol>)");
    YXmlNode state{YString("tree")};
    // SaveState replaces what the node held instead of adding to it; this leftover child has to be
    // gone afterwards.
    state.AddChild(YString("stale"));
    EXPECT_TRUE(tree->SaveState(state));
    YXmlNode* selected = state.FindSubItem(YString("selected"));
    ASSERT_NE(selected, nullptr);
    // The path holds one element per level from the first level down to the current item, and the
    // hidden root is not part of it.
    ASSERT_EQ(selected->ChildCount(), 2);
    EXPECT_EQ(Attribute(*selected->FirstChild(), "id"), "A");
    EXPECT_EQ(Attribute(*selected->LastChild(), "id"), "B");
    EXPECT_EQ(state.FindSubItem(YString("stale")), nullptr);
    EXPECT_EQ(Attribute(state, "open"), "1");  // the hidden root counts as open
    // B is open (a leaf keeps the mark); C is closed but holds a checked item; the grayed check is
    // saved as 1; E is closed with nothing checked below it.
    EXPECT_EQ(Saved(state), "A:1:-[B:1:- ] C:-:-[D:1:1 ] ");
}

TEST_F(TreeModelTest, ClosedItemsWithoutCheckBoxesAreNotSaved) {
    YTreeControl* tree = Read(
        R"(<treecontrol showroot="0"><item><item text="A" open="0"><item text="A1" check="1"/></item></item></treecontrol>)");
    YXmlNode state{YString("tree")};
    tree->SaveState(state);
    // A1 is checked, but this tree shows no check boxes, so the check does not bring its closed
    // parent into the state the way D did for C in the previous test.
    EXPECT_EQ(Saved(state), "");
}

TEST_F(TreeModelTest, LoadingFindsTheSavedPathIgnoringCaseAndAccentsAndClosesWhatWasNotSaved) {
    YTreeControl* tree = Read(
        R"(<treecontrol checkboxes="1" showroot="0"><item><item text="A"><item text="B"/><item text="X" check="1"/></item>)"
        R"(<item text="C"><item text="D"/></item></item></treecontrol>)");
    TreeEvents events(*tree);
    YXmlNode state;
    // The bytes C3 A4 are an a with umlaut in UTF-8 and have to match A; the lower-case b then has
    // to match B among A's children.
    definitiontest::Parse(state,
                          "<tree open=\"1\"><selected><item id=\"\xC3\xA4\"/><item id=\"b\"/></selected>"
                          "<item id=\"a\" open=\"1\"><item id=\"x\"/></item><item id=\"c\" check=\"3\"/></tree>");
    tree->LoadState(state);
    EXPECT_EQ(Text(tree->Current()), "B");
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B", "X", "C"}));
    YTreeItem* a = tree->Root()->children[0];
    EXPECT_EQ(a->children[1]->CheckState(), 0);  // not saved: unchecked
    // Loading takes the saved value as it stands, here 3, whereas saving wrote a check of 2 as 1.
    EXPECT_EQ(tree->Root()->children[1]->CheckState(), 3);
    // C was open after reading the definition. Its saved entry has no open mark, and that closes
    // it.
    EXPECT_FALSE(tree->Root()->children[1]->IsOpen());
    RunPosted();
    EXPECT_EQ(events.selections, 1);
}

TEST_F(TreeModelTest, APathThatMatchesNothingLeavesTheCurrentItemAndTheStateNodeAlone) {
    YTreeControl* tree = Read(
        R"(<treecontrol showroot="0"><item><item text="A"><item text="A1"/></item><item text="B"/></item></treecontrol>)");
    YXmlNode state;
    definitiontest::Parse(state,
                          R"(<tree open="1"><selected><item id="nothing"/></selected><item id="A" open="1"/></tree>)");
    tree->LoadState(state);
    EXPECT_EQ(Text(tree->Current()), "A");  // the first row, not the hidden root
    // Enter works on that row and does not close the whole tree.
    tree->ToggleOpen(tree->Current());
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B"}));

    // Reading a state without "selected" adds nothing to it.
    YXmlNode bare;
    definitiontest::Parse(bare, R"(<tree open="1"/>)");
    tree->LoadState(bare);
    EXPECT_EQ(bare.ChildCount(), 0);
    // A was closed by the toggle above, and a state that lists no items does not open it again.
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B"}));
}

TEST_F(TreeModelTest, SaveThenLoadRestoresMarksAndSelection) {
    const char* definition =
        R"(<treecontrol checkboxes="1" showroot="0"><item><item text="A"><item text="A1"/><item text="A2"/></item>)"
        R"(<item text="B"><item text="B1"/></item></item></treecontrol>)";
    YTreeControl* first = Read(definition);
    first->ToggleOpen(first->Root()->children[1]);                // close B
    // B1 has no row while B is closed, but toggling works on the item, not on a row. The check
    // also keeps the closed B in the saved state, since a closed item is saved when something
    // below it is checked.
    first->ToggleCheck(first->Root()->children[1]->children[0]);  // check the hidden B1
    first->SelectRow(2, false);                                   // A2
    YXmlNode state{YString("tree")};
    first->SaveState(state);

    YTreeControl* second = Read(definition);
    second->LoadState(state);
    // The definition opens B, so its missing child B1 shows that the closed state came from the
    // saved node.
    EXPECT_EQ(RowTexts(*second), (Strings{"A", "A1", "A2", "B"}));
    EXPECT_EQ(Text(second->Current()), "A2");
    // The check is restored on an item that has no row, so it is read from the item itself.
    EXPECT_EQ(second->Root()->children[1]->children[0]->CheckState(), 1);
}

TEST_F(TreeModelTest, SinglePathStateOpensOnlyThePathToTheSelection) {
    YTreeControl* tree = Read(
        R"(<treecontrol showroot="0"><item><item text="A"><item text="A1"/></item><item text="B"><item text="B1"/></item></item></treecontrol>)");
    // The flag has to be set before LoadState, because it changes which saved open marks are
    // followed.
    tree->SetTreeFlag(YTreeControlBase::kSinglePath, true);
    YXmlNode state;
    definitiontest::Parse(
        state,
        R"(<tree open="1"><selected><item id="B"/><item id="B1"/></selected><item id="A" open="1"/><item id="B" open="1"/></tree>)");
    tree->LoadState(state);
    // The state marks A as open too, yet A1 has no row: only B, which leads to the selected B1, is
    // opened.
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B", "B1"}));
    EXPECT_EQ(Text(tree->Current()), "B1");
}

TEST_F(TreeModelTest, EnsureVisibleOpensHiddenAncestorsOrWaitsForRowHeights) {
    YTreeControl* tree = Read(
        R"(<treecontrol showroot="0"><item><item text="A" open="0"><item text="A1"/></item></item></treecontrol>)");
    YTreeItem* a1 = tree->Root()->children[0]->children[0];
    tree->EnsureVisible(a1);
    EXPECT_TRUE(tree->Root()->children[0]->IsOpen());
    // Row 0 is A, so its first child comes to stand at 1 once A is open.
    EXPECT_EQ(tree->RowOf(a1), 1);
    // Without a row height the item waits for the next rebuild.
    tree->rowHeight = 0;
    tree->EnsureVisible(a1);
    // The wait is kept as the item, not as a row number, so it does not depend on how the rebuild
    // numbers the rows.
    EXPECT_EQ(tree->pendingItem, a1);
    tree->RebuildRows();
    EXPECT_EQ(tree->pendingItem, nullptr);
    tree->ScrollToItem(1);  // rows with a height again
    EXPECT_EQ(tree->pendingItem, nullptr);
}

TEST_F(TreeModelTest, ResetRootForgetsTheOldTree) {
    YTreeControl* tree = Read(kTwoLevels);
    tree->ResetRoot();
    // The tree still has a root, only an empty one. The showroot="0" of the definition outlasts
    // the reset, for a shown root would give one row with an empty text.
    EXPECT_FALSE(tree->Root()->HasChildren());
    EXPECT_EQ(RowTexts(*tree), Strings{});
    EXPECT_EQ(tree->Current(), nullptr);
}

TEST_F(TreeModelTest, FindChildByText) {
    YTreeItem item;
    item.AddChild(std::make_unique<YTreeItem>()).SetText(YString("Alpha"));
    item.AddChild(std::make_unique<YTreeItem>()).SetText(YString("alpha"));
    // Both children match when case is ignored, and the lower index is returned. -1 means no
    // match, which is also the answer for an item without children.
    EXPECT_EQ(YTreeControlBase::FindChildByText(item, YString("ALPHA")), 0);
    EXPECT_EQ(YTreeControlBase::FindChildByText(item, YString("")), -1);
    EXPECT_EQ(YTreeControlBase::FindChildByText(item, YString("beta")), -1);
    YTreeItem leaf;
    EXPECT_EQ(YTreeControlBase::FindChildByText(leaf, YString("Alpha")), -1);
}

TEST_F(TreeModelTest, ManySavedChildrenAreFoundByTheFirstMatch) {
    auto* tree = new YTreeControl(window, "t");
    tree->itemChecks = true;
    tree->ResetRoot();
    for (int i = 0; i < 40; ++i) {
        // The texts 0 to 19 come twice, so items 3 and 23 both read "3" and items 19 and 39 both
        // read "19".
        tree->Root()->AddChild(std::make_unique<YTreeItem>()).SetText(YString::FromInt(i % 20));
    }
    YXmlNode state;
    definitiontest::Parse(state, R"(<tree open="1"><item id="3" check="1"/><item id="19" check="1"/>)"
                                 R"(<item id="7"/><item id="8"/><item id="9"/><item id="10"/><item id="11"/>)"
                                 R"(<item id="12"/><item id="13"/></tree>)");
    tree->LoadState(state);
    // Each saved entry goes to the first item with its text, and the second copy stays unchecked.
    // The entry for 19 stands before that for 7, so saved entries need not follow the order of the
    // items.
    EXPECT_EQ(tree->Root()->children[3]->CheckState(), 1);
    EXPECT_EQ(tree->Root()->children[23]->CheckState(), 0);
    EXPECT_EQ(tree->Root()->children[19]->CheckState(), 1);
    EXPECT_EQ(tree->Root()->children[39]->CheckState(), 0);
}

TEST_F(TreeModelTest, DeepTreesAreDeletedWithoutRecursion) {
    auto root = std::make_unique<YTreeItem>();
    YTreeItem* tip = root.get();
    // AddChild takes over the new item and returns a reference to it, so each round hangs the next
    // item below the last one: a single chain with one child per level.
    for (int i = 0; i < 200000; ++i) tip = &tip->AddChild(std::make_unique<YTreeItem>());
    EXPECT_EQ(tip->level, 200000);
    // A destructor that called itself for each child would nest 200000 levels deep here and could
    // exhaust the stack. No expectation follows, as getting past this line is the check.
    root.reset();
}

}  // namespace

namespace {

TEST_F(TreeModelTest, TheTreeControlTypeBuildsATreeFromItsElement) {
    YXmlNode element;
    definitiontest::Parse(element,
                          R"(<treecontrol showroot="0"><item><item text="A"/><item text="B"/></item></treecontrol>)");
    ControlCreator* creator = EnsureTypeRegistry().Find(element);
    ASSERT_NE(creator, nullptr);
    creator->Create(*window, element, false);
    // The new control is fetched from the window as its last child, and the cast confirms that the
    // creator found for the element built a tree control.
    auto* tree = dynamic_cast<YTreeControl*>(window->Children().back());
    ASSERT_NE(tree, nullptr);
    Place(tree);
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B"}));
}

}  // namespace
