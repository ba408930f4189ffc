#include "gui/dialogs/tree_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/style/textured_style.h"
#include "tests/gui/style/solid_package.h"
#include "tests/gui/widgets/tree_test_util.h"

using namespace veltrane;

using treetest::TreeEvents;
using Strings = std::vector<std::string>;

namespace {

/// What a lazily loading item reads its children from.
struct Shape {
    std::string name;
    std::vector<Shape> children;
};

/// An item that loads its children from a shape and counts every load.
class LazyItem : public YTreeItem {
public:
    LazyItem(const Shape& shape, int* loads, Strings* order = nullptr) : shape_(shape), loads_(loads), order_(order) {
        loadMarks = 0;
        SetFlag(kOpen, false);
        SetText(YString::FromLatin1(shape.name));
    }
    void LoadChildren() {
        ++*loads_;
        if (order_ != nullptr) order_->push_back(shape_.name);
        for (const Shape& child : shape_.children) AddChild(std::make_unique<LazyItem>(child, loads_, order_));
    }
    bool IsLeaf() const { return shape_.children.empty(); }
    void GetCaption(YCaptionRef& out, uint8_t) { out = caption; }

private:
    const Shape& shape_;
    int* loads_;
    Strings* order_;
};

using LazyTree = YTreeView<LazyItem>;

// A (A1 (A11), A2), B (B1), C
const Shape kShape{"", {{"A", {{"A1", {{"A11", {}}}}, {"A2", {}}}}, {"B", {{"B1", {}}}}, {"C", {}}}};

class TreeViewTest : public treetest::TreeTest {
protected:
    /// A tree over the shape with a hidden, open root, laid out over the window.
    LazyTree* Make(const Shape& shape = kShape) {
        auto* tree = new LazyTree(window, "tree");
        tree->SetTreeFlag(YTreeControlBase::kShowRoot, false);
        auto* top = new LazyItem(shape, &loads, &loadOrder);
        top->SetFlag(YTreeItem::kOpen, true);
        tree->SetRoot(top);
        tree->SetPosition(0, 0);
        tree->SetSize(200, 100);
        tree->ArrangeTree();
        return tree;
    }
    /// The item named by the path's prefixes: "A11" is A, then A1, then A11.
    YTreeItem* Item(LazyTree* tree, const std::string& name) {
        YTreeItem* item = tree->Root();
        for (size_t length = 1; length <= name.size(); ++length) {
            const int32_t i = YTreeControlBase::FindChildByText(*item, YString::FromLatin1(name.substr(0, length)));
            if (i < 0) return nullptr;
            item = item->children[static_cast<size_t>(i)];
        }
        return item;
    }
    static bool Key(LazyTree* tree, int32_t key) {
        InputEvent e;
        e.kind = InputEvent::kKeyDown;
        e.key = key;
        return tree->OnEvent(e);
    }

    int loads = 0;
    Strings loadOrder;  // the names of the items whose children loaded, in order
};

TEST_F(TreeViewTest, ChildrenLoadWhenOpenedAndGoWhenClosedAndClosingAnAncestorMovesTheCurrentItem) {
    LazyTree* tree = Make();
    TreeEvents events(*tree);
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B", "C"}));
    EXPECT_EQ(loads, 1);  // the root only
    EXPECT_EQ(Text(tree->Current()), "A");
    tree->ToggleOpen(Item(tree, "A"));
    tree->ToggleOpen(Item(tree, "A1"));
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "A1", "A11", "A2", "B", "C"}));
    EXPECT_EQ(loads, 3);
    tree->SelectRow(2, true);
    ASSERT_EQ(Text(tree->Current()), "A11");

    YTreeItem* a = Item(tree, "A");
    tree->ToggleOpen(a);
    EXPECT_EQ(tree->Current(), a);
    EXPECT_FALSE(a->HasChildren());
    EXPECT_EQ(a->loadMarks & YTreeItem::kChildrenLoaded, 0);
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "B", "C"}));
    // Reopening loads A's children anew, closed.
    tree->ToggleOpen(a);
    EXPECT_EQ(loads, 4);
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "A1", "A2", "B", "C"}));
    // A leaf shows no open mark and does not toggle.
    tree->ToggleOpen(Item(tree, "C"));
    RunPosted();
    EXPECT_EQ(events.opened.size(), 4u);
    EXPECT_EQ(events.selections, 5);
}

