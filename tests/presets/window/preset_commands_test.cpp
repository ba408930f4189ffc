// The presets window's preset commands on a real presets file in the test root.

#include "presets/window/preset_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/random.h"
#include "presets/window/folder_tree.h"
#include "tests/presets/window/preset_window_commands_fixture.h"

using namespace veltrane;

using presettest::AddFolder;
using presettest::AddPreset;
using presettest::Attr;
using Strings = std::vector<std::string>;

namespace {

// Drives the preset commands on a window opened over a small tree and checks the outcome where it
// can show: the rows, the manager's document, the presets file read back through Saved(), and what
// the owner recorded. A test opens the window first, then selects a row, then calls the command,
// because the commands act on the current selection. Questions and text dialogs are answered from
// fixture state such as answerNo and entries, so that state has to be set before the command runs.
// Checks on the file call Saved() again after a command instead of keeping nodes from an earlier
// read.
class PresetCommandsTest : public presettest::PresetCommandsFixture {
protected:
    // GTEST_SKIP in SetUp also keeps the test body from running, so no test here touches files
    // without a bound root.
    void SetUp() override {
        if (!bound) GTEST_SKIP() << "VELTRANE_ROOT is not set";
    }
    /// Root presets "a", "b", "c".
    PresetWindow& OpenThree() {
        YXmlNode tree(YString("x"));
        for (const char* n : {"a", "b", "c"}) AddPreset(tree, n);
        return Open(tree);
    }
    std::string CurrentName() const { return veltrane::test::Ascii(manager.currentPreset->name); }
    /// The attribute of the preset as it was before it was stored compressed.
    std::string Stored(const YXmlNode& preset, const char* attribute) {
        // The settings are expanded into a scratch node, so the preset in the document is only
        // read and stays compressed.
        YXmlNode settings;
        manager.GetPresetSettings(preset, settings);
        return Attr(settings, attribute);
    }
};

// The expected rows follow (selected ± 1 + 3) % 3 for three rows. Previous from 0 gives 2 and Next
// from 2 gives 0. With nothing selected the index is -1, so Next gives 0, while Previous gives (-1
// - 1 + 3) % 3 = 1 and not the last row.
TEST_F(PresetCommandsTest, PreviousAndNextWrapAndLoadTheRow) {
    struct Case {
        int32_t selected;
        void (*command)(PresetWindow&);
        int32_t expected;
    } cases[] = {
        {0, &PresetCommands::OnPrevious, 2},   // first -> last
        {2, &PresetCommands::OnNext, 0},       // last -> first
        {-1, &PresetCommands::OnNext, 0},      // none -> first
        {-1, &PresetCommands::OnPrevious, 1},  // none -> second-to-last (kept as the remainder gives)
        {1, &PresetCommands::OnNext, 2},
    };
    presettest::RecordingServices services;
    for (const Case& c : cases) {
        // The trace number differs for each case, so a failure names its row: {0, 2} gives 2, {2,
        // 0} gives 20, {-1, 0} gives -10, {-1, 1} gives -9 and {1, 2} gives 12.
        SCOPED_TRACE(c.selected * 10 + c.expected);
        PresetWindow& w = OpenThree();
        // Set to zero once the window is open, so updates made while opening do not count.
        services.buttonUpdates = 0;
        Select(c.selected);
        // Cleared after the selection is set, so the single load checked below can only come from
        // the command.
        owner.loads.clear();
        c.command(w);
        EXPECT_EQ(w.presetList->CurrentIndex(), c.expected);
        const std::string name(1, static_cast<char>('a' + c.expected));
        EXPECT_EQ(owner.loads, Strings{name});
        EXPECT_EQ(CurrentName(), name);
        EXPECT_EQ(veltrane::test::Ascii(manager.currentPreset->path), name);
        EXPECT_GE(services.buttonUpdates, 1);
    }
}

TEST_F(PresetCommandsTest, RandomTakesTheSharedGeneratorsNextStep) {
    PresetWindow& w = OpenThree();
    for (const uint64_t seed : {uint64_t{1}, uint64_t{0x123456789ABCu}, uint64_t{42}}) {
        SetRandomState(seed);
        // One step of the 48-bit linear congruential generator, worked out here independently of
        // the library. Seed 1 gives 25214903928, shifted right by 16 that is 384748, and the
        // remainder by 3 is 1, so row "b" is expected. The cast to unsigned comes before the
        // remainder, which keeps the row from going negative.
        const uint64_t next = (seed * 0x5DEECE66Dull + 11) & ((uint64_t{1} << 48) - 1);
        const int32_t expected = static_cast<int32_t>(static_cast<uint32_t>(next >> 16) % 3u);
        // The command must draw exactly one number. A second draw, or one made before it for
        // something else, would move the generator on and pick a different row.
        PresetCommands::OnRandom(w);
        EXPECT_EQ(w.presetList->CurrentIndex(), expected) << seed;
        EXPECT_EQ(owner.loads.back(), std::string(1, static_cast<char>('a' + expected)));
    }
}

TEST_F(PresetCommandsTest, NothingWithoutRowsOrSelection) {
    YXmlNode tree(YString("x"));
    // The only preset lies inside a folder, so the document is not empty although the root has no
    // rows to act on.
    AddPreset(*AddFolder(tree, "f"), "p");
    PresetWindow& w = Open(tree);  // the root shows no rows
    ASSERT_EQ(w.presetList->ItemCount(), 0);
    // Each command has to return before it asks or loads anything. A question or dialog shown too
    // early would be caught by the boxes and dialogs checks, even if it changed nothing.
    for (auto* command :
         {&PresetCommands::OnRandom, &PresetCommands::OnNext, &PresetCommands::OnPrevious, &PresetCommands::OnLoad,
          &PresetCommands::OnFavourite, &PresetCommands::OnRenamePreset, &PresetCommands::OnReplacePreset,
          &PresetCommands::OnDeletePreset, &PresetCommands::OnEditInfo, &PresetCommands::OnRandomRename})
        command(w);
    EXPECT_TRUE(owner.loads.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Children(Saved()), Strings{"[f]"});
}

TEST_F(PresetCommandsTest, FavouriteTogglesAndIsWritten) {
    PresetWindow& w = OpenThree();
    Select(1);
    PresetCommands::OnFavourite(w);
    const YXmlNode* saved = &Saved();
    EXPECT_EQ(Attr(*saved->FirstChild()->NextSibling(), "Favourite"), "1");
    PresetCommands::OnFavourite(w);
    saved = &Saved();
    EXPECT_EQ(Attr(*saved->FirstChild()->NextSibling(), "Favourite"), "<none>");
    EXPECT_EQ(w.presetList->CurrentIndex(), 1);
}

TEST_F(PresetCommandsTest, AddProposesTheSelectedNameAppendsAndClosesTheWindow) {
    YXmlNode tree(YString("x"));
    YXmlNode* folder = AddFolder(tree, "f");
    AddPreset(*folder, "Warm Pad");
    AddPreset(*folder, "Cold");
    PresetWindow& w = Open(tree);
    // The folder item is looked up by the node in the manager's own document. The local tree is a
    // separate document, and its nodes belong to no item of the window.
    w.folderTree->current = w.rootFolder->FindByElement(manager.presetTree.FirstChild());
    // Setting the current folder directly does not refill the list; Actualise does, and Select
    // needs the folder's rows to be there.
    w.Actualise();
    Select(0);
    owner.settings = "mine";
    PresetCommands::OnAddPreset(w);
    ASSERT_EQ(owner.saveNames, Strings{"Warm Pad"});
    // The 2 matches the presets already in the folder, not the three it holds after the add.
    EXPECT_EQ(owner.saveCounts, std::vector<int32_t>{2});
    EXPECT_EQ(owner.saveQuiet, std::vector<bool>{false});
    EXPECT_EQ(owner.marked.size(), 0u);
    EXPECT_EQ(manager.presetTree.Marks() & 1, 1);  // the write marks the document again
    const YXmlNode* saved = &Saved();
    // The new preset goes at the end of the current folder, not of the root.
    const YXmlNode* added = saved->FirstChild()->LastChild();
    EXPECT_EQ(Attr(*added, "v"), "mine");
    EXPECT_EQ(Children(*saved->FirstChild()).size(), 3u);
    EXPECT_EQ(w.modalResult, 2);

    // Without a selection the owner proposes its own name: it gets an empty one.
    Open(tree);
    window->folderTree->current = window->rootFolder->FindByElement(manager.presetTree.FirstChild());
    window->Actualise();
    Select(-1);
    PresetCommands::OnAddPreset(*window);
    EXPECT_EQ(owner.saveNames.back(), "");
}

TEST_F(PresetCommandsTest, CancelledAddLeavesDocumentAndFile) {
    PresetWindow& w = OpenThree();
    // Read after the window is open, so the comparison covers only what the cancelled command
    // does.
    const std::string before = veltrane::test::ReadFile(UserPath());
    owner.acceptSave = false;
    PresetCommands::OnAddPreset(w);
    EXPECT_EQ(manager.presetTree.ChildCount(), 3);
    EXPECT_EQ(veltrane::test::ReadFile(UserPath()), before);
    EXPECT_NE(w.modalResult, 2);
}

TEST_F(PresetCommandsTest, AddRandomIsQuietAndNamesThePreset) {
    PresetWindow& w = OpenThree();
    PresetCommands::OnAddRandomPreset(w);
    EXPECT_EQ(owner.saveQuiet, std::vector<bool>{true});
    // The owner gets an empty name and shows no dialog, so the name found in the file below has to
    // come from the command.
    EXPECT_EQ(owner.saveNames, Strings{""});
    const YXmlNode* saved = &Saved();
    ASSERT_EQ(saved->ChildCount(), 4);
    const std::string name = Attr(*saved->LastChild(), "name");
    EXPECT_NE(name, "<none>");
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(CurrentName(), name);
    EXPECT_EQ(w.modalResult, 2);
}

TEST_F(PresetCommandsTest, ReplaceKeepsFavouriteNameAndInfoOfANamedPreset) {
    YXmlNode tree(YString("x"));
    YXmlNode* fav = AddPreset(tree, "a<b");
    fav->SetAttribute(YHashedName::FromLiteral("info"), presettest::Text("about"));
    fav->SetAttribute(YHashedName::FromLiteral("Favourite"), presettest::Text("1"));
    // This child stands for old settings, so the test can tell clearing the preset from merely
    // overwriting its attributes.
    fav->AddChild(YString("old"));
    AddPreset(tree, "plain");
    PresetWindow& w = Open(tree);
    owner.settings = "current";

    // Refused first: the owner must not be asked to save. The second run with the same selection
    // then shows that the refusal left the preset replaceable.
    answerNo = true;
    Select(0);
    PresetCommands::OnReplacePreset(w);
    EXPECT_TRUE(owner.saveCounts.empty());
    answerNo = false;

    PresetCommands::OnReplacePreset(w);
    ASSERT_EQ(boxes.size(), 2u);
    // The name shows as written, mark-up characters and all.
    EXPECT_EQ(boxes[1], "Question: Are you sure you want to replace the selected preset a<b ?");
    EXPECT_EQ(owner.savedElementChildren, 0);  // cleared before the owner writes
    EXPECT_EQ(owner.saveQuiet, std::vector<bool>{true});
    const YXmlNode* saved = &Saved();
    const YXmlNode& first = *saved->FirstChild();
    EXPECT_EQ(Attr(first, "name"), "a<b");
    EXPECT_EQ(Attr(first, "info"), "about");
    EXPECT_EQ(Attr(first, "Favourite"), "1");
    // The settings are read through Stored because they are kept compressed, while name, info and
    // Favourite are readable directly on the preset's own node.
    EXPECT_EQ(Stored(first, "v"), "current");
    YXmlNode settings;
    manager.GetPresetSettings(first, settings);
    EXPECT_EQ(settings.ChildCount(), 0);  // the old settings went
    EXPECT_EQ(w.modalResult, 2);
    EXPECT_EQ(CurrentName(), "a<b");

    // A preset without "info" gets an empty one.
    Open(tree);
    Select(1);
    PresetCommands::OnReplacePreset(*window);
    saved = &Saved();
    EXPECT_EQ(Stored(*saved->LastChild(), "info"), "");
    EXPECT_EQ(Attr(*saved->LastChild(), "Favourite"), "<none>");
}

TEST_F(PresetCommandsTest, RenameKeepsAnEmptiedInfoWhileEditStoresIt) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a")->SetAttribute(YHashedName::FromLiteral("info"), presettest::Text("old info"));
    PresetWindow& w = Open(tree);
    Select(0);
    // Both texts come back empty. Rename takes the empty name as entered but keeps the old
    // information, so only the information command can clear it.
    entries.push_back({"", ""});
    PresetCommands::OnRenamePreset(w);
    ASSERT_EQ(dialogs, Strings{"Rename preset: a | old info"});
    EXPECT_EQ(Attr(*Saved().FirstChild(), "name"), "");
    EXPECT_EQ(Attr(*Saved().FirstChild(), "info"), "old info");

