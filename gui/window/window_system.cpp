/*
 * Carries each event of the window server to the thread that made the window, and lets that thread
 * handle input, painting and timers from its own queue. Server events, invalidations and due
 * timers become messages, which PumpMessages takes in order and WindowProcedure runs under the GUI
 * lock and an exception guard. The window, queue, timer and modal tables share mutex_; each queue
 * has a mutex of its own for messages, running loops and pending destroys. Callbacks are copied
 * under mutex_ and called after it is released. A thread gets its queue by creating a window or
 * setting a timer, and needs it before it can run a modal loop.
 */
#include "gui/window/window_system.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::inline gui {

using veltrane::platform::display::Monitor;
using veltrane::platform::display::NativeSurface;
using veltrane::platform::display::ServerEvent;
using veltrane::platform::display::WindowParams;
using veltrane::platform::display::WindowState;

namespace {

const char kGpuWarning[] =
    "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. Please consider "
    "buying a modern graphics card. If this occurs commonly, use software settings to disable GPU acceleration "
    "permanently.\n\nInformation: ";

// The window systems alive now, so a thread's end reaches only a live one.
std::mutex& LiveMutex() {
    // Built on first use, so a window system made during static initialisation already finds it
    // constructed.
    static std::mutex m;
    return m;
}
std::set<YWindowSystem*>& LiveSystems() {
    static std::set<YWindowSystem*> s;
    return s;
}

// Runs EndThisThread of every live system the thread set up a queue with, when the thread ends.
struct ThreadEnd {
    std::vector<YWindowSystem*> systems;
    ~ThreadEnd() {
        for (YWindowSystem* system : systems) {
            // Held across EndThisThread. The destructor needs the same lock to take its system out
            // of the set, so the system cannot go away in the middle of the call.
            std::lock_guard hold(LiveMutex());
            if (LiveSystems().count(system) != 0) system->EndThisThread();
        }
    }
};
thread_local ThreadEnd g_tThreadEnd;

YString FromUtf8(const std::string& text) {
    YString out;
    out.AssignUtf8(text.c_str());
    return out;
}

// The bounding box of both, which may cover pixels that neither had: {0,0,9,9} and {20,5,29,14}
// give {0,0,29,14}. An empty rectangle has to be left out, or its coordinates would stretch the
// result.
YPixelRect Union(const YPixelRect& a, const YPixelRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// 0 for a point inside or on the edge. For bounds 0..1919 by 0..1079 the point (1929, 1083) is 10
// and 4 outside, which gives 116. Squares are enough for comparing and are formed in 64 bits.
int64_t DistanceSquared(const YWindowSystem::ScreenRect& r, int32_t x, int32_t y) {
    int64_t dx = x < r.left ? r.left - x : x > r.right ? x - r.right : 0;
    int64_t dy = y < r.top ? r.top - y : y > r.bottom ? y - r.bottom : 0;
    return dx * dx + dy * dy;
}

}  // namespace

YWindowSystem::YWindowSystem(std::unique_ptr<WindowServer> server, YCriticalSection* guiLock)
    : server_(std::move(server)), guiLock_(guiLock ? *guiLock : LibrarySubsystems::Instance().guiLock) {
    // The sink captures this, so the destructor has to clear it before it empties the tables.
    server_->SetEventSink([this](ServerEvent&& event) { OnServerEvent(std::move(event)); });
    std::lock_guard hold(LiveMutex());
    LiveSystems().insert(this);
}

// Leaves the live set first, so a thread that ends from here on skips this system, then stops the
// events. The records are only gathered under the lock and destroyed after it, because DestroyNow
// calls into the server and the OpenGL drawer.
YWindowSystem::~YWindowSystem() {
    {
        std::lock_guard hold(LiveMutex());
        LiveSystems().erase(this);
    }
    server_->SetEventSink(nullptr);
    std::vector<std::shared_ptr<NativeWindowRecord>> left;
    {
        std::lock_guard hold(mutex_);
        for (auto& [id, record] : windows_) left.push_back(record);
        for (auto& [thread, queue] : queues_) {
            // Here a queue's mutex is taken inside mutex_. Code that holds a queue's mutex must
            // therefore not go on to take mutex_, or the two orders could deadlock.
            std::lock_guard q(queue->mutex);
            for (auto& record : queue->pendingDestroys) left.push_back(record);
            queue->pendingDestroys.clear();
        }
        windows_.clear();
        timers_.clear();
    }
    for (auto& record : left) DestroyNow(*record);
}

// ---- Queues

std::shared_ptr<YWindowSystem::ThreadQueue> YWindowSystem::QueueOfThisThread(bool create) {
    // Keyed by the calling thread, so a thread can only get its own queue here. Without `create` a
    // thread that has none gets null: PumpMessages takes that as nothing to do, RunModalLoop as an
    // error.
    std::lock_guard hold(mutex_);
    auto found = queues_.find(std::this_thread::get_id());
    if (found != queues_.end()) return found->second;
    if (!create) return nullptr;
    auto queue = std::make_shared<ThreadQueue>();
    queues_.emplace(std::this_thread::get_id(), queue);
    // Registered once per thread and system, so the end of the thread closes the queue and
    // destroys what still waits in it.
    if (std::find(g_tThreadEnd.systems.begin(), g_tThreadEnd.systems.end(), this) == g_tThreadEnd.systems.end()) {
        g_tThreadEnd.systems.push_back(this);
    }
    return queue;
}

// Callers look the queue up under mutex_ and post after releasing it. The shared pointer keeps the
// queue valid even when its thread ends in between.
void YWindowSystem::Post(const std::shared_ptr<ThreadQueue>& queue, Message&& message) {
    std::lock_guard hold(queue->mutex);
    queue->messages.push_back(std::move(message));
    queue->changed.notify_all();
}

// Sets a flag besides notifying, because a waiting loop goes on only when its condition holds.
// With a virtual clock the loop waits without a time limit, so a wake is what makes it look at its
// timers again.
void YWindowSystem::WakeAll() {
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        std::lock_guard hold(mutex_);
        for (auto& [thread, queue] : queues_) queues.push_back(queue);
    }
    for (auto& queue : queues) {
        std::lock_guard hold(queue->mutex);
        queue->woken = true;
        queue->changed.notify_all();
    }
}

