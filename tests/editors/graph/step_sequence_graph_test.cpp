/*
 * Drives a step sequence graph through painting and mouse events, then checks the drawn shapes and
 * the values left in the sequence. The fixture adds the graph to a real graph editor in a test
 * window and lets it lay out its plot. Helpers turn step indexes and value fractions into window
 * pixels through the graph's mapping, so the tests need no fixed coordinates. Some tests edit a
 * plain array, others a signal generator whose steps also have a type.
 */
#include "editors/graph/step_sequence_graph.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "audio/generator/signal_generator.h"
#include "editors/graph/graph_editor.h"
#include "graphics/font/font_library.h"
#include "gui/widgets/menus/widget_menus.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/input_event.h"
#include "tests/editors/graph/graph_test_drawer.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

// Notes the point count of each outline and the number of filled graphs before forwarding, which
// is how a test tells a painted waveform from bars.
class PolyDrawer : public RecordingDrawer {
public:
    using RecordingDrawer::RecordingDrawer;
    void PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override {
        lines.push_back(points.Count());
        RecordingDrawer::PaintHorizontalPolyLine(points, paint, offset);
    }
    void PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours, BlendMode mode,
                              const YPixelPoint& offset) override {
        ++graphs;
        RecordingDrawer::PaintHorizontalGraph(points, baseline, colours, mode, offset);
    }
    std::vector<int32_t> lines;
    int32_t graphs = 0;
};

class StepGraphTest : public widgettest::WidgetTest {
protected:
    // Relies on the declaration order of the members: count and values come before sequence, which
    // takes their addresses, and sequence comes before graph, which works on it.
    explicit StepGraphTest(audio::SignalGenerator* generator = nullptr, int32_t width = 400)
        : sequence(generator ? StepSequence(*generator) : StepSequence(&count, values, nullptr)),
          graph(sequence),
          bitmap(YPixelSize{400, 300}) {
        AcquireFontLibrary();
        window = MakeWindow(400, 300);
        editor = new YGraphEditor(window, "graph");
        editor->SetOption(YGraphEditor::kShowZoomerX, false);
        editor->SetOption(YGraphEditor::kShowZoomerY, false);
        editor->SetPosition(0, 0);
        editor->SetSize(width, 300);
        editor->Arrange();
        editor->AddGraph(graph, true);
        editor->UpdateGraphArea();
        // A copy of the layout at this moment. A test that resizes the editor afterwards has to
        // ask for a new view.
        view = editor->PlotView();
    }
    ~StepGraphTest() override {
        // Reset here as well as in the test that changes it, because the destructor also runs when
        // a test stops early, and the setting is global to later tests.
        GlobalGuiSettings().rightClickDefault = false;
        ReleaseFontLibrary();
    }
    PolyDrawer& Paint() {
        // Each paint gets a new drawer, so the records hold that paint alone. The returned
        // reference is valid until the next call.
        drawer = std::make_unique<PolyDrawer>(style, bitmap);
        graph.Paint(*drawer);
        return *drawer;
    }
    // Window pixels of a step's middle and of a fraction of the value range.
    int32_t StepX(int32_t i) const {
        // Step 1 of 4 has its middle at 1.5 / 4 = 0.375 of the width. The mapping gives pixels of
        // the editor while mouse events use window pixels, hence the added window position.
        return static_cast<int32_t>(graph.mapping.XToPixel((i + 0.5) / sequence.Count())) + editor->WindowPosition().x;
    }
    // Fraction 0 is the bottom of the range and 1 the top, so a smaller y means a larger value.
    int32_t FractionY(double f) const {
        return static_cast<int32_t>(graph.mapping.YToPixel(f)) + editor->WindowPosition().y;
    }
    // Hands the event straight to the graph, without the window's own dispatch. The answer is 1
    // when the graph takes the event and 0 for a move that edits nothing.
    int32_t Offer(int32_t kind, int32_t x, int32_t y, uint8_t mods = 0) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.modifiers = mods;
        return graph.OnMouseEvent(e);
    }

    int32_t count = 4;
    // Room for 32 steps, the largest count a sequence accepts, whatever count currently says.
    double values[32] = {};
    StepSequence sequence;
    StepSequenceOutputGraph graph;
    markuptest::TestStyle style;
    YBitmap bitmap;
    std::unique_ptr<PolyDrawer> drawer;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    GraphPlotView view;
};

