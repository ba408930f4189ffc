#pragma once
// Installing and uninstalling one package: the package archive (or, uninstalling, the package's
// state file) prepared with the user's formats and folders and handed to the installation engine.

#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline app {

class ManagerModel;
class PackageItem;
class RunWindow;

/// <the model's DataFolder>/"Uninstall"/<package name>.state; the name is confined (strict) below the folder.
/// Throws YException (code 2) for a name that is not plain.
YString PackageStateFilePath(PackageItem& package);

/// The package as the log and the status line name it: its downloaded file, or its name when it
/// has none (an uninstallation works from the state file, with no download at hand).
YString PackageShownName(PackageItem& package);

/// Installs (uninstall false) or uninstalls one package. Installing, the prepared definition is
/// saved as the state file before the engine runs. keepInstalled (uninstalling) leaves the
/// package marked installed. Logs a failure as "  Exception " + message, clears the running
/// marks and throws it on; the record then keeps its flags. The engine's lastRun starts anew at
/// the call, so after a throw it tells whether the user cancelled the run. Worker thread.
void InstallPackage(ManagerModel& model, RunWindow& window, PackageItem& package, bool uninstall, bool keepInstalled,
                    float progressStart);

/// Writes "enabled" and "currentpath" into a component tree from model.selectedFormats, the
/// VST folder, the custom VST3 folder and the path variables. Throws "Could not find required
/// attribute ({0})." for a missing "destination" (or a plug-in copy's "name").
void UpdateSelectedComponentsAndPaths(ManagerModel& model, YXmlNode& root, bool uninstall);

/// <the model's DataFolder>/"Uninstall"/<package name>.commit: the journal of the package's commit while it
/// runs (StagedRun::Journal). Confined as PackageStateFilePath.
YString PackageCommitJournalPath(PackageItem& package);

/// Finishes the commits a killed run left half done: each journal in the folder is carried out
/// from its staged part files (StagedRun::FinishJournal, touching only targets inside the
/// destinations the package's state file "<journal name>.state" names, each still an install
/// destination, and outside the manager's own paths, through links too; every other entry is left
/// and logged). A finished one records its package
/// installed in its new version in the package settings (unless programs were still to run
/// after it: then the old version stays recorded and the next update runs them), saved at once;
/// one that cannot be finished leaves the old version recorded. Every journal is removed after,
/// and the log says what was done. Called at start, after the path variables and before
/// RemoveStalePartFiles and any run. GUI thread.
void FinishInterruptedCommits(ManagerModel& model, const YString& uninstallFolder);

/// Removes the part files a killed run left beside the targets of recorded packages: every state
/// file in the folder names its destinations ("currentpath" of the component and its copies) and
/// its files; below those destinations a file named as the staged writer names a part file of
/// one of those files goes; so do the part files of whole-file writes directly in `dataFolder`
/// (the run state's DataFolder) and in the folder (the settings files, the state files). Other
/// files, and part files of other names, stay. Failures are passed over. Called at start, before
/// any run. GUI thread.
void RemoveStalePartFiles(const YString& dataFolder, const YString& uninstallFolder);

/// Adds a package's failure to model.runError as a line of its own: "<package name>: <message>".
void AppendRunError(ManagerModel& model, PackageItem& package, const YString& message);

}  // namespace veltrane::inline app
