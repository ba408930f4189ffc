#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "core/events/event.h"

namespace veltrane::inline core {

class YEventQueue;

/// A system thread with a virtual body, a stop counter the body polls, a start event raised on
/// the new thread before the body and a finish event posted to a queue after it.
///
/// Start, SetPriority, Wait, Terminate and the destructor may be called from any thread; they
/// serialise on the object. The body must not call them on its own object. A subclass whose Run
/// uses its own members must end the thread (RequestStop, then Wait) in its own destructor,
/// because the base destructor joins only after those members are gone.
class YThread {
public:
    static constexpr int32_t kRunning = INT32_MIN;   // started, body not yet returned
    static constexpr int32_t kIdle = INT32_MIN + 1;  // never started, or joined
    static constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
    static constexpr uint32_t kTerminateWaitMs = 5000;

    YThread();
    /// Raises the stop counter and joins the thread (without a time limit) when it runs.
    virtual ~YThread();
    YThread(const YThread&) = delete;
    YThread& operator=(const YThread&) = delete;

    /// The body; the default runs the body function when one is set, else returns -1.
    virtual int32_t Run();
    /// Runs on the thread after Run; the default does nothing.
    virtual void AfterRun() {}

    /// Creates the system thread, held before its body until Start; nothing when one exists.
    /// Throws YException "Could not create system thread." (code 0).
    void Create();
    /// Resets the stop counter and lets the thread run. A thread whose body has ended but which
    /// was not joined yet is joined first and started anew; a running one goes on as it is.
    void Start();
    /// Applies a priority (0 idle, 1 lowest, 2 below normal, 3 normal, 4 above normal,
    /// 5 highest, 6 time critical), creating the held thread first when needed. A raise the
    /// system refuses is recorded and passes quietly. Throws YException "Could not set thread
    /// priority." (code 0) for a level outside 0 to 6 or when the system call fails.
    void SetPriority(int32_t level);
    /// The level last given to SetPriority (3 until then).
    int32_t Priority() const { return priority_.load(); }

    /// Asks the body to end; the body decides when.
    void RequestStop() { stopCount_.fetch_add(1); }
    int32_t StopCount() const { return stopCount_.load(); }
    bool StopRequested() const { return stopCount_.load() > 0; }
    /// The counter itself, for code the body calls that polls it without the thread object.
    const std::atomic<int32_t>& StopCounter() const { return stopCount_; }

    /// Waits up to the time for a running thread to end; then joins it, the state becomes idle
    /// and the stop counter 0. True at once when not running; false when the time ran out.
    bool Wait(uint32_t milliseconds);
    /// Waits up to the time for the body of a started thread to return, without joining it, so
    /// State() keeps the body's exit code. True when it has returned (or none was started);
    /// false when the time ran out.
    bool WaitForEnd(uint32_t milliseconds);
    /// There is no safe way to kill a thread: raises the stop counter and joins the thread when
    /// its body ends within the time. True when the thread is gone (or was not running); false
    /// when the body did not stop in time, which leaves it running.
    bool Terminate(uint32_t milliseconds = kTerminateWaitMs);

    /// kRunning, kIdle or the exit code of the body that last returned.
    int32_t State() const { return state_.load(); }

    /// Set these before Start.
    void SetBody(std::function<int32_t()> body) { body_ = std::move(body); }
    void SetFinishQueue(YEventQueue* queue) { finishQueue_ = queue; }
    void SetRestrictToPerformanceCores(bool restrict) { restrictToPerformanceCores_ = restrict; }

    /// Posted to the finish queue after the body ended; record {queue, sender = this thread}.
    YEvent16 OnFinish;
    /// Raised on the new thread before the body; record {null, sender = this thread}.
    YEvent16 OnStart;

    /// Logical processors the threads that ask for it are bound to: those on cores with
    /// simultaneous multithreading, else all (0xFFFFFFFF). Detected at the first Create.
    static uint32_t PerformanceCoreMask();

    /// The procedure every system thread runs (public for the tests of its early return).
    static int32_t ThreadProc(YThread* thread);

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int64_t kernelId = 0;
        bool published = false;  // the thread has told its kernel id
        bool released = false;   // Start let it run
        bool abandoned = false;  // destroyed before it was started
        bool finished = false;   // its procedure has returned
    };

    static void Entry(YThread* thread);
    void CreateLocked();
    void ReleaseLocked();
    bool FinishedLocked();
    void JoinLocked();

    std::mutex lock_;  // serialises Create, Start, SetPriority, Wait, Terminate, ~
    std::thread thread_;
    Gate gate_;
    std::atomic<int32_t> state_{kIdle};
    std::atomic<int32_t> stopCount_{0};
    std::atomic<int32_t> priority_{3};
    std::function<int32_t()> body_;
    YEventQueue* finishQueue_ = nullptr;
    bool restrictToPerformanceCores_ = false;
};

}  // namespace veltrane::inline core
