#pragma once
// The plug-in page's actions: install / change, uninstall all and repair (plugin_actions.cpp),
// the version selector and the beta switch (plugin_versions.cpp), the package update and the
// clearing of old package files (package_updates.cpp). They work on ManagerModel and RunWindow
// only; the manager window owns one PluginActions, binds its controls to the values below and
// forwards its buttons and check boxes to it. Tests drive it without a window.
//
// Threads: the GUI thread (a silent run: the thread that builds the window; the follow-up
// InstallChange of a silent package update: the worker thread). The records change only under
// the model's item-list lock, the transfer abort under the download lock taken inside it.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline app {

class ManagerModel;
class PluginItem;
class RunWindow;

class PluginActions {
public:
    /// Both borrowed; they must outlive this object.
    PluginActions(ManagerModel& model, RunWindow& run) : model_(model), run_(run) {}
    virtual ~PluginActions() = default;
    PluginActions(const PluginActions&) = delete;
    PluginActions& operator=(const PluginActions&) = delete;

    // ---- Install / change, uninstall all, repair ----
    /// Turns the selection into marks for the worker (repair: reinstall the installed packages
    /// too; redownload: fetch them again). Does nothing while an action runs.
    void InstallChange(bool repair, bool redownload);
    /// Uninstalls every installed package, or brings the plug-in records in line with the
    /// packages when none is installed.
    void UninstallAll();
    /// The "Repair installation" button: asks how, then InstallChange in repair mode.
    void RepairInstallation();

    // ---- Versions and betas ----
    /// Fills the model's version names and reads "ManualPluginVersion" (default: the list's
    /// size) and "CheckBeta" (default 1) from the package settings; both version indices are
    /// clamped to the list.
    void LoadVersionSettings();
    /// The version selector's change: asks, then reinstalls the installed packages in the chosen
    /// version as a package update (action state 3). Refused while an action runs.
    void OnVersionSelected();
    /// The "Allow betas" change (allowBeta already holds the new state).
    void OnAllowBetasChanged();

    // ---- Package updates ----
    /// Compares the installed packages with the database and, asked or automatically, starts an
    /// update of them (action state 3, or 4 in a silent run); true when it started one.
    bool CheckForUpdates(bool newDataLoaded);

    /// The smaller of `stored` and count - 1, and 0 when that is below 1.
    static int32_t ClampVersionIndex(int32_t stored, int32_t count);

    // ---- Values the window's controls are bound to ----
    int32_t manualPluginVersion = 0;
    int32_t confirmedPluginVersion = 0;
    bool allowBeta = true;
    /// "Auto plugin updates" of the Settings page, borrowed from its box; null: off.
    const bool* autoPackageUpdateBox = nullptr;
    /// Set when a silent "/uninstall" finds nothing installed: no worker is started then.
    bool exitAtStart = false;

protected:
    // ---- What the window does with its controls (overridden by the window) ----
    /// Puts the "Allow betas" box into the state (with the window: the check box too).
    virtual void SetAllowBetaChecked(bool checked) { allowBeta = checked; }
    /// The selector shows manualPluginVersion again.
    virtual void ShowVersionIndex() {}
    /// Whether "Auto plugin updates" is checked.
    virtual bool AutoPackageUpdates() const { return autoPackageUpdateBox && *autoPackageUpdateBox; }
    /// Removes an installation of the previous generation; true when the user declined.
    virtual bool RemovePreviousInstallation(uint8_t& repair);

private:
    /// Checks the VST folder when the VST box is on; false when VST is left out of the run.
    bool CheckVstForSwitch();
    /// The run's formats from the boxes (VST only when allowed).
    void SetRunFormats(bool vstAllowed);
    /// Deselects the tile of every plug-in that is not installed.
    void DeselectUninstalledPlugins();
    /// Adds every plug-in's names to each installed package (a version change).
    void AddPluginNamesToInstalledPackages();
    /// When a package is marked: shares of the bar, the given action state, the transfer abort
    /// and the actions disabled; true then. Under the item-list lock.
    bool StartPackageRun(int32_t actionState);
    /// InstallChange after its guards, without its exception handling.
    void PlanInstallChange(bool repair, bool redownload);
    /// After a plan that returned true: when it marked no package, the plug-ins' requests are
    /// taken back and true is returned (no run starts). Under the item-list lock.
    bool WithdrawEmptyPlan();
    /// RequestUninstall; when it marked nothing the action state returns to 0 and the actions
    /// are enabled again.
    void RequestUninstallOrIdle();

protected:
    ManagerModel& model_;
    RunWindow& run_;
};

/// Deletes, in each package's folder below DataFolder/"PKG", every file but the package files
/// of the selected versions (and their ".md5" side files) of the packages sharing that folder,
/// names compared ignoring case. Only folders strictly below "PKG" are touched; nothing is
/// reported and a file that cannot be deleted stays. No lock: before the worker starts or after
/// it has been joined.
void ClearOldPackageFiles(ManagerModel& model);

}  // namespace veltrane::inline app
