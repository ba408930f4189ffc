#pragma once
// The manager's worker thread: it pauses the window's poll interval, then runs one step that
// carries out the first job with work - a queued content-pack file, the content-pack
// uninstallation, the first package to uninstall or download, the end of the offline-data job,
// the first content pack to download - and re-enables the action controls when asked to and the
// packages are idle. The GUI only queues, marks and raises flags; its 100 ms timer copies the
// shared status into the window (RefreshDownloadStatus). The pause is the longest the worker
// waits: a run the GUI starts (Wake) or a stop request ends it at once.
//
// Threads: DownloadManagerStep and everything it calls run on the worker; RefreshDownloadStatus
// on the GUI thread. Locks, taken one at a time except where noted: the content-pack request lock
// (the install queue and the uninstall selection; the download lock inside it), the item-list
// lock (scanning packages and content packs) and the download lock; no job runs while one is held.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "core/threads/thread.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline app {

class ActionEnabler;
class AddonItem;
class ManagerModel;
class PackageItem;
class RunWindow;
struct ItemDownloadContext;

/// The jobs a step hands work to; the window binds them (StandardWorkerJobs), tests bind doubles.
/// An empty job does nothing (createOfflineData: the folder counts as not built).
struct WorkerJobs {
    std::function<void(AddonItem& item)> downloadItem;
    std::function<void(const YString& path)> installAddon;
    /// The uninstall selection, taken out of the window under the request lock.
    std::function<void(const std::vector<std::unique_ptr<YXmlNode>>& logs, const YArray<YString>& logFiles)>
        uninstallAddons;
    std::function<void(PackageItem& package)> uninstallItem;
    /// Builds the offline installation folder; true when it is complete.
    std::function<bool()> createOfflineData;
};

/// The jobs of the real program: DownloadItem over `downloads`, InstallAddon, UninstallAddons and
/// UninstallItem over the model and the window (all borrowed; they must outlive the jobs).
WorkerJobs StandardWorkerJobs(ManagerModel& model, RunWindow& window, ItemDownloadContext& downloads);

/// One step of the worker (see the header comment). `actions` (may be null: no controls) is
/// the window's enable rule. A YException of a job leaves the step, with every lock released.
void DownloadManagerStep(ManagerModel& model, RunWindow& window, const WorkerJobs& jobs, ActionEnabler* actions);

/// The worker thread of the manager window. The window makes it, starts it once at the end of
/// its construction, and before it stores its settings raises the transfer abort and destroys it
/// (the YThread destructor requests the stop and joins).
class DownloadThread : public YThread {
public:
    /// All borrowed; they must outlive the thread.
    DownloadThread(ManagerModel& model, RunWindow& window, WorkerJobs jobs, ActionEnabler* actions);
    ~DownloadThread() override;

    /// Until a stop is requested: pause the poll interval, run a step. A YException that leaves
    /// a step is logged and published as the status, and the loop goes on. Returns 0.
    int32_t Run() override;

    /// How the loop pauses; set before Start (tests count the intervals instead of sleeping).
    /// The default is Pause.
    std::function<void(int32_t milliseconds)> sleep;

    /// Up to the milliseconds, ending early once Wake was called since the last pause (work was
    /// queued, or a stop requested). Work queued before the start is taken at once: the first
    /// pause ends without waiting.
    void Pause(int32_t milliseconds);
    /// Ends the current or the next pause; any thread. Call it after RequestStop too, so the stop
    /// does not wait out the interval.
    void Wake();

private:
    std::mutex wakeMutex_;
    std::condition_variable wakeSignal_;
    bool woken_ = true;
    ManagerModel& model_;
    RunWindow& window_;
    WorkerJobs jobs_;
    ActionEnabler* actions_;
};

/// The window's 100 ms timer after its two finish handlers: every third tick (`tickCount` runs
/// 0..2) repaints the whole window; unless an installation runs, shows the shared status text and
/// progress and refreshes the current item's row, all under the download lock. GUI thread.
void RefreshDownloadStatus(ManagerModel& model, RunWindow& window, int32_t& tickCount);

}  // namespace veltrane::inline app