void YWindowSystem::OnServerEvent(ServerEvent&& event) {
    if (event.type == ServerEvent::kWake) {
        WakeAll();
        return;
    }
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard hold(mutex_);
        auto found = windows_.find(event.window);
        if (found == windows_.end()) return;  // not ours, or destroyed meanwhile
        auto owner = queues_.find(found->second->owner);
        // The thread that made the window has ended: nobody would take the message, so it is
        // dropped.
        if (owner == queues_.end()) return;
        queue = owner->second;
    }
    Message message;
    message.event = std::move(event);
    Post(queue, std::move(message));
}

void YWindowSystem::PostServerEvent(ServerEvent event) {
    // For input kinds up to kMove the pointer is first asked to go where the event says, so
    // handlers that query the pointer can find it there. With the frame at (100, 50), an event at
    // (10, 20) warps to (110, 70).
    if (event.type == ServerEvent::kInput && event.kind <= InputEvent::kMove && Find(event.window) != nullptr) {
        const ScreenRect frame = server_->Frame(event.window);
        server_->WarpPointer(frame.left + event.x, frame.top + event.y);
    }
    OnServerEvent(std::move(event));
}

// Called on the ending thread itself. The queue leaves the table first, so later look-ups no
// longer find it and events for its windows are dropped.
void YWindowSystem::EndThisThread() {
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard hold(mutex_);
        auto found = queues_.find(std::this_thread::get_id());
        if (found == queues_.end()) return;
        queue = found->second;
        queues_.erase(found);
    }
    {
        std::lock_guard hold(queue->mutex);
        // Set under the queue's mutex, which DestroyNativeWindow also holds when it decides. A
        // destroy that came earlier is in the pending list and is carried out below; a later one
        // sees the flag and destroys the window itself.
        queue->closed = true;
    }
    DestroyPending(*queue);
}

// ---- Windows

std::shared_ptr<NativeWindowRecord> YWindowSystem::CreateNativeWindow(YWindowClient* client, const WindowSpec& spec) {
    // Copied under the lock and called without it, so the predicate and the factory may themselves
    // call the window system.
    std::function<bool()> enabled;
    std::function<std::unique_ptr<YWindowOpenGL>()> factory;
    {
        std::lock_guard hold(mutex_);
        enabled = openGLEnabled_;
        factory = openGLFactory_;
    }
    // Decided before the native window exists, because the server has to create it for OpenGL or
    // not. Background windows, which have no client, always stay with software.
    bool wantGL = client != nullptr && enabled && factory && enabled();
    WindowParams params;
    params.title = ToNative(spec.title);
    params.x = spec.x;
    params.y = spec.y;
    // A size of zero or less becomes 1, for the native window and the back buffer alike.
    params.width = std::max(spec.width, 1);
    params.height = std::max(spec.height, 1);
    params.visible = spec.visible;
    params.tool = client == nullptr;
    params.opengl = wantGL;
    params.resizable = spec.resizable;
    WindowId id = server_->CreateWindow(params);
    if (id == 0) return nullptr;
    // An owner that is not in the table counts as none, so the owner walks for modal windows start
    // from a window that was known here.
    const bool owned = spec.owner != 0 && Find(spec.owner) != nullptr;
    if (owned) server_->SetOwner(id, spec.owner);
    if (client != nullptr) {
        std::shared_ptr<const std::vector<uint32_t>> icon;
        int32_t iconWidth = 0, iconHeight = 0;
        {
            std::lock_guard hold(mutex_);
            // The copied pointer keeps the pixels alive for SetIcon below, even if SetWindowIcon
            // puts another icon in place meanwhile.
            icon = icon_;
            iconWidth = iconWidth_;
            iconHeight = iconHeight_;
        }
        if (icon != nullptr) server_->SetIcon(id, icon->data(), iconWidth, iconHeight);
    }

    auto record = std::make_shared<NativeWindowRecord>();
    record->handle = id;
    record->owner = std::this_thread::get_id();
    record->ownerWindow = owned ? spec.owner : 0;
    record->client = client;
    record->background = client == nullptr;
    ResizeBackBuffer(*record, params.width, params.height);
    // The queue has to exist before the record enters the table: OnServerEvent drops an event
    // whose window has no owner queue.
    QueueOfThisThread(true);
    {
        std::lock_guard hold(mutex_);
        windows_[id] = record;
    }
    if (wantGL) {
        record->openGL = factory();
        // A factory that returns null counts as a failure just like a context that could not be
        // made.
        bool made = record->openGL != nullptr && record->openGL->CreateContext(server_->Surface(id));
        if (made && !enabled()) {
            // The first context showed what the driver is, and the predicate turned it down: the
            // window paints in software, with no warning and with the settings unchanged.
            record->openGL->ReleaseContext();
            record->openGL.reset();
        } else if (!made) {
            try {
                // Thrown and caught at once, only to obtain the message that an exception of this
                // kind carries. Creation goes on: a drawer without a context may stay in the
                // record, and since UsesOpenGL also asks for the context, the window paints
                // through the bitmap drawer.
                throw YException(record->openGL ? record->openGL->ErrorText() : YString(), YException::kSystemLibrary);
            } catch (const YException& failure) {
                std::function<void()> switchOff;
                {
                    std::lock_guard hold(mutex_);
                    switchOff = openGLSwitchOff_;
                }
                // Switched off before the report, so that windows made from then on, a warning box
                // among them, can already find OpenGL refused.
                if (switchOff) switchOff();
                ReportGpuFailure(failure.Message());
            }
        } else {
            client->AttachOpenGL(*record->openGL);
        }
    }
    return record;
}

