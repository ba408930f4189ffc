/*
 * Opens a headless window for the OpenGL drawer's tests, reads back what was painted and measures
 * how far two bitmaps differ. The constructor makes the window, then the context, then the
 * attachment, each only if the step before it worked, and leaves the outcome in ok_ for
 * REQUIRE_GL. A test then paints through Frame, takes the result with Shot and compares it. The
 * comparisons report through PixelDifference, which Describe turns into a failure message.
 */
#include "tests/graphics/gl/gl_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/text/utf8_codec.h"
#include "platform/display/gl_context.h"

using namespace veltrane;

namespace display = veltrane::platform::display;

GlWindow::GlWindow(int32_t width, int32_t height, int32_t enable) : width_(width), height_(height) {
    display::WindowParams params;
    params.width = width;
    params.height = height;
    params.opengl = true;
    id = server.CreateWindow(params);
    // With id 0 the && stops before CreateContext, so no surface is requested for a window that
    // does not exist.
    ok_ = id != 0 && drawer.CreateContext(server.Surface(id));
    if (ok_) drawer.AttachToWindow(&owner, OpenGLSettings{enable, false});
}

GlWindow::~GlWindow() {
    // The context was made on the window's surface, so it goes first. Member destructors run only
    // after this body, too late for that order.
    drawer.ReleaseContext();
    if (id != 0) server.DestroyWindow(id);
}

display::NativeSurface GlWindow::Surface() { return server.Surface(id); }

YBitmap GlWindow::Shot() {
    YBitmap shot;
    EXPECT_TRUE(drawer.GetScreenShot(shot));
    return shot;
}

bool GlContextRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

std::string GlWindowError(const GlWindow& window) {
    return window.id == 0 ? "the window server made no window" : ToNative(window.drawer.ErrorText());
}

PixelDifference ComparePixels(const YBitmap& a, const YBitmap& b) {
    PixelDifference d;
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        // Channels differ by 255 at most, so 256 marks a size mismatch as worse than any real
        // difference; x and y stay -1.
        d.worst = 256;
        return d;
    }
    for (int32_t y = 0; y < a.Height(); ++y) {
        for (int32_t x = 0; x < a.Width(); ++x) {
            const uint32_t pa = a.Pixel(x, y), pb = b.Pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                const int32_t diff = std::abs(static_cast<int32_t>((pa >> shift) & 0xFF) -
                                              static_cast<int32_t>((pb >> shift) & 0xFF));
                if (diff > d.worst) d = {diff, x, y, pa, pb};
            }
        }
    }
    return d;
}

namespace {

int32_t ChannelDistance(uint32_t a, uint32_t b) {
    int32_t worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        worst = std::max(worst,
                         std::abs(static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF)));
    }
    return worst;
}

void NearOneWay(const YBitmap& a, const YBitmap& b, PixelDifference& d) {
    for (int32_t y = 0; y < a.Height(); ++y) {
        for (int32_t x = 0; x < a.Width(); ++x) {
            int32_t best = 256;
            uint32_t match = 0;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t bx = x + dx, by = y + dy;
                    if (bx < 0 || by < 0 || bx >= b.Width() || by >= b.Height()) continue;
                    const int32_t distance = ChannelDistance(a.Pixel(x, y), b.Pixel(bx, by));
                    if (distance < best) {
                        best = distance;
                        match = b.Pixel(bx, by);
                    }
                }
            }
            if (best > 2) ++d.beyondTwo;
            // beyondTwo is passed back in because the whole struct is replaced; without it the
            // count would restart at 0 with each new worst pixel.
            if (best > d.worst) d = {best, x, y, a.Pixel(x, y), match, d.beyondTwo};
        }
    }
}

}  // namespace

PixelDifference ComparePixelsNear(const YBitmap& a, const YBitmap& b) {
    PixelDifference d;
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        d.worst = 256;
        return d;
    }
    NearOneWay(a, b, d);
    // A lone white dot in b on black escapes the first pass, since each pixel of a finds black
    // nearby; this pass starts from the dot and reports 255. A worst pixel found here has b's
    // value in field a.
    NearOneWay(b, a, d);
    return d;
}

int64_t GreenSum(const YBitmap& bitmap) {
    // 64 bits, because at 255 a pixel a 32-bit sum would overflow after about 8.4 million pixels.
    int64_t sum = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x) sum += (bitmap.Pixel(x, y) >> 8) & 0xFF;
    }
    return sum;
}

std::string Describe(const PixelDifference& d) {
    char text[96];
    std::snprintf(text, sizeof(text), "worst %d at (%d, %d): %08X vs %08X", d.worst, d.x, d.y, d.a, d.b);
    return text;
}

YBitmap Filled(int32_t width, int32_t height, uint32_t colour) {
    YBitmap bitmap({width, height});
    bitmap.Fill(colour);
    return bitmap;
}
