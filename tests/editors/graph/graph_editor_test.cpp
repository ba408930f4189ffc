/*
 * Exercises a graph editor through injected window input and checks the view, the zoomers and the
 * attached graph objects that result. The fixture builds and arranges the editor, a gesture helper
 * turns view coordinates into pixels, and the window passes the events on, so a test covers the
 * path from pointer to zoomer to view limits. A probe object records what the editor asks of it.
 * The view range tests need no window and check loading and saving against XML nodes directly.
 * Objects local to a test are destroyed before the fixture, so tests that bind or attach them
 * depend on clean detaching.
 */
#include "editors/graph/graph_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/containers/hashed_name.h"
#include "audio/generator/generator_services.h"
#include "core/text/utf8_codec.h"
#include "editors/graph/graph_axis.h"
#include "gui/widgets/values/scroll_bar.h"
#include "io/text/variant.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

// A graph object with a range of its own that counts what the editor asks of it.
class ProbeGraph : public YGraphObjectBase {
public:
    explicit ProbeGraph(GraphRange r = {}) : own(r) {}
    void GetDefaultRange(GraphRange& out) const override { out = own; }
    // Rebuilds the object's own mapping on each view change, so a test can compare mapping with
    // plotRect after AddGraph.
    void OnViewChanged(veltrane::presets::YGraphEditor& editor) override {
        ++viewChanges;
        UpdateTransform(own, editor);
    }
    // Returning false tells the editor that there is nothing to keep; the state test then expects
    // no element for this object.
    bool SaveXml(YXmlNode& element) override {
        if (saved.IsEmpty()) return false;
        YVariant v;
        v.SetText(saved);
        element.SetAttribute(YHashedName::FromLiteral("v"), v);
        return true;
    }
    // GetAttribute takes no name here, so the HasAttribute call that names the attribute has to
    // come first.
    void LoadXml(YXmlNode& element) override {
        if (element.HasAttribute(YHashedName::FromLiteral("v"))) loaded = element.GetAttribute().ToString();
    }
    // Returns 1, meaning the event was taken, just for a right press with takesRightClicks set;
    // other counted events return 0 and stay available to the editor.
    int32_t OnMouseEvent(InputEvent& event) override {
        if (event.kind > InputEvent::kWheel) return 0;  // focus and the like
        ++events;
        return event.kind == InputEvent::kRightDown && takesRightClicks ? 1 : 0;
    }
    void Paint(YDrawer&) override { ++paints; }

    GraphRange own;
    int32_t viewChanges = 0;
    int32_t events = 0;
    int32_t paints = 0;
    bool takesRightClicks = false;
    YString saved;
    YString loaded;
};

// Keeps plain pointers to the window and the editor; one test deletes the editor itself, so
// nothing here may use it during teardown.
class GraphEditorTest : public widgettest::WidgetTest {
protected:
    GraphEditorTest() {
        window = MakeWindow(400, 300);
        editor = new YGraphEditor(window, "graph");
        editor->SetPosition(0, 0);
        editor->SetSize(400, 300);
        editor->Arrange();
    }
    // Takes positions in view coordinates and converts them with the current view, so the same nx
    // lands on another pixel once the view has zoomed. Rounding to whole pixels moves the point by
    // up to half a pixel, which is why drag results are compared with a tolerance.
    void Input(int32_t kind, double nx, double ny, uint8_t modifiers = 0, int32_t wheel = 0) {
        Inject(window, kind, static_cast<int32_t>(std::lround(editor->NormToPixelX(nx))),
               static_cast<int32_t>(std::lround(editor->NormToPixelY(ny))), 0, modifiers, wheel);
    }
    // Takes raw window pixels, for points in the margins, for exact pixel distances and for keys.
    void At(int32_t kind, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0, int32_t key = 0) {
        Inject(window, kind, x, y, key, modifiers, wheel);
    }
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
};

