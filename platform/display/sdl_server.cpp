// The SDL2 back end. SDL is used from one display thread only: every call of the interface is a
// command that the display thread runs while the caller waits; between commands the thread waits
// for SDL's events and turns them into ServerEvents for the sink.
//
// No other thread calls SDL at all, not even SDL_PushEvent to wake the display thread: on X11 SDL
// wakes a waiting SDL_WaitEvent by sending an X event, from the pushing thread, to one of the
// windows, and when the display thread destroys that window before the X server has taken the
// event, the X server answers BadWindow and Xlib ends the process. On X11 the display thread
// therefore waits itself, on the X connection and on an eventfd that callers write; the
// connection is found through a hidden window kept for the server's life. Elsewhere (Wayland,
// whose wake-up needs no window) the pushed SDL event still wakes it.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/display/clipboard_text.h"
#include "platform/display/headless_server.h"
#include "platform/display/warning_text.h"
#include "platform/display/window_server.h"
#include "platform/display/x11_errors.h"

namespace veltrane::platform::display {
namespace {

// SDL keycodes to Windows virtual-key codes; letters and digits map to their upper-case ASCII.
int32_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
    switch (key) {
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 0x0D;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return 0x11;
        case SDLK_LALT:
        case SDLK_RALT: return 0x12;
        case SDLK_PAUSE: return 0x13;
        case SDLK_CAPSLOCK: return 0x14;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_SPACE: return 0x20;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_KP_0: return 0x60;
        case SDLK_KP_MULTIPLY: return 0x6A;
        case SDLK_KP_PLUS: return 0x6B;
        case SDLK_KP_MINUS: return 0x6D;
        case SDLK_KP_PERIOD: return 0x6E;
        case SDLK_KP_DIVIDE: return 0x6F;
        case SDLK_SEMICOLON: return 0xBA;
        case SDLK_EQUALS: return 0xBB;
        case SDLK_COMMA: return 0xBC;
        case SDLK_MINUS: return 0xBD;
        case SDLK_PERIOD: return 0xBE;
        case SDLK_SLASH: return 0xBF;
        case SDLK_BACKQUOTE: return 0xC0;
        case SDLK_LEFTBRACKET: return 0xDB;
        case SDLK_BACKSLASH: return 0xDC;
        case SDLK_RIGHTBRACKET: return 0xDD;
        case SDLK_QUOTE: return 0xDE;
        default: return 0;
    }
}

uint8_t KeyModifiers(uint16_t mod) {
    uint8_t m = 0;
    if (mod & KMOD_CTRL) m |= kModCtrl;
    if (mod & KMOD_ALT) m |= kModAlt;
    if (mod & KMOD_SHIFT) m |= kModShift;
    return m;
}

uint8_t ButtonModifiers(uint32_t buttons) {
    uint8_t m = 0;
    if (buttons & SDL_BUTTON_LMASK) m |= kModLeftButton;
    if (buttons & SDL_BUTTON_MMASK) m |= kModMiddleButton;
    if (buttons & SDL_BUTTON_RMASK) m |= kModRightButton;
    return m;
}

// Index of a button in the input kinds: left 0, right 1, middle 2; -1 for the others.
int32_t ButtonIndex(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// Code points of a UTF-8 text.
std::vector<uint32_t> CodePoints(const char* text) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t c = *p;
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        c &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
        ++p;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) c = (c << 6) | (*p & 0x3F);
        out.push_back(c);
    }
    return out;
}

class SdlServer final : public WindowServer {
public:
    bool Start() {
        std::promise<bool> started;
        auto result = started.get_future();
        thread_ = std::thread([this, &started] { Main(started); });
        if (result.get()) return true;
        thread_.join();
        return false;
    }

    ~SdlServer() override {
        if (!thread_.joinable()) return;
        Run([this] { stop_ = true; });
        thread_.join();
        if (wakeFd_ >= 0) close(wakeFd_);
    }

    const char* Name() const override { return "sdl2"; }
    void SetEventSink(EventSink sink) override {
        std::lock_guard hold(sinkMutex_);
        sink_ = std::move(sink);
    }
    int64_t NowMs() override { return MonotonicMilliseconds(); }
    bool VirtualClock() const override { return false; }

    WindowId CreateWindow(const WindowParams& p) override {
        WindowId id = 0;
        Run([&] {
            // Undecorated: the program paints its own caption bands, and a press there moves the
            // window through the hit test below.
            uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_BORDERLESS;
            flags |= p.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
            if (p.tool) flags |= SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR;
            if (p.resizable) flags |= SDL_WINDOW_RESIZABLE;
            // An OpenGL window gets its EGL surface from the context code (gl_context.h) on the
            // window's default visual: SDL needs no GL library of its own for it, and a machine
            // without one still gets its windows (they then paint in software).
            int x = p.x == INT32_MIN ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : p.x;
            int y = p.y == INT32_MIN ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : p.y;
            SDL_Window* w = SDL_CreateWindow(p.title.c_str(), x, y, p.width, p.height, flags);
            if (w == nullptr) return;
            id = SDL_GetWindowID(w);
            windows_[id] = w;
            extras_[id].tool = p.tool;
            Display* display = nullptr;
            ::Window xwindow = 0;
            if (X11Of(w, display, xwindow)) {
                extras_[id].xwindow = xwindow;
                OwnX11Window(xwindow);
            }
            SDL_SetWindowHitTest(w, &SdlServer::HitTestThunk, this);
        });
        return id;
    }

    void DestroyWindow(WindowId window) override {
        Run([&] {
            // A window another client destroyed is freed here too (SDL's own record of it).
            if (auto found = windows_.find(window); found != windows_.end()) {
                DestroySdlWindow(window, found->second);
                windows_.erase(window);
                extras_.erase(window);
                for (auto& [id, extra] : extras_)
                    if (extra.owner == window) extra.owner = 0;
            }
        });
    }

