// The directory selection window's remembered "Root" and "Path", and the path edit's select
// button run through the headless modal hook.

#include "gui/dialogs/directory_selection_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/path_edit.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/input_event.h"
#include "io/files/system_folders.h"
#include "io/text/variant.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/support/temp_dir.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace {

std::string SelectionNative(const YString& text) { return ToNative(text); }
YString SelectionText(const std::string& text) { return FromNative(text); }

// A missing attribute reads as "(none)", which equals no folder path, so a failed check shows that
// nothing was saved.
std::string SavedAttribute(const YXmlNode& node, const char* name) {
    YString out;
    return SelectionNative(node.GetAttributeText(out, YHashedName::FromLiteral(name), YString("(none)")));
}

void SetAttribute(YXmlNode& node, const char* name, const std::string& text) {
    YVariant value;
    value.SetText(SelectionText(text));
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

// Counts the change events it receives. They are delivered through the global event queue, so a
// test runs ExecutePending before it looks at the count.
class SelectionChangeCounter : public YEventReceiver {
public:
    void OnChange(YEventArgs24&) { ++changes; }
    int changes = 0;
};

class DirectoryWindowTest : public dialogtest::DialogTest {
protected:
    DirectoryWindowTest() {
        // Creating a/b makes its parent a as well, so the tests have a, a/b and c to move between.
        for (const char* folder : {"a/b", "c"}) fs::create_directories(dir.Path() / folder);
    }
    std::string Path(const std::string& relative = "") const {
        return relative.empty() ? dir.Path().string() : dir.File(relative);
    }
    /// Each window run: `started` gets the folder it opened at, the user picks `folder`, then Ok.
    void ChooseOnRun(std::string& started, const std::string& folder) {
        // Ok is looked up when the click is injected, because no window exists yet while the acts
        // are put together. The hook stays installed after this method returns: `folder` is copied
        // for that reason, and `started` is held by reference, so the caller's string must outlive
        // the runs.
        OnRun({dialogtest::Click([](YControl& w) { return dialogtest::Named(w, "Ok"); })},
              [&started, folder](YControl& w) {
                  auto& window = static_cast<DirectorySelectionWindow&>(w);
                  started = SelectionNative(window.GetSelectedPath());
                  // With false as second argument the tree moves without sending a selection
                  // event.
                  window.Tree()->GoToPath(SelectionText(folder), false);
              });
    }
    veltrane::test::TempDir dir;
};

}  // namespace

TEST_F(DirectoryWindowTest, BuildsTheTreeCustomPanelAndOkCancel) {
    // No modal run is needed here: tree, custom panel and buttons exist once the constructor
    // returns. The window name is built from the first text, so Probe gives Directory_Probe.
    DirectorySelectionWindow window(nullptr, YString("Probe"), YString("Pick"), SelectionText(Path()));
    EXPECT_EQ(SelectionNative(window.Name()), "Directory_Probe");
    ASSERT_NE(window.Tree(), nullptr);
    EXPECT_EQ(SelectionNative(window.Tree()->Name()), "tree");
    EXPECT_EQ(window.ClientControl(), window.Tree());
    EXPECT_EQ(window.Tree()->minClientSizeX, 300);
    EXPECT_EQ(SelectionNative(window.CustomPanel()->Name()), "custom");
    EXPECT_NE(dialogtest::Named(window, "Ok"), nullptr);
    EXPECT_NE(dialogtest::Named(window, "Cancel"), nullptr);
    EXPECT_NE(window.Tree()->DeleteButton(), nullptr);
}

