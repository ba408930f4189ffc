/*
 * Wraps EGL so that display, config, surface and context are made in turn and come back as opaque
 * handles. GlOpenDisplay chooses between two displays, GlChooseConfig finds a config on the chosen
 * one, and contexts and surfaces are then made from that config and made current. The choice sits
 * in g_useX11, which Egl() reads at each call, so handles made on one display are of no use after
 * a switch to the other. The calls listed in GlCall first ask Injected for a failure planned with
 * FailGlCall, and return it before EGL is touched.
 */
#include "platform/display/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/display/x11_errors.h"

namespace veltrane::platform::display {

namespace {

// A planned failure of one kind of call: `count` is how many runs are still to fail, `error` what
// they return. With a count of 0 the error is ignored.
struct InjectedFailure {
    std::atomic<int32_t> error{0};
    std::atomic<int32_t> count{0};
};
// One slot for each GlCall value, sized by kCount, so a new call must be listed before kCount to
// get its slot.
std::array<InjectedFailure, static_cast<size_t>(GlCall::kCount)> g_failures;

/// The injected error of this run of the call, or 0.
int32_t Injected(GlCall call) {
    InjectedFailure& f = g_failures[static_cast<size_t>(call)];
    int32_t left = f.count.load();
    while (left > 0) {
        // A lost race reloads `left`, so the loop goes on with the current count and no failure is
        // handed out twice. With a count of 2, two runs return the error and the third finds 0 and
        // goes on to EGL.
        if (f.count.compare_exchange_weak(left, left - 1)) return f.error.load();
    }
    return 0;
}

/// The thread's EGL error after a failed call; never 0.
int32_t LastError() {
    // Reading the error also resets it, so this runs once, straight after the failed call and
    // before another EGL call on the thread.
    EGLint error = eglGetError();
    // EGL_SUCCESS is 0x3000, not 0: passed on, it would count as a failure and yet be named
    // "EGL_SUCCESS" in the message.
    return error == EGL_SUCCESS ? EGL_BAD_ACCESS : error;
}

// Looks for a whole word in a space-separated list, so a name that is only the beginning of a
// longer extension name does not count. A null list, which eglQueryString gives on failure, has no
// extensions.
bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name)) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    }
    return false;
}

// The sizes are minimums to eglChooseConfig, not exact values. The surface type must stay the
// first pair, because OpenDisplay overwrites its value by index in a copy.
const EGLint kConfigAttributes[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    16,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_NONE};

/// EGL hands out one display per platform in a process and eglTerminate would end it for every
/// user, so it is opened once and kept to the end.
struct SurfacelessDisplay {
    GlSharedDisplay shared;
    int32_t error = 0;  // why there is no display
};

// Either fills `shared` completely or leaves its display null and sets `error`; callers tell the
// two apart by the null display.
SurfacelessDisplay OpenDisplay() {
    SurfacelessDisplay d;
    // Extensions of EGL itself are asked for with EGL_NO_DISPLAY, as no display exists yet.
    if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
        d.error = EGL_NOT_INITIALIZED;
        return d;
    }
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        d.error = LastError();
        return d;
    }
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, with a count of 0, so both the result
    // and the count are checked.
    d.shared.pbuffers = eglChooseConfig(display, kConfigAttributes, &config, 1, &count) && count == 1;
    if (!d.shared.pbuffers) {
        EGLint any[std::size(kConfigAttributes)];
        std::memcpy(any, kConfigAttributes, sizeof(any));
        any[1] = 0;  // any surface type: contexts draw into framebuffer objects
        // Without pbuffers a context can only be current with no surface at all, so a display that
        // cannot do this either is given up.
        bool surfaceless = HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
        if (!surfaceless || !eglChooseConfig(display, any, &config, 1, &count) || count != 1) {
            eglTerminate(display);
            d.error = EGL_BAD_CONFIG;
            return d;
        }
    }
    // Set last, so a display that is not null always comes with a config.
    d.shared.display = display;
    d.shared.config = config;
    return d;
}

const SurfacelessDisplay& TheDisplay() {
    // Opened at the first call, by one thread while others wait. A failure is kept like a success,
    // so a process that could not open the display does not try again.
    static const SurfacelessDisplay display = OpenDisplay();
    return display;
}

