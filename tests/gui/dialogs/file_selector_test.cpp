// The file selector over a real temporary folder tree: options, steps, drops, selected files and
// state. Its GUI-definition creator is tested with the others (definitions/control_creators_test).

#include "gui/dialogs/file_selector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/array.h"
#include "core/events/event_queue.h"
#include "core/file_type_filter.h"
#include "core/path.h"
#include "core/random.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/containers/splitter.h"
#include "tests/gui/dialogs/file_list_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;


namespace {

namespace fs = std::filesystem;

/// Counts the selector's change events and its FileChosen posts once the queue has run.
class SelectorCounter : public YEventReceiver {
public:
    void OnChange(YEventArgs24&) { ++changes; }
    void OnChosen(YEventArgs24& args) {
        ++chosen;
        // Kept so that a test can check that the event names the selector as its sender, not the
        // list or the button that was clicked.
        sender = args.sender;
    }
    void OnDirectory(YEventArgs24&) { ++directories; }
    // Building a selector and selecting paths may post events of their own. Tests run the queue
    // first and then reset, so only the step under test is counted.
    void Reset() { changes = chosen = directories = 0, sender = nullptr; }
    int changes = 0;
    int chosen = 0;
    int directories = 0;
    void* sender = nullptr;
};

class FileSelectorTest : public filelisttest::FileListTest {
protected:
    FileSelectorTest() {
        for (const char* name : {"a.wav", "b.wav", "c.txt", "sub/d.wav", "sub/e.wav", "one/only.wav"}) {
            // Touch does not create folders here, so the parent has to exist before the file is
            // opened.
            fs::create_directories((dir.Path() / name).parent_path());
            Touch(name);
        }
        // Listed apart from the files because it must exist without holding one. It stands for the
        // case of a valid folder with no rows.
        fs::create_directories(dir.Path() / "empty");
    }

    YFileSelector& Make(uint16_t options, const FileTypeFilterList* filters = nullptr, const YString& root = YString()) {
        window = MakeWindow(600, 400);
        // An empty `root` falls back to the fixture's folder, with a.wav, b.wav and c.txt at its
        // top level.
        selector = new YFileSelector(window, YString("Selector"), root.IsEmpty() ? folder : root, filters, options);
        window->SetClientControl(selector);
        selector->OnChange.Connect(&counter, &SelectorCounter::OnChange);
        selector->FileChosen.Connect(&counter, &SelectorCounter::OnChosen);
        selector->DirectoryChanged.Connect(&counter, &SelectorCounter::OnDirectory);
        return *selector;
    }
    /// Runs the queue until nothing more is posted (handlers post further events).
    void Run() {
        // Stops as soon as the queue is empty, and after ten rounds at the latest, so handlers
        // that keep posting to each other cannot hang the test.
        for (int i = 0; i < 10 && GlobalEventQueue().Count() > 0; ++i) GlobalEventQueue().ExecutePending();
    }
    YFileListBox& List() const { return *selector->List(); }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < List().ItemCount(); ++i) rows.push_back(filelisttest::Text(List().Row(i)->displayName));
        return rows;
    }
    std::string Current() const {
        return List().CurrentRow() != nullptr ? filelisttest::Text(List().CurrentRow()->name) : "(none)";
    }
    std::string Directory() const { return filelisttest::Text(selector->CurrentDirectory()); }
    std::string Path(const char* name) const { return (dir.Path() / name).string(); }
    YButton* ButtonNamed(const char* name) const { return dynamic_cast<YButton*>(dialogtest::Named(*selector, name)); }
    void Press(const char* name) {
        YButton* button = ButtonNamed(name);
        // On failure this returns from Press only. The name in the message tells which of several
        // presses it was.
        ASSERT_NE(button, nullptr) << name;
        button->Click({button->WindowPosition().x + 1, button->WindowPosition().y + 1});
        Run();
    }

    YControl* window = nullptr;
    YFileSelector* selector = nullptr;
    SelectorCounter counter;
};

}  // namespace