TEST_F(TreeViewTest, OpeningASubtreeLoadsEveryItemBeforeItsChildrenLastChildFirst) {
    // The whole tree opens depth first from the last child, as it always has: the order in which
    // a tree over the disk reads its folders.
    const Shape wide{"", {{"A", {{"A1", {{"A11", {}}, {"A12", {}}}}, {"A2", {}}}}, {"B", {{"B1", {}}}}, {"C", {}}}};
    LazyTree* tree = Make(wide);
    tree->OpenAll(tree->Root(), true, false);
    EXPECT_EQ(loadOrder, (Strings{"", "C", "B", "B1", "A", "A2", "A1", "A12", "A11"}));
    tree->RebuildRows();
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "A1", "A11", "A12", "A2", "B", "B1", "C"}));
}

TEST_F(TreeViewTest, KeysStopAtTheEnds) {
    Shape wide{"", {}};
    for (int i = 0; i < 12; ++i) wide.children.push_back({"n" + std::to_string(i), {}});
    LazyTree* tree = Make(wide);
    ASSERT_EQ(tree->scrollBar->page / tree->rowHeight, 5);
    struct Case {
        int32_t from, key, to;
    };
    const Case cases[] = {
        {0, VKey::kPageUp, 0}, {0, VKey::kPageDown, 5}, {10, VKey::kPageDown, 11}, {2, VKey::kPageUp, 0},
        {4, VKey::kHome, 0},   {4, VKey::kEnd, 11},     {0, VKey::kUp, 0},         {11, VKey::kDown, 11},
    };
    for (const Case& c : cases) {
        tree->SelectRow(c.from, false);
        EXPECT_TRUE(Key(tree, c.key));
        EXPECT_EQ(tree->RowOf(tree->Current()), c.to) << c.from << " key " << c.key;
    }
}

using treetest::Attribute;
using treetest::Saved;

TEST_F(TreeViewTest, StateRoundTrip) {
    LazyTree* first = Make();
    first->ToggleOpen(Item(first, "A"));
    first->SelectRow(2, false);  // A2
    YXmlNode state{YString("tree")};
    EXPECT_TRUE(first->SaveState(state));
    EXPECT_EQ(Attribute(state, "open"), "1");
    EXPECT_EQ(Saved(state), "A:1:- ");

    const int before = loads;
    LazyTree* second = Make();
    second->LoadState(state);
    EXPECT_EQ(RowTexts(*second), (Strings{"A", "A1", "A2", "B", "C"}));
    EXPECT_EQ(Text(second->Current()), "A2");
    EXPECT_EQ(loads - before, 3);  // the root, reset and reloaded, and A: nothing closed was loaded

    // With check boxes a checked closed item is kept with its id; without, nothing closed is.
    second->itemChecks = true;
    second->ToggleCheck(Item(second, "B"));
    YXmlNode checked{YString("tree")};
    second->SaveState(checked);
    EXPECT_EQ(Saved(checked), "A:1:- B:-:1 ");
    second->itemChecks = false;
    YXmlNode plain{YString("tree")};
    second->SaveState(plain);
    EXPECT_EQ(Saved(plain), "A:1:- ");
}

TEST_F(TreeViewTest, RemovingTheCurrentItemMovesToThePreviousSiblingsDeepestItemElseTheParent) {
    LazyTree* tree = Make();
    tree->ToggleOpen(Item(tree, "A"));
    tree->ToggleOpen(Item(tree, "A1"));
    tree->ToggleOpen(Item(tree, "B"));
    TreeEvents events(*tree);
    struct Case {
        const char* current;
        const char* removed;
        const char* next;
    };
    const Case cases[] = {
        {"B1", "B", "A2"},    // the current item inside the removed one
        {"A2", "A2", "A11"},  // A1's deepest last descendant
        {"A1", "A1", "A"},    // no previous sibling: the parent
        {"C", "A", "C"},      // the current item elsewhere stays
    };
    for (const Case& c : cases) {
        YTreeItem* current = Item(tree, c.current);
        ASSERT_NE(current, nullptr) << c.current;
        tree->EnsureVisible(current);
        tree->SelectRow(tree->RowOf(current), false);
        ASSERT_EQ(Text(tree->Current()), c.current);
        tree->RemoveItem(Item(tree, c.removed), true);
        EXPECT_EQ(Text(tree->Current()), c.next) << c.removed;
        EXPECT_GE(tree->RowOf(tree->Current()), 0) << c.removed;
    }
    EXPECT_EQ(RowTexts(*tree), Strings{"C"});
    RunPosted();
    EXPECT_EQ(events.selections, 3);
    LazyItem loose(kShape, &loads);  // not in the tree
    EXPECT_THROW(tree->RemoveItem(&loose, true), YException);
    tree->RemoveItem(tree->Root(), true);
    EXPECT_EQ(tree->Root(), nullptr);
    EXPECT_EQ(tree->Current(), nullptr);
    EXPECT_TRUE(tree->Rows().empty());
    window->Invalidate();
    Repaint(window);
}

