// The OpenGL drawer's text, lines, rectangles, polygons, round shapes, polylines and graphs on
// Mesa: the geometry each builds, what it covers, and the same scenes through the software drawer.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/colour/graph_fill_colors.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/text_layout.h"
#include "graphics/gl/opengl_texture.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/font/font_test_util.h"
#include "tests/graphics/gl/gl_fixture.h"

using namespace veltrane;

namespace {

// Draws shapes and text into a GlWindow, then checks the pixels that Shot() reads back or the
// geometry the drawer leaves in Vertices(), VertexColours() and Normals(). Those arrays describe
// the latest drawing, so the geometry checks sit inside the Frame callback, right after the call
// they belong to. REQUIRE_GL comes before the first use of a window's drawer. The scene and glyph
// tests hand one paint function to PaintBoth and compare the software drawer's picture with the
// OpenGL one. Rectangles include their right and bottom pixels throughout, which most of the
// expected numbers depend on.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

/// Point lists from braces (the lists cannot be copied).
struct PointsF : SmallArray16 {
    PointsF(std::initializer_list<YPointF> list) {
        for (const YPointF& p : list) Append(p);
    }
};

// The integer counterpart of PointsF: PolyLine and FillPolygon take these, PolyLineF and the
// graphs take the floating-point list.
struct Points : InlinePointArray32 {
    Points(std::initializer_list<YPixelPoint> list) {
        for (const YPixelPoint& p : list) Append(p);
    }
};

// Takes bits 8 to 15 of a 0xAARRGGBB pixel, so 0xFF3080FF gives 0x80. For white drawn on black
// this one channel is enough to tell how strongly a pixel is covered.
uint8_t Green(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 8); }

TEST(DrawerOpenGLShapesTest, RectangleLoopsThroughTheNormalisedCorners) {
    GlWindow window(20, 20);
    REQUIRE_GL(window);
    // Starts with its corners swapped. Rectangle takes it by reference and writes the ordered
    // corners back, so the caller's variable itself changes.
    YPixelRect rect{10, 10, 5, 5};
    window.Frame([&](YDrawerOpenGL& d) { d.Rectangle(rect, kWhite, BlendMode::Copy); });
    EXPECT_EQ(rect, (YPixelRect{5, 5, 10, 10}));
    YBitmap shot = window.Shot();
    // The four corners and two edge pixels. Column 10 and row 10 belong to the outline because the
    // right and bottom are inclusive. The limit of 100 leaves room for smoothed lines that do not
    // reach full white.
    for (const YPixelPoint p : {YPixelPoint{5, 5}, {10, 5}, {10, 10}, {5, 10}, {7, 5}, {10, 8}}) {
        EXPECT_GT(Green(shot.Pixel(p.x, p.y)), 100) << p.x << "," << p.y;
    }
    EXPECT_EQ(shot.Pixel(7, 7), kBlack);
    EXPECT_EQ(shot.Pixel(12, 12), kBlack);
}

TEST(DrawerOpenGLShapesTest, GradientsRunAlongTheirDirectionAndReversedRectanglesAreOrdered) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    // With inclusive edges `across` is 20 x 10 pixels, `down` is 20 x 20, and `reversed` covers
    // columns 0 to 19 of rows 20 to 39 once its corners are ordered. None of them overlap, so one
    // frame serves all three.
    YPixelRect across{0, 0, 19, 9}, down{20, 0, 39, 19}, reversed{19, 39, 0, 20};
    window.Frame([&](YDrawerOpenGL& d) {
        // Direction 1 blends from left to right, direction 0 from top to bottom.
        d.FillRectangleGradient(across, kBlack, kWhite, 1, BlendMode::Copy);
        d.FillRectangleGradient(down, kBlack, kWhite, 0, BlendMode::Copy);
        d.FillRectangleGradient(reversed, 0xFFFF0000u, 0xFFFF0000u, 0, BlendMode::Copy);
    });
    EXPECT_EQ(reversed, (YPixelRect{0, 20, 19, 39}));
    YBitmap shot = window.Shot();
    // Colours are taken at pixel centres, so the end pixels are not pure black or white: over 20
    // columns the first is about 0.5 / 20 * 255 = 6 and the last about 19.5 / 20 * 255 = 249. The
    // limits 16 and 239 allow for that.
    EXPECT_LT(Green(shot.Pixel(0, 5)), 16);
    EXPECT_GT(Green(shot.Pixel(19, 5)), 239);
    EXPECT_EQ(Green(shot.Pixel(10, 0)), Green(shot.Pixel(10, 9)));  // constant down a column
    EXPECT_LT(Green(shot.Pixel(30, 0)), 16);
    EXPECT_GT(Green(shot.Pixel(30, 19)), 239);
    EXPECT_EQ(shot.Pixel(10, 30), 0xFFFF0000u);
}

