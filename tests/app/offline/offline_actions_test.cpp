/*
 * Drives the offline-data button handler, the pack and package stages and the manager's step, with
 * the tests themselves standing in for the download worker. A test clears an item's `download`
 * flag and then calls AdvanceOfflineAddon() or Step(), which moves model.offlineJob from 1 (packs)
 * to 2 (packages) and back to 0. The folder job is replaced by a counter, so no folder is built
 * here. Answers have to be queued before the handler is called, because it asks its question at
 * once.
 */
#include "app/offline/offline_actions.h"

#include "app/download/item_download.h"
#include "app/download/worker.h"
#include "app/install/run_progress.h"
#include "app/install/run_window.h"
#include "tests/app/offline/offline_fixture.h"

using namespace veltrane;

namespace offlinetest {
namespace {

// The reset writes to the same `caption` that the context's callback sets, so a test sees
// whichever of the two came last.
class ButtonWindow : public RunWindow {
public:
    void ResetOfflineDataButton() override { caption = kOfflineDownloadCaption; }
    std::string caption = kOfflineDownloadCaption;
};

class OfflineActionsTest : public OfflineTest {
protected:
    void SetUp() override {
        OfflineTest::SetUp();
        context.model = &model;
        context.setDownloadButtonCaption = [this](const YString& caption) { window.caption = Ascii(caption); };
        context.startOfflineDataDownload = [this] { StartOfflineDataDownload(model, window); };
        context.saveAddonSettings = [this] { ++settingsSaves; };
        downloads.model = &model;
        // This copies the callback, so it has to come after the context's own has been set.
        downloads.startOfflineDataDownload = context.startOfflineDataDownload;
        jobs.createOfflineData = [this] {
            ++folderJobs;
            return folderJobResult;
        };
    }
    void Step() { DownloadManagerStep(model, window, jobs, nullptr); }
    // Reads and lowers the flag under its lock, so a second call returns false unless the abort
    // was raised again in between.
    static bool Aborted() {
        ScopedLock hold(g_managerDownload.lock);
        const bool raised = g_managerDownload.abortRequested;
        g_managerDownload.abortRequested = false;
        return raised;
    }
    /// The packages downloaded, as the worker would leave them.
    void PackagesDone() {
        // Only `download` is cleared; `install` keeps what the stage gave it.
        for (PackageItem* package : model.packages) package->download = 0;
    }