// Sizes are kept at 1 or more, so the `width - 1` and `height - 1` of Paint never go below 0. The
// drawer gets its target again after each resize, so nothing it took from the former size stays in
// use.
void YWindowSystem::ResizeBackBuffer(NativeWindowRecord& record, int32_t width, int32_t height) {
    record.backBuffer.SetSize({std::max(width, 1), std::max(height, 1)});
    record.drawer.SetTarget(&record.backBuffer);
}

// Null for an unknown or destroyed window. The shared pointer keeps the record alive for the
// caller, but another thread may take the window out of the table right after the return.
std::shared_ptr<NativeWindowRecord> YWindowSystem::Find(WindowId window) {
    std::lock_guard hold(mutex_);
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second;
}

// Works in three steps, callable from any thread: the window leaves the tables, so look-ups,
// timers and modal marks no longer reach it; then its owner's queue is told; then the native
// window is destroyed, by the owner whenever that thread is still there.
void YWindowSystem::DestroyNativeWindow(WindowId window) {
    std::shared_ptr<NativeWindowRecord> record;
    std::shared_ptr<ThreadQueue> owner;
    {
        std::lock_guard hold(mutex_);
        auto found = windows_.find(window);
        if (found == windows_.end()) return;
        record = found->second;
        windows_.erase(found);
        // Removes every mark of this window, since SetWindowModal may have entered it more than
        // once.
        modalWindows_.erase(std::remove(modalWindows_.begin(), modalWindows_.end(), window), modalWindows_.end());
        for (auto it = timers_.begin(); it != timers_.end();) {
            it = it->second.window == window ? timers_.erase(it) : std::next(it);
        }
        auto q = queues_.find(record->owner);
        if (q != queues_.end()) owner = q->second;
    }
    bool ownerHere = record->owner == std::this_thread::get_id();
    if (owner != nullptr) {
        // The native window waits for its owner, and a loop running for it ends with 0: nothing
        // could end it any more. Both under one lock, so a loop that ends finds the window there.
        std::lock_guard hold(owner->mutex);
        // Handed over only while the owner can still empty its list. Clearing `record` marks the
        // work as passed on, so the window is not destroyed a second time at the end.
        if (!ownerHere && !owner->closed) {
            owner->pendingDestroys.push_back(record);
            owner->woken = true;
            record = nullptr;
        }
        for (Loop* loop : owner->loops) {
            if (loop->window == window) loop->ended = true;
        }
        owner->changed.notify_all();
    }
    // Destroyed here on its owner, or when the owner has ended.
    if (record != nullptr) DestroyNow(*record);
}

// The OpenGL context goes before the native window, because it was made on that window's surface.
void YWindowSystem::DestroyNow(NativeWindowRecord& record) {
    if (record.openGL != nullptr && record.openGL->HasContext()) record.openGL->ReleaseContext();
    server_->DestroyWindow(record.handle);
}

// The list is swapped out under the lock and worked through without it, so other threads can queue
// further destroys meanwhile. These wait for the next call.
void YWindowSystem::DestroyPending(ThreadQueue& queue) {
    std::vector<std::shared_ptr<NativeWindowRecord>> pending;
    {
        std::lock_guard hold(queue.mutex);
        pending.swap(queue.pendingDestroys);
    }
    for (auto& record : pending) DestroyNow(*record);
}

// The null client is what makes it a background window: no OpenGL, no icon, and messages that find
// no one to handle them. Unlike CreateNativeWindow, a failure throws here instead of returning
// null.
YWindowSystem::WindowId YWindowSystem::CreateBackgroundWindow() {
    WindowSpec spec;
    spec.title = "STATIC";
    auto record = CreateNativeWindow(nullptr, spec);
    if (record == nullptr) throw YException("Could not create temporary background window.", YException::kGeneral);
    return record->handle;
}

void YWindowSystem::DestroyBackgroundWindow(WindowId window) {
    if (window != 0) DestroyNativeWindow(window);
}

// ---- Painting

YDrawer& YWindowSystem::GetDrawer(NativeWindowRecord& record) {
    // The clip is reset to the whole area each time, so one left by an earlier paint cannot cut
    // off this one. Rectangles are inclusive: 800 by 600 gives {0,0,799,599}.
    YDrawer& drawer = record.UsesOpenGL() ? record.openGL->Drawer() : static_cast<YDrawer&>(record.drawer);
    drawer.SetClipRect({0, 0, drawer.GetWidth() - 1, drawer.GetHeight() - 1});
    return drawer;
}

// Must run on the owning thread with the GUI lock held, as the client's OnPaint requires. `whole`
// ignores the collected rectangle and repaints everything.
void YWindowSystem::Paint(NativeWindowRecord& record, bool whole) {
    YPixelRect dirty;
    {
        std::lock_guard hold(record.dirtyMutex);
        // Taken and cleared before the client paints. An Invalidate during OnPaint then starts a
        // new rectangle and posts a new paint message instead of being lost.
        dirty = record.dirty;
        record.dirty = YPixelRect();
        record.paintPending = false;
    }
    int32_t width = record.backBuffer.Width();
    int32_t height = record.backBuffer.Height();
    // A window with OpenGL is always repainted whole; only the software path keeps earlier pixels
    // in its back buffer and can do with a part.
    if (whole || record.UsesOpenGL()) dirty = {0, 0, width - 1, height - 1};
    // Cut to the buffer: at 800 by 600, {-5,10,900,20} becomes {0,10,799,20}. A rectangle wholly
    // outside, such as 850..900 across, ends with its left beyond its right, so it is empty and
    // nothing is painted.
    dirty = {std::max(dirty.left, 0), std::max(dirty.top, 0), std::min(dirty.right, width - 1),
             std::min(dirty.bottom, height - 1)};
    if (dirty.IsEmpty() || record.client == nullptr) return;
    if (record.UsesOpenGL()) {
        record.openGL->BeginPaint(width, height, 1.0, 1.0);
        record.client->OnPaint(GetDrawer(record), dirty);
        record.openGL->EndPaint();
        return;
    }
    YDrawer& drawer = GetDrawer(record);
    // Narrows the full clip set by GetDrawer. Pixels outside the rectangle keep the result of
    // earlier paints, and only the rectangle is presented to the server.
    drawer.SetClipRect(dirty);
    record.client->OnPaint(drawer, dirty);
    ScreenRect rect{dirty.left, dirty.top, dirty.right, dirty.bottom};
    server_->Present(record.handle, record.backBuffer.Pixels(), width, height, &rect, 1);
}

