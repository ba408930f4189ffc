// The worker on its own thread while the GUI thread queues pack files, raises uninstall requests,
// switches the action controls, adds content packs and refreshes the status: every request is
// served in order and the shared state is touched only under its locks.
#include "app/download/worker.h"

#include <chrono>
#include <thread>

#include "tests/app/download/worker_fixture.h"

using namespace veltrane;

using namespace workertest;

namespace {

class WorkerThreadsTest : public WorkerTest {};

TEST_F(WorkerThreadsTest, TheGuiQueuesAndSwitchesWhileTheWorkerRuns) {
    YPlainControl install(root.get(), "install");
    actions.controls.installChangeButton = &install;
    AddonItem& pack = AddPack("Pack");
    std::atomic<int> uninstalls{0};
    jobs.installAddon = [&](const YString& path) {
        Note("install " + S(path));
        SetCurrentItem(&pack);
        SetDownloadStatus(path, true, 0.5);
        SetCurrentItem(nullptr);
        model.runActive.exchange(1);
    };
    jobs.uninstallAddons = [&](const std::vector<std::unique_ptr<YXmlNode>>& logs, const YArray<YString>&) {
        Note("uninstall " + std::to_string(logs.size()));
        uninstalls.fetch_add(1);
    };

    DownloadThread worker(model, window, jobs, &actions);
    worker.sleep = [](int32_t) { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
    worker.Start();
    constexpr int kFiles = 60;
    int32_t ticks = 0;
    int requests = 0;
    for (int i = 0; i < kFiles; ++i) {
        {
            ScopedLock hold(model.contentPackRequestLock);
            model.addonInstallQueue.Append_String(Y("pack" + std::to_string(i) + ".yproduct"));
            // As the uninstall window does: a new listing only when no request is pending.
            if (i % 10 == 0 && (model.addonRequestFlags.load() & 1) == 0) {
                model.installLogs.clear();
                model.installLogFiles.Clear_Strings();
                AddUninstallLog("Old" + std::to_string(i));
                model.addonRequestFlags.exchange(1);
                ++requests;
            }
        }
        if (i % 5 == 0) {
            // The content-pack list grows under the item-list lock while the worker walks it.
            ScopedLock hold(model.itemListLock);
            AddPack("Extra" + std::to_string(i));
        }
        actions.EnableActions(false);
        RefreshDownloadStatus(model, window, ticks);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    for (int wait = 0; wait < 2000; ++wait) {
        {
            ScopedLock hold(model.contentPackRequestLock);
            if (model.addonInstallQueue.Count() == 0 && model.addonRequestFlags.load() == 0 && model.runActive.load() == 0)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.RequestStop();
    EXPECT_TRUE(worker.Wait(YThread::kWaitForever));

    std::vector<std::string> installs;
    for (const std::string& job : ran)
        if (job.rfind("install ", 0) == 0) installs.push_back(job);
    ASSERT_EQ(installs.size(), static_cast<size_t>(kFiles));
    for (int i = 0; i < kFiles; ++i) EXPECT_EQ(installs[i], "install pack" + std::to_string(i) + ".yproduct");
    EXPECT_EQ(uninstalls.load(), requests);
    EXPECT_FALSE(lockHeld);
    // The last re-enable request is never lost: served, or still waiting for an idle step.
    EXPECT_TRUE(install.IsEnabled() || model.runActive.load() == 1);
}

}  // namespace
