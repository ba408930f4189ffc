#include "core/threads/thread.h"

#include <chrono>
#include <string>
#include <system_error>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "platform/thread_control.h"

namespace veltrane::inline core {

namespace {

std::atomic<uint32_t> g_performanceCoreMask{0xFFFFFFFFu};
std::once_flag g_performanceCoreDetection;

void DetectPerformanceCores() {
    ExceptionGuard("Detect CPU performance information", [] {
        veltrane::platform::ProcessorMaskResult result = veltrane::platform::DetectMultithreadedCores();
        if (result.error != 0) {
            std::string message = "Failed to get processor information: " + std::to_string(result.error);
            throw YException(YString::FromLatin1(message), YException::kGeneral);
        }
        if (result.mask != 0) g_performanceCoreMask.store(result.mask);
    });
}

[[noreturn]] void ThrowPriorityFailure() { throw YException("Could not set thread priority.", YException::kGeneral); }

}  // namespace

uint32_t YThread::PerformanceCoreMask() { return g_performanceCoreMask.load(); }

YThread::YThread() = default;

YThread::~YThread() {
    std::lock_guard lock(lock_);
    if (!thread_.joinable()) return;
    stopCount_.fetch_add(1);
    {
        std::lock_guard gate(gate_.mutex);
        if (!gate_.released) {
            gate_.abandoned = true;  // created but never started: let it return unrun
            gate_.changed.notify_all();
        }
    }
    thread_.join();
    state_.store(kIdle);
}

int32_t YThread::Run() { return body_ ? body_() : -1; }

void YThread::Entry(YThread* thread) {
    Gate& gate = thread->gate_;
    {
        std::unique_lock lock(gate.mutex);
        gate.kernelId = veltrane::platform::CurrentKernelThreadId();
        gate.published = true;
        gate.changed.notify_all();
        gate.changed.wait(lock, [&] { return gate.released || gate.abandoned; });
        if (gate.abandoned) {
            gate.finished = true;
            gate.changed.notify_all();
            return;
        }
    }
    ThreadProc(thread);
    std::lock_guard lock(gate.mutex);
    gate.finished = true;
    gate.changed.notify_all();
}

int32_t YThread::ThreadProc(YThread* thread) {
    // A stop requested before the thread got to run ends it before its events and body.
    if (!thread || thread->stopCount_.load() > 0) return 0;
    int32_t code = -1;
    bool finished = ExceptionGuard("YThreadProc", [&] {
        try {
            YEventArgs start{nullptr, thread};
            thread->OnStart.ExecuteImmediately(start);
            code = thread->Run();
        } catch (const YException&) {
            code = -1;
        }
        thread->AfterRun();
        // The code is stored before the finish is posted: a listener on the queue's thread may
        // run at once and must find it (and may delete the thread object).
        thread->state_.store(code);
        if (YEventQueue* queue = thread->finishQueue_) {
            YEventArgs finish{queue, thread};
            thread->OnFinish.Post(queue, finish);
        }
    });
    return finished ? code : -1;
}

void YThread::CreateLocked() {
    if (thread_.joinable()) return;
    std::call_once(g_performanceCoreDetection, DetectPerformanceCores);
    {
        std::lock_guard gate(gate_.mutex);
        gate_.kernelId = 0;
        gate_.published = gate_.released = gate_.abandoned = gate_.finished = false;
    }
    try {
        thread_ = std::thread(&YThread::Entry, this);
    } catch (const std::system_error&) {
        throw YException("Could not create system thread.", YException::kGeneral);
    }
    {
        std::unique_lock gate(gate_.mutex);
        gate_.changed.wait(gate, [&] { return gate_.published; });
    }
    if (restrictToPerformanceCores_)
        veltrane::platform::BindThreadToProcessors(thread_.native_handle(), g_performanceCoreMask.load());
}

void YThread::Create() {
    std::lock_guard lock(lock_);
    CreateLocked();
}

void YThread::ReleaseLocked() {
    std::lock_guard gate(gate_.mutex);
    gate_.released = true;
    gate_.changed.notify_all();
}

bool YThread::FinishedLocked() {
    std::lock_guard gate(gate_.mutex);
    return gate_.finished;
}

void YThread::JoinLocked() {
    if (thread_.joinable()) thread_.join();
    state_.store(kIdle);
    stopCount_.store(0);
}

void YThread::Start() {
    std::lock_guard lock(lock_);
    if (thread_.joinable() && FinishedLocked()) thread_.join();  // ended, not yet joined
    state_.store(kRunning);
    stopCount_.store(0);
    try {
        CreateLocked();
    } catch (...) {
        state_.store(kIdle);  // no thread runs, so none is reported running
        throw;
    }
    ReleaseLocked();
}

void YThread::SetPriority(int32_t level) {
    if (level < 0 || level > 6) ThrowPriorityFailure();
    std::lock_guard lock(lock_);
    CreateLocked();
    priority_.store(level);
    int64_t kernelId;
    {
        std::lock_guard gate(gate_.mutex);
        if (gate_.finished) return;  // nothing left to apply it to
        kernelId = gate_.kernelId;
    }
    // Linux lets only privileged processes raise priorities; the level stays recorded.
    veltrane::platform::PriorityOutcome outcome = veltrane::platform::SetThreadPriorityLevel(kernelId, level);
    if (outcome == veltrane::platform::PriorityOutcome::Failed && !FinishedLocked()) ThrowPriorityFailure();
}

bool YThread::Wait(uint32_t milliseconds) {
    {
        std::lock_guard lock(lock_);
        if (state_.load() != kRunning || !thread_.joinable()) return true;
    }
    {
        std::unique_lock gate(gate_.mutex);
        auto ended = [&] { return gate_.finished; };
        if (milliseconds == kWaitForever) gate_.changed.wait(gate, ended);
        else if (!gate_.changed.wait_for(gate, std::chrono::milliseconds(milliseconds), ended)) return false;
    }
    std::lock_guard lock(lock_);
    if (thread_.joinable() && FinishedLocked()) JoinLocked();
    return true;
}

bool YThread::WaitForEnd(uint32_t milliseconds) {
    if (state_.load() != kRunning) return true;
    std::unique_lock gate(gate_.mutex);
    // The body's code is stored before the procedure returns and `finished` is raised.
    auto ended = [&] { return gate_.finished || state_.load() != kRunning; };
    if (milliseconds == kWaitForever) {
        gate_.changed.wait(gate, ended);
        return true;
    }
    return gate_.changed.wait_for(gate, std::chrono::milliseconds(milliseconds), ended);
}

bool YThread::Terminate(uint32_t milliseconds) {
    std::lock_guard lock(lock_);
    if (state_.load() != kRunning || !thread_.joinable()) return true;
    stopCount_.fetch_add(1);
    {
        std::unique_lock gate(gate_.mutex);
        if (!gate_.changed.wait_for(gate, std::chrono::milliseconds(milliseconds), [&] { return gate_.finished; }))
            return false;
    }
    JoinLocked();
    return true;
}

}  // namespace veltrane::inline core
