#pragma once
// The window server without a display: windows are records, the clock is virtual, input is
// injected by tests at window coordinates, and what a window presented is kept as an image.
// Monitors, DPI, per-window scales, pointer-warp refusal and clipboard failures are settings a
// test makes; warning boxes are recorded instead of shown. A window made with `opengl` gets an
// off-screen EGL surface (see NativeSurface); EGL stays inside the .cpp file. Any thread; the
// sink is called on the injecting thread, one call at a time, without the server's window lock
// held.

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/display/window_server.h"

namespace veltrane::platform::display {

class HeadlessServer final : public WindowServer {
public:
    /// One 1920x1080 monitor at 96 DPI with a 40-pixel panel at its bottom; the clock at 0.
    HeadlessServer();
    ~HeadlessServer() override;

    const char* Name() const override { return "headless"; }
    void SetEventSink(EventSink sink) override;
    int64_t NowMs() override;
    bool VirtualClock() const override { return true; }
    WindowId CreateWindow(const WindowParams& params) override;
    void DestroyWindow(WindowId window) override;
    void Present(WindowId window, const uint32_t* pixels, int32_t width, int32_t height, const ScreenRect* rects,
                 int32_t count) override;
    void SetTitle(WindowId window, const std::string& title) override;
    void Move(WindowId window, int32_t x, int32_t y) override;
    void Resize(WindowId window, int32_t width, int32_t height) override;
    ScreenRect Frame(WindowId window) override;
    void SetState(WindowId window, WindowState state) override;
    WindowState State(WindowId window) override;
    void Show(WindowId window, bool visible) override;
    bool IsVisible(WindowId window) override;
    void Raise(WindowId window) override;
    void SetOwner(WindowId window, WindowId owner) override;
    void SetModal(WindowId window, bool modal) override;
    void SetHitAreas(WindowId window, const HitAreas& areas) override;
    void SetMinimumSize(WindowId window, int32_t width, int32_t height) override;
    void SetIcon(WindowId window, const uint32_t* pixels, int32_t width, int32_t height) override;
    WindowId Foreground() override;
    double WindowScale(WindowId window) override;
    void AcceptDrops(WindowId window, bool accept) override;
    std::vector<Monitor> Monitors() override;
    void PointerPosition(int32_t& x, int32_t& y) override;
    bool WarpPointer(int32_t x, int32_t y) override;
    uint8_t Modifiers() override;
    void SetCursor(int32_t kind) override;
    void SetCustomCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY) override;
    bool SetClipboardText(const std::string& text) override;
    bool GetClipboardText(std::string& text) override;
    int OpenClipboard(std::string& detail) override;
    void CloseClipboard() override;
    int PutClipboardData(uint32_t format, const uint8_t* bytes, size_t size, std::string& detail) override;
    int TakeClipboardData(uint32_t format, std::vector<uint8_t>& bytes, std::string& detail) override;
    bool ShowWarning(const std::string& title, const std::string& text) override;
    NativeSurface Surface(WindowId window) override;

    // ---- What tests control ----
    /// Moves the virtual clock on and wakes every loop.
    void AdvanceClock(int64_t milliseconds);
    /// Hands an event to the sink as if the window had received it. Pointer events also move
    /// the pointer; key events also set the modifiers they carry.
    void Inject(ServerEvent event);
    void SetWindowScale(WindowId window, double scale);
    void SetMonitors(std::vector<Monitor> monitors);
    void SetWarpRefused(bool refused);
    void SetClipboardFails(bool fails);
    /// Which clipboard steps fail (EBUSY opening, EIO setting or reading) until cleared.
    void SetClipboardFailures(bool open, bool set, bool read);
    /// The next `count` window creations fail.
    void FailNextCreations(int32_t count);
    void SetModifiers(uint8_t modifiers);
    /// While set, OpenGL windows are made without an EGL surface, as where EGL is missing or
    /// refuses; windows made before keep theirs.
    void SetEglRefused(bool refused);
    /// While set, warning boxes cannot be shown (ShowWarning answers false, nothing is kept), as
    /// where the desktop has no way to show one.
    void SetWarningsRefused(bool refused);

