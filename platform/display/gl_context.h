#pragma once
// OpenGL contexts through EGL: one display serves the process's contexts, Mesa's surfaceless
// platform for the headless server's windows, or the X11 platform (on a connection of its own to
// the X server) for real X11 windows; the pixel format as an EGL config (RGBA 8-8-8-8, depth 16,
// or for X11 the window-capable RGB 8-8-8 config of the window's own visual), pbuffers, window
// surfaces, contexts that share their textures, make-current, swap and delete. Every call that can fail returns 0 or the EGL error code;
// GlErrorName turns a code into the text failures carry ("EGL_BAD_ALLOC"). Handles are opaque
// (EGLConfig, EGLSurface, EGLContext). Any thread; a context is current on one thread at a time.
// The headless window server makes its windows' pbuffers on the same display and config.

#include <cstdint>
#include <string>

#include "platform/display/window_server.h"

namespace veltrane::platform::display {

/// The calls tests can make fail (FailGlCall).
enum class GlCall : int32_t {
    kOpenDisplay,  // the display's start
    kChooseConfig,
    kCreatePbuffer,
    kCreateContext,        // a context that shares with none
    kCreateSharedContext,  // a context that shares another's textures
    kMakeCurrent,
    kWindowSurface,  // taking over a window's surface
    kSwapBuffers,
    kCount
};

/// Starts the display for windows like `window` (null or a headless window: the surfaceless
/// display, opened once and kept; an X11 window: the X11 platform display on that X server, made
/// on first use) and makes it the display of the calls below. Another X server than the one
/// already open answers EGL_BAD_DISPLAY.
int32_t GlOpenDisplay(const NativeSurface* window = nullptr);
/// Ends an X11 display (its contexts and surfaces must be gone) and goes back to the surfaceless
/// one; nothing for the surfaceless display, which lives to the end.
void GlCloseDisplay();
/// The config that pbuffers and windows use: RGBA 8-8-8-8 with a 16-bit depth buffer on the
/// surfaceless display; on the X11 display the window and pbuffer config of `window`'s visual.
int32_t GlChooseConfig(void*& config, const NativeSurface* window = nullptr);
int32_t GlCreatePbuffer(void* config, int32_t width, int32_t height, void*& surface);
/// A compatibility-profile OpenGL context; `share` (may be null) gives it the other's textures.
/// EGL_BAD_MATCH or EGL_BAD_CONTEXT from a shared creation means the two cannot share.
int32_t GlCreateContext(void* config, void* share, void*& context);
/// `surface` may be null (current without a surface, where the display allows it).
int32_t GlMakeCurrent(void* surface, void* context);
/// Leaves the calling thread without a current context.
void GlReleaseCurrent();
int32_t GlSwapBuffers(void* surface);
void GlDestroyContext(void* context);
void GlDestroySurface(void* surface);
/// The EGL surface of a window the window server made: the headless server's pbuffer, checked to
/// be alive on this display (owned by the server, never destroyed here); for an X11 window a new
/// window surface of `config` on the X11 display, which GlReleaseWindowSurface destroys. Wayland
/// windows answer EGL_BAD_NATIVE_WINDOW.
int32_t GlWindowSurface(const NativeSurface& native, void* config, void*& surface);
/// Destroys a window surface GlWindowSurface made; nothing for the server's own surfaces.
void GlReleaseWindowSurface(void* surface);
/// Swaps of the current context's surface wait for this many frames (0: never).
void GlSetSwapInterval(int32_t interval);
/// "EGL_BAD_ALLOC" and the like; "EGL error 0x...." for codes EGL does not name.
std::string GlErrorName(int32_t code);
/// The address of an OpenGL function, null when the driver has none.
void* GlProcAddress(const char* name);

/// For the headless server: the shared display (null when EGL is missing or refused), its config
/// and whether it makes pbuffers.
struct GlSharedDisplay {
    void* display = nullptr;
    void* config = nullptr;
    bool pbuffers = false;
};
const GlSharedDisplay& SharedGlDisplay();

/// Tests: the next `count` runs of the call fail with `error` (an EGL error code); count 0 stops.
void FailGlCall(GlCall call, int32_t error, int32_t count = 1);

}  // namespace veltrane::platform::display