TEST(DrawerOpenGLShapesTest, LineStripTakesEveryPointAndTheFirstWidth) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL& d) {
        // The first call opens the strip and its pen sets the line width; the following calls only
        // add points, whatever width they name. Integer and floating-point points go into the same
        // strip, and LineToF() without arguments draws it and sets the count back to 0.
        d.LineTo({5, 5}, {kWhite, 3, BlendMode::AlphaBlend});
        d.LineTo({30, 5}, {0xFFFF0000u, 7, BlendMode::Add});
        d.LineToF({30.0, 30.0}, {0xFF00FF00u, 1, BlendMode::Copy});
        EXPECT_EQ(d.StripPointCount(), 3);
        d.LineToF();
        EXPECT_EQ(d.StripPointCount(), 0);
        GLfloat width = 0;
        // Reads the width GL still holds from the strip just ended: 3 from the first pen, not 7 or
        // 1 from the later ones.
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 3.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        d.LineToF();  // no strip open: nothing to end, no error left behind
        d.Line({0, 35}, {39, 35}, {kWhite, 0, BlendMode::AlphaBlend});  // width 0 draws as 1
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    });
    YBitmap shot = window.Shot();
    EXPECT_NE(shot.Pixel(15, 5), kBlack);
    // Lies on the segment from (30, 5) to (30, 30), so it is lit only if the second and third
    // points were both kept.
    EXPECT_NE(shot.Pixel(30, 20), kBlack);
    EXPECT_NE(shot.Pixel(20, 35), kBlack);
}

TEST(DrawerOpenGLShapesTest, TooFewPointsDrawNothingTwoPointLinesAndTrianglesDraw) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL& d) {
        // One point is no line and two points are no polygon: both calls must leave the frame
        // black at (5, 5) and (20, 0).
        d.PolyLine(Points({{5, 5}}), {kWhite, 1, BlendMode::Copy}, {});
        d.FillPolygon(Points({{0, 0}, {39, 0}}), kWhite, BlendMode::Copy, {});
        // The last argument shifts every point, so this line is drawn at row 22 instead of 20.
        d.PolyLine(Points({{5, 20}, {30, 20}}), {kWhite, 1, BlendMode::Copy}, {0, 2});
        d.FillPolygon(Points({{5, 30}, {15, 30}, {5, 39}}), kWhite, BlendMode::Copy, {});
        d.PolyLineF(PointsF({{5, 10}, {30, 10}}), {kWhite, 1, BlendMode::Copy}, {});
        d.FillTriangle({20, 30}, {20, 30}, {30, 38}, kWhite, BlendMode::Copy);  // two equal corners
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    });
    YBitmap shot = window.Shot();
    EXPECT_EQ(shot.Pixel(5, 5), kBlack);
    EXPECT_EQ(shot.Pixel(20, 0), kBlack);
    EXPECT_NE(shot.Pixel(15, 22), kBlack);
    // Well inside the triangle: at column 7 its slanted edge is at about 39 - 9 * 2 / 10 = 37, and
    // row 32 is above that.
    EXPECT_EQ(shot.Pixel(7, 32), kWhite);
    EXPECT_NE(shot.Pixel(15, 10), kBlack);
}

