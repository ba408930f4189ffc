// The harmonics view in a graph editor of a headless window: bars, octave bands and captions,
// colours, thin bars, the shared axis, drags, Ctrl fine adjustment, the right button and its
// menu, and cursors.

#include "editors/signal_generator/harmonics_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

// Notes the harmonic index of each change event, and the sender of the latest one.
struct EditRecorder : YEventReceiver {
    void On(YEventArgs32& record) {
        indices.push_back(record.value2);
        sender = record.sender;
    }
    std::vector<int32_t> indices;
    void* sender = nullptr;
};

class HarmonicsViewTest : public widgettest::WidgetTest {
protected:
    // Builds one editor for the magnitudes view. The zoomers are switched off so they take no
    // room, and the plot is read only after size, arrangement and graph area are settled, because
    // it is a copy of that geometry.
    HarmonicsViewTest() : bitmap(YPixelSize{600, 300}) {
        window = MakeWindow(600, 300);
        editor = new YGraphEditor(window, "Magnitudes");
        editor->SetOption(YGraphEditor::kShowZoomerX, false);
        editor->SetOption(YGraphEditor::kShowZoomerY, false);
        editor->SetPosition(0, 0);
        editor->SetSize(600, 300);
        editor->Arrange();
        // The view works on the test's own array and count through pointers, so a test can change
        // either and the next paint or mouse event uses it.
        views.magnitudes.values = values;
        views.magnitudes.count = &count;
        views.magnitudesEditor = editor;
        editor->AddGraph(views.magnitudes, true);
        editor->UpdateGraphArea();
        plot = editor->PlotView();
        views.magnitudes.Changed.Connect(&edits, &EditRecorder::On);
    }
    // Both settings are global. The menu service may point to an object local to a test, so it
    // must not stay behind.
    ~HarmonicsViewTest() override {
        GlobalGuiSettings().rightClickDefault = false;
        SetWidgetMenuService(nullptr);
    }
    // A new drawer for each paint, so the recorded fills belong to that paint alone. The returned
    // reference is valid until the next call.
    RecordingDrawer& Paint() {
        drawer = std::make_unique<RecordingDrawer>(style, bitmap);
        views.magnitudes.Paint(*drawer);
        return *drawer;
    }
    // Repeats the constructor's layout steps and reads the plot again; without that `plot` would
    // keep the old edges.
    void Resize(int32_t width) {
        editor->SetSize(width, 300);
        editor->Arrange();
        editor->UpdateGraphArea();
        plot = editor->PlotView();
    }
    // The middle of bar i in window coordinates: with 32 bars, bar 2 lies at 2.5 / 32 = 0.078 of
    // the axis. Aiming at the middle keeps rounding to whole pixels from hitting a neighbour.
    int32_t BarX(int32_t i) const {
        return static_cast<int32_t>(views.magnitudes.mapping.XToPixel((i + 0.5) / count)) + editor->WindowPosition().x;
    }
    // The window row for a level f. Values above 1 give a point over the plot, which the range
    // test uses.
    int32_t FractionY(double f) const {
        return static_cast<int32_t>(views.magnitudes.mapping.YToPixel(f)) + editor->WindowPosition().y;
    }
    // Hands the event straight to the view, without the window's own dispatch. The result is 1
    // when the view used the event and 0 when it did not.
    int32_t Offer(int32_t kind, int32_t x, int32_t y, uint8_t mods = 0) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.modifiers = mods;
        return views.magnitudes.OnMouseEvent(e);
    }

    struct FontLibraryHold {  // held while the style's fonts live: declared before the style
        FontLibraryHold() { AcquireFontLibrary(); }
        ~FontLibraryHold() { ReleaseFontLibrary(); }
    } fontLibrary;
    int32_t count = 32;
    // Room for 256 harmonics, so no test may set `count` higher.
    float values[256] = {};
    HarmonicsViews views;
    markuptest::TestStyle style;
    YBitmap bitmap;
    std::unique_ptr<RecordingDrawer> drawer;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    GraphPlotView plot;
    EditRecorder edits;
};

