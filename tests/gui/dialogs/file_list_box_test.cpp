// The file list over a real temporary folder; the user's answers come through the modal-run hook.

#include "gui/dialogs/file_list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_type_filter.h"
#include "core/events/event_queue.h"
#include "core/path.h"
#include "gui/control/layout.h"
#include "gui/definitions/side_layout.h"
#include "gui/widgets/basic/button.h"
#include "tests/gui/dialogs/file_list_fixture.h"

using namespace veltrane;

using filelisttest::Edit;
using filelisttest::No;
using filelisttest::Yes;

namespace {

// Each test fills `folder` with files, calls MakeList and then Fill, and drives the list through
// its own commands. Modal windows opened on the way are answered by the replies queued with
// Answer, in order, so a test must queue them before the command that opens the window.
class FileListBoxTest : public filelisttest::FileListTest {
protected:
    YFileListBox& MakeList(bool icons = false) {
        // Overwrites `window` and `list` without deleting the earlier pair. A test that builds a
        // second list deletes `window` first and leaves `list` alone until this call has set it
        // again.
        window = MakeWindow(400, 300);
        list = new YFileListBox(window, YString("FileList"), icons);
        window->SetClientControl(list);
        return *list;
    }
    /// The display names in row order.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list->ItemCount(); ++i) names.push_back(filelisttest::Text(list->Row(i)->displayName));
        return names;
    }
    // Qualified: in a unity batch another file's file-local Text hides the using-declaration here.
    std::string Current() const {
        // Gives the stored file name, extension included, while Shown gives the display name. With
        // one pattern the same row reads "Snare" there and "Snare.wav" here.
        return list->CurrentRow() != nullptr ? filelisttest::Text(list->CurrentRow()->name) : "(none)";
    }

    YControl* window = nullptr;
    YFileListBox* list = nullptr;
};

}  // namespace

TEST_F(FileListBoxTest, OnePatternHidesExtensionsAndRenameAddsItBack) {
    Touch("Kick.wav");
    Touch("Notes.txt");
    FileTypeFilterList wav;
    wav.Add(YString("Wave"), YString("wav"));
    MakeList().Fill(folder, &wav);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Kick"}));

    // The blanks around the name are dropped and the hidden extension is put back: " Snare "
    // becomes "Snare.wav". No row is selected beforehand, so the test also relies on Fill leaving
    // the only row current.
    Answer({Edit(u" Snare ")});
    list->RenameCurrent();
    // Two entries mean that just the edit dialog ran. An error box would have added its own title
    // and text.
    EXPECT_EQ(seen, (std::vector<std::string>{"Rename file \"Kick\" to", "Kick"}));
    EXPECT_TRUE(Exists("Snare.wav"));
    EXPECT_FALSE(Exists("Kick.wav"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Snare"}));
    EXPECT_EQ(Current(), "Snare.wav");
}

TEST_F(FileListBoxTest, SeveralPatternsShowAndKeepFullNames) {
    FileTypeFilterList onePair;
    onePair.Add(YString("Audio"), YString("wav;aif"));
    FileTypeFilterList twoFilters;
    twoFilters.Add(YString("Wave"), YString("wav"));
    twoFilters.Add(YString("Aiff"), YString("aif"));
    // Several patterns can come from one filter holding two or from two filters holding one each.
    // Both forms must show full names, so the same steps run for each.
    for (const FileTypeFilterList* filters : {&onePair, &twoFilters}) {
        Touch("Kick.wav");
        Touch("Hat.aif");
        MakeList().Fill(folder, filters);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"Hat.aif", "Kick.wav"}));
        list->SelectIndex(1, false);
        // With the extension visible, the typed name is taken whole apart from the outer blanks:
        // Kick.wav becomes Snare.aif, not Snare.aif.wav.
        Answer({Edit(u"  Snare.aif ")});
        list->RenameCurrent();
        EXPECT_TRUE(Exists("Snare.aif"));
        EXPECT_EQ(Shown(), (std::vector<std::string>{"Hat.aif", "Snare.aif"}));
        EXPECT_EQ(Current(), "Snare.aif");
        // Empties the folder for the next round. A Snare.aif left behind would add a row and stand
        // in the way of the second rename.
        std::filesystem::remove(dir.Path() / "Snare.aif");
        std::filesystem::remove(dir.Path() / "Hat.aif");
        delete window;
    }
}