TEST(DrawerOpenGLShapesTest, RoundShapesUseTheirMasksUpTo64) {
    GlWindow window(300, 300);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL& d) {
        d.FillRoundRectangle({0, 0, 9, 5}, 10, kWhite, BlendMode::AlphaBlend);
        EXPECT_EQ(d.CornerMask(2).Width(), 4);  // radius (6 - 1) / 2
        // Masks are kept by the radius really used. The requested 10 was cut to 2 before the
        // lookup, so no mask for 10 was made and its width is still 0.
        EXPECT_EQ(d.CornerMask(10).Width(), 0);
        d.FillRoundRectangle({20, 0, 29, 9}, 1, kWhite, BlendMode::AlphaBlend);
        const YAlphaMask& one = d.CornerMask(1);
        ASSERT_EQ(one.Width(), 2);
        // Walks the 2 x 2 mask as row i / 2 and column i % 2. All four values are full, so a
        // corner of radius 1 is drawn square.
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(one.Row(i / 2)[i % 2], 255);

        d.FillCircle({100, 100}, 64, kWhite, BlendMode::AlphaBlend);
        const YAlphaMask& disc = d.CircleMask(64);
        // A disc has a centre pixel, so its mask is 2 * 64 + 1 = 129 wide, while the corner masks
        // above are twice the radius (4 for 2, 2 for 1).
        EXPECT_EQ(disc.Width(), 129);
        // The buffer and texture addresses are noted so that the second circle can be shown to
        // reuse both instead of filling or uploading the mask again.
        const uint8_t* bytes = disc.Bytes();
        const YOpenGLTexture* texture = disc.Texture().get();
        ASSERT_NE(texture, nullptr);
        d.FillCircle({120, 100}, 64, kWhite, BlendMode::AlphaBlend);  // drawn again: the same mask
        EXPECT_EQ(disc.Bytes(), bytes);
        EXPECT_EQ(disc.Texture().get(), texture);
        EXPECT_FALSE(disc.IsChanged());

        // One above the largest mask radius, so this disc is built from vertices: a ring of inner
        // and outer points alternating in one strip. The count is 4 * 65 + 4 = 264 points, plus
        // the first one repeated to close the ring.
        d.FillCircle({150, 150}, 65, 0x80FFFFFFu, BlendMode::AlphaBlend);
        EXPECT_EQ(d.Vertices().size(), 530u * 2);  // 264 inner points and the first again, twice
        ASSERT_EQ(d.VertexColours().size(), 530u * 4);
        // Even vertices are the inner ones and carry the colour's own alpha 0x80; odd ones are the
        // outer ones with alpha 0. The edge therefore fades out across one pixel, from radius 64.5
        // to 65.5.
        for (size_t i = 0; i < 530; ++i) EXPECT_EQ(d.VertexColours()[i * 4 + 3], (i % 2) ? 0 : 0x80) << i;
        EXPECT_FLOAT_EQ(d.Vertices()[1], 150 - 64.5f);
        EXPECT_FLOAT_EQ(d.Vertices()[3], 150 - 65.5f);
    });
}

TEST(DrawerOpenGLShapesTest, HugeRadiiCapTheirArcPoints) {
    GlWindow window(16, 16);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL& d) {
        // Four arcs of at most kMaxArcPoints steps with one extra point each. Without the cap the
        // vertex arrays would grow with the radius, here two thousand million.
        const size_t points = 4 * YDrawerOpenGL::kMaxArcPoints + 4;
        d.Circle({8, 8}, 2000000000, kWhite, BlendMode::AlphaBlend);
        EXPECT_EQ(d.Vertices().size(), points * 2);
        d.FillCircle({8, 8}, 2000000000, kWhite, BlendMode::AlphaBlend);
        // The first point is repeated to close the ring, and each point gives an inner and an
        // outer vertex of two coordinates, hence the factor 4.
        EXPECT_EQ(d.Vertices().size(), (points + 1) * 4);
        // The sides are 4000000000 long, more than a 32-bit signed integer holds, so this also
        // covers the width and height arithmetic.
        d.RoundRectangle({-2000000000, -2000000000, 2000000000, 2000000000}, 2000000000, kWhite, BlendMode::AlphaBlend);
        EXPECT_EQ(d.Vertices().size(), (4 * YDrawerOpenGL::kMaxArcPoints + 8) * 2u);
    });
}

