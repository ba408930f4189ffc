#include "core/threads/task_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/base/exception.h"
#include "platform/thread_control.h"

using namespace veltrane;

namespace {

// A task that runs a function; its runs are counted.
class FunctionTask : public YTask {
public:
    explicit FunctionTask(std::function<void()> work = {}) : work_(std::move(work)) {}
    void Run(YTaskScheduler&, YTaskWorker&) override {
        ++runs;
        if (work_) work_();
    }
    bool IsReady() override { return ready.load(); }
    std::atomic<int> runs{0};
    std::atomic<bool> ready{true};

private:
    std::function<void()> work_;
};

// Holds the only worker of a scheduler until released, so that tasks pile up behind it.
class Blocker {
public:
    explicit Blocker(YTaskScheduler& scheduler)
        : task_([this] {
              while (!released_.load()) std::this_thread::yield();
          }) {
        scheduler.AddTask(&task_, 4);
        while (task_.GetState() != YTask::kRunning) std::this_thread::yield();
    }
    ~Blocker() { Release(); }
    void Release() {
        released_ = true;
        task_.WaitDone();
    }

private:
    std::atomic<bool> released_{false};
    FunctionTask task_;
};

std::string Text(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
    return out;
}

TEST(TaskSchedulerTest, HigherLevelsFirstAndOldestFirstWithinALevel) {
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, 1);
    std::mutex mutex;
    std::string order;
    auto note = [&](char name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            order.push_back(name);
        };
    };
    FunctionTask a(note('a')), b(note('b')), c(note('c')), d(note('d')), e(note('e'));
    FunctionTask notReady(note('n'));
    notReady.ready = false;
    {
        Blocker blocker(scheduler);
        EXPECT_TRUE(scheduler.AddTask(&a, 0));
        EXPECT_FALSE(scheduler.AddTask(&a, 3));  // already queued: left alone
        EXPECT_TRUE(scheduler.AddTask(&notReady, 4));
        EXPECT_TRUE(scheduler.AddTask(&b, 4));
        EXPECT_TRUE(scheduler.AddTask(&c, 0));
        EXPECT_TRUE(scheduler.AddTask(&d, 4));
        EXPECT_TRUE(scheduler.AddTask(&e, 2));
        EXPECT_EQ(scheduler.QueuedCount(0), 2);
        EXPECT_EQ(scheduler.QueuedCount(4), 3);
    }
    for (FunctionTask* t : {&a, &b, &c, &d, &e}) t->WaitDone();
    EXPECT_EQ(order, "bdeac");  // the task that was not ready was passed over
    EXPECT_EQ(notReady.GetState(), YTask::kQueued);
    notReady.ready = true;  // the workers keep looking and find it now
    notReady.WaitDone();
    EXPECT_EQ(order, "bdeacn");
    EXPECT_EQ(a.runs.load(), 1);
}

TEST(TaskSchedulerTest, SuccessorsCancellationAndRerun) {
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, 1);
    FunctionTask first, second, third, cancelled, dropped;

    first.SetNext(&second);
    first.SetNext(&second);  // the same successor again is accepted
    try {
        first.SetNext(&third);
        ADD_FAILURE() << "a second successor was accepted";
    } catch (const YException& e) {
        EXPECT_EQ(Text(e.Message()), "Next task already set.");
        EXPECT_EQ(e.Code(), 0);
    }
    scheduler.AddTask(&first, 1);
    first.WaitDone();
    second.WaitDone();
    EXPECT_EQ(second.runs.load(), 1);

    cancelled.SetNext(&dropped);
    {
        Blocker blocker(scheduler);
        scheduler.AddTask(&cancelled, 1);
        cancelled.Cancel();
    }
    cancelled.WaitDone();
    EXPECT_EQ(cancelled.runs.load(), 0);
    EXPECT_EQ(dropped.GetState(), YTask::kIdle);
    EXPECT_EQ(dropped.runs.load(), 0);
    EXPECT_TRUE(scheduler.AddTask(&cancelled, 1));  // queuing clears the cancellation
    cancelled.WaitDone();
    EXPECT_EQ(cancelled.runs.load(), 1);

    // A running task added again with chain runs once more after its current run.
    std::atomic<bool> go{false};
    FunctionTask again([&] {
        while (!go.load()) std::this_thread::yield();
    });
    scheduler.AddTask(&again, 2);
    while (again.GetState() != YTask::kRunning) std::this_thread::yield();
    EXPECT_FALSE(scheduler.AddTask(&again, 2));  // without chain: left alone
    EXPECT_TRUE(scheduler.AddTask(&again, 2, true));
    go = true;
    again.WaitDone();
    EXPECT_EQ(again.runs.load(), 2);

    EXPECT_THROW(scheduler.AddTask(&third, 5), YException);
    EXPECT_THROW(scheduler.AddTask(&third, -1), YException);
}