/// The display of real X11 windows: an EGL display of the X11 platform on a connection of its
/// own to the window's X server (the window server's connection belongs to its thread), and the
/// window-capable config that matches the first window's visual. Made by the first X11 window,
/// ended by GlCloseDisplay.
struct X11Display {
    Display* connection = nullptr;
    std::string name;  // the X display the connection goes to
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
};
// Filled only by a fully successful OpenX11Display and emptied by GlCloseDisplay; its `display`
// tells whether it is open.
X11Display g_x11;
/// True while the X11 display serves the process's contexts instead of the surfaceless one.
bool g_useX11 = false;
/// The window surfaces made here (X11), which GlReleaseWindowSurface destroys.
std::set<void*> g_ownSurfaces;

// EGL_NO_DISPLAY when the display in use could not be opened, which callers check. Unless X11 is
// in use, the first call opens the surfaceless display and so starts EGL.
EGLDisplay Egl() { return g_useX11 ? g_x11.display : static_cast<EGLDisplay>(TheDisplay().shared.display); }

int32_t OpenX11Display(const NativeSurface& window) {
    if (window.display == nullptr || window.window == 0) return EGL_BAD_NATIVE_WINDOW;
    const char* name = XDisplayString(static_cast<Display*>(window.display));
    const std::string wanted = name != nullptr ? name : "";
    // The X11 display stays open while the surfaceless one is in use. Opened for ":0", left by
    // GlOpenDisplay(nullptr) and asked for ":0" again, it is only switched back on, with no second
    // connection.
    if (g_x11.display != EGL_NO_DISPLAY) {
        if (wanted == g_x11.name) {
            g_useX11 = true;
            return 0;
        }
        return EGL_BAD_DISPLAY;  // contexts of one process share one display
    }
    // The KHR and EXT extensions share one platform value, so either is enough for the call below.
    if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_KHR_platform_x11") &&
        !HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_EXT_platform_x11")) {
        return EGL_BAD_DISPLAY;
    }
    Display* connection = XOpenDisplay(wanted.c_str());
    if (connection == nullptr) return EGL_BAD_DISPLAY;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, connection, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        // The error is read before the clean-up. No global has been set yet, so a later window can
        // try again from the start.
        const int32_t error = LastError();
        XCloseDisplay(connection);
        return error;
    }
    // A request about a window the window server has just destroyed must not end the process.
    FilterX11Errors(connection);
    g_x11.connection = connection;
    g_x11.name = wanted;
    g_x11.display = display;
    g_useX11 = true;
    return 0;
}

/// The window-capable config whose visual is the window's: an X window takes only surfaces of
/// its own visual.
int32_t ChooseX11Config(const NativeSurface& window, EGLConfig& chosen) {
    XWindowAttributes attributes{};
    // Asks over the connection opened here, not over window.display. A result of 0 means that the
    // attributes could not be had, as for a window that is gone.
    if (!XGetWindowAttributes(g_x11.connection, static_cast<Window>(window.window), &attributes) ||
        attributes.visual == nullptr) {
        return EGL_BAD_NATIVE_WINDOW;
    }
    // Window and pbuffer are asked for together so that one config serves both. Alpha is not asked
    // for, since the window's visual decides.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_WINDOW_BIT | EGL_PBUFFER_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             16,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_NONE};
    EGLint count = 0;
    // The first call only counts the matches; the second fills the list and sets `count` to the
    // number written.
    if (!eglChooseConfig(g_x11.display, wanted, nullptr, 0, &count)) return LastError();
    if (count <= 0) return EGL_BAD_CONFIG;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (!eglChooseConfig(g_x11.display, wanted, configs.data(), count, &count)) return LastError();
    const auto visual = static_cast<EGLint>(XVisualIDFromVisual(attributes.visual));
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        // The first match in EGL's order of preference wins. For a visual 0x21 and configs with
        // the ids 0x20, 0x21 and 0x21, the second is taken. A config that cannot be asked is
        // passed over.
        if (eglGetConfigAttrib(g_x11.display, configs[static_cast<size_t>(i)], EGL_NATIVE_VISUAL_ID, &id) &&
            id == visual) {
            chosen = configs[static_cast<size_t>(i)];
            return 0;
        }
    }
    return EGL_BAD_MATCH;
}

}  // namespace

// The surfaceless display even while X11 serves the contexts, opened here if nothing has needed it
// before.
const GlSharedDisplay& SharedGlDisplay() { return TheDisplay().shared; }

