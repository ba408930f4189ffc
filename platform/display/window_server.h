#pragma once
// The window server: native top-level windows, their input, presenting their back buffers, the
// pointer, cursors, monitors, the clipboard and warning boxes. Two back ends, chosen at start:
// SDL2 (one display thread owns SDL; every call is carried out there) and the headless server
// (no display at all; tests drive it through HeadlessServer). Every member may be called from any
// thread. Input is handed to the event sink on the display thread (SDL) or on the thread that
// injects it (headless); the sink routes it to the window's owner.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/input_kinds.h"

namespace veltrane::platform::display {

using WindowId = uint64_t;  // 0: no window

/// Inclusive screen or window rectangle.
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;
    bool operator==(const ScreenRect&) const = default;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool IsEmpty() const { return right < left || bottom < top; }
    /// This rectangle cut to a width x height area at 0, 0.
    ScreenRect ClippedTo(int32_t width, int32_t height) const {
        return {left < 0 ? 0 : left, top < 0 ? 0 : top, right >= width ? width - 1 : right,
                bottom >= height ? height - 1 : bottom};
    }
};

struct Monitor {
    ScreenRect bounds;
    ScreenRect usable;  // the work area: bounds less panels and task bars
    double dpi = 96.0;
};

/// What the server reports. An input event's kind is an InputKind and its modifiers are the kMod
/// bits (platform/display/input_kinds.h), the vocabulary of the GUI's input record.
struct ServerEvent {
    enum Type : int32_t {
        kInput,
        kCloseRequest,
        kExpose,     // the window's pixels were lost: present it whole again
        kResized,    // width and height are the new client size
        kDropFiles,  // files at (x, y)
        kWake,       // no window: the clock moved or a loop should look at its timers
        kDestroyed,  // another client destroyed the window: it is gone, and nothing asks it anything
    };
    Type type = kInput;
    WindowId window = 0;
    int32_t kind = 0;
    int32_t x = 0;  // window coordinates
    int32_t y = 0;
    uint8_t modifiers = 0;
    int32_t key = 0;         // Windows virtual-key code
    uint32_t character = 0;  // Unicode code point of a character event
    int32_t wheel = 0;       // 120 per notch
    int32_t pointer = 0;     // touch pointer index 1-15, 0 for the mouse
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::string> files;
};
using EventSink = std::function<void(ServerEvent&&)>;

struct WindowParams {
    std::string title;
    int32_t x = INT32_MIN;  // INT32_MIN: the server places it
    int32_t y = INT32_MIN;
    int32_t width = 1;
    int32_t height = 1;
    bool visible = false;
    bool tool = false;       // no task-bar entry, never activated
    bool opengl = false;     // the window will carry an OpenGL surface
    bool resizable = false;  // the user may resize it (see HitAreas); else it keeps the size it is given
};

/// The program paints its windows' caption bands itself: top-level windows have no frame of the
/// desktop's. These are the places of a window (window coordinates, inclusive) where a press
/// moves or resizes it instead of reaching the window: the caption bands less the controls inside
/// them, and for a resizable window its edges. A maximised window is neither moved nor resized
/// this way.
struct HitAreas {
    std::vector<ScreenRect> drag;     // caption bands
    std::vector<ScreenRect> buttons;  // inside the bands: controls that stay controls
    int32_t resizeBorder = 0;         // width of the resize edges; 0: none
};
enum class HitKind : int32_t {
    kNone,  // the press goes to the window
    kDrag,
    kResizeTopLeft,
    kResizeTop,
    kResizeTopRight,
    kResizeRight,
    kResizeBottomRight,
    kResizeBottom,
    kResizeBottomLeft,
    kResizeLeft,
};
/// What a press at (x, y) of a width x height window starts; the edges come before the bands.
inline HitKind HitAt(const HitAreas& areas, int32_t width, int32_t height, int32_t x, int32_t y) {
    const int32_t b = areas.resizeBorder;
    if (b > 0) {
        const bool left = x < b, right = x >= width - b, top = y < b, bottom = y >= height - b;
        if (top && left) return HitKind::kResizeTopLeft;
        if (top && right) return HitKind::kResizeTopRight;
        if (bottom && left) return HitKind::kResizeBottomLeft;
        if (bottom && right) return HitKind::kResizeBottomRight;
        if (top) return HitKind::kResizeTop;
        if (bottom) return HitKind::kResizeBottom;
        if (left) return HitKind::kResizeLeft;
        if (right) return HitKind::kResizeRight;
    }
    for (const ScreenRect& button : areas.buttons)
        if (button.Contains(x, y)) return HitKind::kNone;
    for (const ScreenRect& band : areas.drag)
        if (band.Contains(x, y)) return HitKind::kDrag;
    return HitKind::kNone;
}

