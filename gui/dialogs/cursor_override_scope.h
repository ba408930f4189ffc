#pragma once
// CursorOverrideScope: suspends the GUI's forced cursor (the wait cursor of long work) while a
// box or dialog is open, so the user sees the normal pointer over it. Suspensions are counted
// process-wide: the first saves and clears the forced cursor, the last restores it, so scopes on
// two threads may end in any order. Any thread.

namespace veltrane::inline gui {

class CursorOverrideScope {
public:
    /// Saves and clears the forced cursor (first scope only) and updates the foreground window's
    /// cursor. Without a GUI it does nothing.
    CursorOverrideScope();
    /// Restores the saved forced cursor (last scope only) and updates the cursor again.
    ~CursorOverrideScope();
    CursorOverrideScope(const CursorOverrideScope&) = delete;
    CursorOverrideScope& operator=(const CursorOverrideScope&) = delete;

private:
    bool active_ = false;  // this scope counts among the suspensions
};

/// Shows the right cursor over the foreground window when the calling thread owns it; another
/// thread's window picks the cursor up at its next pointer move.
void UpdateForegroundCursor();

/// The same scope under its other name.
using ForcedCursorSuspender = CursorOverrideScope;

}  // namespace veltrane::inline gui
