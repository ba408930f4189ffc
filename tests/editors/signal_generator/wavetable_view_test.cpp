// The wavetable view in a headless window: phase edits by drag, wheel and double click with their
// change events and cursors, its content size, and its painting (colours, points, marker,
// read-out) through a recording drawer and on the window's pixels.

#include "editors/signal_generator/wavetable_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/generator/signal_generator.h"
#include "core/events/event_queue.h"
#include "graphics/colour/graph_fill_colors.h"
#include "gui/window/input_event.h"
#include "tests/editors/graph/graph_test_drawer.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

// Counts change events, so a test can tell an edit that was reported from input that was ignored.
struct WavetableChangeCounter : YEventReceiver {
    void On(YEventArgs24&) { ++count; }
    int32_t count = 0;
};

// A style whose colour 1 can be set.
class WavetableColourStyle : public markuptest::TestStyle {
public:
    uint32_t GetStdColor(int32_t index, const YDrawerOwner* owner, uint8_t flags) override {
        // The other indices still come from the test style, so a test can vary the curve's colour
        // without moving the read-out's colour 2.
        return index == 1 ? shape : TestStyle::GetStdColor(index, owner, flags);
    }
    uint32_t shape = markuptest::kShapeColour;
};

// Records the lines, curves and fills it is asked for.
class CurveDrawer : public RecordingDrawer {
public:
    using RecordingDrawer::RecordingDrawer;
    // Each override notes its arguments and then calls the base, which keeps the recording of
    // fills and texts working.
    void Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) override {
        lines.push_back({from, to, paint.colour});
        RecordingDrawer::Line(from, to, paint);
    }
    void PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override {
        // Copies the points, because the array belongs to the caller and may be gone when the test
        // looks at them.
        curve.assign(points.begin(), points.end());
        curveColour = paint.colour;
        curveWidth = paint.width;
        RecordingDrawer::PaintHorizontalPolyLine(points, paint, offset);
    }
    void PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours, BlendMode mode,
                              const YPixelPoint& offset) override {
        // Counted apart from the points, so a graph call with a single point can be told from no
        // call at all.
        ++graphs;
        graphBase = baseline;
        fillColour = colours.CurveColor;
        RecordingDrawer::PaintHorizontalGraph(points, baseline, colours, mode, offset);
    }
    struct LineCall {
        YPixelPoint from, to;
        uint32_t colour;
    };
    std::vector<LineCall> lines;
    std::vector<YPointF> curve;
    uint32_t curveColour = 0, fillColour = 0;
    int32_t curveWidth = 0, graphs = 0, graphBase = 0;
};

// Places a view of 200 x 120 at (20, 10) in a window of 300 x 200. Tests reach it in two ways:
// Input sends events through the window, and PaintSized paints the view straight onto a recording
// drawer.
class WavetableViewTest : public widgettest::WidgetTest {
protected:
    WavetableViewTest() : bitmap(YPixelSize{400, 300}) {
        window = MakeWindow(300, 200);
        view = new WavetableView(window, "Viewer", &generator);
        view->SetPosition(20, 10);
        view->SetSize(kWidth, 120);
        view->OnChange.Connect(&changes, &WavetableChangeCounter::On);
    }
    // The switch is global and MarkerPositions turns it off; without this, later tests would paint
    // no marker.
    ~WavetableViewTest() override { audio::g_showHighlightPosition = true; }
    // Takes coordinates relative to the view and adds its position, since Inject expects window
    // coordinates: x = 50 becomes 70 in the window.
    void Input(int32_t kind, int32_t x, int32_t y = 40, uint8_t mods = 0, int32_t wheel = 0) {
        Inject(window, kind, 20 + x, 10 + y, 0, mods, wheel);
    }
    // A new drawer per call means the records hold one paint and nothing from earlier ones. The
    // returned reference is good until the next call, which replaces the drawer.
    CurveDrawer& PaintSized(int32_t width, int32_t height) {
        view->SetSize(width, height);
        drawer = std::make_unique<CurveDrawer>(style, bitmap);
        view->Paint(*drawer);
        return *drawer;
    }

    // Held while the style's fonts live: declared before the style.
    struct FontLibraryHold {
        FontLibraryHold() { AcquireFontLibrary(); }
        ~FontLibraryHold() { ReleaseFontLibrary(); }
    } fontLibrary;
    static constexpr int32_t kWidth = 200;
    audio::SignalGenerator generator;
    // Members are destroyed in reverse order: the drawer goes before the bitmap and style it was
    // built on, and the style before the font library is released.
    WavetableColourStyle style;
    YBitmap bitmap;
    std::unique_ptr<CurveDrawer> drawer;
    YControl* window = nullptr;
    WavetableView* view = nullptr;
    WavetableChangeCounter changes;
};

