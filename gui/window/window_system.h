#pragma once
// The window-system service: native windows and their records, one message queue and loop
// counter per thread that creates windows, the window procedure, modal loops, timers, and the
// screen services (pointer, modifiers, cursors, monitors, clipboard, warning boxes).
//
// Threads: every member may be called from any thread unless it says otherwise. A window's
// messages, timers and paints run on the thread that created it (its owner), each under the GUI
// lock; a loop never holds the GUI lock while it waits, and a nested loop gives back every level
// its thread held and takes them again when it ends. Destroying a window from another thread
// unlinks it at once; its owner destroys the native window at its next pump or when the thread
// ends.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/base/lock.h"
#include "gui/window/native_window_record.h"
#include "platform/display/window_server.h"

namespace veltrane::inline gui {

class YWindowSystem {
public:
    using WindowId = veltrane::platform::display::WindowId;
    using ScreenRect = veltrane::platform::display::ScreenRect;
    using WindowServer = veltrane::platform::display::WindowServer;

    static constexpr int32_t kMaxMessagesPerPump = 1024;
    static constexpr int32_t kMaxPaintOrTimerRun = 10;

    /// Takes the server; messages are handled under `guiLock` (the library's GUI lock when null).
    explicit YWindowSystem(std::unique_ptr<WindowServer> server, YCriticalSection* guiLock = nullptr);
    /// Destroys every native window still there. No loop may run any more.
    ~YWindowSystem();
    YWindowSystem(const YWindowSystem&) = delete;
    YWindowSystem& operator=(const YWindowSystem&) = delete;

    WindowServer& Server() { return *server_; }
    /// The lock messages are handled under; code that builds and runs a window on its own
    /// thread holds it except while its loop waits.
    YCriticalSection& GuiLock() { return guiLock_; }

    // ---- Windows ----
    struct WindowSpec {
        YString title;
        int32_t x = INT32_MIN;  // INT32_MIN: placed by the server
        int32_t y = INT32_MIN;
        int32_t width = 1;
        int32_t height = 1;
        bool visible = false;
        bool resizable = false;  // the user may resize it
        WindowId owner = 0;      // the window it belongs to and stays above; 0: none
    };
    /// Creates a native window owned by the calling thread, which gets its queue with it; null
    /// when the server refuses. With OpenGL switched on (the predicate) and an OpenGL service,
    /// the window gets a context; when that fails GPU drawing is switched off, the warning box
    /// is shown and the window paints through its software drawer.
    std::shared_ptr<NativeWindowRecord> CreateNativeWindow(YWindowClient* client, const WindowSpec& spec);
    /// Releases the OpenGL context and destroys the native window (see the threads note above).
    void DestroyNativeWindow(WindowId window);
    /// The linked record; null once the window was destroyed.
    std::shared_ptr<NativeWindowRecord> Find(WindowId window);

    /// A hidden 1x1 tool window owned by the calling thread, the target of its timers. Throws
    /// YException ("Could not create temporary background window.") when it cannot be made.
    WindowId CreateBackgroundWindow();
    /// Nothing for 0.
    void DestroyBackgroundWindow(WindowId window);

    /// The window's drawer clipped to the whole window: the OpenGL drawer when it has a context,
    /// else the bitmap drawer over the back buffer. Owner thread.
    YDrawer& GetDrawer(NativeWindowRecord& record);
    /// Paints the window twice, then copies what it shows into `target` with alpha 255. Owner thread.
    bool GetScreenShot(NativeWindowRecord& record, YBitmap& target);
    /// Adds a rectangle (inclusive, window coordinates) to the window's dirty area and queues one
    /// paint message for it.
    void Invalidate(WindowId window, const YPixelRect& rect);
    /// Paints the dirty area now and presents it. Owner thread.
    void UpdateWindow(WindowId window);