TEST(HarmonicsViewCaptions, OctavesAreNamed) {
    // Index i is harmonic i + 1, and a caption appears where that number is a power of two: index
    // 7 is harmonic 8 = 2^3, so "+3 oct". Indices 2 and 5 stay empty.
    struct Case {
        int32_t index;
        const char* caption;
    } cases[] = {{0, "Fundamental"}, {1, "+1 oct"},  {2, ""},        {3, "+2 oct"},   {5, ""},
                 {7, "+3 oct"},      {15, "+4 oct"}, {31, "+5 oct"}, {127, "+7 oct"}, {255, "+8 oct"}};
    for (const Case& c : cases) EXPECT_EQ(HarmonicsView::Caption(c.index), YString(c.caption)) << c.index;
}

TEST_F(HarmonicsViewTest, BarsBandsCaptionsAndColours) {
    // Levels repeat 0, 0.25, 0.5, 0.75. Bars at zero are still expected among the 32 fills, and no
    // bar fills the whole plot as a band does.
    for (int32_t i = 0; i < count; ++i) values[i] = (i % 4) / 4.0f;
    const auto fills = Paint().Fills();
    ASSERT_EQ(fills.size(), 32u + 6u) << "a band behind each of the six octaves";
    const uint32_t c1 = style.GetStdColor(1, nullptr, 0), c4 = style.GetStdColor(4, nullptr, 0);
    // Style alpha scaled by 220 / 256: an opaque colour (255) gives 256 * 220 / 256 = 220. The
    // mixing weight below works alike and gives 70.
    const uint32_t barAlpha = (((c1 >> 24) + 1) * 220) / 256;
    const uint32_t f = (((c4 >> 24) + 1) * 70) / 256;
    uint32_t octave = barAlpha << 24;
    // Mixes each colour channel by whole numbers, 70 parts of the band colour and 185 of the bar
    // colour over 256. Since 70 + 185 = 255, two full channels give 254, not 255.
    for (int shift = 0; shift <= 16; shift += 8)
        octave |= ((((c4 >> shift) & 0xFF) * f + ((c1 >> shift) & 0xFF) * (255 - f)) / 256) << shift;
    std::vector<int32_t> bands;
    int32_t bar = 0;
    for (const auto& fill : fills) {
        // A band is told from a bar by its lower alpha (100 for an opaque colour) and by filling
        // the plot from edge to edge inside the frame.
        if (fill.colour >> 24 == ((c4 >> 24) + 1) * 100 / 256 && fill.rect.top == plot.y0 + 1 &&
            fill.rect.bottom == plot.y1 - 1) {
            EXPECT_EQ(fill.colour & 0xFFFFFF, c4 & 0xFFFFFF);
            // Stores the index of the bar still to come, so the list also proves that each band is
            // painted before its own bar and lies behind it.
            bands.push_back(bar);
            continue;
        }
        const bool isOctave = !bands.empty() && bands.back() == bar;
        EXPECT_EQ(fill.colour, isOctave ? octave : ((c1 & 0xFFFFFF) | barAlpha << 24)) << bar;
        ++bar;
    }
    EXPECT_EQ(bands, (std::vector<int32_t>{0, 1, 3, 7, 15, 31}));
    for (int32_t i = 0; i < count; ++i) {
        const HarmonicLabel* label = views.magnitudes.Label(i);
        const YString caption = HarmonicsView::Caption(i);
        if (caption.IsEmpty()) {
            EXPECT_EQ(label, nullptr) << i;
            continue;
        }
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->text, caption);
        EXPECT_GT(label->mask.Height(), label->mask.Width()) << "turned to read upwards";
    }
    // A second paint reuses the labels.
    const YAlphaMask* first = &views.magnitudes.Label(0)->mask;
    Paint();
    EXPECT_EQ(&views.magnitudes.Label(0)->mask, first);

    // One editor serves as both magnitudes and phases editor here, as the axis is shared between
    // the two.
    views.phasesEditor = editor;
    views.RebuildAxis(count);
    EXPECT_EQ(editor->XAxis, &views.axis);
    // Marks stand on the boundaries between bars, so 32 bars have 33 of them, from 0 to 32, at i /
    // 32.
    ASSERT_EQ(views.axis.MarkCount(), 33);
    for (int32_t i = 0; i <= 32; ++i) {
        EXPECT_EQ(views.axis.MarkText(i), YString::FromInt(i));
        EXPECT_DOUBLE_EQ(views.axis.Mark(i).value, i / 32.0);
    }
    views.RebuildAxis(0);
    EXPECT_EQ(views.axis.MarkCount(), 0) << "no boundaries without harmonics";
}