YString g_lastSchedulerReport;
void KeepSchedulerReport(const YString& text) { g_lastSchedulerReport = text; }

TEST(TaskSchedulerTest, FaultsInsideTasksAreKeptAndWorkersLiveOn) {
    SetErrorReportHook(&KeepSchedulerReport);
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, 1);
    int calls = 0;
    FunctionTask framework([&] { throw YException(YString::FromLatin1("failure " + std::to_string(++calls)), 0); });
    FunctionTask other([] { throw std::runtime_error("not ours"); });
    FunctionTask unknown([] { throw 42; });
    FunctionTask after;

    for (int i = 0; i < 2; ++i) {
        scheduler.AddTask(&framework, 2);
        framework.WaitDone();
    }
    EXPECT_EQ(Text(framework.Errors()), "failure 1\nfailure 2");

    for (FunctionTask* task : {&other, &unknown}) {
        g_lastSchedulerReport = YString();
        scheduler.AddTask(task, 2);
        task->WaitDone();
        EXPECT_EQ(Text(task->Errors()), "SYSTEM EXCEPTION! YTask::Execute");
        EXPECT_EQ(Text(g_lastSchedulerReport), "SYSTEM EXCEPTION! YTask::Execute");
    }
    scheduler.AddTask(&after, 2);  // the one worker is still there
    after.WaitDone();
    EXPECT_EQ(after.runs.load(), 1);
    EXPECT_TRUE(after.Errors().IsEmpty());
    SetErrorReportHook(nullptr);
}

TEST(TaskSchedulerTest, WorkerCountAndManyTasksFromManyThreads) {
    YTaskScheduler scheduler;
    int32_t expected = static_cast<int32_t>(std::max(8u, veltrane::platform::HardwareThreadCount()));
    scheduler.SetWorkerCount(false, -1);
    EXPECT_EQ(scheduler.WorkerCount(), expected);
    scheduler.SetWorkerCount(false, -1);  // the same number: nothing changes
    EXPECT_EQ(scheduler.WorkerCount(), expected);
    scheduler.SetWorkerPriority(4);  // above normal; refused quietly without privileges
    EXPECT_EQ(scheduler.WorkerPriority(), 4);

    // Tasks added from several threads and from inside running tasks all run once.
    constexpr int kPerThread = 500;
    std::atomic<int> total{0};
    std::vector<std::unique_ptr<FunctionTask>> children(4 * kPerThread);
    std::vector<std::unique_ptr<FunctionTask>> parents(4 * kPerThread);
    for (int i = 0; i < 4 * kPerThread; ++i) {
        children[i] = std::make_unique<FunctionTask>([&] { ++total; });
        parents[i] = std::make_unique<FunctionTask>([&, i] {
            ++total;
            scheduler.AddTask(children[i].get(), i % 5);
        });
    }
    std::vector<std::thread> adders;
    for (int t = 0; t < 4; ++t) {
        adders.emplace_back([&, t] {
            for (int i = t * kPerThread; i < (t + 1) * kPerThread; ++i) scheduler.AddTask(parents[i].get(), i % 5);
        });
    }
    for (std::thread& adder : adders) adder.join();
    for (auto& task : parents) task->WaitDone();
    for (auto& task : children) task->WaitDone();
    EXPECT_EQ(total.load(), 8 * kPerThread);

    scheduler.SetWorkerCount(false, 2);
    EXPECT_EQ(scheduler.WorkerCount(), 2);
    FunctionTask last;
    scheduler.AddTask(&last, 0);
    last.WaitDone();
    EXPECT_EQ(last.runs.load(), 1);
}

