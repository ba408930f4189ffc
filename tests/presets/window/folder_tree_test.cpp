// The presets window's folder tree: the tree view over folder items, folder captions and the
// rebuild, and presets dragged from the window's list onto folders.

#include "presets/window/folder_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/text/text_filter.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/input_event.h"
#include "tests/gui/widgets/tree_test_util.h"
#include "tests/presets/box_recorder.h"
#include "tests/presets/preset_doubles.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_attribute.h"

using namespace veltrane;

using presettest::AddFolder;
using presettest::AddPreset;
using presettest::Attr;
using presettest::CaptionPlainText;
using Strings = std::vector<std::string>;

namespace {

/// The window's side of the tree: a manager and the preset being dragged.
class WindowDouble : public PresetFolderTreeWindow {
public:
    // Keeps only a reference, so the manager must outlive this object.
    explicit WindowDouble(YPresetManager& m) : manager(m) {}
    YPresetManager& FolderTreeManager() override { return manager; }
    // Writes through the real manager, so a drop changes the file on disk. The false result does
    // not ask the tree for a reload: after successful drops the reload count is still 0.
    bool SavePresets() override {
        manager.WritePresetFile();
        return false;
    }
    // Records which control the tree passed on as the source of the drag, then answers with
    // whatever preset the test has put in dragged, without looking at any list selection.
    YXmlNode* DraggedPreset(const YControl* source) override {
        sources.push_back(source);
        return dragged;
    }
    void DocumentReloaded() override { ++reloads; }

    YPresetManager& manager;
    // Not owned: it points into the manager's document, and a test sets it anew before each drop.
    YXmlNode* dragged = nullptr;
    std::vector<const YControl*> sources;
    int32_t reloads = 0;
};

class FolderTreeTest : public presettest::BoxRecorderTest {
protected:
    // The window gets a pointer to style, a member of this fixture. The exchange sets the global
    // flag to 0 for the test and hands back its former value, so that the destructor can restore
    // it.
    FolderTreeTest() {
        window = MakeWindow(300, 200);
        window->SetStyle(&style);
        secret = GlobalGuiSettings().secretFeatures.exchange(0);
    }
    // The inherited root is reset here, while style still exists. Left to the base class, that
    // would happen after this class's members are gone, with the window still pointing to style.
    ~FolderTreeTest() override {
        root.reset();
        GlobalGuiSettings().secretFeatures = secret;
    }

    /// A tree over the document, laid out over the window (200 x 100 at 0, 0).
    PresetFolderTree* Make(YXmlNode& document, bool autoOpen = false) {
        auto* tree = new PresetFolderTree(window, "tree");
        // The folders are built before the tree is arranged, and the size is set before that too,
        // so that the rows are laid out for the final rectangle. RowPoint depends on this, because
        // it reads ClientRect and the scroll position.
        tree->RebuildFolders(document, autoOpen);
        tree->SetPosition(0, 0);
        tree->SetSize(200, 100);
        tree->ArrangeTree();
        return tree;
    }
    // Lists just the rows on show, so a folder inside a closed one is missing. That lets the tests
    // read the open state from the names. The first entry is "" for the root, which has no name of
    // its own here.
    static Strings RowNames(const PresetFolderTree& tree) {
        Strings names;
        for (const YTreeItem* item : tree.Rows())
            names.push_back(ToNative(static_cast<const PresetFolderItem*>(item)->name));
        return names;
    }
    // Takes null because Current() is null in a tree without items; a failed check then prints
    // "(null)" instead of crashing.
    static std::string Name(const YTreeItem* item) {
        return item != nullptr ? ToNative(static_cast<const PresetFolderItem*>(item)->name) : "(null)";
    }
    static std::string Caption(const PresetFolderItem* item) { return CaptionPlainText(item->RowCaption()); }
    // Uses at(), so a wrong index throws and fails the test instead of reading past the children.
    static PresetFolderItem* Child(PresetFolderItem* item, size_t i) {
        return static_cast<PresetFolderItem*>(item->children.at(i));
    }
    static bool Send(YControl* tree, int32_t kind, int32_t x, int32_t y, int32_t key = 0) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.key = key;
        return tree->OnEvent(e);
    }
    // Gives the middle of a row in window coordinates, with scrolling taken off. With a rowHeight
    // of 16 and no scrolling, row 2 lies at top + 32 + 8. The row need not exist: one past the
    // last gives a point below the tree's rows, which the drop tests use. The x of 100 is half the
    // tree's width.
    static YPixelPoint RowPoint(const PresetFolderTree* tree, int32_t row) {
        return {100, tree->ClientRect().top + row * tree->rowHeight + tree->rowHeight / 2 - tree->scrollBar->position};
    }
    /// "name=value " for every attribute in order.
    static std::string Attributes(const YXmlNode& node) {
        // Keeps the stored order and puts a space after every pair, the last one included, so
        // expected strings end with a space.
        std::string out;
        for (const YXmlAttribute* a = node.Attributes().First(); a != nullptr; a = a->next)
            out += ToNative(YString(a->name.Name())) + "=" + ToNative(a->value.ToString()) + " ";
        return out;
    }
    // Selection events are posted, not sent at once, so a count of them means something only after
    // the queue has run.
    static void RunPosted() { GlobalEventQueue().ExecutePending(); }

