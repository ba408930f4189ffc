/*
 * Runs windows, modal loops and timers on several threads at once over one window system. Each
 * thread handles the messages of the windows it made, and other threads reach them only by ending
 * a loop, injecting events or destroying a window. Promises and latches fix the order of steps, so
 * no test depends on sleeping.
 */
#include "gui/window/window_system.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <thread>

#include "tests/gui/window/window_test_client.h"

using namespace veltrane;

namespace {

using windowtest::HeadlessFixture;
using windowtest::RecordingClient;
using windowtest::WindowId;

class WindowThreadsTest : public ::testing::Test, public HeadlessFixture {};

TEST_F(WindowThreadsTest, ModalLoopsOnTwoThreadsEndInEitherOrder) {
    for (bool firstEndsFirst : {true, false}) {
        // Both loops must be running before either is ended, because ending a loop that has not
        // started does nothing.
        std::latch running(2);
        system->SetModalRunHook([&](WindowId) { running.count_down(); });
        std::promise<WindowId> windows[2];
        int32_t results[2] = {-1, -1};
        std::thread loops[2];
        for (int i = 0; i < 2; ++i) {
            loops[i] = std::thread([&, i] {
                RecordingClient client;
                WindowId window = Create(client);
                windows[i].set_value(window);
                results[i] = system->RunModalLoop(window);
                system->DestroyNativeWindow(window);
            });
        }
        WindowId ids[2] = {windows[0].get_future().get(), windows[1].get_future().get()};
        running.wait();
        int first = firstEndsFirst ? 0 : 1;
        // Each window gets 10 plus its own index in either order: with first = 1 this sends 11 to
        // window 1, and the call below sends 11 - 1 = 10 to window 0.
        EXPECT_TRUE(system->EndModalLoop(ids[first], 10 + first));
        // Joining here, before the other loop is ended, proves that one loop can finish while the
        // other still runs.
        loops[first].join();
        EXPECT_TRUE(system->EndModalLoop(ids[1 - first], 11 - first));
        loops[1 - first].join();
        EXPECT_EQ(results[0], 10);
        EXPECT_EQ(results[1], 11);
    }
    EXPECT_TRUE(headless->Windows().empty());
}

TEST_F(WindowThreadsTest, WorkerWindowRunsWhileTheGuiThreadWaitsInANestedLoop) {
    RecordingClient guiClient, workerClient;
    WindowId gui = Create(guiClient);
    std::promise<WindowId> workerWindow;
    std::promise<void> guiWaiting;
    auto guiWaitingFuture = guiWaiting.get_future();
    std::thread worker([&] {
        WindowId window = Create(workerClient);
        workerClient.onInput = [&](InputEvent&) {
            // The GUI thread still sits in its loop with two levels of the lock it gave back.
            system->EndModalLoop(gui, 3);
            system->EndModalLoop(window, 4);
        };
        workerWindow.set_value(window);
        // The worker must not start until the GUI thread is in its loop, or the handler would find
        // no loop to end for that window.
        guiWaitingFuture.wait();
        headless->Inject(HeadlessFixture::Input(window, InputEvent::kLeftDown));
        EXPECT_EQ(system->RunModalLoop(window), 4);
        system->DestroyNativeWindow(window);
    });
    workerWindow.get_future().wait();
    system->SetModalRunHook([&](WindowId running) {
        // The hook runs for the worker's loop too, and setting the promise a second time would
        // throw.
        if (running == gui) guiWaiting.set_value();
    });
    // If the loop kept either level, the worker's handler could not take the lock and both threads
    // would wait for ever.
    guiLock.Lock();
    guiLock.Lock();
    EXPECT_EQ(system->RunModalLoop(gui), 3);
    EXPECT_EQ(guiLock.DepthOfThisThread(), 2);
    guiLock.Unlock();
    guiLock.Unlock();
    worker.join();
    EXPECT_EQ(workerClient.InputCount(), 1u);
}

TEST_F(WindowThreadsTest, DestroyFromAnotherThreadUnlinksAtOnceAndTheOwnerDestroys) {
    // At the owner's next pump.
    std::promise<WindowId> created;
    std::promise<void> destroyed;
    std::thread owner([&] {
        RecordingClient client;
        WindowId window = Create(client);
        created.set_value(window);
        destroyed.get_future().wait();
        // The window can no longer be found, but its native part may only be destroyed by the
        // thread that made it, so it is still listed.
        EXPECT_EQ(headless->Windows().size(), 1u);  // the native window waits for its owner
        system->PumpMessages();
        EXPECT_TRUE(headless->Windows().empty());
    });
    WindowId window = created.get_future().get();
    headless->Inject(HeadlessFixture::Input(window, InputEvent::kMove));
    system->DestroyNativeWindow(window);
    EXPECT_EQ(system->Find(window), nullptr);
    destroyed.set_value();
    owner.join();

    // While the owner waits in a loop for it: the loop ends and the owner destroys it.
    std::promise<WindowId> looping;
    std::latch running(1);
    system->SetModalRunHook([&](WindowId) { running.count_down(); });
    int32_t result = -1;
    std::thread waiter([&] {
        RecordingClient client;
        WindowId w = Create(client);
        looping.set_value(w);
        result = system->RunModalLoop(w);
        system->PumpMessages();
    });
    WindowId second = looping.get_future().get();
    // Without this wait the window could be gone before its loop starts, and the test would not
    // cover a running loop.
    running.wait();
    system->DestroyNativeWindow(second);
    waiter.join();
    // A loop that ends because its window was destroyed returns 0.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(headless->Windows().empty());

    // At the owner thread's end.
    std::promise<WindowId> made;
    std::promise<void> go;
    std::thread ending([&] {
        RecordingClient client;
        made.set_value(Create(client));
        // The thread never pumps again after this, so only its ending can destroy the native
        // window.
        go.get_future().wait();
    });
    // Comes before the thread is let go, so the destruction is already pending when the owner
    // ends.
    system->DestroyNativeWindow(made.get_future().get());
    go.set_value();
    ending.join();
    EXPECT_TRUE(headless->Windows().empty());
}

TEST_F(WindowThreadsTest, TimersFireOnTheLoopOfTheThreadThatSetThem) {
    std::promise<WindowId> ready;
    std::latch running(1);
    system->SetModalRunHook([&](WindowId) { running.count_down(); });
    std::thread::id firedOn;
    int ticks = 0;
    std::thread worker([&] {
        RecordingClient client;
        WindowId window = Create(client);
        system->SetTimer(window, 50, [&] {
            firedOn = std::this_thread::get_id();
            // The second tick ends the loop, so the loop's result of 1 also shows that both ticks
            // arrived.
            if (++ticks == 2) system->EndModalLoop(window, 1);
        });
        ready.set_value(window);
        EXPECT_EQ(system->RunModalLoop(window), 1);
        system->DestroyNativeWindow(window);
        EXPECT_EQ(firedOn, std::this_thread::get_id());
    });
    ready.get_future().wait();
    // The clock must not move before the loop runs.
    running.wait();
    for (int i = 0; i < 2; ++i) {
        // One period at a time: periods that pass without a tick being taken merge into one, and
        // the loop would then wait for a second tick that never comes.
        headless->AdvanceClock(50);
        // The loop has to have taken the tick before the clock moves again.
        while (true) {
            // Taken anew on each round, so the worker can get the lock between two looks at the
            // counter.
            ScopedLock hold(guiLock);
            if (ticks > i) break;
        }
    }
    worker.join();
    EXPECT_EQ(ticks, 2);
}

}  // namespace
