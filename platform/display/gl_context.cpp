#include "platform/display/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace veltrane::platform::display {

namespace {

struct InjectedFailure {
    std::atomic<int32_t> error{0};
    std::atomic<int32_t> count{0};
};
std::array<InjectedFailure, static_cast<size_t>(GlCall::kCount)> g_failures;

/// The injected error of this run of the call, or 0.
int32_t Injected(GlCall call) {
    InjectedFailure& f = g_failures[static_cast<size_t>(call)];
    int32_t left = f.count.load();
    while (left > 0) {
        if (f.count.compare_exchange_weak(left, left - 1)) return f.error.load();
    }
    return 0;
}

/// The thread's EGL error after a failed call; never 0.
int32_t LastError() {
    EGLint error = eglGetError();
    return error == EGL_SUCCESS ? EGL_BAD_ACCESS : error;
}

bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name)) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    }
    return false;
}

const EGLint kConfigAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 16,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};

/// EGL hands out one display per platform in a process and eglTerminate would end it for every
/// user, so it is opened once and kept to the end.
struct Display {
    GlSharedDisplay shared;
    int32_t error = 0;  // why there is no display
};

Display OpenDisplay() {
    Display d;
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
    d.shared.pbuffers = eglChooseConfig(display, kConfigAttributes, &config, 1, &count) && count == 1;
    if (!d.shared.pbuffers) {
        EGLint any[std::size(kConfigAttributes)];
        std::memcpy(any, kConfigAttributes, sizeof(any));
        any[1] = 0;  // any surface type: contexts draw into framebuffer objects
        bool surfaceless = HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
        if (!surfaceless || !eglChooseConfig(display, any, &config, 1, &count) || count != 1) {
            eglTerminate(display);
            d.error = EGL_BAD_CONFIG;
            return d;
        }
    }
    d.shared.display = display;
    d.shared.config = config;
    return d;
}

const Display& TheDisplay() {
    static const Display display = OpenDisplay();
    return display;
}

EGLDisplay Egl() { return static_cast<EGLDisplay>(TheDisplay().shared.display); }

}  // namespace

const GlSharedDisplay& SharedGlDisplay() { return TheDisplay().shared; }

int32_t GlOpenDisplay() {
    if (int32_t e = Injected(GlCall::kOpenDisplay)) return e;
    return TheDisplay().shared.display == nullptr ? TheDisplay().error : 0;
}

int32_t GlChooseConfig(void*& config) {
    config = nullptr;
    if (int32_t e = Injected(GlCall::kChooseConfig)) return e;
    if (Egl() == EGL_NO_DISPLAY) return EGL_NOT_INITIALIZED;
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
    const EGLint size[] = {EGL_WIDTH, width < 1 ? 1 : width, EGL_HEIGHT, height < 1 ? 1 : height, EGL_NONE};
    EGLSurface made = eglCreatePbufferSurface(Egl(), static_cast<EGLConfig>(config), size);
    if (made == EGL_NO_SURFACE) return LastError();
    surface = made;
    return 0;
}

int32_t GlCreateContext(void* config, void* share, void*& context) {
    context = nullptr;
    if (int32_t e = Injected(share ? GlCall::kCreateSharedContext : GlCall::kCreateContext)) return e;
    if (Egl() == EGL_NO_DISPLAY) return EGL_NOT_INITIALIZED;
    if (!eglBindAPI(EGL_OPENGL_API)) return LastError();
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext made = eglCreateContext(Egl(), static_cast<EGLConfig>(config),
                                       share ? static_cast<EGLContext>(share) : EGL_NO_CONTEXT, attributes);
    if (made == EGL_NO_CONTEXT) return LastError();
    context = made;
    return 0;
}

int32_t GlMakeCurrent(void* surface, void* context) {
    if (int32_t e = Injected(GlCall::kMakeCurrent)) return e;
    if (Egl() == EGL_NO_DISPLAY) return EGL_NOT_INITIALIZED;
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
    if (Egl() == EGL_NO_DISPLAY || surface == nullptr) return 0;  // a surfaceless context has nothing to swap
    if (!eglSwapBuffers(Egl(), static_cast<EGLSurface>(surface))) return LastError();
    return 0;
}

void GlDestroyContext(void* context) {
    if (Egl() != EGL_NO_DISPLAY && context != nullptr) eglDestroyContext(Egl(), static_cast<EGLContext>(context));
}

void GlDestroySurface(void* surface) {
    if (Egl() != EGL_NO_DISPLAY && surface != nullptr) eglDestroySurface(Egl(), static_cast<EGLSurface>(surface));
}

int32_t GlWindowSurface(const NativeSurface& native, void*& surface) {
    surface = nullptr;
    if (int32_t e = Injected(GlCall::kWindowSurface)) return e;
    if (native.kind != NativeSurface::kHeadless) return EGL_BAD_NATIVE_WINDOW;
    if (native.display == nullptr || native.display != TheDisplay().shared.display) return EGL_BAD_DISPLAY;
    if (native.surface == nullptr) return EGL_BAD_SURFACE;
    EGLint width = 0;
    if (!eglQuerySurface(Egl(), static_cast<EGLSurface>(native.surface), EGL_WIDTH, &width)) return LastError();
    surface = native.surface;
    return 0;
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
    std::snprintf(text, sizeof(text), "EGL error 0x%04X", static_cast<unsigned>(code));
    return text;
}

void* GlProcAddress(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

void FailGlCall(GlCall call, int32_t error, int32_t count) {
    InjectedFailure& f = g_failures[static_cast<size_t>(call)];
    f.error.store(error);
    f.count.store(count < 0 ? 0 : count);
}

}  // namespace veltrane::platform::display