    treetest::TreeStyle style;
    YControl* window = nullptr;
    // The flag's value from before the test, written back by the destructor.
    int32_t secret = 0;
};

// ---- the tree view over folder items ----

TEST_F(FolderTreeTest, DefaultsNewItemsRowsAndTheExpandBox) {
    auto* tree = new PresetFolderTree(window, "tree");
    EXPECT_EQ(tree->Root(), nullptr);
    EXPECT_EQ(tree->Current(), nullptr);
    EXPECT_EQ(tree->treeFlags, YTreeControlBase::kOwnsRoot | YTreeControlBase::kShowRoot | YTreeControlBase::kCloseOthers);
    EXPECT_EQ(tree->drawLines, 1);
    EXPECT_EQ(tree->leftMargin, 2);
    EXPECT_EQ(tree->indent, 14);
    EXPECT_EQ(tree->lineOffset, 5);
    EXPECT_EQ(tree->lineGap, 2);
    EXPECT_EQ(tree->expandBoxSize, 9);
    EXPECT_FALSE(tree->itemChecks);
    EXPECT_EQ(tree->Window(), nullptr);
    EXPECT_EQ(PresetFolderItem().flags, 0x34);

    YXmlNode doc(YString("Setpresets"));
    AddFolder(doc, "B");
    AddFolder(doc, "a");
    tree = Make(doc);
    // Folders are sorted by name without regard to case: a comes before B, although B was added
    // first and has the lower character code.
    EXPECT_EQ(RowNames(*tree), (Strings{"", "a", "B"}));
    EXPECT_EQ(tree->Root()->flags, 0x34);
    EXPECT_EQ(tree->Root()->folder, &doc);
    EXPECT_EQ(tree->Current(), tree->Root());
    // The root's expand box (row 0, column 0 with the root shown) closes it: one row.
    const YPixelRect row{2, 0, 197, tree->rowHeight - 1};
    const auto geometry = tree->GetRowGeometry(*tree->Root(), row);
    // The x comes from the tree's own geometry and the y from RowPoint. The same point works for
    // both clicks, because row 0 stays where it is when its children disappear.
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, geometry.lineX, RowPoint(tree, 0).y));
    EXPECT_EQ(RowNames(*tree), (Strings{""}));
    // Closing kept the folder items (they were built with the tree, not loaded on opening).
    ASSERT_EQ(tree->Root()->children.size(), 2u);
    EXPECT_TRUE(Send(tree, InputEvent::kLeftDown, geometry.lineX, RowPoint(tree, 0).y));
    EXPECT_EQ(RowNames(*tree), (Strings{"", "a", "B"}));
}