    void Present(WindowId window, const uint32_t* pixels, int32_t width, int32_t height, const ScreenRect* rects,
                 int32_t count) override {
        if (pixels == nullptr) return;
        // Small dirty areas are copied and drawn while the caller goes on: a hand-off and a wait
        // for the display thread cost more than the copy. Large ones are drawn while the caller
        // waits, straight from its pixels.
        if (rects != nullptr && std::this_thread::get_id() != thread_.get_id()) {
            int64_t area = 0;
            for (int32_t i = 0; i < count; ++i) {
                const ScreenRect r = rects[i].ClippedTo(width, height);
                if (!r.IsEmpty()) area += static_cast<int64_t>(r.right - r.left + 1) * (r.bottom - r.top + 1);
            }
            if (area <= kCopiedPresentArea && PresentCopy(window, pixels, width, height, rects, count, area)) return;
        }
        Run([&] { Draw(window, pixels, width, rects, count, width, height); });
    }

    void SetTitle(WindowId window, const std::string& title) override {
        Run([&] {
            if (SDL_Window* w = Find(window)) SDL_SetWindowTitle(w, title.c_str());
        });
    }
    void Move(WindowId window, int32_t x, int32_t y) override {
        Run([&] {
            if (SDL_Window* w = Find(window)) SDL_SetWindowPosition(w, x, y);
        });
    }
    // SDL's X11 back end raises a window whose size, minimum size or resizability it sets (so
    // that a window manager reads the new hints again): the windows it owns go back above it.
    void Resize(WindowId window, int32_t width, int32_t height) override {
        Run([&] {
            SDL_Window* w = Find(window);
            if (w == nullptr) return;
            SDL_SetWindowSize(w, width, height);
            KeepOwnedAbove(window);
        });
    }
    ScreenRect Frame(WindowId window) override {
        ScreenRect r;
        Run([&] {
            if (SDL_Window* w = Find(window)) {
                int x = 0, y = 0, cw = 0, ch = 0;
                SDL_GetWindowPosition(w, &x, &y);
                SDL_GetWindowSize(w, &cw, &ch);
                r = {x, y, x + cw - 1, y + ch - 1};
            }
        });
        return r;
    }
    // On X11 maximising is done here, not asked of a window manager: without one nobody would
    // answer, and a window of a fixed size is refused by one. The window takes the work area of its
    // monitor and keeps its rectangle for the restore.
    void SetState(WindowId window, WindowState state) override {
        Run([&] {
            SDL_Window* w = Find(window);
            if (w == nullptr) return;
            Extra& extra = extras_[window];
            if (state == WindowState::kMinimized) {
                SDL_MinimizeWindow(w);
            } else if (std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) {
                // A Wayland client cannot place its windows; the compositor, always there, maximises.
                if (state == WindowState::kMaximized) SDL_MaximizeWindow(w);
                else SDL_RestoreWindow(w);
            } else if (state == WindowState::kMaximized) {
                if (extra.maximized || (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) != 0) return;
                SDL_GetWindowPosition(w, &extra.normal.x, &extra.normal.y);
                SDL_GetWindowSize(w, &extra.normal.w, &extra.normal.h);
                const int display = std::max(SDL_GetWindowDisplayIndex(w), 0);
                SDL_Rect area{};
                if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0) return;
                extra.maximized = true;
                SDL_SetWindowPosition(w, area.x, area.y);
                SDL_SetWindowSize(w, area.w, area.h);
            } else if (extra.maximized) {
                extra.maximized = false;
                SDL_SetWindowSize(w, extra.normal.w, extra.normal.h);
                SDL_SetWindowPosition(w, extra.normal.x, extra.normal.y);
            } else {
                SDL_RestoreWindow(w);
            }
            KeepOwnedAbove(window);
        });
    }
    WindowState State(WindowId window) override {
        WindowState s = WindowState::kNormal;
        Run([&] {
            if (SDL_Window* w = Find(window)) {
                uint32_t f = SDL_GetWindowFlags(w);
                if (f & SDL_WINDOW_MINIMIZED) s = WindowState::kMinimized;
                else if ((f & SDL_WINDOW_MAXIMIZED) != 0 || extras_[window].maximized) s = WindowState::kMaximized;
            }
        });
        return s;
    }
    // Mapped, a window comes to the top: its shown owned windows go above it again, and a modal
    // one among them keeps the keys.
    void Show(WindowId window, bool visible) override {
        Run([&] {
            SDL_Window* w = Find(window);
            if (w == nullptr) return;
            if (!visible) {
                SDL_HideWindow(w);
                return;
            }
            SDL_ShowWindow(w);
            KeepOwnedAbove(window);
            if (SDL_Window* modal = Find(ModalOver(window))) SDL_SetWindowInputFocus(modal);
        });
    }
    bool IsVisible(WindowId window) override {
        bool v = false;
        Run([&] {
            if (SDL_Window* w = Find(window)) v = (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
        });
        return v;
    }
    // SDL_RaiseWindow asks a window manager for the focus; without one only the explicit input
    // focus gives the window the keys. A window with a modal window over it gives them to that one.
    void Raise(WindowId window) override {
        Run([&] {
            SDL_Window* w = Find(window);
            if (w == nullptr) return;
            SDL_RaiseWindow(w);
            KeepOwnedAbove(window);
            SDL_Window* focus = Find(ModalOver(window));
            if (focus == nullptr) focus = w;
            if (!extras_[window].tool && (SDL_GetWindowFlags(focus) & SDL_WINDOW_SHOWN) != 0)
                SDL_SetWindowInputFocus(focus);
        });
    }
    void SetOwner(WindowId window, WindowId owner) override {
        Run([&] {
            SDL_Window* w = Find(window);
            SDL_Window* o = Find(owner);
            if (w == nullptr || o == nullptr || w == o) return;
            // No circle: an owner that the window owns itself, however far down, is refused.
            for (auto up = extras_.find(owner); up != extras_.end(); up = extras_.find(up->second.owner)) {
                if (up->first == window) return;
            }
            extras_[window].owner = owner;
            // X11: WM_TRANSIENT_FOR; Wayland: the toplevel's parent.
            SDL_SetWindowModalFor(w, o);
        });
    }
    void SetModal(WindowId window, bool modal) override {
        Run([&] {
            SDL_Window* w = Find(window);
            if (w == nullptr) return;
            extras_[window].modal = modal;
            MarkModal(w, modal);
        });
    }
    void SetHitAreas(WindowId window, const HitAreas& areas) override {
        Run([&] {
            SDL_Window* w = Find(window);
            if (w == nullptr) return;
            extras_[window].hit = areas;
            // Resizable windows have resize edges; the others keep their size (min = max).
            const SDL_bool resizable = areas.resizeBorder > 0 ? SDL_TRUE : SDL_FALSE;
            if (((SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE) != 0) != (resizable == SDL_TRUE)) {
                SDL_SetWindowResizable(w, resizable);
                KeepOwnedAbove(window);
            }
        });
    }
    // SDL's X11 back end raises a resizable window whenever its minimum size is set: a window
    // laid out again at the same size (a style edit under an open dialog) keeps its place in the
    // stacking order.
    void SetMinimumSize(WindowId window, int32_t width, int32_t height) override {
        Run([&] {
            SDL_Window* w = Find(window);
            if (w == nullptr) return;
            int minWidth = 0, minHeight = 0;
            SDL_GetWindowMinimumSize(w, &minWidth, &minHeight);
            if (minWidth == std::max(width, 1) && minHeight == std::max(height, 1)) return;
            SDL_SetWindowMinimumSize(w, std::max(width, 1), std::max(height, 1));
            KeepOwnedAbove(window);
        });
    }
    void SetIcon(WindowId window, const uint32_t* pixels, int32_t width, int32_t height) override {
        if (pixels == nullptr || width <= 0 || height <= 0) return;
        Run([&] {
            SDL_Window* w = Find(window);
            if (w == nullptr) return;
            SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                                   width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (icon == nullptr) return;
            SDL_SetWindowIcon(w, icon);
            SDL_FreeSurface(icon);
        });
    }
    WindowId Foreground() override {
        WindowId id = 0;
        Run([&] {
            if (SDL_Window* w = SDL_GetKeyboardFocus()) id = SDL_GetWindowID(w);
        });
        return id;
    }
    double WindowScale(WindowId) override { return 1.0; }
    void AcceptDrops(WindowId window, bool accept) override {
        Run([&] {
            if (Find(window) == nullptr) return;
            if (accept) drops_[window] = true;
            else drops_.erase(window);
            SDL_EventState(SDL_DROPFILE, drops_.empty() ? SDL_DISABLE : SDL_ENABLE);
        });
    }

    std::vector<Monitor> Monitors() override {
        std::vector<Monitor> out;
        Run([&] {
            int n = SDL_GetNumVideoDisplays();
            for (int i = 0; i < n; ++i) {
                SDL_Rect b{}, u{};
                if (SDL_GetDisplayBounds(i, &b) != 0) continue;
                if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
                Monitor m;
                m.bounds = {b.x, b.y, b.x + b.w - 1, b.y + b.h - 1};
                m.usable = {u.x, u.y, u.x + u.w - 1, u.y + u.h - 1};
                float ddpi = 0, hdpi = 0, vdpi = 0;
                if (SDL_GetDisplayDPI(i, &ddpi, &hdpi, &vdpi) == 0 && hdpi > 0) m.dpi = hdpi;
                out.push_back(m);
            }
        });
        if (out.empty()) out.push_back(Monitor{{0, 0, 639, 479}, {0, 0, 639, 479}, 96.0});
        return out;
    }
    // On X11 the server is asked: SDL's global state follows only the motion it has seen, and
    // stands still while a window that the program moves itself is dragged.
    void PointerPosition(int32_t& x, int32_t& y) override {
        Run([&] {
            int gx = 0, gy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (anchor_ != nullptr && SDL_GetWindowWMInfo(anchor_, &info) && info.subsystem == SDL_SYSWM_X11) {
                Display* display = info.info.x11.display;
                ::Window root = 0, child = 0;
                int rx = 0, ry = 0, wx = 0, wy = 0;
                unsigned int mask = 0;
                if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask)) {
                    gx = rx;
                    gy = ry;
                }
            }
            x = gx;
            y = gy;
        });
    }
    bool WarpPointer(int32_t x, int32_t y) override {
        bool ok = false;
        Run([&] { ok = SDL_WarpMouseGlobal(x, y) == 0; });
        return ok;
    }
    uint8_t Modifiers() override {
        uint8_t m = 0;
        Run([&] { m = KeyModifiers(static_cast<uint16_t>(SDL_GetModState())); });
        return m;
    }
    void SetCursor(int32_t kind) override {
        static constexpr SDL_SystemCursor kSystem[16] = {SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_WAIT,
                                                         SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
                                                         SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_NO,
                                                         SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_ARROW,
                                                         SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_SIZEALL,
                                                         SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZENS,
                                                         SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_ARROW,
                                                         SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_HAND};
        Run([&] {
            if (kind == 13) {
                SDL_ShowCursor(SDL_DISABLE);
                return;
            }
            SDL_ShowCursor(SDL_ENABLE);
            int32_t k = kind >= 0 && kind < 16 ? kind : 0;
            if (systemCursors_[k] == nullptr) systemCursors_[k] = SDL_CreateSystemCursor(kSystem[k]);
            if (systemCursors_[k] != nullptr) SDL_SetCursor(systemCursors_[k]);
        });
    }
    void SetCustomCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY) override {
        Run([&] {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                                width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (s == nullptr) return;
            SDL_Cursor* c = SDL_CreateColorCursor(s, hotX, hotY);
            SDL_FreeSurface(s);
            if (c == nullptr) return;
            SDL_ShowCursor(SDL_ENABLE);
            SDL_SetCursor(c);
            if (customCursor_ != nullptr) SDL_FreeCursor(customCursor_);
            customCursor_ = c;
        });
    }

    bool SetClipboardText(const std::string& text) override {
        bool ok = false;
        Run([&] { ok = SDL_SetClipboardText(text.c_str()) == 0; });
        return ok;
    }
    bool GetClipboardText(std::string& text) override {
        bool ok = false;
        Run([&] {
            char* t = SDL_GetClipboardText();
            if (t == nullptr) return;
            text = t;
            ok = true;
            SDL_free(t);
        });
        return ok;
    }
    // SDL's clipboard holds one UTF-8 text and needs no opening; formats 1 and 13 are converted
    // around it, other formats are refused.
    int OpenClipboard(std::string&) override { return 0; }
    void CloseClipboard() override {}
    int PutClipboardData(uint32_t format, const uint8_t* bytes, size_t size, std::string& detail) override {
        if (format != kClipboardText && format != kClipboardUnicodeText) return EINVAL;
        const std::string text = ClipboardBytesToUtf8(format, bytes, size);
        int error = 0;
        Run([&] {
            if (SDL_SetClipboardText(text.c_str()) == 0) return;
            error = EIO;
            detail = SDL_GetError();
        });
        return error;
    }
    int TakeClipboardData(uint32_t format, std::vector<uint8_t>& bytes, std::string& detail) override {
        if (format != kClipboardText && format != kClipboardUnicodeText) return ENODATA;
        std::string text;
        int error = 0;
        Run([&] {
            if (!SDL_HasClipboardText()) {
                error = ENODATA;
                return;
            }
            char* t = SDL_GetClipboardText();
            if (t == nullptr) {
                error = EIO;
                detail = SDL_GetError();
                return;
            }
            text = t;
            SDL_free(t);
        });
        if (error == 0) bytes = Utf8ToClipboardBytes(format, text);
        return error;
    }
    // SDL's box shows each line of the text on one row: the lines are broken to fit the work area.
    bool ShowWarning(const std::string& title, const std::string& text) override {
        int result = 0;
        Run([&] {
            SDL_Rect area{};
            if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0) area.w = 640;
            const std::string lines = WrapLines(text, WarningBoxColumns(area.w));
            result = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), lines.c_str(), nullptr);
        });
        return result == 0;
    }
    NativeSurface Surface(WindowId window) override {
        NativeSurface s;
        Run([&] {
            SDL_Window* w = Find(window);
            if (w == nullptr) return;
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (!SDL_GetWindowWMInfo(w, &info)) return;
            if (info.subsystem == SDL_SYSWM_X11) {
                s.kind = NativeSurface::kX11;
                s.display = info.info.x11.display;
                s.window = info.info.x11.window;
            } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
                s.kind = NativeSurface::kWayland;
                s.display = info.info.wl.display;
                s.surface = info.info.wl.surface;
            }
        });
        return s;
    }