TEST_F(StepGraphTest, BarsFromTheBaseWithGaps) {
    values[0] = 1;
    values[1] = -1;
    values[2] = 0.5;
    values[3] = 0;
    const auto fills = Paint().Fills();
    ASSERT_EQ(fills.size(), 4u);
    // The zero value sits on the base, so its single row is the one where the positive bars end
    // and the negative bar begins.
    const int32_t zeroRow = fills[3].rect.top;
    EXPECT_EQ(fills[3].rect.bottom, zeroRow);   // a value at the base: one row
    EXPECT_EQ(fills[0].rect.top, view.y0 + 1);  // the top of the range, kept inside
    EXPECT_EQ(fills[0].rect.bottom, zeroRow);
    EXPECT_EQ(fills[1].rect.top, zeroRow);
    EXPECT_EQ(fills[1].rect.bottom, view.y1 - 1);
    EXPECT_GT(fills[2].rect.top, fills[0].rect.top);
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i].rect.left - fills[i - 1].rect.right, 3) << i;
    // The bar's alpha is the style's alpha scaled by 220/256. For an alpha of 200 this is 201 *
    // 220 >> 8 = 172.
    EXPECT_EQ(fills[0].colour >> 24, ((style.GetStdColor(1, nullptr, 0) >> 24) + 1) * 220 >> 8);
}

TEST_F(StepGraphTest, RangeWithoutHeightPutsBarsAndEditsAtTheBase) {
    sequence.Minimum = sequence.Maximum = sequence.Base = 0.3;
    // Outside the range on purpose: its bar must still collapse to the base row.
    values[0] = 0.9;
    const auto fills = Paint().Fills();
    ASSERT_EQ(fills.size(), 4u);
    for (const auto& f : fills) EXPECT_EQ(f.rect.top, f.rect.bottom);
    Offer(InputEvent::kLeftDown, StepX(1), FractionY(0.8));
    // Edits are stored with float precision, so the expected number is 0.3f widened to double,
    // which differs from the double 0.3.
    EXPECT_EQ(values[1], static_cast<double>(0.3f));
}

TEST_F(StepGraphTest, DragSnapsToQuantizationLevelsAndCtrlFineTunes) {
    sequence.SetQuantization(4);
    std::set<double> seen;
    Offer(InputEvent::kLeftDown, StepX(0), FractionY(0.05));
    // Moves through 21 heights from bottom to top while cycling over the four steps, so each level
    // is reached and the drag passes from step to step.
    for (int32_t k = 0; k <= 20; ++k) {
        Offer(InputEvent::kMove, StepX(k % 4), FractionY(k / 20.0));
        seen.insert(values[k % 4]);
    }
    Offer(InputEvent::kLeftUp, StepX(0), FractionY(0.5));
    // Four levels split the range of 2 into three equal parts of 2/3. The inner ones are rounded
    // to float because stored edits are, and the sets are compared exactly.
    const std::set<double> levels = {-1.0, static_cast<float>(-1.0 / 3), static_cast<float>(1.0 / 3), 1.0};
    EXPECT_EQ(seen, levels);

    // Not one of the four levels, so the small change below also shows that fine tuning doesn't
    // snap.
    values[2] = 0.5;
    const int32_t y = FractionY(0.5);
    EXPECT_EQ(Offer(InputEvent::kLeftDown, StepX(2), y, InputEvent::kCtrl), 1);
    EXPECT_EQ(Offer(InputEvent::kMove, StepX(2), y - 1, InputEvent::kCtrl), 1);
    // The pointer is at the height of value 0, yet 0.5 becomes 0.502: a Ctrl drag adds 0.002 per
    // pixel to the existing value instead of taking the pointer's height.
    EXPECT_NEAR(values[2], 0.502, 1e-6);
    // Locked: moving over another step still adjusts step 2 only.
    const double other = values[1];
    Offer(InputEvent::kMove, StepX(1), y - 5, InputEvent::kCtrl);
    EXPECT_GT(values[2], 0.503);
    EXPECT_EQ(values[1], other);
    EXPECT_EQ(graph.GetCursor(0, 0), StepSequenceGraph::kCursorPen);
    Offer(InputEvent::kLeftUp, StepX(2), y);
    // Asked for the same point as before, the cursor changes because the drag has ended.
    EXPECT_EQ(graph.GetCursor(0, 0), StepSequenceGraph::kCursorArrow);
}