enum class WindowState : int32_t { kNormal, kMinimized, kMaximized };

/// What an OpenGL context needs to make its surface: the native display and window. All handles
/// are borrowed from the server and live until the window is destroyed.
/// - kX11, kWayland (SDL2): `display` is the Display* or wl_display*, `window` the X11 Window,
///   `surface` the wl_surface*; the context makes its own EGL window surface on them.
/// - kHeadless: `window` is the window's id. For a window made with `opengl`, `display` is an
///   initialised EGLDisplay (Mesa, surfaceless platform), `config` the EGLConfig (RGBA8, desktop
///   OpenGL, depth 16: the config of platform/display/gl_context.h) and `surface` an EGLSurface: a
///   pbuffer of the window's size at its creation. Make the
///   context with `config` and current on `surface`; read its pixels back with glReadPixels.
///   When the display offers no pbuffers `surface` is null: make the context current without a
///   surface and draw into a framebuffer object of the window's size. When EGL is missing or
///   refuses (or the window is not an OpenGL one) `display` is null and no context can be made.
struct NativeSurface {
    enum Kind : int32_t { kNone, kX11, kWayland, kHeadless };
    Kind kind = kNone;
    void* display = nullptr;  // Display*, wl_display* or EGLDisplay
    uint64_t window = 0;      // X11 Window or the headless window's id
    void* surface = nullptr;  // wl_surface* or EGLSurface
    void* config = nullptr;   // EGLConfig (headless)
};

class WindowServer {
public:
    virtual ~WindowServer() = default;

    virtual const char* Name() const = 0;
    /// Installed once by the window system before its first window.
    virtual void SetEventSink(EventSink sink) = 0;
    /// Milliseconds of the server's clock: monotonic, or the headless server's virtual clock.
    virtual int64_t NowMs() = 0;
    /// True when the clock moves only when told; the server then sends kWake after each step.
    virtual bool VirtualClock() const = 0;

    /// 0 when the window could not be made.
    virtual WindowId CreateWindow(const WindowParams& params) = 0;
    virtual void DestroyWindow(WindowId window) = 0;
    /// Shows `pixels` (ARGB, rows of `width`) in the window; only `rects` (window coordinates,
    /// inclusive) when given, else all of it. The pixels are read before the call returns.
    virtual void Present(WindowId window, const uint32_t* pixels, int32_t width, int32_t height, const ScreenRect* rects,
                         int32_t count) = 0;

