/*
 * Lets the user pick an audio file and loads it into the caller's sample. The path is built from
 * the selector's folder and the window's file name, and the sample's name and the path are handed
 * out only after the load succeeds.
 */
#include "editors/dialogs/load_audio_dialog.h"

#include "audio/buffer/audio_sample.h"
#include "audio/files/audio_file_loader.h"
#include "core/base/exception.h"
#include "core/framework_statics.h"
#include "core/path.h"
#include "core/base/format.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/containers/file_selection_window.h"

namespace veltrane::editors {

namespace {

constexpr int32_t kLoadMode = 0;
constexpr int32_t kSelectorOptions = 0x3E;

YString OrDefault(const YString& text, const char* fallback) { return text.IsEmpty() ? YString(fallback) : text; }

}  // namespace

bool LoadAudioFileDialog(YControl* owner, audio::AudioSample& sample, const YString& title, const YString& name,
                         YString* chosenPath, const YString& rootPath) {
    FileSelectionWindow window(owner, OrDefault(name, "LoadAudio"), kLoadMode, OrDefault(title, "Load audio file"),
                               &AudioFileTypes(), rootPath, kSelectorOptions);
    if (window.RunModal() != 1) return false;
    // Without a file selector the folder stays empty.
    const YString folder = window.fileSelector != nullptr ? window.fileSelector->CurrentDirectory() : YString();
    const YString path = JoinPath(folder, window.GetFileName());
    try {
        // The constructor does the loading, so the temporary is not kept. Only YException is
        // turned into an error box; other exceptions reach the caller.
        audio::AudioFileLoader(sample, path);
    } catch (const YException& e) {
        YFormat text("Error loading file \"{0}\".");
        text.AddText(path);
        YString message = text.text;
        if (!e.Message().IsEmpty()) {
            message.Append(YString("\n"));
            message.Append(e.Message());
        }
        ShowErrorMessage(owner, message);
        return false;
    }
    // Reached only after a successful load, so a failed one does not rename the sample here.
    sample.SetName(path);
    if (chosenPath != nullptr) *chosenPath = path;
    return true;
}

}  // namespace veltrane::editors
