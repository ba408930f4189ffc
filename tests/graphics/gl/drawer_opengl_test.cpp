// The OpenGL drawer's context, frame, clip, blend modes, read-back and release on Mesa.
#include "graphics/gl/drawer_opengl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <EGL/egl.h>

#include "core/text/utf8_codec.h"
#include "graphics/gl/opengl_shared.h"
#include "platform/display/gl_context.h"
#include "tests/graphics/gl/gl_fixture.h"

using namespace veltrane;

namespace display = veltrane::platform::display;

namespace {

// Drives the drawer through creating a context, painting frames, reading them back and releasing,
// and checks GL's own state or the pixels at each stage. A test makes a GlWindow, passes
// REQUIRE_GL, paints in a Frame callback, where GL state is also queried, and then reads the
// picture with Shot(). The windows share the process-wide state behind SharedOpenGL(), so a test
// that changes it has to put it back or make it anew. The third GlWindow argument chooses between
// drawing through a framebuffer object (1) and straight to the window (2).
std::array<GLint, 4> Scissor() {
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    return box;
}

TEST(DrawerOpenGLTest, ClipBecomesTheScissorOnceAndOnlyWhenChanged) {
    GlWindow window(300, 200, 2);  // no framebuffer object: rows count from the window's bottom
    REQUIRE_GL(window);
    EXPECT_EQ(window.drawer.Framebuffer(), 0u);
    window.Frame([](YDrawerOpenGL& d) {
        d.SetClipRect({10, 20, 29, 39});
        d.ApplyClip();
        // GL counts rows from the bottom: the clip ends at row 39 inclusive, so its lower edge is
        // 200 - 40 = 160. Columns 10 to 29 and rows 20 to 39 are 20 each.
        EXPECT_EQ(Scissor(), (std::array<GLint, 4>{10, 160, 20, 20}));
        // Changes the scissor behind the drawer's back. If these odd values survive the next
        // ApplyClip, the drawer made no GL call for the unchanged clip.
        glScissor(1, 2, 3, 4);
        d.SetClipRect({10, 20, 29, 39});  // the same clip: nothing to pass on
        d.ApplyClip();
        EXPECT_EQ(Scissor(), (std::array<GLint, 4>{1, 2, 3, 4}));
    });
}

TEST(DrawerOpenGLTest, BlendModesMapToTheirFactors) {
    GlWindow window(8, 8);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL&) {
        for (int32_t m = 0; m <= 27; ++m) {
            SetGLBlendMode(static_cast<BlendMode>(m));
            GLint source = 0, destination = 0;
            glGetIntegerv(GL_BLEND_SRC_RGB, &source);
            glGetIntegerv(GL_BLEND_DST_RGB, &destination);
            std::pair<GLint, GLint> want{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};  // 0 and 27 too
            // GL computes source * first factor + destination * second factor. Mode 3 therefore
            // multiplies the two colours, mode 14 turns a white source into the inverted
            // destination, and mode 16 keeps destination * (1 - source).
            if (m == 3) want = {GL_ZERO, GL_SRC_COLOR};
            if (m == 12) want = {GL_ONE, GL_ZERO};
            if (m == 14) want = {GL_ONE_MINUS_DST_COLOR, GL_ZERO};
            if (m == 15) want = {GL_SRC_ALPHA, GL_ONE};
            if (m == 16) want = {GL_ZERO, GL_ONE_MINUS_SRC_COLOR};
            EXPECT_EQ(std::make_pair(source, destination), want) << "mode " << m;
        }
    });
}

