/*
 * Drives the audio load dialog from end to end without a user: real files are written to a
 * temporary folder, and a hook on the modal loop plays the part of the person at the window. Each
 * test sets `pick`, `pickFolder` and `button` before it calls LoadAudioFileDialog, since the hook
 * reads them while that call is still running. The hook notes what it met in `windowRuns`, `boxes`
 * and `boxTitles`, which grow over the test, so a second call is found at index 1. These records
 * are then compared with the returned flag, the sample and the chosen path.
 */
#include "editors/dialogs/load_audio_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "graphics/image/path_icons.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/dialogs/file_selection_window_build.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/control/windows.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace fs = std::filesystem;
using veltrane::editors::LoadAudioFileDialog;

namespace {

YString DialogPathText(const fs::path& path) { return FromNative(path.string()); }

// The parent folders are made first because an ofstream opens no file in a missing folder. The
// stream is a temporary, so it is flushed and closed at the end of the statement and the dialog
// can read the whole file.
void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// A mono 16-bit PCM WAV at 44.1 kHz holding the samples.
std::vector<uint8_t> MonoWav16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    // Low byte first, as WAV wants it: le(44100, 4) appends 44 AC 00 00.
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 36 bytes of headers up to the samples plus
    // the data, so four samples give 36 + 8 = 44.
    le(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    le(16, 4);
    le(1, 2);  // PCM
    le(1, 2);  // mono
    le(44100, 4);
    le(88200, 4);
    le(2, 2);
    le(16, 2);
    tag("data");
    le(dataSize, 4);
    for (int16_t s : samples) le(static_cast<uint16_t>(s), 2);
    return out;
}

/// What a window run saw.
struct WindowRun {
    YString windowName;
    YString title;
    YString folder;  // the selector's folder when the run started
    YString filterText;
};

class LoadAudioDialogTest : public dialogtest::DialogTest {
protected:
    LoadAudioDialogTest() {
        windows = std::make_unique<YWindows>(&guiLock, &styleLock);
        InstallPathIconProvider();
        InstallFileSelectionWindow();
        owner = MakeWindow(300, 200);
        // The file window: recorded, `pick` (if any) selected in `pickFolder`, then `button`
        // pressed. A message box: recorded and closed.
        system->SetModalRunHook([this](dialogtest::WindowId id) {
            auto record = system->Find(id);
            YControl* window = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (auto* box = dynamic_cast<MessageBoxWindow*>(window)) {
                boxes.push_back(box->info != nullptr ? widgettest::CaptionText(*box->info->GetCaptionRef()) : YString());
                boxTitles.push_back(box->GetCaption());
                system->EndModalLoop(id, 1);
                return;
            }
            auto* files = dynamic_cast<FileSelectionWindow*>(window);
            if (files == nullptr) return;
            // Recorded before any navigation, so `folder` is where the dialog opened by itself and
            // not where the hook goes next.
            windowRuns.push_back(
                {files->Name(), files->GetCaption(), files->fileSelector->CurrentDirectory(), files->GetFilterText(0)});
            // The folder comes before the file, because the name is looked up in the list of the
            // folder now shown.
            if (!pickFolder.IsEmpty()) files->GoToPath(pickFolder);
            if (pick != nullptr) files->fileSelector->List()->SelectByName(YString(pick));
            const char* name = button;
            Inject(*files, id, dialogtest::Click([name](YControl& w) { return dialogtest::Named(w, name); }));
            GlobalEventQueue().ExecutePending();  // Ok's click is posted (no frame tick runs here)
        });
    }
    ~LoadAudioDialogTest() override {
        // The hook captures `this`, so it is taken out before the members it uses are destroyed.
        system->SetModalRunHook(nullptr);
        SetFileSelectionBuilder(nullptr);
        windows.reset();
    }

    // Declared before `windows`, which is given its address: members are destroyed in reverse
    // order, so the lock outlives it.
    YCriticalSection styleLock;
    std::unique_ptr<YWindows> windows;
    veltrane::test::TempDir temp;
    YControl* owner = nullptr;
    const char* pick = nullptr;
    YString pickFolder;  // relative to the root; empty stays
    const char* button = "ok";
    std::vector<WindowRun> windowRuns;
    std::vector<YString> boxes;
    std::vector<YString> boxTitles;
};

}  // namespace