TEST_F(HarmonicsViewTest, BarWidthsDecideGapsAndWhetherAnythingIsPainted) {
    count = 4;
    for (int32_t i = 0; i < count; ++i) values[i] = 0.5f;
    auto fills = Paint().Fills();
    std::vector<YPixelRect> bars;
    for (const auto& fill : fills)
        if (fill.rect.bottom != plot.y1 - 1 || fill.rect.top != plot.y0 + 1) bars.push_back(fill.rect);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].left, plot.x0 + 2) << "a free pixel on the left";
    // Right edges are inclusive, so a difference of 3 means two free pixels between neighbours.
    for (size_t i = 1; i < bars.size(); ++i) EXPECT_EQ(bars[i].left - bars[i - 1].right, 3) << i;

    Resize(400);
    count = (plot.x1 - plot.x0 - 1) / 2;  // two pixels a bar: no gaps
    // `values` holds 256 entries, and the loop below would run past its end with a larger count.
    ASSERT_LE(count, 256);
    for (int32_t i = 0; i < count; ++i) values[i] = 0.5f;
    bars.clear();
    for (const auto& fill : Paint().Fills())
        if (fill.rect.bottom != plot.y1 - 1 || fill.rect.top != plot.y0 + 1) bars.push_back(fill.rect);
    ASSERT_EQ(static_cast<int32_t>(bars.size()), count);
    EXPECT_EQ(bars[0].left, plot.x0 + 1);
    for (size_t i = 1; i < bars.size(); ++i) EXPECT_EQ(bars[i].left, bars[i - 1].right + 1) << i;

    count = 256;
    Resize(200);
    // Fewer inner pixels than bars: nothing at all is painted, the octave bands included.
    ASSERT_LT(plot.x1 - plot.x0 - 1, count);
    EXPECT_TRUE(Paint().Fills().empty()) << "bars thinner than a pixel";
    count = 0;
    EXPECT_TRUE(Paint().Fills().empty());
    EXPECT_EQ(Offer(InputEvent::kLeftDown, 50, 50), 0) << "no bars, no input";
}

TEST_F(HarmonicsViewTest, DragSetsTheBarsUnderThePointer) {
    EXPECT_EQ(Offer(InputEvent::kLeftDown, BarX(2), FractionY(0.75)), 1);
    EXPECT_NEAR(values[2], 0.75, 0.01);
    // The pointer jumps from bar 2 to bar 5. Only bars that receive an event are set, so 3 and 4
    // are missing from the recorded edits below.
    EXPECT_EQ(Offer(InputEvent::kMove, BarX(5), FractionY(0.25)), 1);
    EXPECT_NEAR(values[5], 0.25, 0.01);
    EXPECT_EQ(Offer(InputEvent::kMove, BarX(6), FractionY(1.5)), 1);
    EXPECT_EQ(values[6], 1.0f) << "held to the range";
    // The event is not used, but the drag goes on: the release that follows still returns 1.
    EXPECT_EQ(Offer(InputEvent::kMove, plot.x1 + 40, FractionY(0.5)), 0) << "beyond the last bar";
    EXPECT_EQ(Offer(InputEvent::kLeftUp, BarX(6), FractionY(0.5)), 1);
    // With the drag over, a second release and a further move are both refused.
    EXPECT_EQ(Offer(InputEvent::kLeftUp, BarX(6), FractionY(0.5)), 0);
    EXPECT_EQ(Offer(InputEvent::kMove, BarX(7), FractionY(0.5)), 0);
    EXPECT_EQ(edits.indices, (std::vector<int32_t>{2, 5, 6}));
    EXPECT_EQ(edits.sender, &views.magnitudes);
    EXPECT_EQ(views.magnitudes.GetCursor(0, 0), HarmonicsView::kCursorArrow);

    // Focus loss ends every pointer's state.
    Offer(InputEvent::kLeftDown, BarX(1), FractionY(0.5));
    EXPECT_EQ(views.magnitudes.GetCursor(0, 0), HarmonicsView::kCursorPen);
    // The view returns 0 here and still drops the drag, as the refused move and the arrow cursor
    // show.
    EXPECT_EQ(Offer(InputEvent::kFocusLost, 0, 0), 0);
    EXPECT_EQ(Offer(InputEvent::kMove, BarX(2), FractionY(0.5)), 0);
    EXPECT_EQ(views.magnitudes.GetCursor(0, 0), HarmonicsView::kCursorArrow);
}