TEST_F(GraphEditorTest, NewEditorDefaultsAndGeometry) {
    EXPECT_EQ(editor->viewMinX.Get(), 0.0);
    EXPECT_EQ(editor->viewMaxX.Get(), 1.0);
    EXPECT_EQ(editor->viewMinY.Get(), 0.0);
    EXPECT_EQ(editor->viewMaxY.Get(), 1.0);
    EXPECT_TRUE(editor->zoomerX->IsVisible());
    EXPECT_TRUE(editor->zoomerY->IsVisible());
    EXPECT_TRUE(editor->HasOption(YGraphEditor::kShowXLabels));
    EXPECT_TRUE(editor->HasOption(YGraphEditor::kShowYLabels));
    EXPECT_TRUE(editor->HasOption(YGraphEditor::kAxisLines));
    EXPECT_TRUE(editor->HasOption(YGraphEditor::kVerticalGrid));
    EXPECT_FALSE(editor->HasOption(YGraphEditor::kShowSecondaryYLabels));
    EXPECT_EQ(editor->GetPlasticAxes(), 3);

    // The order is left, top, right, bottom. By default the left and bottom sides have room for
    // labels; below, secondary labels widen the right side from 5 to 41 and hiding the X labels
    // shrinks the bottom from 17 to 5.
    EXPECT_EQ(editor->GetAxisMargins(), (YGraphEditor::Margins{41, 5, 5, 17}));
    const YPixelRect client = editor->ClientRect();
    EXPECT_EQ(editor->plotRect, (YPixelRect{client.left + 41, client.top + 5, client.right - 5, client.bottom - 17}));
    EXPECT_EQ(editor->frameRect.left, editor->plotRect.left - 2);
    EXPECT_EQ(editor->layerRect,
              (YPixelRect{editor->plotRect.left - 2, client.top, client.right, editor->plotRect.bottom + 2}));

    editor->SetOption(YGraphEditor::kShowSecondaryYLabels, true);
    editor->SetOption(YGraphEditor::kShowXLabels, false);
    EXPECT_EQ(editor->GetAxisMargins(), (YGraphEditor::Margins{41, 5, 41, 5}));
    editor->options = 0;
    EXPECT_EQ(editor->GetAxisMargins(), (YGraphEditor::Margins{0, 0, 0, 0}));
    // options was assigned directly, so this call is what carries the cleared zoom bits over to
    // the zoomers' visibility.
    editor->UpdateGraphArea();
    EXPECT_FALSE(editor->zoomerX->IsVisible());
    EXPECT_FALSE(editor->zoomerY->IsVisible());
}

// Both objects ask to give their range, but the editor keeps -1..2 by 10..20 from the first and
// ignores 5..6 by 7..8 from the second.
TEST_F(GraphEditorTest, OnlyTheFirstGraphAddedWithTakeRangeGivesTheRange) {
    ProbeGraph first({-1, 2, 10, 20});
    ProbeGraph second({5, 6, 7, 8});
    editor->AddGraph(first, true);
    editor->AddGraph(second, true);
    EXPECT_EQ(editor->rangeMinX, -1);
    EXPECT_EQ(editor->rangeMaxX, 2);
    EXPECT_EQ(editor->rangeMinY, 10);
    EXPECT_EQ(editor->rangeMaxY, 20);
    EXPECT_EQ(first.graphEditor, editor);
    EXPECT_GE(first.viewChanges, 1);
    // The object's mapping follows the editor's plot.
    EXPECT_DOUBLE_EQ(first.mapping.XToPixel(-1), editor->plotRect.left);
    EXPECT_DOUBLE_EQ(first.mapping.XToPixel(2), editor->plotRect.right);
}

