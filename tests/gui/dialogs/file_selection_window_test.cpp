/*
 * Runs the file selection window in load and save mode over temporary folders and checks the
 * chosen name, the message boxes, the filters, the typed paths and the stored state. The fixture
 * installs the process-wide hooks, and Open shows a window without blocking, so a test can act as
 * the user and read `modalResult` directly. List events are raised by hand and take effect at
 * once, whereas button clicks are posted and need a run of the global event queue. Stored state
 * passes from one window to the next one opened under the same name. Each test deletes the windows
 * it opens.
 */
#include "gui/dialogs/file_selection_window_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "graphics/image/path_icons.h"
#include "gui/dialogs/directory_item.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/widgets/menus/menu.h"
#include "gui/control/windows.h"
#include "io/files/system_folders.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/support/temp_dir.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace {

constexpr int32_t kOptions = 0x3E;

void Touch(const fs::path& path) {
    // Creates the missing parent folders first, because opening the stream would not;
    // "full/Loop.aif" thus needs a single call.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

YString Native(const fs::path& path) { return FromNative(path.string()); }

/// Records the folders Locate hands to the file manager.
class RecordingLauncher final : public DirectoryLauncher {
public:
    int Open(const std::string& folder) override {
        // Keeps the path and starts nothing, so a test can check both the folder and the number of
        // calls.
        opened.push_back(folder);
        return 0;
    }
    std::vector<std::string> opened;
};

/// A box shown during the test: its title and its modal-run answer.
struct Box {
    YString title;
    // The text of the box's info control, or an empty string when the box has none.
    YString text;
};

class FileWindowTest : public dialogtest::DialogTest {
protected:
    FileWindowTest() {
        windows = std::make_unique<YWindows>(&guiLock, &styleLock);
        InstallPathIconProvider();
        InstallFileSelectionWindow();
        // The launcher is handed over by address and belongs to this fixture, so the destructor
        // has to withdraw it.
        SetDirectoryLauncher(&launcher);
        owner = MakeWindow(300, 200);
        // Every message box (the window itself is run asynchronously) gets `answer` (3 Yes,
        // 4 No, 1 Close) and is recorded.
        system->SetModalRunHook([this](dialogtest::WindowId id) {
            auto record = system->Find(id);
            // Windows that are not message boxes are passed over, neither recorded nor ended.
            auto* box = record != nullptr ? dynamic_cast<MessageBoxWindow*>(record->client) : nullptr;
            if (box == nullptr) return;
            boxes.push_back({box->GetCaption(),
                             box->info != nullptr ? widgettest::CaptionText(*box->info->GetCaptionRef()) : YString()});
            // `answer` is read when the box appears, not when the hook is set, so a test can
            // change it between two clicks.
            system->EndModalLoop(id, answer);
        });
    }
    ~FileWindowTest() override {
        // The launcher and the hook refer to this object. They are withdrawn here, in the
        // destructor's body, because the members are still alive at this point; left in place,
        // they would point at a destroyed fixture.
        SetDirectoryLauncher(nullptr);
        SetFileSelectionBuilder(nullptr);
        system->SetModalRunHook(nullptr);
        windows.reset();
    }

    /// A shown window (run asynchronously, as a modal run without its loop).
    FileSelectionWindow* Open(const char* name, bool save, const YString& root, const FileTypeFilterList* filters) {
        // The caller owns the returned window and deletes it. `name` matters beyond display:
        // windows opened with the same name share their stored state.
        auto* window = new FileSelectionWindow(owner, YString(name), save ? 1 : 0, YString("Choose"), filters, root,
                                               kOptions);
        window->ShowModalAsync();
        return window;
    }

    static YFileListBox& List(FileSelectionWindow& w) { return *w.fileSelector->List(); }
    static YDirectoryTree& Tree(FileSelectionWindow& w) { return *w.fileSelector->Tree(); }

    /// Selects the row and clicks it, as the user does.
    static void ClickRow(FileSelectionWindow& w, const char* name) {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // next line.
        ASSERT_GE(List(w).SelectByName(YString(name)), 0);
        YEventArgs24 click;
        click.sender = &List(w);
        // Raises the event directly on the list, so neither a mouse position nor a run of the
        // queue is involved.
        List(w).LeftClickEvent.ExecuteImmediately(click);
    }
    /// Clicks the button and runs the posted click.
    static void Press(YButton& button) {
        // Posts a click one pixel inside the button; the handler runs in the next line. Events
        // posted by that handler may need a further run, which the test has to make itself.
        button.Click({button.WindowPosition().x + 1, button.WindowPosition().y + 1});
        GlobalEventQueue().ExecutePending();
    }
    static void ClickOk(FileSelectionWindow& w) { Press(*w.okButton); }

    static YString ButtonText(YButton& button) { return widgettest::CaptionText(*button.GetCaptionRef()); }

    static YString WindowFolder(FileSelectionWindow& w) { return w.fileSelector->CurrentDirectory(); }

    // Declared before `windows`, which is given its address. Members are destroyed in reverse
    // order, so the lock outlives its user.
    YCriticalSection styleLock;
    std::unique_ptr<YWindows> windows;
    veltrane::test::TempDir temp;
    RecordingLauncher launcher;
    YControl* owner = nullptr;
    std::vector<Box> boxes;
    int32_t answer = 1;
};

TEST_F(FileWindowTest, SaveModeStripsTheFilterExtensionAndAsksBeforeRewriting) {
    Touch(temp.Path() / "Kick.wav");
    FileTypeFilterList filters;
    filters.Add("Audio files", "wav");
    FileSelectionWindow* w = Open("SaveKick", true, Native(temp.Path()), &filters);
    ASSERT_NE(w->fileNameEdit, nullptr);
    EXPECT_EQ(w->filterButton, nullptr);  // a single filter: no Filter button

    ClickRow(*w, "Kick.wav");
    // The edit hides the extension of the single pattern while GetFileName puts it back, so the
    // question below is asked about Kick.wav, the file that exists.
    EXPECT_EQ(w->fileNameEdit->GetText(), YString("Kick"));
    EXPECT_EQ(w->GetFileName(), YString("Kick.wav"));

    // No keeps the window open with nothing changed; Yes ends the run with 1.
    answer = 4;
    // After No, `modalResult` stays 0 and the window stays visible, so the same window can take
    // the second click on Ok.
    ClickOk(*w);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, YString("Question"));
    EXPECT_EQ(w->modalResult, 0);
    EXPECT_TRUE(w->IsVisible());
    answer = 3;
    ClickOk(*w);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(w->modalResult, 1);
    EXPECT_EQ(JoinPath(WindowFolder(*w), w->GetFileName()), Native(temp.Path() / "Kick.wav"));
    delete w;

    // A new name is not asked about; the filter's extension is added.
    boxes.clear();
    // No row is clicked this time. The typed name alone decides, and Snare.wav is not in the
    // folder, so Ok ends the run at once.
    w = Open("SaveKick", true, Native(temp.Path()), &filters);
    w->fileNameEdit->SetText(YString("Snare"));
    ClickOk(*w);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(w->modalResult, 1);
    EXPECT_EQ(w->GetFileName(), YString("Snare.wav"));
    delete w;
}