TEST_F(TreeViewTest, SingleClickOpensThePathAndClosesOtherBranches) {
    LazyTree* tree = Make();
    tree->SetTreeFlag(YTreeControlBase::kSinglePath, true);
    tree->ToggleOpen(Item(tree, "B"));
    tree->ToggleOpen(Item(tree, "A"));
    ASSERT_EQ(RowTexts(*tree), (Strings{"A", "A1", "A2", "B", "B1", "C"}));
    const int32_t y = tree->ClientRect().top + tree->rowHeight + tree->rowHeight / 2;  // A1's caption
    Inject(window, InputEvent::kLeftDown, 120, y);
    Inject(window, InputEvent::kLeftUp, 120, y);
    EXPECT_EQ(Text(tree->Current()), "A1");
    EXPECT_EQ(RowTexts(*tree), (Strings{"A", "A1", "A11", "A2", "B", "C"}));
    EXPECT_FALSE(Item(tree, "B")->HasChildren());
}

TEST_F(TreeViewTest, SettingARootBeforeLayoutForgetsTheOldCurrentItem) {
    auto* tree = new LazyTree(window, "t");
    auto* first = new LazyItem(kShape, &loads);
    tree->SetRoot(first);
    tree->current = first;
    tree->SetRoot(new LazyItem(kShape, &loads));  // the first root is deleted
    EXPECT_EQ(tree->Current(), nullptr);
    tree->SetPosition(0, 0);
    tree->SetSize(200, 100);
    tree->ArrangeTree();
    EXPECT_EQ(RowTexts(*tree), Strings{""});
}

/// The textured style with one solid colour per part paints the tree.
class TreeViewPaintTest : public styletest::StyleTest, public controltest::GuiFixture {
protected:
    TreeViewPaintTest() { InstallCaption(); }
    ~TreeViewPaintTest() override {
        root.reset();  // the windows go before their style
        SetCaptionFactory(nullptr);
    }
    YTexturedStyle style;
    int loads = 0;
};

TEST_F(TreeViewPaintTest, TheCurrentRowLinesAndOpenMarksArePainted) {
    texturedtest::Load(style, solidtest::SolidPackage());
    YControl* window = MakeWindow(160, 120, YControl::kNoBackground);
    window->SetStyle(&style);
    auto* tree = new LazyTree(window, YString("tree"));
    tree->tabStop = false;
    tree->SetTreeFlag(YTreeControlBase::kShowRoot, false);
    auto* top = new LazyItem(kShape, &loads);
    top->SetFlag(YTreeItem::kOpen, true);
    tree->SetRoot(top);
    tree->SetPosition(10, 10);
    tree->SetSize(120, 90);
    tree->ArrangeTree();
    tree->SelectRow(1, false);  // B
    const int32_t h = tree->rowHeight;
    ASSERT_GE(h, 12);

    YTreeItem* saved = tree->root;
    tree->root = nullptr;
    const YBitmap bare = solidtest::PresentedPicture(*this, *window);
    tree->root = saved;
    const YBitmap shown = solidtest::PresentedPicture(*this, *window);

    const YPixelRect client = tree->ClientRect();
    const YPixelPoint at = tree->WindowPosition();
    const int32_t right = at.x + client.right - 3;  // inside the row, right of any caption
    const uint32_t selector = solidtest::SolidColour("listcontrol", "selector", StateImageSet::kNormal);
    EXPECT_EQ(shown.Pixel(right, at.y + client.top + h + h / 2) & 0xFFFFFFu, selector & 0xFFFFFFu);
    EXPECT_EQ(shown.Pixel(right, at.y + client.top + h / 2) & 0xFFFFFFu,
              bare.Pixel(right, at.y + client.top + h / 2) & 0xFFFFFFu);
    // A's line column: the open mark at A's middle, the line down to B below it.
    const int32_t lineX = at.x + client.left + 2 + 2 + 5;
    const int32_t middleA = at.y + client.top + (h - 1) / 2;
    EXPECT_NE(shown.Pixel(lineX - 2, middleA) & 0xFFFFFFu, bare.Pixel(lineX - 2, middleA) & 0xFFFFFFu);
    const int32_t lineY = at.y + client.top + h - 2;
    EXPECT_NE(shown.Pixel(lineX, lineY) & 0xFFFFFFu, bare.Pixel(lineX, lineY) & 0xFFFFFFu);
    // C, the last row and a leaf: no mark, and the line stops at its middle.
    const int32_t bottomC = at.y + client.top + 3 * h - 1;
    EXPECT_EQ(shown.Pixel(lineX, bottomC) & 0xFFFFFFu, bare.Pixel(lineX, bottomC) & 0xFFFFFFu);
}

}  // namespace
