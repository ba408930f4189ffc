/*
 * Checks which vertical lines a marker graph draws for a value, by painting into a drawer that
 * records line calls. The fixture links the marker to a test plot 100 pixels wide whose x range is
 * 0 to 1, so a value times 100 is its column while the view isn't zoomed. A paint first raises
 * BeforePaint, whose receiver counts the calls and may move the marker, and then reads the
 * position and draws.
 */
#include "editors/graph/marker_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "tests/gui/markup/markup_test_drawer.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

// The plot and view a marker graph reads, without a control.
class PlotDouble : public veltrane::presets::YGraphEditor {
public:
    YArray<YGraphObjectBase*>& GraphObjects() override { return objects; }
    GraphPlotView PlotView() const override { return view; }
    uint32_t StyleColour(int32_t) const override { return 0; }

    YArray<YGraphObjectBase*> objects;
    // Left, top, right and bottom pixels, then the visible start and end of x and of y: columns 0
    // to 100, rows 20 to 80, with the full range shown.
    GraphPlotView view{0, 20, 100, 80, 0.0, 1.0, 0.0, 1.0};
};

// Coordinates are kept as doubles so that whole-pixel and fractional calls fit one record.
struct LineCall {
    double x1, y1, x2, y2;
    LinePaint paint;
    bool whole;  // Line rather than LineToF
};

// Neither override forwards to the base, so these lines are found in this list and not among the
// base drawer's recorded calls.
class LineDrawer : public markuptest::TestDrawer {
public:
    using TestDrawer::TestDrawer;
    void Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) override {
        lines.push_back({double(from.x), double(from.y), double(to.x), double(to.y), paint, true});
    }
    void LineToF(YPointF from, YPointF to, const LinePaint& paint) override {
        lines.push_back({from.x, from.y, to.x, to.y, paint, false});
    }
    using TestDrawer::LineToF;
    std::vector<LineCall> lines;
};

class MarkerGraphTest : public ::testing::Test {
protected:
    MarkerGraphTest() : bitmap(YPixelSize{120, 100}), drawer(style, bitmap) {
        plot.objects.Append_String(&marker);
        marker.graphEditor = &plot;
        marker.BeforePaint.Connect(&counter, &Counter::Count);
    }
    // The marker is declared after the plot and so is destroyed before it. Both links are cut
    // first, so neither object is left with the address of the other.
    ~MarkerGraphTest() override {
        marker.graphEditor = nullptr;
        plot.objects.Clear_Strings();
    }
    struct Counter : YEventReceiver {
        void Count(YEventArgs24& args) {
            ++calls;
            sender = args.sender;
            // Runs inside the paint, before the position is read, which lets a test act as an
            // owner that updates its marker at the last moment.
            if (move) *move = 0.5;
        }
        int32_t calls = 0;
        void* sender = nullptr;
        double* move = nullptr;
    };

    PlotDouble plot;
    YMarkerGraph marker;
    Counter counter;
    markuptest::TestStyle style;  // colour 1: 0xC8606060, so the marker's alpha is 100
    YBitmap bitmap;
    LineDrawer drawer;
};