TEST(DrawerOpenGLShapesTest, RoundRectangleOutlineStaysInsideItsRectangle) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL& d) {
        // The ordered rectangle is {10, 10, 30, 20}. A radius of 50 is far more than half of its
        // 11 rows; left uncut, the arcs would leave the rectangle, which the checks at columns 5
        // and 35 would show.
        d.RoundRectangle({30, 20, 10, 10}, 50, kWhite, BlendMode::Copy);  // reversed, radius too big
    });
    YBitmap shot = window.Shot();
    EXPECT_NE(shot.Pixel(20, 10), kBlack);  // the top edge's middle
    EXPECT_NE(shot.Pixel(20, 20), kBlack);
    EXPECT_EQ(shot.Pixel(20, 15), kBlack);  // the inside stays clear
    EXPECT_EQ(shot.Pixel(5, 15), kBlack);
    EXPECT_EQ(shot.Pixel(35, 15), kBlack);
}

TEST(DrawerOpenGLShapesTest, ThickPolylineNormals) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL& d) {
        d.PolyLineF(PointsF({{5, 20}, {35, 20}}), {kWhite, 3, BlendMode::AlphaBlend}, {});
        // One normal per point, stored as x then y, so two points give four numbers.
        ASSERT_EQ(d.Normals().size(), 4u);
        EXPECT_DOUBLE_EQ(d.Normals()[0], 0.0);
        // The solid core of a line of width w reaches (w - 1) / 2 to each side, 1 for width 3; the
        // rest of the width goes to the faded edges. Each normal is already scaled to that half
        // width.
        EXPECT_DOUBLE_EQ(d.Normals()[1], 1.0);    // core half width 1, pointing down the screen
        EXPECT_FLOAT_EQ(d.Vertices()[1], 21.0f);  // the last strip drawn: the core, 21 to 19
        EXPECT_FLOAT_EQ(d.Vertices()[3], 19.0f);

        // At the turning point the two segments have opposite normals, (0, 1) and (0, -1). Their
        // sum is zero and has no direction, so a joint made by averaging would collapse there.
        d.PolyLineF(PointsF({{0, 0}, {10, 0}, {0, 0}}), {kWhite, 3, BlendMode::AlphaBlend}, {});
        EXPECT_NEAR(d.Normals()[2], 0.0, 1e-12);  // doubling back keeps the first segment's normal
        EXPECT_NEAR(d.Normals()[3], 1.0, 1e-12);
    });
    YBitmap shot = window.Shot();
    for (int32_t y = 19; y <= 21; ++y) EXPECT_GT(Green(shot.Pixel(20, y)), 200) << y;
    EXPECT_LT(Green(shot.Pixel(20, 17)), 40);
    EXPECT_LT(Green(shot.Pixel(20, 23)), 40);
}

TEST(DrawerOpenGLShapesTest, HorizontalPolylineJoinsColumnsOneApart) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL& d) {
        // Ten columns one apart with a jump from 0 to 30 between columns 4 and 5. Drawn as
        // separate offsets the two halves would hardly join, so neighbouring columns take over
        // each other's edges.
        SmallArray16 step;
        for (int32_t x = 0; x < 10; ++x) step.Append({static_cast<double>(x), x < 5 ? 0.0 : 30.0});
        d.PaintHorizontalPolyLine(step, {kWhite, 4, BlendMode::AlphaBlend}, {});
        // Four floats per point: the top vertex's x and y, then the bottom vertex's. For width 4
        // the core half width is 1.5, so an unjoined column has its top at y - 1.5 and its bottom
        // at y + 1.5.
        auto top = [&](int32_t k) { return d.Vertices()[4 * k + 1]; };
        auto bottom = [&](int32_t k) { return d.Vertices()[4 * k + 3]; };
        // Three passes: backward, forward, backward.
        EXPECT_FLOAT_EQ(top(5), -1.5f);
        // The upper edge -1.5 is carried two columns past the jump, and column 7 is the first with
        // its own 30 - 1.5 = 28.5. The lower edge 31.5 goes one column the other way, to column 4,
        // while column 3 keeps 1.5.
        EXPECT_FLOAT_EQ(top(6), -1.5f);
        EXPECT_FLOAT_EQ(top(7), 28.5f);
        EXPECT_FLOAT_EQ(bottom(4), 31.5f);
        EXPECT_FLOAT_EQ(bottom(3), 1.5f);

        SmallArray16 wide;
        for (int32_t x = 0; x < 10; ++x) wide.Append({2.0 * x, x < 5 ? 0.0 : 30.0});
        d.PaintHorizontalPolyLine(wide, {kWhite, 4, BlendMode::AlphaBlend}, {});
        // With columns two apart, column 5 keeps its own top, 30 - 1.5, right beside the jump.
        EXPECT_FLOAT_EQ(d.Vertices()[4 * 5 + 1], 28.5f);  // no passes
    });
}