TEST_F(FolderTreeTest, ARebuildKeepsCurrentMarksAndAFolderByPath) {
    YXmlNode doc(YString("x"));
    YXmlNode* first = AddFolder(doc, "Same");
    AddFolder(*first, "A");
    YXmlNode* second = AddFolder(doc, "Same");
    YXmlNode* b = AddFolder(*second, "B");
    YXmlNode* gone = AddFolder(doc, "Gone");
    AddFolder(*gone, "Inner");
    PresetFolderTree* tree = Make(doc);
    PresetFolderItem* old = tree->Root();
    ASSERT_EQ(old->children.size(), 3u);  // Gone, Same, Same (equal names in document order)
    // Closes the first Same only. Removing Gone shifts both Same folders down by one index, so a
    // match by index would give the closed state to the second one. A match by path keeps it on
    // the first.
    Child(old, 1)->SetFlag(YTreeItem::kOpen, false);
    // Set directly instead of through SelectRow, to put the current item inside the folder that is
    // about to vanish.
    tree->current = Child(Child(old, 0), 0);           // Gone/Inner
    PresetFolderItem* kept = Child(Child(old, 2), 0);  // the second Same's B

    doc.RemoveChild(gone, false);  // as a write that dissolved a folder
    // The argument is an item of the old tree; after the call kept has to stand for the same
    // element, b, in the new one.
    PresetFolderItem* fresh = tree->RebuildKeepingView(doc, kept);
    EXPECT_EQ(tree->Root(), fresh);
    EXPECT_EQ(tree->Current(), fresh);  // Gone/Inner is gone, and so is Gone: the root
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->folder, b);  // told apart from the first Same by order
    ASSERT_EQ(fresh->children.size(), 2u);
    EXPECT_FALSE(Child(fresh, 0)->IsOpen());
    EXPECT_TRUE(Child(fresh, 1)->IsOpen());
    EXPECT_EQ(RowNames(*tree), (Strings{"", "Same", "Same", "B"}));
}

// With the root there are eight rows, so row 6 is f and row 7 is g. A page down has just one row
// left to go and must stop at g instead of running past the end. Down on the last row leaves the
// current item alone but still counts as handled.
TEST_F(FolderTreeTest, PageDownAtTheSecondToLastRowAndDownAtTheLast) {
    YXmlNode doc(YString("Setpresets"));
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) AddFolder(doc, name);
    PresetFolderTree* tree = Make(doc);
    ASSERT_EQ(tree->RowCount(), 8);
    tree->SelectRow(6, false);
    EXPECT_TRUE(Send(tree, InputEvent::kKeyDown, 0, 0, VKey::kPageDown));
    EXPECT_EQ(Name(tree->Current()), "g");
    EXPECT_TRUE(Send(tree, InputEvent::kKeyDown, 0, 0, VKey::kDown));
    EXPECT_EQ(Name(tree->Current()), "g");
}

TEST_F(FolderTreeTest, CheckStateTwoKeptThenToggledToZero) {
    YXmlNode doc(YString("Setpresets"));
    AddFolder(doc, "A");
    PresetFolderTree* tree = Make(doc);
    tree->itemChecks = true;
    YXmlNode state;
    YXmlNode* a = state.AddChild(YString("item"));
    a->SetAttribute(YHashedName::FromLiteral("id"), presettest::Text("a"));  // case ignored
    a->SetAttribute(YHashedName::FromLiteral("check"), presettest::Text("2"));
    // The state node itself stands for the root, and its "item" children for the folders below, so
    // this attribute opens the root.
    state.SetAttribute(YHashedName::FromLiteral("open"), presettest::Text("1"));
    tree->LoadState(state);
    PresetFolderItem* item = Child(tree->Root(), 0);
    EXPECT_EQ(item->CheckState(), 2);
    // State 2 toggles to 0, as a checked item would, and not to 1.
    tree->ToggleCheck(item);
    EXPECT_EQ(item->CheckState(), 0);
}

TEST_F(FolderTreeTest, RemoveChildAtKeepsLinksAndRefusesTheCount) {
    YXmlNode doc(YString("Setpresets"));
    for (const char* name : {"a", "b", "c"}) AddFolder(doc, name);
    // Built without a tree or a window, so the root lives on the stack and the test itself has to
    // destroy the children at the end.
    PresetFolderItem root;
    root.Build(doc);
    try {
        // Three children have the indices 0 to 2, so 3 is the first one refused. The try block is
        // there to compare the message; the call with -1 checks the exception type alone. Both
        // must leave all three children in place.
        root.RemoveChildAt(3, false, true);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(ToNative(e.Message()), "Index out of range.");
    }
    EXPECT_THROW(root.RemoveChildAt(-1, false, false), YException);
    ASSERT_EQ(root.children.size(), 3u);
    root.RemoveChildAt(1, false, true);
    ASSERT_EQ(root.children.size(), 2u);
    // Taking out b has to join a and c in both directions. The vector is expected to shrink too:
    // its capacity drops to 2.
    EXPECT_EQ(root.children[0]->next, root.children[1]);
    EXPECT_EQ(root.children[1]->previous, root.children[0]);
    EXPECT_EQ(root.children.capacity(), 2u);
    root.DestroyChildren();
    EXPECT_TRUE(root.children.empty());
}

