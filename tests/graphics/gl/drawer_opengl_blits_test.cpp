// The OpenGL drawer's blits on Mesa: what they cover, how they filter, the same scenes through
// the software drawer, and quads held back into one draw per run of equal state.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/gl/opengl_texture.h"
#include "tests/graphics/gl/gl_fixture.h"

using namespace veltrane;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

/// A source with colour and alpha changing over it.
YBitmap Source(int32_t width, int32_t height) {
    YBitmap bitmap({width, height});
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The max keeps a bitmap one pixel wide or high from dividing by zero. At 16 columns
            // red climbs by 17 per column, from 0 to 255.
            const uint32_t r = static_cast<uint32_t>(x * 255 / std::max(width - 1, 1));
            const uint32_t g = static_cast<uint32_t>(y * 255 / std::max(height - 1, 1));
            // Alpha falls from 255 at the top left to 155 at the bottom right, so blending matters
            // nearly everywhere and no pixel is fully transparent. For 16 x 12 the divisor is 26,
            // and the last pixel gets 255 - 26 * 100 / 26 = 155.
            const uint32_t a = 255 - static_cast<uint32_t>((x + y) * 100 / std::max(width + height - 2, 1));
            bitmap.Row(y)[x] = a << 24 | r << 16 | g << 8 | 0x40;
        }
    }
    return bitmap;
}

void FillGlMask(YAlphaMask& mask, int32_t width, int32_t height) {
    mask.SetSize({width, height});
    for (int32_t y = 0; y < height; ++y) {
        // The value wraps at 256, which puts sharp steps between neighbours: in row 0, column 6
        // holds 222 and column 7 holds 259 & 0xFF = 3. A mask shifted by one pixel therefore shows
        // up clearly in a comparison.
        for (int32_t x = 0; x < width; ++x) mask.Row(y)[x] = static_cast<uint8_t>((x * 37 + y * 11) & 0xFF);
    }
}

TEST(DrawerOpenGLBlitsTest, BitBltShortensToTheSource) {
    GlWindow window(120, 120);
    REQUIRE_GL(window);
    YBitmap source = Filled(50, 40, kRed);
    // Starting at column 10 of a source 50 wide leaves 40 columns, and all 40 rows remain. The
    // destination asks for 100 x 100 but only 0 to 39 is covered on both axes; the rest is neither
    // stretched nor tiled.
    window.Frame([&](YDrawerOpenGL& d) { d.BitBlt({0, 0, 99, 99}, source, {10, 0}, 255, BlendMode::AlphaBlend); });
    YBitmap shot = window.Shot();
    EXPECT_EQ(shot.Pixel(0, 0), kRed);
    EXPECT_EQ(shot.Pixel(39, 39), kRed);
    EXPECT_EQ(shot.Pixel(40, 0), kOpaqueBlack);
    EXPECT_EQ(shot.Pixel(0, 40), kOpaqueBlack);
}

TEST(DrawerOpenGLBlitsTest, NegativeOriginsMoveTheDestinationAndEmptyBlitsDrawNothing) {
    GlWindow window(64, 64);
    REQUIRE_GL(window);
    YBitmap source = Source(16, 16);
    // Gives the source's first pixel a colour found nowhere else in it, so the shot shows exactly
    // where (0, 0) landed.
    source.Row(0)[0] = kRed;
    YAlphaMask mask;
    FillGlMask(mask, 16, 16);
    window.Frame([&](YDrawerOpenGL& d) {
        // The origin (-4, -2) moves the first source pixel from (10, 10) to (14, 12). The 16 x 16
        // source then ends at (29, 27), inside the rectangle, so column 30 has to stay black.
        d.BitBlt({10, 10, 40, 40}, source, {-4, -2}, 255, BlendMode::Copy);
        d.BitBlt({0, 50, 10, 60}, source, {16, 0}, 255, BlendMode::Copy);    // no source left
        d.AlphaMask({50, 0, 60, 10}, mask, {0, 20}, kRed, BlendMode::Copy);  // no mask left
    });
    YBitmap shot = window.Shot();
    EXPECT_EQ(shot.Pixel(9 + 4, 10 + 2), kOpaqueBlack);
    EXPECT_EQ(shot.Pixel(10 + 4, 10 + 2), kRed);  // source (0, 0) lands where the origin says
    // This source pixel has alpha 155, while the shot is compared as opaque, so the expected value
    // keeps the source's colour and takes full alpha.
    EXPECT_EQ(shot.Pixel(10 + 4 + 15, 10 + 2 + 15), source.Pixel(15, 15) | 0xFF000000u);
    EXPECT_EQ(shot.Pixel(10 + 4 + 16, 10 + 2), kOpaqueBlack);
    EXPECT_EQ(shot.Pixel(5, 55), kOpaqueBlack);
    EXPECT_EQ(shot.Pixel(55, 5), kOpaqueBlack);
}