// Makes the base line's colour depend on position: opaque, with blue = position * 255 cut to a
// whole number. The curve keeps the constructor's plain green, so each vertex colour shows which
// of the two lines it came from.
class GradientPair : public GraphFillColors {
public:
    GradientPair() : GraphFillColors(0xFF00FF00u, 0xFF0000FFu) {}
    uint32_t GetBaseColor(double position) const override { return 0xFF000000u | static_cast<uint32_t>(position * 255); }
};

TEST(DrawerOpenGLShapesTest, GraphsColourTheirBaseLineAndPairOnlyWhatBothListsHave) {
    GlWindow window(40, 40);
    REQUIRE_GL(window);
    window.Frame([](YDrawerOpenGL& d) {
        PointsF curve({{0, 5}, {10, 8}, {20, 3}, {30, 9}});
        GradientPair colours;
        d.PaintHorizontalGraph(curve, 30, colours, BlendMode::AlphaBlend, {});
        // The graph gets the list by reference and must hand it back with its four points.
        EXPECT_EQ(curve.Count(), 4);
        ASSERT_EQ(d.VertexColours().size(), 8u * 4);
        // Each point takes 8 bytes, the curve's RGBA then the base line's, so offset 1 is the
        // curve's green and offset 6 the base's blue. Positions are i / 4 and stop short of 1:
        // point 1 gives 63 (63.75 cut) and point 3 gives 191.
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(d.VertexColours()[8 * i + 1], 0xFF);                                       // the curve's green
            EXPECT_EQ(d.VertexColours()[8 * i + 6], static_cast<uint8_t>(i * 0.25 * 255)) << i;  // base blue at i / n
        }
        PointsF upper({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {39, 0}});
        const PointsF lower({{0, 20}, {10, 20}, {20, 20}});
        d.PaintHorizontalIntervalGraph(upper, lower, kWhite, BlendMode::AlphaBlend, {});
        // Five upper and three lower points make three pairs, six vertices of two coordinates; the
        // two upper points left over are ignored.
        EXPECT_EQ(d.Vertices().size(), 6u * 2);
    });
}

TEST(DrawerOpenGLShapesTest, MaskDiscOfRadiusOne) {
    YAlphaMask mask;
    mask.SetSize({3, 3});
    mask.Fill(0);
    mask.FillCircle({1, 1}, 1, 255);
    // The diagonal pixels are sqrt(2) = 1.414 from the centre, and (2 - 1.414) * 255 = 149.4 gives
    // 149. Direct neighbours are at distance 1 and full. This test works on the mask alone and
    // needs no window.
    const uint8_t want[9] = {149, 255, 149, 255, 255, 255, 149, 255, 149};
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(mask.Row(i / 3)[i % 3], want[i]) << i;
    YAlphaMask clipped;
    clipped.SetSize({3, 3});
    // Fills with 7, a value the disc does not produce here, so an untouched pixel can be told from
    // one written with 0 or 255.
    clipped.Fill(7);
    clipped.SetClipRect({0, 0, 0, 2});
    clipped.FillCircle({1, 1}, 1, 255);
    EXPECT_EQ(clipped.Row(1)[0], 255);
    EXPECT_EQ(clipped.Row(1)[1], 7);  // outside the clip
}

// ---- The same scenes through both drawers ----

/// Edges may lie one pixel apart (the comparison looks one step around) and anti-aliased edges
/// are shaded differently by the two rasterisers (`tolerance`); the amount each shape covers must
/// agree within `area` (relative).
struct Scene {
    const char* name;
    int32_t tolerance;
    double area;
    // Takes the base drawer so that one function can paint through either. It runs once for each,
    // so it must not keep anything from its first run.
    std::function<void(YDrawer&)> paint;
};

