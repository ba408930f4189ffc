/*
 * Plays a whole desktop in memory: windows with their frames, stacking and focus, and a pointer,
 * clipboard, monitors and clock that move only when told to. State is kept under mutex_, and Find
 * and the helpers whose names end in Locked expect the caller to hold it. Events leave through
 * Emit under a lock of their own, after mutex_ has been let go, so the sink can ask the server
 * about the new state. An unknown window id is no error: changes to it do nothing and questions
 * get a neutral answer. Tests drive it through Inject and AdvanceClock, and through switches that
 * make chosen calls fail.
 */
#include "platform/display/headless_server.h"

#include "platform/display/clipboard_text.h"
#include "platform/display/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace veltrane::platform::display {

// Owns the pbuffer of one window, while the display and config belong to the whole process and are
// only borrowed. It goes when its window is erased.
class HeadlessServer::GlSurface {
public:
    /// Null when EGL is missing or refuses, or no pbuffer of this size can be made.
    static std::unique_ptr<GlSurface> Make(int32_t width, int32_t height) {
        // The display and config the OpenGL contexts use (platform/display/gl_context.h).
        const GlSharedDisplay& egl = SharedGlDisplay();
        // The window is created all the same, only without an OpenGL surface.
        if (egl.display == nullptr) return nullptr;
        EGLSurface surface = EGL_NO_SURFACE;
        // Without pbuffers the object is still made, with EGL_NO_SURFACE: the window then hands
        // over a display and config, and contexts draw without a surface.
        if (egl.pbuffers) {
            const EGLint size[] = {EGL_WIDTH, std::max(width, 1), EGL_HEIGHT, std::max(height, 1), EGL_NONE};
            surface = eglCreatePbufferSurface(egl.display, egl.config, size);
            if (surface == EGL_NO_SURFACE) return nullptr;
        }
        // Plain `new`, because std::make_unique cannot reach the private constructor.
        return std::unique_ptr<GlSurface>(new GlSurface(egl.display, egl.config, surface));
    }
    ~GlSurface() {
        // A surface still current somewhere goes when it is released (EGL defers it).
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    }
    // A copy would destroy the same surface a second time.
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;

    // Lends the handles without giving up the surface, so they hold only as long as the window
    // exists.
    void HandOver(NativeSurface& s) const {
        s.display = display_;
        s.config = config_;
        s.surface = surface_;
    }

private:
    GlSurface(EGLDisplay display, EGLConfig config, EGLSurface surface)
        : display_(display), config_(config), surface_(surface) {}
    EGLDisplay display_;
    EGLConfig config_;
    EGLSurface surface_;
};

// Edges are inclusive, so 0 to 1919 is 1920 pixels wide, and the usable area leaves out the lowest
// 40 rows. There has to be a monitor from the start, as window placement reads the first one
// unchecked.
HeadlessServer::HeadlessServer() {
    Monitor primary;
    primary.bounds = {0, 0, 1919, 1079};
    primary.usable = {0, 0, 1919, 1039};
    monitors_.push_back(primary);
}

HeadlessServer::~HeadlessServer() = default;

void HeadlessServer::SetEventSink(EventSink sink) {
    // Waits for an event still being delivered, so the old sink is no longer running once this
    // returns.
    std::lock_guard hold(sinkMutex_);
    sink_ = std::move(sink);
}

void HeadlessServer::Emit(ServerEvent&& event) {
    // Held through the call, so a sink being replaced (its window system ending) is never
    // called afterwards.
    std::lock_guard hold(sinkMutex_);
    // With no sink set the event is dropped, not kept for a later one.
    if (sink_) sink_(std::move(event));
}

int64_t HeadlessServer::NowMs() {
    std::lock_guard hold(mutex_);
    return clock_;
}