TEST(DrawerOpenGLBlitsTest, AlphaMaskOutsideTheClipDrawsNothing) {
    GlWindow window(32, 32);
    REQUIRE_GL(window);
    YAlphaMask mask;
    mask.SetSize({8, 8});
    mask.Fill(255);
    window.Frame([&](YDrawerOpenGL& d) {
        // The clip ends at column 9. The first mask begins at column 12 and misses it completely,
        // while the second spans 2 to 9 and just fits.
        d.SetClipRect({0, 0, 9, 31});
        d.AlphaMask({12, 0, 19, 7}, mask, {0, 0}, kRed, BlendMode::AlphaBlend);
        // Has to be checked between the two calls, because the second one does draw and needs the
        // mask's texture.
        EXPECT_EQ(mask.Texture(), nullptr);  // returned before the cache was asked
        d.AlphaMask({2, 0, 9, 7}, mask, {0, 0}, kRed, BlendMode::AlphaBlend);
    });
    YBitmap shot = window.Shot();
    EXPECT_EQ(shot.Pixel(5, 5), kRed);
    EXPECT_EQ(shot.Pixel(15, 5), kOpaqueBlack);
}

TEST(DrawerOpenGLBlitsTest, SharpMagnificationSamplesNearest) {
    GlWindow window(64, 64);
    REQUIRE_GL(window);
    YBitmap sharp = Source(8, 8);
    sharp.SetSharp(true);
    // Draws the whole 8 x 8 bitmap into the rectangle and returns the magnification filter its
    // texture has afterwards. The query follows the blit with no Flush in between, so it sees what
    // the call itself has set.
    auto filter = [&](const YPixelRect& rect) {
        GLint value = 0;
        window.Frame([&](YDrawerOpenGL& d) {
            d.StretchBlt(rect, sharp, {0, 0, 7, 7}, 255, BlendMode::AlphaBlend);
            glBindTexture(GL_TEXTURE_2D, sharp.Texture()->Name());
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
            glBindTexture(GL_TEXTURE_2D, 0);
        });
        return value;
    };
    EXPECT_EQ(filter({0, 0, 31, 31}), GL_NEAREST);  // 4x both ways
    // The rectangle is 32 x 4 for a source of 8 x 8. One shrunk axis is enough to go back to
    // linear filtering, even for a sharp bitmap.
    EXPECT_EQ(filter({0, 0, 31, 3}), GL_LINEAR);    // 4x by 0.5x
    sharp.SetSharp(false);
    sharp.MarkChanged();
    // The same rectangle as in the first check, so the different filter comes from the sharp flag
    // and not from the scale.
    EXPECT_EQ(filter({0, 0, 31, 31}), GL_LINEAR);
}

TEST(DrawerOpenGLBlitsTest, PatternTilesFromTheTopLeftCorner) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    YBitmap pattern = Filled(8, 8, 0xFF0000FFu);
    // One red pixel marks the start of each tile. With tiles of 8 laid from (3, 5), it comes back
    // at x = 3, 11, 19 and y = 5, 13.
    pattern.Row(0)[0] = kRed;
    window.Frame([&](YDrawerOpenGL& d) { d.PatBlt({3, 5, 22, 14}, pattern, {0, 0, 7, 7}, 255, BlendMode::Copy); });
    YBitmap shot = window.Shot();
    EXPECT_EQ(shot.Pixel(3, 5), kRed);
    EXPECT_EQ(shot.Pixel(11, 13), kRed);
    EXPECT_EQ(shot.Pixel(19, 13), kRed);
    EXPECT_EQ(shot.Pixel(4, 5), 0xFF0000FFu);
    // The rectangle's last pixel falls inside a tile cut short: (22 - 3) % 8 = 3 and (14 - 5) % 8
    // = 1, which is a blue pixel of the pattern.
    EXPECT_EQ(shot.Pixel(22, 14), 0xFF0000FFu);
    EXPECT_EQ(shot.Pixel(23, 14), kOpaqueBlack);
}

