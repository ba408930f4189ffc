// The presets window's file commands end to end on headless windows: backup and restore through
// the file selection window and the question, and import with each answer of its question.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "graphics/image/path_icons.h"
#include "gui/dialogs/file_selection_window_build.h"
#include "gui/dialogs/file_selector.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "io/files/system_folders.h"
#include "presets/window/preset_backup.h"
#include "presets/window/preset_exchange_files.h"
#include "tests/presets/window/preset_window_commands_fixture.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace fs = std::filesystem;
using presettest::AddPreset;
using Strings = std::vector<std::string>;

namespace {

// Runs backup, restore and import from the command down to the files, with each window they open
// answered by a hook. A test sets the file name, the information text and the answer to the
// three-way question, then runs the command. The hook works out which kind of window has opened,
// records it and ends its loop, so no command waits for a user. What was shown is checked
// afterwards in fileWindows, boxes and dialogs, and the outcome in the presets file and the rows.
class PresetFileCommandsTest : public presettest::PresetCommandsFixture {
protected:
    PresetFileCommandsTest() {
        InstallPathIconProvider();
        InstallFileSelectionWindow();
        // File windows: the folder and file set below, then Ok (or Cancel without a file).
        // Boxes: recorded, the three-way question answered with `threeWay`, the others with
        // their default. Text dialogs: recorded and closed.
        system->SetModalRunHook([this](boxtest::WindowId id) {
            // The client may be missing or of another type. The casts then give null and the hook
            // leaves the loop alone, so a new kind of window in these commands needs its own
            // branch here.
            auto record = system->Find(id);
            YControl* client = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (auto* files = dynamic_cast<FileSelectionWindow*>(client)) {
                fileWindows.push_back(ToNative(files->Name()) + ": " + ToNative(files->GetCaption()));
                if (file.empty()) {
                    system->EndModalLoop(id, 2);
                    return;
                }
                // The folder is set before the file, so a bare name typed into the window belongs
                // to the temporary folder.
                files->fileSelector->SetRootPath(YString::FromLatin1(temp.Path().string()), false);
                // A window with a name field gets the name alone, which may be of a file still to
                // be made. One without it has to be given the full path of an existing file.
                if (files->fileNameEdit != nullptr) files->fileNameEdit->SetText(YString::FromLatin1(file));
                else files->fileSelector->SelectFile(YString::FromLatin1(temp.File(file)));
                // The extra panel is optional and may hold something other than a text field, so
                // the text is entered only where both checks succeed.
                if (auto* info = dynamic_cast<YEdit*>(files->customPanel ? files->customPanel->ClientControl() : nullptr))
                    info->SetText(YString::FromLatin1(infoText));
                system->EndModalLoop(id, 1);
            } else if (auto* box = dynamic_cast<MessageBoxWindow*>(client)) {
                boxes.push_back(ToNative(box->GetCaption()) + ": " +
                                presettest::CaptionPlainText(box->info->GetCaption(nullptr, 0, 0)));
                // A third button marks the three-way question; boxes without one are left to the
                // fixture's usual answer.
                if (box->buttons[2] != nullptr) system->EndModalLoop(id, threeWay);
                else AnswerSilently(*box, id);
            } else if (auto* dialog = dynamic_cast<YEditDialog*>(client)) {
                dialogs.push_back(ToNative(dialog->GetCaption()) + ": " + ToNative(dialog->Editor()->GetText()));
                system->EndModalLoop(id, 1);
            }
        });
    }
    // The builder installed above is global and would otherwise outlive this fixture.
    ~PresetFileCommandsTest() override { SetFileSelectionBuilder(nullptr); }

