#include "core/threads/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/base/lock.h"
#include "platform/thread_control.h"

using namespace veltrane;

namespace {

class ThreadTest : public testing::Test {
protected:
    void SetUp() override { SetGlobalLockActive(true); }
    void TearDown() override {
        SetErrorReportHook(nullptr);
        SetGlobalLockActive(false);
    }
};

// Notes which threads raised an event and with which sender.
struct EventProbe : YEventReceiver {
    void OnEvent(YEventArgs& args) {
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
        senders.push_back(YEventArgs::GetSender(args));
        queues.push_back(args.queue);
    }
    int Count() {
        std::lock_guard lock(mutex);
        return static_cast<int>(threads.size());
    }
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<void*> senders;
    std::vector<YEventQueue*> queues;
};

// Runs the queue on this thread, as the frame tick does, until the probe has seen n events.
void RunQueueUntil(YEventQueue& queue, EventProbe& probe, int n) {
    while (probe.Count() < n) {
        queue.ExecutePending();
        std::this_thread::yield();
    }
}

TEST_F(ThreadTest, StartRaisesStartOnTheThreadAndPostsFinishToTheQueue) {
    YEventQueue queue;
    YThread thread;
    EventProbe started, finished;
    std::atomic<std::thread::id> bodyThread;
    thread.OnStart.Connect(&started, &EventProbe::OnEvent);
    thread.OnFinish.Connect(&finished, &EventProbe::OnEvent);
    thread.SetFinishQueue(&queue);
    thread.SetBody([&] {
        bodyThread = std::this_thread::get_id();
        return 7;
    });
    EXPECT_TRUE(thread.Wait(0));  // never started: at once
    EXPECT_EQ(thread.State(), YThread::kIdle);

    thread.Start();
    RunQueueUntil(queue, finished, 1);
    EXPECT_EQ(thread.State(), 7);
    EXPECT_EQ(started.threads[0], bodyThread.load());
    EXPECT_EQ(started.senders[0], &thread);
    EXPECT_EQ(started.queues[0], nullptr);
    EXPECT_EQ(finished.threads[0], std::this_thread::get_id());  // delivered by the queue run
    EXPECT_EQ(finished.senders[0], &thread);
    EXPECT_EQ(finished.queues[0], &queue);

    // The body ended but nobody joined it: Start joins first and runs it again.
    thread.Start();
    RunQueueUntil(queue, finished, 2);
    EXPECT_EQ(started.Count(), 2);
    EXPECT_EQ(thread.State(), 7);
}

// The usual end of a worker: its finish listener on the GUI thread deletes the thread object,
// whose finish event is the one being run.
struct Reaper : YEventReceiver {
    void OnFinish(YEventArgs& args) {
        delete static_cast<YThread*>(YEventArgs::GetSender(args));
        ++reaped;
    }
    int reaped = 0;
};

TEST_F(ThreadTest, FinishListenerDeletesItsThread) {
    YEventQueue queue;
    Reaper reaper;
    EventProbe after;
    auto* thread = new YThread;
    thread->OnFinish.Connect(&reaper, &Reaper::OnFinish);
    thread->OnFinish.Connect(&after, &EventProbe::OnEvent);  // gone with the thread
    thread->SetFinishQueue(&queue);
    thread->SetBody([] { return 0; });
    thread->Start();
    while (reaper.reaped == 0) {
        queue.ExecutePending();
        std::this_thread::yield();
    }
    EXPECT_EQ(after.Count(), 0);
    EXPECT_EQ(reaper.ConnectionCount(), 0);
}

TEST_F(ThreadTest, StopCounterAndTimedWaits) {
    YThread thread;
    std::atomic<int> runs{0};
    thread.SetBody([&] {
        ++runs;
        while (!thread.StopRequested()) std::this_thread::yield();
        return 3;
    });
    thread.RequestStop();  // before Start: Start resets the counter
    thread.Start();
    EXPECT_EQ(thread.StopCount(), 0);
    EXPECT_FALSE(thread.Wait(20));  // the time runs out; the thread is still there
    EXPECT_EQ(thread.State(), YThread::kRunning);
    // On a loaded machine the body may not have begun yet; a stop raised before it begins would
    // skip it (tested below), so stop only a body that runs.
    while (runs.load() == 0) std::this_thread::yield();
    thread.RequestStop();
    EXPECT_TRUE(thread.Wait(YThread::kWaitForever));
    EXPECT_EQ(runs.load(), 1);
    // Joined (idle) when the wait saw the end, or the exit code when the body had returned first.
    EXPECT_NE(thread.State(), YThread::kRunning);

    // A stop raised before the procedure runs ends it at once: no events, no body.
    YThread early;
    EventProbe started;
    early.OnStart.Connect(&started, &EventProbe::OnEvent);
    early.SetBody([] { return 5; });
    early.RequestStop();
    EXPECT_EQ(YThread::ThreadProc(&early), 0);
    EXPECT_EQ(started.Count(), 0);
    EXPECT_EQ(YThread::ThreadProc(nullptr), 0);
}

TEST_F(ThreadTest, TerminateStopsAndJoinsWithinItsBound) {
    YThread polite;
    polite.SetBody([&] {
        while (!polite.StopRequested()) std::this_thread::yield();
        return 0;
    });
    polite.Start();
    EXPECT_TRUE(polite.Terminate());
    EXPECT_EQ(polite.State(), YThread::kIdle);
    EXPECT_EQ(polite.StopCount(), 0);
    EXPECT_TRUE(polite.Terminate());  // not running: nothing to do

    // A body that ignores the stop request is left running rather than killed.
    std::atomic<bool> release{false}, inBody{false};
    YThread stubborn;
    stubborn.SetBody([&] {
        inBody = true;
        while (!release.load()) std::this_thread::yield();
        return 1;
    });
    stubborn.Start();
    while (!inBody.load()) std::this_thread::yield();
    EXPECT_FALSE(stubborn.Terminate(20));
    EXPECT_EQ(stubborn.State(), YThread::kRunning);
    release = true;
    EXPECT_TRUE(stubborn.Wait(YThread::kWaitForever));
}

// A thread whose AfterRun notes that it ran.
class FaultyThread : public YThread {
public:
    ~FaultyThread() override { Wait(kWaitForever); }
    void AfterRun() override { afterRun = true; }
    std::atomic<bool> afterRun{false};
};

YString g_lastReport;
void KeepReport(const YString& text) { g_lastReport = text; }

TEST_F(ThreadTest, FaultsOfTheBody) {
    {
        // A YException: exit code -1, AfterRun and the finish post still happen.
        YEventQueue queue;
        EventProbe finished;
        FaultyThread thread;
        thread.OnFinish.Connect(&finished, &EventProbe::OnEvent);
        thread.SetFinishQueue(&queue);
        thread.SetBody([]() -> int32_t { throw YException("body failed", YException::kGeneral); });
        thread.Start();
        RunQueueUntil(queue, finished, 1);
        EXPECT_EQ(thread.State(), -1);
        EXPECT_TRUE(thread.afterRun.load());
    }
    {
        // Any other fault is reported and ends the procedure where it was thrown.
        SetErrorReportHook(&KeepReport);
        YEventQueue queue;
        EventProbe finished;
        FaultyThread thread;
        thread.OnFinish.Connect(&finished, &EventProbe::OnEvent);
        thread.SetFinishQueue(&queue);
        thread.SetBody([]() -> int32_t { throw std::runtime_error("boom"); });
        thread.Start();
        EXPECT_TRUE(thread.Wait(YThread::kWaitForever));
        EXPECT_TRUE(g_lastReport == YString("SYSTEM EXCEPTION! YThreadProc"));
        EXPECT_FALSE(thread.afterRun.load());
        queue.ExecutePending();
        EXPECT_EQ(finished.Count(), 0);
        EXPECT_EQ(thread.State(), YThread::kIdle);
    }
}

TEST_F(ThreadTest, PriorityBeforeStartHoldsTheCreatedThread) {
    YThread thread;
    std::atomic<int> runs{0};
    thread.SetBody([&] { return ++runs; });
    thread.SetPriority(2);  // lowering is always allowed
    EXPECT_EQ(thread.Priority(), 2);
    EXPECT_EQ(runs.load(), 0);  // created, held before its body
    EXPECT_EQ(thread.State(), YThread::kIdle);
    thread.SetPriority(5);  // a raise the system may refuse passes quietly
    EXPECT_EQ(thread.Priority(), 5);
    thread.Start();
    while (thread.State() == YThread::kRunning) std::this_thread::yield();
    EXPECT_EQ(runs.load(), 1);

    for (int32_t bad : {-1, 7}) {
        try {
            thread.SetPriority(bad);
            ADD_FAILURE() << bad;
        } catch (const YException& e) {
            EXPECT_TRUE(e.Message() == YString("Could not set thread priority.")) << bad;
        }
    }

    // Destroying a created thread that never started neither hangs nor runs its body.
    {
        YThread held;
        held.SetBody([&] { return ++runs; });
        held.SetPriority(3);
    }
    EXPECT_EQ(runs.load(), 1);
}

TEST_F(ThreadTest, PerformanceCoreMaskFollowsTheTopology) {
    YThread thread;
    thread.SetRestrictToPerformanceCores(true);
    thread.SetBody([] { return 0; });
    thread.Start();
    EXPECT_TRUE(thread.Terminate());
    veltrane::platform::ProcessorMaskResult detected = veltrane::platform::DetectMultithreadedCores();
    uint32_t expected = detected.mask != 0 ? detected.mask : 0xFFFFFFFFu;
    EXPECT_EQ(YThread::PerformanceCoreMask(), expected);
}

}  // namespace

namespace {

// The wait for the body's end returns as the body returns, with the body's code readable.
TEST_F(ThreadTest, WaitForEndKeepsTheExitCode) {
    YThread thread;
    EXPECT_TRUE(thread.WaitForEnd(0));  // never started
    std::atomic<bool> release{false};
    thread.SetBody([&] {
        while (!release.load()) std::this_thread::yield();
        return 7;
    });
    thread.Start();
    EXPECT_FALSE(thread.WaitForEnd(20));
    EXPECT_EQ(thread.State(), YThread::kRunning);
    release.store(true);
    EXPECT_TRUE(thread.WaitForEnd(YThread::kWaitForever));
    EXPECT_EQ(thread.State(), 7);
    EXPECT_TRUE(thread.WaitForEnd(0));
}

}  // namespace
