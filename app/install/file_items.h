#pragma once
// The file procedures of the file installer: creating or updating one "file" item and deleting
// one, and the helpers the walk shares with them. The walk itself (file_installer.h) stands
// above them.

#include <cstdint>
#include <functional>

#include "app/run/text_cat.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::inline app {

class InstallationEngine;
struct InstallOptions;

/// One "file" item as the walk hands it on.
struct FileItem {
    YXmlNode* element = nullptr;
    YString target;  // confined to the destination
    YString name;    // after the extension mapping
    bool enabled = true;
    bool rewritable = true;
    const YString* destination = nullptr;  // the run's destination folder
    bool exists = false;                   // something stands at the target
    bool usersOwn = false;                 // the target is one of the user's own files
};

/// Creates or updates the item's file (staged as a part file, a merge or nothing).
void InstallFileItem(InstallationEngine& engine, InstallOptions& options, FileItem item);
/// Notes the item's file (or AAX bundle) for deletion, or leaves it.
void DeleteFileItem(InstallationEngine& engine, InstallOptions& options, const FileItem& item);

/// Equal without regard to case (and accents), as the installer documents compare.
bool SameNoCase(const YString& a, const YString& b);
/// "Uninstalling " or "Installing " and the path on the progress reporter, unless silent.
void ShowItemProgress(InstallationEngine& engine, const char* verb, const YString& path);
/// Creates the folder with its missing parents, 10 attempts 100 ms apart, then gives up
/// silently; the topmost folder it made is noted for the engine to remove on a rollback.
void CreateFolderWithRetries(InstallationEngine& engine, const YString& folder);

/// The extensions of files that are always rewritten, never protected or merged ("yAmp" ...).
bool IsAlwaysRewritten(const YString& extension);
/// A presets file by its name's end: "presets.xml", ".presets" or "presets.active", any case.
bool IsPresetsFileName(const YString& name);

// ---- seams ----

/// A target whose part file cannot be opened (StagedRun::OpenSeam fails it in tests, as a file
/// another program holds would) leads to the locked-file question, asked on the worker thread;
/// a silent run answers itself "Try again" three times, then Cancel.
/// The locked-file question: 1 Try again, 2 Ignore, 3 Cancel (the run ends), 0 closed without a
/// button (asked again, as Try again). The default asks AskThreeWayQuestion with
/// LockedFileMessage; a test installs its own (null restores it).
using LockedFileQuestion = std::function<int32_t(YControl* parent, const YString& target, const YString& error)>;
void SetLockedFileQuestion(LockedFileQuestion question);

}  // namespace veltrane::inline app