// The pointer is good only while mutex_ stays held, since another thread could destroy the window
// after that.
HeadlessServer::Window* HeadlessServer::Find(WindowId window) {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

WindowId HeadlessServer::CreateWindow(const WindowParams& params) {
    std::lock_guard hold(mutex_);
    // Uses up one planned failure before anything else changes; the id 0 tells the caller that no
    // window was made.
    if (failCreations_ > 0) {
        --failCreations_;
        return 0;
    }
    Window w;
    w.params = params;
    const ScreenRect& area = monitors_.front().usable;
    // INT32_MIN centres the window in the first monitor's usable area, for each axis by itself. A
    // window of 800 by 600 in 1920 by 1040 gets x = 1120 / 2 = 560 and y = 440 / 2 = 220, so its
    // frame is {560, 220, 1359, 819}.
    int32_t x = params.x == INT32_MIN ? area.left + (area.right - area.left + 1 - params.width) / 2 : params.x;
    int32_t y = params.y == INT32_MIN ? area.top + (area.bottom - area.top + 1 - params.height) / 2 : params.y;
    w.frame = {x, y, x + params.width - 1, y + params.height - 1};
    w.visible = params.visible;
    if (params.opengl && !eglRefused_) w.gl = GlSurface::Make(params.width, params.height);
    // Ids only count up, so the id of a destroyed window never comes to mean a newer one.
    WindowId id = nextId_++;
    windows_.emplace(id, std::move(w));
    // Hidden windows have a place on the stack too; whoever reads the stack leaves them out.
    stack_.push_back(id);
    if (params.visible && !params.tool) foreground_ = id;
    return id;
}

void HeadlessServer::DestroyWindow(WindowId window) {
    std::lock_guard hold(mutex_);
    // Also frees the window's OpenGL surface, which ends the handles that Surface lent out.
    windows_.erase(window);
    stack_.erase(std::remove(stack_.begin(), stack_.end(), window), stack_.end());
    // Owned windows live on without an owner, so no owner id is left pointing at a window that is
    // gone.
    for (auto& [id, w] : windows_)
        if (w.owner == window) w.owner = 0;
    // The focus goes to no window, not to the next one on the stack.
    if (foreground_ == window) foreground_ = 0;
}

// Puts the window on top and then, through RaiseOwnedLocked, its visible owned windows above it,
// level by level. The two call each other, which ends only because SetOwner lets no circle of
// owners arise. The window must exist, as its id is pushed without a check.
void HeadlessServer::RaiseLocked(WindowId window) {
    stack_.erase(std::remove(stack_.begin(), stack_.end(), window), stack_.end());
    stack_.push_back(window);
    RaiseOwnedLocked(window);
}

void HeadlessServer::RaiseOwnedLocked(WindowId window) {
    // The owned windows in their order on the stack, each taking its own above it.
    std::vector<WindowId> owned;
    // Collected first, because raising reorders the stack being walked. With A, B, C, D from
    // bottom to top and A owning B and C, raising A gives B, C, D, A and then, after B and C, the
    // order D, A, B, C.
    for (WindowId id : stack_) {
        const Window* w = Find(id);
        if (w != nullptr && w->owner == window && w->visible) owned.push_back(id);
    }
    for (WindowId id : owned) RaiseLocked(id);
}

// The topmost visible modal window that `window` owns, directly or through others, or 0. If A owns
// B and B owns the modal C, the walk from C goes to B and then to A, so C is the answer for A and
// for B. C does not count as being over itself.
WindowId HeadlessServer::ModalOverLocked(WindowId window) {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const Window* w = Find(*it);
        if (w == nullptr || !w->visible || !w->modal || *it == window) continue;
        WindowId up = w->owner;
        // The step limit is the number of windows, so the walk ends whatever the owners are. An
        // owner that is not found ends it as well.
        for (size_t steps = 0; up != 0 && up != window && steps < stack_.size(); ++steps) {
            const Window* above = Find(up);
            up = above != nullptr ? above->owner : 0;
        }
        if (up == window) return *it;
    }
    return 0;
}