    entries.push_back({"", ""});
    PresetCommands::OnEditInfo(w);
    EXPECT_EQ(dialogs.back(), "Edit preset information: old info");
    EXPECT_EQ(Attr(*Saved().FirstChild(), "info"), "");

    // Cancel changes nothing.
    const std::string before = veltrane::test::ReadFile(UserPath());
    // No entry is queued any more, so both dialogs end as cancelled.
    PresetCommands::OnRenamePreset(w);
    PresetCommands::OnEditInfo(w);
    EXPECT_EQ(veltrane::test::ReadFile(UserPath()), before);
}

TEST_F(PresetCommandsTest, DeletingTheLastRowSelectsTheOneBefore) {
    PresetWindow& w = OpenThree();
    Select(2);
    PresetCommands::OnDeletePreset(w);
    ASSERT_EQ(boxes, Strings{"Question: Are you sure you want to delete the selected preset c ?"});
    EXPECT_EQ(Rows(), (Strings{"a", "b"}));
    EXPECT_EQ(w.presetList->CurrentIndex(), 1);
    EXPECT_EQ(Children(Saved()), (Strings{"a", "b"}));
    // A middle row: the row after it takes its place.
    Select(0);
    // Row 0 of "a", "b" goes and "b" moves up into it, so the index stays 0 although the selected
    // preset is another one.
    PresetCommands::OnDeletePreset(w);
    EXPECT_EQ(Rows(), Strings{"b"});
    EXPECT_EQ(w.presetList->CurrentIndex(), 0);
}

