#pragma once
// OpenGL windows for the OpenGL drawer's tests: a headless server's OpenGL window (an EGL pbuffer
// on Mesa's surfaceless display) with a drawer attached to it, an owner control and a style with
// settable answers, frames run from a lambda, and pixel comparisons. Without a context the tests
// skip, except under CI=true, where a missing context fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/gl/drawer_opengl.h"
#include "graphics/gl/opengl_window.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

class TestOverlayStyle : public YOpenGLWindowStyle {
public:
    YOpenGLWindowStyle& GetScaledInstance(YOpenGLWindowOwner&) override { return *this; }
    void GetWindowOverlayColor(uint32_t& colour) override { colour = overlay; }
    uint32_t overlay = 0;
};

class TestWindowOwner : public YOpenGLWindowOwner {
public:
    void SetWholeWindowRepaint(bool whole) override { wholeRepaint = whole; }
    bool IsActive() const override { return active; }
    bool IsKeyboardExcluded() const override { return keyboardExcluded; }
    bool HasOpenModalChild() override { return modalChild; }
    YOpenGLWindowStyle* WindowStyle() override { return &style; }

    bool wholeRepaint = false;
    bool active = true;
    bool keyboardExcluded = false;
    bool modalChild = false;
    TestOverlayStyle style;
};

/// One OpenGL window of the given size with its drawer attached.
class GlWindow {
public:
    GlWindow(int32_t width, int32_t height, int32_t enable = 1);
    ~GlWindow();
    /// False when no context could be made (the test should skip or fail, see RequireContext).
    bool Ok() const { return ok_; }
    veltrane::platform::display::NativeSurface Surface();

    /// One frame of the window's size at scale 1 (or the scale given).
    template <class Paint>
    void Frame(Paint&& paint, double scale = 1.0) {
        FrameAt({width_, height_}, scale, paint);
    }
    template <class Paint>
    void FrameAt(YPixelSize logical, double scale, Paint&& paint) {
        drawer.BeginPaint(logical, scale, scale);
        paint(drawer);
        drawer.EndPaint();
    }
    YBitmap Shot();

    veltrane::platform::display::HeadlessServer server;
    veltrane::platform::display::WindowId id = 0;
    TestWindowOwner owner;
    YDrawerOpenGL drawer;

private:
    int32_t width_;
    int32_t height_;
    bool ok_ = false;
};

/// Direct GL queries go inside a Frame, where the drawer's context is current.

/// Skips the test when the window has no context, or fails it under CI=true.
#define REQUIRE_GL(window)                                                                     \
    do {                                                                                       \
        if (!(window).Ok()) {                                                                  \
            if (GlContextRequired()) FAIL() << "no OpenGL context: " << GlWindowError(window); \
            GTEST_SKIP() << "no OpenGL context: " << GlWindowError(window);                    \
        }                                                                                      \
    } while (0)

bool GlContextRequired();
std::string GlWindowError(const GlWindow& window);

/// The largest difference of any channel between two bitmaps of the same size, with where it is.
struct PixelDifference {
    int32_t worst = 0;
    int32_t x = -1;
    int32_t y = -1;
    uint32_t a = 0;
    uint32_t b = 0;
    int32_t beyondTwo = 0;  // ComparePixelsNear: pixels (counted both ways) more than 2 apart
};
PixelDifference ComparePixels(const YBitmap& a, const YBitmap& b);
/// As ComparePixels, but each pixel is measured against the closest of the other bitmap's pixels
/// at most one step away (both ways): edges that two rasterisers put one pixel apart agree.
PixelDifference ComparePixelsNear(const YBitmap& a, const YBitmap& b);
/// The sum of one channel (green) over the bitmap: how much a shape covers.
int64_t GreenSum(const YBitmap& bitmap);
std::string Describe(const PixelDifference& d);

/// A bitmap of the size filled with one colour.
YBitmap Filled(int32_t width, int32_t height, uint32_t colour);

/// One scene painted on opaque black by the software drawer into `software` (the window's size,
/// alpha 255 afterwards) and by the window's OpenGL drawer into `shot`.
template <class Paint>
void PaintBoth(GlWindow& window, int32_t width, int32_t height, YBitmap& software, YBitmap& shot, Paint&& paint) {
    software = Filled(width, height, 0xFF000000u);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&software);
    paint(static_cast<YDrawer&>(drawer));
    software.SetAlpha(255);
    window.Frame([&](YDrawerOpenGL& d) { paint(static_cast<YDrawer&>(d)); });
    shot = window.Shot();
}