void HeadlessServer::Present(WindowId window, const uint32_t* pixels, int32_t width, int32_t height,
                             const ScreenRect* rects, int32_t count) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    if (w == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    if (w->imageWidth != width || w->imageHeight != height) {
        // The old picture is dropped, because its rows have another length and could not be
        // updated in parts.
        w->image.assign(static_cast<size_t>(width) * height, 0);
        w->imageWidth = width;
        w->imageHeight = height;
        rects = nullptr;  // a new size is presented whole
    }
    ScreenRect whole{0, 0, width - 1, height - 1};
    if (rects == nullptr) {
        rects = &whole;
        count = 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        // `pixels` is the whole picture even when only parts of it changed, so source and target
        // share one offset. In a picture 100 wide, the rectangle {10, 2, 19, 3} copies 40 bytes at
        // pixel 210 and 40 at pixel 310.
        ScreenRect r = rects[i].ClippedTo(width, height);
        // A rectangle that is empty after clipping must not reach memcpy, where its negative width
        // would become a huge size.
        for (int32_t y = r.top; y <= r.bottom && r.left <= r.right; ++y) {
            std::memcpy(&w->image[static_cast<size_t>(y) * width + r.left],
                        pixels + static_cast<int64_t>(y) * width + r.left, static_cast<size_t>(r.right - r.left + 1) * 4);
        }
    }
    // Counts calls, not rectangles, so a present with an empty list counts too.
    ++w->presents;
}

void HeadlessServer::SetTitle(WindowId window, const std::string& title) {
    std::lock_guard hold(mutex_);
    if (Window* w = Find(window)) w->params.title = title;
}

void HeadlessServer::Move(WindowId window, int32_t x, int32_t y) {
    std::lock_guard hold(mutex_);
    if (Window* w = Find(window)) {
        // Both far edges are worked out from the old frame before it is replaced, so the size
        // stays: {10, 10, 109, 59} moved to 0, 0 becomes {0, 0, 99, 49}.
        w->frame = {x, y, x + w->frame.right - w->frame.left, y + w->frame.bottom - w->frame.top};
    }
}

void HeadlessServer::Resize(WindowId window, int32_t width, int32_t height) {
    {
        // The lock ends with this block, so Emit below runs without it and the sink can already
        // read the new frame.
        std::lock_guard hold(mutex_);
        Window* w = Find(window);
        if (w == nullptr) return;
        w->frame.right = w->frame.left + width - 1;
        w->frame.bottom = w->frame.top + height - 1;
    }
    ServerEvent e;
    e.type = ServerEvent::kResized;
    e.window = window;
    e.width = width;
    e.height = height;
    Emit(std::move(e));
}

ScreenRect HeadlessServer::Frame(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    return w ? w->frame : ScreenRect{};
}

void HeadlessServer::SetState(WindowId window, WindowState state) {
    ServerEvent e;
    {
        std::lock_guard hold(mutex_);
        Window* w = Find(window);
        // Setting the state a window already has sends no event.
        if (w == nullptr || w->state == state) return;
        const WindowState before = w->state;
        w->state = state;
        if (state == WindowState::kMaximized) {
            if (before == WindowState::kNormal) w->normal = w->frame;
            // The monitor under the middle of the frame decides, and the first monitor if the
            // middle is on none. The frame {560, 220, 1359, 819} has its middle at 959, 519, so on
            // the starting monitor it becomes {0, 0, 1919, 1039} and the event says 1920 by 1040.
            const int32_t cx = (w->frame.left + w->frame.right) / 2, cy = (w->frame.top + w->frame.bottom) / 2;
            ScreenRect area = monitors_.front().usable;
            for (const Monitor& m : monitors_)
                if (m.bounds.Contains(cx, cy)) area = m.usable;
            w->frame = area;
        } else if (state == WindowState::kNormal && before == WindowState::kMaximized) {
            w->frame = w->normal;
        } else {
            // These changes leave the frame as it is, so there is no new size to report.
            return;
        }
        e.type = ServerEvent::kResized;
        e.window = window;
        e.width = w->frame.right - w->frame.left + 1;
        e.height = w->frame.bottom - w->frame.top + 1;
    }
    Emit(std::move(e));
}

