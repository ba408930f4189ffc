// The worker's step: which job runs first, the locks it gives back before a job, the content-pack
// uninstallation, the end of the offline-data job, the re-enable request and the poll interval;
// its loop, and the window's status refresh.
#include "app/download/worker.h"
#include "app/manager/record_tiles.h"

#include "tests/app/download/worker_fixture.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

using namespace workertest;

namespace {

TEST_F(WorkerTest, EachStepRunsTheFirstSourceWithWork) {
    // Sources from first to last: queued pack file, uninstall request, package, offline end, pack.
    struct Case {
        bool queued, uninstallRequest, uninstallLogs, package, packageUninstall, offlineEnd, pack;
        std::vector<std::string> jobs;
    };
    const std::vector<Case> cases = {
        {true, true, true, true, false, true, true, {"install a.yproduct"}},
        {false, true, true, true, false, true, true, {"uninstall addons Old (1 files, 0 left)"}},
        // The request without a selected pack does nothing and stays raised.
        {false, true, false, true, false, true, true, {"download Pkg"}},
        {false, false, true, true, true, true, true, {"uninstall Pkg"}},  // marked for both
        {false, false, false, false, false, true, true, {"create offline data", "download Pack"}},
        {false, false, false, false, false, false, true, {"download Pack"}},
        {false, false, false, false, false, false, false, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        model.addonInstallQueue.Clear_Strings();
        model.installLogs.clear();
        model.installLogFiles.Clear_Strings();
        model.packages.Clear_Objects();
        model.addons.Clear_Objects();
        model.addonRequestFlags = 0;
        model.offlineJob = 0;
        ran.clear();
        window.barOff = 0;
        model.workerPollMs = 7;

        if (c.queued) model.addonInstallQueue.Append_String(YString("a.yproduct"));
        if (c.uninstallRequest) model.addonRequestFlags = 1;
        if (c.uninstallLogs) AddUninstallLog("Old");
        if (c.package) {
            PackageItem& package = AddPackage("Pkg");
            package.download = 1;
            package.uninstall = c.packageUninstall ? 1 : 0;
        }
        if (c.offlineEnd) model.offlineJob = 2;
        if (c.pack) AddPack("Pack").download = 1;

        Step();
        EXPECT_EQ(ran, c.jobs) << "case " << i;
        if (c.uninstallRequest && !c.uninstallLogs) {
            EXPECT_EQ(model.addonRequestFlags.load(), 1) << "case " << i;
        }
        if (c.jobs.empty()) {
            EXPECT_EQ(window.barOff, 1);
            EXPECT_EQ(model.workerPollMs.load(), 500);
        } else {
            EXPECT_EQ(window.barOff, 0) << "case " << i;
        }
    }
    EXPECT_FALSE(lockHeld);
}

// A run that installs some packages and removes others takes the removals first, whatever the
// packages' order, so that its installation phase comes last and ends it.
TEST_F(WorkerTest, UninstallRequestsComeBeforeDownloads) {
    AddPackage("First").download = 1;
    AddPackage("Second").uninstall = 1;
    Step();
    EXPECT_EQ(ran, std::vector<std::string>{"uninstall Second"});
    model.packages[1]->uninstall = 0;
    ran.clear();
    Step();
    EXPECT_EQ(ran, std::vector<std::string>{"download First"});
}

TEST_F(WorkerTest, QueuedPackFilesInstallOnePerStepOldestFirstWithoutTheRequestLock) {
    for (const char* path : {"first.rhythmorapack", "second.yproduct", "third.yproduct"})
        model.addonInstallQueue.Append_String(Y(path));
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"install first.rhythmorapack", "install second.yproduct",
                                             "install third.yproduct"}));
    EXPECT_EQ(window.barOn, 3);
    EXPECT_EQ(window.barOff, 1);
    EXPECT_FALSE(lockHeld);
}