TEST_F(FileWindowTest, OkWithoutAUsableFileSaysSo) {
    fs::create_directories(temp.Path() / "empty");
    Touch(temp.Path() / "full" / "Loop.aif");
    struct Case {
        const char* folder;
        bool save;
        // A null `typed` leaves the name edit untouched. The third case shows that a file merely
        // listed in the folder does not count as chosen in save mode.
        const char* typed;
    } cases[] = {{"empty", false, nullptr}, {"empty", true, ""}, {"full", true, nullptr}};
    for (const Case& c : cases) {
        boxes.clear();
        FileSelectionWindow* w = Open("Pick", c.save, Native(temp.Path() / c.folder), nullptr);
        if (c.typed != nullptr) w->fileNameEdit->SetText(YString(c.typed));
        ClickOk(*w);
        ASSERT_EQ(boxes.size(), 1u) << c.folder;
        EXPECT_EQ(boxes[0].title, YString("Information"));
        EXPECT_EQ(boxes[0].text, YString("You have to select a file."));
        // The box only informs: the result stays 0, as it does after answering No to the rewrite
        // question.
        EXPECT_EQ(w->modalResult, 0);
        delete w;
    }
}

TEST_F(FileWindowTest, DoubleClickChoosesAtTheNextRunOfPostedEvents) {
    Touch(temp.Path() / "Pad.wav");
    FileSelectionWindow* w = Open("Load", false, Native(temp.Path()), nullptr);
    int chosen = 0;
    // Declared before the window is connected to it and destroyed after the window is deleted, so
    // the connection does not outlive its receiver.
    struct Counter : YEventReceiver {
        int* count;
        void On(YEventArgs24&) { ++*count; }
    } counter;
    counter.count = &chosen;
    w->FileChosen.Connect(&counter, &Counter::On);
    ASSERT_GE(List(*w).SelectByName(YString("Pad.wav")), 0);
    YEventArgs24 click;
    click.sender = &List(*w);
    List(*w).LeftDoubleClickEvent.ExecuteImmediately(click);
    // The double click has only posted the choice so far. The first run of the queue sets the
    // result to 1.
    EXPECT_EQ(w->modalResult, 0);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(w->modalResult, 1);
    // A second run delivers what the first one posted. The count must then be exactly 1, so
    // FileChosen is neither lost nor repeated.
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(w->GetFileName(), YString("Pad.wav"));
    YArray<YString> files;
    w->AppendSelectedFiles(files);
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files[0], Native(temp.Path() / "Pad.wav"));
    delete w;
}

