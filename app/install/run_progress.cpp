#include "app/install/run_progress.h"

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/run/manager_download.h"
#include "app/install/package_run.h"
#include "app/install/run_finish.h"
#include "app/install/run_window.h"
#include "xml/dom/save_xml_file.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"

namespace veltrane::inline app {

namespace {

// The download part of the bar.
float DownloadShare(const ManagerModel& model, bool offline) {
    if (!offline) return 0.7f;
    const int32_t packs = model.offlinePacks.Count();
    if (packs == 0 || CompareTextNoCase(model.offlineFolderPath, model.state.AddonDownloadFolder) == 0) return 0.8f;
    return 1.0f / (static_cast<float>(packs) + 0.5f) * 0.8f;
}

enum class Outcome { kInstalled, kFailed, kCancelled };

// Installs one package; a failure is kept in the run's error text and shown, and the run goes on,
// unless the user cancelled it at a file that could not be written: then the run ends.
Outcome TryInstall(ManagerModel& model, RunWindow& window, PackageItem& package, bool uninstall, float progressStart,
                   double position) {
    try {
        InstallPackage(model, window, package, uninstall, uninstall, progressStart);
        return Outcome::kInstalled;
    } catch (const YException& error) {
        AppendRunError(model, package, error.Message());
        window.SetDownloadStatus(error.Message(), true, position);
        return window.engine.lastRun.cancelled ? Outcome::kCancelled : Outcome::kFailed;
    }
}

}  // namespace

void InitializePkgsProgress(ManagerModel& model, RunWindow& window, bool offline) {
    WriteToLog(YString("InitializePkgsProgress()"));
    model.progressTotal = 0.0f;
    model.runError = YString();
    double sum = 0;
    for (PackageItem* package : model.packages) {
        package->progressStart = 0.0f;
        package->progressEnd = 1.0f;
        if (!offline && !package->install) continue;
        if (model.options.SilentMode) {
            YString line("Request install for package ");
            line.Append(package->GetName());
            WriteToLog(line);
        }
        sum += package->size;
        package->IsDownloaded();
        model.progressTotal += 1.0f;
    }
    const float share = DownloadShare(model, offline);
    double position = 0;
    for (PackageItem* package : model.packages) {
        if (!offline && !package->install) continue;
        package->progressStart = static_cast<float>(position);
        // Sizes that add up to nothing share the download part equally.
        const double part = sum > 0 ? package->size / sum : 1.0 / model.progressTotal;
        package->progressEnd = static_cast<float>(part * share + position);
        position = package->progressEnd;
    }
    window.SetDownloadStatus(YString(offline ? "\nPreparing offline folder..." : "\nBeginning installation..."), true, 0);
}

void StartOfflineDataDownload(ManagerModel& model, RunWindow& window) {
    for (PackageItem* package : model.packages) {
        package->download = 1;
        package->install = 0;
        package->StoreState();
    }
    InitializePkgsProgress(model, window, true);
    model.offlineJob = 2;
    {
        ScopedLock lock(g_managerDownload.lock);
        g_managerDownload.abortRequested = true;
    }
    model.EnableActions(false);
    ExceptionGuard("StartOfflineDataDownload", [&] {
        SaveXmlFile(model.packageSettings, model.packageSettingsPath, false, model.packageSettingsSaved);
    });
    model.WakeWorker();
}

void InstallDownloadedPackages(ManagerModel& model, RunWindow& window, PackageItem&) {
    // The phase starts once every package marked for installation is on disk, whatever the
    // order the downloads finished in; the download part of the bar ends where the last ends.
    // A package still waiting for its download counts as not on disk, whatever its stored
    // "Downloaded" flag says of an earlier run.
    float start = 0.0f;
    PackageItem* binaries = nullptr;
    {
        ScopedLock lock(model.itemListLock);
        for (PackageItem* package : model.packages) {
            if (!package->install) continue;
            if (package->download || !package->downloaded) return;
            if (package->progressEnd > start) start = package->progressEnd;
        }
        // Only once every download is in (a run calls this after each download): the names
        // are compared then, not at every call.
        for (PackageItem* package : model.packages) {
            if (package->IsBinaryPackage()) {
                binaries = package;
                break;
            }
        }
    }
    const float total = model.progressTotal > 0.0f ? model.progressTotal : 1.0f;
    const float share = (1.0f - start) * (1.0f / total);
    float position = start;
    model.runActive.exchange(1);

    const int32_t count = model.packages.Count();
    bool cancelled = false;
    for (int32_t i = 0; i < count && !cancelled; ++i) {
        PackageItem& package = *model.packages[i];
        // Only a file this run downloaded and verified has a path; a stale mark alone installs nothing.
        if (!package.install || package.downloadOnly || !package.downloaded || package.localFilePath.IsEmpty()) continue;
        const Outcome outcome = TryInstall(model, window, package, false, position, position + share);
        position += share;
        cancelled = outcome == Outcome::kCancelled;
        if (outcome == Outcome::kInstalled) {
            window.SetDownloadStatus(YFormat("Package {0} installed.").AddText(package.localFilePath).text, true,
                                     position);
        }
    }
    // Cancel ends the whole run: the packages after it are not installed and no plug-in is taken
    // out of the binaries package; what was installed before stays, recorded as it is.
    if (cancelled) WriteToLog(YString("  The installation was cancelled: the remaining packages are skipped."));

    if (binaries && !cancelled) {
        binaries->names.Clear_Strings();
        for (PluginItem* plugin : model.plugins)
            if (plugin->uninstall) binaries->names.AppendAll_Strings(plugin->SelectionNames());
        if (binaries->names.Count() > 0) TryInstall(model, window, *binaries, true, 0.0f, position);
    }

    if (!model.runError.IsEmpty()) {
        window.SetDownloadStatus(model.runError, true, 0);
    } else if (model.runningAction == 3) {
        window.SetDownloadStatus(YString("Update of selected plugins finished successfully."), true, 0);
    } else if (model.runningAction == 1) {
        window.SetDownloadStatus(YString("Install/change of selected plugins finished successfully."), true, 0);
    }
    model.runActive.exchange(0);
    model.installFinished.exchange(1);
    if (model.options.SilentMode) OnInstallationFinished(model, window);
}

}  // namespace veltrane::inline app