TEST_F(WorkerTest, TheUninstallSelectionIsTakenOutAndTheRequestEndsAfterTheJob) {
    AddUninstallLog("A");
    AddUninstallLog("B");
    model.addonRequestFlags = 1;
    uint8_t flagsDuringJob = 0;
    bool queuedDuringJob = false;
    jobs.uninstallAddons = [&](const std::vector<std::unique_ptr<YXmlNode>>& logs, const YArray<YString>& files) {
        Note("uninstall " + std::to_string(logs.size()) + " " + std::to_string(files.Count()));
        flagsDuringJob = model.addonRequestFlags.load();
        // The GUI can queue a pack file meanwhile: the request lock is free.
        queuedDuringJob = model.contentPackRequestLock.Lock(false, true, false);
        if (queuedDuringJob) {
            model.addonInstallQueue.Append_String(YString("new.yproduct"));
            model.contentPackRequestLock.Unlock();
        }
    };
    Step();
    EXPECT_EQ(ran, std::vector<std::string>{"uninstall 2 2"});
    EXPECT_EQ(flagsDuringJob, 1);  // the window keeps refusing a new listing until the end
    EXPECT_TRUE(queuedDuringJob);
    EXPECT_FALSE(lockHeld);
    EXPECT_EQ(model.addonRequestFlags.load(), 0);
    EXPECT_TRUE(model.installLogs.empty());
    EXPECT_EQ(model.installLogFiles.Count(), 0);
    ScopedLock hold(g_managerDownload.lock);
    EXPECT_FALSE(g_managerDownload.abortRequested);
}

TEST_F(WorkerTest, AFailingUninstallationStillEndsTheRequest) {
    AddUninstallLog("A");
    model.addonRequestFlags = 1;
    jobs.uninstallAddons = [&](const std::vector<std::unique_ptr<YXmlNode>>&, const YArray<YString>&) {
        throw YException("", "Boxes failed.", 0);
    };
    EXPECT_THROW(Step(), YException);
    EXPECT_EQ(model.addonRequestFlags.load(), 0);
    EXPECT_EQ(model.contentPackRequestLock.DepthOfThisThread(), 0);

    // The next request is served by a later step.
    AddUninstallLog("B");
    model.addonRequestFlags = 1;
    jobs.uninstallAddons = [&](const std::vector<std::unique_ptr<YXmlNode>>& logs, const YArray<YString>&) {
        Note("uninstall " + std::to_string(logs.size()));
    };
    Step();
    EXPECT_EQ(ran, std::vector<std::string>{"uninstall 1"});
    EXPECT_EQ(model.addonRequestFlags.load(), 0);
}

