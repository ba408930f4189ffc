// The presets window on headless windows: what it builds for a document, and the list's refresh
// (duplicate names, search, favourites, buttons, moves by dragging rows).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "graphics/font/font_library.h"
#include "gui/control/repaint_strategy.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/gpu_settings.h"
#include "presets/preset_file.h"
#include "presets/window/folder_tree.h"
#include "presets/window/preset_list.h"
#include "presets/window/preset_window.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "tests/support/flat_style.h"
#include "tests/presets/box_recorder.h"
#include "tests/presets/preset_doubles.h"
#include "tests/presets/window/preset_window_fixture.h"

using namespace veltrane;

using presettest::AddFolder;
using presettest::AddPreset;
using presettest::Attr;
using presettest::Text;
using veltrane::test::Ascii;

namespace {

/// Every control below `control` named `name`, depth first.
void FindAll(YControl& control, const char* name, std::vector<YControl*>& out) {
    // Walks in pre-order: a child is added before its own descendants, and `control` itself is not
    // compared. Matches are appended, so the caller passes an empty vector when it wants the
    // matches of one walk.
    for (YControl* child : control.Children()) {
        if (child->Name() == YString(name)) out.push_back(child);
        FindAll(*child, name, out);
    }
}

// Several controls may share one name, which is why the tests compare counts: the list's "add"
// buttons number one or two, depending on the secret features.
int32_t CountNamed(YControl& control, const char* name) {
    std::vector<YControl*> found;
    FindAll(control, name, found);
    return static_cast<int32_t>(found.size());
}

// Null means that the control has no such command, which the tests use to check that one was left
// out. The control keeps ownership, so the pointer must not be used once the window is reset.
YCommand* FindCommand(YControl& control, const char* name) {
    for (const auto& command : control.StateItems())
        if (command->name == YString(name)) return command.get();
    return nullptr;
}

// Lists direct children in the order of the tree, not of the document: "Pads", added after two
// other folders, is expected first. The cast relies on every child of a folder item being a folder
// item too.
std::vector<std::string> FolderNames(PresetFolderItem& item) {
    std::vector<std::string> names;
    for (YTreeItem* child : item.children) names.push_back(Ascii(static_cast<PresetFolderItem*>(child)->name));
    return names;
}

class PresetWindowTest : public presettest::PresetWindowFixture<widgettest::WidgetTest> {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp also keeps the test body from running, so the tests below may assume
        // a bound fixture.
        if (!bound) GTEST_SKIP() << "VELTRANE_ROOT is not set";
    }
    /// The names of the folder element's "preset" children as written in the presets file.
    std::vector<std::string> SavedNames(const char* folder = nullptr) {
        // Reads the file from disk rather than the manager's tree, so a matching result proves
        // that the change was written. Sub-folders appear as "[Name]" among the names, in file
        // order, and a `folder` passed here must exist in the file because the result is
        // dereferenced at once.
        YXmlNode saved;
        saved.LoadFile(YString(UserPath().c_str()));
        YXmlNode* from = &saved;
        if (folder != nullptr) from = saved.FindSubItemWithAttribute(YString("Directory"), YString("Name"), Text(folder));
        return Children(*from);
    }
    void ShowFolder(const char* name) {
        // Looks at top-level folders only. A name that matches none leaves the current folder as
        // it was and still refreshes; deeper folders are reached with FolderAt.
        PresetFolderItem* root = window->rootFolder;
        for (YTreeItem* child : root->children) {
            auto* item = static_cast<PresetFolderItem*>(child);
            if (item->name == YString(name)) window->folderTree->current = item;
        }
        window->Actualise();
    }
    // Setting the text is followed by an explicit refresh, so the rows can be read as soon as this
    // returns. An empty text ends the search.
    void Search(const char* text) {
        window->searchEdit->SetText(YString(text));
        window->Actualise();
    }
    /// A drag of rows within the list as the list box reports it: the rows move at once, the
    /// end is posted.
    void DragRow(int32_t from, int32_t to) {
        // The steps keep the order of a real drag: the source row is selected, the row moves, the
        // selection follows it, and then come the two notifications. PostItemMoved only queues the
        // end of the drag, so without ExecutePending the checks would run before the window had
        // handled it.
        PresetListBox& list = *window->presetList;
        list.currentIndex.Set(from);
        list.itemSource->MoveItem(from, to);
        list.currentIndex.Set(to);
        list.RaiseItemsReordered(from, to);
        list.PostItemMoved(from, to);
        GlobalEventQueue().ExecutePending();
    }
};