TEST_F(FolderTreeTest, SavedStateKeysOnNamesWithCheckOpenIdInOrder) {
    YXmlNode doc(YString("Setpresets"));
    YXmlNode* a = AddFolder(doc, "A");
    AddFolder(*a, "B");
    AddPreset(*a, "p");
    PresetFolderTree* tree = Make(doc);
    tree->itemChecks = true;
    // The caption of A now reads "A (1)". The saved id must still be the plain name, or a state
    // would stop matching as soon as a preset is added or removed.
    PresetFolderTree::UpdateFolderCaptions(tree->Root(), nullptr);  // captions with counts
    PresetFolderItem* itemA = Child(tree->Root(), 0);
    PresetFolderItem* itemB = Child(itemA, 0);
    itemA->SetCheckState(1);
    tree->SelectRow(tree->RowOf(itemB), false);
    YXmlNode state;
    tree->SaveState(state);
    YXmlNode* savedA = state.FindSubItem(YString("item"));
    ASSERT_NE(savedA, nullptr);
    EXPECT_EQ(Attributes(*savedA), "check=1 open=1 id=A ");
    YXmlNode* path = state.FindSubItem(YString("selected"));
    ASSERT_NE(path, nullptr);
    Strings ids;
    // The steps lead from the top level down to the selected folder. The root is not one of them,
    // so selecting B below A gives two steps.
    for (YXmlNode* step = path->FirstChild(); step != nullptr; step = step->NextSibling())
        ids.push_back(Attr(*step, "id"));
    EXPECT_EQ(ids, (Strings{"A", "B"}));

    // A saved path whose second step no longer exists selects the first.
    Child(itemA, 0)->name = YString("gone");
    itemA->RemoveChildAt(0, false, false);
    // The children were changed behind the tree's back, so the rows have to be refreshed before
    // SelectRow uses them.
    tree->Actualise();
    // Moves the selection to the root first; otherwise A being current afterwards would not prove
    // that LoadState selected it.
    tree->SelectRow(0, false);
    tree->LoadState(state);
    EXPECT_EQ(Name(tree->Current()), "A");
}

// Building with autoOpen leaves the top-level folders closed, so A1 is hidden from the start. The
// state then asks for A to be open, but with auto open set the tree closes the top level again
// after the load, and the rows come out unchanged.
TEST_F(FolderTreeTest, AutoOpenClosesTheTopLevelAfterALoad) {
    YXmlNode doc(YString("Setpresets"));
    AddFolder(*AddFolder(doc, "A"), "A1");
    PresetFolderTree* tree = Make(doc, true);
    EXPECT_EQ(RowNames(*tree), (Strings{"", "A"}));
    tree->SetAutoOpen(true);
    YXmlNode state;
    state.SetAttribute(YHashedName::FromLiteral("open"), presettest::Text("1"));
    YXmlNode* a = state.AddChild(YString("item"));
    a->SetAttribute(YHashedName::FromLiteral("id"), presettest::Text("A"));
    a->SetAttribute(YHashedName::FromLiteral("open"), presettest::Text("1"));
    tree->LoadState(state);
    EXPECT_EQ(RowNames(*tree), (Strings{"", "A"}));
}

TEST_F(FolderTreeTest, OpenAllAndCloseAllKeepTheRootOpen) {
    YXmlNode doc(YString("Setpresets"));
    YXmlNode* a = AddFolder(doc, "A");
    AddFolder(*AddFolder(*a, "A1"), "A11");
    AddFolder(doc, "B");
    PresetFolderTree* tree = Make(doc, true);
    EXPECT_EQ(RowNames(*tree), (Strings{"", "A", "B"}));
    tree->OpenAllFolders();
    EXPECT_EQ(RowNames(*tree), (Strings{"", "A", "A1", "A11", "B"}));
    // Closes the root by hand, so that the next check shows CloseAllFolders opening it again and
    // not merely leaving it open.
    tree->Root()->SetFlag(YTreeItem::kOpen, false);
    tree->CloseAllFolders();
    EXPECT_EQ(RowNames(*tree), (Strings{"", "A", "B"}));
    // Reopening a top-level folder shows its subtree as it was.
    tree->ToggleOpen(Child(tree->Root(), 0));
    EXPECT_EQ(RowNames(*tree), (Strings{"", "A", "A1", "A11", "B"}));
}