    // ---- What tests read ----
    struct Warning {
        std::string title;
        std::string text;
    };
    std::vector<Warning> Warnings();
    int32_t Cursor();  // -1: the custom cursor
    /// Whether a caller holds the clipboard open now, and how often it was opened.
    bool ClipboardIsOpen();
    int32_t ClipboardOpenCount();
    std::vector<WindowId> Windows();
    /// The shown windows other than tool windows, bottom to top, as a desktop stacks them: a
    /// window goes to the top when it is made, shown or raised, and its shown owned windows go
    /// above it again (see SetOwner); a press on the owner of a shown modal window raises that
    /// window and makes it the foreground one.
    std::vector<WindowId> StackingOrder();
    WindowId OwnerOf(WindowId window);
    bool IsModal(WindowId window);
    std::string Title(WindowId window);
    HitAreas HitAreasOf(WindowId window);
    bool IsResizable(WindowId window);
    /// The minimum size set for the window, 0 x 0 when none.
    void MinimumSize(WindowId window, int32_t& width, int32_t& height);
    /// The icon's size, 0 x 0 when it has none.
    void IconSize(WindowId window, int32_t& width, int32_t& height);
    bool AcceptsDrops(WindowId window);
    /// The window's image as presented so far (width x height ARGB); empty before a present.
    std::vector<uint32_t> Presented(WindowId window, int32_t& width, int32_t& height);
    int32_t PresentCount(WindowId window);
    /// Writes the presented image as a PNG file; false when there is none or writing failed.
    bool SavePresentedPng(WindowId window, const std::string& path);

private:
    class GlSurface;  // one window's EGL surface, destroyed with the window
    struct Window {
        WindowParams params;
        ScreenRect frame;
        WindowState state = WindowState::kNormal;
        ScreenRect normal;  // the rectangle a maximised window goes back to
        HitAreas hit;
        int32_t minWidth = 0;
        int32_t minHeight = 0;
        int32_t iconWidth = 0;
        int32_t iconHeight = 0;
        bool visible = false;
        bool drops = false;
        WindowId owner = 0;
        bool modal = false;
        double scale = 1.0;
        std::vector<uint32_t> image;
        int32_t imageWidth = 0;
        int32_t imageHeight = 0;
        int32_t presents = 0;
        std::unique_ptr<GlSurface> gl;
    };
    Window* Find(WindowId window);
    void Emit(ServerEvent&& event);
    // With the lock held: the window to the top of the stack, then its shown owned windows
    // above it, each followed by its own.
    void RaiseLocked(WindowId window);
    void RaiseOwnedLocked(WindowId window);  // the same without moving the window itself
    // The topmost shown modal window owned by the window or by a window it owns; 0 when none.
    WindowId ModalOverLocked(WindowId window);

    std::mutex mutex_;
    std::mutex sinkMutex_;  // held while the sink runs: a replaced sink is never called again
    EventSink sink_;
    bool eglRefused_ = false;
    std::unordered_map<WindowId, Window> windows_;
    std::vector<WindowId> stack_;  // every window, bottom to top
    WindowId nextId_ = 1;
    WindowId foreground_ = 0;
    int64_t clock_ = 0;
    std::vector<Monitor> monitors_;
    int32_t pointerX_ = 0;
    int32_t pointerY_ = 0;
    uint8_t modifiers_ = 0;
    bool warpRefused_ = false;
    bool clipboardFails_ = false;
    int32_t failCreations_ = 0;
    int32_t cursor_ = 0;
    bool clipboardOpenFails_ = false;
    bool clipboardSetFails_ = false;
    bool clipboardReadFails_ = false;
    bool warningsRefused_ = false;
    bool clipboardOpen_ = false;
    int32_t clipboardOpens_ = 0;
    std::map<uint32_t, std::vector<uint8_t>> clipboard_;  // format -> bytes; one format at a time
    std::vector<Warning> warnings_;
};

}  // namespace veltrane::platform::display