TEST_F(PresetWindowTest, TwentyFoldersTurnAutoOpenOnWithTheTopLevelClosed) {
    // The two values sit on either side of the threshold. "top" counts as a folder as well, so the
    // inner loop starts at 1: for 20 it adds 19 folders inside "top", which makes 20 in total.
    for (const int32_t folders : {19, 20}) {
        YXmlNode tree(YString("x"));
        AddPreset(tree, "p");
        YXmlNode* top = AddFolder(tree, "top");
        for (int32_t i = 1; i < folders; ++i) {
            YVariant name;
            name.SetText(YString::FromLatin1("f" + std::to_string(i)));  // owned text, not a borrowed one
            top->AddChild(YString("Directory"))->SetAttribute(YHashedName::FromLiteral("Name"), name);
        }
        PresetWindow& w = Open(tree);
        EXPECT_EQ(manager.presetTree.CountSubItems(YString("Directory")), folders);
        EXPECT_EQ(w.autoOpen, folders >= 20) << folders;
        EXPECT_EQ(FindCommand(*w.folderTree, "AutoOpen")->IsOn(), folders >= 20);
        EXPECT_TRUE(w.rootFolder->IsOpen());
        // children[0] is "top", the single top-level folder. It stands open with 19 folders and
        // closed with 20, while the root stays open in both runs.
        EXPECT_EQ(w.rootFolder->children[0]->IsOpen(), folders < 20) << folders;
        // Open writes the file before it drops the previous window, so the window is closed here
        // to have none alive while the next round's document is written.
        window.reset();
    }
}

TEST_F(PresetWindowTest, ANamelessFirstPresetLeavesOutNamesFavouritesSearchAndInfo) {
    for (const bool named : {false, true}) {
        YXmlNode tree(YString("x"));
        // The preset inside "a" comes first in the document, ahead of "later", which has a name in
        // both rounds. The outcome therefore hangs on the first preset alone: one named preset
        // further down does not bring the name features back.
        AddPreset(*AddFolder(tree, "a"), named ? "first" : nullptr);
        AddPreset(tree, "later");
        PresetWindow& w = Open(tree);
        EXPECT_EQ(w.namedPresets, named);
        for (const char* command : {"Favourite", "ShowFavourite", "Sort"})
            EXPECT_EQ(FindCommand(*w.presetList, command) != nullptr, named) << command;
        for (const char* command : {"RandomPreset", "Previous", "Next"})
            EXPECT_NE(FindCommand(*w.presetList, command), nullptr) << command;
        EXPECT_EQ(CountNamed(*w.presetList, "rename"), named ? 1 : 0);
        EXPECT_EQ(w.renamePresetButton != nullptr, named);
        EXPECT_EQ(CountNamed(w, "Search"), named ? 1 : 0);
        EXPECT_EQ(CountNamed(w, "info"), named ? 1 : 0);
        EXPECT_EQ(w.searchEdit != nullptr && w.infoEdit != nullptr, named);
        window.reset();
    }
}

TEST_F(PresetWindowTest, SecretFeaturesAddTheDeveloperButtonsAndTheRandomizerFolders) {
    for (const int32_t secret : {0, 1}) {
        // The flag has to be set before Open, because the buttons and the folder tree are checked
        // as the new window built them. The fixture's destructor sets it back to 0, so it does not
        // leak into other tests.
        GlobalGuiSettings().secretFeatures.store(secret);
        YXmlNode tree(YString("x"));
        AddPreset(tree, "p");
        AddFolder(tree, "Randomizer");
        AddFolder(tree, "Randomizer Multi");
        AddFolder(tree, "Pads");
        PresetWindow& w = Open(tree);
        EXPECT_EQ(CountNamed(*w.folderTree, "importall"), secret ? 2 : 0);  // "Import all" and "Authors"
        EXPECT_EQ(CountNamed(*w.presetList, "add"), secret ? 2 : 1);
        EXPECT_EQ(CountNamed(*w.presetList, "randomrename"), secret);
        EXPECT_EQ(w.sortPresetsButton != nullptr, secret != 0);
        EXPECT_EQ(CountNamed(*w.presetList, "OnlinePresetExchange"), 2);
        const std::vector<std::string> folders = secret
                                                     ? std::vector<std::string>{"Pads", "Randomizer", "Randomizer Multi"}
                                                     : std::vector<std::string>{"Pads"};
        EXPECT_EQ(FolderNames(*w.rootFolder), folders);
        window.reset();
    }
}

TEST_F(PresetWindowTest, ControlSettings) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "p");
    PresetWindow& w = Open(tree);
    EXPECT_EQ(Ascii(w.Name()), "Presets_" + name);
    // The painting test further down leans on these minimums when it asserts that the laid-out
    // list is at least 150 wide and 300 high.
    EXPECT_EQ(w.presetList->minClientSizeX, 150);
    EXPECT_EQ(w.presetList->minClientSizeY, 300);
    EXPECT_EQ(w.presetList->itemHeight, 0);
    EXPECT_EQ(w.searchEdit->ColorizeColor(), 0xFF7F0000u);
    EXPECT_EQ(w.searchEdit->textColorIndex, 2);
    EXPECT_EQ(w.searchEdit->layoutBorderY, 8);
    EXPECT_EQ(w.infoEdit->contentLines, 5);
    EXPECT_TRUE(w.infoEdit->IsReadOnly());
    EXPECT_TRUE(w.infoEdit->IsMultiLine());
    EXPECT_TRUE(w.infoEdit->IsCollapsed());
    EXPECT_EQ(w.infoEdit->minClientSizeY, 80);
}