TEST_F(WavetableViewTest, WithoutATargetEverythingGoesToTheBase) {
    // With no drag target set, the press, move, double click and wheel below must neither start a
    // drag nor report a change.
    EXPECT_EQ(view->GetPlasticAxes(), 3);
    EXPECT_FALSE(view->tabStop);
    EXPECT_EQ(view->ContentType(), YControl::kNoBackground);
    EXPECT_EQ(view->minClientSizeY, 170);
    Input(InputEvent::kLeftDown, 50);
    Input(InputEvent::kMove, 90);
    Input(InputEvent::kLeftDoubleClick, 90);
    Input(InputEvent::kWheel, 90, 40, 0, 120);
    EXPECT_FALSE(view->Dragging());
    EXPECT_EQ(changes.count, 0);
    // The qualified call skips the view's own override, so this compares the view's answer with
    // that of its base.
    EXPECT_EQ(view->HitTestFrame({5, 5}), view->YControl::HitTestFrame({5, 5}));
}

TEST_F(WavetableViewTest, DragMovesTheTargetByTheWidthAndHoldsThePointer) {
    double& phase = generator.PendingShape.Phase;
    view->SetDragTarget(&phase);
    EXPECT_EQ(view->HitTestFrame({5, 5}), WavetableView::kCursorArrowLeftRight);
    Input(InputEvent::kLeftDown, 50);
    EXPECT_TRUE(view->Dragging());
    EXPECT_EQ(view->HitTestFrame({5, 5}), WavetableView::kCursorHidden);
    // A drag changes the phase by the distance over the view's width: 50 of 200 pixels give 0.25.
    Input(InputEvent::kMove, 50 + kWidth / 4);
    EXPECT_DOUBLE_EQ(phase, 0.25);
    int32_t px = 0, py = 0;
    // The position is in window coordinates, so the anchor at 50 in the view shows up as 70.
    // Putting the pointer back lets a drag go on without reaching the edge of the screen.
    headless->PointerPosition(px, py);
    EXPECT_EQ(px, 20 + 50) << "the pointer is put back on the anchor";
    // Each move measures from the anchor again: four quarter widths are a whole width.
    for (int32_t i = 0; i < 3; ++i) Input(InputEvent::kMove, 50 + kWidth / 4);
    EXPECT_DOUBLE_EQ(phase, 1.0);
    // Half a width would lead to 1.5, so the upper bound takes effect.
    Input(InputEvent::kMove, 50 + kWidth / 2);
    EXPECT_DOUBLE_EQ(phase, 1.0) << "held at 1";
    // Each move subtracts 0.5, so four moves go from 1 to -1 and the fifth meets the lower bound.
    for (int32_t i = 0; i < 5; ++i) Input(InputEvent::kMove, 50 - kWidth / 2);
    EXPECT_DOUBLE_EQ(phase, -1.0) << "held at -1";
    // 1 + 3 + 1 + 5 moves: those stopped by a bound report a change as well, although the value
    // stays the same.
    EXPECT_EQ(changes.count, 10);
    // A refused warp makes the anchor follow the pointer.
    headless->SetWarpRefused(true);
    // From the anchor at 50 this move adds 10 / 200 = 0.05 and the anchor becomes 60. The next one
    // ends at 80 and adds 20 / 200 = 0.1; with the anchor still at 50 it would add 0.15.
    Input(InputEvent::kMove, 60);
    Input(InputEvent::kMove, 60 + kWidth / 10);
    EXPECT_NEAR(phase, -1.0 + 0.05 + 0.1, 1e-12);
    headless->SetWarpRefused(false);
    Input(InputEvent::kLeftUp, 60);
    EXPECT_FALSE(view->Dragging());
    EXPECT_EQ(view->HitTestFrame({5, 5}), WavetableView::kCursorArrowLeftRight);
    Input(InputEvent::kMove, 100);
    EXPECT_NEAR(phase, -0.85, 1e-12) << "no drag after the button is up";
}

