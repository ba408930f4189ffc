// The manager window closing while its worker has a box open: the close ends the box with its
// cancel value, the worker ends and the destructor returns. A watchdog fails the test and frees
// the box instead of letting a hang stop the run. A content pack's or plug-in's state stored on
// the worker and the layout it asks for reach the window on the window's thread, and the window's
// tick stores nothing the worker may be saving.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/manager/record_tiles.h"
#include "app/run/manager_download.h"
#include "app/download/worker.h"
#include "app/manager/manager_window.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/control/repaint_strategy.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/tab_set.h"
#include "tests/app/manager/manager_window_fixture.h"
#include "xml/dom/save_xml_file.h"

using namespace veltrane;

namespace managertest {
namespace {
using veltrane::platform::display::WindowId;

class ManagerWindowThreadsTest : public ManagerWindowTest {
protected:
    /// Builds the window on the published catalogue, stops its worker (the test's threads stand
    /// in for it), shows the page at `tab` and paints it once, so that its controls have their
    /// back buffers.
    void BuildShownAndPainted(int32_t tab) {
        PublishCatalogue();
        ASSERT_EQ(Build(), "");
        if (window->worker != nullptr) {
            window->worker->RequestStop();
            while (!window->worker->Wait(50)) {
            }
        }
        ASSERT_NE(window->Native(), nullptr);
        window->ShowWindow();
        ASSERT_NE(window->tabSet, nullptr);
        window->tabSet->SetSelected(tab, true);
        window->LayoutWindow();
        Paint();
    }
    void Paint() {
        YBitmap shot;
        ASSERT_TRUE(system->GetScreenShot(*system->Find(window->Native()->handle), shot));
    }
    static std::string StatusOf(const PluginItem& plugin) {
        return Ascii(ItemText::Get(StatusTextOf(plugin)->GetCaption(nullptr, 0, 0).Get()));
    }
};

TEST_F(ManagerWindowThreadsTest, ClosingEndsTheWorkersOpenBox) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    ManagerWindow* const shown = window.get();