TEST_F(PresetWindowTest, ShowPresetsWindowOpensThePresetWindow) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "p");
    WriteFile(tree);
    InstallPresetWindow();
    manager.ShowPresetsWindow(nullptr, false);
    // This window belongs to the manager and not to the fixture's `window`, so it is closed
    // through the manager before the test ends.
    EXPECT_NE(dynamic_cast<PresetWindow*>(manager.presetWindow.get()), nullptr);
    manager.ClosePresetsWindow();
}

TEST_F(PresetWindowTest, TheCurrentPresetIsPreselected) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a");
    AddPreset(*AddFolder(tree, "Pads"), "warm");
    // The current preset is given as a path whose steps are joined by "~": here the preset "warm"
    // in the folder "Pads". That is why the window opens on "Pads" and not on the root.
    SetCurrent("Pads~warm");
    PresetWindow& w = Open(tree);
    // The pending preset is still set after the refresh in Open, and the selection already agrees
    // with it. LoadState is what clears it, as the last test shows.
    ASSERT_NE(w.pendingPreset, nullptr);
    EXPECT_EQ(Attr(*w.pendingPreset, "name"), "warm");
    EXPECT_EQ(Ascii(w.folderTree->Current()->name), "Pads");
    EXPECT_EQ(w.SelectedPreset(), w.pendingPreset);

    SetCurrent("Pads~missing");
    Open(tree);
    // The second Open destroyed the window that `w` refers to, so this check goes through
    // `window`.
    EXPECT_EQ(window->pendingPreset, nullptr);
}

// ---- The list ----

TEST_F(PresetWindowTest, DuplicateNamesAreRepairedAndSavedOnce) {
    YXmlNode tree(YString("x"));
    for (const char* n : {"Lead", "lead", "Lead", "Pad Z", "Pad Z", "", ""}) AddPreset(tree, n);
    Open(tree);
    // Names are compared without regard to case, and the first of a group keeps its name. "lead"
    // clashes with "Lead" and becomes "lead A"; the third entry cannot be "Lead A", which would
    // clash with "lead A", so it becomes "Lead B". The first empty name stays, and the second
    // becomes "X".
    const std::vector<std::string> expected{"Lead", "lead A", "Lead B", "Pad Z", "Pad Z A", "", "X"};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(SavedNames(), expected);
    // Nothing left to repair: the next refresh writes nothing.
    std::filesystem::remove(UserPath());
    window->Actualise();
    EXPECT_FALSE(std::filesystem::exists(UserPath()));
}

TEST_F(PresetWindowTest, NoRepairWithASearchOrAutoOpen) {
    YXmlNode tree(YString("x"));
    YXmlNode* folder = AddFolder(tree, "f");
    for (const char* n : {"Lead", "Lead"}) AddPreset(*folder, n);
    for (const char* n : {"Lead", "Lead"}) AddPreset(tree, n);
    SetCurrent("f~Lead");  // open the window on the folder, whose presets are not repaired yet
    tree.SaveFile(YString(UserPath().c_str()), false);
    // Built directly and not through Open, which would add a refresh of its own: the rows checked
    // next come from the constructor alone.
    window = std::make_unique<PresetWindow>(manager, nullptr);
    // The constructor's refresh shows "f" with auto-open off: repaired there.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Lead", "Lead A"}));
    // The root's presets: shown with a search, then with auto-open; neither renames.
    window->folderTree->current = window->rootFolder;
    // The root was made current without a refresh, because showing it with no search and auto-open
    // off would repair its two "Lead" presets. The search has to be in place by the first refresh.
    // It lists the folder's repaired pair first, then the root's untouched pair.
    Search("lead");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Lead", "Lead A", "Lead", "Lead"}));
    // Auto-open must be on before the search is cleared, since Search refreshes at once and would
    // otherwise repair the root's names.
    window->autoOpen = true;
    Search("");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Lead", "Lead"}));
}