TEST(DrawerOpenGLTest, ScreenshotsRunTopDownWithOpaqueAlpha) {
    for (int32_t enable : {1, 2}) {  // with and without a framebuffer object
        GlWindow window(40, 30, enable);
        REQUIRE_GL(window);
        EXPECT_EQ(window.drawer.Framebuffer() != 0, enable == 1);
        window.Frame([](YDrawerOpenGL& d) {
            YPixelRect top{0, 0, 39, 9};
            // Copy writes the half-transparent alpha as it is, yet the screenshot must report
            // 0xFF. Only the top ten rows are red, so a picture read bottom-up would fail at (0,
            // 0).
            d.FillRectangle(top, 0x80FF0000u, BlendMode::Copy);
        });
        YBitmap shot = window.Shot();
        ASSERT_EQ(shot.Width(), 40);
        ASSERT_EQ(shot.Height(), 30);
        EXPECT_EQ(shot.Pixel(0, 0), 0xFFFF0000u) << enable;
        EXPECT_EQ(shot.Pixel(39, 9), 0xFFFF0000u) << enable;
        EXPECT_EQ(shot.Pixel(0, 10), 0xFF000000u) << enable;
        EXPECT_EQ(shot.Pixel(39, 29), 0xFF000000u) << enable;
    }
}

TEST(DrawerOpenGLTest, FramebufferKeepsItsFrameAndItsSizeDecidesTheRepaint) {
    GlWindow window(64, 48);
    REQUIRE_GL(window);
    ASSERT_NE(window.drawer.Framebuffer(), 0u);
    window.Frame([](YDrawerOpenGL& d) {
        YPixelRect all{0, 0, 63, 47};
        d.FillRectangle(all, 0xFF00FF00u, BlendMode::Copy);
    });
    EXPECT_TRUE(window.owner.wholeRepaint);  // the texture was made for this size
    // Paints only a corner at the same size. The framebuffer's texture is kept, so no whole
    // repaint is asked for and the rest of the green frame must still be there.
    window.Frame([](YDrawerOpenGL& d) {
        YPixelRect corner{0, 0, 3, 3};
        d.FillRectangle(corner, 0xFF0000FFu, BlendMode::Copy);
    });
    EXPECT_FALSE(window.owner.wholeRepaint);
    YBitmap shot = window.Shot();
    EXPECT_EQ(shot.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(shot.Pixel(30, 30), 0xFF00FF00u);  // the previous frame stays
}

TEST(DrawerOpenGLTest, PowerOfTwoFramebufferTextureIsSampledInItsCorner) {
    GlWindow window(200, 60);
    REQUIRE_GL(window);
    ASSERT_NE(window.drawer.Framebuffer(), 0u);
    // Pretends that the driver cannot take textures of other sizes. The flag is process-wide, so
    // it is set back right after the frame; otherwise later tests would run with it.
    SharedOpenGL().nonPowerOfTwoTextures = false;
    // A 100 x 30 frame at scale 2, so that the screenshot reads the window the final quad painted.
    window.FrameAt({100, 30}, 2.0, [](YDrawerOpenGL& d) {
        YPixelRect all{0, 0, 99, 29};
        d.FillRectangle(all, 0xFF000000u, BlendMode::Copy);
        YPixelRect corner{90, 20, 99, 29};
        d.FillRectangle(corner, 0xFFFFFFFFu, BlendMode::Copy);
    });
    SharedOpenGL().nonPowerOfTwoTextures = true;
    EXPECT_EQ(window.drawer.FramebufferTextureSize(), (YPixelSize{128, 64}));
    // Only the frame's corner of the texture (u = 100/128, v = 30/64) fills the window.
    YBitmap shot = window.Shot();
    ASSERT_EQ(shot.Width(), 200);
    ASSERT_EQ(shot.Height(), 60);
    // At scale 2 the white corner covers columns 180 to 199 and rows 40 to 59 of the window. If
    // the whole 128-wide texture were stretched over it, column 190 would show texel 121, outside
    // the 100-wide frame.
    EXPECT_EQ(shot.Pixel(190, 50), 0xFFFFFFFFu);
    EXPECT_EQ(shot.Pixel(196, 56), 0xFFFFFFFFu);
    EXPECT_EQ(shot.Pixel(170, 50), 0xFF000000u);
    EXPECT_EQ(shot.Pixel(190, 30), 0xFF000000u);
}

TEST(DrawerOpenGLTest, ScaleNearOneCountsAsUnscaled) {
    GlWindow window(20, 20);
    REQUIRE_GL(window);
    // A scale this close to 1 may be left over from floating-point arithmetic and must not switch
    // scaling on. At 1.5 the 20-pixel window reports 30.
    window.Frame([](YDrawerOpenGL&) {}, 1.0 + 1e-11);
    EXPECT_FALSE(window.drawer.IsScaled());
    EXPECT_EQ(window.drawer.GetWidth(), 20);
    window.Frame([](YDrawerOpenGL&) {}, 1.5);
    EXPECT_TRUE(window.drawer.IsScaled());
    EXPECT_EQ(window.drawer.GetWidth(), 30);
}

TEST(DrawerOpenGLTest, SecondWindowReusesTheGlobalState) {
    GlWindow first(16, 16);
    REQUIRE_GL(first);
    // The pointers are noted before the second window is made; equal pointers afterwards show that
    // it joined the existing global context and configuration.
    void* global = SharedOpenGL().globalContext;
    void* config = SharedOpenGL().config;
    GlWindow second(16, 16);
    ASSERT_TRUE(second.Ok());
    EXPECT_EQ(SharedOpenGL().globalContext, global);
    EXPECT_EQ(SharedOpenGL().config, config);
}

TEST(DrawerOpenGLTest, OverlayCoversAnInactiveWindow) {
    GlWindow window(16, 16, 2);
    REQUIRE_GL(window);
    window.owner.style.overlay = 0x80FFFFFFu;
    auto paint = [](YDrawerOpenGL& d) {
        // Pixel (10, 10), checked below, is outside this clip, so it turns grey only if the
        // overlay ignores it. White at alpha 0x80 over black gives about 128.
        d.SetClipRect({0, 0, 3, 3});  // the painters' last clip does not limit the overlay
    };
    window.Frame(paint);
    EXPECT_EQ(window.Shot().Pixel(10, 10), 0xFF000000u);  // active: no overlay
    window.owner.active = false;
    window.Frame(paint);
    const uint32_t grey = window.Shot().Pixel(10, 10);
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 2);
    window.owner.keyboardExcluded = true;  // plug-in keyboard input off: excluded windows get none
    window.Frame(paint);
    EXPECT_EQ(window.Shot().Pixel(10, 10), 0xFF000000u);
    // A modal child gets its overlay even though it is excluded from keyboard input, so this flag
    // outranks the one set before.
    window.owner.modalChild = true;
    window.Frame(paint);
    EXPECT_EQ(window.Shot().Pixel(10, 10), grey);
}