// ---- captions and rebuild ----

TEST_F(FolderTreeTest, CaptionsCountPresetsAndLeaveOutTheRandomizerAtTheRoot) {
    // Overrides the 0 set by the fixture; the fixture's destructor puts the former value back.
    GlobalGuiSettings().secretFeatures = 1;
    YXmlNode doc(YString("Setpresets"));
    for (const char* name : {"a", "b", "c"}) AddPreset(doc, name);
    YXmlNode* randomizer = AddFolder(doc, "Randomizer");
    for (int i = 0; i < 10; ++i) AddPreset(*randomizer, "r");
    AddPreset(*AddFolder(doc, "Randomizer Multi"), "m");
    YXmlNode* pads = AddFolder(doc, "<b>Pads</b> & co");
    AddPreset(*pads, "p");
    PresetFolderTree* tree = Make(doc);
    PresetFolderTree::UpdateFolderCaptions(tree->Root(), nullptr);
    PresetFolderItem* root = tree->Root();
    // The total of 4 is the three presets at the root plus the one in Pads. The ten in Randomizer
    // and the one in Randomizer Multi are left out here, yet those two folders show their own
    // counts below.
    EXPECT_EQ(Caption(root), "Root (4)");
    // Children sorted by name: the folder with the tags first; its name shows as written.
    EXPECT_EQ(Caption(Child(root, 0)), "<b>Pads</b> & co (1)");
    EXPECT_EQ(Caption(Child(root, 1)), "Randomizer (10)");
    EXPECT_EQ(Caption(Child(root, 2)), "Randomizer Multi (1)");
    EXPECT_NE(root->RowCaption().Get()->textLayout & 0x10, 0);

    YXmlNode twelve(YString("Setpresets"));
    for (int i = 0; i < 10; ++i) AddPreset(twelve, "pad");
    AddPreset(twelve, "Lead one");
    // The name x does not match the search, but the info text does. Together with "Lead one",
    // matched without regard to case, that makes 2 of 12: ten pads, one lead and this preset.
    AddPreset(*AddFolder(twelve, "F"), "x")->SetAttribute(YHashedName::FromLiteral("info"), presettest::Text("a lead"));
    PresetFolderTree* searched = Make(twelve);
    TextFilter filter;
    filter.SetText(YString("lead"));
    // With a filter a caption gives matches and total; with a null filter, as in the call above,
    // it gives the total alone.
    PresetFolderTree::UpdateFolderCaptions(searched->Root(), &filter);
    EXPECT_EQ(Caption(searched->Root()), "Root (2 of 12)");
    EXPECT_EQ(Caption(Child(searched->Root(), 0)), "F (1 of 1)");
    // The mark-up itself: the counts faded and in italics, the label escaped.
    EXPECT_EQ(veltrane::test::Ascii(searched->Root()->RowMarkup()), "<p singleline=1>Root <alpha value=210><i>(2 of 12)");
    EXPECT_EQ(veltrane::test::Ascii(Child(root, 0)->RowMarkup()),
              "<p singleline=1>&lt;b&gt;Pads&lt;/b&gt; &amp; co <alpha value=210><i>(1)");
    // Counted again with the same counts, a folder keeps its caption; new counts make a new one,
    // and the counts before come back with their caption.
    const YCaptionContent* kept = Child(searched->Root(), 0)->RowCaption().Get();
    PresetFolderTree::UpdateFolderCaptions(searched->Root(), &filter);
    EXPECT_EQ(Child(searched->Root(), 0)->RowCaption().Get(), kept);
    // Switches to plain counts and back. The address comparison after it then shows that the
    // earlier caption object itself is reused, and not an equal one made again.
    PresetFolderTree::UpdateFolderCaptions(searched->Root(), nullptr);
    EXPECT_EQ(Caption(Child(searched->Root(), 0)), "F (1)");
    PresetFolderTree::UpdateFolderCaptions(searched->Root(), &filter);
    EXPECT_EQ(Child(searched->Root(), 0)->RowCaption().Get(), kept);
    EXPECT_EQ(Caption(Child(searched->Root(), 0)), "F (1 of 1)");
    // A search without matches still gives a caption, with 0 as the first number, instead of
    // falling back to the plain count.
    filter.SetText(YString("zzz"));
    PresetFolderTree::UpdateFolderCaptions(searched->Root(), &filter);
    EXPECT_EQ(Caption(Child(searched->Root(), 0)), "F (0 of 1)");
    PresetFolderTree::UpdateFolderCaptions(searched->Root(), nullptr);
    EXPECT_EQ(Caption(Child(searched->Root(), 0)), "F (1)");
    // Items are found by the identity of their element: the document node gives the root item, and
    // a node from another document gives null even though its content is similar.
    EXPECT_EQ(searched->Root()->FindByElement(&twelve), searched->Root());
    EXPECT_EQ(searched->Root()->FindByElement(twelve.FindSubItem(YString("Directory"))), Child(searched->Root(), 0));
    EXPECT_EQ(searched->Root()->FindByElement(&doc), nullptr);
}