TEST_F(DirectoryWindowTest, StateKeepsRootAndPath) {
    YXmlNode state("state");
    {
        // This window is gone at the end of the block; what the second one knows can come through
        // `state` alone.
        DirectorySelectionWindow window(nullptr, YString("Probe"), YString("Pick"), SelectionText(Path()));
        window.Tree()->GoToPath(SelectionText(Path("a/b")), false);
        EXPECT_TRUE(window.SaveState(state));
        EXPECT_EQ(SavedAttribute(state, "Root"), Path());
        EXPECT_EQ(SavedAttribute(state, "Path"), Path("a/b"));
    }
    {
        // The window starts with an empty root, the drives view, so the root and path checked
        // below must come from the stored state.
        DirectorySelectionWindow window(nullptr, YString("Probe"), YString("Pick"), YString());
        window.LoadState(state);
        EXPECT_EQ(SelectionNative(window.Tree()->RootPath()), Path());
        EXPECT_EQ(SelectionNative(window.GetSelectedPath()), Path("a/b"));
        // The path was applied once: a second load leaves the tree alone.
        EXPECT_FALSE(window.Tree()->enableSaveState);
        // c exists inside the root and could be selected, so staying at a/b means the second load
        // ignored the path rather than failing to find it.
        SetAttribute(state, "Path", Path("c"));
        window.LoadState(state);
        EXPECT_EQ(SelectionNative(window.GetSelectedPath()), Path("a/b"));
    }
}

TEST_F(DirectoryWindowTest, StoredTextsNeverResolveAgainstTheWorkingFolder) {
    // An empty `wantRoot` is the drives view: the relative root is dropped there, but the absolute
    // path stored beside it is still followed.
    const struct {
        std::string root;
        std::string path;
        std::string wantRoot;
        std::string wantPath;
    } cases[] = {
        {Path(), "a/b", Path(), Path("a/b")},         // relative: below the root
        {Path(), "../../..", Path(), Path()},         // leaves the root: the root
        {Path(), Path("missing/x"), Path(), Path()},  // gone: the deepest existing folder
        {"relative/root", Path("c"), "", Path("c")},  // a relative root is not taken
        {Path("a"), "/", Path("a"), Path("a")},       // outside the root: the root
    };
    for (const auto& c : cases) {
        YXmlNode state("state");
        SetAttribute(state, "Root", c.root);
        SetAttribute(state, "Path", c.path);
        // Each case needs a window of its own, since a window applies a stored path just once.
        DirectorySelectionWindow window(nullptr, YString("Probe"), YString("Pick"), YString());
        window.LoadState(state);
        EXPECT_EQ(SelectionNative(window.Tree()->RootPath()), c.wantRoot) << c.root << " " << c.path;
        EXPECT_EQ(SelectionNative(window.GetSelectedPath()), c.wantPath) << c.root << " " << c.path;
    }
}

TEST_F(DirectoryWindowTest, PathEditStartsAtTheFieldAndTakesTheChosenFolder) {
    YControl* owner = MakeWindow(300, 100);
    auto* edit = new YPathEdit(owner, YString("Plugins"), YString());
    SelectionChangeCounter counter;
    edit->OnChange.Connect(&counter, &SelectionChangeCounter::OnChange);
    edit->Field()->SetText(SelectionText(Path("a/b/missing")));
    // Delivers whatever the setup text has queued and then zeroes the counter, so the checks below
    // count only what the selection causes.
    GlobalEventQueue().ExecutePending();
    counter.changes = 0;

    std::string started;
    ChooseOnRun(started, Path("c"));
    // The modal run is over when OnSelect returns, but the change event may still wait in the
    // queue.
    edit->OnSelect();
    GlobalEventQueue().ExecutePending();
    // The field names a/b/missing, which does not exist, so the window opens at the deepest folder
    // that does.
    EXPECT_EQ(started, Path("a/b"));
    EXPECT_EQ(SelectionNative(edit->Field()->GetText()), Path("c"));
    EXPECT_EQ(counter.changes, 1);

    // The same folder again: no change event. Cancel: nothing at all.
    OnRun({dialogtest::Click([](YControl& w) { return dialogtest::Named(w, "Ok"); })});
    // Nothing moves the tree in this run, so Ok hands back the folder the window opened at, c,
    // which the field already holds.
    edit->OnSelect();
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(counter.changes, 1);
    OnRun({dialogtest::Click([](YControl& w) { return dialogtest::Named(w, "Cancel"); })}, [&](YControl& w) {
        // Moves away from c first, so that Cancel has a different choice to discard.
        static_cast<DirectorySelectionWindow&>(w).Tree()->GoToPath(SelectionText(Path("a")), false);
    });
    edit->OnSelect();
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(SelectionNative(edit->Field()->GetText()), Path("c"));
    EXPECT_EQ(counter.changes, 1);
}