TEST(DrawerOpenGLBlitsTest, ArcFanCoversTheWedgeOnly) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    YBitmap source = Filled(10, 10, kRed);
    window.Frame([&](YDrawerOpenGL& d) {
        // The wedge reaches into the corners of the rectangle and is not rounded off to an
        // ellipse, which is why (2, 2) and (2, 37) are expected to be red.
        d.StretchBltArc({0, 0, 39, 39}, source, {0, 0, 9, 9}, 0.0, M_PI, 255, BlendMode::Copy);
        // Equal angles make an empty wedge. Were they taken as a full turn, the right half would
        // turn red and the two black checks below would fail.
        d.StretchBltArc({0, 0, 39, 39}, source, {0, 0, 9, 9}, 2.0, 2.0, 255, BlendMode::Copy);  // nothing
    });
    YBitmap shot = window.Shot();
    EXPECT_EQ(shot.Pixel(2, 2), kRed);  // the left half, from the bottom middle to the top middle
    EXPECT_EQ(shot.Pixel(2, 37), kRed);
    EXPECT_EQ(shot.Pixel(17, 20), kRed);
    EXPECT_EQ(shot.Pixel(22, 20), kOpaqueBlack);
    EXPECT_EQ(shot.Pixel(37, 2), kOpaqueBlack);
}

TEST(DrawerOpenGLBlitsTest, RotatedQuarterTurnPutsTheRightEdgeOnTop) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    YBitmap source = Filled(20, 20, 0xFF0000FFu);
    // Only the last column is red, so the side it lands on tells the direction of the turn. Ending
    // on top means counterclockwise as seen on the screen; a clockwise turn would put the red at
    // the bottom, where blue is expected.
    for (int32_t y = 0; y < 20; ++y) source.Row(y)[19] = kRed;
    source.SetSharp(true);
    window.Frame([&](YDrawerOpenGL& d) {
        d.RotatedBlt({10, 10, 29, 29}, source, {0, 0, 19, 19}, static_cast<float>(M_PI / 2), 255, BlendMode::Copy);
    });
    YBitmap shot = window.Shot();
    EXPECT_EQ(shot.Pixel(20, 10), kRed);
    EXPECT_EQ(shot.Pixel(20, 29), 0xFF0000FFu);
    EXPECT_EQ(shot.Pixel(29, 20), 0xFF0000FFu);
}

// ---- The same scenes through both drawers ----

struct GlBlitScene {
    const char* name;
    // The largest value PixelDifference::worst may have for the scene, so a single bad pixel is
    // enough to fail.
    int32_t tolerance;
    // Takes the base class, so one lambda paints through either drawer.
    std::function<void(YDrawer&, const YBitmap&, const YAlphaMask&)> paint;
};

