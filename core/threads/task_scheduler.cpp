#include "core/threads/task_scheduler.h"

#include <algorithm>
#include <cstdio>

#include "core/base/exception.h"
#include "platform/spin_wait.h"
#include "platform/thread_control.h"

namespace veltrane::inline core {

namespace {

bool SettingOn() { return true; }
std::atomic<bool (*)()> g_usePerformanceCores{&SettingOn};

}  // namespace

void YTaskScheduler::ListLock::lock() {
    for (int n = 0; n < 100; ++n) {
        if (mutex_.try_lock()) return;
        veltrane::platform::CpuPause();
    }
    mutex_.lock();
}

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
    bool queuedAgain = false;
    worker.current_.store(nullptr);
    if (nextTask_.load() != nullptr) {
        std::lock_guard lock(scheduler.lock_);
        if (YTask* next = nextTask_.exchange(nullptr)) {
            int32_t level = std::clamp(nextPriority_.load(), 0, YTaskScheduler::kLevels - 1);
            if (next == this) {
                // Added again while it ran: queue it straight from running, so nobody waiting
                // for it sees it idle in between.
                cancelled_.store(0);
                state_.store(kQueued, std::memory_order_release);
                scheduler.LinkLocked(this, level);
                wake = queuedAgain = true;
            } else {
                scheduler.AddTaskLocked(next, level, true, wake);
            }
        }
    }
    if (wake) scheduler.signal_.Release();
    if (!queuedAgain) SetState(kIdle);
}

void YTask::WaitDone(bool keepSpinning) const {
    const int spins = keepSpinning ? 4096 : 256;
    for (int n = 0;; ++n) {
        int32_t state = state_.load(std::memory_order_acquire);
        if (state == kIdle) return;
        // Short waits stay in user mode; longer ones sleep until the state changes.
        if (n < spins) veltrane::platform::CpuPause();
        else state_.wait(state, std::memory_order_acquire);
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
    ++list.count;
}

void YTaskScheduler::UnlinkLocked(YTask* task, int32_t level) {
    Level& list = levels_[level];
    (task->prev_ ? task->prev_->next_ : list.head) = task->next_;
    (task->next_ ? task->next_->prev_ : list.tail) = task->prev_;
    task->prev_ = task->next_ = nullptr;
    --list.count;
}

bool YTaskScheduler::AddTaskLocked(YTask* task, int32_t level, bool chain, bool& wake) {
    switch (task->state_.load()) {
        case YTask::kQueued: return false;
        case YTask::kRunning:
            if (!chain) return false;
            task->SetNext(task);
            task->nextPriority_.store(level);
            return true;
        default:
            task->cancelled_.store(0);
            task->state_.store(YTask::kQueued, std::memory_order_release);
            LinkLocked(task, level);
            wake = true;
            return true;
    }
}

bool YTaskScheduler::AddTask(YTask* task, int32_t level, bool chain) {
    if (level < 0 || level >= kLevels) throw YException("Index out of range.", YException::kGeneral);
    bool wake = false;
    bool result;
    {
        std::lock_guard lock(lock_);
        result = AddTaskLocked(task, level, chain, wake);
    }
    if (wake) signal_.Release();
    return result;
}

YTask* YTaskScheduler::TakeTask(YTaskWorker& worker) {
    bool lookedAtOne = false;
    {
        std::lock_guard lock(lock_);
        for (int32_t level = kLevels - 1; level >= 0; --level) {
            for (YTask* task = levels_[level].head; task; task = task->next_) {
                lookedAtOne = true;
                if (!task->IsReady()) continue;
                UnlinkLocked(task, level);
                worker.current_.store(task);
                task->state_.store(YTask::kRunning, std::memory_order_release);
                return task;
            }
        }
    }
    // Tasks wait that are not ready yet: keep a worker looking.
    if (lookedAtOne) signal_.Release();
    return nullptr;
}

void YTaskScheduler::SetWorkerCount(bool restrictToPerformanceCores, int32_t n) {
    if (n < 0) n = static_cast<int32_t>(std::max(8u, veltrane::platform::HardwareThreadCount()));
    if (n == static_cast<int32_t>(workers_.size())) return;
    StopWorkers();
    bool restrict = restrictToPerformanceCores && g_usePerformanceCores.load()();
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
}

int32_t YTaskScheduler::WorkerCount() const { return static_cast<int32_t>(workers_.size()); }

void YTaskScheduler::SetWorkerPriority(int32_t level) {
    workerPriority_ = level;
    for (auto& worker : workers_) worker->SetPriority(level);
}

int32_t YTaskScheduler::QueuedCount(int32_t level) const {
    std::lock_guard lock(lock_);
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
    constexpr int kSpinPolls = 2000;  // roughly 50 to 100 microseconds
    while (StopCount() <= 0) {
        // Stay awake briefly before sleeping: under a stream of small tasks the workers then take
        // their signals without a system call on either side.
        bool signalled = false;
        for (int n = 0; n < kSpinPolls && !signalled && StopCount() <= 0; ++n) {
            // Read first, so spinning workers do not fight over the counter's cache line.
            if (scheduler_.signal_.Count() > 0) signalled = scheduler_.signal_.Wait(false);
            if (!signalled) veltrane::platform::CpuPause();
        }
        if (!signalled && !scheduler_.signal_.Wait(true)) continue;
        if (StopCount() > 0) break;
        ExceptionGuard("YTaskWorker::Run", [&] {
            if (YTask* task = scheduler_.TakeTask(*this)) task->Execute(scheduler_, *this);
        });
    }
    return 1;
}

}  // namespace veltrane::inline core
