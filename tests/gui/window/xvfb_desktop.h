#pragma once
// What the display tests read of the desktop through a connection of their own: the top-level
// windows by title with their place on the screen and what the window manager says of them, the
// work area, the input focus; and a window manager started on the display. Xlib stays inside
// xvfb_desktop.cpp.

#include <cstdint>
#include <string>
#include <vector>

namespace windowtest {

struct DesktopRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const DesktopRect&) const = default;
    bool Inside(const DesktopRect& area) const {
        return left >= area.left && top >= area.top && left + width <= area.left + area.width &&
               top + height <= area.top + area.height;
    }
};

class DesktopProbe {
public:
    explicit DesktopProbe(const std::string& display);
    ~DesktopProbe();
    DesktopProbe(const DesktopProbe&) = delete;
    DesktopProbe& operator=(const DesktopProbe&) = delete;

    bool Connected() const { return display_ != nullptr; }
    /// The shown window whose title (_NET_WM_NAME, else WM_NAME) is `title`; 0 when there is none.
    uint64_t FindWindow(const std::string& title);
    /// The window's client area on the screen.
    DesktopRect Geometry(uint64_t window);
    /// The area of the window's outermost ancestor below the root: the manager's frame, when it
    /// gave the window one, else the window itself.
    DesktopRect OuterGeometry(uint64_t window);
    /// _NET_FRAME_EXTENTS (left, right, top, bottom); empty when the window has none.
    std::vector<int64_t> FrameExtents(uint64_t window);
    /// The size of the window's icon (_NET_WM_ICON, its first picture); 0 x 0 when it has none.
    DesktopRect IconSize(uint64_t window);
    /// The window's title as a task bar shows it (_NET_WM_NAME, else WM_NAME).
    std::string Title(uint64_t window);
    /// _NET_WORKAREA of the first desktop, else the whole screen.
    DesktopRect WorkArea();
    /// The window with the input focus (0 for none or the root).
    uint64_t Focus();
    /// Whether a window manager owns the screen's manager selection.
    bool HasWindowManager();
    /// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    void RequestClose(uint64_t window);
    /// Whether the window shows on the screen (mapped and viewable): an iconified one does not.
    bool IsShown(uint64_t window);
    /// Asks the window manager to bring the window back and to the front, as a task bar does.
    void Activate(uint64_t window);
    /// WM_TRANSIENT_FOR: the window it belongs to, 0 when none.
    uint64_t TransientFor(uint64_t window);
    /// The names of the atoms a property holds (_NET_WM_STATE, _NET_WM_WINDOW_TYPE).
    std::vector<std::string> AtomNames(uint64_t window, const std::string& property);
    /// Where the window's outermost ancestor below the root lies in the root's stacking order
    /// (0 the bottom); -1 when it is not there.
    int32_t StackIndex(uint64_t window);
    /// Raises the window from this connection, as another program may.
    void RaiseFromOutside(uint64_t window);
    /// Maps windows of its own until the window manager manages one (WM_STATE), for ten seconds
    /// at most; false when it manages none.
    bool ManagesANewWindow();

private:
    void* display_ = nullptr;
};

/// A window manager process on the display, ended with the object.
class WindowManagerProcess {
public:
    /// Starts `program` (e.g. "/usr/bin/openbox") on the display and waits until it manages the
    /// screen and a window mapped then; on failure Failure says why.
    WindowManagerProcess(const std::string& program, const std::string& display);
    ~WindowManagerProcess();
    WindowManagerProcess(const WindowManagerProcess&) = delete;
    WindowManagerProcess& operator=(const WindowManagerProcess&) = delete;
    const std::string& Failure() const { return failure_; }

private:
    int pid_ = 0;
    std::string failure_;
};

}  // namespace windowtest
