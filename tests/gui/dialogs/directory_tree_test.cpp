// The directory tree over real folders in a temporary folder: paths and selection, the root row,
// creating, renaming and deleting (with what must be refused), the buttons, the favourites and
// Locate. Boxes and dialogs run headless: the modal-run hook records them and answers.

#include "gui/dialogs/directory_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "gui/caption/caption.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/basic/static_texts.h"
#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace fs = std::filesystem;
using dialogtest::Key;
using dialogtest::Type;

namespace {

constexpr int32_t kEnter = 13;

std::string TreeNative(const YString& text) { return ToNative(text); }
YString TreeText(const std::string& text) { return FromNative(text); }

/// Counts the change and selection events it hears.
class TreeListener : public YEventReceiver {
public:
    // Each event appends its letter, so one string shows both the number and the order: a change
    // followed by a selection reads CS.
    void OnChange(YEventArgs24&) { order += "C"; }
    void OnSelection(YEventArgs24&) { order += "S"; }
    std::string order;
};

// Stands in for the launcher while it lives, recording paths instead of opening anything. The
// destructor must unregister it, or later calls would go to a destroyed object. Open returns 0,
// which LocateDirectory takes as success.
class RecordingDirectoryLauncher : public DirectoryLauncher {
public:
    RecordingDirectoryLauncher() { SetDirectoryLauncher(this); }
    ~RecordingDirectoryLauncher() override { SetDirectoryLauncher(nullptr); }
    int Open(const std::string& nativePath) override {
        opened.push_back(nativePath);
        return 0;
    }
    std::vector<std::string> opened;
};

// Gives each test the folders a/b, a/c, keep and other, a file inside keep, and a hook that
// answers message boxes. The texts of the boxes collect in `boxes`, which tests clear before a
// step whose messages they check. OnRun installs its hook through the same setter, so a test that
// uses it gives up the box answering.
class DirectoryTreeTest : public dialogtest::DialogTest {
protected:
    DirectoryTreeTest() {
        window = MakeWindow(400, 300);
        for (const char* folder : {"a/b", "a/c", "keep", "other"}) fs::create_directories(dir.Path() / folder);
        // The temporary stream closes at the end of the statement, so the file is on disk before a
        // test starts.
        std::ofstream(dir.File("keep/file.txt")) << "kept";
        AnswerBoxes();
    }
    /// Every box from now on is recorded and closed; a question is answered with `answer`.
    void AnswerBoxes() {
        system->SetModalRunHook([this](dialogtest::WindowId id) {
            auto record = system->Find(id);
            auto* message = record != nullptr ? dynamic_cast<MessageBoxWindow*>(record->client) : nullptr;
            // A modal window that is not a message box is neither recorded nor answered.
            if (message == nullptr) return;
            boxes.push_back(TreeNative(widgettest::CaptionText(message->info->GetCaption(nullptr, 0, 0))));
            // 3 answers a question with yes and 2 with no. The caption is read before this, while
            // the box is still running.
            system->EndModalLoop(id, answer ? 3 : 2);
        });
    }

    // An empty `root` gives the drives view, any other text a tree over that folder.
    YDirectoryTree* Make(const std::string& root, bool decorate = false) {
        auto* tree = new YDirectoryTree(window, YString("tree"), TreeText(root), decorate);
        // Fills the test window and arranges the rows at once, because the tests look at rows and
        // the current item right after this call.
        tree->SetPosition(0, 0);
        tree->SetSize(400, 300);
        tree->ArrangeTree();
        return tree;
    }
    std::string Path(const std::string& relative = "") const {
        return relative.empty() ? dir.Path().string() : dir.File(relative);
    }
    static std::string Current(YDirectoryTree* tree) { return TreeNative(tree->CurrentOrRootPath()); }

    veltrane::test::TempDir dir;
    YControl* window = nullptr;
    std::vector<std::string> boxes;
    bool answer = false;
};

}  // namespace