TEST_F(PresetWindowTest, SearchAllWordsOrEitherAlternative) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "Warm pad");
    AddPreset(tree, "Bass")->SetAttribute(YHashedName::FromLiteral("info"), Text("warm and deep"));
    YXmlNode* sub = AddFolder(tree, "sub");
    AddPreset(*sub, "Deep bass");
    AddPreset(*sub, "Cold");
    AddPreset(*AddFolder(*sub, "inner"), "Warm inner")->SetAttribute(YHashedName::FromLiteral("Favourite"), Text("1"));
    AddPreset(tree, "Lead");
    PresetWindow& w = Open(tree);
    // A space asks for all words, and they may be spread over name and info: "Bass" passes with
    // "bass" in its name and "warm" in its info. "Warm pad" lacks "bass" and "Deep bass" lacks
    // "warm", so both drop out.
    Search("warm bass");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Bass"}));
    Search("warm|bass");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Warm pad", "Bass", "Deep bass", "Warm inner"}));
    // A sub-folder searched: its presets at any depth, in document order; then favourites only.
    ShowFolder("sub");
    // The search text is still "warm|bass", so the matches below "sub" are listed, including "Warm
    // inner" one folder deeper. "Cold" matches neither word.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Deep bass", "Warm inner"}));
    FindCommand(*w.presetList, "ShowFavourite")->value[0] = 1;
    // The toggle's value is stored first and then the handler is called by hand with an event made
    // just for this call. The rows follow without a separate Actualise.
    w.OnSwitch(*std::make_unique<YEventArgs32B>());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Warm inner"}));
    FindCommand(*w.presetList, "ShowFavourite")->value[0] = 0;
    w.OnSwitch(*std::make_unique<YEventArgs32B>());
    w.folderTree->current = w.rootFolder;
    Search("");
    // With no search the root lists its own presets only; those of "sub" and "inner" are gone from
    // the rows again.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Warm pad", "Bass", "Lead"}));
}

// A search lists what the deep walk meets: presets inside other elements and inside folders the
// tree leaves out, in document order, favourites with their icon; sorted on request.
TEST_F(PresetWindowTest, ASearchListsEveryPassingPresetBelowTheFolder) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "Warm lead")->SetAttribute(YHashedName::FromLiteral("Favourite"), Text("1"));
    // "group" is an ordinary element and not a "Directory", so it gives no folder in the tree, yet
    // the search finds the preset inside it.
    AddPreset(*tree.AddChild(YString("group")), "bass in a group");
    YXmlNode* sub = AddFolder(tree, "sub");
    // The attribute is spelled "INFO" here and "info" in the test above, and the search matches
    // its text either way: "Cold" passes through "warm".
    AddPreset(*sub, "Cold")->SetAttribute(YHashedName::FromLiteral("INFO"), Text("warm and deep"));
    AddPreset(*AddFolder(*sub, "inner"), "WARM inner");
    AddPreset(*sub, "Bright");
    // Without secret features this folder is missing from the tree, but its preset is still found.
    // Hence two numbers below: the search lists six rows, while the root's caption says 5 of 7, as
    // it leaves "warm random" out of both the matches and the total of eight presets.
    AddPreset(*AddFolder(tree, "Randomizer"), "warm random");
    AddPreset(tree, "Bass");
    AddPreset(tree, "Pad");
    PresetWindow& w = Open(tree);
    Search("warm|bass");
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"Warm lead", "bass in a group", "Cold", "WARM inner", "warm random", "Bass"}));
    const auto icon = [&](int32_t row) {
        YCaptionRef caption;
        w.presetList->itemSource->GetItem(row)->GetCaption(caption, *w.presetList, 0);
        return static_cast<const YCaption*>(caption.Get())->StdIcon();
    };
    EXPECT_EQ(icon(0), 109);
    EXPECT_NE(icon(1), 109);
    // The root counts leave the randomizer out; the folder below counts its own.
    EXPECT_EQ(presettest::CaptionPlainText(w.rootFolder->RowCaption()), "Root (5 of 7)");
    FindCommand(*w.presetList, "Sort")->value[0] = 1;
    w.OnSwitch(*std::make_unique<YEventArgs32B>());
    // Sorting ignores case: "bass in a group" falls between "Bass" and "Cold", and "WARM inner"
    // comes before "Warm lead".
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"Bass", "bass in a group", "Cold", "WARM inner", "Warm lead", "warm random"}));
    FindCommand(*w.presetList, "Sort")->value[0] = 0;
    w.OnSwitch(*std::make_unique<YEventArgs32B>());
    ShowFolder("sub");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Cold", "WARM inner"}));
    // children[0] is "sub", as neither "group" nor "Randomizer" has an item. Its count includes
    // the nested "inner": "Cold" and "WARM inner" match out of three presets, and "Bright" does
    // not.
    EXPECT_EQ(presettest::CaptionPlainText(static_cast<PresetFolderItem*>(w.rootFolder->children[0])->RowCaption()),
              "sub (2 of 3)");
}

TEST_F(PresetWindowTest, ButtonsFollowTheFolderAndTheRows) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a");
    AddPreset(*AddFolder(tree, "Online Exchange"), "b");
    PresetWindow& w = Open(tree);
    EXPECT_TRUE(w.addFolderButton->IsEnabled());
    // The root can take new folders but cannot be renamed. The exchange folder below is the
    // reverse: it can be renamed and deleted, but takes no new folder and no import.
    EXPECT_FALSE(w.renameFolderButton->IsEnabled());
    EXPECT_TRUE(w.loadButton->IsEnabled());

    ShowFolder("Online Exchange");
    EXPECT_FALSE(w.addFolderButton->IsEnabled());
    EXPECT_FALSE(w.importButton->IsEnabled());
    EXPECT_TRUE(w.renameFolderButton->IsEnabled());
    EXPECT_TRUE(w.deleteFolderButton->IsEnabled());

    // Favourites only, and none: no rows, and the row buttons go off.
    FindCommand(*w.presetList, "ShowFavourite")->value[0] = 1;
    w.OnSwitch(*std::make_unique<YEventArgs32B>());
    EXPECT_TRUE(w.showFavouritesOnly);
    EXPECT_EQ(w.presetList->ItemCount(), 0);
    for (YButton* b : {w.loadButton, w.renamePresetButton, w.replaceButton, w.deletePresetButton, w.submitButton})
        EXPECT_FALSE(b->IsEnabled());
}