TEST_F(StepGraphTest, DragBeyondTheLastStepEditsNothing) {
    values[3] = 0.25;
    Offer(InputEvent::kLeftDown, StepX(3), FractionY(0.5));
    // The press has already set this step to the middle of the range, so a known value is put back
    // to make any later change visible.
    values[3] = 0.25;
    EXPECT_EQ(Offer(InputEvent::kMove, view.x1 + 30, FractionY(0.9)), 0);
    EXPECT_EQ(values[3], 0.25);
    // Leaving the plot doesn't end the drag: coming back over a step edits it again without a new
    // press.
    EXPECT_EQ(Offer(InputEvent::kMove, StepX(3), FractionY(1.0)), 1);
    EXPECT_EQ(values[3], 1.0);
}

TEST_F(StepGraphTest, RightClickResetsOrOpensTheStepMenu) {
    widgettest::RecordingMenus menus;
    SetWidgetMenuService(&menus);
    sequence.Base = 0.25;
    // With the setting off, Ctrl alone resets the step and a plain click opens the menu. With it
    // on, the two swap. Ctrl with Shift opens the menu when the setting is off.
    struct Case {
        bool rightClickDefault;
        uint8_t mods;
        bool resets;
    } cases[] = {{false, 0, false},
                 {false, InputEvent::kCtrl, true},
                 {false, InputEvent::kCtrl | InputEvent::kShift, false},
                 {true, 0, true},
                 {true, InputEvent::kCtrl, false}};
    for (const Case& c : cases) {
        GlobalGuiSettings().rightClickDefault = c.rightClickDefault;
        values[1] = 0.75;
        menus.opened.clear();
        EXPECT_EQ(Offer(InputEvent::kRightDown, StepX(1), FractionY(0.5), c.mods), 1);
        // Both press and release are sent before the checks, so the test doesn't fix which of them
        // opens the menu.
        Offer(InputEvent::kRightUp, StepX(1), FractionY(0.5), c.mods);
        EXPECT_EQ(values[1], c.resets ? 0.25 : 0.75) << c.rightClickDefault << int(c.mods);
        EXPECT_EQ(menus.opened.size(), c.resets ? 0u : 1u) << c.rightClickDefault << int(c.mods);
    }
    GlobalGuiSettings().rightClickDefault = false;
    // The service points at a local object, so it is withdrawn before that object goes out of
    // scope.
    SetWidgetMenuService(nullptr);
}