WindowState HeadlessServer::State(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    return w ? w->state : WindowState::kNormal;
}

void HeadlessServer::Show(WindowId window, bool visible) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    if (w == nullptr) return;
    w->visible = visible;
    // Raised before the focus is decided. Tool windows are raised too but take no focus.
    if (visible) RaiseLocked(window);
    if (visible && !w->params.tool) {
        // A window blocked by a modal one passes the focus on to it.
        const WindowId modal = ModalOverLocked(window);
        foreground_ = modal != 0 ? modal : window;
    }
    if (!visible && foreground_ == window) foreground_ = 0;
}

bool HeadlessServer::IsVisible(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    return w != nullptr && w->visible;
}

void HeadlessServer::Raise(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    // A hidden window keeps its place; Show is what raises it when it appears.
    if (w == nullptr || !w->visible) return;
    RaiseLocked(window);
    if (w->params.tool) return;
    const WindowId modal = ModalOverLocked(window);
    foreground_ = modal != 0 ? modal : window;
}

void HeadlessServer::SetOwner(WindowId window, WindowId owner) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    if (w == nullptr) return;
    // No circle: an owner that the window owns itself, however far down, is refused.
    for (const Window* up = Find(owner); up != nullptr; up = Find(up->owner)) {
        if (up == w) return;
    }
    // An id that names no window clears the owner, just as 0 does.
    w->owner = Find(owner) != nullptr ? owner : 0;
}

void HeadlessServer::SetModal(WindowId window, bool modal) {
    std::lock_guard hold(mutex_);
    if (Window* w = Find(window)) w->modal = modal;
}

void HeadlessServer::SetHitAreas(WindowId window, const HitAreas& areas) {
    std::lock_guard hold(mutex_);
    if (Window* w = Find(window)) {
        w->hit = areas;
        // The border replaces what the window was created with: a width of 0 makes it fixed,
        // anything above makes it resizable.
        w->params.resizable = areas.resizeBorder > 0;
    }
}

void HeadlessServer::SetMinimumSize(WindowId window, int32_t width, int32_t height) {
    std::lock_guard hold(mutex_);
    if (Window* w = Find(window)) w->minWidth = width, w->minHeight = height;
}

void HeadlessServer::SetIcon(WindowId window, const uint32_t* pixels, int32_t width, int32_t height) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    if (w == nullptr) return;
    // Only the size is kept, not the pixels. A missing picture or an empty size records 0 by 0,
    // which means no icon.
    const bool some = pixels != nullptr && width > 0 && height > 0;
    w->iconWidth = some ? width : 0;
    w->iconHeight = some ? height : 0;
}

HitAreas HeadlessServer::HitAreasOf(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    return w != nullptr ? w->hit : HitAreas{};
}

bool HeadlessServer::IsResizable(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    return w != nullptr && w->params.resizable;
}

void HeadlessServer::MinimumSize(WindowId window, int32_t& width, int32_t& height) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    width = w != nullptr ? w->minWidth : 0;
    height = w != nullptr ? w->minHeight : 0;
}

void HeadlessServer::IconSize(WindowId window, int32_t& width, int32_t& height) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    width = w != nullptr ? w->iconWidth : 0;
    height = w != nullptr ? w->iconHeight : 0;
}

WindowId HeadlessServer::Foreground() {
    std::lock_guard hold(mutex_);
    return foreground_;
}

double HeadlessServer::WindowScale(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    return w ? w->scale : 1.0;
}

void HeadlessServer::AcceptDrops(WindowId window, bool accept) {
    std::lock_guard hold(mutex_);
    if (Window* w = Find(window)) w->drops = accept;
}

