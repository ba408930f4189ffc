#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/lock.h"
#include "core/threads/thread.h"
#include "core/base/ystring.h"
#include "platform/spin_wait.h"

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

    int32_t GetState() const { return state_.load(std::memory_order_acquire) & kStateMask; }
    /// Messages of the faults of Run, one per line. Read it while the task is idle.
    const YString& Errors() const { return errors_; }
    void ClearErrors() { errors_ = YString(); }

private:
    friend class YTaskScheduler;
    void SetState(int32_t state);
    // Beside the state in state_: somebody sleeps in WaitDone, so the run's end wakes it. Only a
    // queued or running task carries it; it goes when the task becomes idle.
    static constexpr int32_t kWaitedFor = 4;
    static constexpr int32_t kStateMask = 3;
    // From `from` to `to`, the mark kept unless the task becomes idle; false (nothing changed)
    // when the state is not `from`. `before` receives the state word it replaced.
    bool ChangeState(int32_t from, int32_t to, int32_t* before = nullptr);

    YTask* prev_ = nullptr;  // links in a level's list, under the scheduler's lock
    YTask* next_ = nullptr;
    std::atomic<YTask*> incomingNext_{nullptr};  // the next newer task in a level's incoming queue
    std::atomic<int32_t> cancelled_{0};
    mutable std::atomic<int32_t> state_{kIdle};  // WaitDone marks it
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

    /// Queues an idle task at the level; true when queued. A sleeping worker is woken only when
    /// no other is waking already. A queued task is
    /// left alone (false). A running task is queued again after its current run when chain is
    /// set (true), else left alone (false). Throws YException "Index out of range." (code 0)
    /// for a level outside 0 to 4, and "Next task already set." when chaining a running task
    /// that already has another successor.
    bool AddTask(YTask* task, int32_t level, bool chain = false);

    /// Unlinks the first ready task (highest level first) for the worker, marks it running and
    /// makes it the worker's current task; null when none is ready. The workers take their
    /// tasks in batches instead; this is for callers that drive the scheduler themselves.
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

    /// Tasks now waiting in a level's list. Tasks a worker has taken in a batch are still queued
    /// but no longer counted.
    int32_t QueuedCount(int32_t level);

    /// The window system installs the reader of its "UsePerformanceCores" setting here; until
    /// then the setting reads as on, as it does when the settings file does not name it.
    static void SetUsePerformanceCoresSetting(bool (*reader)());

private:
    friend class YTask;
    friend class YTaskWorker;
    struct Level {
        YTask* head = nullptr;
        YTask* tail = nullptr;
        int32_t count = 0;
    };
    // Tasks a worker took under one hold of the lock; still queued until it starts each of them.
    struct Batch {
        static constexpr int32_t kCapacity = 32;
        YTask* tasks[kCapacity];
        int32_t levels[kCapacity];
        int32_t count = 0;
    };

    // Queues an idle task, or with chain marks a running one to be queued again when its run
    // ends; wake is set when a sleeper is to be released.
    bool AddTaskLocked(YTask* task, int32_t level, bool chain, bool& wake);
    // A running task reads queued from here on and its worker links it when the run ends; false
    // when the run has ended meanwhile.
    static bool MarkRunningForRerun(YTask* task, int32_t level);
    // Queues a task that has just become queued; true when a sleeper is to be released.
    bool QueueLocked(YTask* task, int32_t level);
    // Queues a newly queued task without the lock, and wakes a sleeper when one asks.
    void Push(YTask* task, int32_t level);
    // Appends the task to its level's incoming queue; any thread, no lock.
    void PushIncoming(YTask* task, int32_t level);
    // Takes the oldest task of a level's incoming queue; null when it is empty or its oldest
    // task is still being linked by its adder.
    YTask* PopIncomingLocked(int32_t level);
    bool IncomingEmptyLocked(int32_t level) const;
    // Clears the level's bit when its incoming queue is empty.
    void NoteIncomingLocked(int32_t level);
    // Moves every incoming task to the tail of its level's list, oldest first.
    void DrainIncomingLocked();
    // Tasks in the lists and (as counted by their adders) in the incoming queues.
    int32_t BacklogLocked() const;
    void UpdateWakeWantedLocked();
    void LinkLocked(YTask* task, int32_t level);
    void LinkFrontLocked(YTask* task, int32_t level);
    void UnlinkLocked(YTask* task, int32_t level);
    // Whether a worker should be woken for a newly queued task: one is asleep and none is on
    // its way up already. Counts the wake as sent.
    bool WakeOneLocked();
    // Fills the batch with the oldest ready tasks, highest level first; its size follows the
    // backlog, so that the workers share a short queue and take a long one in few locks.
    void TakeBatchLocked(Batch& batch);
    bool AnyIncomingLocked() const;
    // Returns the tasks from `from` on to the fronts of their lists, in their order.
    void PutBack(Batch& batch, int32_t from);
    // Whether a task above the level waits, as far as a look without the lock can tell.
    bool HigherLevelQueued(int32_t level) const {
        const uint32_t levels = queuedLevels_.load(std::memory_order_relaxed) |
                                incomingLevels_.load(std::memory_order_relaxed);
        return (levels >> (level + 1)) != 0;
    }
    // The worker loop of one worker.
    void Serve(YTaskWorker& worker);

    // Each group on its own cache lines: a level's incoming tail changes with every task queued
    // at it, the lock and the lists with every batch taken, the flags below rarely (they are read
    // for every task).
    // Adders append newly queued tasks to their level's incoming queue without the lock: a swap of
    // its tail, then a link from the task before. Workers take them from the head in order.
    struct alignas(64) IncomingTail {
        std::atomic<YTask*> task{nullptr};  // the newest task, or the level's stub
        std::atomic<uint32_t> pushed{0};    // tasks appended so far
    };
    IncomingTail incomingTails_[kLevels];

    alignas(64) std::atomic<uint32_t> incomingLevels_{0};  // bit n: a task of level n may be in its
                                                           // incoming queue (set for every task that is)
    std::atomic<uint32_t> queuedLevels_{0};                // bit n: level n's list is not empty; set under lock_
    std::atomic<bool> wakeWanted_{false};                  // a worker sleeps and none is on its way up

    // Under lock_:
    alignas(64) veltrane::platform::AdaptiveMutex lock_;  // held briefly by every worker in turn
    Level levels_[kLevels];
    YTask* incomingHeads_[kLevels];  // the oldest incoming task, or the stub before it
    uint32_t incomingTaken_[kLevels] = {};
    int32_t queuedTotal_ = 0;  // tasks in all lists
    int32_t sleepers_ = 0;     // asleep on signal_ (or about to be), no release meant for them
    int32_t waking_ = 0;       // releases sent whose workers have not looked yet
    bool polling_ = false;     // a worker looks now and then for tasks not ready yet
    int32_t workerTotal_ = 0;  // for the batch size

    alignas(64) YCountingSemaphore signal_;  // one release per sleeping worker that is to wake
    // The placeholder each incoming queue links its newest task to before it hands that task out,
    // so that its tail always names a task; it never runs.
    struct IncomingStub final : YTask {
        void Run(YTaskScheduler&, YTaskWorker&) override {}
    };
    IncomingStub stubs_[kLevels];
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