TEST_F(WavetableViewTest, WheelStepsAndDoubleClick) {
    double target = 0.5;
    view->SetDragTarget(&target);
    // A step is 0.01 per 120 units of wheel travel. Smaller travel counts as a full step in its
    // direction, so 60, 119 and -1 move by one step. A delta of 0 changes nothing but still
    // reports an event, while a wheel turn with a modifier key held is left alone and reports
    // none.
    struct Case {
        int32_t delta;
        uint8_t mods;
        double change;
        int32_t events;
    } cases[] = {
        {120, 0, 0.01, 1},
        {60, 0, 0.01, 1},
        {240, 0, 0.02, 1},
        {-360, 0, -0.03, 1},
        {-1, 0, -0.01, 1},
        {0, 0, 0.0, 1},
        {119, 0, 0.01, 1},
        {-119, 0, -0.01, 1},
        {120, InputEvent::kShift, 0, 0},
        {120, InputEvent::kCtrl, 0, 0},
        {120, InputEvent::kAlt, 0, 0},
    };
    for (const Case& c : cases) {
        // Both are reset per case, so a failing case does not upset the ones after it.
        target = 0.5;
        changes.count = 0;
        Input(InputEvent::kWheel, 80, 40, c.mods, c.delta);
        EXPECT_NEAR(target, 0.5 + c.change, 1e-12) << c.delta << " " << int(c.mods);
        EXPECT_EQ(changes.count, c.events) << c.delta << " " << int(c.mods);
    }
    // 1200 units are ten steps, which would give 1.095; the wheel obeys the same upper bound as
    // the drag.
    target = 0.995;
    Input(InputEvent::kWheel, 80, 40, 0, 1200);
    EXPECT_DOUBLE_EQ(target, 1.0);

    target = 0.7;
    changes.count = 0;
    // A double click resets the target to exactly 0, hence the comparison without a tolerance.
    Input(InputEvent::kLeftDoubleClick, 80);
    EXPECT_EQ(target, 0.0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(view->Dragging()) << "a double click starts no drag";
}

TEST_F(WavetableViewTest, ContentHeightFollowsTheWindowScale) {
    int32_t w = 0, h = 0;
    view->GetContentSize(w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 92);
    // The height is 92 times the window's scale as a whole number: 1.5 gives 138, and 1.005 gives
    // 92.46, which becomes 92.
    for (const auto& [scale, height] : {std::pair{1.5, 138}, std::pair{1.005, 92}, std::pair{2.0, 184}}) {
        headless->SetWindowScale(window->Native()->handle, scale);
        view->GetContentSize(w, h);
        EXPECT_EQ(h, height) << scale;
    }
}

TEST_F(WavetableViewTest, PaintColoursAndPoints) {
    // The alphas are those of the centre line, the fill, the curve and the marker, in that order.
    // The second set fits n x (200 + 1) >> 8 with the colour's own alpha of 0xC8 = 200: 80 becomes
    // 62, 100 becomes 78, 200 becomes 157 and 78 becomes 61. An opaque colour leaves them as they
    // are.
    for (const auto& [colour, alphas] : {std::pair{0xFF204060u, std::vector<uint32_t>{80, 100, 200, 78}},
                                         std::pair{0xC8606060u, std::vector<uint32_t>{62, 78, 157, 61}}}) {
        style.shape = colour;
        generator.HighlightPosition = 0.5;
        CurveDrawer& d = PaintSized(101, 61);  // right - left = 100
        ASSERT_EQ(d.lines.size(), 1u);
        // The line keeps 5 pixels free at both sides and lies at half of the bottom edge, 60 / 2 =
        // 30, which is also the base of the fill.
        EXPECT_EQ(d.lines[0].from.x, 5);
        EXPECT_EQ(d.lines[0].to.x, 95);
        EXPECT_EQ(d.lines[0].from.y, 30);
        EXPECT_EQ(d.lines[0].colour >> 24, alphas[0]);
        EXPECT_EQ(d.lines[0].colour & 0xFFFFFF, colour & 0xFFFFFF);
        EXPECT_EQ(d.fillColour >> 24, alphas[1]);
        EXPECT_EQ(d.graphBase, 30);
        EXPECT_EQ(d.curveColour >> 24, alphas[2]);
        EXPECT_EQ(d.curveWidth, 3);
        const auto fills = d.Fills();
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].colour >> 24, alphas[3]);
    }
    // 91 points at x = 5..95, the table at phases k / 91 around c = bottom - H - 5.
    CurveDrawer& d = PaintSized(101, 61);
    ASSERT_EQ(d.curve.size(), 91u);
    std::vector<float> table(audio::kCycleLength);
    // The expected curve comes from the generator's own preview, so the test checks how the view
    // places the samples, not the waveform itself.
    generator.RenderPreview(table.data());
    // With a bottom of 60 this is (59 - 1 - 7) / 2 = 25 after integer division, so the centre c is
    // 60 - 25 - 5 = 30, the row of the centre line.
    const int32_t h = ((60 - 1) - 1 - 7) / 2;
    const double c = 60 - h - 5;
    for (int32_t k = 0; k < 91; ++k) {
        EXPECT_EQ(d.curve[k].x, 5 + k);
        const double at = k * static_cast<double>(audio::kCycleLength) / 91;
        const int32_t i = static_cast<int32_t>(at);
        // Linear interpolation between two neighbouring samples; the remainder joins the last
        // sample to the first, as the table is one closed cycle.
        const double sample = table[i] + (table[(i + 1) % audio::kCycleLength] - table[i]) * (at - i);
        EXPECT_NEAR(d.curve[k].y, c - sample * h, 1e-3 * h) << k;
    }
    EXPECT_NEAR(d.curve[0].y, c, 1e-3) << "a sine starts on its centre";
    // Point 23 lies at 23 / 91 = 0.253 of the cycle, close to the sine's peak. Rows grow
    // downwards, so the top has the smaller y.
    EXPECT_LT(d.curve[23].y, c - 0.9 * h) << "a quarter cycle: the top";
}

