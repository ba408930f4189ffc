// The manager window closing while its worker has a box open: the close ends the box with its
// cancel value, the worker ends and the destructor returns. A watchdog fails the test and frees
// the box instead of letting a hang stop the run. A content pack's state stored on the worker
// and the layout it asks for reach the window on the window's thread.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/catalogue/addon_item.h"
#include "app/download/worker.h"
#include "app/manager/manager_window.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/control/repaint_strategy.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/containers/tab_set.h"
#include "tests/app/manager/manager_window_fixture.h"

namespace {

using namespace managertest;
using veltrane::platform::display::WindowId;

class ManagerWindowThreadsTest : public ManagerWindowTest {};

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
    YButton* button = pack.actionButton;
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

}  // namespace