TEST(DrawerOpenGLShapesTest, BothDrawersAgree) {
    // The 2 asks for a window without a framebuffer object, so the picture read back is the
    // window's own.
    GlWindow window(160, 160, 2);
    REQUIRE_GL(window);
    const Scene scenes[] = {
        {"FillTriangle", 2, 0.03,
         [](YDrawer& d) {
             d.FillTriangle({10, 10}, {120, 30}, {40, 140}, 0xC0FF8000u, BlendMode::AlphaBlend);
         }},
        {"FillPolygon", 2, 0.03,
         [](YDrawer& d) {
             // The offset {3, 4} moves all the corners, for example (20, 20) to (23, 24), so both
             // drawers must apply it alike.
             d.FillPolygon(Points({{20, 20}, {100, 15}, {140, 80}, {90, 140}, {15, 100}}), 0xFF3080FFu, BlendMode::Copy,
                           {3, 4});
         }},
        {"Graph", 2, 0.03,
         [](YDrawer& d) {
             PointsF curve({{10, 50}, {40, 20}, {80, 60}, {120, 30}, {150, 70}});
             GraphFillColors colours(0xFF20C040u, 0xFF20C040u);
             d.PaintHorizontalGraph(curve, 140, colours, BlendMode::AlphaBlend, {});
         }},
        {"IntervalGraph", 2, 0.03,
         [](YDrawer& d) {
             PointsF upper({{10, 50}, {40, 20}, {80, 60}, {120, 30}, {150, 70}});
             const PointsF lower({{10, 100}, {40, 120}, {80, 110}, {120, 140}, {150, 100}});
             d.PaintHorizontalIntervalGraph(upper, lower, 0xFF8040FFu, BlendMode::AlphaBlend, {});
         }},
        {"FillRectangle", 1, 0.001,
         [](YDrawer& d) {
             // Made afresh inside the function because the drawers may write ordered corners back:
             // `b` is given reversed, and each drawer must get it that way.
             YPixelRect a{5, 6, 100, 70}, b{150, 150, 60, 40};
             d.FillRectangle(a, 0xC0FF8000u, BlendMode::AlphaBlend);
             d.FillRectangle(b, 0xFF2080FFu, BlendMode::Copy);
         }},
        // Outlines are OpenGL's smoothed lines: the same pixels, shaded more widely.
        {"Rectangle", 128, 0.6,
         [](YDrawer& d) {
             YPixelRect a{5, 6, 100, 70}, b{150, 150, 60, 40};
             d.Rectangle(a, kWhite, BlendMode::AlphaBlend);
             d.Rectangle(b, 0xFF20FF80u, BlendMode::Copy);
         }},
        {"Gradients", 4, 0.02,
         [](YDrawer& d) {
             YPixelRect across{5, 5, 150, 60}, down{5, 70, 150, 150};
             d.FillRectangleGradient(across, 0xFF000000u, 0xFFFFFFFFu, 1, BlendMode::Copy);
             d.FillRectangleGradient(down, 0xFF0000FFu, 0xFFFF8000u, 0, BlendMode::Copy);
         }},
        // The corner masks have radius n - 1: corners a shade fuller than the software drawer's.
        {"FillRoundRectangle 0 1 2 10", 128, 0.03,
         [](YDrawer& d) {
             d.FillRoundRectangle({5, 5, 40, 30}, 0, 0xFFFF8000u, BlendMode::AlphaBlend);
             d.FillRoundRectangle({50, 5, 90, 30}, 1, 0xFFFF8000u, BlendMode::AlphaBlend);
             d.FillRoundRectangle({100, 5, 150, 30}, 2, 0xFFFF8000u, BlendMode::AlphaBlend);
             d.FillRoundRectangle({5, 40, 150, 150}, 10, 0xC080FF20u, BlendMode::AlphaBlend);
         }},
        {"FillRoundRectangle 64", 128, 0.02,
         [](YDrawer& d) {
             // 64 is the last radius drawn from a mask and 65 the first built from vertices, so
             // these two scenes check both sides of the switch.
             d.FillRoundRectangle({5, 5, 154, 154}, 64, 0xE0FFC000u, BlendMode::AlphaBlend);
         }},
        {"FillRoundRectangle 65", 128, 0.02,
         [](YDrawer& d) {
             d.FillRoundRectangle({5, 5, 154, 154}, 65, 0xE0FFC000u, BlendMode::AlphaBlend);
         }},
        {"FillRoundRectangle 100", 128, 0.02,
         [](YDrawer& d) {
             // Too large for a rectangle 150 pixels wide: the radius is cut to (150 - 1) / 2 = 74.
             d.FillRoundRectangle({5, 5, 154, 154}, 100, 0xE0FFC000u, BlendMode::AlphaBlend);
         }},
        {"RoundRectangle 0 2 10 65", 128, 0.6,
         [](YDrawer& d) {
             d.RoundRectangle({5, 5, 40, 30}, 0, kWhite, BlendMode::AlphaBlend);
             d.RoundRectangle({50, 5, 90, 30}, 2, kWhite, BlendMode::AlphaBlend);
             d.RoundRectangle({100, 5, 150, 30}, 10, kWhite, BlendMode::AlphaBlend);
             // 65 is more than half of this rectangle's 116 rows, so the outline's radius has to
             // be cut as well.
             d.RoundRectangle({5, 40, 150, 155}, 65, kWhite, BlendMode::AlphaBlend);
         }},
        // Radius 0 is left out: the OpenGL drawer sets the centre pixel, the software one nothing.
        {"FillCircle 1 2", 2, 0.03,
         [](YDrawer& d) {
             d.FillCircle({20, 20}, 1, kWhite, BlendMode::AlphaBlend);
             d.FillCircle({40, 20}, 2, 0xFFFF0000u, BlendMode::AlphaBlend);
         }},
        {"FillCircle 64", 128, 0.02,
         [](YDrawer& d) {
             d.FillCircle({80, 80}, 64, 0xE0FFC000u, BlendMode::AlphaBlend);
         }},
        {"FillCircle 65", 128, 0.02,
         [](YDrawer& d) {
             d.FillCircle({80, 80}, 65, 0xE0FFC000u, BlendMode::AlphaBlend);
         }},
        // The software drawer's lines are one pixel wide whatever the pen says, so only width 1
        // compares; OpenGL's smoothed lines shade their ends and edges their own way.
        {"PolyLineF", 128, 0.2,
         [](YDrawer& d) {
             d.PolyLineF(PointsF({{10.5, 10.5}, {150.5, 40.5}, {30.5, 150.5}}), {kWhite, 1, BlendMode::AlphaBlend}, {});
         }},
        {"Lines", 128, 0.2,
         [](YDrawer& d) {
             d.Line({10, 10}, {150, 10}, {kWhite, 1, BlendMode::AlphaBlend});
             d.Line({10, 20}, {10, 150}, {kWhite, 1, BlendMode::AlphaBlend});
             d.Line({20, 20}, {150, 150}, {kWhite, 1, BlendMode::AlphaBlend});
         }},
    };
    for (const Scene& scene : scenes) {
        YBitmap software, shot;
        PaintBoth(window, 160, 160, software, shot, scene.paint);
        const PixelDifference diff = ComparePixelsNear(software, shot);
        EXPECT_LE(diff.worst, scene.tolerance) << scene.name << ": " << Describe(diff);
        // The worst pixel alone would let much through at a tolerance of 128, such as a fill at
        // half strength, so the total green must agree too. The ratio needs some green in the
        // software picture, which a new scene has to provide.
        const double ours = static_cast<double>(GreenSum(shot)), theirs = static_cast<double>(GreenSum(software));
        EXPECT_NEAR(ours / theirs, 1.0, scene.area) << scene.name;
    }
}

}  // namespace

