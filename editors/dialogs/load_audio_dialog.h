#pragma once
// The load-audio dialog: a file selection window over the framework's audio files, whose chosen
// file is loaded into an audio sample. GUI thread.

#include "core/base/ystring.h"

namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::audio {

class AudioSample;

}  // namespace veltrane::audio

namespace veltrane::editors {

/// Runs a file selection window in load mode, owned by `owner`'s window, titled `title` ("Load
/// audio file" when empty) and named "File_" + `name` ("LoadAudio" when empty; the name also
/// names its remembered folder, file and filter), over the "Audio files" filter, rooted at
/// `rootPath` (the drives view when empty). Ok loads the chosen file into `sample` by its
/// extension and sets the sample's name to the file's full path; `chosenPath` (may be null)
/// then receives that path. True only when a file was chosen and loaded.
///
/// A file that fails to load shows an error box (parent `owner`): "Error loading file \"{0}\"."
/// with the path, and the loader's message on a second line; the result is false, the sample is
/// left as the loader left it and `chosenPath` is not touched. Cancel changes nothing. Throws
/// what building or running the windows throws.
bool LoadAudioFileDialog(YControl* owner, audio::AudioSample& sample, const YString& title = YString(),
                         const YString& name = YString(), YString* chosenPath = nullptr,
                         const YString& rootPath = YString());

}  // namespace veltrane::editors