TEST_F(WorkerTest, TheOfflineJobEndsOnlyWhenNoPackageNeedsWork) {
    PackageItem& package = AddPackage("Pkg");
    package.download = 1;
    AddonItem& waiting = AddPack("Waiting");
    waiting.suspendedRequest = 1;
    waiting.install = 1;
    AddonItem& other = AddPack("Other");
    RecordTiles::Of(model).SetAddonControls(other, nullptr, new YButton(root.get(), YString("download"), YCaptionRef()));
    ActionButtonOf(other)->SetEnabled(false);
    model.offlineJob = 2;
    model.offlineDataCancel = 1;  // a cancel while packages still download waits for them

    Step();
    EXPECT_EQ(ran, std::vector<std::string>{"download Pkg"});
    EXPECT_EQ(model.offlineJob, 2);

    ran.clear();
    Step();
    // The cancel: no folder is built; the waiting pack is queued again and downloads in this step.
    EXPECT_EQ(ran, std::vector<std::string>{"download Waiting"});
    EXPECT_EQ(S(g_managerDownload.statusText), "Download of offline installation data was cancelled.");
    EXPECT_EQ(model.offlineJob, 0);
    EXPECT_EQ(model.offlineDataCancel.load(), 0);
    EXPECT_EQ(model.offlineDataFinished.load(), 0);
    EXPECT_TRUE(waiting.download && waiting.install && !waiting.suspendedRequest);
    EXPECT_TRUE(ActionButtonOf(other)->IsEnabled());
    EXPECT_EQ(window.buttonResets, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Settings.xml"));
}

TEST_F(WorkerTest, TheOfflineJobBuildsTheFolderOrReportsItCancelled) {
    for (bool built : {true, false}) {
        ran.clear();
        offlineResult = built;
        model.offlineJob = 2;
        model.offlineDataFinished = 0;
        SetDownloadStatus(YString("before"), true, 0.5);
        Step();
        EXPECT_EQ(ran, std::vector<std::string>{"create offline data"});
        EXPECT_EQ(model.offlineDataFinished.load(), built ? 1 : 0);
        EXPECT_EQ(S(g_managerDownload.statusText),
                  built ? "before" : "Download of offline installation data was cancelled.");
        EXPECT_EQ(model.offlineJob, 0);
    }
    // A settings file that cannot be written changes nothing of the end.
    model.settingsPath = Y((dir.Path() / "missing" / "Settings.xml").string());
    model.offlineJob = 2;
    EXPECT_NO_THROW(Step());
    EXPECT_EQ(model.offlineJob, 0);
}

TEST_F(WorkerTest, TheReenableRequestEnablesTheActionsWhenThePackagesAreIdle) {
    YPlainControl install(root.get(), "install");
    actions.controls.installChangeButton = &install;
    actions.EnableActions(false);
    model.runActive = 1;
    PackageItem& package = AddPackage("Pkg");
    package.download = 1;
    Step();  // a package step ends before the request is looked at
    EXPECT_FALSE(install.IsEnabled());
    EXPECT_EQ(model.runActive.load(), 1);
    Step();
    EXPECT_TRUE(install.IsEnabled());
    EXPECT_EQ(model.runActive.load(), 0);
}

TEST_F(WorkerTest, AWorkersReenableYieldsToANewerAction) {
    YPlainControl install(root.get(), "install");
    actions.controls.installChangeButton = &install;
    actions.EnableActions(false);
    model.runActive = 1;
    model.offlineJob = 2;
    // An action disables the controls while the step runs (here: during the offline job's end).
    jobs.createOfflineData = [&] {
        actions.EnableActions(false);
        return true;
    };
    Step();
    EXPECT_FALSE(install.IsEnabled());
    EXPECT_EQ(model.runActive.load(), 1);  // the request waits for an idle step
    Step();
    EXPECT_TRUE(install.IsEnabled());
    EXPECT_EQ(model.runActive.load(), 0);
}

TEST_F(WorkerTest, TheLoopSleepsThePollIntervalAndOutlivesAFailedJob) {
    PackageItem& first = AddPackage("One");
    PackageItem& second = AddPackage("Two");
    first.download = second.download = 1;
    AddPack("Pack").download = 1;
    model.addonInstallQueue.Append_String(YString("broken.yproduct"));
    jobs.installAddon = [&](const YString&) { throw YException("", "Unknown addon type broken", 0); };

    DownloadThread worker(model, window, jobs, &actions);
    std::vector<int32_t> sleeps;
    worker.sleep = [&](int32_t ms) {
        sleeps.push_back(ms);
        // A stop that comes during a sleep still lets that step run.
        if (sleeps.size() == 5) worker.RequestStop();
    };
    EXPECT_EQ(worker.Run(), 0);
    // Failed install, two packages at 1 ms, the pack at 500, then idle.
    EXPECT_EQ(sleeps, (std::vector<int32_t>{500, 500, 1, 1, 500}));
    EXPECT_EQ(ran, (std::vector<std::string>{"download One", "download Two", "download Pack", "download Pack"}));
    LogFile.Close();
    const std::string log = veltrane::test::ReadFile(dir.Path() / "log.txt");
    EXPECT_NE(log.find("  Exception Unknown addon type broken"), std::string::npos);
    EXPECT_NE(log.find("  info : Unknown addon type broken"), std::string::npos);
}

TEST_F(WorkerTest, TheStatusRefreshRepaintsEveryThirdTickAndLeavesARunningInstallationAlone) {
    int32_t ticks = 0;
    for (int i = 0; i < 6; ++i) RefreshDownloadStatus(model, window, ticks);
    EXPECT_EQ(model.repaints, 0) << "an idle window is not repainted";
    model.workerPollMs = 1;  // packages in hand
    for (int i = 0; i < 3; ++i) RefreshDownloadStatus(model, window, ticks);
    EXPECT_EQ(model.repaints, 1);
    model.workerPollMs = 500;
    model.repaints = 0;
    window.shown.clear();

    AddonItem& pack = AddPack("Pack");
    pack.download = 1;
    SetCurrentItem(&pack);
    SetDownloadStatus(YString("Downloading"), true, 0.25);
    model.installationRunning = 1;
    for (int i = 0; i < 6; ++i) RefreshDownloadStatus(model, window, ticks);
    EXPECT_EQ(model.repaints, 2);
    EXPECT_TRUE(window.shown.empty());

    model.installationRunning = 0;
    RefreshDownloadStatus(model, window, ticks);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(window.shown, std::vector<std::string>{"Downloading"});
    EXPECT_DOUBLE_EQ(window.shownProgress, 0.25);
    // The current item's row is refreshed, its state not stored: the worker stores it (and saves
    // the settings) when it changes it.
    YString stored;
    EXPECT_EQ(S(pack.settingsNode->GetAttributeText(stored, YHashedName::FromLiteral("Download"), Y("none"))), "none");
}

}  // namespace