TEST_F(LoadAudioDialogTest, OkLoadsTheChosenFileAndNamesTheSample) {
    Write(temp.Path() / "Kick.wav", MonoWav16({0, 16384, -16384, 32767}));
    audio::AudioSample sample;
    YString chosen("before");
    pick = "Kick.wav";
    // Empty title and name choose the dialog's defaults, seen below as "Load audio file" and
    // "LoadAudio" behind the "File_" prefix.
    ASSERT_TRUE(LoadAudioFileDialog(owner, sample, YString(), YString(), &chosen, DialogPathText(temp.Path())));
    ASSERT_EQ(windowRuns.size(), 1u);
    EXPECT_EQ(windowRuns[0].windowName, YString("File_LoadAudio"));
    EXPECT_EQ(windowRuns[0].title, YString("Load audio file"));
    EXPECT_EQ(windowRuns[0].filterText, YString("Audio files (aif;aiff;flac;mp3;rf64;wav;yaf)"));
    EXPECT_TRUE(boxes.empty());
    const YString path = DialogPathText(temp.Path() / "Kick.wav");
    EXPECT_EQ(chosen, path);
    EXPECT_EQ(sample.Name(), path);
    ASSERT_EQ(sample.Frames(), 4);
    // 16384 of 32768 is 0.5; the tolerance also lets a divisor of 32767 pass.
    EXPECT_NEAR(sample.Data(0)[1], 0.5, 1e-3);

    // The caller's title and name; no chosen-path string is fine.
    audio::AudioSample other;
    ASSERT_TRUE(LoadAudioFileDialog(owner, other, YString("Analyse audio file"), YString("AudioFileAnalysis"), nullptr,
                                    DialogPathText(temp.Path())));
    ASSERT_EQ(windowRuns.size(), 2u);
    EXPECT_EQ(windowRuns[1].windowName, YString("File_AudioFileAnalysis"));
    EXPECT_EQ(windowRuns[1].title, YString("Analyse audio file"));
    EXPECT_EQ(other.Name(), path);
}

TEST_F(LoadAudioDialogTest, CallersOfOneNameShareTheRememberedFolder) {
    Write(temp.Path() / "drums" / "Kick.wav", MonoWav16({1, 2}));
    fs::create_directories(temp.Path() / "pads");
    audio::AudioSample sample;
    pickFolder = YString("drums");
    pick = "Kick.wav";
    // The file is accepted in "drums", and the next call under "Shared" must open there although
    // it passes the root as its start folder. "Other" has no remembered folder and opens in the
    // root.
    ASSERT_TRUE(LoadAudioFileDialog(owner, sample, YString(), YString("Shared"), nullptr, DialogPathText(temp.Path())));
    pickFolder = YString();
    button = "cancel";
    EXPECT_FALSE(LoadAudioFileDialog(owner, sample, YString(), YString("Shared"), nullptr, DialogPathText(temp.Path())));
    EXPECT_FALSE(LoadAudioFileDialog(owner, sample, YString(), YString("Other"), nullptr, DialogPathText(temp.Path())));
    ASSERT_EQ(windowRuns.size(), 3u);
    EXPECT_EQ(windowRuns[1].folder, DialogPathText(temp.Path() / "drums"));
    EXPECT_EQ(windowRuns[2].folder, DialogPathText(temp.Path()));
}

TEST_F(LoadAudioDialogTest, ADamagedFileShowsThePathAndTheLoadersMessage) {
    // The header is that of a WAV, but neither a format nor a data chunk follows, so the loader
    // has to refuse it.
    Write(temp.Path() / "Broken.wav", {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'});
    Write(temp.Path() / "Good.wav", MonoWav16({100, 200, 300}));
    audio::AudioSample sample;
    YString chosen("before");
    pick = "Good.wav";
    // A good load comes first, so that the failing one has an earlier path and name that it could
    // wrongly overwrite.
    ASSERT_TRUE(LoadAudioFileDialog(owner, sample, YString(), YString("Damaged"), &chosen, DialogPathText(temp.Path())));
    const YString good = chosen;

    pick = "Broken.wav";
    EXPECT_FALSE(LoadAudioFileDialog(owner, sample, YString(), YString("Damaged"), &chosen, DialogPathText(temp.Path())));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxTitles[0], YString("Error"));
    const std::string text = ToNative(boxes[0]);
    const std::string first = "Error loading file \"" + (temp.Path() / "Broken.wav").string() + "\".\n";
    // Only the first line is fixed word for word. With a shorter text, substr gives what there is
    // and the comparison fails without throwing.
    ASSERT_EQ(text.substr(0, first.size()), first);
    EXPECT_GT(text.size(), first.size());  // the loader's own message follows on the second line
    // The path is handed out only for a file that loaded.
    EXPECT_EQ(chosen, good);
    EXPECT_EQ(sample.Name(), good);
}

TEST_F(LoadAudioDialogTest, CancelLeavesSampleAndPathUntouched) {
    Write(temp.Path() / "Kick.wav", MonoWav16({5, 6, 7}));
    audio::AudioSample sample;
    sample.SetName(YString("kept"));
    YString chosen("kept");
    pick = "Kick.wav";
    // The file is selected all the same, so only the button decides that nothing is loaded.
    button = "cancel";
    EXPECT_FALSE(LoadAudioFileDialog(owner, sample, YString(), YString(), &chosen, DialogPathText(temp.Path())));
    EXPECT_EQ(windowRuns.size(), 1u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(chosen, YString("kept"));
    EXPECT_EQ(sample.Name(), YString("kept"));
    EXPECT_EQ(sample.Frames(), 0);
}