TEST_F(FolderTreeTest, RebuildMakesTheRootCurrent) {
    YXmlNode doc(YString("Setpresets"));
    YXmlNode* a = AddFolder(doc, "A");
    AddFolder(*a, "A1");
    AddFolder(doc, "B");
    PresetFolderTree* tree = Make(doc);
    // The rows are the root, A, A1 and B, so index 2 is A1, a folder that goes away together with
    // A.
    tree->SelectRow(2, true);
    EXPECT_EQ(Name(tree->Current()), "A1");
    doc.RemoveChild(a, false);
    // Unlike RebuildKeepingView, this call does not carry the current folder over: the new root
    // becomes current.
    PresetFolderItem* fresh = tree->RebuildFolders(doc, true);
    EXPECT_EQ(tree->Root(), fresh);
    EXPECT_EQ(tree->Current(), fresh);
    EXPECT_EQ(RowNames(*tree), (Strings{"", "B"}));
    // Both pointers and the row list have to be emptied together, or the tree would refer to items
    // that it no longer holds.
    tree->ClearItems();
    EXPECT_EQ(tree->Root(), nullptr);
    EXPECT_EQ(tree->Current(), nullptr);
    EXPECT_EQ(tree->RowCount(), 0);
}

// ---- dragging presets onto folders ----

class FolderDropTest : public FolderTreeTest {
protected:
    FolderDropTest() {
        // Without a bound fixture the tree stays null, so every test of this class must check
        // bound and skip before it touches the tree.
        if (!fixture.bound) return;
        pads = AddFolder(file, "Pads");
        AddPreset(*pads, "Warm");
        AddPreset(file, "Lead");
        AddPreset(file, "Bass");
        // Writes the file first and then loads it through the manager, so the document in memory
        // and the file on disk start out equal. The tree is built over the loaded document, not
        // over file.
        fixture.WriteFile(file);
        fixture.manager.LoadPresets();
        tree = Make(fixture.manager.presetTree);
        tree->SetWindow(&windowDouble);
    }
    // The document that the tree shows and drops change. Pointers into it do not survive a reload,
    // so the tests look nodes up again.
    YXmlNode& Doc() { return fixture.manager.presetTree; }
    /// The "name"s of the folder element's presets in order.
    static Strings PresetNames(const YXmlNode& folder) {
        Strings names;
        for (const YXmlNode* n = folder.FirstChild(); n != nullptr; n = n->NextSibling()) {
            if (ToNative(n->Name()) == "preset") names.push_back(Attr(*n, "name"));
        }
        return names;
    }
    /// The presets file as it is on disk.
    Strings FileRootPresets() {
        // Reads into a new document on each call, so the result shows what was really written and
        // not what the manager holds in memory.
        YXmlNode read;
        read.LoadFile(YString(fixture.UserPath().c_str()));
        return PresetNames(read);
    }
    YXmlNode* PresetNamed(const char* name) {
        // Looks at the top level only: a preset that has moved into a folder is no longer found
        // and gives null.
        for (YXmlNode* n = Doc().FirstChild(); n != nullptr; n = n->NextSibling()) {
            if (Attr(*n, "name") == name) return n;
        }
        return nullptr;
    }

    // Declared before windowDouble, which binds a reference to its manager and is therefore
    // destroyed first.
    presettest::ManagerFixture fixture;
    WindowDouble windowDouble{fixture.manager};
    YXmlNode file{YString("x")};
    // A folder of file, the source document, and not of the one the tree shows. Tests that need
    // the shown folder find it through Doc().
    YXmlNode* pads = nullptr;
    PresetFolderTree* tree = nullptr;
    YString type{PresetDragType()};
    YString otherType{"file"};
};

