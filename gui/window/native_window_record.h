#pragma once
// The record of one native top-level window: its handle, its back buffer and software drawer,
// its OpenGL drawer (once the OpenGL drawer's service is installed) and the client that its
// messages go to. The window system owns records; the owning thread paints and handles them.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/window_bitmap_drawer.h"
#include "gui/window/input_event.h"
#include "platform/display/window_server.h"

namespace veltrane::inline gui {

class YWindowOpenGL;

/// What a window's messages are handed to; the control base implements it. Called on the
/// window's owning thread with the GUI lock held, inside the window procedure's guard.
class YWindowClient {
public:
    /// True when the event was handled; an unhandled double click is repeated as a press.
    virtual bool OnInput(InputEvent& event) = 0;
    /// Paints the dirty rectangle (inclusive, window coordinates) through the drawer.
    virtual void OnPaint(YDrawer& drawer, const YPixelRect& dirty) = 0;
    virtual void OnCloseRequest() = 0;
    /// Another program destroyed the native window: it is gone, and the client should close
    /// without asking anything over it. Here it is taken as a close request.
    virtual void OnDestroyedOutside() { OnCloseRequest(); }
    virtual void OnFilesDropped(const std::vector<YString>& files, int32_t x, int32_t y) { (void)files, (void)x, (void)y; }
    virtual void OnResized(int32_t width, int32_t height) { (void)width, (void)height; }
    /// A press, key or close request on a window this modal one is over was refused: the window
    /// was raised and should draw the user's eye to itself.
    virtual void OnAttention() {}
    /// The window got an OpenGL context: the control base gives it its OpenGL repaint strategy.
    virtual void AttachOpenGL(YWindowOpenGL& drawer) { (void)drawer; }

protected:
    ~YWindowClient() = default;
};

/// The OpenGL drawer of a window as the window system uses it; the OpenGL drawer implements it
/// and installs a factory with YWindowSystem::SetOpenGLService.
class YWindowOpenGL {
public:
    virtual ~YWindowOpenGL() = default;
    /// False when no context could be made; ErrorText then says why.
    virtual bool CreateContext(const veltrane::platform::display::NativeSurface& surface) = 0;
    virtual YString ErrorText() const = 0;
    virtual bool HasContext() const = 0;
    virtual void ReleaseContext() = 0;
    virtual YDrawer& Drawer() = 0;
    virtual void BeginPaint(int32_t width, int32_t height, double scaleX, double scaleY) = 0;
    virtual void EndPaint() = 0;
    virtual bool GetScreenShot(YBitmap& target) = 0;
};

struct NativeWindowRecord {
    veltrane::platform::display::WindowId handle = 0;
    std::thread::id owner;
    YWindowClient* client = nullptr;  // borrowed; null for background windows
    YBitmap backBuffer;
    YWindowBitmapDrawer drawer;
    std::unique_ptr<YWindowOpenGL> openGL;
    bool background = false;
    /// The window it belongs to and stays above; 0: none.
    veltrane::platform::display::WindowId ownerWindow = 0;
    std::mutex dirtyMutex;  // guards the two below: any thread may invalidate
    YPixelRect dirty;       // empty: nothing to paint
    bool paintPending = false;

    /// The OpenGL drawer when it has a context.
    bool UsesOpenGL() const { return openGL != nullptr && openGL->HasContext(); }
};

}  // namespace veltrane::inline gui
