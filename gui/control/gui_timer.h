#pragma once
// YTimer: the GUI timer. Its ticks come from the message loops of the thread that built it,
// through one hidden background window that every timer of that thread shares (made with the
// first timer, destroyed with the last). The window system's frame timer and the manager
// window's refresh derive from it. Start, Stop, OnTimer and destruction: the creating thread.

#include <cstdint>

#include "core/events/event.h"
#include "platform/display/window_server.h"

namespace veltrane::inline gui {

class YWindowSystem;

class YTimer {
public:
    /// A stopped timer that joins (or makes) its thread's shared timer window. Throws what window
    /// creation throws ("Could not create temporary background window."), and YException (code
    /// 258, "The GUI has no window system.") when the GUI has none.
    YTimer();
    /// Kills a running timer and leaves the shared window (destroyed with the last timer).
    virtual ~YTimer();
    YTimer(const YTimer&) = delete;
    YTimer& operator=(const YTimer&) = delete;

    /// (Re)starts with the period; a running timer is killed first, so the phase restarts.
    void Start(int32_t periodMs);
    /// Nothing on a stopped timer.
    void Stop();
    bool Running() const { return timer_ != 0; }

    /// Every tick. The base raises TimerEvent at once with an all-zero record.
    virtual void OnTimer();

    YEvent24 TimerEvent;

    /// The calling thread's shared timer window (0 when it has no timer) and its reference count.
    static veltrane::platform::display::WindowId SharedWindowOfThisThread();
    static int32_t SharedWindowUsersOfThisThread();

private:
    YWindowSystem& system_;
    uint64_t timer_ = 0;
};

}  // namespace veltrane::inline gui
