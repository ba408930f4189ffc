// The headless server's off-screen EGL surfaces: a context made on the handed-over surface
// clears and reads back the window's pixels; the surface goes with its window; without EGL an
// OpenGL window falls back to software with the GPU warning.

#include <EGL/egl.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/gui/window/window_test_client.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::NativeSurface;
using veltrane::platform::display::WindowParams;
using windowtest::HeadlessFixture;
using windowtest::HeadlessServer;
using windowtest::RecordingClient;
using windowtest::WindowId;

// An OpenGL drawer double that makes a real EGL context on the surface it is handed.
class EglContextDrawer : public YWindowOpenGL {
public:
    ~EglContextDrawer() override { EglContextDrawer::ReleaseContext(); }
    // Returning false tells the window to fall back; the display is stored first, as
    // ReleaseContext needs it later. The context is created but not made current here.
    bool CreateContext(const NativeSurface& surface) override {
        display_ = surface.display;
        if (surface.kind != NativeSurface::kHeadless || display_ == EGL_NO_DISPLAY) return false;
        // The bound interface decides which kind of context eglCreateContext makes; without this
        // call EGL would use OpenGL ES.
        eglBindAPI(EGL_OPENGL_API);
        context_ = eglCreateContext(display_, surface.config, EGL_NO_CONTEXT, nullptr);
        return context_ != EGL_NO_CONTEXT;
    }
    YString ErrorText() const override { return "no EGL display"; }
    bool HasContext() const override { return context_ != EGL_NO_CONTEXT; }
    void ReleaseContext() override {
        // The check and the reset below allow a second call, which happens when the context was
        // released before the destructor runs. The display stays open, since the server handed it
        // over.
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        context_ = EGL_NO_CONTEXT;
    }
    YDrawer& Drawer() override { return drawer_; }
    void BeginPaint(int32_t, int32_t, double, double) override {}
    void EndPaint() override {}
    bool GetScreenShot(YBitmap&) override { return false; }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    YDrawerToYBitmap drawer_;
};

TEST(HeadlessEglSurface, HasTheWindowsSizeClearsAndReadsBackAndGoesWithTheWindow) {
    HeadlessServer server;
    WindowParams params;
    params.width = 40;
    params.height = 24;
    WindowId plain = server.CreateWindow(params);
    params.opengl = true;
    WindowId window = server.CreateWindow(params);
    // A window that did not ask for OpenGL gets no display.
    EXPECT_EQ(server.Surface(plain).display, nullptr);
    NativeSurface surface = server.Surface(window);
    ASSERT_EQ(surface.kind, NativeSurface::kHeadless);
    ASSERT_NE(surface.display, nullptr) << "EGL (Mesa) offered no display";
    ASSERT_NE(surface.surface, nullptr) << "Mesa's surfaceless display offers pbuffers";
    EGLDisplay display = surface.display;
    EGLSurface pbuffer = surface.surface;
    EGLint width = 0;
    EGLint height = 0;
    EXPECT_TRUE(eglQuerySurface(display, pbuffer, EGL_WIDTH, &width));
    EXPECT_TRUE(eglQuerySurface(display, pbuffer, EGL_HEIGHT, &height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 24);

    ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
    EGLContext context = eglCreateContext(display, surface.config, EGL_NO_CONTEXT, nullptr);
    ASSERT_NE(context, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display, pbuffer, pbuffer, context));
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Starts at zero, so a read that writes nothing cannot pass for the cleared colour.
    std::vector<uint32_t> pixels(40 * 24, 0);
    glReadPixels(0, 0, 40, 24, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixels, std::vector<uint32_t>(40 * 24, 0xFFFF00FFu));  // R, G, B, A bytes
    // EGL puts off destroying a surface that is still current. Without this release the pbuffer
    // could outlive its window, and the query after DestroyWindow might still succeed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);

    server.DestroyWindow(window);
    EXPECT_FALSE(eglQuerySurface(display, pbuffer, EGL_WIDTH, &width));
    // Asked straight after the failed query, because each EGL call replaces the stored error.
    // EGL_BAD_SURFACE also shows that the display itself is still usable and only the surface is
    // gone.
    EXPECT_EQ(eglGetError(), EGL_BAD_SURFACE);
}

class HeadlessEglTest : public ::testing::Test, public HeadlessFixture {};

TEST_F(HeadlessEglTest, OpenGLWindowsGetAContextOrFallBackWithTheWarningWhenEglRefuses) {
    bool gpu = true;
    // The first function says whether OpenGL may be used, and the second switches it off by
    // clearing gpu. Both refer to the local variable, which therefore has to outlive their use.
    system->SetOpenGLPredicate([&] { return gpu; }, [&] { gpu = false; });
    system->SetOpenGLService([] { return std::make_unique<EglContextDrawer>(); });
    RecordingClient good;
    EXPECT_TRUE(system->Find(Create(good, 16, 16))->UsesOpenGL());
    EXPECT_TRUE(headless->Warnings().empty());

    // Set only after the first window has its context, so the same system shows both outcomes.
    headless->SetEglRefused(true);
    RecordingClient refused;
    WindowId window = Create(refused, 16, 16);
    // The window must exist even though OpenGL failed; the checks after it rely on a valid id.
    ASSERT_NE(window, 0u);
    // The fallback has called the second function given above, so the predicate now answers false.
    EXPECT_FALSE(gpu);
    // The expected text is what EglContextDrawer::ErrorText returns, so the drawer's reason has to
    // reach the warning.
    EXPECT_TRUE(FellBackWithGpuWarning(window, "no EGL display"));
}

}  // namespace