TEST(DrawerOpenGLBlitsTest, BothDrawersAgree) {
    GlWindow window(64, 64, 2);
    REQUIRE_GL(window);
    const YBitmap source = Source(16, 12);
    YAlphaMask mask;
    FillGlMask(mask, 16, 12);
    const GlBlitScene scenes[] = {
        {"BitBlt AlphaBlend", 2,
         [](YDrawer& d, const YBitmap& s, const YAlphaMask&) {
             // The rectangle is larger than the 16 x 12 source, so the blit ends at (20, 18). The
             // opacity of 200 is combined with the source's own varying alpha.
             d.BitBlt({5, 7, 40, 40}, s, {0, 0}, 200, BlendMode::AlphaBlend);
         }},
        {"BitBlt Copy", 2,
         [](YDrawer& d, const YBitmap& s, const YAlphaMask&) {
             // The origin (2, 1) leaves 14 x 11 pixels of the source to copy.
             d.BitBlt({5, 7, 40, 40}, s, {2, 1}, 255, BlendMode::Copy);
         }},
        {"AlphaMask", 2,
         [](YDrawer& d, const YBitmap&, const YAlphaMask& m) {
             d.AlphaMask({3, 4, 60, 60}, m, {0, 0}, 0xC080FF20u, BlendMode::AlphaBlend);
         }},
        {"PatBlt", 2,
         [](YDrawer& d, const YBitmap& s, const YAlphaMask&) {
             // The area of 50 x 44 is no multiple of the 16 x 12 pattern, so tiles are cut at the
             // right edge after 2 columns and at the bottom after 8 rows.
             d.PatBlt({1, 2, 50, 45}, s, {0, 0, 15, 11}, 255, BlendMode::AlphaBlend);
         }},
        {"StretchBlt 1:1", 2,
         [](YDrawer& d, const YBitmap& s, const YAlphaMask&) {
             d.StretchBlt(YPixelRect{20, 20, 35, 31}, s, {0, 0, 15, 11}, 255, BlendMode::AlphaBlend);
         }},
        {"RotatedBlt 0", 2,
         [](YDrawer& d, const YBitmap& s, const YAlphaMask&) {
             // At angle 0 and equal size this covers the same pixels as the 1:1 stretch above, but
             // goes through the rotating path.
             d.RotatedBlt({20, 20, 35, 31}, s, {0, 0, 15, 11}, 0.0f, 255, BlendMode::AlphaBlend);
         }},
        // One-axis stretches at one texel per pixel: their repeating textures wrap the bilinear
        // filter around the source's edges when they stretch, which the software drawer does not.
        {"StretchBltH", 2,
         [](YDrawer& d, const YBitmap& s, const YAlphaMask&) {
             // Columns 2 to 17 match the source's 16 one to one, while the 38 rows go beyond its
             // 12.
             d.StretchBltH({2, 3, 17, 40}, s, {0, 0, 15, 11}, 255, BlendMode::AlphaBlend);
         }},
        {"StretchBltV", 2,
         [](YDrawer& d, const YBitmap& s, const YAlphaMask&) {
             // Here the rows match instead, 3 to 14 for the source's 12, and the 39 columns go
             // beyond its 16.
             d.StretchBltV({2, 3, 40, 14}, s, {0, 0, 15, 11}, 255, BlendMode::AlphaBlend);
         }},
        {"StretchBlt 3x", 16,
         [](YDrawer& d, const YBitmap& s, const YAlphaMask&) {
             // 48 x 36 from 16 x 12. Most pixels now lie between texels, where the interpolation
             // of the two drawers need not round alike, hence the wider tolerance.
             d.StretchBlt(YPixelRect{4, 4, 51, 39}, s, {0, 0, 15, 11}, 255, BlendMode::AlphaBlend);
         }},
    };
    for (const GlBlitScene& scene : scenes) {
        YBitmap software, shot;
        PaintBoth(window, 64, 64, software, shot, [&](YDrawer& d) { scene.paint(d, source, mask); });
        const PixelDifference diff = ComparePixels(software, shot);
        EXPECT_LE(diff.worst, scene.tolerance) << scene.name << ": " << Describe(diff);
    }
}

struct BatchScene {
    const char* name;
    int32_t draws;  // in a frame without a framebuffer object
    std::function<void(YDrawerOpenGL&, const YBitmap&, const YBitmap&)> paint;
};

void Blits(YDrawerOpenGL& d, const YBitmap& s, int32_t count, BlendMode mode = BlendMode::AlphaBlend) {
    // Each blit moves one pixel right and down, so the quads overlap and their order is visible,
    // while texture, opacity, mode and clip stay equal. A source only 12 columns wide shortens the
    // blit to its own width.
    for (int32_t i = 0; i < count; ++i) d.BitBlt({i, i, i + 15, i + 11}, s, {0, 0}, 200, mode);
}

