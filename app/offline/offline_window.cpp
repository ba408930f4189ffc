// The manager window's offline-data members: each binds the window's controls and services to
// the window-free operations of offline_folder_job.h, offline_actions.h and offline_load.h.
#include "app/download/self_update.h"
#include "app/install/run_progress.h"
#include "app/manager/addon_list_window.h"
#include "app/manager/manager_window.h"
#include "app/offline/offline_actions.h"
#include "app/offline/offline_folder_job.h"
#include "app/offline/offline_load.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"

namespace veltrane::inline app {

namespace {

/// The check box's tick, or the default while the settings page has not built it.
bool Ticked(const YCheckBox* box, uint8_t fallback) { return box != nullptr ? box->State() == 1 : fallback != 0; }

}  // namespace

// Gathers the window's state into a job context and returns the job's own result. The app:: prefix
// is needed here and in the members below: inside the class the bare name finds the member, which
// hides the free function.
bool ManagerWindow::CreateOfflineData() {
    OfflineJobContext context;
    context.model = &model;
    context.newestVersion = selfUpdate.newestVersion;
    context.pcSetupName = selfUpdate.setupName;
    // The box is read when the job calls this, not now. State 1 counts as ticked and any other
    // state as not; with no box built yet, a default of 1 gives true and 0 gives false.
    context.pcInstaller = [this] { return Ticked(offlineInstallerPCCheck, defaultOfflineInstallerPC); };
    context.macInstaller = [this] { return Ticked(offlineInstallerMacCheck, defaultOfflineInstallerMac); };
    context.fetchSetup = [this](const YString& folder, const YString& name) {
        // A null last argument in silent mode keeps the window's dialogs out of the download.
        DownloadProgramSetup(site, folder, name, model.options.SilentMode ? nullptr : &dialogs);
    };
    return app::CreateOfflineData(context);
}

bool ManagerWindow::PrepareOfflineFolder() { return app::PrepareOfflineFolder(model); }

void ManagerWindow::OnOfflineDataCreated() { app::OnOfflineDataCreated(model); }

void ManagerWindow::SetOfflineDataCancel(bool cancel) { app::SetOfflineDataCancel(model, cancel); }

void ManagerWindow::OnDownloadOfflineInstallData() {
    OfflineActionContext context;
    context.model = &model;
    context.actions = &actionEnabler;
    context.setDownloadButtonCaption = [this](const YString& caption) {
        // The button may not exist yet; the caption change is then dropped and the action goes on.
        if (downloadOfflineDataButton != nullptr) downloadOfflineDataButton->SetCaption(YCaptionRef(caption, 24));
    };
    context.startOfflineDataDownload = [this] { StartOfflineDataDownload(model, *this); };
    context.saveAddonSettings = [this] { SaveAddonSettings(); };
    app::OnDownloadOfflineInstallData(context);
}

void ManagerWindow::OnSelectOfflineAddons() {
    OfflineActionContext context;
    context.model = &model;
    context.chooseAddons = [this](const YArray<YString>& names, std::vector<bool>& ticked) {
        // Only a result of 1 accepts the choice; any other way of ending the list window returns
        // false.
        return RunAddonListWindow(this, YString("AddonsSelection"), YString("Select which addons to download"), names,
                                  ticked) == 1;
    };
    app::OnSelectOfflineAddons(context);
}

namespace {

// Callbacks and pointers refer to the live window, so the context must not outlive it; both
// callers keep it as a local. The launcher stays empty, which selects the system's start.
OfflineLoadContext LoadContext(ManagerWindow& window) {
    OfflineLoadContext context;
    context.model = &window.model;
    // Without the box the fallback 0 gives false, so a newer setup is offered as a question
    // instead of being started unasked.
    context.autoSelfUpdate = [&window] { return Ticked(window.autoSelfUpdateCheck, 0); };
    context.closeWindow = [&window] { window.Close(); };
    context.updateControlsForOfflineMode = [&window] { window.UpdateControlsForOfflineMode(); };
    context.checkForUpdates = [&window](bool loaded) { window.CheckForUpdates(loaded); };
    context.showLoadedCatalogue = [&window] { window.ShowLoadedCatalogue(); };
    // The load tests bit 0 only: a value of 3 refuses the button, 2 does not.
    context.reenableRequest = &window.model.runActive;
    context.addonInstallRunning = &window.model.installationRunning;
    return context;
}

}  // namespace

void ManagerWindow::OnLoadOfflineDataButton() {
    OfflineLoadContext context = LoadContext(*this);
    app::OnLoadOfflineDataButton(context);
}

// Loads the given folder directly. The two running flags are tested only on the button's path, so
// a call here starts the load whatever they hold.
void ManagerWindow::OnLoadOfflineInstallData(const YString& folder) {
    OfflineLoadContext context = LoadContext(*this);
    app::OnLoadOfflineInstallData(context, folder);
}

}  // namespace veltrane::inline app
