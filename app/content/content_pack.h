#pragma once
// Content packs: installing one pack file by its kind (drum pack or product library) and
// removing the packs the user marked, through the install logs their installation left in
// "InstalledProducts".
//
// Threads: the worker thread. The records, the window's fields and the settings document are
// changed as the worker owns the step; the boxes and the progress window are shown from the
// worker and wait for their answer there.

#include <memory>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline app {

class AddonItem;
class ManagerModel;

/// Installs the pack file at `path`: "rhythmorapack" files as drum packs, "yproduct" files as
/// product libraries (the extension ignoring case). `record` is the pack's catalogue record, or
/// null to look it up by the file's name (a match of one of a record's "update" urls makes that
/// update the record's current one). A pack with a record was downloaded by the manager and must
/// pass its ".md5" side file. On success the record is marked installed and Settings.xml saved.
/// Throws YException ("Unknown addon type {0}", the installers' errors) after logging it; the
/// failure is kept for ReportAddonFailures and the record marked failed.
void InstallAddon(ManagerModel& window, AddonItem* record, const YString& path);

/// The end of the content packs' run (no pack is requested or queued any more): when packs
/// failed since the last report (an installation that failed, a download given up), names each
/// with its reason in the log and an error box, and by name in the status line ("Installation of
/// <name> addon failed."), and forgets them; returns whether it reported. A run with a failure
/// never ends on a success text.
bool ReportAddonFailures(ManagerModel& window);

/// Removes every pack of the window's loaded install logs whose "uninstallflag" is set: the files
/// and folders of each section below the section's base folder, then the log file; the pack's
/// records are cleared. Errors are collected and shown, never thrown.
void UninstallAddons(ManagerModel& window);

/// The same for an uninstall selection the caller has taken out of the window (the worker takes
/// installLogs and installLogFiles under the content-pack request lock and runs this after
/// releasing it, so the GUI never waits for the boxes shown here).
void UninstallAddons(ManagerModel& window, const std::vector<std::unique_ptr<YXmlNode>>& logs,
                     const YArray<YString>& logFiles);

/// The share of the progress bar of one recorded file when UninstallAddons runs: 1 over the
/// "count" totals of the flagged logs (a log without one counts 1,000), 0 when they sum to 0.
double UninstallProgressStep(ManagerModel& window);
double UninstallProgressStep(const std::vector<std::unique_ptr<YXmlNode>>& logs);

/// Deletes the "file" entries of an install log's section below `baseFolder`, advancing the
/// progress by `progressStep` per entry and showing "Uninstalling {0}...", then tries the "dir"
/// entries, last first, each with its parents up to the base, removing only empty folders. The
/// base passes the window's ContentTargets first (refused: its message in `errorText`, nothing
/// deleted). Each recorded path is outside input: one that is not a plain relative path inside
/// the base, or is one of the manager's own paths, is refused, reported in `errorText` and
/// skipped. A file that cannot be deleted adds its message and a line feed to `errorText`; a
/// folder that cannot be removed is passed over. Every file and folder deleted, and every error,
/// is logged. Never throws for an entry.
void RemoveRecordedFiles(ManagerModel& window, const YString& baseFolder, const YXmlNode& section, const YString& packName,
                         double& progressValue, double progressStep, YString& errorText);

/// The content-pack record whose download (or one of whose updates) has the file name of `path`,
/// ignoring case; a later match replaces an earlier one found through an update. A match through
/// an update makes that update the record's current one. Null when none matches.
AddonItem* FindAddonRecord(ManagerModel& window, const YString& path);

}  // namespace veltrane::inline app
