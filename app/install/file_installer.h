#pragma once
// The file installer: carries out the "file" and "dir" items of one installer component for one
// destination folder, installing or uninstalling, and logs every decision to the manager log.
//
// Nothing is replaced in place: a new file is written whole to a part file beside its target
// (the whole-file writer's naming) and checked for its size; deletions, removals of emptied
// folders and preset merges are noted. The engine's staged run carries all of it out only once
// the whole package has performed, and removes the part files and the folders the run made when
// it fails or is cancelled before that. Every item name is confined to its destination, so no
// item writes, deletes or removes anything outside it.
//
// Threads: the manager's worker thread, one call chain at a time; the questions are modal boxes
// opened from that thread.

#include <cstdint>
#include <functional>

#include "app/install/file_items.h"
#include "app/install/installation_engine.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::inline app {

/// Walks the "file" and "dir" children of the element (recursively) into the destination.
/// Throws YException for a missing "name" or "op" ("Could not find required attribute ({0})."),
/// an item name that leaves the destination (code 2), a failing archive entry or write, and the
/// user's Cancel ("Installation has been cancelled"); what was staged before stays staged for
/// the engine to discard.
void FileInstaller(InstallationEngine& engine, YString destination, YXmlNode& element, bool inheritRewritable,
                   InstallOptions& options);

/// Moves the maker's legacy preset files and data folders from the application-data folder (the
/// destination's parent) into the destination. A file or folder whose target already exists stays
/// where it is. Never throws: failures are swallowed (faults other than YException reported).
void MoveLegacyPresetFiles(const YString& destination);

/// A plug-in name as item detection seeks it in the part of a file's path below its destination:
/// followed by `postfix`, and with `noMBPostfix` without an "MB" ending (the alias table's names
/// as their short forms).
YString SoughtName(const YString& name, const YString& postfix, bool noMBPostfix);

/// The file installer as the installation engine calls it.
class FileInstallerService : public FileInstallerPort {
public:
    void InstallFiles(InstallationEngine& engine, const YString& destination, YXmlNode& component, bool rewritable,
                      const InstallOptions& options) override;
};

}  // namespace veltrane::inline app