    virtual void SetTitle(WindowId window, const std::string& title) = 0;
    virtual void Move(WindowId window, int32_t x, int32_t y) = 0;
    virtual void Resize(WindowId window, int32_t width, int32_t height) = 0;
    /// The client area on the screen.
    virtual ScreenRect Frame(WindowId window) = 0;
    /// Maximised, a window fills the work area of the monitor holding its centre and remembers
    /// its rectangle, which kNormal gives back (with a kResized report each time); minimised, the
    /// desktop iconifies it where it can.
    virtual void SetState(WindowId window, WindowState state) = 0;
    /// The state as it is now, whoever changed it (the program or the desktop).
    virtual WindowState State(WindowId window) = 0;
    virtual void Show(WindowId window, bool visible) = 0;
    virtual bool IsVisible(WindowId window) = 0;
    /// Brings the window to the front and gives it the keyboard focus (a tool window only the
    /// former), with a window manager or without one.
    virtual void Raise(WindowId window) = 0;
    /// Gives the window an owner (0: none). An owned window stays above its owner: a window
    /// manager keeps it there (X11: WM_TRANSIENT_FOR; Wayland: the toplevel's parent), and
    /// without one the server raises a shown owned window again whenever its owner is raised or
    /// shown. Set once, before the window is first shown. Servers that stack nothing ignore it.
    virtual void SetOwner(WindowId window, WindowId owner) { (void)window, (void)owner; }
    /// Marks the window modal for its owners or clears the mark (X11: a dialog, with
    /// _NET_WM_STATE_MODAL). A press on an owner, or an owner's owner, of a shown modal window
    /// raises that window and gives it the keys instead of the pressed one; the press itself still
    /// reaches the sink (refusing it is the program's business).
    virtual void SetModal(WindowId window, bool modal) { (void)window, (void)modal; }
    /// The areas where a press moves or resizes the window (see HitAreas).
    virtual void SetHitAreas(WindowId window, const HitAreas& areas) = 0;
    /// The smallest client size the user can resize a resizable window to.
    virtual void SetMinimumSize(WindowId window, int32_t width, int32_t height) = 0;
    /// The window's icon (ARGB, rows of `width`), shown by task bars and window switchers.
    virtual void SetIcon(WindowId window, const uint32_t* pixels, int32_t width, int32_t height) = 0;
    /// The window that has the keyboard focus, 0 when none of ours has it.
    virtual WindowId Foreground() = 0;
    /// The scale the desktop asks of this window (1.0 unless a test or the desktop says else).
    virtual double WindowScale(WindowId window) = 0;
    virtual void AcceptDrops(WindowId window, bool accept) = 0;

    /// The first monitor is the primary one; never empty.
    virtual std::vector<Monitor> Monitors() = 0;
    /// Screen position of the pointer.
    virtual void PointerPosition(int32_t& x, int32_t& y) = 0;
    /// False when the desktop refuses to move the pointer (Wayland does).
    virtual bool WarpPointer(int32_t x, int32_t y) = 0;
    /// Ctrl, Alt and Shift bits held now.
    virtual uint8_t Modifiers() = 0;
    /// Kinds 0-15 of the standard cursor table.
    virtual void SetCursor(int32_t kind) = 0;
    /// A cursor from ARGB pixels, rows of `width`.
    virtual void SetCustomCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY) = 0;

    /// False when the clipboard could not be written or read.
    virtual bool SetClipboardText(const std::string& text) = 0;
    virtual bool GetClipboardText(std::string& text) = 0;
    /// The clipboard by format (1: 8-bit text, 13: UTF-16 text, each with its terminating zero),
    /// opened by one caller at a time and closed again before that caller returns. The calls
    /// answer error numbers: 0 success, ENODATA when the clipboard holds nothing of the format;
    /// `detail` gets the back end's own words for a failure when it has any (else it is left
    /// empty and the number's system text applies).
    virtual int OpenClipboard(std::string& detail) = 0;
    virtual void CloseClipboard() = 0;
    /// Empties the clipboard, then puts the bytes on it under the format (while open).
    virtual int PutClipboardData(uint32_t format, const uint8_t* bytes, size_t size, std::string& detail) = 0;
    /// The clipboard's bytes under the format (while open).
    virtual int TakeClipboardData(uint32_t format, std::vector<uint8_t>& bytes, std::string& detail) = 0;
    /// A modal warning box with an OK button; returns when it is closed. False when the box
    /// could not be shown.
    virtual bool ShowWarning(const std::string& title, const std::string& text) = 0;
    virtual NativeSurface Surface(WindowId window) = 0;
};

/// The SDL2 back end when a display answers, else the headless server. VELTRANE_HEADLESS=1, or
/// neither DISPLAY nor WAYLAND_DISPLAY set, chooses the headless server at once.
std::unique_ptr<WindowServer> CreateWindowServer();
/// The SDL2 back end; null when SDL cannot open the display (SDL falling back to a driver with no
/// display, such as its off-screen one, counts as not opening it).
std::unique_ptr<WindowServer> CreateSdlWindowServer();

}  // namespace veltrane::platform::display