TEST_F(GraphEditorTest, AltDragZoomsToTheRectangle) {
    Input(InputEvent::kLeftDown, 0.2, 0.3, InputEvent::kAlt);
    EXPECT_TRUE(editor->HasOption(YGraphEditor::kZoomRectDragging));
    EXPECT_EQ(editor->HitTestFrame({100, 100}), 2);
    Input(InputEvent::kMove, 0.6, 0.8, InputEvent::kAlt);
    Input(InputEvent::kLeftUp, 0.6, 0.8, InputEvent::kAlt);
    EXPECT_FALSE(editor->HasOption(YGraphEditor::kZoomRectDragging));
    // One pixel as a fraction of the plot. A position depends on one rounded end and gets one
    // pixel of tolerance; a page size depends on two and gets twice that.
    const double tx = 1.0 / (editor->plotRect.right - editor->plotRect.left);
    const double ty = 1.0 / (editor->plotRect.bottom - editor->plotRect.top);
    EXPECT_NEAR(editor->zoomerX->Position(), 0.2, tx);
    EXPECT_NEAR(editor->zoomerX->PageSize(), 0.4, 2 * tx);
    // The Y zoomer counts from the top while the view counts from the bottom: a view of 0.3..0.8
    // gives position 1 - 0.8 = 0.2 and page 0.8 - 0.3 = 0.5.
    EXPECT_NEAR(editor->zoomerY->Position(), 0.2, ty);
    EXPECT_NEAR(editor->zoomerY->PageSize(), 0.5, 2 * ty);
    EXPECT_NEAR(editor->viewMinX.Get(), 0.2, tx);
    EXPECT_NEAR(editor->viewMaxX.Get(), 0.6, tx);
    EXPECT_NEAR(editor->viewMinY.Get(), 0.3, ty);
    EXPECT_NEAR(editor->viewMaxY.Get(), 0.8, ty);

    // A click without a drag changes nothing.
    const double before = editor->viewMinX.Get();
    Input(InputEvent::kLeftDown, 0.5, 0.5, InputEvent::kAlt);
    Input(InputEvent::kLeftUp, 0.5, 0.5, InputEvent::kAlt);
    EXPECT_EQ(editor->viewMinX.Get(), before);
}

TEST_F(GraphEditorTest, AltCtrlDragPans) {
    editor->zoomerX->SetRange(0, 1, 0.25, 0.5, false);
    editor->zoomerY->SetRange(0, 1, 0.25, 0.5, false);
    // Called by hand so that the view limits take over the new zoomer ranges before the drag
    // starts from them. The temporary argument object lives until the end of this statement.
    editor->OnZoomerChange(*std::make_unique<YEventArgs24>());
    const YPixelPoint from{editor->plotRect.left + 100, editor->plotRect.top + 100};
    At(InputEvent::kLeftDown, from.x, from.y, InputEvent::kAlt | InputEvent::kCtrl);
    EXPECT_EQ(editor->HitTestFrame(from), 9);
    const double x0 = editor->viewMinX.Get();
    At(InputEvent::kMove, from.x - 50, from.y, InputEvent::kAlt | InputEvent::kCtrl);
    // The plot shows half of the range, so one pixel is worth 0.5 divided by the plot width.
    // Dragging 50 pixels to the left moves the view start up by 50 of these, as the content
    // follows the pointer.
    const double perPixel = 0.5 / (editor->plotRect.right - editor->plotRect.left);
    EXPECT_NEAR(editor->viewMinX.Get(), x0 + 50 * perPixel, 1e-9);
    At(InputEvent::kLeftUp, from.x - 50, from.y, InputEvent::kAlt | InputEvent::kCtrl);
    EXPECT_FALSE(editor->HasOption(YGraphEditor::kPanDragging));
}

