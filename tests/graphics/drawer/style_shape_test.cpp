/*
 * Checks which drawing calls PaintShape makes for a StyleShape, by catching them in a drawer that
 * writes them down instead of painting. Shape builds a shape on one fixed rectangle, Paint runs it
 * through a fresh ShapeRecorder and returns the list, and the tests compare it by index, so the
 * order of the calls matters. Rectangles include their right and bottom pixels: 10, 20, 49, 59 is
 * 40 by 40. The last two tests do without the recorder, one painting a real bitmap and one
 * checking how a point list grows.
 */
#include "graphics/drawer/style_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"

using namespace veltrane;

namespace {

/// Records the shape operations a painting calls.
class ShapeRecorder : public YDrawerToYBitmap {
public:
    // Fields an operation has no value for keep their defaults. Blend modes are not recorded, nor
    // is the second colour of a gradient.
    struct Call {
        std::string op;
        YPixelRect rect;
        uint32_t colour = 0;
        int32_t size = 0;  // radius, gradient type or point count
        std::vector<YPixelPoint> points;
    };
    void Rectangle(YPixelRect& r, uint32_t colour, BlendMode) override { Record("Rectangle", r, colour); }
    void FillRectangle(YPixelRect& r, uint32_t colour, BlendMode) override { Record("FillRectangle", r, colour); }
    void FillRectangleGradient(YPixelRect& r, uint32_t from, uint32_t, int32_t direction, BlendMode) override {
        Record("FillRectangleGradient", r, from, direction);
    }
    void RoundRectangle(const YPixelRect& r, int32_t radius, uint32_t colour, BlendMode) override {
        Record("RoundRectangle", r, colour, radius);
    }
    void FillRoundRectangle(const YPixelRect& r, int32_t radius, uint32_t colour, BlendMode) override {
        Record("FillRoundRectangle", r, colour, radius);
    }
    // A disc comes without a rectangle, so the clip in force at that moment is stored instead. The
    // exterior corner test reads from it which corner square the disc was confined to.
    void FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode) override {
        Record("FillCircle", clip, colour, radius, {centre});
    }
    // The list is only lent for the call, so its points are copied out, exactly as passed.
    void FillPolygon(const InlinePointArray32& points, uint32_t colour, BlendMode, const YPixelPoint&) override {
        Record("FillPolygon", {}, colour, points.Count(), {points.begin(), points.end()});
    }
    void PolyLine(const InlinePointArray32& points, const LinePaint& paint, const YPixelPoint&) override {
        Record("PolyLine", {}, paint.colour, points.Count(), {points.begin(), points.end()});
    }
    YPixelRect GetClipRect() override { return clip; }
    // Replaces the clip without intersecting it with the old one, so a painting that narrows it
    // has to set the earlier rectangle again.
    void SetClipRect(const YPixelRect& r) override { clip = r; }

    void Record(const char* op, const YPixelRect& r, uint32_t colour, int32_t size = 0,
                std::vector<YPixelPoint> points = {}) {
        calls.push_back({op, r, colour, size, std::move(points)});
    }

    std::vector<Call> calls;
    YPixelRect clip{0, 0, 199, 199};
};

// The top byte is alpha: an opaque border and a half-transparent fill.
constexpr uint32_t kBorder = 0xFF0000FFu, kFill = 0x80FF0000u;

StyleShape Shape(CornerType corner, int32_t border, int32_t cornerSize) {
    StyleShape shape;
    shape.rect = {10, 20, 49, 59};
    shape.borderWidth = border;
    shape.cornerSize = cornerSize;
    shape.borderColour = kBorder;
    shape.fillColour = shape.fillColour2 = kFill;
    shape.corner = corner;
    return shape;
}

std::vector<ShapeRecorder::Call> Paint(const StyleShape& shape) {
    ShapeRecorder drawer;
    drawer.PaintShape(shape);
    return drawer.calls;
}

TEST(StyleShape, InvisibleShapesDrawNothing) {
    StyleShape shape = Shape(CornerType::Round, 2, 5);
    // Alpha is zero while the colour bytes are full, so visibility has to be judged by alpha and
    // not by comparing with 0.
    shape.borderColour = 0x00FFFFFFu;
    shape.fillColour = 0x00FFFFFFu;
    EXPECT_TRUE(Paint(shape).empty());
}