bool YWindowSystem::GetScreenShot(NativeWindowRecord& record, YBitmap& target) {
    // Both passes repaint everything and use up the collected dirty rectangle. The GUI lock is not
    // taken here, so the caller has to hold it and be on the owning thread.
    Paint(record, true);
    Paint(record, true);
    if (record.UsesOpenGL()) return record.openGL->GetScreenShot(target);
    int32_t width = record.backBuffer.Width();
    int32_t height = record.backBuffer.Height();
    target.SetSize({width, height});
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* from = record.backBuffer.Row(y);
        uint32_t* to = target.Row(y);
        // Forces the alpha to opaque in the copy: 0x00102030 becomes 0xFF102030. The back buffer
        // itself is left as it is.
        for (int32_t x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
    }
    return true;
}

// May be called from any thread and paints nothing itself. The first call since the last paint
// posts a paint message; later ones only enlarge the rectangle, so ten calls in a row cost one
// paint.
void YWindowSystem::Invalidate(WindowId window, const YPixelRect& rect) {
    auto record = Find(window);
    if (record == nullptr || rect.IsEmpty()) return;
    std::shared_ptr<ThreadQueue> owner;
    {
        std::lock_guard hold(record->dirtyMutex);
        record->dirty = Union(record->dirty, rect);
        if (record->paintPending) return;
        record->paintPending = true;
    }
    {
        std::lock_guard hold(mutex_);
        auto q = queues_.find(record->owner);
        if (q == queues_.end()) return;
        owner = q->second;
    }
    Message message;
    message.kind = Message::kPaint;
    message.event.window = window;
    Post(owner, std::move(message));
}

// Paints at once on the calling thread instead of waiting for the queue. A paint message already
// posted stays there; in software it then finds nothing dirty and does nothing.
void YWindowSystem::UpdateWindow(WindowId window) {
    if (auto record = Find(window)) {
        ScopedLock hold(guiLock_);
        ExceptionGuard("YWindowSystem::UpdateWindow", [&] { Paint(*record, false); });
    }
}

// ---- The window procedure

void YWindowSystem::WindowProcedure(Message& message) {
    // Timer messages carry no window and may belong to none, so they branch off before the
    // look-up. FireTimer takes the GUI lock itself.
    if (message.kind == Message::kTimer) {
        FireTimer(message.timer);
        return;
    }
    auto record = Find(message.event.window);
    if (record == nullptr) return;  // destroyed meanwhile: dropped
    // The lock is taken inside the guard, so an exception from the client releases it before the
    // guard deals with it.
    ExceptionGuard("YWindowSystem::WindowProcedure", [&] {
        ScopedLock hold(guiLock_);
        if (message.kind == Message::kPaint) {
            Paint(*record, false);
        } else if (message.kind == Message::kAttention) {
            if (record->client != nullptr) record->client->OnAttention();
        } else if (message.kind == Message::kCovered) {
            // A leave event made up here, with all other fields at their defaults, for a window
            // that a modal one now covers: its controls can drop whatever they show for the
            // pointer.
            InputEvent leave;
            leave.kind = InputEvent::kLeave;
            if (record->client != nullptr) record->client->OnInput(leave);
        } else {
            HandleServerEvent(*record, message.event);
        }
    });
}

// True means the event must go no further. Pointer, key, close and drop events are held back while
// a modal window is over this one; expose, resize and destroy events pass, so a covered window
// still draws itself.
bool YWindowSystem::RefusedUnderModal(NativeWindowRecord& record, const ServerEvent& event) {
    bool attention = false;
    switch (event.type) {
        case ServerEvent::kInput:
            if (event.kind > InputEvent::kLeave &&
                (event.kind < InputEvent::kKeyDown || event.kind > InputEvent::kCharacter))
                return false;  // focus changes pass
            // Only the start of a user's action calls for attention. A click raises the modal
            // window on its press, while its release, pointer moves and characters are refused
            // silently.
            attention = (event.kind >= InputEvent::kLeftDown && event.kind <= InputEvent::kMiddleDown) ||
                        (event.kind >= InputEvent::kLeftDoubleClick && event.kind <= InputEvent::kMiddleDoubleClick) ||
                        event.kind == InputEvent::kKeyDown;
            break;
        case ServerEvent::kCloseRequest: attention = true; break;
        case ServerEvent::kDropFiles: break;
        default: return false;
    }
    const WindowId modal = ModalWindowOver(record.handle);
    if (modal == 0) return false;
    if (!attention) return true;
    SetForegroundWindow(modal);
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard hold(mutex_);
        auto found = windows_.find(modal);
        // The modal window went away since the look-up. The event stays refused, only the call for
        // attention is dropped.
        if (found == windows_.end()) return true;
        auto owner = queues_.find(found->second->owner);
        if (owner == queues_.end()) return true;
        queue = owner->second;
    }
    Message message;
    message.kind = Message::kAttention;
    message.event.window = modal;
    // Posted rather than called, because OnAttention has to run on the modal window's own thread,
    // which may be another one.
    Post(queue, std::move(message));
    return true;
}