TEST_F(WavetableViewTest, SmallAndReversedRectangles) {
    // A width of w gives right - left = w - 1, and 5 pixels are lost at both sides. So 11 leaves
    // one point and 12 leaves two, while 10 is too narrow for a curve. A height of 12 is the
    // smallest here that gets one.
    struct Case {
        int32_t width, height;
        int32_t lines;
        int32_t points;  // -1: no curve
    } cases[] = {
        {0, 50, 0, -1},  {50, 0, 0, -1},                    // right < left or bottom < top: nothing at all
        {10, 11, 1, -1}, {10, 40, 1, -1}, {40, 11, 1, -1},  // right - left = 9 or bottom - top = 10
        {11, 12, 1, 1},                                     // a single point, which draws nothing
        {12, 12, 1, 2},
    };
    for (const Case& c : cases) {
        generator.HighlightPosition = 0.5;
        generator.Modulators.CustomSampleAvailable = true;  // a depth without a sample is dropped
        generator.PendingShape.CustomSampleDepth = 0.5;
        CurveDrawer& d = PaintSized(c.width, c.height);
        EXPECT_EQ(static_cast<int32_t>(d.lines.size()), c.lines) << c.width << "x" << c.height;
        // A single point still reaches the graph call, so the count is 1 there as well.
        EXPECT_EQ(d.graphs, c.points < 0 ? 0 : 1) << c.width << "x" << c.height;
        if (c.points >= 0) {
            EXPECT_EQ(static_cast<int32_t>(d.curve.size()), c.points);
        }
        // The marker and the read-out depend on the rectangle not being reversed, not on whether
        // there is room for the curve.
        EXPECT_EQ(d.Fills().size(), c.lines == 0 ? 0u : 1u) << "the marker";
        EXPECT_EQ(d.texts.size(), c.lines == 0 ? 0u : 1u) << "the read-out";
    }
}

TEST_F(WavetableViewTest, MarkerPositions) {
    // The marker sits at 5 + fraction x 91, rounded: 0.5 gives 50.5 and so 51, 1.25 gives 27.75
    // and so 28, 3.75 gives 73.25 and so 73. Exactly 1.0 is not wrapped to the start but lands at
    // 5 + 91 = 96. Negative positions have no marker.
    struct Case {
        double position;
        bool shown;
        int32_t x;  // -1: no marker
    } cases[] = {
        {-1.0, true, -1}, {-0.01, true, -1}, {0.0, true, 5},   {0.5, true, 51},
        {1.25, true, 28}, {1.0, true, 96},   {3.75, true, 73}, {0.5, false, -1},
    };
    for (const Case& c : cases) {
        generator.HighlightPosition = c.position;
        audio::g_showHighlightPosition = c.shown;
        const auto fills = PaintSized(101, 61).Fills();
        if (c.x < 0) {
            EXPECT_TRUE(fills.empty()) << c.position;
            continue;
        }
        ASSERT_EQ(fills.size(), 1u) << c.position;
        EXPECT_EQ(fills[0].rect.left, c.x) << c.position;
        // Rectangles include their right and bottom edges, so equal left and right mean a marker
        // one pixel wide. It leaves the first and last rows of the 61 free.
        EXPECT_EQ(fills[0].rect.right, c.x);
        EXPECT_EQ(fills[0].rect.top, 1);
        EXPECT_EQ(fills[0].rect.bottom, 59);
    }
}

