/*
 * Checks what the envelope graph asks of its drawer when it paints: which dots, curvature circles,
 * curve lines and fills appear, and in which colours. A drawer that notes each request and then
 * passes it on to the recording drawer stands between the graph and a 400 x 300 bitmap. A test
 * sets up the points, the mode or the style colour, paints, and then reads the notes. Each paint
 * makes a new drawer, so counts do not add up from one paint to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/colour/graph_fill_colors.h"
#include "tests/editors/graph/envelope_graph_test.h"
#include "tests/editors/graph/graph_test_drawer.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using audio::EnvelopePoint;

// Replaces one entry of the style, index 1, by a colour the test can change between paints. Other
// indices keep the values of TestStyle.
class ColourStyle : public markuptest::TestStyle {
public:
    uint32_t GetStdColor(int32_t index, const YDrawerOwner* owner, uint8_t flags) override {
        return index == 1 ? colour : TestStyle::GetStdColor(index, owner, flags);
    }
    uint32_t colour = 0xFF202040u;
};

// Keeps the shapes, polylines and fills the graph asks for.
class ShapeDrawer : public RecordingDrawer {
public:
    using RecordingDrawer::RecordingDrawer;
    struct Shape {
        std::string operation;
        YPixelPoint centre;
        int32_t radius;
        uint32_t colour;
    };
    // Noted before the call is passed on, so the recording drawer still sees the same requests as
    // without this class.
    void FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override {
        shapes.push_back({"FillCircle", centre, radius, colour});
        RecordingDrawer::FillCircle(centre, radius, colour, mode);
    }
    void Circle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override {
        shapes.push_back({"Circle", centre, radius, colour});
        RecordingDrawer::Circle(centre, radius, colour, mode);
    }
    // Collects one vertex of the open polyline. Only the colour of the latest vertex is kept, so
    // lineColour says nothing about earlier ones.
    void LineToF(YPointF point, const LinePaint& paint) override {
        strip.push_back(point);
        lineColour = paint.colour;
        RecordingDrawer::LineToF(point, paint);
    }
    void LineToF() override {
        // A polyline counts only if it got a vertex. Ending one that was not started adds nothing,
        // which lets the tests take strips.size() as the number of lines really drawn.
        if (!strip.empty()) strips.push_back(strip);
        strip.clear();
        RecordingDrawer::LineToF();
    }
    using RecordingDrawer::LineToF;
    void PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours, BlendMode mode,
                              const YPixelPoint& offset) override {
        fills.push_back(colours.CurveColor);
        RecordingDrawer::PaintHorizontalGraph(points, baseline, colours, mode, offset);
    }
    // Colour 0 stands for any colour, so a shape painted in colour 0 cannot be counted on its own.
    int32_t Count(const char* operation, uint32_t colour = 0) const {
        int32_t n = 0;
        for (const Shape& s : shapes) n += s.operation == operation && (colour == 0 || s.colour == colour) ? 1 : 0;
        return n;
    }
    std::vector<Shape> shapes;
    std::vector<YPointF> strip;
    std::vector<std::vector<YPointF>> strips;
    std::vector<uint32_t> fills;
    uint32_t lineColour = 0;
};

class EnvelopePaintTest : public EnvelopeGraphTest {
protected:
    EnvelopePaintTest() : bitmap(YPixelSize{400, 300}) {}
    // The new drawer replaces the one from the last call, so a reference returned earlier is
    // dangling after the next Paint(). Tests that paint more than once have to take the result
    // again each time.
    ShapeDrawer& Paint() {
        drawer = std::make_unique<ShapeDrawer>(style, bitmap);
        graph.Paint(*drawer);
        return *drawer;
    }
    ColourStyle style;
    YBitmap bitmap;
    std::unique_ptr<ShapeDrawer> drawer;
};

TEST_F(EnvelopePaintTest, ColoursOfADarkGraph) {
    SetPoints({{0, 0.2}, {0.5, 0.8}, {1, 0.2}});
    ShapeDrawer& d = Paint();
    const uint32_t line = 0xC8202040u;
    ASSERT_EQ(d.fills, (std::vector<uint32_t>{0x64202040u}));
    EXPECT_EQ(d.lineColour, line);
    ASSERT_EQ(d.strips.size(), 1u);                    // the segments join where one ends and the next begins
    EXPECT_EQ(d.Count("FillCircle", line), 3);         // the points
    EXPECT_EQ(d.Count("FillCircle", 0xC87F7FFFu), 2);  // curvature circles: the contrast colour
    EXPECT_EQ(d.Count("Circle", line), 2);
    // Three points with three rectangles each give 9.
    EXPECT_EQ(d.Fills().size(), 9u);  // a bar and two caps per smoothing controller
    // An editable segment ends on the pixel of its end point (a vertex on the pixel before is
    // not repeated), the last one on the exact position.
    bool exact = false;
    // Looks for a vertex within half a pixel of the middle point in both directions, since the
    // vertex may be rounded to a pixel.
    for (const YPointF& v : d.strips[0])
        exact = exact || (std::abs(v.x - graph.XToPixel(0.5)) <= 0.5 && std::abs(v.y - graph.YToPixel(0.8)) <= 0.5);
    EXPECT_TRUE(exact);
    EXPECT_EQ(d.strips[0].back().x, graph.XToPixel(1.0));
}

// Shows that the alpha of the style colour scales the result. Full alpha gives 0xC8 for line and
// circles and 0x64 for the fill; alpha 0 leaves 1 for the line and circles but 0 for the fill.
TEST_F(EnvelopePaintTest, AlphaAndContrastTable) {
    struct Case {
        uint32_t colour;
        uint32_t line;
        uint32_t fill;
        uint32_t circleFill;
    };
    const Case cases[] = {
        {0xFFC0C0C0u, 0xC8C0C0C0u, 0x64C0C0C0u, 0xC8000000u},  // light: black circle fills
        {0x00202040u, 0x01202040u, 0x00202040u, 0x017F7FFFu},  // alpha 0: the graph colour keeps 1
    };
    SetPoints({{0, 0.2}, {0.5, 0.8}, {1, 0.2}});
    for (const Case& c : cases) {
        style.colour = c.colour;
        // The reference is taken inside the loop because each paint destroys the drawer of the
        // case before.
        ShapeDrawer& d = Paint();
        ASSERT_EQ(d.fills.size(), 1u);
        EXPECT_EQ(d.fills[0], c.fill) << std::hex << c.colour;
        EXPECT_EQ(d.Count("Circle", c.line), 2) << std::hex << c.colour;
        EXPECT_EQ(d.Count("FillCircle", c.circleFill), 2) << std::hex << c.colour;
    }
}

// A single point has no segment, so there is neither a line nor a curvature circle, and no
// smoothing bar is painted either. The fill is still requested once.
TEST_F(EnvelopePaintTest, OnePointHasFillAndPointOnly) {
    SetPoints({{0.5, 0.5}});
    ShapeDrawer& d = Paint();
    EXPECT_EQ(d.fills.size(), 1u);
    EXPECT_TRUE(d.strips.empty());
    EXPECT_EQ(d.Count("FillCircle"), 1);
    EXPECT_EQ(d.Count("Circle"), 0);
    EXPECT_TRUE(d.Fills().empty());
}

TEST_F(EnvelopePaintTest, ModesAndTheNonEditableGraph) {
    SetPoints({{0, 0.2}, {0.5, 0.8}, {1, 0.2}});
    // Drawing mode drops the dots and the smoothing bars but keeps the curve.
    Env().Mode = audio::ModeDrawing;
    ShapeDrawer* d = &Paint();
    EXPECT_EQ(d->Count("FillCircle"), 0);
    EXPECT_TRUE(d->Fills().empty());
    EXPECT_EQ(d->strips.size(), 1u);

    Env().Mode = audio::ModeBells;
    P(1).SmoothX1 = 1;
    d = &Paint();
    EXPECT_EQ(d->Count("FillCircle"), 3);
    EXPECT_EQ(d->Count("Circle"), 0);
    // The middle controller spans 20 % of the x range on either side.
    const int32_t left = static_cast<int32_t>(std::floor(graph.XToPixel(0.3) + 0.5));
    const int32_t right = static_cast<int32_t>(std::floor(graph.XToPixel(0.7) + 0.5));
    bool found = false;
    for (const auto& f : d->Fills()) found = found || (f.rect.left == left && f.rect.right == right);
    EXPECT_TRUE(found);

    Env().Mode = audio::ModeNormal;
    // Without the interactive flag the dots go, while fill and curve stay.
    graph.flags &= ~YGraphObjectBase::kInteractive;
    d = &Paint();
    EXPECT_EQ(d->Count("FillCircle"), 0);
    EXPECT_EQ(d->fills.size(), 1u);
    ASSERT_EQ(d->strips.size(), 1u);
    for (const auto& strip : d->strips)
        for (const YPointF& v : strip) EXPECT_EQ(v.x, std::floor(v.x));  // only pixel samples
}

TEST_F(EnvelopePaintTest, RunningSelectionPaintsInsidePointsGreen) {
    SetPoints({{0, 0.5}, {0.3, 0.5}, {0.6, 0.5}, {1, 0.5}});
    // The rectangle runs from (0.2, 0.9) to (0.7, 0.1), so it holds the points at 0.3 and 0.6.
    // They turn green while the button is down although their Selected flag is not set yet.
    Send(InputEvent::kLeftDown, X(0.2), Y(0.9));
    Send(InputEvent::kMove, X(0.7), Y(0.1));
    ShapeDrawer& d = Paint();
    EXPECT_EQ(d.Count("FillCircle", 0xFF00FF00u), 2);
    EXPECT_EQ(Env().CountSelectedPoints(), 0);  // not yet selected
    Send(InputEvent::kLeftUp, X(0.7), Y(0.1));
}

TEST_F(EnvelopePaintTest, SegmentsOutsideThePlotDrawNothing) {
    SetPoints({{0, 0.2}, {0.1, 0.8}, {0.9, 0.2}, {1, 0.5}});
    // The view shows 0.3 to 0.6. The segments 0 to 0.1 and 0.9 to 1 lie wholly outside; the middle
    // one crosses it with both end points out of sight.
    editor->viewMinX.Assign(0.3);
    editor->viewMaxX.Assign(0.6);
    editor->UpdateGraphArea();
    ShapeDrawer& d = Paint();
    EXPECT_EQ(d.strips.size(), 1u);  // only the segment from 0.1 to 0.9 reaches the view
}

TEST_F(EnvelopePaintTest, CrowdedPointsAreDrawnOncePerCell) {
    audio::YEnvelope& e = Env();
    e.DeletePoints();
    // The 2000 points span about 0.0002 of the x range, less than one pixel on any plot narrower
    // than about 5000 pixels.
    for (int32_t i = 0; i < 2000; ++i) e.AppendPoint(new EnvelopePoint(0.5 + i * 1e-7, 0.5, 0.0));
    e.AppendPoint(new EnvelopePoint(0.9, 0.2, 0.0));
    e.BumpStamp();
    ShapeDrawer& d = Paint();
    // Bounds rather than exact counts, because the crowd may fall on a cell border and then be
    // drawn in two cells.
    EXPECT_LE(d.Count("FillCircle"), 4);  // the crowd, its circle and the lone point
    EXPECT_GE(d.Count("FillCircle"), 2);
    EXPECT_LE(d.Fills().size(), 9u);
}

TEST_F(EnvelopePaintTest, ACrowdStillShowsItsSelectedDot) {
    audio::YEnvelope& e = Env();
    e.DeletePoints();
    for (int32_t i = 0; i < 2000; ++i) e.AppendPoint(new EnvelopePoint(0.5 + i * 1e-7, 0.5, 0.0));
    e.AppendPoint(new EnvelopePoint(0.9, 0.2, 0.0));
    // Index 1500 lies well inside the crowd, so its dot appears only if a selected point is not
    // dropped along with its plain neighbours.
    e.Point(1500).Flags |= audio::Selected;  // its cell already holds a plain dot and a controller
    e.BumpStamp();
    EXPECT_EQ(Paint().Count("FillCircle", 0xFF00FF00u), 1);
}

TEST_F(EnvelopePaintTest, PreviewNeedsThreePixels) {
    SetPoints({{0, 0}, {1, 1}});
    // Each of the first two sizes is too small in one direction only; 3 x 3 is the smallest that
    // draws.
    for (const YPixelSize size : {YPixelSize{2, 40}, YPixelSize{40, 2}, YPixelSize{3, 3}}) {
        YBitmap small(size);
        ShapeDrawer d(style, small);
        PaintPreview(Env(), d, BlendMode::Overlay);
        // Ends a line the preview may have left open, since only ended lines reach strips. If
        // nothing was drawn, this call adds no entry.
        d.LineToF();
        EXPECT_EQ(d.strips.size(), size.width >= 3 && size.height >= 3 ? 1u : 0u);
    }
}

}  // namespace
}  // namespace veltrane::editors