TEST(TaskSchedulerTest, EachAddersTasksRunInItsOrderWhileTheQueueEmptiesAndRefills) {
    // One worker runs the tasks in the order it takes them; three adders queue theirs in bursts,
    // so the level's queue runs dry between them and again while they append.
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, 1);
    constexpr int kAdders = 3, kPerAdder = 3000;
    std::vector<int> ran;  // only the worker writes it
    std::vector<std::unique_ptr<FunctionTask>> tasks(kAdders * kPerAdder);
    for (int i = 0; i < kAdders * kPerAdder; ++i)
        tasks[i] = std::make_unique<FunctionTask>([&ran, i] { ran.push_back(i); });
    std::vector<std::thread> adders;
    for (int t = 0; t < kAdders; ++t) {
        adders.emplace_back([&, t] {
            for (int i = 0; i < kPerAdder; ++i) {
                scheduler.AddTask(tasks[t * kPerAdder + i].get(), 1);
                if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::microseconds(100 * (t + 1)));
            }
        });
    }
    for (std::thread& adder : adders) adder.join();
    for (auto& task : tasks) task->WaitDone();
    ASSERT_EQ(ran.size(), tasks.size());
    std::vector<int> last(kAdders, -1);
    for (int i : ran) {
        EXPECT_GT(i % kPerAdder, last[i / kPerAdder]) << "adder " << i / kPerAdder;
        last[i / kPerAdder] = i % kPerAdder;
    }
}

TEST(TaskSchedulerTest, SchedulerWithoutWorkersLeavesItsTasksToTheirOwners) {
    FunctionTask queued;
    {
        YTaskScheduler scheduler;
        scheduler.AddTask(&queued, 3);
        EXPECT_EQ(queued.GetState(), YTask::kQueued);
    }
    EXPECT_EQ(queued.GetState(), YTask::kIdle);  // unlinked, not run, not deleted
    EXPECT_EQ(queued.runs.load(), 0);
    queued.WaitDone();
    EXPECT_FALSE(queued.GetDebugName().IsEmpty());
}

}  // namespace

namespace {

TEST(TaskSchedulerTest, HigherLevelQueuedDuringABatchGoesBeforeTheRestOfIt) {
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, 1);
    std::mutex mutex;
    std::string order;
    auto note = [&](char name) {
        std::lock_guard lock(mutex);
        order.push_back(name);
    };
    FunctionTask urgent([&] { note('U'); });
    std::vector<std::unique_ptr<FunctionTask>> low;
    for (int i = 0; i < 8; ++i) {
        low.push_back(std::make_unique<FunctionTask>([&, i] {
            note(static_cast<char>('0' + i));
            if (i == 0) scheduler.AddTask(&urgent, 4);
        }));
    }
    {
        Blocker blocker(scheduler);  // the eight pile up, so the worker takes them together
        for (auto& task : low) scheduler.AddTask(task.get(), 0);
    }
    for (auto& task : low) task->WaitDone();
    urgent.WaitDone();
    EXPECT_EQ(order, "0U1234567");
}

// Runs until its worker is asked to stop.
class UntilStopTask : public YTask {
public:
    void Run(YTaskScheduler&, YTaskWorker& worker) override {
        ++runs;
        while (worker.StopCount() <= 0) std::this_thread::yield();
    }
    std::atomic<int> runs{0};
};

TEST(TaskSchedulerTest, AReadyTaskIsTakenWhileTasksBeforeItAreNotReady) {
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, 1);
    FunctionTask waiting[3], ready;
    for (FunctionTask& task : waiting) {
        task.ready = false;
        scheduler.AddTask(&task, 0);
    }
    // The worker has looked at the three by now, or looks at all four together.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    scheduler.AddTask(&ready, 0);
    for (int n = 0; ready.runs.load() == 0; ++n) {
        ASSERT_LT(n, 2000) << "the ready task was not taken";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ready.WaitDone();
    for (FunctionTask& task : waiting) {
        EXPECT_EQ(task.runs.load(), 0);
        task.ready = true;
    }
    for (FunctionTask& task : waiting) task.WaitDone();
}

