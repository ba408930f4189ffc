// The manager window closing while its worker has a box open: the close ends the box with its
// cancel value, the worker ends and the destructor returns. A watchdog fails the test and frees
// the box instead of letting a hang stop the run.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/download/worker.h"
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

}  // namespace