    // ---- Loops ----
    /// Handles the calling thread's pending messages: at most `limit`, stopping after more than
    /// 10 paint or timer messages in a row. Returns how many were handled.
    int32_t PumpMessages(int32_t limit = kMaxMessagesPerPump);
    /// Runs a modal loop for the window until EndModalLoop ends it, and returns its value. Throws
    /// YException ("MessageLoopCounter not available.") on a thread that has no queue.
    int32_t RunModalLoop(WindowId window);
    /// Ends the innermost loop running for the window; false when none runs.
    bool EndModalLoop(WindowId window, int32_t value);
    /// Loops running on the calling thread.
    int32_t LoopDepthOfThisThread();
    /// Marks the window modal for the windows that own it (its owner, that one's owner and so
    /// on), or clears the mark; marks nest, the last one set is the innermost. While marked it
    /// takes their input: they get the pointer's leave once (no hover shows on them) and then
    /// refuse their presses, releases, pointer moves and leaves, wheel turns, keys, close
    /// requests and dropped files; a refused press, key or close request raises
    /// the innermost modal window over them and asks it to draw attention (OnAttention, on its
    /// own thread). The server is told too (a dialog in the modal state, see WindowServer::SetModal).
    /// A window made without an owner is modal to none: it is not marked.
    void SetWindowModal(WindowId window, bool modal);
    /// The innermost modal window over the window (see SetWindowModal); 0 when none.
    WindowId ModalWindowOver(WindowId window);
    /// Called on the loop's thread when a modal loop starts, before it waits; it may end the run
    /// at once or from another thread. Tests use it to inspect windows and end runs.
    void SetModalRunHook(std::function<void(WindowId window)> hook);
    /// Hands the event to its window's owner as if the server had reported it (a program that
    /// drives its own windows, such as the demo, clicks this way on every back end). Pointer
    /// events first move the pointer there, where the server allows it.
    void PostServerEvent(veltrane::platform::display::ServerEvent event);

    // ---- Timers ----
    /// A timer firing on the calling thread's loops every `periodMs` of the server's clock. At
    /// most one tick waits at a time; none comes after KillTimer or after the window (when not
    /// 0) is destroyed. Returns the timer's id (never 0).
    uint64_t SetTimer(WindowId window, int64_t periodMs, std::function<void()> onTick);
    void KillTimer(uint64_t timer);

    // ---- Screen services ----
    double GetWindowScale(WindowId window);
    /// Primary monitor DPI / 96, at least 1.
    double GetBaseScale();
    bool GetMousePosition(WindowId window, int32_t& x, int32_t& y);
    void GetMouseScreenPosition(int32_t& x, int32_t& y);
    /// Ctrl 0x10, Alt 0x20, Shift 0x40.
    uint8_t GetKeyModifiers();
    /// Moves the pointer to a screen point; false when the desktop refused.
    bool WarpPointer(int32_t x, int32_t y);
    /// Inclusive work area of the monitor holding the point (else the nearest one).
    ScreenRect GetWorkArea(int32_t x, int32_t y);
    /// Of the monitor holding the window's centre; the primary monitor's for 0.
    ScreenRect GetWorkAreaOfWindow(WindowId window);
    void SetTitle(WindowId window, const YString& title);
    void MoveWindow(WindowId window, int32_t x, int32_t y);
    void MinimizeWindow(WindowId window);
    /// Fills the work area of the window's monitor; RestoreWindow gives the earlier rectangle back.
    void MaximizeWindow(WindowId window);
    void RestoreWindow(WindowId window);
    /// The desktop's state of the window: maximised by the program or by the desktop.
    bool IsWindowMaximized(WindowId window);
    /// Where a press moves or resizes an undecorated window (window coordinates), and the
    /// smallest size the user may give it.
    void SetHitAreas(WindowId window, const veltrane::platform::display::HitAreas& areas);
    void SetMinimumSize(WindowId window, int32_t width, int32_t height);
    /// The program's icon (ARGB; copied): every window made from now on carries it, and so do
    /// the windows already there. Windows made before any icon was set carry none.
    void SetWindowIcon(const YBitmap& icon);
    void ShowWindow(WindowId window, bool visible);
    bool IsWindowVisible(WindowId window);
    void SetForegroundWindow(WindowId window);
    WindowId GetForegroundWindow();
    /// 0-15 the standard cursors; other numbers a cursor from `bitmap` (pixels with alpha below
    /// `alphaThreshold` transparent), the arrow when there is none. The pen, eraser and selection
    /// cursors (6-8), for which the desktop has no picture, are made from the style's cursor
    /// image (SetCursorImages) where it has one.
    void SetCursor(int32_t kind, const YBitmap* bitmap = nullptr, int32_t hotX = 0, int32_t hotY = 0,
                   uint8_t alphaThreshold = 1);
    /// SetCursor(kind) unless the kind is the cursor this system showed last through ShowCursor
    /// with no SetCursor since: the pointer's cursor is asked for at every move.
    void ShowCursor(int32_t kind);
    /// A style's cursor picture: the image (borrowed, ARGB), its hot spot and alpha threshold.
    struct CursorImage {
        const YBitmap* bitmap = nullptr;
        int32_t hotX = 0;
        int32_t hotY = 0;
        uint8_t alphaThreshold = 50;
    };
    /// Where the standard cursors' pictures come from (the GUI start installs the style's); false
    /// when there is none for the kind. Null: the system cursors only.
    void SetCursorImages(std::function<bool(int32_t kind, CursorImage& image)> images);
    void RegisterDropTarget(WindowId window, bool accept);
    /// Formats 1 and 13 are text; any other is refused.
    bool SetClipboardText(uint32_t format, const YString& text);
    bool GetClipboardText(uint32_t format, YString& text);
    /// The server's warning box; where the server cannot show one, the fallback box (see
    /// SetWarningFallback) from the calling thread's next loop.
    void ShowWarning(const YString& title, const YString& text);
    /// The program's own box for a warning the server could not show. Null: none.
    void SetWarningFallback(std::function<void(const YString& title, const YString& text)> fallback);
    veltrane::platform::display::NativeSurface GetNativeSurface(WindowId window);