    // The window's worker is replaced by one whose only job asks a question through the
    // window's boxes, as a content-pack installation does.
    window->worker.reset();
    std::mutex mutex;
    std::condition_variable changed;
    WindowId box = 0;
    bool closed = false;
    bool gaveUp = false;
    int answers = 0;
    bool answer = true;
    WorkerJobs jobs;
    jobs.installAddon = [&, shown](const YString&) {
        const bool said = shown->dialogs.AskQuestion(Y("Replace the installed pack?"), true);
        std::lock_guard hold(mutex);
        answer = said;
        ++answers;
    };
    window->worker = std::make_unique<DownloadThread>(window->model, *window, std::move(jobs), &window->actionEnabler);
    window->worker->sleep = [](int32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    {
        ScopedLock hold(window->model.contentPackRequestLock);
        window->model.addonInstallQueue.Append_String(Y("pack.ypack"));
    }
    // Nobody answers the box: it stays open until something ends its run.
    system->SetModalRunHook([&](WindowId id) {
        std::lock_guard hold(mutex);
        box = id;
        changed.notify_all();
    });

    std::thread watchdog([&] {
        std::unique_lock hold(mutex);
        if (changed.wait_for(hold, std::chrono::seconds(30), [&] { return closed; })) return;
        gaveUp = true;
        ADD_FAILURE() << (box == 0 ? "the worker's box never opened" : "closing the window did not end the worker's box");
        if (shown->worker != nullptr) shown->worker->RequestStop();
        if (box != 0) system->EndModalLoop(box, 2);
        changed.notify_all();
    });

    window->worker->Start();
    {
        std::unique_lock hold(mutex);
        changed.wait(hold, [&] { return box != 0 || gaveUp; });
    }
    window.reset();  // the close: the box must end before the destructor can return
    {
        std::lock_guard hold(mutex);
        closed = true;
        changed.notify_all();
    }
    watchdog.join();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer);  // the cancel value
    EXPECT_FALSE(gaveUp);
}

// An installation stores its pack's state on the worker (the tile's button hides while the pack
// installs). Hiding a control drops its back buffer, which the window's thread may be painting
// into at that moment: the worker leaves the tile and the layout alone, and the window's next
// tick shows the state. On the window's own thread the tile follows at once.
TEST_F(ManagerWindowThreadsTest, PackStateStoredOnTheWorkerReachesItsTileOnTheWindowsTick) {
    catalogue.AddContentPack(Y("Kit"), Y("packs/Kit.yproduct"), Y("packs/page"));
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    if (window->worker != nullptr) {
        window->worker->RequestStop();
        while (!window->worker->Wait(50)) {
        }
    }
    ASSERT_NE(window->Native(), nullptr);
    ASSERT_EQ(window->model.addons.Count(), 1);
    AddonItem& pack = *window->model.addons[0];
    YButton* button = ActionButtonOf(pack);
    ASSERT_NE(button, nullptr);
    // The content-pack page shown and painted: the button has its back buffer.
    window->ShowWindow();
    ASSERT_NE(window->tabSet, nullptr);
    window->tabSet->SetSelected(1, true);
    window->LayoutWindow();
    YBitmap shot;
    ASSERT_TRUE(system->GetScreenShot(*system->Find(window->Native()->handle), shot));
    const YBitmap* buffer = button->Attachments().FindObject<YBitmap>(BackBufferRepaint::kBitmapTag);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(button->IsVisible());

    std::thread worker([&] {
        window->model.installingItem = &pack;
        pack.StoreState();
    });
    worker.join();
    EXPECT_TRUE(button->IsVisible());
    EXPECT_EQ(button->Attachments().FindObject<YBitmap>(BackBufferRepaint::kBitmapTag), buffer);

    window->OnTimer();
    EXPECT_FALSE(button->IsVisible());

    window->model.installingItem = nullptr;
    pack.StoreState();
    EXPECT_TRUE(button->IsVisible());

    // The layout the worker asks for at the end of an uninstallation waits for the tick too.
    const int32_t height = button->Height();
    button->minClientSizeY = height + 20;
    std::thread layout([&] { window->model.UpdateWindowLayout(); });
    layout.join();
    EXPECT_EQ(button->Height(), height);
    window->OnTimer();
    EXPECT_GE(button->Height(), height + 20);
    // As the modal run's end does: the window is closed (its state saved) before it goes.
    window->CloseWindow();
}

// The end of a run on the worker (a "/uninstall" run with the window ends there) stores the
// plug-ins' states and deselects their tiles. A tile's selection runs its change handler and
// repaints it, while the window's thread may be painting it: the worker only marks the tile, the
// window's next tick shows the state; on the window's own thread the tile follows at once.
TEST_F(ManagerWindowThreadsTest, PluginStateStoredOnTheWorkerReachesItsTileOnTheWindowsTick) {
    catalogue.AddPlugin(Y("Effects"), Y("Echo"));
    BuildShownAndPainted(0);
    ASSERT_EQ(window->model.plugins.Count(), 1);
    PluginItem& plugin = *window->model.plugins[0];
    ASSERT_NE(TileOf(plugin), nullptr);
    ASSERT_NE(StatusTextOf(plugin), nullptr);
    ASSERT_FALSE(TileOf(plugin)->selected);
    const std::string blank = StatusOf(plugin);

    // The worker paints nothing while the window's thread paints the page over and over.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; round < 20; ++round) {
            {
                ScopedLock hold(window->model.itemListLock);
                plugin.installed = static_cast<uint8_t>(round % 2 == 0);
                plugin.StoreState();
                plugin.Select(round % 2 == 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        {
            ScopedLock hold(window->model.itemListLock);
            plugin.installed = 1;
            plugin.StoreState();
        }
        done.store(true);
    });
    while (!done.load()) {
        TileOf(plugin)->Invalidate();
        Paint();
    }
    worker.join();
    EXPECT_FALSE(TileOf(plugin)->selected);
    EXPECT_EQ(StatusOf(plugin), blank);
    EXPECT_EQ(Attribute(*plugin.settingsNode, "Installed"), "1");  // the record is stored at once

    window->OnTimer();
    EXPECT_TRUE(TileOf(plugin)->selected);
    EXPECT_NE(StatusOf(plugin).find("Installed"), std::string::npos);

    // The deselection at the end of an uninstallation waits for the tick too; what the worker
    // asked for comes before what the window's thread does next.
    std::thread deselect([&] {
        ScopedLock hold(window->model.itemListLock);
        plugin.installed = 0;
        plugin.StoreState();
        plugin.Select(false);
    });
    deselect.join();
    EXPECT_TRUE(TileOf(plugin)->selected);
    window->OnTimer();
    EXPECT_FALSE(TileOf(plugin)->selected);
    EXPECT_EQ(StatusOf(plugin), blank);

    plugin.install = 1;
    plugin.StoreState();
    EXPECT_TRUE(TileOf(plugin)->selected);
    plugin.install = 0;
    window->CloseWindow();
}

// The window's tick shows the current item's row, and stores nothing: the worker stores the
// records it changes and saves Settings.xml, and a tick writing the same document would race
// with that save.
TEST_F(ManagerWindowThreadsTest, TheTickShowsTheCurrentItemWithoutWritingTheSettings) {
    catalogue.AddContentPack(Y("Kit"), Y("packs/Kit.yproduct"), Y("packs/page"));
    BuildShownAndPainted(1);
    ASSERT_EQ(window->model.addons.Count(), 1);
    AddonItem& pack = *window->model.addons[0];
    ASSERT_NE(pack.settingsNode, nullptr);
    const std::string stored = Attribute(*pack.settingsNode, "Download");

    // The worker has begun the download (its state is stored when it next changes).
    pack.download = stored == "1" ? 0 : 1;
    pack.install = 0;
    pack.downloading = 1;
    SetCurrentItem(&pack);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; round < 20; ++round)
            ExceptionGuard("save", [&] { SaveXmlFile(window->model.settings, window->model.settingsPath, false); });
        done.store(true);
    });
    while (!done.load()) window->OnTimer();
    worker.join();
    window->OnTimer();
    SetCurrentItem(nullptr);
    ASSERT_NE(StatusTextOf(pack), nullptr);
    const std::string status = Ascii(ItemText::Get(StatusTextOf(pack)->GetCaption(nullptr, 0, 0).Get()));
    EXPECT_NE(status.find("Downloading"), std::string::npos) << status;  // the row shows the download
    EXPECT_EQ(Attribute(*pack.settingsNode, "Download"), stored);
    window->CloseWindow();
}