TEST_F(GraphEditorTest, WheelZoomsAroundThePointer) {
    // Over the left margin only Y zooms, even with ZoomY off and ZoomerY locked.
    editor->SetOption(YGraphEditor::kZoomY, false);
    editor->zoomerY->lock.Set(1);
    At(InputEvent::kWheel, editor->plotRect.left - 10, editor->plotRect.top + 50, 0, 120);
    EXPECT_NEAR(editor->zoomerY->PageSize(), 0.8, 1e-12);
    EXPECT_EQ(editor->zoomerX->PageSize(), 1.0);
    EXPECT_NEAR(editor->viewMaxY.Get() - editor->viewMinY.Get(), 0.8, 1e-12);

    // Over the plot both enabled axes zoom; a negative delta zooms out.
    editor->SetOption(YGraphEditor::kZoomY, true);
    editor->zoomerY->lock.Set(0);
    Input(InputEvent::kWheel, 0.5, 0.5, 0, 360);  // one step whatever the size
    EXPECT_NEAR(editor->zoomerX->PageSize(), 0.8, 1e-12);
    // The second step multiplies the page again: 0.8 x 0.8 = 0.64. X was still whole, so its first
    // step gives 0.8; zooming out divides by the same factor and brings X back to 1.
    EXPECT_NEAR(editor->zoomerY->PageSize(), 0.64, 1e-12);
    Input(InputEvent::kWheel, 0.5, 0.5, 0, -120);
    EXPECT_NEAR(editor->zoomerX->PageSize(), 1.0, 1e-12);
    EXPECT_EQ(editor->HitTestFrame({editor->plotRect.left - 1, 50}), 11);
    EXPECT_EQ(editor->HitTestFrame({editor->plotRect.left + 5, editor->plotRect.bottom + 1}), 12);
}

TEST_F(GraphEditorTest, ShiftWheelScrollsByStepsArrowKeysMoveTheBars) {
    // Starts in the middle with a quarter page, so the bar has room to move in both directions
    // without hitting an end.
    editor->zoomerX->SetRange(0, 1, 0.5, 0.25, false);
    YScrollBar* bar = editor->zoomerX->ScrollBar();
    ASSERT_NE(bar, nullptr);
    const int32_t start = bar->position;
    // Integer division gives 0 for a page below 16, so the step is held at 1 or more.
    const int32_t step = std::max(1, bar->page / 16);
    At(InputEvent::kWheel, 100, 100, InputEvent::kShift, 240);
    const int32_t two = start - bar->position;
    // A delta of 60 is half of the usual 120 notch but still moves one whole step, while 240 moved
    // two.
    At(InputEvent::kWheel, 100, 100, InputEvent::kShift, 60);
    const int32_t one = start - two - bar->position;
    EXPECT_GT(one, 0);
    EXPECT_EQ(two, 2 * one);
    EXPECT_LT(editor->viewMinX.Get(), 0.5);  // the view followed the zoomer

    // Keys go to the focused control: a click gives the editor the focus.
    At(InputEvent::kLeftDown, 100, 100);
    At(InputEvent::kLeftUp, 100, 100);
    const int32_t before = bar->position;
    // Key 39 raises the bar position by one step and key 37 takes it back.
    At(InputEvent::kKeyDown, 100, 100, 0, 0, 39);
    EXPECT_EQ(bar->position, before + step);
    At(InputEvent::kKeyDown, 100, 100, 0, 0, 37);
    EXPECT_EQ(bar->position, before);
}

TEST_F(GraphEditorTest, InputReachesInteractiveVisibleGraphsAfterTheZoomGestures) {
    ProbeGraph hidden;
    // Clearing bit 0x02 takes this object out of input. The cast is there because ~ yields an int.
    hidden.flags &= static_cast<uint8_t>(~0x02);
    ProbeGraph shown;
    shown.takesRightClicks = true;
    editor->AddGraph(hidden, false);
    editor->AddGraph(shown, false);
    Input(InputEvent::kRightDown, 0.5, 0.5);
    EXPECT_EQ(hidden.events, 0);
    EXPECT_EQ(shown.events, 1);
    // The Alt press starts the zoom rectangle before the objects are asked, so the count stays at
    // 1.
    Input(InputEvent::kLeftDown, 0.5, 0.5, InputEvent::kAlt);  // the editor's gesture
    EXPECT_EQ(shown.events, 1);

    Input(InputEvent::kLeftUp, 0.5, 0.5, InputEvent::kAlt);
}