TEST_F(FileSelectorTest, BuildsItsPanesFromTheOptions) {
    // Captions are the only option set, so the buttons and the icons must be missing while the
    // tree and the list still stand side by side in the splitter.
    Make(YFileSelector::kCaptions);
    ASSERT_NE(selector->Splitter(), nullptr);
    EXPECT_EQ(selector->ClientControl(), selector->Splitter());
    EXPECT_EQ(selector->Splitter()->CellControl(0, 0), selector->Tree());
    EXPECT_EQ(selector->Splitter()->CellControl(1, 0), selector->List());
    EXPECT_EQ(filelisttest::Text(selector->Tree()->GetCaption()), "Directory tree");
    EXPECT_EQ(filelisttest::Text(List().GetCaption()), "Available files");
    EXPECT_EQ(selector->Tree()->CaptionType(), 1);
    EXPECT_EQ(List().minVisibleRows, 4);
    EXPECT_FALSE(List().ShowsIcons());
    EXPECT_EQ(ButtonNamed("rename"), nullptr);
    EXPECT_EQ(ButtonNamed("Previous"), nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a.wav", "b.wav", "c.txt"}));
    EXPECT_TRUE(selector->acceptsDrops);
    // The selector turns on drops for its window too, not just for itself.
    EXPECT_TRUE(window->acceptsDrops);
    delete window;

    // What every window uses: buttons, decorated tree, icons, but none for a single pattern.
    Make(YFileSelector::kStandardOptions);
    EXPECT_NE(ButtonNamed("rename"), nullptr);
    EXPECT_NE(ButtonNamed("delete"), nullptr);
    EXPECT_NE(selector->Tree()->DeleteButton(), nullptr);
    EXPECT_TRUE(List().ShowsIcons());
    EXPECT_TRUE(filelisttest::Text(selector->Tree()->GetCaption()).empty());
    delete window;
    FileTypeFilterList wav;
    wav.Add(YString("Wave"), YString("wav"));
    // The options still ask for icons, but a single pattern overrules them. It also strips the
    // extensions, so the rows read "a" and "b".
    Make(YFileSelector::kStandardOptions, &wav);
    EXPECT_FALSE(List().ShowsIcons());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b"}));
    delete window;

    // No tree: hidden, no splitter, the list fills the selector; the tree still decides the folder.
    Make(YFileSelector::kNoTree);
    EXPECT_EQ(selector->Splitter(), nullptr);
    EXPECT_FALSE(selector->Tree()->IsVisible());
    EXPECT_EQ(selector->ClientControl(), &List());
    // The hidden tree still takes the path and refills the list, so code that selects a folder
    // need not know whether the tree is shown.
    selector->SelectPath(YString("sub"), YString("e.wav"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"d.wav", "e.wav"}));
    EXPECT_EQ(Current(), "e.wav");
}

TEST_F(FileSelectorTest, StepsStopAtTheEndsAndStillChoose) {
    Make(YFileSelector::kStepButtons);
    for (const char* name : {"Previous", "Random", "Next"}) EXPECT_NE(ButtonNamed(name), nullptr) << name;
    // Delivers what building the selector has posted before the counters go back to zero.
    Run();
    counter.Reset();
    Press("Previous");  // on the first row
    EXPECT_EQ(Current(), "a.wav");
    // Stepping back from the first row moves nothing, yet the file is chosen again and one change
    // is reported.
    EXPECT_EQ(counter.chosen, 1);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(counter.sender, selector);
    Press("Next");
    Press("Next");
    // The presses lead from a.wav to b.wav, then to c.txt, and the third stays there. With the
    // Previous before them, four presses give four choices.
    Press("Next");  // on the last row
    EXPECT_EQ(Current(), "c.txt");
    EXPECT_EQ(counter.chosen, 4);

    // Random: the shared generator's next value modulo the rows; a new row posts the change twice.
    const uint64_t seed = 12345;
    // Repeats the generator's step so that the expected row is computed, not hard-coded. For 12345
    // the state is 29803012144720; shifted right by 16 it is 454757875, and modulo 3 rows that
    // leaves 1, which is b.wav.
    const uint64_t state = (seed * 0x5DEECE66DULL + 0xB) & ((1ULL << 48) - 1);
    const int32_t expected = static_cast<int32_t>(static_cast<uint32_t>(state >> 16) % 3);
    SetRandomState(seed);
    // Starts on a row other than the expected one, here row 0, so that the press has to change the
    // row. On the same row the count of changes below would not apply.
    List().SelectIndex(expected == 0 ? 1 : 0, false);
    counter.Reset();
    Press("Random");
    EXPECT_EQ(List().CurrentIndex(), expected);
    EXPECT_EQ(counter.chosen, 1);
    EXPECT_EQ(counter.changes, 2);
}