TEST_F(FileWindowTest, TwoFiltersShowTheCurrentOneAndKeepTheSelectedFile) {
    Touch(temp.Path() / "Kick.wav");
    Touch(temp.Path() / "Kick.aif");
    Touch(temp.Path() / "Notes.txt");
    FileTypeFilterList filters;
    filters.Add("Audio files", "wav;aif");
    filters.Add("All files", "");
    FileSelectionWindow* w = Open("Filtered", false, Native(temp.Path()), &filters);
    ASSERT_NE(w->filterButton, nullptr);
    // The patterns in their stored (sorted) order.
    EXPECT_EQ(ButtonText(*w->filterButton), YString("Audio files (aif;wav)"));
    // A filter without patterns shows its bare name with no brackets, and an index past the last
    // filter gives an empty text.
    EXPECT_EQ(w->GetFilterText(1), YString("All files"));
    EXPECT_EQ(w->GetFilterText(2), YString());
    EXPECT_EQ(List(*w).ItemCount(), 2);

    // Selected before the filter changes, so that the final check proves the refill kept the file
    // and did not merely pick the first row.
    ASSERT_GE(List(*w).SelectByName(YString("Kick.wav")), 0);
    // The Filter button's menu offers every filter; choosing one refills the list.
    YEventArgs24 click;
    w->OnFilterButton(click);
    auto* menu = dynamic_cast<YPopupMenu*>(windows->CurrentPopup());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemCount(), 2);
    EXPECT_EQ(widgettest::CaptionText(menu->ItemAt(0)->caption), YString("Audio files (aif;wav)"));
    EXPECT_EQ(widgettest::CaptionText(menu->ItemAt(1)->caption), YString("All files"));
    YEventArgs24 choice;
    // The value carries the index of the chosen menu entry, which is also the index of the filter.
    choice.value = 1;
    menu->OnItemChosen.ExecuteImmediately(choice);
    EXPECT_EQ(w->currentFilter, 1);
    EXPECT_EQ(ButtonText(*w->filterButton), YString("All files"));
    // The second filter hides nothing, so Notes.txt joins the two Kick files.
    EXPECT_EQ(List(*w).ItemCount(), 3);
    EXPECT_EQ(w->GetFileName(), YString("Kick.wav"));
    delete w;
}