TEST_F(FileListBoxTest, NaturalOrderAndNamesDifferingOnlyInCase) {
    // Needs a file system that tells case apart, since otherwise apple and Apple would be one file
    // and the count of five would fail.
    for (const char* name : {"Track 10", "Track 2", "apple", "Apple", "b1"}) Touch(name);
    MakeList().Fill(folder, nullptr);
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 5u);
    // apple and Apple compare equal: both are listed, side by side, in the listing's order.
    EXPECT_TRUE((shown[0] == "Apple" && shown[1] == "apple") || (shown[0] == "apple" && shown[1] == "Apple"));
    // Digits compare as numbers, so 2 comes before 10 although the character '1' sorts before '2'.
    // Case is ignored, which puts b1 ahead of the capital T names.
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 2, shown.end()),
              (std::vector<std::string>{"b1", "Track 2", "Track 10"}));
    // A look-up by name prefers the exact spelling.
    for (const char* name : {"apple", "Apple"}) {
        // Moves to the last row, Track 10, first, so that Current can match only if the look-up
        // itself moved the selection.
        list->SelectIndex(4, false);
        EXPECT_GE(list->SelectByName(YString(name)), 0);
        EXPECT_EQ(Current(), name);
    }
    // Without an exact match the look-up accepts a difference in case. Rows 0 and 1 are the two
    // apples and row 2 is b1, so Track 2 is row 3.
    EXPECT_EQ(list->SelectByName(YString("track 2")), 3);
    // A failed look-up returns -1 and leaves the current row as it was, which the next line
    // confirms.
    EXPECT_EQ(list->SelectByName(YString("missing")), -1);
    EXPECT_EQ(Current(), "Track 2");
}

TEST_F(FileListBoxTest, RenameToTheSameNameReselectsAndCancelChangesNothing) {
    Touch("a.wav");
    Touch("b.wav");
    MakeList().Fill(folder, nullptr);
    list->SelectIndex(1, false);
    // The second reply types c.wav but presses Cancel, so the typed text must be discarded.
    Answer({Edit(u"b.wav"), Edit(u"c.wav", true)});
    list->RenameCurrent();
    EXPECT_EQ(Current(), "b.wav");
    list->RenameCurrent();
    EXPECT_TRUE(Exists("b.wav"));
    EXPECT_FALSE(Exists("c.wav"));
    // Two runs are the two edit dialogs. Entering the unchanged name therefore raises no error
    // box, even though a file of that name exists.
    EXPECT_EQ(runs, 2);
}

TEST_F(FileListBoxTest, RenameRefusesUnusableNamesAndExistingFiles) {
    Touch("a.wav");
    Touch("b.wav");
    // Stops at the quote that opens the target name, because the check covers just the part of the
    // message that is the same for each refused name.
    const std::string refused = "Could not rename file \"" + filelisttest::Text(folder) + "/a.wav\" to \"";
    // The name with the embedded null is built with an explicit length of 3; from a plain literal
    // the string would end after the x. The last entry is an ordinary name that is already taken.
    const std::u16string names[] = {u"", u"   ", u".", u"..", u"x/y", u"x\\y", std::u16string(u"x\0y", 3), u"b.wav"};
    for (const std::u16string& name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        MakeList().Fill(folder, nullptr);
        // `seen` belongs to the fixture and outlives the list, so it is cleared in each round for
        // the count of four to hold.
        seen.clear();
        Answer({Edit(name), Yes()});
        list->RenameCurrent();
        ASSERT_EQ(seen.size(), 4u);  // the edit dialog (title, text), then the error box (title, text)
        EXPECT_EQ(seen[2], "Error");
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(seen[3].rfind(refused, 0), 0u) << seen[3];
        EXPECT_EQ(Current(), "a.wav");
        EXPECT_TRUE(Exists("a.wav"));
        EXPECT_TRUE(Exists("b.wav"));
        // Counting the folder's entries also catches a file created under an unexpected name,
        // which the two Exists checks would miss.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
        delete window;
    }
}

