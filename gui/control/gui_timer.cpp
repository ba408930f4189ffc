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
thread_local SharedTimerWindow tShared;

YWindowSystem& RequireSystem() {
    YWindowSystem* system = GuiContext().windowSystem;
    if (system == nullptr) throw YException("The GUI has no window system.", YException::kNotInitialized);
    return *system;
}

}  // namespace

YTimer::YTimer() : system_(RequireSystem()) {
    if (tShared.window != 0 && tShared.system == &system_) {
        ++tShared.users;
        return;
    }
    tShared.window = system_.CreateBackgroundWindow();
    tShared.system = &system_;
    tShared.users = 1;
}

YTimer::~YTimer() {
    Stop();
    if (tShared.system != &system_) return;
    if (--tShared.users <= 0) {
        system_.DestroyBackgroundWindow(tShared.window);
        tShared = SharedTimerWindow();
    }
}

void YTimer::Start(int32_t periodMs) {
    Stop();
    timer_ = system_.SetTimer(tShared.window, periodMs, [this] { OnTimer(); });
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

veltrane::platform::display::WindowId YTimer::SharedWindowOfThisThread() { return tShared.window; }
int32_t YTimer::SharedWindowUsersOfThisThread() { return tShared.users; }

}  // namespace veltrane::inline gui