int32_t GlOpenDisplay(const NativeSurface* window) {
    if (int32_t e = Injected(GlCall::kOpenDisplay)) return e;
    if (window != nullptr && window->kind == NativeSurface::kX11) return OpenX11Display(*window);
    // Windows of every kind but X11 come here. An open X11 display is only set aside;
    // GlCloseDisplay is what ends it.
    g_useX11 = false;
    return TheDisplay().shared.display == nullptr ? TheDisplay().error : 0;
}

void GlCloseDisplay() {
    g_useX11 = false;
    if (g_x11.display != EGL_NO_DISPLAY) {
        // Frees the calling thread only; contexts current on other threads must have been released
        // there beforehand.
        eglMakeCurrent(g_x11.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(g_x11.display);
    }
    // After eglTerminate, because the EGL display works over this connection until then.
    if (g_x11.connection != nullptr) XCloseDisplay(g_x11.connection);
    // With the name and display gone, the next X11 window may open a different X server.
    g_x11 = X11Display();
    // These surfaces ended with their display. A late GlReleaseWindowSurface finds its handle
    // missing here and does nothing.
    g_ownSurfaces.clear();
}

int32_t GlChooseConfig(void*& config, const NativeSurface* window) {
    config = nullptr;
    if (int32_t e = Injected(GlCall::kChooseConfig)) return e;
    if (Egl() == EGL_NO_DISPLAY) return EGL_NOT_INITIALIZED;
    if (g_useX11) {
        // The X11 config depends on the window's visual, so the window is needed even when the
        // config is wanted for a pbuffer.
        if (window == nullptr || window->kind != NativeSurface::kX11) return EGL_BAD_NATIVE_WINDOW;
        EGLConfig chosen = nullptr;
        if (int32_t e = ChooseX11Config(*window, chosen)) return e;
        config = chosen;
        return 0;
    }
    EGLConfig chosen = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(Egl(), kConfigAttributes, &chosen, 1, &count)) return LastError();
    if (count != 1) return EGL_BAD_CONFIG;
    config = chosen;
    return 0;
}

int32_t GlCreatePbuffer(void* config, int32_t width, int32_t height, void*& surface) {
    surface = nullptr;
    if (int32_t e = Injected(GlCall::kCreatePbuffer)) return e;
    if (Egl() == EGL_NO_DISPLAY) return EGL_NOT_INITIALIZED;
    // EGL refuses negative sizes, so a request for 0 by -5 makes a surface of 1 by 1.
    const EGLint size[] = {EGL_WIDTH, width < 1 ? 1 : width, EGL_HEIGHT, height < 1 ? 1 : height, EGL_NONE};
    EGLSurface made = eglCreatePbufferSurface(Egl(), static_cast<EGLConfig>(config), size);
    if (made == EGL_NO_SURFACE) return LastError();
    surface = made;
    return 0;
}

int32_t GlCreateContext(void* config, void* share, void*& context) {
    context = nullptr;
    // Shared creation has a slot of its own, so a test can fail it while contexts that share
    // nothing still succeed.
    if (int32_t e = Injected(share ? GlCall::kCreateSharedContext : GlCall::kCreateContext)) return e;
    if (Egl() == EGL_NO_DISPLAY) return EGL_NOT_INITIALIZED;
    // The bound API belongs to the thread and starts as OpenGL ES; without this the context would
    // be made for ES.
    if (!eglBindAPI(EGL_OPENGL_API)) return LastError();
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext made = eglCreateContext(Egl(), static_cast<EGLConfig>(config),
                                       share ? static_cast<EGLContext>(share) : EGL_NO_CONTEXT, attributes);
    if (made == EGL_NO_CONTEXT) return LastError();
    context = made;
    return 0;
}

int32_t GlMakeCurrent(void* surface, void* context) {
    if (int32_t e = Injected(GlCall::kMakeCurrent)) return e;
    if (Egl() == EGL_NO_DISPLAY) return EGL_NOT_INITIALIZED;
    // Bound again here, since the context may have been made on another thread.
    if (!eglBindAPI(EGL_OPENGL_API)) return LastError();
    EGLSurface s = surface ? static_cast<EGLSurface>(surface) : EGL_NO_SURFACE;
    if (!eglMakeCurrent(Egl(), s, s, static_cast<EGLContext>(context))) return LastError();
    return 0;
}