TEST_F(FileSelectorTest, OneRowOrNoneStepsNothing) {
    Make(YFileSelector::kStepButtons);
    // With one row there is nowhere to step, and with none there is nothing to choose. Neither
    // case may report anything, unlike the ends of a longer list.
    for (const char* folderName : {"one", "empty"}) {
        selector->SelectPath(YString(folderName), YString());
        Run();
        counter.Reset();
        for (const char* name : {"Previous", "Random", "Next"}) Press(name);
        EXPECT_EQ(counter.chosen, 0) << folderName;
        EXPECT_EQ(counter.changes, 0) << folderName;
    }
    YEventArgs24 click;
    // The selector is still in the empty folder after the loop, so this double click has no
    // current file to choose. The same event counts once b.wav is current.
    List().LeftDoubleClickEvent.ExecuteImmediately(click);
    Run();
    EXPECT_EQ(counter.chosen, 0);
    selector->SelectPath(YString(), YString("b.wav"));
    List().LeftDoubleClickEvent.ExecuteImmediately(click);
    Run();
    EXPECT_EQ(counter.chosen, 1);
}

TEST_F(FileSelectorTest, DropsSelectTheFirstFileOrAFolder) {
    Make(YFileSelector::kStandardOptions);
    Run();
    counter.Reset();
    // The two files lie in different folders. The first decides both folder and file, and the
    // second is ignored.
    EXPECT_TRUE(selector->AcceptFiles({YString(Path("sub/e.wav").c_str()), YString(Path("b.wav").c_str())}, {0, 0}));
    Run();
    EXPECT_EQ(Directory(), Path("sub"));
    EXPECT_EQ(Current(), "e.wav");
    EXPECT_EQ(counter.chosen, 1);
    EXPECT_GE(counter.changes, 1);

    // A dropped folder is opened itself, so the list shows its content.
    EXPECT_TRUE(selector->AcceptFiles({YString(Path("one").c_str())}, {0, 0}));
    EXPECT_EQ(Directory(), Path("one"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"only.wav"}));

    EXPECT_FALSE(selector->AcceptFiles({}, {0, 0}));
    selector->SetEnabled(false);
    // A disabled selector refuses the drop and keeps its folder, although the same path is
    // accepted once it is enabled again.
    EXPECT_FALSE(selector->AcceptFiles({YString(Path("a.wav").c_str())}, {0, 0}));
    EXPECT_EQ(Directory(), Path("one"));
    // A drop on the list reaches the selector through the control base.
    selector->SetEnabled(true);
    EXPECT_TRUE(List().AcceptFiles({YString(Path("a.wav").c_str())}, {0, 0}));
    EXPECT_EQ(Directory(), filelisttest::Text(folder));
    EXPECT_EQ(Current(), "a.wav");
}

