/*
 * Ties periodic ticks to one hidden window per thread, kept in a thread-local record with a use
 * count. The constructor joins or creates that window, Start registers a callback that leads to
 * OnTimer, and the destructor stops the timer before giving up its share.
 */
#include "gui/control/gui_timer.h"

#include "core/base/exception.h"
#include "gui/control/gui_context.h"
#include "gui/window/window_system.h"

namespace veltrane::inline gui {

namespace {

// The calling thread's shared timer window: only its own thread touches it.
struct SharedTimerWindow {
    YWindowSystem* system = nullptr;
    veltrane::platform::display::WindowId window = 0;
    int32_t users = 0;
};
thread_local SharedTimerWindow g_tShared;

YWindowSystem& RequireSystem() {
    YWindowSystem* system = GuiContext().windowSystem;
    if (system == nullptr) throw YException("The GUI has no window system.", YException::kNotInitialized);
    return *system;
}

}  // namespace

YTimer::YTimer() : system_(RequireSystem()) {
    if (g_tShared.window != 0 && g_tShared.system == &system_) {
        ++g_tShared.users;
        return;
    }
    // Creation comes first: if it throws, the record is unchanged and no destructor runs for this
    // timer, so the count stays right.
    g_tShared.window = system_.CreateBackgroundWindow();
    g_tShared.system = &system_;
    g_tShared.users = 1;
}

YTimer::~YTimer() {
    // The tick callback holds a bare this pointer, so it has to be killed before the object goes.
    Stop();
    if (g_tShared.system != &system_) return;
    // With two timers the count goes from 2 to 1 to 0, and the window goes at 0.
    if (--g_tShared.users <= 0) {
        system_.DestroyBackgroundWindow(g_tShared.window);
        g_tShared = SharedTimerWindow();
    }
}

void YTimer::Start(int32_t periodMs) {
    Stop();
    timer_ = system_.SetTimer(g_tShared.window, periodMs, [this] { OnTimer(); });
}

void YTimer::Stop() {
    if (timer_ == 0) return;
    system_.KillTimer(timer_);
    timer_ = 0;
}

void YTimer::OnTimer() {
    YEventArgs24 args;
    TimerEvent.ExecuteImmediately(args);
}

veltrane::platform::display::WindowId YTimer::SharedWindowOfThisThread() { return g_tShared.window; }
int32_t YTimer::SharedWindowUsersOfThisThread() { return g_tShared.users; }

}  // namespace veltrane::inline gui