// Enter in the folder tree opens and closes the current folder, as the tree's help says, and
// leaves the window open: the default Ok is not pressed. Escape, which the tree leaves alone,
// cancels.
TEST_F(DirectoryWindowTest, EnterInTheTreeTogglesTheFolderAndEscapeCancels) {
    YControl* owner = MakeWindow(300, 100);
    auto* edit = new YPathEdit(owner, YString("Plugins"), YString());
    // The field starts at the temporary folder while the runs select a and c below it; if either
    // were accepted by mistake, the text would change.
    edit->Field()->SetText(SelectionText(Path()));
    GlobalEventQueue().ExecutePending();
    // Gives a function that selects the folder and focuses the tree, so that the injected key goes
    // to the tree and not to another control. The folder name is copied, as the function runs
    // after this call has returned.
    const auto focusOn = [](const std::string& folder) {
        return [folder](YControl& w) {
            auto& window = static_cast<DirectorySelectionWindow&>(w);
            window.Tree()->GoToPath(SelectionText(folder), false);
            window.Tree()->SetFocus();
        };
    };
    // The Cancel after Enter finds the run open (its target is asked once the key was handled)
    // and ends it; the folder's open state is read before Enter and when Cancel is looked for.
    std::vector<bool> open;
    // Without a current item this records false. Two such readings are equal, so the comparison at
    // the end fails instead of passing unnoticed.
    const auto openState = [&open](YControl& w) {
        YTreeItem* current = static_cast<DirectorySelectionWindow&>(w).Tree()->current;
        open.push_back(current != nullptr && current->IsOpen());
    };
    OnRun({dialogtest::Key(VKey::kEnter), dialogtest::Click([&](YControl& w) {
               openState(w);
               return dialogtest::Named(w, "Cancel");
           })},
          [&](YControl& w) {
              focusOn(Path("a"))(w);
              openState(w);
          });
    edit->OnSelect();
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(SelectionNative(edit->Field()->GetText()), Path()) << "Enter pressed Ok";
    EXPECT_EQ(runs, 1);
    // One reading from before Enter and one from the lookup of Cancel; asserted because the next
    // check indexes both.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_NE(open[0], open[1]) << "Enter did not open or close the folder";

    // The Ok after Escape is the probe: if Escape left the run open, Ok would accept c and the
    // field would change.
    OnRun({dialogtest::Key(VKey::kEscape), dialogtest::Click([](YControl& w) { return dialogtest::Named(w, "Ok"); })},
          focusOn(Path("c")));
    edit->OnSelect();
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(SelectionNative(edit->Field()->GetText()), Path()) << "Escape did not cancel";
}

TEST_F(DirectoryWindowTest, PathEditWithABaseJoinsTheFieldsRelativeText) {
    YControl* owner = MakeWindow(300, 100);
    // The third argument is the base folder. With it the field holds paths relative to that
    // folder, and FieldFolder joins the two.
    auto* edit = new YPathEdit(owner, YString("Samples"), SelectionText(Path()));
    edit->Field()->SetText(SelectionText("a/b"));
    EXPECT_EQ(SelectionNative(edit->FieldFolder()), Path("a/b"));
    std::string started;
    ChooseOnRun(started, Path("c"));
    edit->OnSelect();
    EXPECT_EQ(started, Path("a/b"));
    // The chosen folder lies below the base, so the field gets "c" and not the full path. The text
    // is in place once OnSelect returns, without running the event queue.
    EXPECT_EQ(SelectionNative(edit->Field()->GetText()), "c");
}