void YWindowSystem::HandleServerEvent(NativeWindowRecord& record, ServerEvent& event) {
    if (record.client == nullptr) return;
    if (RefusedUnderModal(record, event)) return;
    switch (event.type) {
        case ServerEvent::kInput: {
            InputEvent input;
            input.kind = event.kind;
            input.x = event.x;
            input.y = event.y;
            input.modifiers = event.modifiers;
            input.key = event.key;
            input.character = event.character;
            input.wheelDelta = event.wheel;
            input.pointer = event.pointer;
            bool handled = record.client->OnInput(input);
            // Repeats an unhandled double click as a press. The subtraction relies on the press
            // kinds starting at 0 in the same order as the double clicks: the left double click
            // gives 0, the left press. `extra[0]` lets the client tell it from a real press.
            if (!handled && event.kind >= InputEvent::kLeftDoubleClick && event.kind <= InputEvent::kMiddleDoubleClick) {
                InputEvent press = input;
                press.kind = event.kind - InputEvent::kLeftDoubleClick;
                press.extra[0] = 1;
                record.client->OnInput(press);
            }
            break;
        }
        case ServerEvent::kCloseRequest: record.client->OnCloseRequest(); break;
        case ServerEvent::kExpose: Paint(record, true); break;
        case ServerEvent::kResized:
            // The order matters: the buffer gets its new size first, the client then adapts its
            // layout, and only after that is the window painted whole.
            ResizeBackBuffer(record, event.width, event.height);
            record.client->OnResized(event.width, event.height);
            Paint(record, true);
            break;
        case ServerEvent::kDropFiles: {
            std::vector<YString> files;
            for (const std::string& f : event.files) files.push_back(FromUtf8(f));
            record.client->OnFilesDropped(files, event.x, event.y);
            break;
        }
        case ServerEvent::kDestroyed: record.client->OnDestroyedOutside(); break;
        case ServerEvent::kWake: break;
    }
}

// ---- Loops

int32_t YWindowSystem::PumpMessages(int32_t limit) {
    // Returns how many messages were handled; 0 tells RunModalLoop that it may wait. Pending
    // destroys and due timers are looked at once per call, before the messages.
    auto queue = QueueOfThisThread(false);
    if (queue == nullptr) return 0;
    DestroyPending(*queue);
    QueueDueTimers(*queue);
    int32_t handled = 0;
    int32_t run = 0;
    while (handled < limit) {
        Message message;
        {
            std::lock_guard hold(queue->mutex);
            if (queue->messages.empty()) break;
            // Moved out and the lock released before handling, because a handler may post to this
            // queue or run a nested modal loop that pumps it.
            message = std::move(queue->messages.front());
            queue->messages.pop_front();
        }
        ++handled;
        // Counts messages in a row that did not come from the server. Paints and timers that keep
        // producing new ones would otherwise hold the call up to `limit`; once the run exceeds the
        // maximum it returns, and the caller can check its loop, destroys and timers again.
        run = message.kind == Message::kServer ? 0 : run + 1;
        WindowProcedure(message);
        if (run > kMaxPaintOrTimerRun) break;
    }
    return handled;
}

// Blocks until EndModalLoop or the destruction of the window ends the loop, handling this thread's
// messages meanwhile. The Loop object lives on this stack and the queue holds a pointer to it, so
// the entry has to be removed before the return.
int32_t YWindowSystem::RunModalLoop(WindowId window) {
    auto queue = QueueOfThisThread(false);
    if (queue == nullptr) throw YException("MessageLoopCounter not available.", YException::kNotInitialized);
    Loop loop;
    loop.window = window;
    {
        std::lock_guard hold(queue->mutex);
        queue->loops.push_back(&loop);
    }
    // Given up at every depth, because other threads, and the clients they serve, need the GUI
    // lock while this one waits. The same depth is taken again at the end.
    int32_t depth = guiLock_.ReleaseAll();
    std::function<void(WindowId)> hook;
    {
        std::lock_guard hold(mutex_);
        hook = modalHook_;
    }
    // Runs after the loop is registered, so the hook can already end it. The guard keeps an
    // exception from skipping the removal of the loop's pointer and the return of the GUI lock.
    if (hook) ExceptionGuard("YWindowSystem::RunModalLoop", [&] { hook(window); });
    for (;;) {
        {
            std::lock_guard hold(queue->mutex);
            if (loop.ended) break;
        }
        if (PumpMessages() > 0) continue;
        // Worked out before the queue's mutex is taken, since NextTimerDelay needs mutex_.
        int64_t delay = NextTimerDelay(*queue);
        std::unique_lock hold(queue->mutex);
        auto ready = [&] {
            return loop.ended || queue->woken || !queue->messages.empty() || !queue->pendingDestroys.empty();
        };
        // A delay of -1 means no timer is running, so only a change of the queue ends the wait; 15
        // waits for at most 15 ms. A virtual clock does not follow real time, so a timed wait
        // would be of no use. The condition is tested under the mutex, so a message posted just
        // before the wait is not missed.
        if (delay < 0 || server_->VirtualClock()) {
            queue->changed.wait(hold, ready);
        } else {
            queue->changed.wait_for(hold, std::chrono::milliseconds(delay), ready);
        }
        queue->woken = false;
    }
    {
        std::lock_guard hold(queue->mutex);
        queue->loops.erase(std::find(queue->loops.begin(), queue->loops.end(), &loop));
    }
    // If the loop ended because another thread destroyed the window, the native window still waits
    // in the list. It goes before the caller continues.
    DestroyPending(*queue);
    guiLock_.Reacquire(depth);
    return loop.value;
}

// May be called from any thread. False when the window is unknown, its owner has no queue, or no
// loop that is still running belongs to it.
bool YWindowSystem::EndModalLoop(WindowId window, int32_t value) {
    std::shared_ptr<ThreadQueue> owner;
    {
        std::lock_guard hold(mutex_);
        auto found = windows_.find(window);
        if (found == windows_.end()) return false;
        auto q = queues_.find(found->second->owner);
        if (q == queues_.end()) return false;
        owner = q->second;
    }
    std::lock_guard hold(owner->mutex);
    // Searched from the innermost loop, skipping those already ended. With two nested loops for
    // one window the first call ends the inner and the second the outer, even before the inner one
    // has returned.
    for (auto it = owner->loops.rbegin(); it != owner->loops.rend(); ++it) {
        if ((*it)->window == window && !(*it)->ended) {
            (*it)->ended = true;
            (*it)->value = value;
            owner->changed.notify_all();
            return true;
        }
    }
    return false;
}