TEST_F(PresetCommandsTest, UnnamedPresetsAskWithoutAName) {
    YXmlNode tree(YString("x"));
    // Without a name attribute the window counts its presets as unnamed, and the question has to
    // leave the name out instead of showing a gap.
    AddPreset(tree, nullptr);
    PresetWindow& w = Open(tree);
    ASSERT_FALSE(w.namedPresets);
    Select(0);
    answerNo = true;
    PresetCommands::OnDeletePreset(w);
    EXPECT_EQ(boxes, Strings{"Question: Are you sure you want to delete the selected preset?"});
    EXPECT_EQ(manager.presetTree.ChildCount(), 1);
}

TEST_F(PresetCommandsTest, PermanentSortOrdersPresetsAndFoldersByName) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "b");
    AddPreset(tree, "A");
    AddFolder(tree, "a2");
    PresetWindow& w = Open(tree);
    PresetCommands::OnSortPresets(w);
    // Folders are not grouped apart: "a2" lands between the presets "A" and "b", purely by name.
    EXPECT_EQ(Children(Saved()), (Strings{"A", "[a2]", "b"}));
}

TEST_F(PresetCommandsTest, AFailedSaveShowsTheErrorAndReloadsTheFile) {
    PresetWindow& w = OpenThree();
    Select(0);
    // The next write goes below a file: it cannot be made.
    manager.presetFilePath = YString::FromLatin1(UserPath() + "/inside.presets");
    // The favourite is changed in the document before the write fails, so the recovery has a real
    // change to undo.
    PresetCommands::OnFavourite(w);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error: ", 0), 0u) << boxes[0];
    // The document is the file's again: the change is gone and the rows are new.
    EXPECT_FALSE(manager.presetTree.FirstChild()->HasAttribute(YHashedName::FromLiteral("Favourite")));
    EXPECT_EQ(Rows(), (Strings{"a", "b", "c"}));
    // Reading the file again rebuilds the folder items, so the current folder must be the new root
    // item and not one from before.
    EXPECT_EQ(w.folderTree->Current(), w.rootFolder);
}