// ---- Text ----

namespace {

class DrawerOpenGLTextTest : public fonttest::FontTest {
protected:
    // The font is emptied first, while the fixture underneath is still set up.
    void TearDown() override {
        font_.Clear();
        fonttest::FontTest::TearDown();
    }
    // Replaces font_ with the same face at another height, so a test may call it repeatedly. The
    // stream and the bytes end with this function, and the font has to go on working without them.
    void Load(double height) {
        YMemoryStream stream;
        const std::string bytes = fonttest::ReadBytes(fonttest::DejaVu("DejaVuSans.ttf"));
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Writing leaves the stream at its end; without going back to the start the font would
        // find nothing to read.
        stream.Seek(0, 0);
        font_.SetFromMemory(stream, false, false, height, 0);
    }
    YFont font_;
};

TEST_F(DrawerOpenGLTextTest, GlyphsMatchTheSoftwareDrawer) {
    GlWindow window(120, 40, 2);
    REQUIRE_GL(window);
    Load(-14);
    for (const YPixelRect rect : {YPixelRect{2, 2, 117, 37}, YPixelRect{2, 10, 117, 10}}) {  // also 1 pixel high
        auto paint = [&](YDrawer& d) {
            const YPixelRect r = rect;
            d.AlignedTextOut(font_, r, fonttest::Y("Hello, GL 42"), kTextCentre, 0xE0FFC080u, BlendMode::AlphaBlend);
        };
        YBitmap software, shot;
        PaintBoth(window, 120, 40, software, shot, paint);
        // Two empty pictures would compare as equal, so this first makes sure that text was drawn
        // at all.
        EXPECT_GT(GreenSum(shot), 1000);
        const PixelDifference diff = ComparePixels(software, shot);
        EXPECT_LE(diff.worst, 2) << Describe(diff);
    }
    // A font that was never loaded: drawing with it must leave the frame black.
    YFont faceless;
    window.Frame([&](YDrawerOpenGL& d) {
        const YPixelRect r{0, 0, 119, 39};
        d.AlignedTextOut(faceless, r, fonttest::Y("x"), 0, kWhite, BlendMode::AlphaBlend);
    });
    EXPECT_EQ(GreenSum(window.Shot()), 0);
}

TEST_F(DrawerOpenGLTextTest, TextsOfOneColourAreOneDrawThroughTheGlyphAtlas) {
    GlWindow window(120, 40, 2);
    REQUIRE_GL(window);
    Load(-14);
    auto paint = [&](YDrawerOpenGL& d) {
        // The two lines of text cover rows 2 to 18 and 20 to 36. They share font, colour and blend
        // mode, which lets them go into one draw.
        for (const int32_t top : {2, 20}) {
            const YPixelRect r{2, top, 117, top + 16};
            d.AlignedTextOut(font_, r, fonttest::Y("Hello, GL 42"), 0, 0xE0FFC080u, BlendMode::AlphaBlend);
        }
    };
    window.Frame(paint);  // glyphs new to the atlas draw what is held before they are copied in
    EXPECT_GT(window.drawer.LastFrameDrawCount(), 1);
    // The same frame again: every glyph is in the atlas by now, so nothing interrupts the batch
    // and both texts go out in a single draw.
    window.Frame(paint);
    EXPECT_EQ(window.drawer.LastFrameDrawCount(), 1);
}

TEST_F(DrawerOpenGLTextTest, GlyphsStayRightWhenTheAtlasFillsUp) {
    // Three large sizes of 62 glyphs each fill the atlas more than once: the later frames place
    // their glyphs again from the top.
    GlWindow window(1100, 150, 2);
    REQUIRE_GL(window);
    // The first height comes back at the end, when the larger sizes may have taken its glyphs'
    // places; a stale position in the atlas would show as wrong letters.
    for (const double height : {-52.0, -56.0, -60.0, -52.0}) {
        Load(height);
        auto paint = [&](YDrawer& d) {
            const YPixelRect first{2, 2, 1097, 72}, second{2, 76, 1097, 147};
            d.AlignedTextOut(font_, first, fonttest::Y("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"), 0, 0xFFFFFFFFu,
                             BlendMode::AlphaBlend);
            d.AlignedTextOut(font_, second, fonttest::Y("fghijklmnopqrstuvwxyz0123456789"), 0, 0xFFFFFFFFu,
                             BlendMode::AlphaBlend);
        };
        YBitmap software, shot;
        PaintBoth(window, 1100, 150, software, shot, paint);
        EXPECT_GT(GreenSum(shot), 100000) << height;
        const PixelDifference diff = ComparePixels(software, shot);
        // Glyphs this large differ from the software drawer by up to 3 drawn from their own
        // textures too.
        EXPECT_LE(diff.worst, 3) << height << ": " << Describe(diff);
    }
}

}  // namespace