// The window logs while other threads do (the worker, the catalogue caches' writer): the line an
// offline window writes when it cannot read the kept database and the close of the log at its
// end both take the log's lock, so no line of the other thread is written into or cut off.
TEST_F(ManagerWindowThreadsTest, TheWindowLogsUnderTheLogsLockWhileAnotherThreadLogs) {
    WriteFile(dir.File("data/YINSTALLERDATABASE.ybx"), "no kept database");  // nothing is published: offline
    std::atomic<bool> done{false};
    std::atomic<int> written{0};
    std::thread other([&] {
        while (!done.load()) {
            WriteToLog(Y("  the other thread's line"));
            written.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    ASSERT_EQ(Build(), "");
    EXPECT_TRUE(window->model.state.OfflineMode);
    window.reset();  // closes the log
    done.store(true);
    other.join();
    const std::string log = Log();
    EXPECT_NE(log.find("Cannot load file INSTALLERDATABASE.ybx, offline data probably not loaded yet. "), std::string::npos)
        << log;
    EXPECT_GT(written.load(), 0);
    // Each of the other thread's lines is whole: its stamp before it, its end after it.
    for (size_t at = log.find("  the other thread's line"); at != std::string::npos;
         at = log.find("  the other thread's line", at + 1)) {
        ASSERT_GE(at, 20u);
        EXPECT_EQ(log[at - 1], ' ');
        EXPECT_EQ(log[at - 16], '-') << log.substr(at - 20, 60);
        EXPECT_EQ(log.compare(at + 25, 2, "\r\n"), 0) << log.substr(at - 20, 60);
    }
}

}  // namespace
}  // namespace managertest