TEST(DrawerOpenGLTest, ReleaseDeletesTheFramebufferAndItsTexture) {
    // Outlives the inner window and shares its object names, so a current context remains in which
    // to ask whether the texture is gone.
    GlWindow keeper(8, 8);
    REQUIRE_GL(keeper);
    GLuint texture = 0;
    {
        GlWindow window(8, 8);
        ASSERT_TRUE(window.Ok());
        texture = window.drawer.FramebufferTexture();
        ASSERT_NE(texture, 0u);
        window.drawer.ReleaseContext();
        EXPECT_FALSE(window.drawer.HasContext());
        EXPECT_EQ(window.drawer.Framebuffer(), 0u);
    }
    keeper.Frame([&](YDrawerOpenGL&) { EXPECT_FALSE(glIsTexture(texture)); });  // names are shared
}

// One failure to provoke and the text it must produce: a sentence for the step followed by the EGL
// error's name. The call alone does not identify the step, since kMakeCurrent and
// kCreateSharedContext each appear with two different sentences.
struct StepFailure {
    display::GlCall call;
    int32_t error;
    bool global;  // a step of the global context: run on a fresh process state
    const char* message;
};

TEST(DrawerOpenGLTest, EachFailedStepGivesItsMessage) {
    {
        GlWindow probe(4, 4);
        REQUIRE_GL(probe);
    }
    const StepFailure cases[] = {
        {display::GlCall::kOpenDisplay, EGL_NOT_INITIALIZED, true, "Error opening OpenGL library. EGL_NOT_INITIALIZED"},
        {display::GlCall::kChooseConfig, EGL_BAD_CONFIG, true, "Error retrieving OpenGL pixel format. EGL_BAD_CONFIG"},
        {display::GlCall::kCreatePbuffer, EGL_BAD_ALLOC, true, "Error creating global device context. EGL_BAD_ALLOC"},
        {display::GlCall::kCreateContext, EGL_BAD_ALLOC, true, "Error creating global OpenGL context. EGL_BAD_ALLOC"},
        {display::GlCall::kMakeCurrent, EGL_BAD_MATCH, true, "Error initializing global device context. EGL_BAD_MATCH"},
        {display::GlCall::kWindowSurface, EGL_BAD_SURFACE, false,
         "Error initializing OpenGL pixel format. EGL_BAD_SURFACE"},
        {display::GlCall::kCreateSharedContext, EGL_BAD_ALLOC, false, "Error creating OpenGL context. EGL_BAD_ALLOC"},
        {display::GlCall::kCreateSharedContext, EGL_BAD_MATCH, false,
         "Error joining OpenGL context to global. EGL_BAD_MATCH"},
        // After the window context was made: it is deleted, the drawer stays without one.
        {display::GlCall::kMakeCurrent, EGL_BAD_MATCH, false, "Error initializing OpenGL pixel format. EGL_BAD_MATCH"},
    };
    for (const StepFailure& c : cases) {
        GlWindow window(4, 4);
        ASSERT_TRUE(window.Ok());
        // The window already came with a context, which has to go before creation can run again.
        window.drawer.ReleaseContext();
        // The global steps are skipped while their results exist, so the context, the open display
        // and the chosen configuration are all dropped to make those steps run.
        if (c.global) {
            ReleaseGlobalOpenGL();
            SharedOpenGL().displayOpen = false;
            SharedOpenGL().config = nullptr;
        }
        display::FailGlCall(c.call, c.error);
        EXPECT_FALSE(window.drawer.CreateContext(window.Surface())) << c.message;
        EXPECT_EQ(ToNative(window.drawer.ErrorText()), c.message);
        EXPECT_FALSE(window.drawer.HasContext()) << c.message;
        // Switches the provoked failure off; left on, it would also hit the retry below.
        display::FailGlCall(c.call, 0, 0);
        // The next call makes what is missing.
        EXPECT_TRUE(window.drawer.CreateContext(window.Surface())) << c.message;
        EXPECT_TRUE(ToNative(window.drawer.ErrorText()).empty());
    }
}

