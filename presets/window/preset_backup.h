#pragma once
// Backup and restore of every presets file of the maker: all files with the extension "presets"
// below the user's data folder go into one "presetbackup" archive, and come back from one. The
// window's commands wrap the file work below with the file selection window, the question, the
// wait cursor and the reports. GUI thread only.
//
// A backup comes from other computers and other users: every entry path is confined to the base
// folder before anything is made for it, only targets named "*.presets" are written, documents
// load through the bounded loaders, and every file written is whole or not at all.

#include <cstdint>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline presets {

class PresetWindow;

/// What a backup wrote: the relative paths of the files, in archive order.
struct PresetBackupResult {
    YArray<YString> paths;
};

/// What a restore did: the files written, every entry path reached (after the factory-name
/// rename), and the merge and save errors met on the way (each message followed by a line feed).
struct PresetRestoreResult {
    int32_t count = 0;
    YArray<YString> paths;
    YString errors;
};

/// Every presets file below the base folder, relative to it with "/" between names, sorted by
/// their path text. Throws what listing the folder throws.
YArray<YString> ListPresetFiles(const YString& baseFolder);

/// Writes the "presetbackup" archive of every presets file below the base folder to `archivePath`
/// (replacing it only when complete: a failed backup leaves no partial archive). Throws
/// YException for a file that cannot be read or an archive that cannot be written.
PresetBackupResult WritePresetBackup(const YString& baseFolder, const YString& archivePath);

/// Restores the archive's presets files below the base folder: new files are written, existing
/// ones get a safety copy below "PRESETBACKUP" and the backup's presets merged in. Entries whose
/// path is not plain or leaves the base folder, and targets not named "*.presets", are skipped.
/// Throws YException for an archive that cannot be opened, a missing "path" and a failing entry;
/// files restored before stay restored.
PresetRestoreResult RestorePresetBackup(const YString& baseFolder, const YString& archivePath);

/// The entry path a backup stores for a file of a factory name: from a "presets.xml" found in the
/// file name after its first character, the rest becomes ".presets".
YString AdjustFactoryPresetName(const YString& path);

/// The window's "Backup" command: the file selection, the wait cursor, the backup and its report;
/// a YException is shown.
void RunPresetBackup(PresetWindow& window);
/// The window's "Restore" command: the file selection, the question, the restore and its report;
/// a YException is shown; then the presets are read again and the folder tree rebuilt.
void RunPresetRestore(PresetWindow& window);

}  // namespace veltrane::inline presets