TEST_F(PresetWindowTest, FavouritesCarryTheHeartIcon) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "plain");
    AddPreset(tree, "loved")->SetAttribute(YHashedName::FromLiteral("Favourite"), Text("1"));
    Open(tree);
    YCaptionRef caption;
    window->presetList->itemSource->GetItem(1)->GetCaption(caption, *window->presetList, 0);
    ASSERT_NE(caption.Get(), nullptr);
    EXPECT_EQ(static_cast<const YCaption*>(caption.Get())->StdIcon(), 109);
    EXPECT_NE(caption.Get()->textLayout & 0x10, 0);
    window->presetList->itemSource->GetItem(0)->GetCaption(caption, *window->presetList, 0);
    EXPECT_NE(static_cast<const YCaption*>(caption.Get())->StdIcon(), 109);
}

TEST_F(PresetWindowTest, RowsMeasuredOnceMeasureAsPlainRows) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "short");
    AddPreset(tree, "a rather long preset name that will not fit a narrow list")
        ->SetAttribute(YHashedName::FromLiteral("Favourite"), Text("1"));
    AddPreset(tree, "");
    AcquireFontLibrary();
    PresetWindow& w = Open(tree);
    PresetListBox& list = *w.presetList;
    YFont* font = nullptr;  // the style's font of the rows, given a face so that texts measure
    {
        // The scope ends before the refresh below, while `font` is kept beyond it: the pointer is
        // to the style's font and not to something the scope owns.
        const MeasureDrawerScope measure(list);
        ASSERT_NE(measure.Drawer(), nullptr);
        const auto& first = static_cast<PresetListItem&>(*list.itemSource->GetItem(0));
        font = &measure.Drawer()->GetStdFont(dynamic_cast<const YCaption&>(*first.caption.Get()).fontIndex);
        widgettest::LoadTestFont(*font);
    }
    // Without this refresh the rows under comparison would be those built before the font had a
    // face.
    w.Actualise();  // new rows, measured by the list's refresh
    {
        const MeasureDrawerScope measure(list);
        ASSERT_EQ(list.ItemCount(), 3);
        for (int32_t i = 0; i < list.ItemCount(); ++i) {
            auto& row = static_cast<PresetListItem&>(*list.itemSource->GetItem(i));
            // The widths run from nothing to very wide. 20 is too narrow for either of the first
            // two texts, whose natural widths are checked below to exceed it.
            for (const int32_t width : {0, 20, 90, 1000}) {
                EXPECT_EQ(row.Measure(list, width, false), MeasureCaptionHeight(list, row.caption, width))
                    << i << " " << width;
            }
            const int32_t natural = row.NaturalWidth(list, *measure.Drawer());
            // The qualified call reaches the base class's own measurement, so the row's answer is
            // compared with one worked out the plain way.
            EXPECT_EQ(natural, row.YListItemBase::NaturalWidth(list, *measure.Drawer())) << i;
            if (i < 2) {
                EXPECT_GT(natural, 20) << i;  // the third is empty
            }
        }
    }
    // Teardown mirrors the setup in reverse: the face leaves the style's font, then the window
    // goes, then the font library acquired at the start is released.
    font->Clear();
    window.reset();
    ReleaseFontLibrary();
}

TEST_F(PresetWindowTest, TheSelectionStaysOnItsPresetAcrossARefresh) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a");
    AddPreset(tree, "b")->SetAttribute(YHashedName::FromLiteral("Favourite"), Text("1"));
    AddPreset(tree, "c")->SetAttribute(YHashedName::FromLiteral("Favourite"), Text("1"));
    PresetWindow& w = Open(tree);
    // Row 2 is "c". Once "a" is filtered out, "c" is row 1 and row 2 no longer exists, so keeping
    // the index instead of the preset would lose the selection.
    w.presetList->SelectIndex(2, false);
    FindCommand(*w.presetList, "ShowFavourite")->value[0] = 1;
    w.OnSwitch(*std::make_unique<YEventArgs32B>());
    ASSERT_EQ(Rows(), (std::vector<std::string>{"b", "c"}));
    ASSERT_NE(w.SelectedPreset(), nullptr);
    EXPECT_EQ(Attr(*w.SelectedPreset(), "name"), "c");
}

