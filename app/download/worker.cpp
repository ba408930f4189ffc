#include "app/download/worker.h"

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/content/content_pack.h"
#include "app/download/item_download.h"
#include "app/run/manager_download.h"
#include "app/run/text_cat.h"
#include "app/install/run_window.h"
#include "xml/dom/save_xml_file.h"
#include "app/install/uninstall_items.h"
#include "app/download/enable_actions.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "io/files/file.h"
#include "io/net/connection_reuse.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

// The action controls go back on unless an action disabled them after the step began.
void Reenable(ActionEnabler* actions, uint64_t generation, ManagerModel& model) {
    if (actions == nullptr) return;
    // The newer action ends its own way; the request waits for the next idle step.
    if (!actions->ReenableUnlessNewer(generation)) model.runActive.exchange(1);
}

bool TakeQueuedPack(ManagerModel& model, RunWindow& window, YString& path) {
    ScopedLock hold(model.contentPackRequestLock);
    if (model.addonInstallQueue.Count() == 0) return false;
    window.EnableProgressBar();
    path = model.addonInstallQueue[0];
    model.addonInstallQueue.RemoveAt_String(0, false, false);
    return true;
}

// The selection leaves the window under the lock, so the GUI never waits for the boxes of the
// uninstallation; the request bit stays set until it has ended, which keeps the GUI from
// listing packs anew meanwhile.
bool TakeUninstallSelection(ManagerModel& model, RunWindow& window, std::vector<std::unique_ptr<YXmlNode>>& logs,
                            YArray<YString>& logFiles) {
    ScopedLock hold(model.contentPackRequestLock);
    if ((model.addonRequestFlags.load() & 1) == 0 || model.installLogs.empty()) return false;
    window.EnableProgressBar();
    logs.swap(model.installLogs);
    logFiles.AppendAll_Strings(model.installLogFiles);
    model.installLogFiles.Clear_Strings();
    return true;
}

void EndUninstallRequest(ManagerModel& model) {
    ScopedLock hold(model.contentPackRequestLock);
    model.addonRequestFlags.exchange(0);
    if (model.addonRequestFlags.load() & 1) {
        // A new request came in meanwhile: whatever transfer runs gives way to it.
        ScopedLock download(g_managerDownload.lock);
        g_managerDownload.abortRequested = true;
    }
}

void EndOfflineDataJob(ManagerModel& model, RunWindow& window, const WorkerJobs& jobs, ActionEnabler* actions,
                       uint64_t generation) {
    const YString cancelled("Download of offline installation data was cancelled.");
    if (model.offlineDataCancel.load() & 1) {
        SetDownloadStatus(cancelled, true, 0);
    } else if (jobs.createOfflineData && jobs.createOfflineData()) {
        model.offlineDataFinished.exchange(1);
    } else {
        SetDownloadStatus(cancelled, true, 0);
    }
    {
        ScopedLock hold(model.itemListLock);
        for (AddonItem* pack : model.addons) {
            if (model.views) model.views->EnableAddonAction(*pack, true);
            if (pack->suspendedRequest) {
                // The packs that waited when the job began are queued again.
                pack->download = 1;
                pack->install = 1;
                pack->StoreState();
                pack->suspendedRequest = 0;
            }
        }
    }
    window.ResetOfflineDataButton();
    Reenable(actions, generation, model);
    model.offlineDataCancel.exchange(0);
    model.offlineJob = 0;
    ExceptionGuard("DownloadManagerStep",
                   [&] { SaveXmlFile(model.settings, model.settingsPath, false, model.settingsSaved); });
}

}  // namespace

WorkerJobs StandardWorkerJobs(ManagerModel& model, RunWindow& window, ItemDownloadContext& downloads) {
    WorkerJobs jobs;
    jobs.downloadItem = [&downloads](AddonItem& item) { DownloadItem(downloads, &item); };
    jobs.installAddon = [&model](const YString& path) { InstallAddon(model, nullptr, path); };
    jobs.uninstallAddons = [&model](const std::vector<std::unique_ptr<YXmlNode>>& logs, const YArray<YString>& files) {
        UninstallAddons(model, logs, files);
    };
    jobs.uninstallItem = [&model, &window](PackageItem& package) { UninstallItem(model, window, package); };
    return jobs;
}