TEST_F(FolderDropTest, HoveringMovesTheCurrentFolderWithoutSelectionChanged) {
    if (!fixture.bound) GTEST_SKIP() << "needs VELTRANE_ROOT";
    // Attached before the first hover, so that no selection event can go uncounted.
    treetest::TreeEvents events(*tree);
    ASSERT_EQ(RowNames(*tree), (Strings{"", "Pads"}));
    // A drag of another type is refused and leaves the current folder alone, although the point
    // lies on a valid row.
    EXPECT_FALSE(tree->DragOver(window, &otherType, RowPoint(tree, 1)));
    EXPECT_EQ(tree->Current(), tree->Root());
    EXPECT_FALSE(tree->DragOver(window, &type, RowPoint(tree, 2)));  // below the last row
    EXPECT_TRUE(tree->DragOver(window, &type, RowPoint(tree, 1)));
    EXPECT_EQ(Name(tree->Current()), "Pads");
    // An event posted by the hover would still be waiting here; without running the queue the
    // count of 0 would prove nothing.
    RunPosted();
    EXPECT_EQ(events.selections, 0);
    // The list's end of drag puts the shown folder back, again without an event.
    tree->RestoreShownFolder(tree->Root());
    EXPECT_EQ(tree->Current(), tree->Root());
    RunPosted();
    EXPECT_EQ(events.selections, 0);
}

TEST_F(FolderDropTest, DropMovesTheDraggedPresetAndWrites) {
    if (!fixture.bound) GTEST_SKIP() << "needs VELTRANE_ROOT";
    // Dropped on its own folder: it moves to the end, and the file says so.
    windowDouble.dragged = PresetNamed("Lead");
    // Row 0 is the root, which already holds the preset. The order Lead, Bass becomes Bass, Lead,
    // since a move takes the preset out and adds it at the end.
    EXPECT_TRUE(tree->Drop(window, &type, RowPoint(tree, 0)));
    EXPECT_EQ(windowDouble.sources, (std::vector<const YControl*>{window}));
    EXPECT_EQ(PresetNames(Doc()), (Strings{"Bass", "Lead"}));
    EXPECT_EQ(FileRootPresets(), (Strings{"Bass", "Lead"}));
    // The dragged row's preset moves into the folder, whatever row the list has selected.
    windowDouble.dragged = PresetNamed("Bass");
    EXPECT_TRUE(tree->Drop(window, &type, RowPoint(tree, 1)));
    EXPECT_EQ(PresetNames(Doc()), (Strings{"Lead"}));
    // Bass goes behind Warm, the preset that was in the folder before.
    EXPECT_EQ(PresetNames(*Doc().FindSubItem(YString("Directory"))), (Strings{"Warm", "Bass"}));
    EXPECT_EQ(FileRootPresets(), (Strings{"Lead"}));
    // Below the last row nothing moves.
    windowDouble.dragged = PresetNamed("Lead");
    EXPECT_FALSE(tree->Drop(window, &type, RowPoint(tree, 2)));
    EXPECT_EQ(PresetNames(Doc()), (Strings{"Lead"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(windowDouble.reloads, 0);
}

TEST_F(FolderDropTest, AFailedWriteShowsTheErrorAndReloadsTheDocument) {
    if (!fixture.bound) GTEST_SKIP() << "needs VELTRANE_ROOT";
    // The write goes to a folder's path and fails; the reload reads the user file.
    const std::string blocked = fixture.UserPath() + ".blocked";
    // A folder stands where the file should go, so it cannot be written. The nested folder keeps
    // it from being empty, so a plain remove cannot clear it out of the way either.
    std::filesystem::create_directories(blocked + "/inside");
    fixture.manager.presetFilePath = YString(blocked.c_str());
    windowDouble.dragged = PresetNamed("Lead");
    // Drop answers true even though the write fails: the preset was accepted, and the error is
    // told through the box and the reload.
    EXPECT_TRUE(tree->Drop(window, &type, RowPoint(tree, 1)));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(windowDouble.reloads, 1);
    // The user file was never touched, so the reload undoes the move: Lead is back in first place
    // and the folder holds Warm alone.
    EXPECT_EQ(PresetNames(Doc()), (Strings{"Lead", "Bass"}));
    EXPECT_EQ(PresetNames(*Doc().FindSubItem(YString("Directory"))), (Strings{"Warm"}));
    std::filesystem::remove_all(blocked);
}

}  // namespace
