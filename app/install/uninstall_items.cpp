#include "app/install/uninstall_items.h"

#include "app/catalogue/install_plan.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/install/package_run.h"
#include "app/install/run_finish.h"
#include "app/install/run_window.h"
#include "app/run/manager_log.h"
#include "core/base/format.h"

namespace veltrane::inline app {

namespace {

bool AnyUninstallRequested(ManagerModel& model) {
    ScopedLock lock(model.itemListLock);
    for (PackageItem* package : model.packages)
        if (package->IsUninstallRequested()) return true;
    return false;
}

// A package of the same run still to be downloaded: the run's installation phase comes after
// the removals and ends the run.
bool AnyDownloadForInstallation(ManagerModel& model) {
    ScopedLock lock(model.itemListLock);
    for (PackageItem* package : model.packages)
        if (package->install && package->download) return true;
    return false;
}

}  // namespace

void UninstallItem(ManagerModel& model, RunWindow& window, PackageItem& package) {
    model.workerPollMs = 1;
    window.EnableProgressBar();
    YString banner("\nSTARTING UNINSTALL FOR ITEM ");
    banner.Append(package.GetName());
    WriteToLog(banner);

    YString status;
    try {
        // "/uninstall" with a list takes the listed plug-ins out of the binaries package, which
        // stays installed for the others; a package of the listed plug-ins alone goes entirely,
        // and so does every package when everything is uninstalled.
        const bool keepInstalled = model.options.UninstallMode && package.IsBinaryPackage() &&
                                   !UninstallsEverything(model.options);
        InstallPackage(model, window, package, true, keepInstalled, model.uninstallProgress);
        status = YFormat("Unistallation of {0} package finished successfully.").AddText(PackageShownName(package)).text;
    } catch (const YException& error) {
        // The package stays installed; its request is withdrawn so that the run can end.
        status = error.Message();
        AppendRunError(model, package, status);
        package.uninstall = 0;
        package.StoreState();
    }
    const float total = model.progressTotal > 0.0f ? model.progressTotal : 1.0f;
    model.uninstallProgress += 1.0f / total;
    const double position = model.uninstallProgress < 1.0f ? model.uninstallProgress : 1.0f;
    if (AnyUninstallRequested(model) || AnyDownloadForInstallation(model)) {
        window.SetDownloadStatus(status, true, position);
        return;
    }
    // Every marked package has been handled: the run is complete.
    const YString end = model.runError.IsEmpty() ? YString("Uninstallation of all plugins finished successfully.")
                                                 : model.runError;
    window.SetDownloadStatus(end, true, position);
    window.SetDownloadStatus(end, true, 0);
    // Silently the worker ends the run itself; with the window its timer does.
    if (model.options.UninstallMode && model.options.SilentMode) OnInstallationFinished(model, window);
    model.installFinished.exchange(1);
}

}  // namespace veltrane::inline app
