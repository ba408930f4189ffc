#pragma once
// The offline installation folder: made on a connected machine from what the downloads left in
// the manager's folders, loaded on a machine without the server (offline_load.h).
//
// Layout: "YINSTALLERDATABASE.ybx" (the installer database), "YInstallerDefinition.ybx" and
// "PRODUCTSX.xml" (the catalogue), "PKG" (every package with its ".md5" and, when there is one,
// its ".sig", mirroring DataFolder's "PKG"), the chosen content packs with their updates and
// side files, and on request the program's setups "YVeltrane_<v>_setup.exe" and
// "YVeltrane_<v>_setupmac.zip" with their ".sig" files.
//
// Threads: CreateOfflineData runs on the worker (it reads the records without the item-list
// lock: while an offline-data job runs the actions that change them are off); the others on the
// GUI thread.

#include <functional>

#include "app/run/run_state.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

class ManagerMessages;
class ManagerModel;

/// Which setup a file name is.
enum class SetupKind { kNone, kWindows, kMacZip, kMacPkg, kLinux };

/// The kind of a setup name and its version text: the whole name must be "YVeltrane_" +
/// version + "_setup.exe", "_setupmac.zip", "_setupmac.pkg" or "_setup.sh" (this system's, as the
/// versions database names it; exact case) with a non-empty version of digits, '.' and '_'.
/// kNone for any other name.
SetupKind ParseSetupName(const YString& name, YString& version);

/// The offline folder refused: the reason shown to the user, else empty. Refused are the run
/// state's DataFolder and what lies in it, and a folder whose "PKG" (which every job deletes and
/// rebuilds, and a load copies into DataFolder) is, holds or lies in DataFolder, or is or holds
/// the content-pack download folder (AddonDownloadFolder); and a folder holding U+0001 (bytes an
/// older save lost). Folders are compared ignoring case, as written (normalised) and as the
/// file system takes them: "." and ".." resolved and links followed, for the part that stands
/// (the rest as making it would go). The download folder itself is the page's default and is
/// welcome: its packs stay in place. `load`: the refusal of a folder to load from.
YString OfflineFolderConflict(const RunState& state, const YString& folder, bool load = false);

/// What the creation job needs besides the model.
struct OfflineJobContext {
    ManagerModel* model = nullptr;  // required; its messages show the job's boxes
    /// The newest version of the program ("02.09"); empty: no setup is fetched or deleted.
    YString newestVersion;
    /// The file the versions database names as the newest version's setup for this system (its
    /// "setupname"), which "PC installer" fetches; empty: "YVeltrane_<v>_setup.exe".
    YString pcSetupName;
    /// The "PC installer" and "macOS installer" boxes, read when the setup step is reached.
    std::function<bool()> pcInstaller;
    std::function<bool()> macInstaller;
    /// Fetches the named file of the program's setups into the folder unless it is there
    /// (DownloadProgramSetup over the window's server site); empty: nothing is fetched.
    std::function<void(const YString& folder, const YString& name)> fetchSetup;
};

/// Assembles the offline folder (model.offlineFolderPath) from the downloads; true when it is
/// complete. A cancel (bit 0 of model.offlineDataCancel) ends it with false at its check points.
/// A ticked setup that cannot be fetched leaves the folder complete; its name goes to
/// model.offlineSetupsMissing for the report.
bool CreateOfflineData(OfflineJobContext& context);

/// Makes sure the offline folder is set, usable and exists (normalised when it had to be
/// created); false after its error box.
bool PrepareOfflineFolder(ManagerModel& model);

/// The report of a finished job (the window's timer calls it when offlineDataFinished is set):
/// clears the flag, sets the status, shows the success box (mark-up; it names the setups that
/// could not be fetched) and logs the end.
void OnOfflineDataCreated(ManagerModel& model);

}  // namespace veltrane::inline app