TEST_F(PresetWindowTest, DraggingTheThirdRowToTheTopMovesItsPresetFirst) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "p1");
    AddPreset(tree, "p2");
    AddPreset(tree, "p3");
    AddFolder(tree, "sub");
    Open(tree);
    ShowFolder("");  // the root (no folder of that name)
    window->folderTree->current = window->rootFolder;
    window->Actualise();
    // DragRow moves rows through the item source without asking whether the list allows it, so
    // that permission is checked separately.
    ASSERT_TRUE(window->presetList->itemMovable);
    DragRow(2, 0);
    // The file holds folders ahead of presets, although "sub" was added last. Row numbers and
    // child positions therefore differ: "p3" goes from row 2 to row 0, which is child 1, after
    // "[sub]".
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"[sub]", "p3", "p1", "p2"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"p3", "p1", "p2"}));
}

TEST_F(PresetWindowTest, ASortedListMovesTheDraggedPresetBeforeTheTargetRowsPreset) {
    YXmlNode tree(YString("x"));
    for (const char* n : {"d", "b", "c", "a"}) AddPreset(tree, n);
    PresetWindow& w = Open(tree);
    FindCommand(*w.presetList, "Sort")->value[0] = 1;
    w.OnSwitch(*std::make_unique<YEventArgs32B>());
    ASSERT_EQ(Rows(), (std::vector<std::string>{"a", "b", "c", "d"}));
    // "c" already stands right before "a" in the document, so this drag leaves the saved order as
    // it was. The sorted rows do not change either.
    DragRow(2, 0);  // "c" above "a"
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"d", "b", "c", "a"}));
    // A downward drag places the preset after the target's: "a" lands behind "d", which is first
    // in the document, giving d, a, b, c.
    DragRow(0, 3);  // "a" below "d": after it
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"d", "a", "b", "c"}));
}

// ---- Writes that dissolve folders ----

/// The item at the folder path from the root (names); null when a step is missing.
PresetFolderItem* FolderAt(PresetFolderItem* root, const std::vector<const char*>& path) {
    // An empty path gives the root. Names must match exactly, case included. A rebuild of the tree
    // replaces the items, so the tests look folders up again after a write instead of keeping
    // earlier results.
    PresetFolderItem* item = root;
    for (const char* step : path) {
        PresetFolderItem* next = nullptr;
        for (YTreeItem* child : item->children)
            if (static_cast<PresetFolderItem*>(child)->name == YString(step)) next = static_cast<PresetFolderItem*>(child);
        if (next == nullptr) return nullptr;
        item = next;
    }
    return item;
}