// The square frame: a one-pixel outline for border 1, bars of the border's width for more.
TEST(StyleShape, NormalFrames) {
    auto calls = Paint(Shape(CornerType::Normal, 1, 0));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "FillRectangle");
    EXPECT_EQ(calls[0].rect, (YPixelRect{11, 21, 48, 58}));
    EXPECT_EQ(calls[1].op, "Rectangle");
    EXPECT_EQ(calls[1].rect, (YPixelRect{10, 20, 49, 59}));
    calls = Paint(Shape(CornerType::Normal, 3, 0));
    ASSERT_EQ(calls.size(), 5u);
    // The fill gives way to the border: 10 + 3 = 13 and 49 - 3 = 46. The side bars take the
    // corners and the other two run from 13 to 46, so no pixel is painted twice, which would show
    // with a half-transparent border.
    EXPECT_EQ(calls[0].rect, (YPixelRect{13, 23, 46, 56}));
    EXPECT_EQ(calls[1].rect, (YPixelRect{10, 20, 12, 59}));  // full-height left bar
    EXPECT_EQ(calls[2].rect, (YPixelRect{47, 20, 49, 59}));
    EXPECT_EQ(calls[3].rect, (YPixelRect{13, 20, 46, 22}));  // top bar between them
    EXPECT_EQ(calls[4].rect, (YPixelRect{13, 57, 46, 59}));
    // Without a visible border the fill is not shrunk; two fill colours make a gradient.
    StyleShape gradient = Shape(CornerType::Normal, 3, 0);
    gradient.borderColour = 0;
    gradient.fillColour2 = 0xFF00FF00u;
    gradient.gradient = GradientType::Horizontal;
    calls = Paint(gradient);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "FillRectangleGradient");
    EXPECT_EQ(calls[0].rect, (YPixelRect{10, 20, 49, 59}));
    EXPECT_EQ(calls[0].size, 1);
}

TEST(StyleShape, RoundAndPlainFallbacks) {
    auto calls = Paint(Shape(CornerType::Round, 4, 6));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "FillRoundRectangle");
    EXPECT_EQ(calls[0].rect, (YPixelRect{10, 20, 49, 59}));
    EXPECT_EQ(calls[0].size, 6);
    EXPECT_EQ(calls[1].op, "RoundRectangle");
    EXPECT_EQ(calls[1].colour, kBorder);
    calls = Paint(Shape(CornerType::Round, 1, 0));  // d = 0: the square frame
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].op, "Rectangle");
    calls = Paint(Shape(CornerType::RoundLeftLine, 1, 0));  // b = 1: the plain form's left bar
    ASSERT_EQ(calls.size(), 2u);
    // The bar is one column wide and leaves out the corner pixels: 20 + 1 = 21 to 59 - 1 = 58.
    EXPECT_EQ(calls[1].rect, (YPixelRect{10, 21, 10, 58}));
    calls = Paint(Shape(CornerType::RoundTopBottomLine, 2, 0));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].rect, (YPixelRect{12, 20, 47, 21}));
    EXPECT_EQ(calls[2].rect, (YPixelRect{12, 58, 47, 59}));
}

TEST(StyleShape, CutCorners) {
    auto calls = Paint(Shape(CornerType::Triangle, 1, 4));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "FillPolygon");
    // Eight corners fill the octagon, but the outline needs nine points, as it closes by repeating
    // its first, at 20 + 4 = 24 on the left side. The points run down that side and along the
    // bottom, so index 3 is the bottom edge's right end, 49 - 4 = 45.
    EXPECT_EQ(calls[0].size, 8);
    ASSERT_EQ(calls[1].op, "PolyLine");
    ASSERT_EQ(calls[1].size, 9);
    EXPECT_EQ(calls[1].points.front(), (YPixelPoint{10, 24}));
    EXPECT_EQ(calls[1].points.back(), (YPixelPoint{10, 24}));
    EXPECT_EQ(calls[1].points[3], (YPixelPoint{45, 59}));
    // A border as wide as the cut: only the fill, shrunk by it.
    calls = Paint(Shape(CornerType::Triangle, 4, 4));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rect, (YPixelRect{14, 24, 45, 55}));
    // A wide border: the inner octagon, four corner quadrilaterals and four bars.
    calls = Paint(Shape(CornerType::Triangle, 2, 6));
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].points[4], (YPixelPoint{48, 53}));
    EXPECT_EQ(calls[1].points, (std::vector<YPixelPoint>{{10, 26}, {12, 26}, {17, 22}, {17, 20}}));
    // The bars begin one pixel past the cuts: 20 + 6 + 1 = 27 to 59 - 6 - 1 = 52.
    EXPECT_EQ(calls[5].rect, (YPixelRect{10, 27, 11, 52}));
    EXPECT_EQ(calls[8].rect, (YPixelRect{17, 58, 42, 59}));
}

