// Invalidations from workers while the GUI thread paints, and a worker's own timer.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/events/event_queue.h"
#include "gui/control/gui_timer.h"
#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using controltest::SolidControl;

// Workers call into controls and timers while the test's thread paints, runs queued events or
// moves the clock. Several threads may invalidate the same controls at once, but a focus change
// caused by a worker waits in the event queue until the test's thread executes it. A timer ticks
// on the thread that created it, when that thread pumps its messages. Results that workers write
// to plain variables are read after the join.
class ControlThreadsTest : public ::testing::Test, public GuiFixture {};

TEST_F(ControlThreadsTest, FourThreadsInvalidateWhileTheGuiThreadPaints) {
    YControl* window = MakeWindow(200, 100);
    std::vector<SolidControl*> controls;
    for (int32_t i = 0; i < 8; ++i) {
        auto* control = new SolidControl(window, "c", 0xFF000000u | static_cast<uint32_t>(i * 0x101010));
        control->SetSize(20, 20);
        control->SetPosition(i * 24, 10);
        controls.push_back(control);
    }
    std::vector<std::thread> workers;
    for (int32_t t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int32_t n = 0; n < 2000; ++n) {
                // Worker t starts at control t and steps through all eight: at n = 5 the workers 0
                // to 3 pick controls 5, 6, 7 and 0, so they all reach the same controls.
                SolidControl* control = controls[(n + t) % controls.size()];
                control->InvalidateRect({n % 20, 0, 19, n % 20});
                // Holds for n = 0, 97, 194 and so on up to 1940, enabling and disabling in turn.
                if (n % 97 == 0) control->SetEnabled(n % 2 == 0);
            }
        });
    }
    // The workers are not joined in this test, so the helper has to do it: destroying a joinable
    // std::thread terminates the program.
    const int32_t rounds = PaintWhileWorkersRun(window, workers);
    for (SolidControl* control : controls) {
        EXPECT_FALSE(control->DirtyFlag());
        EXPECT_GT(control->paints, 0);
    }
    EXPECT_GT(rounds, 0);
}

TEST_F(ControlThreadsTest, AWorkerDisablesTheFocusOwnerAndTheWindowsThreadMovesTheFocus) {
    YControl* window = MakeWindow(50, 20);
    auto* a = new SolidControl(window, "a");
    auto* b = new SolidControl(window, "b");
    for (SolidControl* stop : {a, b}) {
        stop->SetSize(10, 10);
        stop->showFocus = true;
    }
    b->SetPosition(20, 0);
    a->SetFocus();
    std::thread([&] { a->SetEnabled(false); }).join();
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_TRUE(a->DirtyFlag());
    EXPECT_EQ(window->FocusControl(), a);  // not moved from the worker
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(window->FocusControl(), b);
}

TEST_F(ControlThreadsTest, AWorkersTimerTicksOnTheWorker) {
    std::atomic<bool> ready{false};
    std::atomic<bool> advanced{false};
    std::thread::id tickThread;
    int32_t ticks = 0;
    std::thread worker([&] {
        struct Counter : YEventReceiver {
            void On(YEventArgs24&) {
                ++*ticks;
                *where = std::this_thread::get_id();
            }
            int32_t* ticks;
            std::thread::id* where;
        } counter;
        counter.ticks = &ticks;
        counter.where = &tickThread;
        {
            YTimer timer;
            EXPECT_NE(YTimer::SharedWindowOfThisThread(), 0u);
            timer.TimerEvent.Connect(&counter, &Counter::On);
            timer.Start(50);
            // Set only after Start, so the 50 added to the clock count from a running timer and
            // make one tick due.
            ready = true;
            while (!advanced) std::this_thread::yield();
            while (system->PumpMessages() > 0) {
            }
        }
        system->EndThisThread();
    });
    while (!ready) std::this_thread::yield();
    EXPECT_EQ(YTimer::SharedWindowOfThisThread(), 0u);  // the worker's window is its own
    headless->AdvanceClock(50);
    advanced = true;
    // Taken before the join, which resets the thread object's id.
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(tickThread, workerId);
}

}  // namespace