TEST(DrawerOpenGLBlitsTest, EqualStateIsOneDraw) {
    // The value 2 selects frames without a framebuffer object, the kind the expected draw counts
    // are given for.
    GlWindow window(64, 64, 2);
    REQUIRE_GL(window);
    const YBitmap a = Source(16, 12), b = Source(12, 16);
    const BatchScene scenes[] = {
        {"50 blits of one bitmap", 1, [](YDrawerOpenGL& d, const YBitmap& s, const YBitmap&) { Blits(d, s, 50); }},
        {"blits, rectangles, gradients, pixels and masks of one state", 4,
         [](YDrawerOpenGL& d, const YBitmap& s, const YBitmap&) {
             // The first of four runs: these blits, the untextured shapes, the blits again, and
             // the rectangles in Add mode.
             Blits(d, s, 3);
             for (int32_t i = 0; i < 20; ++i) {
                 YPixelRect r{i, 2, i + 9, 30};
                 // All 60 shapes of this loop share one draw. They use no texture, and colours
                 // that differ from quad to quad do not end a run.
                 d.FillRectangle(r, 0x80000000u | static_cast<uint32_t>(i * 12345), BlendMode::AlphaBlend);
                 d.FillRectangleGradient(r, 0xFF0000FFu, 0x4000FF00u, i & 1, BlendMode::AlphaBlend);
                 d.SetPixel({i, 40}, 0xFFFFFFFFu);
             }
             Blits(d, s, 3);  // the texture again: a new run
             d.AlphaMask({0, 0, 15, 15}, YAlphaMask(), {0, 0}, kRed, BlendMode::AlphaBlend);  // empty: nothing
             YPixelRect r{0, 0, 5, 5};
             d.FillRectangle(r, kRed, BlendMode::Add);  // another mode
             d.FillRectangle(r, kRed, BlendMode::Add);
         }},
        {"bitmaps taking turns", 4,
         [](YDrawerOpenGL& d, const YBitmap& s, const YBitmap& t) {
             // Only two textures are in use, yet four draws are expected: the quads overlap, so
             // runs may not be reordered to bring equal textures together.
             Blits(d, s, 2);
             Blits(d, t, 2);
             Blits(d, s, 2);
             Blits(d, t, 2);
         }},
        {"a mode change", 2,
         [](YDrawerOpenGL& d, const YBitmap& s, const YBitmap&) {
             Blits(d, s, 5);
             Blits(d, s, 5, BlendMode::Add);
         }},
        {"a clip change, then the same clip again", 2,
         [](YDrawerOpenGL& d, const YBitmap& s, const YBitmap&) {
             Blits(d, s, 5);
             d.SetClipRect({0, 0, 30, 30});
             Blits(d, s, 5);
             // Setting the clip that is already in force must not end the run, so the ten blits
             // after the first change go out together.
             d.SetClipRect({0, 0, 30, 30});
             Blits(d, s, 5);
         }},
        {"one texture stretched and one to one (two filters)", 3,
         [](YDrawerOpenGL& d, const YBitmap& s, const YBitmap&) {
             Blits(d, s, 2);
             // The filter is a setting of the texture, so quads held for one filter have to be
             // drawn before it changes. Going from one to one to stretched and back gives three
             // runs.
             d.StretchBlt(YPixelRect{0, 0, 40, 40}, s, {0, 0, 15, 11}, 255, BlendMode::AlphaBlend);
             Blits(d, s, 2);
         }},
    };
    for (const BatchScene& scene : scenes) {
        window.Frame([&](YDrawerOpenGL& d) {
            scene.paint(d, a, b);
            // While the frame is open its last run is still held and not yet counted, so held
            // quads stand for one more draw. In the mode change scene that is 1 draw made plus 1
            // for the five held blits.
            EXPECT_EQ(d.DrawCount() + (d.HeldQuadCount() > 0 ? 1 : 0), scene.draws) << scene.name;
        });
        // Closing the frame draws the held run, so the recorded count has to equal the sum taken
        // inside it, with nothing left over for the next scene.
        EXPECT_EQ(window.drawer.LastFrameDrawCount(), scene.draws) << scene.name;
        EXPECT_EQ(window.drawer.HeldQuadCount(), 0) << scene.name;
    }
}

