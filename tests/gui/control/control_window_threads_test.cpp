// A modal run on the GUI thread and a worker's own modal box at the same time.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "gui/control/windows.h"
#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using veltrane::platform::display::ServerEvent;
using veltrane::platform::display::WindowId;

// Runs two modal loops at once, one on the test's thread and one on a worker, and checks that each
// ends by its own key with its own result. The modal hook records the window and thread of each
// run. Once two are recorded, a third thread injects Escape for the worker's box and Enter for the
// main window. Both runs start with guiLock held, so the test can finish only if RunModal lets go
// of it while it waits.
class ModalThreadsTest : public ::testing::Test, public GuiFixture {};

/// Ends its window's modal run with 1 on Enter.
class EnterEndsWithOne : public YControl {
public:
    using YControl::YControl;
    // Enter gives 1 where Escape gives the worker's box 2, so the two results tell which key ended
    // which run.
    bool OnEvent(InputEvent& event) override {
        if (event.kind == InputEvent::kKeyDown && event.key == 13) {
            EndModal(1);
            return true;
        }
        return YControl::OnEvent(event);
    }
};

TEST_F(ModalThreadsTest, AGuiThreadModalRunAndAWorkersBoxAtOnce) {
    YCriticalSection styleLock;
    YWindows windows(&guiLock, &styleLock);
    std::mutex mutex;
    std::vector<std::pair<WindowId, std::thread::id>> loops;
    system->SetModalRunHook([&](WindowId window) {
        std::lock_guard hold(mutex);
        loops.emplace_back(window, std::this_thread::get_id());
    });
    // Locks the mutex itself, so it must not be called by a thread that already holds it.
    auto loopCount = [&] {
        std::lock_guard hold(mutex);
        return loops.size();
    };
    YControl* box = nullptr;
    WindowId boxWindow = 0;
    int32_t boxResult = -1;
    std::atomic<bool> boxReady{false};
    std::thread worker([&] {
        {
            ScopedLock hold(guiLock);
            box = new YPlainControl(root.get(), "box");
            box->CreateWindow(nullptr, "Box", 300, 10, 50, 50);
            boxWindow = box->Native()->handle;
        }
        boxReady = true;
        {
            ScopedLock hold(guiLock);
            boxResult = box->RunModal();
            delete box;
        }
        system->EndThisThread();
    });
    while (!boxReady) std::this_thread::yield();
    // Not atomic: it is written before the main run starts, and the closer reads it after seeing
    // both entries under the mutex.
    WindowId mainWindow = 0;
    std::thread closer([&] {
        while (loopCount() < 2) std::this_thread::yield();
        ServerEvent escape;
        escape.window = boxWindow;
        escape.kind = InputEvent::kKeyDown;
        escape.key = 27;
        headless->Inject(escape);
        ServerEvent enter = escape;
        enter.window = mainWindow;
        enter.key = 13;
        headless->Inject(enter);
    });
    int32_t mainResult = -1;
    {
        // This scope ends before the joins, because the worker needs guiLock to finish its run and
        // delete the box.
        ScopedLock hold(guiLock);
        auto* main = new YPlainControl(root.get(), "main");
        main->CreateWindow(nullptr, "Main", 10, 10, 50, 50);
        main->AddWindowObserver(new EnterEndsWithOne(main, "ok"));
        mainWindow = main->Native()->handle;
        mainResult = main->RunModal();
    }
    closer.join();
    worker.join();
    EXPECT_EQ(mainResult, 1);
    EXPECT_EQ(boxResult, 2);
    std::lock_guard hold(mutex);
    ASSERT_EQ(loops.size(), 2u);
    for (auto& [window, thread] : loops) {
        // Either thread may enter its loop first, so entries are matched by window, not by
        // position.
        if (window == mainWindow) {
            EXPECT_EQ(thread, std::this_thread::get_id());
        } else {
            EXPECT_EQ(window, boxWindow);
            EXPECT_NE(thread, std::this_thread::get_id());  // the worker's own loop
        }
    }
    system->SetModalRunHook(nullptr);
}

}  // namespace
