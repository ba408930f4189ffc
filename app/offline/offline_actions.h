#pragma once
// The offline panel's two buttons that make an offline folder: the download button starts the
// offline-data job (state 0 to 1 when content packs are chosen, else to 2) and, while it runs,
// cancels it; the "Addons" button chooses the packs that go into the folder. The worker ends a
// job (app/download/worker.cpp) and runs the creation job (offline_folder_job.h).
//
// Threads: the handlers on the GUI thread; SetOfflineDataCancel on any thread.

#include <functional>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

class ActionEnabler;
class ManagerModel;

/// What the handlers need of the manager window.
struct OfflineActionContext {
    ManagerModel* model = nullptr;     // required; its messages ask the questions
    ActionEnabler* actions = nullptr;  // the enable rule; null: no controls
    /// Sets the download button's caption ("Stop download" while a job runs).
    std::function<void(const YString& caption)> setDownloadButtonCaption;
    /// StartOfflineDataDownload over the window (every package, state 2).
    std::function<void()> startOfflineDataDownload;
    /// Saves Settings.xml (the content packs' states).
    std::function<void()> saveAddonSettings;
    /// Shows the pack selection ("AddonsSelection", "Select which addons to download") with
    /// one row per name, the rows in `ticked` ticked; true for Ok, with the new ticks.
    std::function<bool(const YArray<YString>& names, std::vector<bool>& ticked)> chooseAddons;
};

/// The download button's normal caption.
extern const char* const kOfflineDownloadCaption;

/// Stores the cancel bit; a set bit also moves the job to state 2 and aborts the transfer.
void SetOfflineDataCancel(ManagerModel& model, bool cancel);

/// The download button: asks to cancel a running job, else asks to start one.
void OnDownloadOfflineInstallData(OfflineActionContext& context);

/// The "Addons" button: the pack selection; Cancel or closing keeps the old choice.
void OnSelectOfflineAddons(OfflineActionContext& context);

}  // namespace veltrane::inline app
