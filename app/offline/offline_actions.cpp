/*
 * Starts and cancels the job that collects offline installation data, and lets the user choose the
 * addons that go into it. One button handler serves both directions: a non-zero offlineJob makes
 * it offer to cancel, zero makes it offer to start. The chosen names are kept in the model's
 * offlinePacks, which the next start turns into download requests. Addon downloads queued earlier
 * are suspended at the start and queued again on cancel.
 */
#include "app/offline/offline_actions.h"

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/run/manager_download.h"
#include "app/download/enable_actions.h"
#include "app/run/manager_log.h"
#include "app/offline/offline_folder_job.h"
#include "core/base/exception.h"
#include "core/text/text_compare.h"
#include "gui/widgets/basic/button.h"

namespace veltrane::inline app {

const char* const kOfflineDownloadCaption = "Download offline installation data";

namespace {

// From OnDownloadOfflineInstallData this lock is taken while itemListLock is held, so code needing
// both must take them in that order.
void AbortOfflineTransfer() {
    ScopedLock hold(g_managerDownload.lock);
    g_managerDownload.abortRequested = true;
}

/// The answer to a question; No while no boxes are shown.
bool Ask(ManagerModel& model, const char* question) {
    return model.messages && model.messages->AskQuestion(YString(question), false);
}

// Raises the cancel flag first, then resets the records, so the job is already told to stop when
// its requests vanish.
void CancelJob(OfflineActionContext& context) {
    ManagerModel& model = *context.model;
    SetOfflineDataCancel(model, true);
    for (AddonItem* pack : model.addons) {
        pack->download = 0;
        pack->downloading = 0;
        pack->install = 1;
        pack->StoreState();
        pack->currentUpdate = nullptr;
        if (model.views) model.views->EnableAddonAction(*pack, true);
        // Runs after the plain reset, which would otherwise erase the request. An addon queued
        // before the job ends with suspendedRequest 0 and download 1.
        if (pack->suspendedRequest) {
            pack->suspendedRequest = 0;
            pack->download = 1;
            pack->install = 1;
            pack->StoreState();
        }
    }
    // Packages are only reset; none is queued again here.
    for (PackageItem* package : model.packages) {
        package->download = 0;
        package->downloading = 0;
        package->install = 1;
        package->StoreState();
    }
}

void StartJob(OfflineActionContext& context) {
    ManagerModel& model = *context.model;
    // Nothing has been changed yet, so a folder that cannot be prepared leaves queue and buttons
    // as they were.
    if (!PrepareOfflineFolder(model)) return;
    WriteToLog(YString("\nOnDownloadOfflineInstallData()"));
    if (context.setDownloadButtonCaption) context.setDownloadButtonCaption(YString("Stop download"));
    SetOfflineDataCancel(model, false);
    for (AddonItem* pack : model.addons) {
        if (pack->download || pack->downloading) {
            // Queued before the job: suspended now, queued again when the job ends.
            pack->suspendedRequest = 1;
            pack->download = 0;
            pack->downloading = 0;
            pack->install = 1;
            pack->StoreState();
        }
        pack->currentUpdate = nullptr;
        if (model.views) model.views->EnableAddonAction(*pack, false);
    }
    if (model.offlinePacks.Count() > 0) {
        for (AddonItem* pack : model.addons) {
            for (const YString& chosen : model.offlinePacks) {
                // A chosen name that matches no addon is passed over; a name listed twice just
                // stores the same state again.
                if (CompareTextNoCase(pack->GetName(), chosen) != 0) continue;
                pack->download = 1;
                pack->install = 0;
                pack->StoreState();
            }
        }
        if (context.saveAddonSettings)
            ExceptionGuard("OnDownloadOfflineInstallData", [&] { context.saveAddonSettings(); });
        // Set before the abort, so whatever reacts to the stopped transfer already finds the job
        // at 1.
        model.offlineJob = 1;
        AbortOfflineTransfer();
        if (context.actions) context.actions->EnableOfflineDataActions(false);
    } else if (context.startOfflineDataDownload) {
        context.startOfflineDataDownload();
    }
}

}  // namespace

// Clearing the flag leaves offlineJob alone; only a cancel moves it to 2 and stops the transfer.
void SetOfflineDataCancel(ManagerModel& model, bool cancel) {
    model.offlineDataCancel.exchange(cancel ? 1 : 0);
    if (cancel) {
        model.offlineJob = 2;
        AbortOfflineTransfer();
    }
}

void OnDownloadOfflineInstallData(OfflineActionContext& context) {
    ManagerModel& model = *context.model;
    ScopedLock hold(model.itemListLock);
    if (model.offlineJob != 0) {
        // The state is tested again after the answer because the job may have ended while the
        // question was open.
        if (Ask(model, "Do you really want to cancel the download of the offline installation data?") &&
            model.offlineJob != 0)
            CancelJob(context);
        return;
    }
    try {
        if (Ask(model,
                "This process takes some time. Do you really want to prepare the folder with offline installation "
                "data for another machine? Once it's done, you will be notified."))
            StartJob(context);
    } catch (const YException& e) {
        if (model.messages) model.messages->ShowErrorMessage(e.Message());
    }
}

void OnSelectOfflineAddons(OfflineActionContext& context) {
    ManagerModel& model = *context.model;
    try {
        YArray<YString> names;
        std::vector<bool> ticked;
        for (AddonItem* pack : model.addons) {
            const YString name = pack->GetName();
            bool chosen = false;
            for (const YString& old : model.offlinePacks) chosen = chosen || CompareTextNoCase(old, name) == 0;
            names.Append_String(name);
            ticked.push_back(chosen);
        }
        // Leaving here keeps the previous choice, as the list is cleared only after a confirmed
        // dialog.
        if (!context.chooseAddons || !context.chooseAddons(names, ticked)) return;
        model.offlinePacks.Clear_Strings();
        for (int32_t i = 0; i < names.Count(); ++i) {
            // `names` and `ticked` match by index; the size test treats missing entries as not
            // ticked.
            if (static_cast<size_t>(i) < ticked.size() && ticked[static_cast<size_t>(i)])
                model.offlinePacks.Append_String(names[i]);
        }
    } catch (const YException& e) {
        if (model.messages) model.messages->ShowErrorMessage(e.Message());
    }
}

}  // namespace veltrane::inline app