TEST_F(PresetCommandsTest, AThrowingOwnerOnReplaceIsRecoveredFromTheFile) {
    PresetWindow& w = OpenThree();
    Select(1);
    owner.throwOnSave = true;
    PresetCommands::OnReplacePreset(w);
    // The first box is the replace question, the second the owner's error. The exception must not
    // leave the command.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Error: owner failed");
    EXPECT_EQ(Stored(*manager.presetTree.FirstChild()->NextSibling(), "v"), "x");  // cleared, then reloaded
    EXPECT_EQ(manager.presetTree.Marks() & 1, 1);
    EXPECT_NE(w.modalResult, 2);
}

TEST_F(PresetCommandsTest, LoadErrorsAreOnlyReported) {
    PresetWindow& w = OpenThree();
    // Only the document in memory is damaged; the file still holds the intact preset. A reload
    // would therefore replace this node, which is what the last check looks for.
    YXmlNode* broken = manager.presetTree.FirstChild();
    broken->SetAttribute(YHashedName::FromLiteral("compressed"), presettest::Text("1"));
    broken->SetAttribute(YHashedName::FromLiteral("v"), presettest::Text("not zlib"));
    owner.expand = true;
    broken->SetValueBuffer("bad", 3, false);
    Select(0);
    PresetCommands::OnLoad(w);
    // Whatever the load answered, the window's own document stays (no reload).
    EXPECT_EQ(manager.presetTree.FirstChild(), broken);
}