TEST_F(GraphEditorTest, SnapToThePaintedGrid) {
    EXPECT_EQ(editor->SnapX(0.34), 0.34);
    // The list is deliberately unsorted, so snapping can't rely on order. For 0.34 the distances
    // are 0.09 to 0.25 and 0.16 to 0.5, so 0.25 wins; 0.375 is 0.125 from both. The Y list stays
    // empty, which leaves SnapY's input unchanged.
    editor->xGrid = {0.5, 0.25};
    EXPECT_EQ(editor->SnapX(0.34), 0.25);
    EXPECT_EQ(editor->SnapX(0.375), 0.5);  // a tie goes up
    EXPECT_EQ(editor->SnapX(0.1), 0.0);    // 0 and 1 join the list
    EXPECT_EQ(editor->SnapX(0.9), 1.0);
    EXPECT_EQ(editor->SnapX(-3), 0.0);
    EXPECT_EQ(editor->SnapY(0.7), 0.7);
}

TEST_F(GraphEditorTest, MappingsOfAOnePixelPlotOrAnEmptyViewGiveTheStart) {
    // Left equals right and top equals bottom, so there is no extent to divide by; each pixel maps
    // to the lower limit of the view.
    editor->plotRect = {10, 10, 10, 10};
    editor->viewMinX.Set(0.25);
    editor->viewMinY.Set(0.5);
    EXPECT_EQ(editor->PixelToNormX(99), 0.25);
    EXPECT_EQ(editor->PixelToNormY(-7), 0.5);
    editor->plotRect = {10, 10, 110, 60};
    editor->viewMaxX.Set(0.25);
    EXPECT_EQ(editor->NormToPixelX(0.9), 10.0);
    // Comparisons with NaN are false, so a plain test for max <= min would let this through. The
    // result must still be the start of the Y axis, which is the bottom edge, 60.
    editor->viewMaxY.Set(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(editor->NormToPixelY(0.9), 60.0);
}

TEST_F(GraphEditorTest, ValueTexts) {
    EXPECT_EQ(ToNative(editor->FormatYValue(0.5)), "50.0%");
    editor->SetOption(YGraphEditor::kShowSecondaryYLabels, true);
    editor->SecondaryYTextFunction = &FormatTwoDecimals;
    // The secondary text is added in brackets after the percentage; 0.005 becomes 0.01 at two
    // decimals. With kPositionShowsY off, the secondary text stands alone.
    EXPECT_EQ(ToNative(editor->FormatYValue(0.005)), "0.50% (0.01)");
    editor->SetOption(YGraphEditor::kPositionShowsY, false);
    EXPECT_EQ(ToNative(editor->FormatYValue(3)), "3.00");
    EXPECT_EQ(ToNative(YGraphEditor::DefaultPositionText(*editor, {0.25, 1.25})), "25.0%\n1.25");
}

TEST_F(GraphEditorTest, StateKeepsTheGraphsAndTheZoomers) {
    ProbeGraph a;
    ProbeGraph b;
    editor->AddGraph(a, false);
    editor->AddGraph(b, false);
    a.saved = YString("first");
    editor->zoomerX->SetRange(0, 1, 0.3, 0.4, false);
    YXmlNode node;
    editor->SaveState(node);
    ASSERT_NE(node.FindSubItem(YString("graph0")), nullptr);
    EXPECT_EQ(node.FindSubItem(YString("graph1")), nullptr);  // wrote nothing

    int32_t changes = 0;
    struct Counter : YEventReceiver {
        int32_t* count;
        void On(YEventArgs24&) { ++*count; }
    } counter;
    counter.count = &changes;
    editor->ViewChangeEvent.Connect(&counter, &Counter::On);
    // Returns the X zoomer to the whole range, so that LoadState has a real change to make.
    editor->zoomerX->SetRange(0, 1, 0, 1, false);
    editor->LoadState(node);
    EXPECT_EQ(ToNative(a.loaded), "first");
    EXPECT_TRUE(b.loaded.IsEmpty());
    // The count covers both SetRange and LoadState, so a second notification from either would
    // fail here.
    EXPECT_EQ(changes, 1);
}

TEST_F(GraphEditorTest, ObjectsDestroyedBeforeOrAfterTheEditor) {
    auto early = std::make_unique<ProbeGraph>();
    ProbeGraph late;
    editor->AddGraph(*early, false);
    editor->AddGraph(late, false);
    early.reset();
    // A destroyed object removes itself from the editor's list; in the other direction, deleting
    // the editor clears the back pointer of an object that is still alive.
    EXPECT_EQ(editor->graphs.Count(), 1);
    delete editor;
    EXPECT_EQ(late.graphEditor, nullptr);
}

// One X range as stored text with the limits expected after loading; a null text means that the
// attribute is absent.
struct ViewRangeCase {
    const char* minX;
    const char* maxX;
    double expectMinX;
    double expectMaxX;
};

// Non-finite texts fall back to 0 and 1, and a maximum above 1 is cut to 1, while a finite minimum
// below 0 is kept. If the maximum isn't above the minimum it becomes minimum + 1e-10, or the
// minimum gives way when the maximum is already 1. Near -1e300 adding 1e-10 changes nothing, hence
// the step to the next double.
TEST(GraphViewRangeTest, Loads) {
    const ViewRangeCase cases[] = {
        {"0.5", "0.2", 0.5, 0.5 + 1e-10},
        {"1", nullptr, 0.9999999999, 1.0},
        {"0.2", "3", 0.2, 1.0},
        {"nan", "inf", 0.0, 1.0},
        {nullptr, nullptr, 0.0, 1.0},
        {"-inf", "0.4", 0.0, 0.4},
        {"-1e300", "-1e300", -1e300, -1e300},  // far from 0: the next double up
    };
    for (const ViewRangeCase& c : cases) {
        YXmlNode root;
        YXmlNode* zoom = root.GetOrAddSubItem(YString("Zoom"));
        const auto set = [&](const char* key, const char* text) {
            if (text == nullptr) return;
            YVariant v;
            v.SetText(YString(text));
            zoom->SetAttribute(YHashedName::FromLiteral(key), v);
        };
        set("MinX", c.minX);
        set("MaxX", c.maxX);
        set("LY", "1");
        // Starts with values unlike the defaults, so a field whose attribute is absent must be
        // reset rather than left: MinY goes from 0.3 to 0 and LX from 1 to 0.
        GraphViewRange range{0.3, 0.4, 0.3, 0.4, 1, 0};
        YXmlExchange load(root, 0);
        range.Exchange(load, YString("Zoom"));
        EXPECT_DOUBLE_EQ(range.MinX, c.expectMinX) << (c.minX ? c.minX : "-");
        EXPECT_DOUBLE_EQ(range.MaxX, c.expectMaxX) << (c.maxX ? c.maxX : "-");
        EXPECT_GT(range.MaxX, range.MinX);
        EXPECT_EQ(range.MinY, 0.0);
        EXPECT_EQ(range.MaxY, 1.0);
        EXPECT_EQ(range.LX, 0);
        EXPECT_EQ(range.LY, 1);
    }
}

TEST(GraphViewRangeTest, SavesOnlyWhatDiffersAndRoundTrips) {
    YXmlNode root;
    GraphViewRange whole;
    YXmlExchange save(root, YXmlExchange::kSave);
    whole.Exchange(save, YString("Zoom"));
    EXPECT_EQ(root.FindSubItem(YString("Zoom")), nullptr);

    GraphViewRange zoomed{0.125, 0.5, 0.0, 0.75, 1, 0};
    zoomed.Exchange(save, YString("Zoom"));
    YXmlNode* zoom = root.FindSubItem(YString("Zoom"));
    ASSERT_NE(zoom, nullptr);
    // MinY and LY equal their defaults and are left out; loading fills them in again.
    EXPECT_EQ(zoom->Attributes().Count(), 4);  // MinX, MaxX, MaxY, LX
    GraphViewRange back;
    YXmlExchange load(root, 0);
    back.Exchange(load, YString("Zoom"));
    EXPECT_EQ(back.MinX, 0.125);
    EXPECT_EQ(back.MaxX, 0.5);
    EXPECT_EQ(back.MinY, 0.0);
    EXPECT_EQ(back.MaxY, 0.75);
    EXPECT_EQ(back.LX, 1);
    EXPECT_EQ(back.LY, 0);
}

TEST(GraphViewRangeTest, TheGeneratorsZoomGoesThroughTheViewRange) {
    // Installs a process-wide hook that ExchangeViewZoom goes through; the test clears it at the
    // end so later tests don't inherit it.
    InstallViewZoomExchange();
    YXmlNode zoom;
    audio::ViewZoomRecord record;
    record.values[0] = 0.25;
    record.values[4] = 1;
    YXmlExchange save(zoom, YXmlExchange::kSave);
    audio::ExchangeViewZoom(save, record, YString("Zoom"));
    EXPECT_EQ(zoom.Attributes().Count(), 2);  // MinX and LX on the element handed over
    audio::ViewZoomRecord back;
    YXmlExchange load(zoom, 0);
    audio::ExchangeViewZoom(load, back, YString("Zoom"));
    EXPECT_EQ(back.values[0], 0.25);
    EXPECT_EQ(back.values[1], 1.0);
    EXPECT_EQ(back.values[4], 1.0);
    audio::SetViewZoomExchange(nullptr);
}

TEST_F(GraphEditorTest, ABoundViewReadsAndWritesTheOwnersRecord) {
    GraphViewRange owner{0.25, 0.75, 0.0, 0.5, 0, 0};
    editor->BindView(&owner);
    EXPECT_NEAR(editor->zoomerX->Position(), 0.25, 1e-12);
    // Measured from the top again: 1 - MaxY = 1 - 0.5 = 0.5.
    EXPECT_NEAR(editor->zoomerY->Position(), 0.5, 1e-12);
    Input(InputEvent::kWheel, 0.5, 0.25, 0, 120);
    EXPECT_LT(owner.MaxX - owner.MinX, 0.5);
    EXPECT_EQ(owner.MinX, editor->viewMinX.Get());
    // The editor outlives the local owner record, so it has to be unbound before the record goes
    // out of scope.
    editor->BindView(nullptr);
}

}  // namespace
}  // namespace veltrane::editors