TEST(TaskSchedulerTest, StoppingHandsTasksNotStartedBackToTheLists) {
    UntilStopTask first;
    std::vector<std::unique_ptr<FunctionTask>> rest;
    for (int i = 0; i < 4; ++i) rest.push_back(std::make_unique<FunctionTask>());
    {
        YTaskScheduler scheduler;
        scheduler.SetWorkerCount(false, 1);
        {
            Blocker blocker(scheduler);  // the five pile up, so the worker takes them together
            scheduler.AddTask(&first, 1);
            for (auto& task : rest) scheduler.AddTask(task.get(), 1);
        }
        while (first.GetState() != YTask::kRunning) std::this_thread::yield();
        scheduler.StopWorkers();
        EXPECT_EQ(first.runs.load(), 1);
        EXPECT_EQ(first.GetState(), YTask::kIdle);
        EXPECT_EQ(scheduler.QueuedCount(1), 4);  // back in the list
        for (auto& task : rest) EXPECT_EQ(task->GetState(), YTask::kQueued);
    }
    for (auto& task : rest) {
        EXPECT_EQ(task->GetState(), YTask::kIdle);
        EXPECT_EQ(task->runs.load(), 0);
    }
}

TEST(TaskSchedulerTest, ChainingATaskAsItsRunEndsRunsItAgain) {
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, 2);
    FunctionTask task;
    for (int i = 0; i < 3000; ++i) {
        const int before = task.runs.load();
        ASSERT_TRUE(scheduler.AddTask(&task, 2));
        // Queued: refused; running: chained; idle again: queued. Either of the last two gives
        // one more run.
        while (!scheduler.AddTask(&task, 2, true)) {
        }
        for (int n = 0; task.runs.load() < before + 2; ++n) {
            ASSERT_LT(n, 1000) << "a chained run was lost after " << i << " rounds";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        task.WaitDone();
        ASSERT_EQ(task.runs.load(), before + 2);
    }
}

// A waiter that sleeps (the run outlasts its spins) is woken when the task is idle, and only
// then: after a plain run, a run that queues the task as its own successor, and a run during
// which the task is added again with chain. Several waiters at once; the state reads plainly.
// Each round's first run holds until the waiters are waiting, so that a test thread descheduled
// for longer than a run still finds the task where the round needs it.
TEST(TaskSchedulerTest, SleepingWaitersWakeWhenTheTaskIsIdleWhicheverWayItsRunEnds) {
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, 2);
    std::atomic<bool> chainOnce{false}, hold{false}, started{false};
    FunctionTask* self = nullptr;
    FunctionTask task([&] {
        started = true;
        while (hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (chainOnce.exchange(false)) self->SetNext(self);
    });
    self = &task;
    for (int round = 0; round < 3; ++round) {
        const int before = task.runs.load();
        const int expected = round == 0 ? 1 : 2;
        chainOnce = round == 1;
        hold = true;
        started = false;
        ASSERT_TRUE(scheduler.AddTask(&task, 2));
        if (round == 2) {
            while (!started.load()) std::this_thread::yield();
            EXPECT_EQ(task.GetState(), YTask::kRunning);
            ASSERT_TRUE(scheduler.AddTask(&task, 2, true));
        }
        EXPECT_TRUE(task.GetState() == YTask::kQueued || task.GetState() == YTask::kRunning);
        std::atomic<int> woken{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                task.WaitDone();
                if (task.runs.load() == before + expected) ++woken;
            });
        // Long enough for the waiters to spin out and sleep; then the run may end.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        hold = false;
        task.WaitDone();
        for (std::thread& waiter : waiters) waiter.join();
        EXPECT_EQ(task.runs.load(), before + expected) << "round " << round;
        EXPECT_EQ(woken.load(), 3) << "round " << round;
        EXPECT_EQ(task.GetState(), YTask::kIdle);
    }
}

}  // namespace