    // ---- OpenGL (installed by the GUI start and the OpenGL drawer) ----
    /// Whether new windows get a context; `switchOff` turns GPU drawing off after a failure.
    void SetOpenGLPredicate(std::function<bool()> enabled, std::function<void()> switchOff);
    void SetOpenGLService(std::function<std::unique_ptr<YWindowOpenGL>()> factory);
    /// Where the line about a context that could not be made goes ("OpenGL context failed,
    /// drawing in software: " and the error); null: standard error.
    void SetOpenGLFailureLog(std::function<void(const YString& line)> log);

    /// Runs the calling thread's end: destroys the windows destroyed meanwhile from other threads
    /// and drops its queue. Called by the thread's own end when it created windows.
    void EndThisThread();

private:
    struct Loop {
        WindowId window = 0;
        bool ended = false;
        int32_t value = 0;
    };
    struct Message {
        // kAttention: OnAttention; kCovered: the pointer's leave for a window a modal window
        // now covers, which refuses every later one.
        enum Kind { kServer, kTimer, kPaint, kAttention, kCovered } kind = kServer;
        veltrane::platform::display::ServerEvent event;
        uint64_t timer = 0;
    };
    struct ThreadQueue {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Message> messages;
        std::vector<Loop*> loops;
        std::vector<std::shared_ptr<NativeWindowRecord>> pendingDestroys;
        bool woken = false;
        bool closed = false;  // the thread has ended: nobody destroys pending windows any more
    };
    struct Timer {
        uint64_t id = 0;
        std::shared_ptr<ThreadQueue> queue;
        WindowId window = 0;
        int64_t period = 0;
        int64_t due = 0;
        bool pending = false;
        std::function<void()> onTick;
    };

    void OnServerEvent(veltrane::platform::display::ServerEvent&& event);
    /// A context that could not be made: the error logged, the GPU warning shown.
    void ReportGpuFailure(const YString& error);
    std::shared_ptr<ThreadQueue> QueueOfThisThread(bool create);
    void Post(const std::shared_ptr<ThreadQueue>& queue, Message&& message);
    void WakeAll();
    void DestroyPending(ThreadQueue& queue);
    void DestroyNow(NativeWindowRecord& record);
    void QueueDueTimers(ThreadQueue& queue);
    /// Milliseconds until this queue's next timer; -1 when it has none.
    int64_t NextTimerDelay(ThreadQueue& queue);
    void WindowProcedure(Message& message);
    void HandleServerEvent(NativeWindowRecord& record, veltrane::platform::display::ServerEvent& event);
    /// True when the event must not reach the window: a modal window is over it. Raises the
    /// modal window and posts it the attention request for a refused press, key or close.
    bool RefusedUnderModal(NativeWindowRecord& record, const veltrane::platform::display::ServerEvent& event);
    void Paint(NativeWindowRecord& record, bool whole);
    void FireTimer(uint64_t timer);
    void ResizeBackBuffer(NativeWindowRecord& record, int32_t width, int32_t height);

    std::unique_ptr<WindowServer> server_;
    YCriticalSection& guiLock_;
    std::mutex mutex_;  // guards the maps and hooks below; never held while calling the server
    std::unordered_map<WindowId, std::shared_ptr<NativeWindowRecord>> windows_;
    std::unordered_map<std::thread::id, std::shared_ptr<ThreadQueue>> queues_;
    std::unordered_map<uint64_t, Timer> timers_;
    uint64_t nextTimer_ = 1;
    std::function<void(WindowId)> modalHook_;
    std::vector<WindowId> modalWindows_;  // SetWindowModal's marks, innermost last
    std::function<bool()> openGLEnabled_;
    std::function<void()> openGLSwitchOff_;
    std::function<void(const YString&, const YString&)> warningFallback_;
    std::function<void(const YString&)> openGLFailureLog_;
    std::function<std::unique_ptr<YWindowOpenGL>()> openGLFactory_;
    std::function<bool(int32_t, CursorImage&)> cursorImages_;
    std::atomic<int32_t> shownCursor_{-1};               // the kind ShowCursor set last; -1 unknown
    std::shared_ptr<const std::vector<uint32_t>> icon_;  // the program's icon, rows of iconWidth_
    int32_t iconWidth_ = 0;
    int32_t iconHeight_ = 0;
};

}  // namespace veltrane::inline gui