TEST_F(DirectoryTreeTest, TheDrivesViewShowsOneItalicRootRowWithAnEmptyPath) {
    const std::string home = TreeNative(GetSystemFolder(kSystemFolderHome));
    // Documents is made so that it gets listed; Desktop is not made, for the check on absent
    // folders below.
    fs::create_directories(home + "/Documents");
    YDirectoryTree* tree = Make("");
    // Asserted first, as the next line reads row 0.
    ASSERT_EQ(tree->RowCount() > 0, true);
    EXPECT_EQ(tree->Rows()[0], tree->Root());
    EXPECT_EQ(tree->Current(), tree->Root());
    YCaptionRef caption;
    tree->GetItemCaption(caption, *tree->Root(), 0);
    EXPECT_EQ(TreeNative(widgettest::CaptionText(caption)), "Root");
    const auto* full = dynamic_cast<const YCaption*>(caption.Get());
    ASSERT_NE(full, nullptr);
    // Index 2 is the italic font, the same index that font="italic" gives in a folder's settings.
    EXPECT_EQ(full->fontIndex, 2);
    // The root row is current, yet its path is empty: the drives view stands for no single folder.
    EXPECT_EQ(tree->GetSelectedPath(), YString());
    std::vector<std::string> names;
    for (const YTreeItem* child : tree->Root()->children)
        names.push_back(TreeNative(static_cast<const YDirectoryItem*>(child)->Name()));
    // Drives and personal folders are direct children side by side, named by full path, so home
    // and its Documents both appear although one contains the other.
    EXPECT_NE(std::find(names.begin(), names.end(), "/"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), home), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), home + "/Documents"), names.end());
    // A personal folder nobody made is not listed.
    EXPECT_EQ(std::find(names.begin(), names.end(), TreeNative(GetSystemFolder(kSystemFolderDesktop))), names.end());

    // In the drives view an absolute path goes through the entry that holds most of it.
    fs::create_directories(home + "/Documents/deep/er");
    tree->GoToPath(TreeText(home + "/Documents/deep/er/missing"), false);
    EXPECT_EQ(Current(tree), home + "/Documents/deep/er");
    // Three steps up from er lead over deep and the Documents entry to the root. A way through "/"
    // or home would be longer, so this shows that the closest entry was taken.
    EXPECT_EQ(tree->Current()->parent->parent->parent, tree->Root());

    // A folder below a hidden one (which listings leave out) is reached and shown; a hidden
    // name that is no folder is not.
    fs::create_directories(home + "/.vst/Maker");
    tree->GoToPath(TreeText(home + "/.vst/Maker"), false);
    EXPECT_EQ(Current(tree), home + "/.vst/Maker");
    tree->GoToPath(TreeText(home + "/.missing/Maker"), false);
    EXPECT_EQ(Current(tree), home);
}

TEST_F(DirectoryTreeTest, GoToPathSelectsTheDeepestExistingFolderInsideTheRoot) {
    YDirectoryTree* tree = Make(Path());
    TreeListener listener;
    tree->SelectionChanged.Connect(&listener, &TreeListener::OnSelection);
    const struct {
        std::string path;
        std::string selected;
    } cases[] = {
        {Path("a/b"), Path("a/b")},
        {Path("a/b/missing"), Path("a/b")},  // a missing leaf: its parent
        {Path("a/missing/deeper"), Path("a")},
        {Path("a/c/"), Path("a/c")},
        {Path(), Path()},
        {"/", Path()},  // outside the root: the root
        {dir.Path().parent_path().string(), Path()},
    };
    // The cases share one tree, so each move starts from the selection the previous one left.
    for (const auto& c : cases) {
        tree->GoToPath(TreeText(c.path), false);
        EXPECT_EQ(Current(tree), c.selected) << c.path;
        // The way to the folder is open.
        for (YTreeItem* up = tree->Current()->parent; up != nullptr; up = up->parent) EXPECT_TRUE(up->IsOpen()) << c.path;
    }
    // The moves so far passed false, so even after the queue has run no selection event may have
    // arrived.
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(listener.order, "");
    tree->GoToPath(TreeText(Path("other")), true);
    tree->GoToPath(TreeText(Path("other")), true);  // already current: no second notice
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(listener.order, "S");
}