TEST_F(FileListBoxTest, DeleteAsksAndShowsWhatFailed) {
    Touch("a.wav");
    Touch("b.wav");
    MakeList().Fill(folder, nullptr);
    // The first two replies answer the two questions about a.wav. The third confirms deleting
    // b.wav and the fourth closes the error box that follows, which makes four runs.
    Answer({No(), Yes(), Yes(), Yes()});
    list->DeleteCurrent();  // No
    EXPECT_TRUE(Exists("a.wav"));
    EXPECT_EQ(list->ItemCount(), 2);
    list->DeleteCurrent();  // Yes
    EXPECT_FALSE(Exists("a.wav"));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b.wav"}));
    // Gone behind the list's back: the error box, and the row stays.
    std::filesystem::remove(dir.Path() / "b.wav");
    list->DeleteCurrent();
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b.wav"}));
}

TEST_F(FileListBoxTest, WithoutACurrentFileTheCommandsDoNothing) {
    MakeList().Fill(folder, nullptr);  // an empty folder
    // These replies should stay unused: `runs` remains 0 only if neither command opens a window.
    Answer({Yes(), Yes()});
    list->DeleteCurrent();
    list->RenameCurrent();
    InputEvent key{};
    // The key handler returns true even when there is no current file to delete.
    EXPECT_TRUE(list->OnDeleteKey(key));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(list->GetCurrentPath().IsEmpty());
    // A folder that cannot be listed gives no rows and no message.
    list->Fill(JoinPath(folder, YString("missing")), nullptr);
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_EQ(runs, 0);
}

TEST_F(FileListBoxTest, IconsRaiseTheRowHeightAndShowBesideTheName) {
    Touch("a.wav");
    MakeList(true).Fill(folder, nullptr);
    EXPECT_GE(list->itemHeight, 18);
    EXPECT_NE(list->Row(0)->icon, nullptr);
    YCaptionRef caption;
    list->Row(0)->GetCaption(caption, *list, 0);
    EXPECT_NE(caption.Get()->flags & YCaptionContent::kHasImage, 0);

    delete window;
    MakeList(false).Fill(folder, nullptr);
    EXPECT_EQ(list->Row(0)->icon, nullptr);
    // Reuses the reference filled from the first list, so the missing image flag also shows that
    // GetCaption replaces the earlier content.
    list->Row(0)->GetCaption(caption, *list, 0);
    EXPECT_EQ(caption.Get()->flags & YCaptionContent::kHasImage, 0);
    EXPECT_EQ(filelisttest::Text(widgettest::CaptionText(caption)), "a.wav");
    EXPECT_TRUE(list->computeColumnCount);
}

TEST_F(FileListBoxTest, FileButtonsRenameAndDelete) {
    Touch("a.wav");
    MakeList().Fill(folder, nullptr);
    YFileListBox::AddFileButtons(*list, nullptr, true);
    auto* rename = dynamic_cast<YButton*>(dialogtest::Named(*list, "rename"));
    auto* remove = dynamic_cast<YButton*>(dialogtest::Named(*list, "delete"));
    ASSERT_NE(rename, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(filelisttest::Text(widgettest::CaptionText(*rename->GetCaptionRef())), "Rename");
    EXPECT_EQ(filelisttest::Text(widgettest::CaptionText(*remove->GetCaptionRef())), "Delete");
    EXPECT_FALSE(rename->tabStop);
    ASSERT_FALSE(list->Layouts().empty());
    // The layout added last is the one that holds the buttons, and it has to sit at the bottom
    // edge.
    auto* side = dynamic_cast<YSideLayout*>(list->Layouts().back().get());
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->direction, YSideLayout::kBottom);
    // One reply for the rename dialog and one for the delete question, in the order of the clicks
    // below.
    Answer({Edit(u"b.wav"), Yes()});
    // The point lies one pixel inside the button. Click only posts the event, so the rename
    // happens when the queue is run on the next line.
    rename->Click({rename->WindowPosition().x + 1, rename->WindowPosition().y + 1});
    GlobalEventQueue().ExecutePending();
    EXPECT_TRUE(Exists("b.wav"));
    // No row is selected in between: the rename leaves b.wav current, and that is the file this
    // button deletes.
    remove->Click({remove->WindowPosition().x + 1, remove->WindowPosition().y + 1});
    GlobalEventQueue().ExecutePending();
    EXPECT_FALSE(Exists("b.wav"));
    EXPECT_EQ(list->ItemCount(), 0);
}
