#pragma once
// Export and import of preset folders: one folder element with its presets and sub-folders in a
// "ypresets" file (an XML document, YBX in a zlib stream unless YBX is switched off), read back
// into a folder replacing its contents or next to them, and every such file of a directory merged
// into a folder. GUI thread only.

#include <cstdint>
#include <functional>

#include "core/base/ystring.h"

namespace veltrane::inline core {
class YException;
}
namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

class PresetWindow;

/// Writes a copy of the folder element to the file, replacing it only when complete. Throws
/// YException when the file cannot be written.
void ExportPresetFolder(const YXmlNode& folder, const YString& path);
/// Reads a "ypresets" file (YBX or XML text, compressed or plain, or the "$" base64 form) through
/// the bounded loader into `document`. Throws the file's and the loader's YException.
void LoadPresetFolderFile(const YString& path, YXmlNode& document);

/// Puts the text before the "info" of every "preset" below the root at any depth, with no
/// separator, and trims characters of code 32 or less from both ends. An empty text changes
/// nothing.
void AddTextToPresetInfo(YXmlNode& root, const YString& text);
/// Replaces every child of the folder with copies of the children of the imported root (the
/// folder keeps its own name and attributes); returns the presets now below the folder.
int32_t ReplaceFolderContents(YXmlNode& folder, const YXmlNode& imported);
/// Adds the imported presets next to the folder's own (duplicates added as further presets);
/// returns the number added.
int32_t AddImportedPresets(YXmlNode& folder, YXmlNode& imported);
/// Merges every "ypresets" file below the directory, at any depth and sorted by path, into the
/// folder with automatic folders; returns the presets added. A file that fails to load or merge
/// goes to `onError` and the next one follows. Throws what listing the directory throws.
int32_t ImportAllPresetFiles(YXmlNode& folder, const YString& directory,
                             const std::function<void(const YException&)>& onError);

/// The window's "Export" command on the current folder.
void RunExportFolder(PresetWindow& window);
/// The window's "Import" command on the current folder: file selection with the "Info" field,
/// the Add/Replace question, the merge, the report, the presets file written.
void RunImportFolder(PresetWindow& window);
/// The window's "Import all" command on the current folder.
void RunImportAllFiles(PresetWindow& window);

}  // namespace veltrane::inline presets