    veltrane::test::TempDir temp;
    std::string file;  // the name chosen in a file window; empty cancels
    // Entered in the import window's extra field; the import puts it before the information of the
    // presets it brings in.
    std::string infoText;
    // 1 adds, 2 replaces, 3 cancels, and 0 is what closing the box gives. The default changes
    // nothing, so a test has to choose an import explicitly.
    int32_t threeWay = 3;
    Strings fileWindows;
};

TEST_F(PresetFileCommandsTest, BackupThenRestoreMergesThroughTheWindow) {
    if (!bound) GTEST_SKIP();
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a");
    PresetWindow& w = Open(tree);
    const std::string relative = fs::path(UserPath()).filename().string();

    // Given without an extension: the backup has to add .presetbackup itself, as the next check
    // shows.
    file = "all";
    RunPresetBackup(w);
    ASSERT_TRUE(fs::exists(temp.Path() / "all.presetbackup"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rfind("Backup: Backup has been successful, processed ", 0), 0u) << dialogs[0];
    EXPECT_NE(dialogs[0].find(relative), std::string::npos) << dialogs[0];

    YXmlNode changed(YString("x"));
    AddPreset(changed, "b");
    // The file is changed behind the open window, which still shows "a". The rows checked at the
    // end are right only if the restore makes the window read the file again.
    WriteFile(changed);
    file = "all.presetbackup";
    RunPresetRestore(w);
    EXPECT_EQ(fileWindows, (Strings{"File_BackupPresets: Backup presets for all Corvanta software",
                                    "File_BackupPresets: Restore presets from backup for all Corvanta software"}));
    ASSERT_EQ(boxes.size(), 1u);
    // The question must start directly after the caption and its ": ". If both searches failed,
    // npos + 2 would wrap round to 1 and differ from npos, so the check cannot pass by accident.
    EXPECT_EQ(boxes[0].find("Are you sure you want to replace all preset files"), boxes[0].find(": ") + 2);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].rfind("Restore from backup: Restore has been successful, processed ", 0), 0u) << dialogs[1];
    // The restore merges instead of overwriting: "b" from the present file stays first and "a"
    // from the backup is added after it.
    EXPECT_EQ(Children(Saved()), (Strings{"b", "a"}));
    EXPECT_EQ(Rows(), (Strings{"b", "a"}));  // the window shows the file read again
    // This folder lies under the user data and not in the temporary folder, so it has to be
    // removed by hand.
    fs::remove_all(veltrane::test::Ascii(GetSystemFolder(kSystemFolderUserData)) + "/PRESETBACKUP");
}

TEST_F(PresetFileCommandsTest, InvalidBackupShowsOneErrorAndReloads) {
    if (!bound) GTEST_SKIP();
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a");
    PresetWindow& w = Open(tree);
    // Added to the document only and never written, so it vanishes if the file is really read
    // again after the error.
    AddPreset(manager.presetTree, "unsaved");
    { std::ofstream(temp.Path() / "bad.presetbackup") << "no container here"; }
    file = "bad.presetbackup";
    RunPresetRestore(w);
    // The question comes first and the error second, so the archive is found invalid only after
    // the user has agreed.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind("Error: ", 0), 0u) << boxes[1];
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Rows(), (Strings{"a"}));

    file.clear();  // cancelled: nothing at all
    // With no file chosen, both commands stop at the file window. The box count stays at 2, so not
    // even the question is asked.
    RunPresetRestore(w);
    RunPresetBackup(w);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(PresetFileCommandsTest, ImportAsksAndOnlyAddOrReplaceChangeTheFolder) {
    if (!bound) GTEST_SKIP();
    YXmlNode exported(YString("x"));
    AddPreset(exported, "n")->SetAttribute(YHashedName::FromLiteral("info"), presettest::Text("old"));
    ExportPresetFolder(exported, YString::FromLatin1(temp.File("in.ypresets")));
    YXmlNode tree(YString("x"));
    AddPreset(tree, "a");
    PresetWindow& w = Open(tree);
    file = "in.ypresets";
    infoText = "By Ann ";

    // Both ways of declining come after the file was chosen, so the import must not touch the
    // folder before it has its answer.
    for (int32_t answer : {3, 0}) {  // Cancel, then closing the box
        threeWay = answer;
        RunImportFolder(w);
        EXPECT_EQ(Children(Saved()), (Strings{"a"})) << answer;
    }
    EXPECT_EQ(fileWindows[0], "File_ExportPresets: Import a preset directory");
    threeWay = 1;
    RunImportFolder(w);
    EXPECT_EQ(boxes.back(), "Information: 1 new presets have been added.");
    EXPECT_EQ(Children(Saved()), (Strings{"a", "n"}));
    // "By Ann " from the window and "old" from the file give "By Ann old", so the text passes from
    // the extra field into the imported preset.
    EXPECT_EQ(presettest::Attr(*Saved().LastChild(), "info"), "By Ann old");
    threeWay = 2;
    RunImportFolder(w);
    // The folder held "a" and "n" before. The number is that of the presets brought in, not of
    // those removed, so it is 1 again.
    EXPECT_EQ(boxes.back(), "Information: The contents have been replaced with 1 new presets.");
    EXPECT_EQ(Children(Saved()), (Strings{"n"}));
}

}  // namespace