TEST_F(StepGraphTest, StepMenuResetsTheStepOrOpensHelp) {
    widgettest::RecordingMenus menus;
    SetWidgetMenuService(&menus);
    sequence.Base = -0.5;
    values[2] = 0.75;
    Offer(InputEvent::kRightDown, StepX(2), FractionY(0.5));
    Offer(InputEvent::kRightUp, StepX(2), FractionY(0.5));
    ASSERT_EQ(menus.opened.size(), 1u);
    const auto& menu = menus.opened[0];
    EXPECT_EQ(menu.owner, editor);
    EXPECT_EQ(menu.name, YString("Menu"));
    ASSERT_EQ(menu.items.size(), 1u);  // the graph editor has no help text
    EXPECT_EQ(menu.items[0].caption, YString("Default value"));
    EXPECT_EQ(menu.items[0].command, 1);
    menu.chosen(3);  // unknown commands do nothing
    EXPECT_EQ(values[2], 0.75);
    // The callback remembers the step that was right-clicked, so command 1 sets step 2 to the
    // base.
    menu.chosen(1);
    EXPECT_EQ(values[2], -0.5);

    // With a help text the menu gains a second entry, whose command 2 shows the help.
    editor->SetHelp(YString("The steps."));
    Offer(InputEvent::kRightDown, StepX(0), FractionY(0.5));
    Offer(InputEvent::kRightUp, StepX(0), FractionY(0.5));
    ASSERT_EQ(menus.opened.size(), 2u);
    ASSERT_EQ(menus.opened[1].items.size(), 2u);
    EXPECT_EQ(menus.opened[1].items[1].command, 2);
    menus.opened[1].chosen(2);
    EXPECT_EQ(menus.helpShown, 1);
    SetWidgetMenuService(nullptr);
}

TEST_F(StepGraphTest, NarrowGraphPaintsNoBars) {
    sequence.SetCount(32);
    editor->SetSize(view.x0 + 30, 300);
    editor->Arrange();
    editor->UpdateGraphArea();
    const GraphPlotView narrow = editor->PlotView();
    // Checks the set-up itself: the case is only tested when there are fewer columns than the 32
    // steps.
    ASSERT_LT(narrow.x1 - narrow.x0 - 1, 32);
    EXPECT_TRUE(Paint().Fills().empty());
}

// Built before the fixture that points at it.
struct GeneratorHolder {
    audio::SignalGenerator generator;
};

// The holder must stay first in the base list. Bases are built in that order and destroyed in
// reverse, so the generator also outlives the sequence that refers to it.
class GeneratorGraphTest : protected GeneratorHolder, public StepGraphTest {
protected:
    GeneratorGraphTest() : StepGraphTest(&generator) {}
};

TEST_F(GeneratorGraphTest, ChosenTypeIsPaintedIntoTouchedSteps) {
    for (int32_t& t : generator.Modulators.StepTypes) t = 0;
    sequence.SetCount(4);
    Offer(InputEvent::kLeftDown, StepX(0), FractionY(0.7));
    // With no type chosen, an edit changes the value and leaves the step's type alone.
    EXPECT_EQ(generator.Modulators.StepTypes[0], 0);
    Offer(InputEvent::kLeftUp, StepX(0), FractionY(0.7));
    graph.chosenType = 5;
    Offer(InputEvent::kLeftDown, StepX(1), FractionY(0.7));
    Offer(InputEvent::kMove, StepX(2), FractionY(0.7));
    Offer(InputEvent::kLeftUp, StepX(2), FractionY(0.7));
    // Resetting a step paints the chosen type too, just as a mouse edit does.
    graph.ResetStep(3);
    EXPECT_EQ(generator.Modulators.StepTypes[1], 5);
    EXPECT_EQ(generator.Modulators.StepTypes[2], 5);
    EXPECT_EQ(generator.Modulators.StepTypes[3], 5);
    EXPECT_EQ(generator.Modulators.StepTypes[0], 0);
}

TEST_F(GeneratorGraphTest, OutputGraphPaintsTheWaveformNotBars) {
    sequence.SetCount(4);
    PolyDrawer& d = Paint();
    EXPECT_TRUE(d.Fills().empty());
    EXPECT_EQ(d.graphs, 1);
    ASSERT_EQ(d.lines.size(), 1u);
    // The outline has one point per pixel column with both ends included: columns 10 to 110 would
    // give 101 points.
    EXPECT_EQ(d.lines[0], view.x1 - view.x0 + 1);
}

}  // namespace
}  // namespace veltrane::editors