TEST_F(PresetWindowTest, AWriteThatDissolvesTheExchangeSubfoldersRebuildsTheTree) {
    // Writing compacts the document, which flattens the exchange folder. A factory file is read
    // without compaction, so its exchange sub-folders stand in the tree until the first write.
    enum Write { kRepair, kDrop, kReorder };
    // `shownBefore` is the full path of the folder shown when the write happens, and `shownAfter`
    // the name of the one shown afterwards. Flattening lists the exchange folder's own presets
    // first, then those of "Bass", "Pads" and "Soft". In the drop case "s1" stays double in the
    // file, because the exchange folder is not the one being shown.
    struct Case {
        Write write;
        std::vector<const char*> shownBefore;
        const char* shownAfter;
        std::vector<std::string> rowsAfter;
        std::vector<std::string> exchangeAfter;
    } cases[] = {
        {kRepair,
         {"ONLINE EXCHANGE", "Pads", "Soft"},
         "ONLINE EXCHANGE",
         {"e1", "b1", "b2", "p1", "s1", "s1 A"},
         {"e1", "b1", "b2", "p1", "s1", "s1 A"}},
        {kDrop, {"Mine", "Inner"}, "Inner", {}, {"e1", "b1", "b2", "p1", "s1", "s1"}},
        {kReorder,
         {"ONLINE EXCHANGE", "Bass"},
         "ONLINE EXCHANGE",
         {"e1", "b2", "b1", "p1", "s1", "s1 A"},
         {"e1", "b2", "b1", "p1", "s1", "s1 A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.write));
        // Removes the presets file written by the previous case, so that this case starts again
        // from the factory file.
        std::filesystem::remove(UserPath());
        YXmlNode tree(YString("x"));
        AddPreset(tree, "a");
        YXmlNode* mine = AddFolder(tree, "Mine");
        AddPreset(*mine, "m1");
        AddPreset(*AddFolder(*mine, "Inner"), "i1");
        AddFolder(tree, "Closed");
        YXmlNode* exchange = AddFolder(tree, "ONLINE EXCHANGE");
        AddPreset(*exchange, "e1");
        YXmlNode* bass = AddFolder(*exchange, "Bass");
        AddPreset(*bass, "b1");
        AddPreset(*bass, "b2");
        YXmlNode* pads = AddFolder(*exchange, "Pads");
        AddPreset(*pads, "p1");
        YXmlNode* soft = AddFolder(*pads, "Soft");
        AddPreset(*soft, "s1");
        AddPreset(*soft, "s1");
        WriteFile(tree, true);
        window = std::make_unique<PresetWindow>(manager, nullptr);
        PresetWindow& w = *window;
        w.Actualise();
        // If the sub-folders were already gone here, the rest of the case would pass without
        // showing anything about the rebuild.
        ASSERT_NE(FolderAt(w.rootFolder, {"ONLINE EXCHANGE", "Pads", "Soft"}), nullptr);  // not dissolved yet
        FolderAt(w.rootFolder, {"Closed"})->SetFlag(YTreeItem::kOpen, false);
        w.folderTree->current = FolderAt(w.rootFolder, c.shownBefore);
        // In the repair case the refresh is held back: showing "Soft" with its two "s1" presets is
        // itself the write under test. The other cases need the refresh now, so that the rows they
        // drag are there.
        if (c.write != kRepair) w.Actualise();  // the shown folder holds no duplicates

        if (c.write == kRepair) {
            w.Actualise();
        } else if (c.write == kDrop) {
            // The list's drag of "i1" ends over "Mine": the tree drops it, then the list's drag end.
            w.folderTree->MovePresetToFolder(w.presetList->ElementAt(0), FolderAt(w.rootFolder, {"Mine"}));
            w.OnListDragFinished();
        } else {
            // Moves "b2" above "b1" while "Bass" is shown. The write dissolves "Bass", and the
            // exchange folder shown in its place then has its second "s1" repaired as well.
            DragRow(1, 0);
        }

        // The tree shows the document as written: the exchange folder is flat.
        EXPECT_EQ(FolderNames(*w.rootFolder), (std::vector<std::string>{"Closed", "Mine", "ONLINE EXCHANGE"}));
        PresetFolderItem* flat = FolderAt(w.rootFolder, {"ONLINE EXCHANGE"});
        ASSERT_NE(flat, nullptr);
        EXPECT_TRUE(flat->children.empty());
        // The rebuilt item must point at the element in the live document, not at one from before
        // the compaction.
        EXPECT_EQ(flat->folder, FindExchangeFolder(manager.presetTree));
        ASSERT_NE(FolderAt(w.rootFolder, {"Mine", "Inner"}), nullptr);
        EXPECT_FALSE(FolderAt(w.rootFolder, {"Closed"})->IsOpen());  // marks kept by path
        EXPECT_TRUE(FolderAt(w.rootFolder, {"Mine"})->IsOpen());
        // The shown folder kept its path, or fell back to its nearest surviving ancestor.
        ASSERT_NE(w.folderTree->Current(), nullptr);
        EXPECT_EQ(Ascii(w.folderTree->Current()->name), c.shownAfter);
        // The window and the tree each keep track of a folder item, and both must have moved on to
        // the rebuilt one.
        EXPECT_EQ(w.shownFolder, w.folderTree->Current());
        EXPECT_EQ(Rows(), c.rowsAfter);
        EXPECT_EQ(SavedNames("ONLINE EXCHANGE"), c.exchangeAfter);
        if (c.write == kDrop) {
            // The dropped preset is appended to the end of the target folder, behind the
            // sub-folder it came from.
            EXPECT_EQ(SavedNames("Mine"), (std::vector<std::string>{"m1", "[Inner]", "i1"}));
        }

        // Selecting works on the new items.
        w.folderTree->current = FolderAt(w.rootFolder, {"Mine"});
        w.Actualise();
        // "Mine" lists its own presets without those of "Inner": "m1" alone, plus "i1" when the
        // drop case has moved it there.
        EXPECT_EQ(Rows().size(), c.write == kDrop ? 2u : 1u);
        w.folderTree->current = flat;
        w.Actualise();
        // The count is six in all cases, since a repair renames presets and neither adds nor
        // removes them. Row 3, selected next, is "p1" each time.
        EXPECT_EQ(Rows().size(), 6u);
        w.presetList->SelectIndex(3, false);
        ASSERT_NE(w.SelectedPreset(), nullptr);
        EXPECT_EQ(Attr(*w.SelectedPreset(), "name"), c.exchangeAfter[3]);
        window.reset();
    }
}

TEST_F(PresetWindowTest, MoveChildElementPositions) {
    // `to` is the position the element ends up at, and out-of-range targets are clamped: -5 acts
    // as 0 and 99 as the last place. In {3, 1}, "d" leaves "abc" behind and goes in at index 1,
    // which gives "adbc".
    struct Case {
        int32_t from, to;
        const char* expected;
    } cases[] = {{0, 0, "abcd"}, {2, 0, "cabd"}, {2, -5, "cabd"}, {0, 3, "bcda"}, {0, 99, "bcda"}, {3, 1, "adbc"}};
    for (const Case& c : cases) {
        YXmlNode parent(YString("x"));
        for (const char* n : {"a", "b", "c", "d"}) parent.AddChild(YString(n));
        MoveChildElement(parent, c.from, c.to);
        std::string order;
        for (YXmlNode* n = parent.FirstChild(); n != nullptr; n = n->NextSibling()) order += Ascii(n->Name());
        EXPECT_EQ(order, c.expected) << c.from << "->" << c.to;
    }
}

}  // namespace

// ---- Painting ----

namespace {

class PresetWindowPaintTest : public PresetWindowTest {
protected:
    /// The window laid out at its size and painted through the headless server.
    std::vector<uint32_t> Paint(PresetWindow& w, int32_t& width, int32_t& height) {
        // The order matters: the controls get their positions from the size and the layout, and
        // only then is the window marked dirty and painted, so the pixels show the final
        // arrangement.
        w.SetSize(640, 520);
        w.SetLayoutEnabled(true);
        w.LayoutWindow();
        w.Invalidate();
        Repaint(&w);
        return headless->Presented(w.Native()->handle, width, height);
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int32_t width, YPixelPoint p) {
        // Pixels are stored row by row. The top byte is forced to 0xFF so that the alpha left by
        // painting does not affect the comparison with a style colour.
        return pixels[static_cast<size_t>(p.y * width + p.x)] | 0xFF000000u;
    }
    /// A point inside the control's client area, in window coordinates.
    static YPixelPoint Inside(const YControl& c, int32_t dx, int32_t dy) {
        // The offsets count from the client area's corner and not from the control's outer edge,
        // so borders are left out.
        return {c.WindowPosition().x + c.ClientRect().left + dx, c.WindowPosition().y + c.ClientRect().top + dy};
    }
};

TEST_F(PresetWindowPaintTest, TreeLeftListRightOverTheWindowBackground) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a");
    AddPreset(*AddFolder(tree, "Pads"), "b");
    PresetWindow& w = Open(tree);
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = Paint(w, width, height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 520);

    YControl& list = *w.presetList;
    YControl& folders = *w.folderTree;
    ASSERT_GE(list.Width(), 150);
    ASSERT_GE(list.Height(), 300);
    // Side by side: the tree's right edge before the list's left edge, both below the top.
    EXPECT_LT(folders.WindowPosition().x + folders.Width(), list.WindowPosition().x + 1);
    const uint32_t control = YFlatStyle::BackgroundColour(YControl::kControl);
    // Both panes paint the control background in their client areas.
    const YPixelRect treeClient = folders.ClientRect();
    const YPixelRect listClient = list.ClientRect();
    // Both samples lie three pixels in from the right edge, away from the few short rows, so the
    // bare background is what gets compared.
    EXPECT_EQ(At(pixels, width,
                 Inside(folders, treeClient.right - treeClient.left - 3, (treeClient.bottom - treeClient.top) / 2)),
              control);
    EXPECT_EQ(At(pixels, width,
                 Inside(list, listClient.right - listClient.left - 3, listClient.bottom - listClient.top - 3)),
              control);
    // The splitter has no background: its bar between the panes shows the window's.
    const uint32_t windowColour = YFlatStyle::BackgroundColour(YControl::kWindow);
    // There must be a gap between the panes, otherwise the pixel sampled next would belong to the
    // list and not to the splitter's bar.
    ASSERT_GT(list.WindowPosition().x, folders.WindowPosition().x + folders.Width());
    EXPECT_EQ(At(pixels, width, {folders.WindowPosition().x + folders.Width(), list.WindowPosition().y + 20}),
              windowColour);
    // The search row lies below the panes, inside the window.
    ASSERT_NE(w.searchEdit, nullptr);
    // The 1 in this check and the next turns a strict comparison into "at or beyond", so the
    // search row may touch the panes above it and the window's bottom edge.
    EXPECT_GT(w.searchEdit->WindowPosition().y, list.WindowPosition().y + list.Height() - 1);
    EXPECT_LT(w.searchEdit->WindowPosition().y + w.searchEdit->Height(), height + 1);
}

}  // namespace

namespace {

TEST_F(PresetWindowTest, LoadingTheStateShowsThePendingPresetLast) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a");
    AddPreset(tree, "b");
    AddPreset(*AddFolder(tree, "Pads"), "warm");
    PresetWindow& first = Open(tree);
    ShowFolder("Pads");
    YXmlNode state(YString("state"));
    // The saved state has "Pads" as the shown folder, while the new window's current preset "b"
    // lies in the root. The two disagree on purpose, so the result shows which one wins.
    first.SaveState(state);

    SetCurrent("b");
    window = std::make_unique<PresetWindow>(manager, nullptr);
    ASSERT_NE(window->pendingPreset, nullptr);
    window->LoadState(state);
    // The pending preset is applied after the restored state and then cleared: the window ends on
    // the root with "b" selected instead of on "Pads".
    EXPECT_EQ(window->pendingPreset, nullptr);
    EXPECT_EQ(window->folderTree->Current(), window->rootFolder);
    ASSERT_NE(window->SelectedPreset(), nullptr);
    EXPECT_EQ(Attr(*window->SelectedPreset(), "name"), "b");
}

}  // namespace