TEST(DrawerOpenGLTest, SetPixelBlendsOnePixel) {
    for (int32_t enable : {1, 2}) {
        GlWindow window(16, 16, enable);
        REQUIRE_GL(window);
        window.Frame([](YDrawerOpenGL& d) {
            d.SetPixel({3, 4}, 0xFFFFFFFFu);
            d.SetPixel({8, 8}, 0x80FFFFFFu);
        });
        YBitmap shot = window.Shot();
        // Together with the black neighbours at (4, 4) and (3, 5) this catches a pixel placed one
        // off or mirrored, with and without a framebuffer object. The second pixel, white at alpha
        // 0x80, must blend to about 128.
        EXPECT_EQ(shot.Pixel(3, 4), 0xFFFFFFFFu) << enable;
        EXPECT_NEAR(static_cast<int>(shot.Pixel(8, 8) & 0xFF), 128, 2) << enable;
        EXPECT_EQ(shot.Pixel(4, 4), 0xFF000000u) << enable;
        EXPECT_EQ(shot.Pixel(3, 5), 0xFF000000u) << enable;
    }
}

TEST(DrawerOpenGLTest, UnattachedDrawerIsHarmless) {
    // Never given a surface, so there is no context behind any of these calls and no GL window is
    // needed. The screenshot reports failure, and the clip is empty: with inclusive edges, 0 to -1
    // is a width of 0.
    YDrawerOpenGL drawer;
    drawer.BeginPaint({10, 10}, 1.0, 1.0);
    drawer.EndPaint();
    drawer.ReleaseContext();
    YBitmap shot;
    EXPECT_FALSE(drawer.GetScreenShot(shot));
    EXPECT_EQ(drawer.GetClipRect(), (YPixelRect{0, 0, -1, -1}));
}

}  // namespace