namespace veltrane::editors {
namespace {

// The whole window through the headless back end: software drawing, then the presented image.
TEST_F(GraphEditorTest, PaintsItsGridIntoTheWindow) {
    editor->options = YGraphEditor::kZoomX | YGraphEditor::kZoomY | YGraphEditor::kVerticalGrid;
    editor->gridColor = 0xFF00FF00;
    // Recomputes the plot area for the reduced options before painting, since the expected columns
    // below are derived from plotRect.
    editor->UpdateGraphArea();
    window->Invalidate();
    Repaint(window);
    int32_t w = 0;
    int32_t h = 0;
    const std::vector<uint32_t> pixels = headless->Presented(window->Native()->handle, w, h);
    ASSERT_EQ(w, 400);
    const YPixelRect p = editor->plotRect;
    const int32_t width = p.right - p.left + 1;
    const int32_t y = (p.top + p.bottom) / 2;
    // The built-in grid: every fourth line in the main colour (opaque green).
    const int32_t count = 2 * (width / 60) * 4;
    for (int32_t i = 4; i < count; i += 4) {
        const int32_t x = i * width / count + p.left;
        EXPECT_EQ(pixels[static_cast<size_t>(y) * w + x] & 0x00FFFFFF, 0x00FF00u) << x;
    }
    // Between the lines the background shows.
    const int32_t between = (4 * width / count + 5 * width / count) / 2 + p.left;
    EXPECT_NE(pixels[static_cast<size_t>(y) * w + between] & 0x00FFFFFF, 0x00FF00u);

    // Input still reaches the painted editor.
    Input(InputEvent::kWheel, 0.5, 0.5, 0, 120);
    EXPECT_NEAR(editor->viewMaxX.Get() - editor->viewMinX.Get(), 0.8, 1e-12);
}

}  // namespace
}  // namespace veltrane::editors