private:
    // Display thread only, like the windows they belong to.
    struct Extra {
        bool tool = false;
        bool maximized = false;  // maximised here (SetState), `normal` is its rectangle before
        SDL_Rect normal{};
        HitAreas hit;
        WindowId owner = 0;          // SetOwner
        bool modal = false;          // SetModal
        uint64_t lastDragPress = 0;  // SDL ticks of the last press on a caption band
        SDL_Point lastDragPoint{};
        bool doubleClick = false;   // the press let through is the second of a double click
        unsigned long xwindow = 0;  // X11: the window's id
        bool gone = false;          // X11: destroyed by another client; no call reaches it any more
    };

    // Whether a window manager runs, which moves and sizes windows for a press on the hit
    // areas: on X11 the owner of the screen's manager selection; Wayland's compositor always does.
    bool HasWindowManager(SDL_Window* w) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(w, &info)) return false;
        if (info.subsystem != SDL_SYSWM_X11) return info.subsystem == SDL_SYSWM_WAYLAND;
        Display* display = info.info.x11.display;
        const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
        return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
    }

    // Whether the left button is still down. A window manager asked to move a window after the
    // button came up again (a quick click read late) keeps moving it until the next click; such a
    // press goes to the window as a click instead.
    bool LeftButtonHeld(SDL_Window* w) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return true;
        Display* display = info.info.x11.display;
        ::Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask)) return true;
        return (mask & Button1Mask) != 0;
    }

    static SDL_HitTestResult HitTestThunk(SDL_Window* w, const SDL_Point* point, void* server) {
        return static_cast<SdlServer*>(server)->HitTest(w, *point);
    }

    // Called by SDL on the display thread for a left press. A move or resize is handed to the
    // window manager; without one (nobody would carry it out) the press goes to the window, whose
    // control base moves and sizes it itself. The second press of a double click on a caption
    // band goes to the window too: it maximises and restores it. A window with a modal window
    // over it is neither moved nor sized: the press goes to it, which refuses it as it refuses
    // any other press then.
    SDL_HitTestResult HitTest(SDL_Window* w, const SDL_Point& point) {
        auto found = extras_.find(SDL_GetWindowID(w));
        if (found == extras_.end() || ModalOver(found->first) != 0) return SDL_HITTEST_NORMAL;
        Extra& extra = found->second;
        if (extra.maximized || (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) != 0) return SDL_HITTEST_NORMAL;
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        const HitKind kind = HitAt(extra.hit, width, height, point.x, point.y);
        if (kind == HitKind::kNone) return SDL_HITTEST_NORMAL;
        if (kind == HitKind::kDrag) {
            const uint64_t now = SDL_GetTicks64();
            const bool second = extra.lastDragPress != 0 && now - extra.lastDragPress <= 500 &&
                                std::abs(point.x - extra.lastDragPoint.x) <= 4 &&
                                std::abs(point.y - extra.lastDragPoint.y) <= 4;
            extra.lastDragPress = second ? 0 : now;
            extra.lastDragPoint = point;
            if (second) {
                extra.doubleClick = true;
                return SDL_HITTEST_NORMAL;
            }
        }
        if (!HasWindowManager(w) || !LeftButtonHeld(w)) return SDL_HITTEST_NORMAL;
        if (kind == HitKind::kDrag) {
            // A click with a modifier held stays a click (the developer keys of a caption band).
            if ((SDL_GetModState() & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT)) != 0) return SDL_HITTEST_NORMAL;
            return SDL_HITTEST_DRAGGABLE;
        }
        static constexpr SDL_HitTestResult kResize[] = {SDL_HITTEST_RESIZE_TOPLEFT,     SDL_HITTEST_RESIZE_TOP,
                                                        SDL_HITTEST_RESIZE_TOPRIGHT,    SDL_HITTEST_RESIZE_RIGHT,
                                                        SDL_HITTEST_RESIZE_BOTTOMRIGHT, SDL_HITTEST_RESIZE_BOTTOM,
                                                        SDL_HITTEST_RESIZE_BOTTOMLEFT,  SDL_HITTEST_RESIZE_LEFT};
        return kResize[static_cast<int32_t>(kind) - static_cast<int32_t>(HitKind::kResizeTopLeft)];
    }

    // The window while it exists; a window another client destroyed is found no more.
    SDL_Window* Find(WindowId window) {
        auto found = windows_.find(window);
        if (found == windows_.end()) return nullptr;
        auto extra = extras_.find(window);
        return extra != extras_.end() && extra->second.gone ? nullptr : found->second;
    }

    // SDL hides a window it destroys and, on X11, waits for the X server to report it unmapped:
    // for a window another client destroyed that report may never come (SDL may still take the
    // window for mapped), so it is queued here first.
    void DestroySdlWindow(WindowId window, SDL_Window* w) {
        auto extra = extras_.find(window);
        Display* display = nullptr;
        ::Window xwindow = 0;
        if (extra != extras_.end() && extra->second.gone && X11Of(w, display, xwindow)) {
            XEvent unmapped{};
            unmapped.type = UnmapNotify;
            unmapped.xunmap.display = display;
            unmapped.xunmap.event = xwindow;
            unmapped.xunmap.window = xwindow;
            XPutBackEvent(display, &unmapped);
        }
        SDL_DestroyWindow(w);
    }

    // X11: another client destroyed one of the windows (a DestroyNotify that SDL passes on).
    // The window is gone at once for every command, and the program is told.
    void TranslateSystemEvent(const SDL_SysWMmsg* msg) {
        if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return;
        const XEvent& x = msg->msg.x11.event;
        if (x.type != DestroyNotify) return;
        for (auto& [id, extra] : extras_) {
            if (extra.gone || extra.xwindow == 0 || extra.xwindow != x.xdestroywindow.window) continue;
            extra.gone = true;
            extra.modal = false;
            ServerEvent out;
            out.type = ServerEvent::kDestroyed;
            out.window = id;
            Emit(std::move(out));
            return;
        }
    }

    // The X11 display and window of an SDL window; false off X11.
    static bool X11Of(SDL_Window* w, Display*& display, ::Window& window) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (w == nullptr || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
        display = info.info.x11.display;
        window = info.info.x11.window;
        return true;
    }

    bool Shown(WindowId window) {
        SDL_Window* w = Find(window);
        return w != nullptr && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
    }

    // The topmost shown modal window owned by the window or by a window it owns, the latest
    // made first; 0 when none.
    WindowId ModalOver(WindowId window) {
        for (auto it = extras_.rbegin(); it != extras_.rend(); ++it) {
            if (!it->second.modal || it->first == window || !Shown(it->first)) continue;
            WindowId up = it->second.owner;
            while (up != 0 && up != window) {
                auto above = extras_.find(up);
                up = above != extras_.end() ? above->second.owner : 0;
            }
            if (up == window) return it->first;
        }
        return 0;
    }

    // Without a window manager nobody keeps an owned window above its owner: its shown owned
    // windows are raised again, in the order they were made, each followed by its own. A window
    // manager does it itself (WM_TRANSIENT_FOR).
    void KeepOwnedAbove(WindowId window) {
        SDL_Window* w = Find(window);
        Display* display = nullptr;
        ::Window xwindow = 0;
        if (w == nullptr || !X11Of(w, display, xwindow) || HasWindowManager(w)) return;
        RaiseOwned(window, display, 0);
    }
    void RaiseOwned(WindowId window, Display* display, int32_t depth) {
        if (depth > 64) return;  // owners form no circle (SetOwner); a bound all the same
        for (auto& [id, extra] : extras_) {
            if (extra.owner != window || !Shown(id)) continue;
            Display* d = nullptr;
            ::Window x = 0;
            if (X11Of(Find(id), d, x)) XRaiseWindow(display, x);
            RaiseOwned(id, display, depth + 1);
        }
        XFlush(display);
    }

    // A modal window is a dialog for the window manager, in the modal state
    // (_NET_WM_STATE_MODAL). Before the window is mapped, and without a window manager, the
    // property is written; a window manager managing the window is asked with the standard
    // client message. A mark taken off is written as well: a window manager that reads the
    // window's unmapping first ignores the message, and may leave the state on the window.
    void MarkModal(SDL_Window* w, bool modal) {
        Display* display = nullptr;
        ::Window window = 0;
        if (!X11Of(w, display, window)) return;
        const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        const Atom type = XInternAtom(display, modal ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL", False);
        XChangeProperty(display, window, typeAtom, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        const Atom stateAtom = XInternAtom(display, "_NET_WM_STATE", False);
        const Atom modalAtom = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
        XWindowAttributes attributes{};
        const bool mapped = XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
        if (mapped && HasWindowManager(w)) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = stateAtom;
            event.xclient.format = 32;
            event.xclient.data.l[0] = modal ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
            event.xclient.data.l[1] = static_cast<long>(modalAtom);
            event.xclient.data.l[3] = 1;  // a normal application asks
            XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &event);
            XFlush(display);
            if (modal) return;
        }
        std::vector<Atom> states;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, stateAtom, 0, 64, False, XA_ATOM, &actual, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && format == 32) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                if (atoms[i] != modalAtom) states.push_back(static_cast<Atom>(atoms[i]));
        }
        if (data != nullptr) XFree(data);
        if (modal) states.push_back(modalAtom);
        XChangeProperty(display, window, stateAtom, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
        XFlush(display);
    }

    // Runs `command` on the display thread and waits for it; on the display thread itself, at once.
    void Run(const std::function<void()>& command) {
        if (std::this_thread::get_id() == thread_.get_id()) {
            command();
            return;
        }
        std::promise<void> done;
        auto finished = done.get_future();
        if (Queue([&] {
                command();
                done.set_value();
            }))
            Wake();
        finished.get();
    }

    // The pixels of a small present, copied to be drawn later.
    struct CopiedPresent {
        struct Part {
            ScreenRect rect;  // in the window
            size_t start;     // its first pixel in `pixels`; its rows follow one another
        };
        std::vector<Part> parts;
        std::vector<uint32_t> pixels;
        int32_t width = 0, height = 0;  // of the caller's pixels
    };

    // Converts the rectangles of `pixels` (rows of `stride` pixels, covering width x height of
    // the window) into the window's surface and shows them; every rectangle when rects is null.
    // Display thread only.
    void Draw(WindowId window, const uint32_t* pixels, int32_t stride, const ScreenRect* rects, int32_t count,
              int32_t width, int32_t height) {
        SDL_Window* w = Find(window);
        if (w == nullptr) return;
        SDL_Surface* surface = SDL_GetWindowSurface(w);
        if (surface == nullptr) return;
        int32_t cw = std::min(width, surface->w);
        int32_t ch = std::min(height, surface->h);
        ScreenRect whole{0, 0, cw - 1, ch - 1};
        if (rects == nullptr) {
            rects = &whole;
            count = 1;
        }
        std::vector<SDL_Rect> update;
        for (int32_t i = 0; i < count; ++i) {
            ScreenRect r = rects[i].ClippedTo(cw, ch);
            if (r.IsEmpty()) continue;
            auto* target = static_cast<uint8_t*>(surface->pixels) + static_cast<int64_t>(r.top) * surface->pitch +
                           r.left * surface->format->BytesPerPixel;
            SDL_ConvertPixels(r.right - r.left + 1, r.bottom - r.top + 1, SDL_PIXELFORMAT_ARGB8888,
                              pixels + static_cast<int64_t>(r.top) * stride + r.left, stride * 4, surface->format->format,
                              target, surface->pitch);
            update.push_back({r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1});
        }
        if (!update.empty()) SDL_UpdateWindowSurfaceRects(w, update.data(), static_cast<int>(update.size()));
    }

    // Queues a copy of the rectangles' pixels to be drawn without waiting; false (nothing queued)
    // when enough copies wait already, so that a caller faster than the display waits for it.
    bool PresentCopy(WindowId window, const uint32_t* pixels, int32_t width, int32_t height, const ScreenRect* rects,
                     int32_t count, int64_t area) {
        if (pendingCopies_.load() >= kPendingCopies) return false;
        // Each rectangle's rows one after the other, rectangle after rectangle, in a buffer that a
        // drawn present left: no allocation, and its pages are mapped already.
        std::shared_ptr<CopiedPresent> copy = SpareCopy();
        copy->width = width;
        copy->height = height;
        copy->pixels.reserve(static_cast<size_t>(area));
        for (int32_t i = 0; i < count; ++i) {
            const ScreenRect r = rects[i].ClippedTo(width, height);
            if (r.IsEmpty()) continue;
            const int32_t w = r.right - r.left + 1;
            const size_t start = copy->pixels.size();
            for (int32_t y = r.top; y <= r.bottom; ++y) {
                const uint32_t* row = pixels + static_cast<int64_t>(y) * width + r.left;
                copy->pixels.insert(copy->pixels.end(), row, row + w);
            }
            copy->parts.push_back({r, start});
        }
        if (copy->parts.empty()) {
            KeepSpare(std::move(copy));
            return true;
        }
        pendingCopies_.fetch_add(1);
        if (Queue([this, window, copy] {
                DrawCopy(window, *copy);
                pendingCopies_.fetch_sub(1);
                KeepSpare(copy);
            }))
            Wake();
        return true;
    }

    // An empty copy for the next small present: one a drawn present left, else a new one.
    std::shared_ptr<CopiedPresent> SpareCopy() {
        {
            std::lock_guard hold(spareMutex_);
            if (!spareCopies_.empty()) {
                std::shared_ptr<CopiedPresent> copy = std::move(spareCopies_.back());
                spareCopies_.pop_back();
                return copy;
            }
        }
        return std::make_shared<CopiedPresent>();
    }

    // Keeps a drawn copy, emptied, for a later present; at most kSpareCopies are kept.
    void KeepSpare(std::shared_ptr<CopiedPresent> copy) {
        copy->parts.clear();
        copy->pixels.clear();
        std::lock_guard hold(spareMutex_);
        if (spareCopies_.size() < kSpareCopies) spareCopies_.push_back(std::move(copy));
    }

    // Converts the copied rectangles into the window's surface, clipped to it, and shows them.
    // Display thread only.
    void DrawCopy(WindowId window, const CopiedPresent& copy) {
        SDL_Window* w = Find(window);
        if (w == nullptr) return;
        SDL_Surface* surface = SDL_GetWindowSurface(w);
        if (surface == nullptr) return;
        const int32_t cw = std::min(copy.width, surface->w), ch = std::min(copy.height, surface->h);
        std::vector<SDL_Rect> update;
        for (const CopiedPresent::Part& part : copy.parts) {
            const ScreenRect r = part.rect.ClippedTo(cw, ch);
            if (r.IsEmpty()) continue;
            const int32_t stride = part.rect.right - part.rect.left + 1;
            const uint32_t* source = copy.pixels.data() + part.start +
                                     static_cast<int64_t>(r.top - part.rect.top) * stride + (r.left - part.rect.left);
            auto* target = static_cast<uint8_t*>(surface->pixels) + static_cast<int64_t>(r.top) * surface->pitch +
                           r.left * surface->format->BytesPerPixel;
            SDL_ConvertPixels(r.right - r.left + 1, r.bottom - r.top + 1, SDL_PIXELFORMAT_ARGB8888, source, stride * 4,
                              surface->format->format, target, surface->pitch);
            update.push_back({r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1});
        }
        if (!update.empty()) SDL_UpdateWindowSurfaceRects(w, update.data(), static_cast<int>(update.size()));
    }

    // Appends a command; true when the queue was empty, and only then must the display thread be
    // woken: it runs every command queued before it takes the queue, and looks again after.
    bool Queue(std::function<void()> command) {
        std::lock_guard hold(commandMutex_);
        commands_.push_back(std::move(command));
        return commands_.size() == 1;
    }

    // Wakes the display thread to run the queued commands (see the top of the file).
    void Wake() {
        if (wakeFd_ >= 0) {
            const uint64_t one = 1;
            while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
            }
            return;
        }
        SDL_Event wake{};
        wake.type = wakeEvent_;
        SDL_PushEvent(&wake);
    }

    // Runs the commands queued so far; false when there were none.
    bool RunCommands() {
        std::deque<std::function<void()>> commands;
        {
            std::lock_guard hold(commandMutex_);
            commands.swap(commands_);
        }
        for (auto& c : commands) c();
        return !commands.empty();
    }

    // The X11 loop: SDL's events and the commands until neither has anything, then a wait on the
    // X connection and the eventfd. Every pass ends with SDL_PollEvent, which reads what Xlib
    // has queued (replies of the commands read events too), so the wait never sleeps on queued
    // events. The timeout lets SDL do its timed work (delayed focus changes).
    void RunX11Loop(int connection) {
        while (!stop_) {
            bool busy = RunCommands();
            SDL_Event e;
            while (!stop_ && SDL_PollEvent(&e) != 0) {
                busy = true;
                if (e.type != wakeEvent_) Translate(e);
            }
            if (busy || stop_) continue;
            pollfd waits[2] = {{connection, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            if (poll(waits, 2, 100) > 0 && (waits[1].revents & POLLIN) != 0) {
                uint64_t count = 0;
                while (read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
                }
            }
        }
    }

    // The X connection's descriptor, through the hidden anchor window; -1 off X11.
    int X11Connection() {
        anchor_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        if (anchor_ == nullptr) return -1;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(anchor_, &info) && info.subsystem == SDL_SYSWM_X11) {
            return ConnectionNumber(info.info.x11.display);
        }
        SDL_DestroyWindow(anchor_);
        anchor_ = nullptr;
        return -1;
    }

    void Emit(ServerEvent&& e) {
        // Held through the call, so a sink being replaced is never called afterwards.
        std::lock_guard hold(sinkMutex_);
        if (sink_) sink_(std::move(e));
    }

    void Main(std::promise<bool>& started) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Back buffers go straight to the window system's own surface, not through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            started.set_value(false);
            return;
        }
        // A display that refuses us makes SDL fall back to its off-screen driver, whose windows
        // nobody sees: that is no display at all.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
            SDL_Quit();
            started.set_value(false);
            return;
        }
        // SDL's wake-ups travel on a connection of their own and may reach a window destroyed
        // a moment before: Xlib would end the process for it.
        if (std::strcmp(driver, "x11") == 0) {
            FilterX11Errors(nullptr);
            // X's own events reach the loop too: a window that another client destroys is seen so.
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        }
        wakeEvent_ = SDL_RegisterEvents(1);
        SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
        const int connection = X11Connection();
        if (connection >= 0) wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // Set before the server is handed out: no caller wakes the thread before it.
        started.set_value(true);
        if (wakeFd_ >= 0) {
            RunX11Loop(connection);
        } else {
            while (!stop_) {
                SDL_Event e;
                if (SDL_WaitEvent(&e) == 0) continue;
                if (e.type == wakeEvent_) {
                    RunCommands();
                    continue;
                }
                Translate(e);
            }
        }
        for (SDL_Cursor* c : systemCursors_) {
            if (c != nullptr) SDL_FreeCursor(c);
        }
        if (customCursor_ != nullptr) SDL_FreeCursor(customCursor_);
        for (auto& [id, w] : windows_) DestroySdlWindow(id, w);
        windows_.clear();
        if (anchor_ != nullptr) SDL_DestroyWindow(anchor_);
        SDL_Quit();
    }

    void Translate(const SDL_Event& e) {
        ServerEvent out;
        switch (e.type) {
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) return;
                out.window = e.motion.windowID;
                out.kind = kMove;
                out.x = e.motion.x;
                out.y = e.motion.y;
                out.modifiers = ButtonModifiers(e.motion.state);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) return;
                int32_t b = ButtonIndex(e.button.button);
                if (b < 0) return;
                out.window = e.button.windowID;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                bool second = down && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
                if (down) {
                    auto extra = extras_.find(out.window);
                    if (extra != extras_.end()) {
                        // The first press of it went to the window manager (see HitTest).
                        second = second || (b == 0 && extra->second.doubleClick);
                        extra->second.doubleClick = false;
                        // A clicked window takes the keys, with a window manager or without one;
                        // a window with a modal window over it gives them to that one, which
                        // stays above it.
                        SDL_Window* w = Find(out.window);
                        if (SDL_Window* modal = Find(ModalOver(out.window))) {
                            KeepOwnedAbove(out.window);
                            w = modal;
                        }
                        if (w != nullptr && !extra->second.tool && SDL_GetKeyboardFocus() != w) SDL_SetWindowInputFocus(w);
                    }
                }
                out.kind = down ? (second ? kLeftDoubleClick + b : kLeftDown + b) : kLeftUp + b;
                out.x = e.button.x;
                out.y = e.button.y;
                out.modifiers = ButtonModifiers(SDL_GetMouseState(nullptr, nullptr));
                break;
            }
            case SDL_MOUSEWHEEL: {
                out.window = e.wheel.windowID;
                out.kind = kWheel;
                int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                out.wheel = dy * 120;
                SDL_GetMouseState(&out.x, &out.y);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                out.window = e.key.windowID;
                out.kind = e.type == SDL_KEYDOWN ? kKeyDown : kKeyUp;
                out.key = VirtualKey(e.key.keysym.sym);
                break;
            case SDL_TEXTINPUT: {
                for (uint32_t c : CodePoints(e.text.text)) {
                    ServerEvent ch;
                    ch.window = e.text.windowID;
                    ch.kind = kCharacter;
                    ch.character = c;
                    ch.modifiers = KeyModifiers(static_cast<uint16_t>(SDL_GetModState()));
                    Emit(std::move(ch));
                }
                return;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                SDL_Window* w = SDL_GetMouseFocus();
                if (w == nullptr) w = SDL_GetKeyboardFocus();
                if (w == nullptr) return;
                int cw = 0, ch = 0;
                SDL_GetWindowSize(w, &cw, &ch);
                out.window = SDL_GetWindowID(w);
                out.kind = e.type == SDL_FINGERDOWN ? kLeftDown : e.type == SDL_FINGERUP ? kLeftUp : kMove;
                out.x = static_cast<int32_t>(e.tfinger.x * cw);
                out.y = static_cast<int32_t>(e.tfinger.y * ch);
                out.pointer = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERUP);
                if (out.pointer == 0) return;
                break;
            }
            case SDL_DROPFILE: {
                out.type = ServerEvent::kDropFiles;
                out.window = e.drop.windowID;
                if (e.drop.file != nullptr) {
                    out.files.emplace_back(e.drop.file);
                    SDL_free(e.drop.file);
                }
                if (drops_.count(out.window) == 0) return;
                // SDL gives no drop position: take the pointer's.
                int gx = 0, gy = 0, wx = 0, wy = 0;
                SDL_GetGlobalMouseState(&gx, &gy);
                if (SDL_Window* w = Find(out.window)) SDL_GetWindowPosition(w, &wx, &wy);
                out.x = gx - wx;
                out.y = gy - wy;
                break;
            }
            case SDL_SYSWMEVENT: TranslateSystemEvent(e.syswm.msg); return;
            case SDL_WINDOWEVENT:
                out.window = e.window.windowID;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: out.type = ServerEvent::kCloseRequest; break;
                    case SDL_WINDOWEVENT_EXPOSED: out.type = ServerEvent::kExpose; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // Each SDL_SetWindowSize queues a report of its own size: read later,
                        // an older one would shrink the window back. Every report carries the
                        // window's size as it is now.
                        out.type = ServerEvent::kResized;
                        out.width = e.window.data1;
                        out.height = e.window.data2;
                        if (SDL_Window* w = Find(out.window)) SDL_GetWindowSize(w, &out.width, &out.height);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = kFocusGained; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = kFocusLost; break;
                    case SDL_WINDOWEVENT_LEAVE: out.kind = kLeave; break;
                    default: return;
                }
                break;
            default: return;
        }
        if (out.type == ServerEvent::kInput && out.kind != kCharacter && out.kind < kFocusGained && out.kind != kKeyDown &&
            out.kind != kKeyUp) {
            out.modifiers |= KeyModifiers(static_cast<uint16_t>(SDL_GetModState()));
        } else if (out.kind == kKeyDown || out.kind == kKeyUp) {
            out.modifiers = KeyModifiers(e.key.keysym.mod);
        }
        Emit(std::move(out));
    }

    // Touch pointers 1-15 by finger; a lifted finger frees its index after this event.
    int32_t FingerIndex(SDL_FingerID finger, bool lifted) {
        int32_t free = 0;
        for (int32_t i = 0; i < 15; ++i) {
            if (fingers_[i].used && fingers_[i].id == finger) {
                if (lifted) fingers_[i].used = false;
                return i + 1;
            }
            if (!fingers_[i].used && free == 0) free = i + 1;
        }
        if (free == 0 || lifted) return 0;
        fingers_[free - 1] = {finger, true};
        return free;
    }

    std::thread thread_;
    bool stop_ = false;  // display thread only
    uint32_t wakeEvent_ = 0;
    int wakeFd_ = -1;               // X11: written by Wake, read by the display thread
    SDL_Window* anchor_ = nullptr;  // X11: hidden, gives the connection; display thread only
    std::mutex commandMutex_;
    std::deque<std::function<void()>> commands_;
    static constexpr int64_t kCopiedPresentArea = 256 * 256;  // pixels; larger presents wait
    static constexpr int32_t kPendingCopies = 32;             // then the next present waits
    std::atomic<int32_t> pendingCopies_{0};                   // copied presents not drawn yet
    static constexpr size_t kSpareCopies = 4;                 // drawn copies kept for their buffers
    std::mutex spareMutex_;
    std::vector<std::shared_ptr<CopiedPresent>> spareCopies_;
    std::mutex sinkMutex_;
    EventSink sink_;
    // Display thread only:
    std::map<WindowId, SDL_Window*> windows_;
    std::map<WindowId, Extra> extras_;
    std::map<WindowId, bool> drops_;
    SDL_Cursor* systemCursors_[16] = {};
    SDL_Cursor* customCursor_ = nullptr;
    struct Finger {
        SDL_FingerID id = 0;
        bool used = false;
    };
    Finger fingers_[15];
};

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0;
}

}  // namespace

std::unique_ptr<WindowServer> CreateSdlWindowServer() {
    auto server = std::make_unique<SdlServer>();
    if (!server->Start()) return nullptr;
    return server;
}

std::unique_ptr<WindowServer> CreateWindowServer() {
    const char* headless = std::getenv("VELTRANE_HEADLESS");
    bool forced = headless != nullptr && std::string(headless) == "1";
    if (!forced && (EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY"))) {
        if (auto sdl = CreateSdlWindowServer()) return sdl;
    }
    return std::make_unique<HeadlessServer>();
}

}  // namespace veltrane::platform::display