// Loops that were ended but have not yet returned still count.
int32_t YWindowSystem::LoopDepthOfThisThread() {
    auto queue = QueueOfThisThread(false);
    if (queue == nullptr) return 0;
    std::lock_guard hold(queue->mutex);
    return static_cast<int32_t>(queue->loops.size());
}

void YWindowSystem::SetWindowModal(WindowId window, bool modal) {
    std::vector<std::pair<WindowId, std::shared_ptr<ThreadQueue>>> covered;
    {
        std::lock_guard hold(mutex_);
        auto found = windows_.find(window);
        // A window without an owner is modal to no window: nothing to mark.
        if (found == windows_.end() || found->second->ownerWindow == 0) return;
        // Marks add up: a window set modal twice needs two calls with false. The server is told of
        // each setting, but of the release only when the last mark goes.
        if (modal) {
            modalWindows_.push_back(window);
            // The owners, each told on its own thread that the pointer left it.
            for (size_t steps = 0; steps <= windows_.size(); ++steps) {
                // Follows the whole chain of owners. If A owns B and B owns C, making C modal
                // sends a leave to both B and A. The walk stops at a window without an owner, as 0
                // is never in the table.
                found = windows_.find(found->second->ownerWindow);
                if (found == windows_.end()) break;
                auto queue = queues_.find(found->second->owner);
                if (queue != queues_.end()) covered.emplace_back(found->first, queue->second);
            }
        } else {
            auto last = std::find(modalWindows_.rbegin(), modalWindows_.rend(), window);
            if (last == modalWindows_.rend()) return;
            // Removes the newest mark only: in 5, 7, 5 the last 5 goes. The step before base() is
            // needed because a reverse iterator's base lies one element behind the one it refers
            // to.
            modalWindows_.erase(std::next(last).base());
            if (std::find(modalWindows_.begin(), modalWindows_.end(), window) != modalWindows_.end()) return;
        }
    }
    for (auto& [owner, queue] : covered) {
        Message message;
        message.kind = Message::kCovered;
        message.event.window = owner;
        Post(queue, std::move(message));
    }
    server_->SetModal(window, modal);
}

// Looks from the newest mark back and returns the first window that has the asked one among its
// owners, direct or not; 0 when there is none. If A owns B and B owns a modal C, then A and B both
// get C, while a window outside that chain stays free.
YWindowSystem::WindowId YWindowSystem::ModalWindowOver(WindowId window) {
    std::lock_guard hold(mutex_);
    for (auto it = modalWindows_.rbegin(); it != modalWindows_.rend(); ++it) {
        if (*it == window) continue;
        // Up the owners from the modal window; records form no circle (an owner exists before
        // the window it owns), the bound is a guard all the same.
        auto found = windows_.find(*it);
        for (size_t steps = 0; found != windows_.end() && steps <= windows_.size(); ++steps) {
            const WindowId up = found->second->ownerWindow;
            if (up == window) return *it;
            found = up != 0 ? windows_.find(up) : windows_.end();
        }
    }
    return 0;
}

void YWindowSystem::SetModalRunHook(std::function<void(WindowId)> hook) {
    std::lock_guard hold(mutex_);
    modalHook_ = std::move(hook);
}

// ---- Timers

uint64_t YWindowSystem::SetTimer(WindowId window, int64_t periodMs, std::function<void()> onTick) {
    // The ticks run on the calling thread, from its own message loop, so a thread without windows
    // gets a queue here too. Window 0 ties the timer to no window.
    auto queue = QueueOfThisThread(true);
    int64_t now = server_->NowMs();
    std::lock_guard hold(mutex_);
    Timer timer;
    timer.id = nextTimer_++;
    // Keeps the queue alive as long as the timer. The later comparisons by address therefore
    // cannot take a new queue for the old one.
    timer.queue = queue;
    timer.window = window;
    timer.period = std::max<int64_t>(periodMs, 1);
    // The first tick comes one full period from now; a period below 1 ms was raised to 1.
    timer.due = now + timer.period;
    timer.onTick = std::move(onTick);
    uint64_t id = timer.id;
    timers_.emplace(id, std::move(timer));
    return id;
}

// A tick that is already queued needs no removal: FireTimer finds no timer under its id and drops
// it.
void YWindowSystem::KillTimer(uint64_t timer) {
    std::lock_guard hold(mutex_);
    timers_.erase(timer);
}

void YWindowSystem::QueueDueTimers(ThreadQueue& queue) {
    int64_t now = server_->NowMs();
    std::vector<uint64_t> due;
    {
        std::lock_guard hold(mutex_);
        for (auto& [id, timer] : timers_) {
            // `pending` allows one queued tick per timer, so a slow handler does not let ticks
            // pile up.
            if (timer.queue.get() == &queue && !timer.pending && timer.due <= now) {
                timer.pending = true;
                due.push_back(id);
            }
        }
    }
    // Timers due together fire in the order they were set, whatever order the table yields.
    std::sort(due.begin(), due.end());
    std::lock_guard hold(queue.mutex);
    for (uint64_t id : due) {
        Message message;
        message.kind = Message::kTimer;
        message.timer = id;
        queue.messages.push_back(std::move(message));
    }
}

// Milliseconds until the next tick, 0 when one is overdue and -1 when none is to come. At time
// 1000, timers due at 1010 and 1004 give 4. Pending timers are left out, as their message is
// already in the queue.
int64_t YWindowSystem::NextTimerDelay(ThreadQueue& queue) {
    int64_t now = server_->NowMs();
    int64_t next = -1;
    std::lock_guard hold(mutex_);
    for (auto& [id, timer] : timers_) {
        if (timer.queue.get() != &queue || timer.pending) continue;
        int64_t delay = std::max<int64_t>(timer.due - now, 0);
        if (next < 0 || delay < next) next = delay;
    }
    return next;
}