std::vector<Monitor> HeadlessServer::Monitors() {
    std::lock_guard hold(mutex_);
    return monitors_;
}

void HeadlessServer::PointerPosition(int32_t& x, int32_t& y) {
    std::lock_guard hold(mutex_);
    x = pointerX_;
    y = pointerY_;
}

bool HeadlessServer::WarpPointer(int32_t x, int32_t y) {
    std::lock_guard hold(mutex_);
    // A refused warp leaves the pointer where it was, and a granted one sends no event.
    if (warpRefused_) return false;
    pointerX_ = x;
    pointerY_ = y;
    return true;
}

uint8_t HeadlessServer::Modifiers() {
    std::lock_guard hold(mutex_);
    return modifiers_;
}

void HeadlessServer::SetCursor(int32_t kind) {
    std::lock_guard hold(mutex_);
    cursor_ = kind;
}

void HeadlessServer::SetCustomCursor(const uint32_t*, int32_t, int32_t, int32_t, int32_t) {
    std::lock_guard hold(mutex_);
    // Stands for a custom cursor, whose picture is not kept.
    cursor_ = -1;
}

bool HeadlessServer::SetClipboardText(const std::string& text) {
    std::lock_guard hold(mutex_);
    if (clipboardFails_) return false;
    // Every format goes, so no older plain text is left beside the new text. Unlike the byte calls
    // below, the text calls do not need the clipboard to be opened.
    clipboard_.clear();
    clipboard_[kClipboardUnicodeText] = Utf8ToClipboardBytes(kClipboardUnicodeText, text);
    return true;
}

bool HeadlessServer::GetClipboardText(std::string& text) {
    std::lock_guard hold(mutex_);
    if (clipboardFails_) return false;
    text.clear();
    // Unicode text is preferred and plain text is the fallback. With neither there the text is
    // empty and the call still succeeds; false is kept for a clipboard that fails.
    for (uint32_t format : {kClipboardUnicodeText, kClipboardText}) {
        auto found = clipboard_.find(format);
        if (found == clipboard_.end()) continue;
        text = ClipboardBytesToUtf8(format, found->second.data(), found->second.size());
        break;
    }
    return true;
}

int HeadlessServer::OpenClipboard(std::string&) {
    std::lock_guard hold(mutex_);
    // A second open without a close is refused in the same way as a planned failure, and neither
    // is counted.
    if (clipboardOpenFails_ || clipboardOpen_) return EBUSY;
    clipboardOpen_ = true;
    ++clipboardOpens_;
    return 0;
}

void HeadlessServer::CloseClipboard() {
    std::lock_guard hold(mutex_);
    clipboardOpen_ = false;
}

int HeadlessServer::PutClipboardData(uint32_t format, const uint8_t* bytes, size_t size, std::string&) {
    std::lock_guard hold(mutex_);
    if (!clipboardOpen_) return EPERM;
    // Fails before the clipboard is emptied, so the old contents are still there afterwards.
    if (clipboardSetFails_) return EIO;
    // Each put replaces everything, so the clipboard then holds this one format.
    clipboard_.clear();
    clipboard_[format].assign(bytes, bytes + size);
    return 0;
}

int HeadlessServer::TakeClipboardData(uint32_t format, std::vector<uint8_t>& bytes, std::string&) {
    std::lock_guard hold(mutex_);
    if (!clipboardOpen_) return EPERM;
    auto found = clipboard_.find(format);
    // Asked before the planned read failure, so that failure shows only for a format that is
    // really there. `bytes` is left alone on every error.
    if (found == clipboard_.end()) return ENODATA;
    if (clipboardReadFails_) return EIO;
    bytes = found->second;
    return 0;
}

bool HeadlessServer::ShowWarning(const std::string& title, const std::string& text) {
    std::lock_guard hold(mutex_);
    // A refused warning is not recorded, so Warnings lists only the ones that were accepted.
    if (warningsRefused_) return false;
    warnings_.push_back({title, text});
    return true;
}