TEST_F(DirectoryTreeTest, RelativeTextsResolveBelowTheRootNeverTheWorkingFolder) {
    YDirectoryTree* tree = Make(Path());
    const std::string home = TreeNative(GetSystemFolder(kSystemFolderHome));
    EXPECT_EQ(TreeNative(tree->ResolvePath(TreeText("a/b"))), Path("a/b"));
    // Blanks around the text are cut and the backslash counts as a separator, so " a\c " becomes
    // a/c below the root.
    EXPECT_EQ(TreeNative(tree->ResolvePath(TreeText(" a\\c "))), Path("a/c"));
    EXPECT_EQ(TreeNative(tree->ResolvePath(TreeText(""))), Path());
    // An absolute text is kept without looking for the folder on disk; it just loses its trailing
    // slash.
    EXPECT_EQ(TreeNative(tree->ResolvePath(TreeText("/x/y/"))), "/x/y");
    tree->GoToPath(TreeText("a/b"), false);  // relative: below the root
    EXPECT_EQ(Current(tree), Path("a/b"));
    // The drives view has no root folder to build on, so relative texts go below home instead:
    // Music becomes home/Music.
    tree->SetRootPath(YString(), false, false);
    EXPECT_EQ(TreeNative(tree->ResolvePath(TreeText("Music"))), home + "/Music");
}

TEST_F(DirectoryTreeTest, SetRootPathCaptionsTheRootAndNotifiesChangeThenSelection) {
    YDirectoryTree* tree = Make(Path());
    TreeListener listener;
    tree->OnChange.Connect(&listener, &TreeListener::OnChange);
    tree->SelectionChanged.Connect(&listener, &TreeListener::OnSelection);
    // With both flags true the root row is captioned with its path and the listeners are told.
    // With both false, further down, the same path is captioned plain "Root".
    tree->SetRootPath(TreeText(Path("a")), true, true);
    GlobalEventQueue().ExecutePending();
    // Listeners hear of the new root before the new selection, and of each just once.
    EXPECT_EQ(listener.order, "CS");
    EXPECT_EQ(TreeNative(widgettest::CaptionText(tree->RootCaption())), Path("a"));
    EXPECT_EQ(TreeNative(tree->GetSelectedPath(tree->Root())), Path("a"));
    // Setting a root leaves its own row current, so the selected path is the new root folder.
    EXPECT_EQ(tree->Current(), tree->Root());
    tree->SetRootPath(TreeText(Path("a")), false, false);
    EXPECT_EQ(TreeNative(widgettest::CaptionText(tree->RootCaption())), "Root");
    tree->SetRootPath(YString(), false, true);
    EXPECT_EQ(TreeNative(widgettest::CaptionText(tree->RootCaption())), "Root");
    EXPECT_EQ(dynamic_cast<const YCaption*>(tree->RootCaption().Get())->fontIndex, 2);
}