void DownloadManagerStep(ManagerModel& model, RunWindow& window, const WorkerJobs& jobs, ActionEnabler* actions) {
    // An action that disables the controls from here on is newer than this step's re-enable.
    const uint64_t generation = actions ? actions->Generation() : 0;

    YString path;
    if (TakeQueuedPack(model, window, path)) {
        if (jobs.installAddon) jobs.installAddon(path);
        return;
    }

    std::vector<std::unique_ptr<YXmlNode>> logs;
    YArray<YString> logFiles;
    if (TakeUninstallSelection(model, window, logs, logFiles)) {
        try {
            if (jobs.uninstallAddons) jobs.uninstallAddons(logs, logFiles);
        } catch (...) {
            EndUninstallRequest(model);
            throw;
        }
        EndUninstallRequest(model);
        return;
    }

    // Removals come first: a run that removes some plug-ins and installs others ends with its
    // installation phase, once every download is in.
    PackageItem* package = nullptr;
    bool uninstall = false;
    {
        ScopedLock hold(model.itemListLock);
        for (PackageItem* candidate : model.packages) {
            if (candidate->IsUninstallRequested()) {
                package = candidate;
                uninstall = true;  // marked for both: uninstalled
                break;
            }
        }
        for (PackageItem* candidate : model.packages) {
            if (package != nullptr) break;
            if (candidate->NeedsDownload()) package = candidate;
        }
    }
    if (package != nullptr) {
        if (uninstall) {
            if (jobs.uninstallItem) jobs.uninstallItem(*package);
        } else if (jobs.downloadItem) {
            jobs.downloadItem(*package);
        }
        return;
    }

    // No package needs work any more: the offline-data job ends now.
    if ((model.offlineDataCancel.load() & 1) || model.offlineJob == 2)
        EndOfflineDataJob(model, window, jobs, actions, generation);

    if (model.runActive.exchange(0) != 0) Reenable(actions, generation, model);

    AddonItem* pack = nullptr;
    {
        ScopedLock hold(model.itemListLock);
        for (AddonItem* candidate : model.addons) {
            if (candidate->NeedsDownload()) {
                pack = candidate;
                break;
            }
        }
    }
    if (pack != nullptr) {
        if (jobs.downloadItem) jobs.downloadItem(*pack);
        return;
    }
    // The packs' run has ended: the packs that failed in it are named once.
    ReportAddonFailures(model);

    window.DisableProgressBar();
    model.workerPollMs = 500;
}

DownloadThread::DownloadThread(ManagerModel& model, RunWindow& window, WorkerJobs jobs, ActionEnabler* actions)
    : sleep([this](int32_t milliseconds) { Pause(milliseconds); }),
      model_(model),
      window_(window),
      jobs_(std::move(jobs)),
      actions_(actions) {}

DownloadThread::~DownloadThread() {
    // The body uses this object's members: it must end before they go.
    RequestStop();
    Wake();
    Wait(kWaitForever);
}

void DownloadThread::Pause(int32_t milliseconds) {
    std::unique_lock hold(wakeMutex_);
    wakeSignal_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return woken_; });
    woken_ = false;
}

void DownloadThread::Wake() {
    {
        std::lock_guard hold(wakeMutex_);
        woken_ = true;
    }
    wakeSignal_.notify_all();
}

int32_t DownloadThread::Run() {
    // A side file and its package, and the items after them, go over the same connections.
    YConnectionReuse connections;
    while (!StopRequested()) {
        sleep(model_.workerPollMs.load());
        try {
            DownloadManagerStep(model_, window_, jobs_, actions_);
        } catch (const YException& error) {
            // The worker outlives a failed job; the next step tries again.
            WriteToLog(Cat("  Exception ", error.Message()));
            SetDownloadStatus(error.Message(), true, 0);
        }
    }
    return 0;
}

void RefreshDownloadStatus(ManagerModel& model, RunWindow& window, int32_t& tickCount) {
    // The whole window every third tick while the worker has work in hand, so what it changed
    // on its own thread shows; an idle window is left alone and presents nothing.
    if (++tickCount >= 3) {
        bool busy = model.installationRunning != 0 || (model.runActive.load() & 1) != 0 || model.runningAction != 0 ||
                    model.offlineJob != 0 || model.workerPollMs.load() < 500;
        if (!busy) {
            ScopedLock hold(g_managerDownload.lock);
            busy = CurrentItem != nullptr;
        }
        if (busy) model.RepaintWindow();
        tickCount = 0;
    }
    if (model.installationRunning) return;
    ScopedLock hold(g_managerDownload.lock);
    window.ShowDownloadStatus(g_managerDownload.statusText, g_managerDownload.progress);
    // The item's row only: its state is stored by the thread that changes it, the worker, which
    // also saves the settings; the window's thread writing it here would race with that save.
    if (CurrentItem != nullptr) CurrentItem->Refresh();
}

}  // namespace veltrane::inline app
