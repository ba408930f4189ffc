/*
 * Takes the forced cursor away while at least one scope is alive and puts it back when the last
 * one ends. The count and the saved cursor are shared by all scopes under one mutex, which is
 * released before the window's cursor is refreshed.
 */
#include "gui/dialogs/cursor_override_scope.h"

#include <cstdint>
#include <mutex>
#include <thread>

#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/window/window_system.h"
#include "gui/control/windows.h"

namespace veltrane::inline gui {

namespace {

/// The suspensions open in the process and the forced cursor the first one took away.
struct Suspension {
    std::mutex mutex;
    int32_t count = 0;
    int32_t saved = -1;
};

Suspension& TheSuspension() {
    static Suspension suspension;
    return suspension;
}

}  // namespace

void UpdateForegroundCursor() {
    YWindowSystem* system = GuiContext().windowSystem;
    if (system == nullptr) return;
    auto record = system->Find(system->GetForegroundWindow());
    if (record == nullptr || record->owner != std::this_thread::get_id()) return;
    if (auto* window = dynamic_cast<YControl*>(record->client)) window->UpdateCursor();
}

CursorOverrideScope::CursorOverrideScope() {
    YWindows* gui = Gui();
    if (gui == nullptr) return;
    {
        Suspension& suspension = TheSuspension();
        std::lock_guard hold(suspension.mutex);
        // The exchange reads the cursor and leaves -1 in one atomic step. A nested scope raises
        // the count from 1 to 2 and must not save again, or it would replace the saved cursor with
        // that -1.
        if (suspension.count++ == 0) suspension.saved = gui->forcedCursor.exchange(-1);
        active_ = true;
    }
    UpdateForegroundCursor();
}

CursorOverrideScope::~CursorOverrideScope() {
    // A scope that found no GUI never raised the count, so it must not lower it.
    if (!active_) return;
    {
        Suspension& suspension = TheSuspension();
        std::lock_guard hold(suspension.mutex);
        if (--suspension.count == 0) {
            if (YWindows* gui = Gui()) gui->forcedCursor = suspension.saved;
            suspension.saved = -1;
        }
    }
    UpdateForegroundCursor();
}

}  // namespace veltrane::inline gui