TEST_F(HarmonicsViewTest, CtrlDragFineTunesTheLatchedBarWithThePointerHeld) {
    values[3] = 0.5f;
    const int32_t y = FractionY(0.5);
    EXPECT_EQ(Offer(InputEvent::kLeftDown, BarX(3), y, InputEvent::kCtrl), 1);
    EXPECT_EQ(edits.indices.size(), 0u) << "no movement yet";
    EXPECT_EQ(Offer(InputEvent::kMove, BarX(6), y - 10, InputEvent::kCtrl), 1);
    // Fine adjustment is a thousandth a pixel, and moving up raises the level: 0.5 + 10 * 0.001 =
    // 0.51.
    EXPECT_NEAR(values[3], 0.51, 1e-6) << "ten pixels up: a hundredth";
    EXPECT_EQ(values[6], 0.0f) << "the latched bar, whatever the pointer crosses";
    EXPECT_EQ(Offer(InputEvent::kMove, BarX(6), y, InputEvent::kCtrl), 1);
    EXPECT_NEAR(values[3], 0.51, 1e-6) << "no vertical movement from the held point";
    // Movement is measured from the held point and added to the current level: 20 pixels down
    // gives 0.51 - 0.02 = 0.49. Counting from the level at the press would give 0.48.
    EXPECT_EQ(Offer(InputEvent::kMove, BarX(6), y + 20, InputEvent::kCtrl), 1);
    EXPECT_NEAR(values[3], 0.49, 1e-6);
    // Two edits for three moves, because the one without vertical movement raises no event.
    EXPECT_EQ(edits.indices, (std::vector<int32_t>{3, 3}));
    // The cursor depends on the modifiers the system reports at that moment, not on those of the
    // last mouse event, so they are set here.
    headless->SetModifiers(InputEvent::kCtrl);
    EXPECT_EQ(views.magnitudes.GetCursor(0, 0), HarmonicsView::kCursorHidden);
    headless->SetModifiers(0);
    EXPECT_EQ(views.magnitudes.GetCursor(0, 0), HarmonicsView::kCursorPen);
    Offer(InputEvent::kLeftUp, BarX(6), y);
    values[3] = 0.999f;
    Offer(InputEvent::kLeftDown, BarX(3), y, InputEvent::kCtrl);
    // 0.999 + 50 * 0.001 would be 1.049, which is held to 1.
    Offer(InputEvent::kMove, BarX(3), y - 50, InputEvent::kCtrl);
    EXPECT_EQ(values[3], 1.0f) << "held to the range";
}

