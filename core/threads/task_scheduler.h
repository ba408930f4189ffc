#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/lock.h"
#include "core/threads/thread.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {

class YTaskScheduler;
class YTaskWorker;

/// A unit of work for YTaskScheduler. The owner keeps the task alive until it is idle again
/// (WaitDone). A task is queued at most once at a time.
class YTask {
public:
    enum State : int32_t { kIdle = 0, kQueued = 1, kRunning = 2 };

    YTask() = default;
    virtual ~YTask() = default;
    YTask(const YTask&) = delete;
    YTask& operator=(const YTask&) = delete;

    /// The work; runs on a worker thread.
    virtual void Run(YTaskScheduler& scheduler, YTaskWorker& worker) = 0;
    /// Whether a worker may take the task now; called under the scheduler's lock, so it must
    /// not call the scheduler.
    virtual bool IsReady() { return true; }
    /// The task's address as upper-case hexadecimal text.
    virtual YString GetDebugName() const;

    /// One run: skipped when cancelled (the successor is dropped too). Whatever Run throws is
    /// caught: a YException's message becomes a line of Errors(), any other fault is reported to
    /// the error hook and noted there as "SYSTEM EXCEPTION! YTask::Execute". Then the successor
    /// is queued and the task becomes idle.
    void Execute(YTaskScheduler& scheduler, YTaskWorker& worker);

    /// Names the task to queue (at level 2) when this run ends. Setting the same task again is
    /// accepted; another one throws YException "Next task already set." (code 0). Any thread.
    void SetNext(YTask* next);
    /// Sets the level the successor is queued at.
    void SetNextPriority(int32_t level) { nextPriority_.store(level); }

    /// The next run is skipped; queuing clears it. Any thread.
    void Cancel() { cancelled_.store(1); }

    /// Returns when the task is idle; spins briefly (longer with keepSpinning), then sleeps.
    void WaitDone(bool keepSpinning = false) const;

    int32_t GetState() const { return state_.load(std::memory_order_acquire); }
    /// Messages of the faults of Run, one per line. Read it while the task is idle.
    const YString& Errors() const { return errors_; }
    void ClearErrors() { errors_ = YString(); }

private:
    friend class YTaskScheduler;
    void SetState(int32_t state);

    YTask* prev_ = nullptr;  // links in a level's list, under the scheduler's lock
    YTask* next_ = nullptr;
    std::atomic<int32_t> cancelled_{0};
    std::atomic<int32_t> state_{kIdle};
    std::atomic<YTask*> nextTask_{nullptr};
    std::atomic<int32_t> nextPriority_{2};
    YString errors_;
};

/// Runs tasks on a pool of worker threads. Tasks are queued at five levels, 0 (lowest) to 4
/// (highest); a worker takes the oldest ready task of the highest level that has one.
/// AddTask may be called from any thread, also from a running task; SetWorkerCount,
/// StopWorkers and SetWorkerPriority from one controlling thread at a time.
class YTaskScheduler {
public:
    static constexpr int32_t kLevels = 5;

    YTaskScheduler();
    /// Stops the workers. Tasks still queued are unlinked and left idle to their owners.
    ~YTaskScheduler();
    YTaskScheduler(const YTaskScheduler&) = delete;
    YTaskScheduler& operator=(const YTaskScheduler&) = delete;

    /// Queues an idle task at the level and wakes a worker; true when queued. A queued task is
    /// left alone (false). A running task is queued again after its current run when chain is
    /// set (true), else left alone (false). Throws YException "Index out of range." (code 0)
    /// for a level outside 0 to 4, and "Next task already set." when chaining a running task
    /// that already has another successor.
    bool AddTask(YTask* task, int32_t level, bool chain = false);

    /// Unlinks the first ready task (highest level first) for the worker; null when none is
    /// ready. Workers call it; it is public for callers that drive the scheduler themselves.
    YTask* TakeTask(YTaskWorker& worker);

    /// Replaces the workers by n new ones (n < 0: max(8, hardware threads)); nothing when there
    /// are n already. New workers are bound to the performance cores when the argument and the
    /// window system's "UsePerformanceCores" setting are both on.
    void SetWorkerCount(bool restrictToPerformanceCores, int32_t n);
    /// Asks every worker to stop, wakes and joins them (a running task is finished first).
    void StopWorkers();
    int32_t WorkerCount() const;

    /// The thread priority level of the workers (YThread::SetPriority); applied at once.
    void SetWorkerPriority(int32_t level);
    int32_t WorkerPriority() const { return workerPriority_; }

    /// Tasks now queued at a level.
    int32_t QueuedCount(int32_t level) const;

    /// The window system installs the reader of its "UsePerformanceCores" setting here; until
    /// then the setting reads as on, as it does when the settings file does not name it.
    static void SetUsePerformanceCoresSetting(bool (*reader)());

private:
    friend class YTask;
    friend class YTaskWorker;
    // Held for a few list operations at a time, so it spins briefly before it sleeps in the
    // kernel. Not recursive.
    class ListLock {
    public:
        void lock();
        void unlock() { mutex_.unlock(); }

    private:
        std::mutex mutex_;
    };
    struct Level {
        YTask* head = nullptr;
        YTask* tail = nullptr;
        int32_t count = 0;
    };

    bool AddTaskLocked(YTask* task, int32_t level, bool chain, bool& wake);
    void LinkLocked(YTask* task, int32_t level);
    void UnlinkLocked(YTask* task, int32_t level);

    Level levels_[kLevels];
    mutable ListLock lock_;      // the lists and the task links
    YCountingSemaphore signal_;  // one signal per task that may be waiting to be taken
    std::vector<std::unique_ptr<YTaskWorker>> workers_;
    int32_t workerPriority_ = 3;
};

/// A worker thread of a YTaskScheduler.
class YTaskWorker : public YThread {
public:
    explicit YTaskWorker(YTaskScheduler& scheduler) : scheduler_(scheduler) {}
    ~YTaskWorker() override;

    /// Waits for a signal, takes a task and runs it, until a stop is requested; returns 1.
    int32_t Run() override;

    YTaskScheduler& Scheduler() const { return scheduler_; }
    /// The task this worker runs now, or null.
    YTask* Current() const;

private:
    friend class YTaskScheduler;
    friend class YTask;
    YTaskScheduler& scheduler_;
    std::atomic<YTask*> current_{nullptr};
};

}  // namespace veltrane::inline core