TEST_F(PresetCommandsTest, ClearSearchEmptiesTheField) {
    PresetWindow& w = OpenThree();
    w.searchEdit->SetText(YString("b"));
    w.Actualise();
    EXPECT_EQ(Rows(), Strings{"b"});
    // No Actualise follows, unlike after typing the search text above: the command has to bring
    // the rows back itself.
    PresetCommands::OnClearSearch(w);
    EXPECT_EQ(Rows(), (Strings{"a", "b", "c"}));
}

TEST_F(PresetCommandsTest, TheWindowsButtonsReachTheirCommands) {
    InstallPresetWindow();
    PresetWindow& w = OpenThree();
    Select(0);
    YEventArgs32B click;
    // The handler tells the buttons apart by the sender, so the event needs nothing else to reach
    // the delete command.
    click.sender = w.deletePresetButton;
    w.OnCommandClick(click);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Children(Saved()), (Strings{"b", "c"}));
    // The installed commands are shared by the whole process, so they are taken out again before
    // other tests open windows.
    SetPresetWindowCommands(nullptr);
}

TEST_F(PresetCommandsTest, TheRunnerRoutesTheFolderFileCommands) {
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a")->SetAttribute(YHashedName::FromLiteral("info"), presettest::Text("Author: Ann"));
    PresetWindow& w = Open(tree);
    PresetWindowCommandRunner runner;
    runner.Run(w, PresetWindowCommand::kAuthorReport);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Total: 1"), std::string::npos) << boxes[0];
    entries.push_back({"Folder", ""});
    runner.Run(w, PresetWindowCommand::kNewFolder);
    EXPECT_EQ(Children(Saved()), (Strings{"a", "[Folder]"}));
    // The empty command must be accepted and do nothing: the box count stays at the one from the
    // report.
    runner.Run(w, PresetWindowCommand::kNone);
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
