/*
 * Switches groups of controls on and off under one lock, and counts each disabling so that a late
 * re-enable gives way. The public switches take the lock, and Apply, which expects it held, picks
 * the groups from the model's offline mode and running job.
 */
#include "app/download/enable_actions.h"

#include "app/catalogue/manager_model.h"
#include "app/download/server_access.h"
#include "gui/control/control.h"

namespace veltrane::inline app {

namespace {

void Switch(YControl* control, bool enable) {
    if (control != nullptr) control->SetEnabled(enable);
}

}  // namespace

void ActionEnabler::EnableActions(bool enable) {
    ScopedLock hold(lock_);
    if (!enable) generation_.fetch_add(1);
    Apply(enable);
}

bool ActionEnabler::ReenableUnlessNewer(uint64_t generation) {
    ScopedLock hold(lock_);
    // If the worker noted 4 and an action has since raised the count to 5, the controls stay off;
    // test and switching share the lock, so no disabling can slip in between.
    if (generation_.load() != generation) return false;
    Apply(true);
    return true;
}

void ActionEnabler::EnableOfflineDataActions(bool enable) {
    ScopedLock hold(lock_);
    for (YControl* control : {controls.offlineInstallerPCCheck, controls.offlineInstallerMacCheck,
                              controls.offlineAddonsButton, controls.offlineFolderEdit, controls.installAllAddonsButton,
                              controls.uninstallAddonsButton, controls.installManuallyButton})
        Switch(control, enable);
}

void ActionEnabler::Apply(bool enable) {
    for (YControl* control :
         {controls.installChangeButton, controls.uninstallAllButton, controls.repairButton, controls.deletePackagesButton})
        Switch(control, enable);
    if (!model_.state.OfflineMode) {
        Switch(controls.allowBetaCheck, enable);
        Switch(controls.versionSelector, enable);
    }
    // This branch calls a method that takes lock_ a second time, so the lock must let its own
    // thread enter again. It also leaves the format controls and both offline buttons alone.
    if (model_.offlineJob != 0) {
        // While the job runs the download button is its "Stop download" button.
        EnableOfflineDataActions(enable);
        return;
    }
    if (model_.state.OfflineMode) {
        // Without the server only a load can bring packages.
        if (!enable) Switch(controls.downloadOfflineDataButton, false);
        Switch(controls.loadOfflineDataButton, enable);
    } else {
        Switch(controls.downloadOfflineDataButton, enable);
    }
    for (YControl* control : {controls.vst64FolderEdit, controls.vstCheck, controls.vst3Check, controls.aaxCheck,
                              controls.tonalithInstrumentsCheck})
        Switch(control, enable);
}

}  // namespace veltrane::inline app