TEST_F(MarkerGraphTest, DefaultsAndCountZeroPaintsNothingButAsksTheOwner) {
    EXPECT_EQ(marker.colourIndex, 1);
    EXPECT_EQ(marker.ownColour, 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(marker.opacity, 0.5f);
    EXPECT_EQ(marker.flags, 0x73);
    EXPECT_TRUE(marker.name.IsEmpty());
    EXPECT_EQ(marker.count, 0);
    marker.value = 0.5;
    marker.Paint(drawer);
    marker.Paint(drawer);
    // The event comes with each paint even though a count of zero draws no line.
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(counter.sender, &marker);
    EXPECT_TRUE(drawer.lines.empty());
}

TEST_F(MarkerGraphTest, SnappedMarkerWithSideLinesFadesByDistance) {
    marker.count = 1;
    marker.value = 0.106;  // 10.6 pixels into a plot 100 wide
    marker.snapToPixels = true;
    // The number of side lines counts the main line too: 3 gives two extra lines on that side.
    marker.leftSideLines = marker.rightSideLines = 3;
    marker.Paint(drawer);
    ASSERT_EQ(drawer.lines.size(), 5u);
    // The main line comes first, then the left lines going outwards, then the right ones. Column
    // 10.6 snaps to 11. The alpha is 100 / (distance + 1) in whole numbers: 50 one pixel away, 33
    // two pixels away.
    const struct {
        double column;
        uint32_t alpha;
    } expected[] = {{11, 100}, {10, 50}, {9, 33}, {12, 50}, {13, 33}};
    for (size_t i = 0; i < 5; ++i) {
        const LineCall& line = drawer.lines[i];
        EXPECT_TRUE(line.whole);
        EXPECT_EQ(line.x1, expected[i].column) << i;
        EXPECT_EQ(line.x2, expected[i].column) << i;
        EXPECT_EQ(line.y1, 20);
        EXPECT_EQ(line.y2, 80);
        EXPECT_EQ(line.paint.colour, (expected[i].alpha << 24) | 0x606060u) << i;
        EXPECT_EQ(line.paint.width, 1);
        EXPECT_EQ(line.paint.mode, BlendMode::AlphaBlend);
    }
}

TEST_F(MarkerGraphTest, FreeMarkerUsesFractionalColumnsAndThickMainLine) {
    marker.count = 1;
    marker.value = 0.106;
    marker.thick = true;
    style.scale = 2;
    marker.leftSideLines = 2;   // one line on the left
    marker.rightSideLines = 1;  // none on the right
    marker.Paint(drawer);
    ASSERT_EQ(drawer.lines.size(), 2u);
    EXPECT_FALSE(drawer.lines[0].whole);
    // Without snapping the column stays at 10.6, and the side line lies one pixel to its left at
    // 9.6.
    EXPECT_NEAR(drawer.lines[0].x1, 10.6, 1e-9);
    // Only the main line is thickened: at scale 2 it is 6 wide, while the side line stays 1 wide.
    EXPECT_EQ(drawer.lines[0].paint.width, 6);
    EXPECT_NEAR(drawer.lines[1].x1, 9.6, 1e-9);
    EXPECT_EQ(drawer.lines[1].paint.width, 1);
}

TEST_F(MarkerGraphTest, OnlyMarkersInsideTheVisibleRangeAreDrawn) {
    marker.count = 1;
    marker.snapToPixels = true;
    // A column is now (value - 0.5) / 0.5 * 100, so 0.75 lands on 50. Both ends of the visible
    // range still count as inside, and NaN counts as outside.
    plot.view.xZoomStart = 0.5;  // the right half is shown
    const struct {
        double value;
        double column;  // -1: not drawn
    } cases[] = {{0.75, 50}, {0.5, 0}, {1.0, 100}, {0.49, -1}, {1.01, -1}, {NAN, -1}};
    for (const auto& c : cases) {
        // The drawer keeps adding to its list, so lines of the previous case have to go first.
        drawer.lines.clear();
        marker.value = c.value;
        marker.Paint(drawer);
        if (c.column < 0) {
            EXPECT_TRUE(drawer.lines.empty()) << c.value;
        } else {
            ASSERT_EQ(drawer.lines.size(), 1u) << c.value;
            EXPECT_EQ(drawer.lines[0].x1, c.column) << c.value;
        }
    }
    // An empty visible range has no pixel for any value (and divides by nothing).
    plot.view.xZoomStart = plot.view.xZoomEnd = 0.75;
    drawer.lines.clear();
    marker.value = 0.75;
    marker.Paint(drawer);
    EXPECT_TRUE(drawer.lines.empty());
}

TEST_F(MarkerGraphTest, PositionPointerWinsAndTheOwnerMovesItBeforePainting) {
    double position = 0.2;
    marker.count = 1;
    marker.value = 0.9;
    marker.snapToPixels = true;
    marker.positionPointer = &position;
    counter.move = &position;  // the owner moves the marker to 0.5 when asked
    marker.Paint(drawer);
    ASSERT_EQ(drawer.lines.size(), 1u);
    // Column 50 proves both rules: the plain value would give 90, and the pointer's position read
    // before the event would give 20.
    EXPECT_EQ(drawer.lines[0].x1, 50);
    // Without an editor there is nowhere to draw.
    marker.graphEditor = nullptr;
    drawer.lines.clear();
    marker.Paint(drawer);
    EXPECT_TRUE(drawer.lines.empty());
    // The second paint drew nothing but still raised the event.
    EXPECT_EQ(counter.calls, 2);
    marker.graphEditor = &plot;
}

}  // namespace
}  // namespace veltrane::editors