TEST_F(HarmonicsViewTest, RightButtonResetsOrOpensTheBarMenu) {
    widgettest::RecordingMenus menus;
    SetWidgetMenuService(&menus);
    // A quarter is exact in a float, so the checks can compare for equality.
    views.magnitudes.defaultValue = 0.25;
    struct Case {
        bool rightClickDefault;
        uint8_t mods;
        bool resets;
    } cases[] = {{false, 0, false},
                 {false, InputEvent::kCtrl, true},
                 {false, InputEvent::kCtrl | InputEvent::kShift, false},
                 {true, 0, true},
                 {true, InputEvent::kCtrl, false},
                 {true, InputEvent::kCtrl | InputEvent::kShift, true}};
    // The reset happens when exactly one of two things is true: the rightClickDefault setting, or
    // Ctrl held alone. Ctrl with Shift does not count as Ctrl, so those rows match the rows
    // without modifiers.
    for (const Case& c : cases) {
        GlobalGuiSettings().rightClickDefault = c.rightClickDefault;
        values[1] = 0.75f;
        menus.opened.clear();
        EXPECT_EQ(Offer(InputEvent::kRightDown, BarX(1), FractionY(0.5), c.mods), 1);
        EXPECT_EQ(Offer(InputEvent::kRightUp, BarX(1), FractionY(0.5), c.mods), 1);
        EXPECT_EQ(values[1], c.resets ? 0.25f : 0.75f) << c.rightClickDefault << int(c.mods);
        EXPECT_EQ(menus.opened.size(), c.resets ? 0u : 1u) << c.rightClickDefault << int(c.mods);
    }
    // Neither event counts without a right press before it.
    EXPECT_EQ(Offer(InputEvent::kRightDoubleClick, BarX(1), FractionY(0.5)), 0) << "no right press";
    EXPECT_EQ(Offer(InputEvent::kRightUp, BarX(1), FractionY(0.5)), 0);

    // A right drag with the reset action resets each bar it crosses.
    GlobalGuiSettings().rightClickDefault = true;
    for (int32_t i = 0; i < 6; ++i) values[i] = 0.9f;
    Offer(InputEvent::kRightDown, BarX(1), FractionY(0.5));
    for (int32_t i = 2; i <= 4; ++i) EXPECT_EQ(Offer(InputEvent::kMove, BarX(i), FractionY(0.5)), 1);
    Offer(InputEvent::kRightUp, BarX(4), FractionY(0.5));
    // The bars on either side of the drag, 0 and 5, keep their level.
    EXPECT_EQ(values[0], 0.9f);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(values[i], 0.25f) << i;
    EXPECT_EQ(values[5], 0.9f);
    GlobalGuiSettings().rightClickDefault = false;

    // The menu: "Default value", and "Help" only when the graph editor has a help text.
    menus.opened.clear();
    edits.indices.clear();
    values[2] = 0.75f;
    Offer(InputEvent::kRightDown, BarX(2), FractionY(0.5));
    Offer(InputEvent::kRightUp, BarX(2), FractionY(0.5));
    ASSERT_EQ(menus.opened.size(), 1u);
    EXPECT_EQ(menus.opened[0].owner, editor);
    EXPECT_EQ(menus.opened[0].name, YString("Menu"));
    ASSERT_EQ(menus.opened[0].items.size(), 1u);
    EXPECT_EQ(menus.opened[0].items[0].caption, YString("Default value"));
    EXPECT_EQ(menus.opened[0].items[0].icon, 116);
    // An id that belongs to no item changes nothing; id 1 is "Default value" and resets bar 2, the
    // one pressed when the menu was opened, and raises one change event.
    menus.opened[0].chosen(7);
    EXPECT_EQ(values[2], 0.75f);
    menus.opened[0].chosen(1);
    EXPECT_EQ(values[2], 0.25f);
    EXPECT_EQ(edits.indices, (std::vector<int32_t>{2}));
    editor->SetHelp(YString("Levels of the harmonics."));
    Offer(InputEvent::kRightDown, BarX(0), FractionY(0.5));
    Offer(InputEvent::kRightUp, BarX(0), FractionY(0.5));
    ASSERT_EQ(menus.opened.size(), 2u);
    ASSERT_EQ(menus.opened[1].items.size(), 2u);
    EXPECT_EQ(menus.opened[1].items[1].caption, YString("Help"));
    EXPECT_EQ(menus.opened[1].items[1].icon, 30);
    // Id 2 is the Help item, which hands over to the menu service; that item exists only since
    // SetHelp gave the editor a text.
    menus.opened[1].chosen(2);
    EXPECT_EQ(menus.helpShown, 1);
}

}  // namespace
}  // namespace veltrane::editors
