#include "core/threads/task_scheduler.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/base/exception.h"
#include "platform/spin_wait.h"
#include "platform/thread_control.h"

namespace veltrane::inline core {

namespace {

// How often a worker looks again at queued tasks that were not ready.
constexpr auto kReadyPollInterval = std::chrono::microseconds(200);

bool SettingOn() { return true; }
std::atomic<bool (*)()> g_usePerformanceCores{&SettingOn};

}  // namespace

// ---- YTask

YString YTask::GetDebugName() const {
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    return YString::FromLatin1(text);
}

void YTask::SetState(int32_t state) {
    state_.store(state, std::memory_order_release);
    state_.notify_all();
}

bool YTask::ChangeState(int32_t from, int32_t to, int32_t* before) {
    int32_t now = state_.load();
    while ((now & kStateMask) == from) {
        if (!state_.compare_exchange_weak(now, to == kIdle ? kIdle : (now & kWaitedFor) | to)) continue;
        if (before != nullptr) *before = now;
        return true;
    }
    return false;
}

void YTask::SetNext(YTask* next) {
    YTask* expected = nullptr;
    if (nextTask_.compare_exchange_strong(expected, next) || expected == next) {
        nextPriority_.store(2);
        return;
    }
    throw YException("Next task already set.", YException::kGeneral);
}

void YTask::Execute(YTaskScheduler& scheduler, YTaskWorker& worker) {
    if (cancelled_.load() != 0) {
        nextTask_.store(nullptr);
    } else {
        auto addError = [this](const YString& message) {
            if (!errors_.IsEmpty()) errors_.AppendChar(u'\n');
            errors_.Append(message);
        };
        // Anything else is reported by the guard and noted too, so the owner sees the run failed
        // and the worker lives on.
        bool finished = ExceptionGuard("YTask::Execute", [&] {
            try {
                Run(scheduler, worker);
            } catch (const YException& e) {
                addError(e.Message());
            }
        });
        if (!finished) addError(SystemExceptionText("YTask::Execute"));
    }
    bool wake = false;
    worker.current_.store(nullptr);
    if (nextTask_.load() != nullptr) {
        std::lock_guard lock(scheduler.lock_);
        if (YTask* next = nextTask_.exchange(nullptr)) {
            int32_t level = std::clamp(nextPriority_.load(), 0, YTaskScheduler::kLevels - 1);
            if (next == this) {
                // Its own successor: queued straight from running, so nobody waiting for it sees
                // it idle in between.
                cancelled_.store(0);
                ChangeState(kRunning, kQueued);  // already queued when added again with chain
                wake = scheduler.QueueLocked(this, level);
                if (wake) scheduler.signal_.Release();
                return;
            }
            scheduler.AddTaskLocked(next, level, true, wake);
        }
    }
    if (wake) scheduler.signal_.Release();
    // The owner may free the task once it reads idle: nothing of it is touched after this but
    // the wake-up of its waiters, and that only when one sleeps.
    int32_t before = 0;
    if (ChangeState(kRunning, kIdle, &before)) {
        if ((before & kWaitedFor) != 0) state_.notify_all();
        return;
    }
    // Added again with chain while it ran (it reads queued already): linked now.
    {
        std::lock_guard lock(scheduler.lock_);
        cancelled_.store(0);
        wake = scheduler.QueueLocked(this, std::clamp(nextPriority_.load(), 0, YTaskScheduler::kLevels - 1));
    }
    if (wake) scheduler.signal_.Release();
}

void YTask::WaitDone(bool keepSpinning) const {
    const int spins = keepSpinning ? 4096 : 256;
    for (int n = 0;; ++n) {
        int32_t state = state_.load(std::memory_order_acquire);
        if (state == kIdle) return;
        // Short waits stay in user mode; longer ones mark the task, so that its run's end wakes
        // them, and sleep until the state changes.
        if (n < spins) {
            veltrane::platform::CpuPause();
        } else if ((state & kWaitedFor) != 0 || state_.compare_exchange_strong(state, state | kWaitedFor)) {
            state_.wait(state | kWaitedFor, std::memory_order_acquire);
        }
    }
}

// ---- YTaskScheduler

void YTaskScheduler::SetUsePerformanceCoresSetting(bool (*reader)()) {
    g_usePerformanceCores.store(reader ? reader : &SettingOn);
}

YTaskScheduler::YTaskScheduler() = default;

YTaskScheduler::~YTaskScheduler() {
    StopWorkers();
    std::lock_guard lock(lock_);
    DrainIncomingLocked();
    for (int32_t level = 0; level < kLevels; ++level) {
        while (YTask* task = levels_[level].head) {
            UnlinkLocked(task, level);
            task->SetState(YTask::kIdle);  // nobody will run it; its waiters may go on
        }
    }
}

void YTaskScheduler::LinkLocked(YTask* task, int32_t level) {
    Level& list = levels_[level];
    task->prev_ = list.tail;
    task->next_ = nullptr;
    (list.tail ? list.tail->next_ : list.head) = task;
    list.tail = task;
    if (list.count++ == 0)
        queuedLevels_.store(queuedLevels_.load(std::memory_order_relaxed) | (1u << level), std::memory_order_relaxed);
    ++queuedTotal_;
}

void YTaskScheduler::LinkFrontLocked(YTask* task, int32_t level) {
    Level& list = levels_[level];
    task->prev_ = nullptr;
    task->next_ = list.head;
    (list.head ? list.head->prev_ : list.tail) = task;
    list.head = task;
    if (list.count++ == 0)
        queuedLevels_.store(queuedLevels_.load(std::memory_order_relaxed) | (1u << level), std::memory_order_relaxed);
    ++queuedTotal_;
}

void YTaskScheduler::UnlinkLocked(YTask* task, int32_t level) {
    Level& list = levels_[level];
    (task->prev_ ? task->prev_->next_ : list.head) = task->next_;
    (task->next_ ? task->next_->prev_ : list.tail) = task->prev_;
    task->prev_ = task->next_ = nullptr;
    if (--list.count == 0)
        queuedLevels_.store(queuedLevels_.load(std::memory_order_relaxed) & ~(1u << level), std::memory_order_relaxed);
    --queuedTotal_;
}

bool YTaskScheduler::WakeOneLocked() {
    if (sleepers_ == 0 || waking_ > 0) return false;
    --sleepers_;
    ++waking_;
    UpdateWakeWantedLocked();
    return true;
}

void YTaskScheduler::UpdateWakeWantedLocked() {
    const bool wanted = sleepers_ > 0 && waking_ == 0;
    if (wakeWanted_.load(std::memory_order_relaxed) != wanted) wakeWanted_.store(wanted);
}

void YTaskScheduler::DrainIncomingLocked() {
    if (incoming_.load(std::memory_order_relaxed) == nullptr) return;
    incomingLevels_.store(0);
    YTask* task = incoming_.exchange(nullptr);
    // The stack holds the newest first.
    YTask* oldest = nullptr;
    while (task) {
        YTask* next = task->next_;
        task->next_ = oldest;
        oldest = task;
        task = next;
    }
    while (oldest) {
        YTask* next = oldest->next_;
        LinkLocked(oldest, oldest->level_);
        oldest = next;
    }
}

void YTaskScheduler::DrainForTakeLocked() {
    if (incoming_.load(std::memory_order_relaxed) == nullptr) return;
    // Tasks on the stack are newer than the listed ones of their level: they may wait there while
    // the lists hold a batch for every worker and none of them is above the lowest listed level.
    // So the adders' stack stays in their caches under a long backlog.
    const uint32_t listed = queuedLevels_.load(std::memory_order_relaxed);
    if (listed != 0 && queuedTotal_ >= 2 * workerTotal_ && (incomingLevels_.load() >> (std::countr_zero(listed) + 1)) == 0)
        return;
    DrainIncomingLocked();
}

bool YTaskScheduler::QueueLocked(YTask* task, int32_t level) {
    DrainIncomingLocked();  // tasks queued before it stay before it
    LinkLocked(task, level);
    return WakeOneLocked();
}

bool YTaskScheduler::AddTaskLocked(YTask* task, int32_t level, bool chain, bool& wake) {
    for (;;) {
        int32_t state = YTask::kIdle;
        if (task->state_.compare_exchange_strong(state, YTask::kQueued)) {
            task->cancelled_.store(0);
            wake = QueueLocked(task, level) || wake;
            return true;
        }
        if ((state & YTask::kStateMask) == YTask::kQueued || !chain) return false;
        if (MarkRunningForRerun(task, level)) return true;
    }
}

bool YTaskScheduler::MarkRunningForRerun(YTask* task, int32_t level) {
    YTask* next = task->nextTask_.load();
    if (next != nullptr && next != task) throw YException("Next task already set.", YException::kGeneral);
    task->nextPriority_.store(level);
    return task->ChangeState(YTask::kRunning, YTask::kQueued);
}

void YTaskScheduler::Push(YTask* task, int32_t level) {
    task->cancelled_.store(0);
    task->level_ = level;
    task->prev_ = nullptr;
    YTask* head = incoming_.load(std::memory_order_relaxed);
    do task->next_ = head;
    while (!incoming_.compare_exchange_weak(head, task, std::memory_order_seq_cst, std::memory_order_relaxed));
    // The level's bit after the push, the drain clears the bits before it takes the stack: a task
    // left on the stack always has its bit set.
    const uint32_t bit = 1u << level;
    if ((incomingLevels_.load() & bit) == 0) incomingLevels_.fetch_or(bit);
    // Pairs with a worker that goes to sleep: it says so before it looks at the stack a last time.
    if (!wakeWanted_.load()) return;
    bool wake;
    {
        std::lock_guard lock(lock_);
        wake = WakeOneLocked();
    }
    if (wake) signal_.Release();
}

bool YTaskScheduler::AddTask(YTask* task, int32_t level, bool chain) {
    if (level < 0 || level >= kLevels) throw YException("Index out of range.", YException::kGeneral);
    for (;;) {
        int32_t state = YTask::kIdle;
        if (task->state_.compare_exchange_strong(state, YTask::kQueued)) {
            Push(task, level);
            return true;
        }
        if ((state & YTask::kStateMask) == YTask::kQueued || !chain) return false;
        if (MarkRunningForRerun(task, level)) return true;
    }
}

YTask* YTaskScheduler::TakeTask(YTaskWorker& worker) {
    std::lock_guard lock(lock_);
    DrainIncomingLocked();
    for (int32_t level = kLevels - 1; level >= 0; --level) {
        for (YTask* task = levels_[level].head; task; task = task->next_) {
            if (!task->IsReady()) continue;
            UnlinkLocked(task, level);
            worker.current_.store(task);
            task->ChangeState(YTask::kQueued, YTask::kRunning);
            return task;
        }
    }
    return nullptr;
}

void YTaskScheduler::TakeBatchLocked(Batch& batch) {
    batch.count = 0;
    if (queuedTotal_ == 0) return;
    const int32_t want = std::clamp(queuedTotal_ / std::max(1, workerTotal_), 1, Batch::kCapacity);
    for (int32_t level = kLevels - 1; level >= 0 && batch.count < want; --level) {
        for (YTask* task = levels_[level].head; task && batch.count < want;) {
            YTask* next = task->next_;
            if (task->IsReady()) {
                UnlinkLocked(task, level);
                batch.tasks[batch.count] = task;
                batch.levels[batch.count] = level;
                ++batch.count;
            }
            task = next;
        }
    }
}

void YTaskScheduler::PutBack(Batch& batch, int32_t from) {
    std::lock_guard lock(lock_);
    DrainIncomingLocked();
    for (int32_t i = batch.count - 1; i >= from; --i) LinkFrontLocked(batch.tasks[i], batch.levels[i]);
    batch.count = 0;
}

void YTaskScheduler::Serve(YTaskWorker& worker) {
    Batch batch;
    bool woken = false;   // the last release was meant for this worker
    bool polled = false;  // this worker was the one looking for tasks that are not ready
    while (worker.StopCount() <= 0) {
        bool sleep = false;
        int32_t wakes = 0;
        {
            std::lock_guard lock(lock_);
            if (woken) --waking_;
            if (polled) polling_ = false;
            woken = polled = false;
            UpdateWakeWantedLocked();
            DrainForTakeLocked();
            TakeBatchLocked(batch);
            if (batch.count == 0 && incoming_.load(std::memory_order_relaxed) != nullptr) {
                // The listed tasks are not ready: the stacked ones may be.
                DrainIncomingLocked();
                TakeBatchLocked(batch);
            }
            if (batch.count > 0) {
                // More is waiting: the next workers up are woken by this one, not by the adders, as
                // many as the backlog gives a batch each.
                const int32_t backlog = std::max(queuedTotal_, incoming_.load(std::memory_order_relaxed) ? 1 : 0);
                wakes = std::min(sleepers_, (backlog + batch.count - 1) / batch.count);
                sleepers_ -= wakes;
                waking_ += wakes;
                UpdateWakeWantedLocked();
            } else if (queuedTotal_ > 0 && !polling_) {
                polling_ = polled = true;
            } else {
                ++sleepers_;
                UpdateWakeWantedLocked();
                // Pairs with Push: a task pushed after this look finds the wish to be woken.
                if (incoming_.load() != nullptr) {
                    --sleepers_;
                    UpdateWakeWantedLocked();
                    continue;
                }
                sleep = true;
            }
        }
        for (; wakes > 0; --wakes) signal_.Release();
        if (sleep) {
            // Every release is meant for one sleeper (or asks every worker to stop).
            signal_.Wait(true);
            woken = true;
            continue;
        }
        if (polled) {
            std::this_thread::sleep_for(kReadyPollInterval);
            continue;
        }
        for (int32_t i = 0; i < batch.count; ++i) {
            // A task of a higher level queued meanwhile goes before the rest of the batch.
            if (worker.StopCount() > 0 || (i > 0 && HigherLevelQueued(batch.levels[i]))) {
                PutBack(batch, i);
                break;
            }
            YTask* task = batch.tasks[i];
            worker.current_.store(task);
            task->ChangeState(YTask::kQueued, YTask::kRunning);
            task->Execute(*this, worker);
        }
        batch.count = 0;
    }
}

void YTaskScheduler::SetWorkerCount(bool restrictToPerformanceCores, int32_t n) {
    if (n < 0) n = static_cast<int32_t>(std::max(8u, veltrane::platform::HardwareThreadCount()));
    if (n == static_cast<int32_t>(workers_.size())) return;
    StopWorkers();
    bool restrict = restrictToPerformanceCores && g_usePerformanceCores.load()();
    {
        std::lock_guard lock(lock_);
        workerTotal_ = n;
    }
    workers_.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        auto worker = std::make_unique<YTaskWorker>(*this);
        worker->SetRestrictToPerformanceCores(restrict);
        worker->Start();
        workers_.push_back(std::move(worker));
    }
    for (auto& worker : workers_) worker->SetPriority(workerPriority_);
}