TEST_F(WavetableViewTest, DepthTexts) {
    // The percentage has two decimals at 0.50 and one at 35.0 and 100.0. A depth as small as 1e-9
    // counts as none, so rounding residue does not bring up a text.
    struct Case {
        double depth;
        const char* text;  // null: none
    } cases[] = {
        {0.0, nullptr},
        {1e-9, nullptr},
        {0.005, "Custom sample depth: 0.50%"},
        {0.35, "Custom sample depth: 35.0%"},
        {1.0, "Custom sample depth: 100.0%"},
    };
    generator.Modulators.CustomSampleAvailable = true;  // a depth without a sample is dropped
    for (const Case& c : cases) {
        generator.PendingShape.CustomSampleDepth = c.depth;
        const auto& texts = PaintSized(101, 61).texts;
        if (c.text == nullptr) {
            EXPECT_TRUE(texts.empty()) << c.depth;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_EQ(texts[0].flags, 4);
        EXPECT_EQ(texts[0].colour, style.GetStdColor(2, nullptr, 0));
        // The view's area less one pixel on all sides; the right and bottom edges are inclusive.
        EXPECT_EQ(texts[0].rect, (YPixelRect{1, 1, 99, 59}));
    }
}

// Rows of the window image that differ from the background, above and below the centre line,
// over the first half of the cycle.
std::pair<int32_t, int32_t> FilledAboveAndBelow(const std::vector<uint32_t>& image, int32_t stride, int32_t x0, int32_t y0,
                                                int32_t width, int32_t height) {
    // Taken from the view's top left pixel, which therefore has to stay clear of the curve.
    const uint32_t background = image[static_cast<size_t>(y0) * stride + x0];
    // The centre row itself is counted as below. The scan leaves out the first and last rows, the
    // margin at the left and the columns near the middle, where the curve crosses the centre.
    const int32_t mid = y0 + (height - 1) / 2;
    int32_t above = 0, below = 0;
    for (int32_t y = y0 + 1; y < y0 + height - 1; ++y)
        for (int32_t x = x0 + 8; x < x0 + width / 2 - 4; ++x)
            if (image[static_cast<size_t>(y) * stride + x] != background) (y < mid ? above : below) += 1;
    return {above, below};
}

TEST_F(WavetableViewTest, PixelsFollowThePhaseDraggedInTheWindow) {
    view->SetDragTarget(&generator.PendingShape.Phase);
    window->Invalidate();
    Repaint(window);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> image = headless->Presented(window->Native()->handle, w, h);
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 200);
    auto [above, below] = FilledAboveAndBelow(image, w, 20, 10, kWidth, 120);
    EXPECT_GT(above, 500) << "a sine's first half lies above the centre line";
    // Not zero, because the centre row is counted as below and the centre line is painted there.
    EXPECT_LT(below, above / 10);
    // Half a cycle of phase turns it over.
    Input(InputEvent::kLeftDown, 50);
    // 100 of 200 pixels are a phase of 0.5, which swaps the sine's halves: the filled area over
    // the same columns moves below the centre.
    Input(InputEvent::kMove, 50 + kWidth / 2);
    Input(InputEvent::kLeftUp, 50);
    EXPECT_DOUBLE_EQ(generator.PendingShape.Phase, 0.5);
    view->Invalidate();
    Repaint(window);
    image = headless->Presented(window->Native()->handle, w, h);
    // The structured bindings are names for the pair's elements, so tie can assign the new counts
    // to them.
    std::tie(above, below) = FilledAboveAndBelow(image, w, 20, 10, kWidth, 120);
    EXPECT_GT(below, 500);
    EXPECT_LT(above, below / 10);
}

TEST_F(WavetableViewTest, RepaintsWhenTheGeneratorRecomputes) {
    // Counts the paints and then paints as usual, so the window sees an ordinary view.
    struct CountingView : WavetableView {
        using WavetableView::WavetableView;
        void Paint(YDrawer& drawer) override {
            ++paints;
            WavetableView::Paint(drawer);
        }
        int32_t paints = 0;
    };
    auto* counting = new CountingView(window, "Counting", &generator);
    counting->SetPosition(0, 140);
    counting->SetSize(100, 50);
    window->Invalidate();
    Repaint(window);
    // The first repaint's count is kept as a starting point, so the test does not depend on how
    // many paints it takes.
    const int32_t painted = counting->paints;
    ASSERT_GT(painted, 0);
    Repaint(window);
    EXPECT_EQ(counting->paints, painted) << "nothing asked for a repaint";
    generator.ApplyPendingSettings();
    generator.Recompute();  // posts the generator's change event
    // The change event waits in the queue until it is run here. Repainting before that would find
    // nothing marked as out of date.
    GlobalEventQueue().ExecutePending();
    Repaint(window);
    // Exactly one more paint: the recompute leads to a repaint, and to no more than one.
    EXPECT_EQ(counting->paints, painted + 1);
}

}  // namespace
}  // namespace veltrane::editors
