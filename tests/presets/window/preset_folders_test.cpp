// The presets window's folder commands on a real presets file in the test root.

#include "presets/window/preset_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "presets/window/folder_tree.h"
#include "tests/presets/window/preset_window_commands_fixture.h"

using namespace veltrane;

using presettest::AddFolder;
using presettest::AddPreset;
using presettest::Attr;
using Strings = std::vector<std::string>;

namespace {

// Creates, renames and deletes folders through the window and checks that its tree of items and
// the document stay in step. Each item points to its folder node, its parent and the item before
// it, so a command has to update both structures and then write the file. The commands act on the
// tree's current folder, which a test sets after opening the window. Failed writes and a manager
// without a file show which of these changes survive.
class PresetFoldersTest : public presettest::PresetCommandsFixture {
protected:
    void SetUp() override {
        if (!bound) GTEST_SKIP() << "VELTRANE_ROOT is not set";
    }
    /// Root with folders "b" (holding "inner" with a preset) and "c", and a root preset.
    PresetWindow& OpenFolders() {
        YXmlNode tree(YString("x"));
        AddPreset(tree, "p");
        YXmlNode* b = AddFolder(tree, "b");
        AddPreset(*AddFolder(*b, "inner"), "deep");
        AddFolder(tree, "c");
        return Open(tree);
    }
    // The index counts folders only, so the root preset "p" takes no place: 0 is "b" and 1 is "c".
    // There is no range check, so a test that is unsure of the count checks it first.
    PresetFolderItem* Item(PresetFolderItem* parent, size_t index) {
        return static_cast<PresetFolderItem*>(parent->children[index]);
    }
    // Works on the fixture's window, which must exist already. Actualise follows so that the rows
    // belong to the new current folder.
    void MakeCurrent(PresetFolderItem* item) {
        window->folderTree->current = item;
        window->Actualise();
    }
};

TEST_F(PresetFoldersTest, NewFolderGoesLastOpenAndCurrent) {
    PresetWindow& w = OpenFolders();
    PresetFolderItem* b = Item(w.rootFolder, 0);
    MakeCurrent(b);
    entries.push_back({"New folder ", ""});  // accepted as proposed
    PresetFolders::OnNewFolder(w);
    ASSERT_EQ(dialogs, Strings{"Enter the name of the new folder: New folder "});
    ASSERT_EQ(b->children.size(), 2u);
    PresetFolderItem* made = Item(b, 1);
    EXPECT_EQ(veltrane::test::Ascii(made->name), "New folder ");
    EXPECT_EQ(made->flags, 0x34);
    EXPECT_EQ(made->parent, b);
    // The new item is linked to the one before it as well as to its parent. The next line checks
    // the same nesting in the document, where the new node must lie under b's node.
    EXPECT_EQ(made->previous, b->children[0]);
    EXPECT_EQ(made->folder->Parent(), b->folder);
    EXPECT_EQ(w.folderTree->Current(), made);
    // The first child in the file is the preset "p", so its next sibling is folder "b".
    EXPECT_EQ(Children(*Saved().FirstChild()->NextSibling()), (Strings{"[inner]", "[New folder ]"}));

    // "A" goes last until the tree is rebuilt, which sorts it first.
    MakeCurrent(w.rootFolder);
    entries.push_back({"A", ""});
    PresetFolders::OnNewFolder(w);
    // Index 2 is the place after "b" and "c": a new folder is appended without sorting.
    EXPECT_EQ(veltrane::test::Ascii(Item(w.rootFolder, 2)->name), "A");
    w.RebuildFolderTree();
    // The item is fetched from the root again, because the rebuild puts the folders in a new order
    // and index 2 no longer means "A".
    EXPECT_EQ(veltrane::test::Ascii(Item(w.rootFolder, 0)->name), "A");
}

TEST_F(PresetFoldersTest, RenameTakesTheTextAsEnteredAlsoEmpty) {
    PresetWindow& w = OpenFolders();
    PresetFolderItem* c = Item(w.rootFolder, 1);
    MakeCurrent(c);
    entries.push_back({"", ""});
    PresetFolders::OnRenameFolder(w);
    EXPECT_EQ(dialogs, Strings{"Enter the new name of the folder: c"});
    // The name is kept twice, in the window's item and in the node's attribute, and a rename must
    // change both.
    EXPECT_EQ(veltrane::test::Ascii(c->name), "");
    EXPECT_EQ(Attr(*c->folder, "Name"), "");
    EXPECT_EQ(Children(Saved()), (Strings{"p", "[b]", "[]"}));
    // Cancel: nothing.
    PresetFolders::OnRenameFolder(w);
    // The queue of entries is empty by now, which cancels the dialog; the folder keeps the empty
    // name from before.
    EXPECT_EQ(Children(Saved()), (Strings{"p", "[b]", "[]"}));
}

TEST_F(PresetFoldersTest, DeleteAsksThenTakesSubfoldersAndPresetsAndSelectsTheParent) {
    YXmlNode tree(YString("x"));
    YXmlNode* b = AddFolder(tree, "b<i>");
    AddPreset(*AddFolder(*b, "inner"), "deep");
    AddFolder(tree, "c");
    PresetWindow& w = Open(tree);
    PresetFolderItem* item = Item(w.rootFolder, 0);
    MakeCurrent(item);
    answerNo = true;
    PresetFolders::OnDeleteFolder(w);
    // A refusal must leave the item in place; the same current folder is then used for the
    // accepted delete.
    EXPECT_EQ(w.rootFolder->children.size(), 2u);
    answerNo = false;
    PresetFolders::OnDeleteFolder(w);
    ASSERT_EQ(boxes.size(), 2u);
    // The name shows as written.
    EXPECT_EQ(boxes[1],
              "Question: Are you sure you want to delete the selected folder b<i> including all its presets and "
              "sub-folders?");
    ASSERT_EQ(w.rootFolder->children.size(), 1u);
    // "c" used to follow the deleted folder. Its link back has to be cleared, or it would point to
    // an item that is gone.
    EXPECT_EQ(w.rootFolder->children[0]->previous, nullptr);
    EXPECT_EQ(w.folderTree->Current(), w.rootFolder);
    EXPECT_EQ(Children(Saved()), Strings{"[c]"});
    // The count goes through all levels, so it shows that "deep", two folders down, went with its
    // parent.
    EXPECT_EQ(manager.presetTree.CountSubItems(YString("preset")), 0);
    // The root stays.
    PresetFolders::OnDeleteFolder(w);
    // The current folder is now the root, and for it the command returns before asking: the count
    // stays at 2.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(w.rootFolder->children.size(), 1u);
}

TEST_F(PresetFoldersTest, NothingWithoutACurrentFolder) {
    PresetWindow& w = OpenFolders();
    w.folderTree->current = nullptr;
    // An entry is ready, so a command that wrongly opened its dialog would go on and be noticed
    // instead of being cancelled quietly.
    entries.push_back({"x", ""});
    for (auto* command : {&PresetFolders::OnNewFolder, &PresetFolders::OnRenameFolder, &PresetFolders::OnDeleteFolder})
        command(w);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PresetFoldersTest, AnUnboundManagerChangesOnlyTheWindow) {
    YXmlNode tree(YString("x"));
    AddFolder(tree, "a");
    WriteFile(tree);
    const std::string path = UserPath();
    const std::string before = veltrane::test::ReadFile(path);
    // Sets the manager up again without a presets file, after one was written to disk. That file
    // is what the last check compares.
    manager.Setup(&owner, YString(), nullptr, YString());
    // Nothing is read from a file here, so the document is filled by hand before the window builds
    // its folders from it.
    AddFolder(manager.presetTree, "a");
    window = std::make_unique<PresetWindow>(manager, nullptr);
    window->Actualise();
    MakeCurrent(window->rootFolder);
    entries.push_back({"new", ""});
    PresetFolders::OnNewFolder(*window);
    // The command works fully in memory: document and items both gain the folder, while the file
    // keeps its bytes.
    EXPECT_EQ(Children(manager.presetTree), (Strings{"[a]", "[new]"}));
    EXPECT_EQ(window->rootFolder->children.size(), 2u);
    EXPECT_EQ(veltrane::test::ReadFile(path), before);
}

TEST_F(PresetFoldersTest, AFailedWriteIsShownAndTheFileReadAgain) {
    PresetWindow& w = OpenFolders();
    MakeCurrent(w.rootFolder);
    // Changed only after the window has read the real file. The new path lies below a file, so the
    // write must fail.
    manager.presetFilePath = YString::FromLatin1(UserPath() + "/inside.presets");
    entries.push_back({"lost", ""});
    PresetFolders::OnNewFolder(w);
    // Creating a folder asks no question, so the error is the only box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error: ", 0), 0u);
    EXPECT_EQ(Children(manager.presetTree), (Strings{"p", "[b]", "[c]"}));
    // The items must be rebuilt along with the document. Were only the document read again, the
    // tree would still show "lost" with a node that no longer exists.
    EXPECT_EQ(w.rootFolder->children.size(), 2u);
}

}  // namespace