void GlReleaseCurrent() {
    if (Egl() == EGL_NO_DISPLAY) return;
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(Egl(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

int32_t GlSwapBuffers(void* surface) {
    if (int32_t e = Injected(GlCall::kSwapBuffers)) return e;
    // Comes after the injected failure, so a planned swap error is returned for a null surface
    // too.
    if (Egl() == EGL_NO_DISPLAY || surface == nullptr) return 0;  // a surfaceless context has nothing to swap
    if (!eglSwapBuffers(Egl(), static_cast<EGLSurface>(surface))) return LastError();
    return 0;
}

// Nothing to destroy asks nothing of EGL: a run that never drew through OpenGL (a silent
// install) must not load the driver at exit just to release a null handle.
void GlDestroyContext(void* context) {
    // The null test must stay first, because Egl() itself may open the surfaceless display.
    if (context != nullptr && Egl() != EGL_NO_DISPLAY) eglDestroyContext(Egl(), static_cast<EGLContext>(context));
}

void GlDestroySurface(void* surface) {
    // Window surfaces go through GlReleaseWindowSurface instead, as this leaves g_ownSurfaces
    // unchanged.
    if (surface != nullptr && Egl() != EGL_NO_DISPLAY) eglDestroySurface(Egl(), static_cast<EGLSurface>(surface));
}

int32_t GlWindowSurface(const NativeSurface& native, void* config, void*& surface) {
    surface = nullptr;
    if (int32_t e = Injected(GlCall::kWindowSurface)) return e;
    if (native.kind == NativeSurface::kX11) {
        if (!g_useX11 || native.window == 0) return EGL_BAD_NATIVE_WINDOW;
        Window window = static_cast<Window>(native.window);
        // The platform call takes a pointer to the window id, where the older
        // eglCreateWindowSurface takes the id itself.
        EGLSurface made = eglCreatePlatformWindowSurface(g_x11.display, static_cast<EGLConfig>(config), &window, nullptr);
        if (made == EGL_NO_SURFACE) return LastError();
        // The surface's requests reach the server now, while the window surely exists.
        XSync(g_x11.connection, False);
        g_ownSurfaces.insert(made);
        surface = made;
        return 0;
    }
    if (native.kind != NativeSurface::kHeadless || g_useX11) return EGL_BAD_NATIVE_WINDOW;
    // A headless window without OpenGL has no display to hand over and is answered here; one made
    // on a display without pbuffers fails at the surface check below.
    if (native.display == nullptr || native.display != TheDisplay().shared.display) return EGL_BAD_DISPLAY;
    if (native.surface == nullptr) return EGL_BAD_SURFACE;
    EGLint width = 0;
    // The width is not used: the query fails for a surface that is no longer alive, and that is
    // what is being asked.
    if (!eglQuerySurface(Egl(), static_cast<EGLSurface>(native.surface), EGL_WIDTH, &width)) return LastError();
    surface = native.surface;
    return 0;
}

void GlReleaseWindowSurface(void* surface) {
    // Erasing both tests and forgets the handle, so the headless server's pbuffers are left alone
    // and a second release does nothing.
    if (surface == nullptr || g_ownSurfaces.erase(surface) == 0) return;
    if (Egl() != EGL_NO_DISPLAY) eglDestroySurface(Egl(), static_cast<EGLSurface>(surface));
    // Before the window server destroys the window, which it does next.
    if (g_x11.connection != nullptr) XSync(g_x11.connection, False);
}

void GlSetSwapInterval(int32_t interval) {
    // Acts on the surface current on the calling thread, so it belongs after GlMakeCurrent.
    if (Egl() != EGL_NO_DISPLAY) eglSwapInterval(Egl(), interval);
}

std::string GlErrorName(int32_t code) {
    switch (code) {
        case EGL_SUCCESS: return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
        case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
        default: break;
    }
    char text[32];
    // A code of 12 gives "EGL error 0x000C". Eight hex digits make 20 characters, well within the
    // buffer.
    std::snprintf(text, sizeof(text), "EGL error 0x%04X", static_cast<unsigned>(code));
    return text;
}

void* GlProcAddress(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

void FailGlCall(GlCall call, int32_t error, int32_t count) {
    InjectedFailure& f = g_failures[static_cast<size_t>(call)];
    // The error is stored before the count, so a thread that sees the new count also reads the new
    // error. The count replaces what was left rather than adding to it, and a negative one clears
    // it.
    f.error.store(error);
    f.count.store(count < 0 ? 0 : count);
}

}  // namespace veltrane::platform::display