TEST_F(FileSelectorTest, SelectedFilesFiltersAndTheTreeDrivingTheList) {
    Make(0);
    YArray<YString> files;
    // In single selection the current file is the one reported, with its full path.
    selector->SelectPath(YString(), YString("b.wav"));
    selector->GetSelectedFiles(files);
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(filelisttest::Text(files[0]), Path("b.wav"));

    List().multiSelect = true;
    List().SetItemSelected(0, true, false);
    // Rows 0 and 2 are marked and row 1 is left out, so the result skips b.wav and follows the
    // order of the rows.
    List().SetItemSelected(2, true, false);
    // Starts from an empty array, so the count belongs to this call alone.
    files = YArray<YString>();
    selector->GetSelectedFiles(files);
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(filelisttest::Text(files[0]), Path("a.wav"));
    EXPECT_EQ(filelisttest::Text(files[1]), Path("c.txt"));

    // A filter that hides the current file: it is no longer current.
    FileTypeFilterList text;
    text.Add(YString("Text"), YString("txt"));
    selector->SelectPath(YString(), YString("b.wav"));
    selector->SetFilter(&text);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"c"}));
    // Checks only that the hidden file has lost its place. Which row is current instead is left
    // open.
    EXPECT_NE(Current(), "b.wav");
    FileTypeFilterList wav;
    wav.Add(YString("Audio"), YString("wav;aif"));
    selector->SelectPath(YString(), YString("c.txt"));
    selector->SetFilter(&wav);
    // b.wav is visible under the audio filter and also without a filter, so the refill caused by
    // clearing the filter has to find it again.
    selector->SelectPath(YString(), YString("b.wav"));
    selector->SetFilter(nullptr);
    EXPECT_EQ(Current(), "b.wav");  // still shown: still current

    // The tree's selection refills the list and is reported.
    Run();
    counter.Reset();
    // Goes through the tree and not the selector, to show that a selection made there alone
    // refills the list and is reported once.
    selector->Tree()->SelectRelativePath(YString("sub"), true);
    Run();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"d.wav", "e.wav"}));
    EXPECT_EQ(counter.directories, 1);
    EXPECT_GE(counter.changes, 1);

    // An empty folder: nothing selected; a folder that went away: list disabled and empty.
    selector->SelectPath(YString("empty"), YString());
    files = YArray<YString>();
    selector->GetSelectedFiles(files);
    EXPECT_EQ(files.Count(), 0);
    selector->SelectPath(YString("sub"), YString());
    // Removes the folder while it is the current one. The selector learns of it only through the
    // Refresh that follows.
    fs::remove_all(dir.Path() / "sub");
    selector->Refresh(YString());
    // A missing folder disables the list, whereas a folder that exists but is empty leaves it
    // enabled, as the last test checks.
    EXPECT_FALSE(List().IsEnabled());
    EXPECT_EQ(List().ItemCount(), 0);
}

TEST_F(FileSelectorTest, StateRestoresTheFolderBeforeTheFile) {
    Make(0);
    selector->SelectPath(YString("sub"), YString("e.wav"));
    YXmlNode state{YString("state")};
    selector->SaveState(state);
    delete window;

    Make(0);
    // The new selector starts at the root, so the folder and file found after LoadState can only
    // come from the saved node.
    EXPECT_EQ(Directory(), filelisttest::Text(folder));
    selector->LoadState(state);
    EXPECT_EQ(Directory(), Path("sub"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"d.wav", "e.wav"}));
    // e.wav exists only in sub. Looked up before the folder was restored, it would not be among
    // the root's rows and the selection would be lost.
    EXPECT_EQ(Current(), "e.wav");
}

TEST_F(FileSelectorTest, CreatesItsRootWhenBuilt) {
    // Two levels are missing, so the parent folder has to be created along with the last one.
    const YString root = JoinPath(folder, YString("new/deeper"));
    Make(0, nullptr, root);
    EXPECT_TRUE(fs::is_directory(dir.Path() / "new/deeper"));
    EXPECT_EQ(List().ItemCount(), 0);
    EXPECT_TRUE(List().IsEnabled());
}