void YWindowSystem::FireTimer(uint64_t id) {
    std::function<void()> onTick;
    {
        std::lock_guard hold(mutex_);
        auto found = timers_.find(id);
        if (found == timers_.end()) return;  // killed meanwhile
        Timer& timer = found->second;
        // The timer's window is not in the table: no tick. `pending` stays set, so the timer is
        // not queued again either.
        if (timer.window != 0 && windows_.count(timer.window) == 0) return;
        timer.pending = false;
        // Counted from now and not from the former due time, so missed ticks are not made up for:
        // with a period of 40, a tick due at 100 but run at 130 is next due at 170.
        timer.due = server_->NowMs() + timer.period;
        // Copied, because the callback may kill its own timer, which would otherwise destroy the
        // function while it runs.
        onTick = timer.onTick;
    }
    ExceptionGuard("YWindowSystem::WindowProcedure", [&] {
        ScopedLock hold(guiLock_);
        if (onTick) onTick();
    });
}

// ---- Screen services

double YWindowSystem::GetWindowScale(WindowId window) { return server_->WindowScale(window); }

// 96 dpi counts as 1 and smaller values do not go below it: 144 dpi gives 1.5, 72 dpi gives 1.
// Taken from the first monitor, so the server has to report at least one.
double YWindowSystem::GetBaseScale() { return std::max(1.0, server_->Monitors().front().dpi / 96.0); }

// For an unknown window the result is false and x and y hold the screen position.
bool YWindowSystem::GetMousePosition(WindowId window, int32_t& x, int32_t& y) {
    server_->PointerPosition(x, y);
    if (Find(window) == nullptr) return false;
    ScreenRect frame = server_->Frame(window);
    x -= frame.left;
    y -= frame.top;
    return true;
}

void YWindowSystem::GetMouseScreenPosition(int32_t& x, int32_t& y) { server_->PointerPosition(x, y); }

uint8_t YWindowSystem::GetKeyModifiers() {
    // The server's byte also has bits for the mouse buttons; only the keyboard's are let through.
    return server_->Modifiers() & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift);
}

bool YWindowSystem::WarpPointer(int32_t x, int32_t y) { return server_->WarpPointer(x, y); }

// Chooses the monitor nearest to the point, so a point outside all of them still gets one; on a
// tie the earlier monitor stays. The distance is taken to the full bounds but the usable part is
// returned, so a point in a reserved strip still selects its own monitor.
YWindowSystem::ScreenRect YWindowSystem::GetWorkArea(int32_t x, int32_t y) {
    std::vector<Monitor> monitors = server_->Monitors();
    const Monitor* best = &monitors.front();
    int64_t bestDistance = DistanceSquared(best->bounds, x, y);
    for (const Monitor& m : monitors) {
        int64_t d = DistanceSquared(m.bounds, x, y);
        if (d < bestDistance) {
            best = &m;
            bestDistance = d;
        }
    }
    return best->usable;
}

// The window belongs to the monitor nearest to its centre: a frame from 100 to 500 across is
// judged at 300. Window 0 or an unknown one gets the first monitor.
YWindowSystem::ScreenRect YWindowSystem::GetWorkAreaOfWindow(WindowId window) {
    if (window == 0 || Find(window) == nullptr) return server_->Monitors().front().usable;
    ScreenRect frame = server_->Frame(window);
    return GetWorkArea(frame.left + (frame.right - frame.left) / 2, frame.top + (frame.bottom - frame.top) / 2);
}

void YWindowSystem::SetTitle(WindowId window, const YString& title) { server_->SetTitle(window, ToNative(title)); }
void YWindowSystem::MoveWindow(WindowId window, int32_t x, int32_t y) { server_->Move(window, x, y); }
void YWindowSystem::MinimizeWindow(WindowId window) { server_->SetState(window, WindowState::kMinimized); }
void YWindowSystem::MaximizeWindow(WindowId window) { server_->SetState(window, WindowState::kMaximized); }
void YWindowSystem::RestoreWindow(WindowId window) { server_->SetState(window, WindowState::kNormal); }
bool YWindowSystem::IsWindowMaximized(WindowId window) { return server_->State(window) == WindowState::kMaximized; }
void YWindowSystem::SetHitAreas(WindowId window, const veltrane::platform::display::HitAreas& areas) {
    server_->SetHitAreas(window, areas);
}
void YWindowSystem::SetMinimumSize(WindowId window, int32_t width, int32_t height) {
    server_->SetMinimumSize(window, width, height);
}

void YWindowSystem::SetWindowIcon(const YBitmap& icon) {
    // An empty picture is ignored and the former icon stays.
    if (icon.Width() <= 0 || icon.Height() <= 0) return;
    auto pixels = std::make_shared<std::vector<uint32_t>>();
    pixels->reserve(static_cast<size_t>(icon.Width()) * icon.Height());
    // Copied row by row into one continuous block, which CreateNativeWindow also uses for later
    // windows, so the caller's bitmap need not outlive the call.
    for (int32_t y = 0; y < icon.Height(); ++y) pixels->insert(pixels->end(), icon.Row(y), icon.Row(y) + icon.Width());
    std::vector<WindowId> windows;
    {
        std::lock_guard hold(mutex_);
        icon_ = pixels;
        iconWidth_ = icon.Width();
        iconHeight_ = icon.Height();
        for (const auto& [id, record] : windows_)
            if (!record->background) windows.push_back(id);
    }
    for (WindowId id : windows) server_->SetIcon(id, pixels->data(), icon.Width(), icon.Height());
}
void YWindowSystem::ShowWindow(WindowId window, bool visible) { server_->Show(window, visible); }
bool YWindowSystem::IsWindowVisible(WindowId window) { return server_->IsVisible(window); }
void YWindowSystem::SetForegroundWindow(WindowId window) { server_->Raise(window); }
YWindowSystem::WindowId YWindowSystem::GetForegroundWindow() { return server_->Foreground(); }