TEST_F(DirectoryTreeTest, CreateTrimsTheNameAndRefusesNamesThatAreNotOnePlainName) {
    YDirectoryTree* tree = Make(Path());
    tree->GoToPath(TreeText(Path("a")), false);
    // Blanks and the tab around the name are cut, while the blank inside it stays.
    EXPECT_TRUE(tree->CreateDirectoryNamed(TreeText("  new one \t")));
    EXPECT_TRUE(fs::is_directory(Path("a/new one")));
    EXPECT_EQ(Current(tree), Path("a/new one"));
    EXPECT_TRUE(boxes.empty());

    // `shown` is the trimmed name expected in the message. The text with a null inside is given
    // its length, 3, since the string would otherwise end at the null; its `shown` is empty, so
    // the check reaches just as far as the folder.
    const struct {
        std::u16string typed;
        std::string shown;
    } refused[] = {
        {u"", ""},
        {u"   ", ""},
        {u".", "."},
        {u" .. ", ".."},
        {u"x/y", "x/y"},
        {u"x\\y", "x\\y"},
        {std::u16string(u"x\0y", 3), ""},
    };
    for (const auto& c : refused) {
        // Each case starts from a/c again, because a refusal must leave the current folder as it
        // was.
        tree->GoToPath(TreeText(Path("a/c")), false);
        boxes.clear();
        // Comparing the number of entries would reveal a new folder in a/c whatever name it was
        // given.
        const auto before = std::distance(fs::directory_iterator(Path("a/c")), fs::directory_iterator());
        // Passing the length carries a null inside the text into the call.
        YString typed(c.typed.data(), static_cast<int32_t>(c.typed.size()));
        EXPECT_FALSE(tree->CreateDirectoryNamed(typed)) << c.shown;
        EXPECT_EQ(std::distance(fs::directory_iterator(Path("a/c")), fs::directory_iterator()), before) << c.shown;
        ASSERT_EQ(boxes.size(), 1u) << c.shown;
        // A match at position 0 makes this a prefix test, so the message may go on after the path.
        EXPECT_EQ(boxes[0].rfind("Could not create path \"" + Path("a/c/") + c.shown, 0), 0u) << boxes[0];
        EXPECT_EQ(Current(tree), Path("a/c"));
    }
    // The drives view's root has no folder to create in; nothing lands in the working folder.
    tree->SetRootPath(YString(), false, false);
    boxes.clear();
    // Without a folder in front, the message shows the bare name, and the name must not be
    // resolved against the process's own folder.
    EXPECT_FALSE(tree->CreateDirectoryNamed(TreeText("stray")));
    EXPECT_EQ(boxes, std::vector<std::string>{"Could not create path \"stray\"."});
    EXPECT_FALSE(fs::exists("stray"));
}

TEST_F(DirectoryTreeTest, CreateThroughTheDialogSelectsTheNewFolder) {
    YDirectoryTree* tree = Make(Path());
    tree->GoToPath(TreeText(Path("other")), false);
    // This replaces the hook that answers boxes, so the dialog is driven by the injected text and
    // Enter. The blanks typed around the name are cut here as well.
    OnRun({Type(u" typed "), Key(kEnter)});
    tree->OnCreate();
    EXPECT_TRUE(fs::is_directory(Path("other/typed")));
    EXPECT_EQ(Current(tree), Path("other/typed"));
}