void HeadlessServer::SetWarningsRefused(bool refused) {
    std::lock_guard hold(mutex_);
    warningsRefused_ = refused;
}

NativeSurface HeadlessServer::Surface(WindowId window) {
    std::lock_guard hold(mutex_);
    NativeSurface s;
    if (Window* w = Find(window)) {
        s.kind = NativeSurface::kHeadless;
        s.window = window;
        // Without an OpenGL surface the kind and id are still filled in, while display, config and
        // surface keep their defaults.
        if (w->gl) w->gl->HandOver(s);
    }
    return s;
}

void HeadlessServer::AdvanceClock(int64_t milliseconds) {
    {
        std::lock_guard hold(mutex_);
        // A negative step counts as 0, so the clock never runs backwards. The wake event is sent
        // in either case, so AdvanceClock(0) wakes the sink without time passing.
        clock_ += std::max<int64_t>(milliseconds, 0);
    }
    ServerEvent e;
    e.type = ServerEvent::kWake;
    Emit(std::move(e));
}

// Brings the server's own state in line with the event first and passes it on afterwards, so a
// sink that asks for pointer, focus or frame gets answers that fit the event. Events for unknown
// windows are passed on as well.
void HeadlessServer::Inject(ServerEvent event) {
    {
        std::lock_guard hold(mutex_);
        Window* w = Find(event.window);
        // Relies on the pointer kinds coming no later than kLeave in their enum. Event positions
        // are relative to the window: 10, 5 in a window at 560, 220 puts the pointer at 570, 225.
        if (event.type == ServerEvent::kInput && w != nullptr && event.kind <= kLeave) {
            pointerX_ = w->frame.left + event.x;
            pointerY_ = w->frame.top + event.y;
        }
        // A clicked window takes the keyboard focus, as on a desktop; a window with a modal
        // window over it gives it to that window, raising its owned windows above it again.
        if (event.type == ServerEvent::kInput && w != nullptr && w->visible && !w->params.tool &&
            (event.kind == kLeftDown || event.kind == kRightDown || event.kind == kMiddleDown ||
             event.kind == kLeftDoubleClick || event.kind == kRightDoubleClick || event.kind == kMiddleDoubleClick)) {
            // Hidden and tool windows never get this far, so clicking them leaves the focus where
            // it was.
            const WindowId modal = ModalOverLocked(event.window);
            if (modal != 0) RaiseOwnedLocked(event.window);
            foreground_ = modal != 0 ? modal : event.window;
        }
        if (event.type == ServerEvent::kInput && (event.kind == kKeyDown || event.kind == kKeyUp)) {
            // Only Ctrl, Alt and Shift are kept, and only key events change them; other input
            // leaves them as they were.
            modifiers_ = event.modifiers & (kModCtrl | kModAlt | kModShift);
        }
        if (event.type == ServerEvent::kResized && w != nullptr) {
            // The upper left corner stays and the far edges follow the new size, as in Resize.
            w->frame.right = w->frame.left + event.width - 1;
            w->frame.bottom = w->frame.top + event.height - 1;
        }
    }
    Emit(std::move(event));
}

void HeadlessServer::SetWindowScale(WindowId window, double scale) {
    std::lock_guard hold(mutex_);
    if (Window* w = Find(window)) w->scale = scale;
}

void HeadlessServer::SetMonitors(std::vector<Monitor> monitors) {
    std::lock_guard hold(mutex_);
    // An empty list is ignored, because CreateWindow and SetState read the first monitor
    // unchecked. Windows stay where they are when the monitors change.
    if (!monitors.empty()) monitors_ = std::move(monitors);
}

void HeadlessServer::SetWarpRefused(bool refused) {
    std::lock_guard hold(mutex_);
    warpRefused_ = refused;
}