void YWindowSystem::SetCursorImages(std::function<bool(int32_t, CursorImage&)> images) {
    std::lock_guard hold(mutex_);
    cursorImages_ = std::move(images);
}

// Spares the server repeated requests for the same cursor. The kind is stored after SetCursor,
// because that call resets it to -1.
void YWindowSystem::ShowCursor(int32_t kind) {
    if (shownCursor_.load() == kind) return;
    SetCursor(kind);
    shownCursor_.store(kind);
}

void YWindowSystem::SetCursor(int32_t kind, const YBitmap* bitmap, int32_t hotX, int32_t hotY, uint8_t alphaThreshold) {
    // Forgets what ShowCursor set, so its next call is carried out even for the same kind.
    shownCursor_.store(-1);
    if (kind >= 6 && kind <= 8 && bitmap == nullptr) {
        // Pen, eraser and selection: the desktop has no such cursors, the style draws them.
        std::function<bool(int32_t, CursorImage&)> images;
        {
            std::lock_guard hold(mutex_);
            images = cursorImages_;
        }
        CursorImage image;
        if (images && images(kind, image) && image.bitmap != nullptr && image.bitmap->Pixels() != nullptr &&
            image.bitmap->Width() > 0 && image.bitmap->Height() > 0) {
            // The kind -1 with a usable bitmap passes both range tests and ends at the custom
            // cursor. Without a usable image the kind goes on to the server as an ordinary one.
            SetCursor(-1, image.bitmap, image.hotX, image.hotY, image.alphaThreshold);
            return;
        }
    }
    if (kind >= 0 && kind < 16) {
        server_->SetCursor(kind);
        return;
    }
    // A kind outside 0..15 needs a bitmap with pixels; without one cursor 0 is shown.
    if (bitmap == nullptr || bitmap->Pixels() == nullptr || bitmap->Width() <= 0 || bitmap->Height() <= 0) {
        server_->SetCursor(0);
        return;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(bitmap->Width()) * bitmap->Height());
    for (int32_t y = 0; y < bitmap->Height(); ++y) {
        for (int32_t x = 0; x < bitmap->Width(); ++x) {
            uint32_t p = bitmap->Pixel(x, y);
            // Pixels below the threshold become fully clear, the others keep their value: with
            // 128, an alpha of 127 gives 0 and an alpha of 128 stays.
            pixels[static_cast<size_t>(y) * bitmap->Width() + x] = (p >> 24) < alphaThreshold ? 0 : p;
        }
    }
    server_->SetCustomCursor(pixels.data(), bitmap->Width(), bitmap->Height(), hotX, hotY);
}

void YWindowSystem::RegisterDropTarget(WindowId window, bool accept) { server_->AcceptDrops(window, accept); }

bool YWindowSystem::SetClipboardText(uint32_t format, const YString& text) {
    // Both accepted formats are served by the same text; for any other the clipboard is left
    // alone.
    if (format != 1 && format != 13) return false;
    return server_->SetClipboardText(ToNative(text));
}

bool YWindowSystem::GetClipboardText(uint32_t format, YString& text) {
    if (format != 1 && format != 13) return false;
    std::string native;
    // On failure the caller's text stays unchanged.
    if (!server_->GetClipboardText(native)) return false;
    text = FromUtf8(native);
    return true;
}

// The server's own box comes first; the fallback serves only when the server shows none. With
// neither, the warning is dropped.
void YWindowSystem::ShowWarning(const YString& title, const YString& text) {
    if (server_->ShowWarning(ToNative(title), ToNative(text))) return;
    std::function<void(const YString&, const YString&)> fallback;
    {
        std::lock_guard hold(mutex_);
        fallback = warningFallback_;
    }
    if (!fallback) return;
    // Shown from the calling thread's next loop: a box run here could reach a window that is
    // still being made.
    auto timer = std::make_shared<uint64_t>(0);
    *timer = SetTimer(0, 1, [this, timer, fallback, title, text] {
        // Ends the timer before the box opens, since a box that runs its own loop would let it
        // tick again. The id is shared through a pointer because it is known only once SetTimer
        // has taken this function.
        KillTimer(*timer);
        fallback(title, text);
    });
}

// The log line comes first, or goes to stderr when no log is set, so the failure is recorded even
// if no warning can be shown.
void YWindowSystem::ReportGpuFailure(const YString& error) {
    std::function<void(const YString&)> log;
    {
        std::lock_guard hold(mutex_);
        log = openGLFailureLog_;
    }
    YString line("OpenGL context failed, drawing in software: ");
    line.Append(error);
    if (log) {
        log(line);
    } else {
        std::fprintf(stderr, "%s\n", ToNative(line).c_str());
        std::fflush(stderr);
    }
    YString text(kGpuWarning);
    text.Append(error);
    ShowWarning(YString(), text);
}

void YWindowSystem::SetWarningFallback(std::function<void(const YString& title, const YString& text)> fallback) {
    std::lock_guard hold(mutex_);
    warningFallback_ = std::move(fallback);
}

void YWindowSystem::SetOpenGLFailureLog(std::function<void(const YString& line)> log) {
    std::lock_guard hold(mutex_);
    openGLFailureLog_ = std::move(log);
}

NativeSurface YWindowSystem::GetNativeSurface(WindowId window) { return server_->Surface(window); }

// Both are replaced under one lock, so a reader never gets one of the old pair with one of the
// new. The predicate is asked again after a context is made and may then answer differently.
void YWindowSystem::SetOpenGLPredicate(std::function<bool()> enabled, std::function<void()> switchOff) {
    std::lock_guard hold(mutex_);
    openGLEnabled_ = std::move(enabled);
    openGLSwitchOff_ = std::move(switchOff);
}

// Affects windows created afterwards; those that already exist keep the drawer they have.
void YWindowSystem::SetOpenGLService(std::function<std::unique_ptr<YWindowOpenGL>()> factory) {
    std::lock_guard hold(mutex_);
    openGLFactory_ = std::move(factory);
}

}  // namespace veltrane::inline gui