TEST_F(FileWindowTest, StateIsWrittenOnlyForOkAndRestored) {
    Touch(temp.Path() / "a" / "One.wav");
    Touch(temp.Path() / "b" / "Two.wav");
    FileTypeFilterList filters;
    filters.Add("Wave", "wav");
    filters.Add("All", "");
    const YString root = Native(temp.Path());
    auto stateFile = [&](FileSelectionWindow& w) { return fs::path(ToNative(w.WindowStateFilePath())); };

    FileSelectionWindow* w = Open("Remember", false, root, &filters);
    // Removes a state file that is already there, so the check after Ok can pass only if that
    // click wrote it.
    fs::remove(stateFile(*w));
    w->GoToPath(YString("a"));
    EXPECT_EQ(w->pathEdit->GetText(), YString("a"));
    ASSERT_GE(List(*w).SelectByName(YString("One.wav")), 0);
    YEventArgs24 choice;
    choice.value = 1;
    // Calls the handler directly in place of the menu; value 1 picks the second filter.
    w->OnFilterChosen(choice);
    ClickOk(*w);
    EXPECT_EQ(w->modalResult, 1);
    ASSERT_TRUE(fs::exists(stateFile(*w)));
    delete w;

    // Cancel leaves the file as it was.
    w = Open("Remember", false, root, &filters);
    // Folder, filter and file name all come from the state stored by the first window, since this
    // one was given the same name and root.
    EXPECT_EQ(w->pathEdit->GetText(), YString("a"));
    EXPECT_EQ(w->currentFilter, 1);
    EXPECT_EQ(w->GetFileName(), YString("One.wav"));
    w->GoToPath(YString("b"));
    // The window has moved to b before Cancel. If Cancel wrote the state too, the third window
    // would open there and not in a.
    Press(*w->cancelButton);
    EXPECT_EQ(w->modalResult, 2);
    delete w;
    w = Open("Remember", false, root, &filters);
    EXPECT_EQ(w->pathEdit->GetText(), YString("a"));
    delete w;

    // What the file holds: a root given by the caller is not kept; one filter keeps no index.
    YXmlNode state(YString("state"));
    FileTypeFilterList one;
    one.Add("Wave", "wav");
    w = Open("Single", false, root, &one);
    w->SaveState(state);
    // With one filter there is no choice to remember, and the root is the caller's, so neither
    // node may appear. The relative path is still written.
    EXPECT_EQ(widgetxml::Find(state, "filterindex"), nullptr);
    EXPECT_EQ(widgetxml::Find(state, "RootPath"), nullptr);
    ASSERT_NE(widgetxml::Find(state, "Path"), nullptr);
    EXPECT_NE(state.FindSubItem(YString("Selector")), nullptr);
    EXPECT_NE(state.FindSubItem(YString("Custom")), nullptr);
    delete w;
}

TEST_F(FileWindowTest, StoredFilterIndexIsClampedToTheCallersList) {
    FileTypeFilterList filters;
    filters.Add("Wave", "wav");
    filters.Add("Aiff", "aif");
    filters.Add("All", "");
    FileSelectionWindow* w = Open("Clamp", false, Native(temp.Path()), &filters);
    struct Case {
        const char* stored;
        int32_t current;
    } cases[] = {{"1", 1}, {"7", 2}, {"-3", 0}, {"99999999999999999999", 2}, {"x", 0}, {"2abc", 2}};
    for (const Case& c : cases) {
        YXmlNode state(YString("state"));
        widgetxml::SetText(state, "filterindex", YString(c.stored));
        // The same window takes each case in turn. "x" follows a case that left 2 current, so its
        // result of 0 shows that unreadable text resets the filter and does not keep the old one.
        w->LoadState(state);
        EXPECT_EQ(w->currentFilter, c.current) << c.stored;
        EXPECT_EQ(ButtonText(*w->filterButton), w->GetFilterText(c.current)) << c.stored;
    }
    delete w;
}