TEST(DrawerOpenGLBlitsTest, HeldQuadsDrawWhatQuadsDrawnOneByOneDraw) {
    for (const int32_t enable : {1, 2}) {  // with and without a framebuffer object
        GlWindow window(64, 64, enable);
        REQUIRE_GL(window);
        const YBitmap a = Source(16, 12), b = Source(12, 16);
        YAlphaMask mask;
        FillGlMask(mask, 16, 12);
        // Overlapping quads in changing states, with shapes of their own in between.
        auto scene = [&](YDrawerOpenGL& d, bool flushEach) {
            // With flushEach set, shapes go out as they are made, which gives the reference
            // picture. Without it, the drawer decides alone when held quads have to be drawn.
            auto step = [&] {
                if (flushEach) d.Flush();
            };
            YPixelRect whole{0, 0, 63, 63};
            d.FillRectangle(whole, kOpaqueBlack, BlendMode::Copy);  // a framebuffer object keeps the last frame
            for (int32_t i = 0; i < 12; ++i) {
                // The bitmap changes with a period of 3 and the mode with a period of 4, so the
                // twelve rounds go through every pairing of the two.
                const YBitmap& s = i % 3 == 2 ? b : a;
                d.BitBlt({i * 3, i * 2, i * 3 + 15, i * 2 + 15}, s, {0, 0}, static_cast<uint8_t>(120 + i * 10),
                         i % 4 == 3 ? BlendMode::Add : BlendMode::AlphaBlend);
                step();
                YPixelRect r{i * 4, 10, i * 4 + 12, 50};
                d.FillRectangle(r, 0x60000000u | static_cast<uint32_t>(i * 0x151515), BlendMode::AlphaBlend);
                step();
                d.AlphaMask({i * 2, 30, i * 2 + 15, 45}, mask, {0, 0}, 0xA0FFFF00u, BlendMode::AlphaBlend);
                step();
                // Stays in force for the remaining rounds, so the quads held before it must still
                // be drawn without this clip.
                if (i == 5) d.SetClipRect({4, 4, 50, 58});
                // The circle, the stretch and the rotation each come once, right after held quads.
                // Those quads have to reach the target first, or the overlaps would come out in
                // the wrong order.
                if (i == 6) d.FillCircle({32, 32}, 9, 0x9000FFFFu, BlendMode::AlphaBlend);
                if (i == 7) d.StretchBlt(YPixelRect{10, 10, 55, 50}, a, {0, 0, 15, 11}, 180, BlendMode::AlphaBlend);
                if (i == 8) d.RotatedBlt({20, 20, 35, 31}, b, {0, 0, 11, 15}, 0.5f, 200, BlendMode::AlphaBlend);
                step();
                YPixelRect g{0, 50 - i, 63, 63 - i};
                d.FillRectangleGradient(g, 0x80FF0000u, 0x200000FFu, i & 1, BlendMode::AlphaBlend);
                d.SetPixel({i * 5, 60}, 0xC0FFFFFFu);
                step();
            }
        };
        window.Frame([&](YDrawerOpenGL& d) { scene(d, true); });
        const YBitmap separate = window.Shot();
        window.Frame([&](YDrawerOpenGL& d) { scene(d, false); });
        const YBitmap held = window.Shot();
        const PixelDifference diff = ComparePixels(separate, held);
        // Both pictures come from the same drawer and the same shapes, and only the grouping into
        // draws differs, so no tolerance is allowed.
        EXPECT_EQ(diff.worst, 0) << "enable " << enable << ": " << Describe(diff);
    }
}

TEST(DrawerOpenGLBlitsTest, ImageChangedAfterAHeldBlitKeepsThatBlitsPixels) {
    GlWindow window(40, 20, 2);
    REQUIRE_GL(window);
    YBitmap source = Filled(10, 10, kRed);
    window.Frame([&](YDrawerOpenGL& d) {
        // Still held when the bitmap changes below. The drawer has to draw it before the new
        // pixels replace the old ones in the texture, or this square would turn green as well.
        d.BitBlt({0, 0, 9, 9}, source, {0, 0}, 255, BlendMode::Copy);
        source.Fill(0xFF00FF00u);
        source.MarkChanged();  // uploaded again into the same texture
        d.BitBlt({20, 0, 29, 9}, source, {0, 0}, 255, BlendMode::Copy);
    });
    const YBitmap shot = window.Shot();
    EXPECT_EQ(shot.Pixel(5, 5), kRed);
    EXPECT_EQ(shot.Pixel(25, 5), 0xFF00FF00u);
    // Texture, mode and clip are the same for both blits, so the second draw is due to the upload
    // between them.
    EXPECT_EQ(window.drawer.LastFrameDrawCount(), 2);
}

}  // namespace