void HeadlessServer::SetClipboardFails(bool fails) {
    std::lock_guard hold(mutex_);
    // Affects only the two text calls; the byte calls have the separate switches of
    // SetClipboardFailures.
    clipboardFails_ = fails;
}

void HeadlessServer::SetClipboardFailures(bool open, bool set, bool read) {
    std::lock_guard hold(mutex_);
    clipboardOpenFails_ = open;
    clipboardSetFails_ = set;
    clipboardReadFails_ = read;
}

bool HeadlessServer::ClipboardIsOpen() {
    std::lock_guard hold(mutex_);
    return clipboardOpen_;
}

int32_t HeadlessServer::ClipboardOpenCount() {
    std::lock_guard hold(mutex_);
    return clipboardOpens_;
}

void HeadlessServer::FailNextCreations(int32_t count) {
    std::lock_guard hold(mutex_);
    // Replaces a count still running instead of adding to it.
    failCreations_ = count;
}

void HeadlessServer::SetModifiers(uint8_t modifiers) {
    std::lock_guard hold(mutex_);
    modifiers_ = modifiers;
}

void HeadlessServer::SetEglRefused(bool refused) {
    std::lock_guard hold(mutex_);
    // Read when a window is created, so windows that already have a surface keep it.
    eglRefused_ = refused;
}

std::vector<HeadlessServer::Warning> HeadlessServer::Warnings() {
    std::lock_guard hold(mutex_);
    return warnings_;
}

int32_t HeadlessServer::Cursor() {
    std::lock_guard hold(mutex_);
    return cursor_;
}

std::vector<WindowId> HeadlessServer::Windows() {
    std::lock_guard hold(mutex_);
    std::vector<WindowId> ids;
    for (const auto& [id, w] : windows_) ids.push_back(id);
    // As ids only count up, sorting them gives the order of creation.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<WindowId> HeadlessServer::StackingOrder() {
    std::lock_guard hold(mutex_);
    std::vector<WindowId> out;
    // Runs from the bottom to the top, so the last id is the topmost window. Hidden and tool
    // windows are left out.
    for (WindowId id : stack_) {
        const Window* w = Find(id);
        if (w != nullptr && w->visible && !w->params.tool) out.push_back(id);
    }
    return out;
}

WindowId HeadlessServer::OwnerOf(WindowId window) {
    std::lock_guard hold(mutex_);
    const Window* w = Find(window);
    return w != nullptr ? w->owner : 0;
}

bool HeadlessServer::IsModal(WindowId window) {
    std::lock_guard hold(mutex_);
    const Window* w = Find(window);
    return w != nullptr && w->modal;
}

std::string HeadlessServer::Title(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    return w ? w->params.title : std::string();
}

bool HeadlessServer::AcceptsDrops(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    return w != nullptr && w->drops;
}

// Hands out a copy, so the caller can read it while new pictures arrive. It is empty for an
// unknown window and for one that has not presented yet.
std::vector<uint32_t> HeadlessServer::Presented(WindowId window, int32_t& width, int32_t& height) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    width = w ? w->imageWidth : 0;
    height = w ? w->imageHeight : 0;
    return w ? w->image : std::vector<uint32_t>();
}

int32_t HeadlessServer::PresentCount(WindowId window) {
    std::lock_guard hold(mutex_);
    Window* w = Find(window);
    return w ? w->presents : 0;
}

bool HeadlessServer::SavePresentedPng(WindowId window, const std::string& path) {
    int32_t width = 0;
    int32_t height = 0;
    // The lock is held only while the copy is made, so writing the file does not hold up the
    // server.
    std::vector<uint32_t> pixels = Presented(window, width, height);
    if (pixels.empty()) return false;
    png_image image;
    // libpng expects the structure to be zeroed and its version set before use.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;  // ARGB words in little-endian memory
    // The row length counts colour components, four for each pixel. The 0 before the pixels asks
    // for no conversion to 8 bits, as they already have 8 bits per component.
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), width * 4, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

}  // namespace veltrane::platform::display