TEST(StyleShape, ExteriorCorners) {
    auto calls = Paint(Shape(CornerType::TriangleExterior, 3, 0));
    ASSERT_EQ(calls.size(), 1u + 6 + 2);
    // Calls 1, 3 and 5 are single rows at the top, each one pixel longer at both ends: 12 to 46,
    // 11 to 47, 10 to 48. The side bars start below them, at 20 + 3 = 23.
    EXPECT_EQ(calls[1].rect, (YPixelRect{12, 20, 46, 20}));
    EXPECT_EQ(calls[2].rect, (YPixelRect{12, 59, 46, 59}));
    EXPECT_EQ(calls[3].rect, (YPixelRect{11, 21, 47, 21}));
    EXPECT_EQ(calls[5].rect, (YPixelRect{10, 22, 48, 22}));
    EXPECT_EQ(calls[7].rect, (YPixelRect{10, 23, 12, 56}));
    ShapeRecorder drawer;
    drawer.PaintShape(Shape(CornerType::RoundExterior, 5, 0));
    ASSERT_EQ(drawer.calls.size(), 1u + 4 + 4);
    EXPECT_EQ(drawer.calls[1].op, "FillCircle");
    EXPECT_EQ(drawer.calls[1].rect, (YPixelRect{10, 20, 14, 24}));  // the clip while it draws
    // The centre is 10 + 5, 20 + 5, just inside the corner square, so the clip lets only a quarter
    // of the disc show. Call 3 is the bottom right corner, at 49 - 5, 59 - 5.
    EXPECT_EQ(drawer.calls[1].points[0], (YPixelPoint{15, 25}));
    EXPECT_EQ(drawer.calls[3].points[0], (YPixelPoint{44, 54}));
    EXPECT_EQ(drawer.clip, (YPixelRect{0, 0, 199, 199}));  // put back
    // A corner square outside the clip draws no disc there.
    ShapeRecorder clipped;
    // The right-hand squares begin at x = 45, beyond 30, so two discs are dropped while all four
    // bars are still called.
    clipped.clip = {0, 0, 30, 199};
    clipped.PaintShape(Shape(CornerType::RoundExterior, 5, 0));
    EXPECT_EQ(clipped.calls.size(), 1u + 2 + 4);
}

// Real pixels: the corner type 0 frame with border 1 on a bitmap.
TEST(StyleShape, PaintsThroughTheBitmapDrawer) {
    YBitmap target(YPixelSize{8, 8});
    target.Fill(0xFF000000u);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    StyleShape shape = Shape(CornerType::Normal, 1, 0);
    shape.rect = {1, 1, 6, 6};
    // An opaque fill makes the expected pixel independent of the black beneath it.
    shape.fillColour = shape.fillColour2 = 0xFF00FF00u;
    drawer.PaintShape(shape);
    EXPECT_EQ(target.Pixel(1, 1), kBorder);
    EXPECT_EQ(target.Pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(0, 0), 0xFF000000u);
}

TEST(StyleShape, PointListsGrowInPowersOfTwo) {
    InlinePointArray32 points;
    int32_t capacities[3] = {};
    for (int32_t i = 0; i < 65; ++i) {
        points.Append({i, i});
        // Read after 32, 33 and 65 points: the last count that fits the first capacity, then the
        // two that force a doubling.
        if (i == 31) capacities[0] = points.Capacity();
        if (i == 32) capacities[1] = points.Capacity();
        if (i == 64) capacities[2] = points.Capacity();
    }
    EXPECT_EQ(capacities[0], 32);
    EXPECT_EQ(capacities[1], 64);
    EXPECT_EQ(capacities[2], 128);
}

}  // namespace