TEST_F(DirectoryTreeTest, RenameNeverReplacesAndKeepsTheItemOnFailure) {
    YDirectoryTree* tree = Make(Path());
    tree->GoToPath(TreeText(Path("a/b")), false);
    // The pointer is kept to check that refusals leave this item current, and that a successful
    // rename changes the same item instead of making a new one.
    YDirectoryItem* item = tree->Current();
    // c is an empty folder, and a plain POSIX rename would replace an empty folder without an
    // error. The refusal therefore cannot be left to that call.
    EXPECT_FALSE(tree->RenameCurrentTo(TreeText("c")));  // exists
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Could not rename file \"" + Path("a/b") + "\" to \"" + Path("a/c") + "\".", 0), 0u);
    EXPECT_EQ(tree->Current(), item);
    EXPECT_EQ(TreeNative(item->Name()), "b");
    EXPECT_TRUE(fs::is_directory(Path("a/b")) && fs::is_directory(Path("a/c")));

    // None of these is one plain name after trimming: the parent folder, a lone slash, a text with
    // a separator in it, and nothing at all.
    for (const char* bad : {"..", " / ", "x\\y", "  "}) {
        boxes.clear();
        EXPECT_FALSE(tree->RenameCurrentTo(TreeText(bad))) << bad;
        ASSERT_EQ(boxes.size(), 1u) << bad;
        // The second path differs from case to case, so the comparison stops where it begins.
        EXPECT_EQ(boxes[0].rfind("Could not rename file \"" + Path("a/b") + "\" to \"", 0), 0u) << boxes[0];
        EXPECT_EQ(TreeNative(item->Name()), "b");
    }
    boxes.clear();
    EXPECT_TRUE(tree->RenameCurrentTo(TreeText(" d ")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(TreeNative(item->Name()), "d");
    EXPECT_EQ(Current(tree), Path("a/d"));
    EXPECT_TRUE(fs::is_directory(Path("a/d")) && !fs::exists(Path("a/b")));
}

TEST_F(DirectoryTreeTest, DeleteRefusesRootsHomePersonalFoldersAndTheirAncestors) {
    YArray<YString> drives;
    YFile::ListDriveRoots(drives);
    const std::string home = TreeNative(GetSystemFolder(kSystemFolderHome));
    // DeleteRefused only judges a path and removes nothing, so the folders need not exist. The
    // name home + "2" starts with the text of home without being related to it, so paths have to
    // be compared by whole components and not as strings. The entry from `drives` is the last one,
    // which needs a list that is not empty.
    const struct {
        std::string path;
        bool refused;
    } cases[] = {
        {"", true},
        {"/", true},
        {home, true},
        {home + "/", true},
        {TreeNative(GetSystemFolder(kSystemFolderDesktop)), true},
        {TreeNative(GetSystemFolder(kSystemFolderDocuments)), true},
        {TreeNative(GetSystemFolder(kSystemFolderDownloads)), true},
        {fs::path(home).parent_path().string(), true},  // an ancestor of home
        {TreeNative(drives[drives.Count() - 1]), true},
        {home + "/Documents/project", false},  // below a personal folder
        {home + "2", false},                   // beside home, not above it
        {Path("a"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(YDirectoryTree::DeleteRefused(TreeText(c.path)), c.refused) << c.path;

    // A link on the way leads to what it points at; a link itself is removed as a link.
    fs::create_directories(home + "/Documents");
    fs::create_directory_symlink(home, Path("homelink"));
    // The link is an inner part of this path, so it is resolved and the path turns out to be the
    // personal Documents folder.
    EXPECT_TRUE(YDirectoryTree::DeleteRefused(TreeText(Path("homelink/Documents"))));
    // Here the link is the last part and is not followed: removing it leaves home untouched, so it
    // may be deleted.
    EXPECT_FALSE(YDirectoryTree::DeleteRefused(TreeText(Path("homelink"))));
}

TEST_F(DirectoryTreeTest, DeleteRemovesTheFolderAndItsRowButNeverFollowsALink) {
    // The link leads from the folder to be deleted into `keep`, outside it. If the removal went
    // through the link, the file in `keep` would be gone.
    fs::create_directory_symlink(Path("keep"), Path("a/c/link"));
    YDirectoryTree* tree = Make(Path());
    tree->GoToPath(TreeText(Path("a/c")), false);
    // The parent is fetched before the deletion, because the row of a/c does not survive it.
    YDirectoryItem* a = tree->Current()->parent == nullptr ? nullptr
                                                           : static_cast<YDirectoryItem*>(tree->Current()->parent);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(tree->DeleteCurrent());
    EXPECT_FALSE(fs::exists(Path("a/c")));
    EXPECT_TRUE(fs::exists(Path("keep/file.txt")));
    EXPECT_EQ(a->children.size(), 1u);
    // After the deletion the remaining sibling becomes current.
    EXPECT_EQ(Current(tree), Path("a/b"));

    // The question: No deletes nothing; Yes deletes.
    tree->GoToPath(TreeText(Path("other")), false);
    answer = false;
    tree->OnDelete();
    EXPECT_TRUE(fs::exists(Path("other")));
    // One box in total: DeleteCurrent above went ahead without asking, and No ended OnDelete after
    // its question.
    EXPECT_EQ(boxes.size(), 1u);
    answer = true;
    // Since No left the folder current, the second call asks about the same one.
    tree->OnDelete();
    EXPECT_FALSE(fs::exists(Path("other")));
}

TEST_F(DirectoryTreeTest, TheDeleteButtonIsOffOnTheDrivesRootAndDeletingThereIsRefused) {
    YDirectoryTree* tree = Make("");
    tree->AddButtons();
    ASSERT_NE(tree->DeleteButton(), nullptr);
    // Brings the state of the buttons up to date with the current row, here the root.
    tree->Actualise();
    EXPECT_FALSE(tree->DeleteButton()->IsEnabled());
    // The refusal does not depend on the disabled button: a direct call is turned down as well and
    // reports the empty path.
    EXPECT_FALSE(tree->DeleteCurrent());
    EXPECT_EQ(boxes, std::vector<std::string>{"Could not remove directory \"\"."});
    const std::string home = TreeNative(GetSystemFolder(kSystemFolderHome));
    tree->GoToPath(TreeText(home), false);
    ASSERT_EQ(Current(tree), home);
    // The button is on because a folder is current, not because that folder may be deleted; home
    // is turned down when the deletion is tried.
    EXPECT_TRUE(tree->DeleteButton()->IsEnabled());
    boxes.clear();
    tree->OnDelete();  // refused before any question
    // A single box with the refusal shows that no question came before it.
    EXPECT_EQ(boxes, std::vector<std::string>{"Could not remove directory \"" + home + "\"."});
    EXPECT_TRUE(fs::is_directory(home));
}

TEST_F(DirectoryTreeTest, ButtonsAndShortcuts) {
    YDirectoryTree* folderTree = Make(Path());
    folderTree->AddButtons();
    // Collected in child order, so the comparisons also fix the order of the buttons.
    std::vector<std::string> names;
    for (YControl* child : folderTree->Children())
        if (dynamic_cast<YButton*>(child) != nullptr) names.push_back(TreeNative(child->Name()));
    EXPECT_EQ(names, (std::vector<std::string>{"create", "rename", "delete"}));
    EXPECT_EQ(folderTree->ShortcutPaths().Count(), 0);

    YDirectoryTree* drives = Make("");
    drives->AddButtons();
    names.clear();
    for (YControl* child : drives->Children())
        if (dynamic_cast<YButton*>(child) != nullptr) names.push_back(TreeNative(child->Name()));
    EXPECT_EQ(names, (std::vector<std::string>{"create", "rename", "delete", "Root", "Home", "Desktop", "Documents",
                                               "Downloads", "Drives", "Favourites"}));
    // Root, Home, Desktop, Documents and Downloads each have a path. Drives and Favourites open
    // menus and have none, so seven extra buttons go with five paths.
    ASSERT_EQ(drives->ShortcutPaths().Count(), 5);
    // The paths are in button order: index 0 is Root with its empty path, index 3 is Documents.
    EXPECT_EQ(drives->ShortcutPaths()[0], YString());
    EXPECT_EQ(drives->ShortcutPaths()[3], GetSystemFolder(kSystemFolderDocuments));
    // A shortcut makes its folder the new root and captions the root row with that path; the Root
    // shortcut leads back to the drives view.
    drives->OnShortcut(YDirectoryTree::kShortcutDocuments);
    EXPECT_EQ(widgettest::CaptionText(drives->RootCaption()), GetSystemFolder(kSystemFolderDocuments));
    EXPECT_EQ(drives->GetSelectedPath(drives->Root()), GetSystemFolder(kSystemFolderDocuments));
    drives->OnShortcut(YDirectoryTree::kShortcutRoot);
    EXPECT_EQ(TreeNative(widgettest::CaptionText(drives->RootCaption())), "Root");
    EXPECT_EQ(drives->RootPath(), YString());
}

TEST_F(DirectoryTreeTest, FavouritesMenuIdsAndMessages) {
    YDirectoryTree* tree = Make(Path());
    // Keeps the list of favourites in the temporary folder, so the test does not touch the user's
    // own.
    tree->Favourites() = YFavouritePaths(TreeText(dir.File("FavouritePaths.xml")));
    tree->GoToPath(TreeText(Path("a/b")), false);

    tree->OnFavourites();
    YMenu* menu = nullptr;
    // The menu opens as a child of the root window and not of the tree, so it is looked for there
    // by type and name.
    for (YControl* child : root->Children())
        if (auto* found = dynamic_cast<YMenu*>(child); found != nullptr && found->Name() == YString("Menu")) menu = found;
    ASSERT_NE(menu, nullptr);
    // With no favourite stored yet, the menu has just the entries for adding and removing.
    ASSERT_EQ(menu->Items().GetCount(), 2);
    EXPECT_EQ(menu->ItemAt(0)->value, YFavouritePaths::kAddId);
    EXPECT_EQ(menu->ItemAt(1)->value, YFavouritePaths::kRemoveId);

    // 10000 adds the current folder and 10001 removes it; small ids are positions in the list of
    // paths. The first add is silent, and the second one, after the menu has been opened again,
    // reports the duplicate.
    tree->OnFavouriteChosen(10000);
    tree->OnFavourites();
    tree->OnFavouriteChosen(10000);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Directory '" + Path("a/b") + "' already is in the Favourites.");
    ASSERT_EQ(tree->MenuPaths().Count(), 1);

    // Choosing the favourite returns to the drives view and opens the way to it.
    tree->OnFavouriteChosen(0);
    EXPECT_EQ(tree->RootPath(), YString());
    EXPECT_EQ(Current(tree), Path("a/b"));
    EXPECT_EQ(TreeNative(widgettest::CaptionText(tree->RootCaption())), "Root");

    boxes.clear();
    tree->OnFavouriteChosen(10001);
    // The first removal succeeds without a box, so the one message comes from this second call.
    tree->OnFavouriteChosen(10001);
    EXPECT_EQ(boxes, std::vector<std::string>{"Directory '" + Path("a/b") + "' is not present in the Favourites."});
    // The list has no position 7, so the choice is ignored and the count stays at the one box from
    // before.
    tree->OnFavouriteChosen(7);  // names nothing
    EXPECT_EQ(boxes.size(), 1u);
}

// The drives and favourites menus show the paths they list in their own case, as the tree does.
TEST_F(DirectoryTreeTest, MenusOfPathsKeepTheirCase) {
    YDirectoryTree* tree = Make("");
    tree->Favourites() = YFavouritePaths(TreeText(dir.File("FavouritePaths.xml")));
    // A member pointer runs both menus through the same steps: open, find, check, delete.
    for (void (YDirectoryTree::*open)() : {&YDirectoryTree::OnDrives, &YDirectoryTree::OnFavourites}) {
        (tree->*open)();
        YMenu* menu = nullptr;
        for (YControl* child : root->Children())
            if (auto* found = dynamic_cast<YMenu*>(child); found != nullptr && found->Name() == YString("Menu"))
                menu = found;
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(menu->styleFlags.upperCase) << "the menu upper-cases the paths it lists";
        // Both menus are named "Menu", so this one has to go before the next round searches by
        // that name.
        delete menu;
    }
}

TEST_F(DirectoryTreeTest, LocateHandsOnlyAnExistingAbsoluteFolderToTheFileManager) {
    RecordingDirectoryLauncher launcher;
    // The trailing slash is dropped before the path is handed on, as the recorded a/b shows.
    EXPECT_TRUE(LocateDirectory(TreeText(Path("a") + "/b/")));
    EXPECT_EQ(launcher.opened, std::vector<std::string>{Path("a/b")});
    // None of these is an absolute path to an existing folder: an empty text, a relative path, a
    // missing folder, a plain file, a text that looks like a program option, and a web address.
    for (const std::string& refused : {std::string(), std::string("a/b"), Path("missing"), Path("keep/file.txt"),
                                       std::string("-x"), std::string("https://example.invalid/")}) {
        EXPECT_FALSE(LocateDirectory(TreeText(refused))) << refused;
    }
    // Still the one path from the first call, so the refused texts never reached the launcher.
    EXPECT_EQ(launcher.opened.size(), 1u);
}
