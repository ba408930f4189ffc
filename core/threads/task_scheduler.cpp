#include "core/threads/task_scheduler.h"

#include <algorithm>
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

YTaskScheduler::YTaskScheduler() {
    for (int32_t level = 0; level < kLevels; ++level) {
        incomingHeads_[level] = &stubs_[level];
        incomingTails_[level].task.store(&stubs_[level]);
    }
}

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

void YTaskScheduler::PushIncoming(YTask* task, int32_t level) {
    task->incomingNext_.store(nullptr, std::memory_order_relaxed);
    IncomingTail& tail = incomingTails_[level];
    tail.pushed.fetch_add(1, std::memory_order_relaxed);
    // Pairs with a worker that goes to sleep: it says so before it looks at the tails a last time.
    YTask* before = tail.task.exchange(task);
    before->incomingNext_.store(task, std::memory_order_release);
    // The level's bit after the push, a worker that finds the queue empty clears it and looks
    // again: a task in the queue always has its bit set.
    const uint32_t bit = 1u << level;
    if ((incomingLevels_.load() & bit) == 0) incomingLevels_.fetch_or(bit);
}

YTask* YTaskScheduler::PopIncomingLocked(int32_t level) {
    YTask* stub = &stubs_[level];
    YTask* head = incomingHeads_[level];
    YTask* next = head->incomingNext_.load(std::memory_order_acquire);
    if (head == stub) {
        if (next == nullptr) return nullptr;
        incomingHeads_[level] = head = next;
        next = next->incomingNext_.load(std::memory_order_acquire);
    }
    if (next == nullptr) {
        // The newest task goes once something follows it: the stub, unless an adder is already
        // appending another one (then its link is awaited).
        if (head != incomingTails_[level].task.load()) return nullptr;
        stub->incomingNext_.store(nullptr, std::memory_order_relaxed);
        incomingTails_[level].task.exchange(stub)->incomingNext_.store(stub, std::memory_order_release);
        next = head->incomingNext_.load(std::memory_order_acquire);
        if (next == nullptr) return nullptr;
    }
    incomingHeads_[level] = next;
    ++incomingTaken_[level];
    return head;
}

bool YTaskScheduler::IncomingEmptyLocked(int32_t level) const {
    YTask* head = incomingHeads_[level];
    return head == &stubs_[level] && head->incomingNext_.load() == nullptr && incomingTails_[level].task.load() == head;
}

void YTaskScheduler::NoteIncomingLocked(int32_t level) {
    const uint32_t bit = 1u << level;
    if ((incomingLevels_.load(std::memory_order_relaxed) & bit) == 0 || !IncomingEmptyLocked(level)) return;
    incomingLevels_.fetch_and(~bit);
    // Pairs with PushIncoming: a task appended before the bit went finds it cleared or is seen here.
    if (!IncomingEmptyLocked(level)) incomingLevels_.fetch_or(bit);
}

void YTaskScheduler::DrainIncomingLocked() {
    for (int32_t level = 0; level < kLevels; ++level) {
        while (YTask* task = PopIncomingLocked(level)) LinkLocked(task, level);
        NoteIncomingLocked(level);
    }
}

int32_t YTaskScheduler::BacklogLocked() const {
    int32_t backlog = queuedTotal_;
    for (int32_t level = 0; level < kLevels; ++level) {
        const uint32_t appended = incomingTails_[level].pushed.load(std::memory_order_relaxed);
        backlog += static_cast<int32_t>(appended - incomingTaken_[level]);
    }
    return backlog;
}

bool YTaskScheduler::QueueLocked(YTask* task, int32_t level) {
    PushIncoming(task, level);  // behind the tasks queued before it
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
    task->cancelled_.store(0, std::memory_order_relaxed);  // published by the append
    PushIncoming(task, level);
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
    const int32_t backlog = BacklogLocked();
    if (backlog <= 0) return;
    const int32_t want = std::clamp(backlog / std::max(1, workerTotal_), 1, Batch::kCapacity);
    const uint32_t incoming = incomingLevels_.load();
    auto add = [&batch](YTask* task, int32_t level) {
        batch.tasks[batch.count] = task;
        batch.levels[batch.count] = level;
        ++batch.count;
    };
    // A level's list holds tasks older than its incoming queue: handed back, or not ready.
    for (int32_t level = kLevels - 1; level >= 0 && batch.count < want; --level) {
        for (YTask* task = levels_[level].head; task && batch.count < want;) {
            YTask* next = task->next_;
            if (task->IsReady()) {
                UnlinkLocked(task, level);
                add(task, level);
            }
            task = next;
        }
        if ((incoming & (1u << level)) == 0) continue;
        while (batch.count < want) {
            YTask* task = PopIncomingLocked(level);
            if (task == nullptr) {
                NoteIncomingLocked(level);
                break;
            }
            if (task->IsReady()) add(task, level);
            else LinkLocked(task, level);
        }
    }
}

bool YTaskScheduler::AnyIncomingLocked() const {
    for (int32_t level = 0; level < kLevels; ++level)
        if (!IncomingEmptyLocked(level)) return true;
    return false;
}

void YTaskScheduler::PutBack(Batch& batch, int32_t from) {
    std::lock_guard lock(lock_);
    for (int32_t i = batch.count - 1; i >= from; --i) LinkFrontLocked(batch.tasks[i], batch.levels[i]);
    batch.count = 0;
}

void YTaskScheduler::Serve(YTaskWorker& worker) {
    Batch batch;
    bool woken = false;        // the last release was meant for this worker
    bool polled = false;       // this worker was the one looking for tasks that are not ready
    int32_t lookedInVain = 0;  // looks in a row that found a task arriving but took none
    while (worker.StopCount() <= 0) {
        bool sleep = false;
        bool arrived = false;  // a task came in after the look for a batch
        int32_t wakes = 0;
        {
            std::lock_guard lock(lock_);
            if (woken) --waking_;
            if (polled) polling_ = false;
            woken = polled = false;
            UpdateWakeWantedLocked();
            TakeBatchLocked(batch);
            if (batch.count > 0) {
                // More is waiting: the next workers up are woken by this one, not by the adders, as
                // many as the backlog gives a batch each.
                const int32_t backlog = BacklogLocked();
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
                if (AnyIncomingLocked()) {
                    --sleepers_;
                    UpdateWakeWantedLocked();
                    arrived = true;
                } else {
                    sleep = true;
                }
            }
        }
        if (arrived) {
            // Taken at the next look; unless its adder is still between the two steps of the
            // append, then it is let go on first.
            if (++lookedInVain > 1) veltrane::platform::YieldThread();
            continue;
        }
        lookedInVain = 0;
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