    ButtonWindow window;
    OfflineActionContext context;
    ItemDownloadContext downloads;
    WorkerJobs jobs;
    int settingsSaves = 0;
    int folderJobs = 0;
    bool folderJobResult = true;
};

TEST_F(OfflineActionsTest, ChosenPacksThenPackagesThenTheFolder) {
    AddonItem& drums = AddPack("Drums", 1);
    AddonItem& bass = AddPack("Bass", 0);
    PackageItem& kernel = AddPackage("Kernel");
    bass.download = 1;  // queued for download and installation before the job
    // Written in lower case on purpose: the choice has to match the pack "Drums" regardless of
    // case.
    model.offlinePacks.Append_String(Text("drums"));

    OnDownloadOfflineInstallData(context);  // the question's default is No
    EXPECT_EQ(model.offlineJob, 0);
    ASSERT_EQ(messages.questions.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test and the rest of
    // the question stays free to change.
    EXPECT_EQ(messages.questions[0].rfind("This process takes some time. Do you really want to prepare the folder", 0),
              0u);

    messages.answers.push_back(true);
    OnDownloadOfflineInstallData(context);
    EXPECT_EQ(model.offlineJob, 1);
    EXPECT_EQ(window.caption, "Stop download");
    // A chosen pack is fetched for the folder only, so its install flag has to stay off.
    EXPECT_TRUE(drums.download && !drums.install);
    // A request that is not part of the job is parked in suspendedRequest, to be given back when
    // the job ends.
    EXPECT_TRUE(bass.suspendedRequest && !bass.download);
    EXPECT_FALSE(kernel.download);
    EXPECT_EQ(settingsSaves, 1);
    EXPECT_TRUE(Aborted());

    // The pack and its update arrive: the package stage begins.
    drums.download = 0;
    // Drums has two files, its own and one update, so the first call leaves the job at stage 1 and
    // only the second moves it to 2.
    AdvanceOfflineAddon(downloads, &drums);
    EXPECT_EQ(model.offlineJob, 1);
    AdvanceOfflineAddon(downloads, &drums);
    EXPECT_EQ(model.offlineJob, 2);
    EXPECT_TRUE(kernel.download && !kernel.install);

    // No package left: the folder job runs, the request queued before comes back.
    PackagesDone();
    Step();
    EXPECT_EQ(folderJobs, 1);
    EXPECT_EQ(model.offlineJob, 0);
    // Stays 1 until OnOfflineDataCreated() reports the result and sets it back to 0.
    EXPECT_EQ(model.offlineDataFinished.load(), 1);
    EXPECT_EQ(window.caption, kOfflineDownloadCaption);
    EXPECT_TRUE(bass.download && bass.install && !bass.suspendedRequest);
}

TEST_F(OfflineActionsTest, TheStageMovesOnWhenNoChosenPackIsStillWanted) {
    AddonItem& drums = AddPack("Drums", 0);
    AddonItem& bass = AddPack("Bass", 0);
    AddPackage("Kernel");
    model.offlinePacks.Append_String(Text("Drums"));
    model.offlinePacks.Append_String(Text("Bass"));
    messages.answers.push_back(true);
    OnDownloadOfflineInstallData(context);
    ASSERT_EQ(model.offlineJob, 1);
    // The pack named last arrives first: the other one is still wanted.
    bass.download = 0;
    // Drums still has its download flag set, so the stage must not end just because the last name
    // in the list is done.
    AdvanceOfflineAddon(downloads, &bass);
    EXPECT_EQ(model.offlineJob, 1);
    drums.download = 0;
    AdvanceOfflineAddon(downloads, &drums);
    EXPECT_EQ(model.offlineJob, 2);
}

TEST_F(OfflineActionsTest, CancelAndNoPacksChosen) {
    AddonItem& bass = AddPack("Bass", 0);
    PackageItem& kernel = AddPackage("Kernel");
    bass.download = 1;
    messages.answers.push_back(true);
    OnDownloadOfflineInstallData(context);
    EXPECT_EQ(model.offlineJob, 2);  // no pack chosen: packages at once
    EXPECT_TRUE(kernel.download);

    // "No" to the cancel question changes nothing.
    messages.answers.push_back(false);
    // With a job running, the same handler asks whether to cancel instead of whether to start.
    OnDownloadOfflineInstallData(context);
    EXPECT_EQ(messages.questions.back(), "Do you really want to cancel the download of the offline installation data?");
    EXPECT_EQ(model.offlineDataCancel.load(), 0);
    EXPECT_TRUE(kernel.download);

    messages.answers.push_back(true);
    OnDownloadOfflineInstallData(context);
    // Cancelling only marks the job: offlineJob stays 2 until the next step sees the mark and ends
    // it.
    EXPECT_EQ(model.offlineDataCancel.load(), 1);
    EXPECT_EQ(model.offlineJob, 2);
    EXPECT_FALSE(kernel.download);
    // The package loses its download but gets its install flag, which the job keeps off while it
    // runs.
    EXPECT_TRUE(kernel.install);
    EXPECT_TRUE(bass.download && bass.install && !bass.suspendedRequest);  // restored at once
    Step();
    // The step takes the cancel path: the folder job is not run, the mark is cleared and
    // offlineDataFinished stays 0, so no success is reported.
    EXPECT_EQ(folderJobs, 0);
    EXPECT_EQ(model.offlineJob, 0);
    EXPECT_EQ(model.offlineDataCancel.load(), 0);
    EXPECT_EQ(model.offlineDataFinished.load(), 0);
    EXPECT_EQ(Status(), "Download of offline installation data was cancelled.");
    EXPECT_EQ(window.caption, kOfflineDownloadCaption);

    // A folder that cannot be used: nothing is queued.
    model.offlineFolderPath = YString();
    // With a yes queued, only the empty folder path can be what stops the job, not the question.
    messages.answers.push_back(true);
    OnDownloadOfflineInstallData(context);
    EXPECT_EQ(model.offlineJob, 0);
    EXPECT_EQ(window.caption, kOfflineDownloadCaption);
    EXPECT_EQ(messages.errors.back(),
              "No target folder for offline installation data is set. Please set correct folder first!");
}

TEST_F(OfflineActionsTest, PackSelectionKeepsTheOldChoiceOnCancel) {
    AddPack("Drums", 0, false);
    AddPack("Bass", 0, false);
    AddPack("Keys", 0, false);
    std::vector<bool> shown;
    bool ok = true;
    std::vector<bool> ticks;
    // `ticked` goes both ways: it arrives with the current choice, which is saved first, and
    // leaves with the new ticks. They are written even when the dialog returns false, so the
    // handler itself has to ignore them on cancel.
    context.chooseAddons = [&](const YArray<YString>& names, std::vector<bool>& ticked) {
        EXPECT_EQ(names.Count(), 3);
        shown = ticked;
        ticked = ticks;
        return ok;
    };
    // Ticks go by position in the list, so the first and third give Drums and Keys.
    ticks = {true, false, true};
    OnSelectOfflineAddons(context);
    ASSERT_EQ(model.offlinePacks.Count(), 2);
    EXPECT_EQ(Ascii(model.offlinePacks[0]), "Drums");
    EXPECT_EQ(Ascii(model.offlinePacks[1]), "Keys");
    ok = false;
    ticks = {false, false, false};
    OnSelectOfflineAddons(context);
    // The second dialog opened with the stored choice already ticked.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(model.offlinePacks.Count(), 2);
    ok = true;
    // `ticks` is still all false, and confirmed this time, so an empty selection is a valid choice
    // that clears the list.
    OnSelectOfflineAddons(context);
    EXPECT_EQ(model.offlinePacks.Count(), 0);
}

}  // namespace
}  // namespace offlinetest