TEST_F(FileWindowTest, EmptyRootKeepsTheRootPath) {
    Touch(temp.Path() / "deep" / "File.wav");
    FileSelectionWindow* w = Open("Drives", false, YString(), nullptr);
    // An empty root selects the drives view, where the tree is not bound to a folder given by the
    // caller.
    ASSERT_TRUE(w->fileSelector->RootEmpty());
    YXmlNode state(YString("state"));
    w->GoToPath(Native(temp.Path() / "deep"));
    w->SaveState(state);
    // The node has to exist even though its text is empty. With a root from the caller it is left
    // out, as the state test above checks.
    ASSERT_NE(widgetxml::Find(state, "RootPath"), nullptr);
    EXPECT_EQ(widgetxml::Find(state, "RootPath")->ToString(), YString());
    delete w;

    // A stored root comes back with its folder.
    YXmlNode stored(YString("state"));
    widgetxml::SetText(stored, "RootPath", Native(temp.Path()));
    // Stored relative to RootPath: "deep" is found below the temporary folder, giving the full
    // path checked below.
    widgetxml::SetText(stored, "Path", YString("deep"));
    w = Open("Drives", false, YString(), nullptr);
    w->LoadState(stored);
    EXPECT_EQ(GetDirectoryItemPath(*Tree(*w).Root()), Native(temp.Path()));
    EXPECT_EQ(WindowFolder(*w), Native(temp.Path() / "deep"));
    delete w;
}

TEST_F(FileWindowTest, TypedPathsAreTakenFromTheTreesRoot) {
    fs::create_directories(temp.Path() / "sub" / "inner");
    const YString root = Native(temp.Path());
    FileSelectionWindow* w = Open("Typed", false, root, nullptr);
    // Captures `w` by reference, so the same helper serves the second window assigned to it
    // further down.
    auto type = [&](const YString& text) {
        w->pathEdit->SetText(text);
        YEventArgs24 enter;
        w->OnPathEnter(enter);
        return WindowFolder(*w);
    };
    // A relative path never resolves against the working folder.
    fs::current_path(temp.Path() / "sub");
    EXPECT_EQ(type(YString("sub/inner")), Native(temp.Path() / "sub" / "inner"));
    EXPECT_EQ(type(YString("inner")), Native(temp.Path() / "sub" / "inner"));  // not a folder of the root
    // A trailing backslash is accepted as a separator and dropped.
    EXPECT_EQ(type(YString("sub\\")), Native(temp.Path() / "sub"));
    EXPECT_EQ(type(Native(temp.Path() / "sub" / "inner")), Native(temp.Path() / "sub" / "inner"));
    EXPECT_EQ(type(YString("/")), Native(temp.Path() / "sub" / "inner"));  // outside the root: ignored
    // Clearing the text leads back to the root, unlike a path that cannot be used, which leaves
    // the folder unchanged.
    EXPECT_EQ(type(YString()), root);
    // The working folder belongs to the whole process, so it is moved out of the temporary folder
    // before that folder goes away.
    fs::current_path("/");
    delete w;

    // In the drives view a relative path starts at the home folder.
    const fs::path home(ToNative(GetSystemFolder(kSystemFolderHome)));
    // Succeeds as well when the folder is already there, so the test does not depend on what the
    // home folder holds.
    fs::create_directories(home / "Music");
    w = Open("TypedDrives", false, YString(), nullptr);
    EXPECT_EQ(type(YString("Music")), Native(home / "Music"));
    EXPECT_EQ(type(Native(temp.Path() / "sub")), Native(temp.Path() / "sub"));
    delete w;
}

TEST_F(FileWindowTest, LocateHandsTheFolderToTheFileManager) {
    fs::create_directories(temp.Path() / "sub");
    FileSelectionWindow* w = Open("Locate", false, Native(temp.Path()), nullptr);
    YEventArgs24 click;
    w->GoToPath(YString("sub"));
    w->OnLocate(click);
    ASSERT_EQ(launcher.opened.size(), 1u);
    // The launcher receives the full native path, although the window was sent there with a
    // relative one.
    EXPECT_EQ(launcher.opened[0], (temp.Path() / "sub").string());
    delete w;

    // The drives view's root row names no folder: nothing is opened.
    w = Open("LocateDrives", false, YString(), nullptr);
    Tree(*w).SelectRelativePath(YString(), false);
    w->OnLocate(click);
    // The single entry is the one from the first part, so the second call opened nothing.
    EXPECT_EQ(launcher.opened.size(), 1u);
    delete w;
}

}  // namespace