void YTaskScheduler::StopWorkers() {
    for (auto& worker : workers_) worker->RequestStop();
    for (std::size_t i = 0; i < workers_.size(); ++i) signal_.Release();
    for (auto& worker : workers_) worker->Wait(YThread::kWaitForever);
    workers_.clear();
    // The releases nobody took are dropped, so that every later release wakes a sleeper.
    while (signal_.Wait(false)) {
    }
    std::lock_guard lock(lock_);
    sleepers_ = 0;
    waking_ = 0;
    polling_ = false;
    workerTotal_ = 0;
    UpdateWakeWantedLocked();
}

int32_t YTaskScheduler::WorkerCount() const { return static_cast<int32_t>(workers_.size()); }

void YTaskScheduler::SetWorkerPriority(int32_t level) {
    workerPriority_ = level;
    for (auto& worker : workers_) worker->SetPriority(level);
}

int32_t YTaskScheduler::QueuedCount(int32_t level) {
    std::lock_guard lock(lock_);
    DrainIncomingLocked();
    return levels_[level].count;
}

// ---- YTaskWorker

YTaskWorker::~YTaskWorker() {
    RequestStop();
    scheduler_.signal_.Release();
    Wait(kWaitForever);
}

YTask* YTaskWorker::Current() const { return current_.load(); }

int32_t YTaskWorker::Run() {
    while (StopCount() <= 0) ExceptionGuard("YTaskWorker::Run", [&] { scheduler_.Serve(*this); });
    return 1;
}

}  // namespace veltrane::inline core
