/*
 * Exercises a graph editor and the objects drawn on it: how values map to pixels, how waveforms
 * are coloured and rendered, what help text is collected, how a position mark is dragged and
 * labelled, and how layers live and die with the editor. A shared fixture puts one editor into a
 * 400 by 300 window and gives it a drawer that records its calls, so painting is checked by
 * reading back the recorded rectangles, texts and colours. Input tests either inject events into
 * the window or hand an event straight to the mark. View bounds are fractions of an object's
 * range, and they reach an object's mapping once OnViewChanged or UpdateGraphArea has run. Pixel
 * rectangles have inclusive edges, which is why widths are computed with an extra 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "audio/buffer/audio_sample.h"
#include "core/containers/hashed_name.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/graph_layer.h"
#include "editors/graph/graph_object.h"
#include "editors/graph/position_mark.h"
#include "editors/graph/value_graph.h"
#include "graphics/colour/colour.h"
#include "graphics/font/font_library.h"
#include "gui/window/gpu_settings.h"
#include "io/text/variant.h"
#include "tests/editors/graph/graph_test_drawer.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

// Style colour 1 is a pure grey of value 160.
class GreyStyle : public markuptest::TestStyle {
public:
    // Indexes other than 1 keep the base style's colours. The tests below rely on those too:
    // 0xFF303030 for index 0 and 0xFFC00000 for index 2.
    uint32_t GetStdColor(int32_t index, const YDrawerOwner* owner, uint8_t flags) override {
        return index == 1 ? 0xFFA0A0A0u : TestStyle::GetStdColor(index, owner, flags);
    }
};

class GraphObjectsTest : public widgettest::WidgetTest {
protected:
    // The editor sits at the window's origin, so the editor coordinates in plotRect can be used
    // unchanged as window coordinates when input is injected.
    GraphObjectsTest() {
        AcquireFontLibrary();
        window = MakeWindow(400, 300);
        editor = new YGraphEditor(window, "graph");
        editor->SetPosition(0, 0);
        editor->SetSize(400, 300);
        editor->Arrange();
        bitmap = std::make_unique<YBitmap>(YPixelSize{400, 300});
        style = std::make_unique<GreyStyle>();
        drawer = std::make_unique<RecordingDrawer>(*style, *bitmap);
    }
    // The drawer was built on the style and the bitmap, so it goes first. The font library is
    // released after both, matching its acquisition before anything else in the constructor.
    ~GraphObjectsTest() override {
        drawer.reset();
        style.reset();
        ReleaseFontLibrary();
    }
    // Assigns the four bounds and asks for no refresh itself. A test that reads a mapping or
    // renders afterwards calls OnViewChanged or UpdateGraphArea first.
    void SetView(double x0, double x1, double y0 = 0.0, double y1 = 1.0) {
        editor->viewMinX.Assign(x0);
        editor->viewMaxX.Assign(x1);
        editor->viewMinY.Assign(y0);
        editor->viewMaxY.Assign(y1);
    }
    std::unique_ptr<GreyStyle> style;
    YControl* window = nullptr;
    // A plain pointer that the destructor leaves alone, so a test may delete the editor itself and
    // set this to null.
    YGraphEditor* editor = nullptr;
    std::unique_ptr<YBitmap> bitmap;
    std::unique_ptr<RecordingDrawer> drawer;
};

// Reads the packed colour byte by byte in memory order. Saturation and value are written back
// where the caller passes a pointer for them.
uint8_t Hue(uint32_t colour, uint8_t* saturation = nullptr, uint8_t* value = nullptr) {
    uint8_t h = 0, s = 0, v = 0;
    RgbToHsv(reinterpret_cast<const uint8_t*>(&colour), h, s, v);
    if (saturation != nullptr) *saturation = s;
    if (value != nullptr) *value = v;
    return h;
}

// ---- the value-to-pixel mapping of layers ----

TEST_F(GraphObjectsTest, LayerMappingFollowsTheZoomWhereFlagged) {
    YGraphObject layer;
    layer.range = {0.0, 2.0, 0.0, 1.0};
    editor->AddGraph(layer, false);
    editor->plotRect = {10, 10, 110, 60};
    // A view of 0.25 to 0.75 over the range 0 to 2 shows the values 0.5 to 1.5 across pixels 10 to
    // 110. Pixel 60 is halfway, hence 1.0.
    SetView(0.25, 0.75);
    layer.OnViewChanged(*editor);
    EXPECT_DOUBLE_EQ(layer.mapping.XToPixel(0.5), 10.0);
    EXPECT_DOUBLE_EQ(layer.mapping.XToPixel(1.5), 110.0);
    EXPECT_DOUBLE_EQ(layer.mapping.PixelToX(60.0), 1.0);
    EXPECT_DOUBLE_EQ(layer.mapping.YToPixel(1.0), 10.0);  // values grow upwards
    // The reciprocal matches the whole range, 1 / 2, and not the visible span of 1.
    EXPECT_DOUBLE_EQ(layer.mapping.xReciprocal, 0.5);

    // With both flags clear the zoom is ignored: the view is still 0.25 to 0.75, yet the full
    // range 0 to 2 fills the plot. The cast is there because the bitwise operators promote to int.
    layer.flags &= static_cast<uint8_t>(~(YGraphObjectBase::kFollowZoomX | YGraphObjectBase::kFollowZoomY));
    layer.OnViewChanged(*editor);
    EXPECT_DOUBLE_EQ(layer.mapping.XToPixel(0.0), 10.0);
    EXPECT_DOUBLE_EQ(layer.mapping.XToPixel(2.0), 110.0);
}

TEST_F(GraphObjectsTest, LayerMappingOfAZeroSpanOrAOnePixelPlotGivesTheStart) {
    YGraphObject layer;
    editor->AddGraph(layer, false);
    struct Row {
        GraphRange range;
        YPixelRect plot;
    };
    // The first row has no value span and the second no pixel span, as left equals right and top
    // equals bottom. Either one would be a zero divisor in one direction of the mapping, so pixels
    // must fall back to the range start, 3.0, and the other results must stay finite.
    const Row rows[] = {{{3.0, 3.0, 3.0, 3.0}, {10, 10, 110, 60}}, {{3.0, 5.0, 3.0, 5.0}, {10, 10, 10, 10}}};
    for (const Row& row : rows) {
        layer.range = row.range;
        editor->plotRect = row.plot;
        SetView(0.0, 1.0);
        layer.OnViewChanged(*editor);
        EXPECT_EQ(layer.mapping.PixelToX(50.0), 3.0);
        EXPECT_EQ(layer.mapping.PixelToY(50.0), 3.0);
        EXPECT_TRUE(std::isfinite(layer.mapping.XToPixel(4.0)));
        EXPECT_TRUE(std::isfinite(layer.mapping.xReciprocal));
    }
}

TEST_F(GraphObjectsTest, WaveformLayerTextsComeFromTheEditorsFormatter) {
    YWaveformGraph layer;
    // Before AddGraph the layer has no editor to format with, and the text is empty instead of the
    // call failing.
    EXPECT_TRUE(layer.FormatValue(0.5).IsEmpty());
    editor->AddGraph(layer, false);
    EXPECT_EQ(layer.FormatValue(0.5), editor->FormatXValue(0.5));
    EXPECT_FALSE(layer.FormatValue(0.5).IsEmpty());
    EXPECT_EQ(layer.AxisToValue(layer.ValueToAxis(0.3)), 0.3);
}

// ---- the value graph ----

TEST_F(GraphObjectsTest, ValueGraphHuesFromTheStyleOrTheOwnColour) {
    YValueGraph graph;
    EXPECT_FLOAT_EQ(graph.opacity, 0.75f);
    uint32_t a = 0, b = 0;
    // The grey style colour supplies just the brightness: both results keep value 160 at full
    // saturation, the first at hue 0 and the second 96 steps further on.
    graph.WaveformColours(*drawer, a, b);
    uint8_t s = 0, v = 0;
    EXPECT_EQ(a, 0xFFA00000u);           // red at value 160
    EXPECT_NEAR(Hue(b, &s, &v), 96, 1);  // 8-bit HSV round trips may land one step off
    EXPECT_EQ(s, 255);
    EXPECT_EQ(v, 160);
    EXPECT_EQ(b >> 24, 0xFFu);

    graph.colourIndex = 0;  // 0xFF303030: the value is raised to 64
    graph.WaveformColours(*drawer, a, b);
    Hue(a, &s, &v);
    EXPECT_EQ(v, 64);

    // The own colour wins over the style colour chosen by colourIndex. Its alpha 0x80 is replaced
    // by 0xFF, and the second hue now lies 40 steps after the first instead of 96.
    graph.ownColour = 0x803060C0u;
    graph.WaveformColours(*drawer, a, b);
    EXPECT_EQ(a, 0xFF3060C0u);
    EXPECT_NEAR(Hue(b), Hue(a) + 40, 1);
}

TEST_F(GraphObjectsTest, ValueGraphLengthText) {
    YValueGraph graph;
    audio::AudioSample sample;
    graph.sample = &sample;
    struct Row {
        int32_t frames;
        double rate;
        const char* text;
    };
    // The text is frames divided by rate, in seconds, rounded to three decimals: 100000 / 44100 is
    // 2.2676 and gives 2.268, while 1 / 48000 is about 0.00002 and gives 0.000. A rate of zero or
    // below has no length, so the text is empty.
    const Row rows[] = {{96000, 48000.0, "2.000"},  {1, 48000.0, "0.000"}, {48, 48000.0, "0.001"},
                        {100000, 44100.0, "2.268"}, {10, 0.0, ""},         {10, -1.0, ""}};
    for (const Row& row : rows) {
        // Create gets a rate of 1.0 where the row's rate is not positive. SetSampleRate then puts
        // the row's real rate in place, so LengthText is what meets it.
        sample.Create(1, row.rate > 0 ? row.rate : 1.0, row.frames, true);
        sample.SetSampleRate(row.rate);
        EXPECT_EQ(ToNative(graph.LengthText()), row.text) << row.frames << " " << row.rate;
    }
}

TEST_F(GraphObjectsTest, ValueGraphPaintsItsLengthInItsOwnColourOpaque) {
    YValueGraph graph;
    audio::AudioSample sample;
    sample.Create(1, 48000.0, 96000, true);
    graph.sample = &sample;
    graph.options |= YValueGraph::kShowLength;
    graph.colourIndex = 2;
    editor->AddGraph(graph, false);
    graph.Paint(*drawer);
    ASSERT_EQ(drawer->texts.size(), 1u);
    EXPECT_EQ(drawer->texts[0].text, "2.000");
    EXPECT_EQ(drawer->texts[0].flags, 2);
    EXPECT_EQ(drawer->texts[0].rect, editor->plotRect);
    // Style colour 2 arrives with full alpha although a value graph starts out with an opacity of
    // 0.75, so the opacity does not dim the text.
    EXPECT_EQ(drawer->texts[0].colour, 0xFFC00000u);
    EXPECT_EQ(graph.bitmap.Size(), (YPixelSize{editor->plotRect.right - editor->plotRect.left + 1,
                                               editor->plotRect.bottom - editor->plotRect.top + 1}));

    drawer->texts.clear();
    // Without a usable rate LengthText is empty, and Paint then issues no text call at all, not
    // even one with an empty string.
    sample.SetSampleRate(0.0);
    graph.Paint(*drawer);
    EXPECT_TRUE(drawer->texts.empty());
}

TEST_F(GraphObjectsTest, ValueGraphRendersTheVisibleFramesAtThePlotSize) {
    YValueGraph graph;
    audio::AudioSample sample;
    sample.Create(2, 48000.0, 1000, true);
    graph.sample = &sample;
    graph.options |= YValueGraph::kSpectrogram;
    editor->AddGraph(graph, false);
    // A quarter to a half of 1000 frames is 250 to 500. Render must also clear kDirty, or each
    // later call would do the work again.
    SetView(0.25, 0.5);
    editor->UpdateGraphArea();
    graph.Render(*drawer);
    EXPECT_EQ(graph.spectrogram.firstFrame, 250);
    EXPECT_EQ(graph.spectrogram.lastFrame, 500);
    EXPECT_EQ(graph.options & YValueGraph::kDirty, 0);

    SetView(0.5, 1.0);
    editor->UpdateGraphArea();  // a view change sets Dirty
    graph.Render(*drawer);
    EXPECT_EQ(graph.spectrogram.firstFrame, 500);
    // The view ends at 1.0, which would be frame 1000. The last valid index is 999, so the end is
    // clamped.
    EXPECT_EQ(graph.spectrogram.lastFrame, 999);

    // A new plot size renders again even with Dirty clear.
    graph.options &= static_cast<uint8_t>(~YValueGraph::kSpectrogram);
    // Only the rectangle changes here, so Render has to notice by itself that the bitmap no longer
    // fits the plot.
    editor->plotRect.right -= 20;
    graph.Render(*drawer);
    EXPECT_EQ(graph.bitmap.Width(), editor->plotRect.right - editor->plotRect.left + 1);

    // A channel the sample lacks leaves the bitmap empty; so does a missing sample.
    graph.channel = 2;
    // Channels count from 0, so 2 is the first one a two-channel sample lacks. The flag is set by
    // hand because assigning the channel field does not mark the graph.
    graph.options |= YValueGraph::kDirty;
    graph.Render(*drawer);
    EXPECT_EQ(graph.bitmap.Width(), 0);
    graph.channel = 1;
    graph.options |= YValueGraph::kDirty;
    graph.Render(*drawer);
    EXPECT_GT(graph.bitmap.Width(), 0);
    // Here kDirty is not set again: the missing sample alone must be enough to drop the old
    // bitmap.
    graph.sample = nullptr;
    graph.Render(*drawer);
    EXPECT_EQ(graph.bitmap.Width(), 0);
}

// ---- help ----

class HelpGraph : public YGraphObjectBase {
public:
    // The title and text are kept as bare pointers, so they must outlive the object. The tests
    // pass string literals, which do.
    HelpGraph(const char* title, const char* text, std::initializer_list<const char*> items)
        : title_(title), text_(text), items_(items) {}
    // An empty title leaves the controlname attribute out altogether, which is how an untitled
    // section is made. Each item becomes a child node of its own, in the order given.
    void GetHelp(YXmlNode& node) override {
        YVariant v;
        if (*title_ != 0) {
            v.SetText(YString(title_));
            node.SetAttribute(YHashedName::FromLiteral("controlname"), v);
        }
        v.SetText(YString(text_));
        node.SetAttribute(YHashedName::FromLiteral("control"), v);
        for (const char* item : items_) node.AddChild(YString("controlitem"))->Value().SetText(YString(item));
    }

private:
    const char* title_;
    const char* text_;
    std::vector<const char*> items_;
};

// Collects the items in document order and skips children with other names.
std::vector<std::string> Items(YXmlNode& node) {
    std::vector<std::string> out;
    for (YXmlNode* item = node.FirstChild(); item != nullptr; item = item->NextSibling()) {
        if (item->Name() == YString("controlitem")) out.push_back(ToNative(item->Value().ToString()));
    }
    return out;
}

// The fallback is an empty string, so a missing attribute and an empty one look the same to the
// caller.
std::string Attribute(YXmlNode& node, const char* name) {
    YString text;
    node.GetAttributeText(text, YHashedName::FromLiteral(name), YString());
    return ToNative(text);
}

TEST_F(GraphObjectsTest, HelpItemsFollowTheZoomOptions) {
    struct Row {
        bool zoomX, zoomY;
        size_t items;
    };
    // One zoom direction is enough for the text about the zoomers, but the wheel and the two drag
    // items appear only when both directions are on.
    for (const Row& row : {Row{true, true, 4}, Row{true, false, 1}, Row{false, true, 1}, Row{false, false, 0}}) {
        editor->SetOption(YGraphEditor::kZoomX, row.zoomX);
        editor->SetOption(YGraphEditor::kZoomY, row.zoomY);
        YXmlNode node(YString("help"));
        editor->GetHelp(node);
        EXPECT_EQ(Attribute(node, "controlname"), "Graph editor");
        EXPECT_EQ(Attribute(node, "control"), "Graph editor will show and edit one or more graphs.");
        const std::vector<std::string> items = Items(node);
        ASSERT_EQ(items.size(), row.items);
        if (row.items > 0) {
            // Calling rfind with position 0 can match at the very start only, so a result of 0
            // means the item begins with this text.
            EXPECT_EQ(items[0].rfind("<control>Zoomers</control> below", 0), 0u);
        }
        if (row.items == 4) {
            EXPECT_EQ(items[1].rfind("<control>Mouse wheel</control> zooms in or out.", 0), 0u);
            EXPECT_EQ(items[1].find("numbers 0 to 9"), std::string::npos);  // no such keys
            EXPECT_EQ(items[2].rfind("<control>Drag a rectangle", 0), 0u);
            EXPECT_EQ(items[3].rfind("<control>Drag using the left mouse button while holding Alt and Ctrl", 0), 0u);
        }
        // No owner text was set and no object was added, so there is nothing to fill the info text
        // with.
        EXPECT_TRUE(Attribute(node, "info").empty());
    }
}

TEST_F(GraphObjectsTest, HelpSectionsOfVisibleObjectsFollowTheOwnersText) {
    HelpGraph titled("Envelope", "Shows the curve.", {"Drag points.", "Double click adds."});
    HelpGraph untitled("", "A layer.", {"One item."});
    HelpGraph hidden("Hidden", "Not shown.", {"x"});
    hidden.flags &= static_cast<uint8_t>(~YGraphObjectBase::kVisible);
    // Sections come out in the order of adding, with the invisible object skipped. A title becomes
    // a header, and the untitled object's text follows the previous list directly.
    editor->AddGraph(titled, false);
    editor->AddGraph(hidden, false);
    editor->AddGraph(untitled, false);
    editor->SetHelp(YString("Owner text."));
    YXmlNode node(YString("help"));
    editor->GetHelp(node);
    EXPECT_EQ(Attribute(node, "info"),
              "Owner text.<header1>Envelope</header1>Shows the curve.<li>Drag points.</li><li>Double click "
              "adds.</li>A layer.<li>One item.</li>");
}

// ---- the position mark ----

class PositionMarkTest : public GraphObjectsTest {
protected:
    // The mark does not hold its value but points at the fixture's own, so a test reads the
    // outcome of a drag straight from position. UpdateGraphArea gives the mark its mapping before
    // LineX is asked for.
    PositionMarkTest() {
        mark.position = &position;
        mark.colourIndex = 2;
        mark.Changed.Connect(&counter, &Counter::On);
        editor->AddGraph(mark, true);
        editor->UpdateGraphArea();
    }
    struct Counter : YEventReceiver {
        void On(YEventArgs24&) { ++count; }
        int32_t count = 0;
    };
    int32_t LineX() const { return static_cast<int32_t>(mark.LineX()); }
    int32_t MidY() const { return (editor->plotRect.top + editor->plotRect.bottom) / 2; }
    void Press(int32_t x, uint8_t mods = 0) { Inject(window, InputEvent::kLeftDown, x, MidY(), 0, mods); }
    void Move(int32_t x, uint8_t mods = 0) { Inject(window, InputEvent::kMove, x, MidY(), 0, mods); }
    void Release(int32_t x) { Inject(window, InputEvent::kLeftUp, x, MidY()); }
    // The distance between the edge pixels, so without the extra 1: position 0 lies on the left
    // edge and 1 on the right edge.
    double Width() const { return editor->plotRect.right - editor->plotRect.left; }
    // The position of a drag by d pixels from a grab at the line (the offset rounds the line).
    double DraggedBy(int32_t d) const {
        // With left 10 and width 101 the line at 60.5 rounds to 61, so a drag by 30 gives 81 /
        // 101, about 0.802.
        return (std::lround(0.5 * Width() + editor->plotRect.left) + d - editor->plotRect.left) / Width();
    }

    double position = 0.5;
    Counter counter;
    // Declared last and so destroyed first, while the position it points to and the connected
    // counter still exist.
    YPositionMark mark;
};

TEST_F(PositionMarkTest, GrabDistanceIsEightPixelsScaledByTheWindow) {
    EXPECT_FLOAT_EQ(mark.opacity, 0.9f);
    const int32_t x = LineX();
    // The limit is exclusive: 7 pixels away still grabs, 8 does not. At a window scale of 1.5 the
    // limit grows to 12, so 11 grabs and 12 does not.
    EXPECT_TRUE(mark.Grabs({x + 7, MidY()}));
    EXPECT_TRUE(mark.Grabs({x - 7, MidY()}));
    EXPECT_FALSE(mark.Grabs({x + 8, MidY()}));
    EXPECT_EQ(mark.GetCursor(x + 7, MidY()), YPositionMark::kCursorLeftRight);
    EXPECT_EQ(mark.GetCursor(x + 8, MidY()), -1);
    // Asked through the editor, the same point gives the mark's cursor, so the editor passes the
    // question on to its objects.
    EXPECT_EQ(editor->HitTestFrame({x + 2, MidY()}), YPositionMark::kCursorLeftRight);

    headless->SetWindowScale(window->Native()->handle, 1.5);
    EXPECT_TRUE(mark.Grabs({x + 11, MidY()}));
    EXPECT_FALSE(mark.Grabs({x + 12, MidY()}));
}

TEST_F(PositionMarkTest, DraggingMovesThePositionAndClampsToTheRange) {
    const int32_t x = LineX();
    Press(x + 5);  // grabbed off the line: the line keeps its offset to the pointer
    EXPECT_EQ(mark.dragPointer, 0);
    EXPECT_EQ(counter.count, 0);
    Move(x + 5 + 30);
    EXPECT_NEAR(position, DraggedBy(30), 1e-9);
    EXPECT_EQ(counter.count, 1);
    Move(x + 5 + 30);  // no change, still raised
    EXPECT_EQ(counter.count, 2);
    // Far beyond either edge the position stops at exactly 1.0 or 0.0, with no rounding error left
    // over.
    Move(editor->plotRect.right + 200);
    EXPECT_EQ(position, 1.0);
    Move(editor->plotRect.left - 200);
    EXPECT_EQ(position, 0.0);
    Release(0);
    EXPECT_EQ(mark.dragPointer, -1);
    // Four moves gave four events. Neither the press nor the release raises Changed.
    EXPECT_EQ(counter.count, 4);
    Move(editor->plotRect.right);  // no longer dragged
    EXPECT_EQ(position, 0.0);
    EXPECT_EQ(counter.count, 4);
}

TEST_F(PositionMarkTest, CtrlMovesByAFiftiethPerHundredPixelsAndHoldsThePointer) {
    const int32_t x = LineX();
    Press(x);
    Move(x + 100, InputEvent::kCtrl);
    // Ctrl moves by 0.02 per 100 pixels, whatever the plot width: 0.5 + 0.02 is 0.52.
    EXPECT_NEAR(position, 0.52, 1e-12);
    EXPECT_EQ(mark.dragReference.x, x);  // the pointer was put back
    // Since the pointer was put back to the grab point, the same coordinate counts as another 100
    // pixels and adds 0.02 again. Measured from the last event it would add nothing.
    Move(x + 100, InputEvent::kCtrl);
    EXPECT_NEAR(position, 0.54, 1e-12);
    // 100000 pixels to the left would be a step of -20, which the clamp turns into 0.0.
    Move(x - 100000, InputEvent::kCtrl);
    EXPECT_EQ(position, 0.0);
    // Without Ctrl the drag goes on from the pointer plus the grab offset.
    Move(x + 10);
    // The result is measured from the original grab and not from the 0.0 that the Ctrl moves left
    // behind.
    EXPECT_NEAR(position, DraggedBy(10), 1e-9);
}

TEST_F(PositionMarkTest, AnotherPointersReleaseLeavesTheDrag) {
    Press(LineX());
    InputEvent touchUp;
    touchUp.kind = InputEvent::kLeftUp;
    touchUp.pointer = 2;
    // The drag belongs to pointer 0, so a release by pointer 2 is reported as not handled and
    // changes nothing. The matching release returns 1 and ends the drag.
    EXPECT_EQ(mark.OnMouseEvent(touchUp), 0);
    EXPECT_EQ(mark.dragPointer, 0);
    EXPECT_EQ(mark.GetCursor(0, 0), YPositionMark::kCursorLeftRight);  // dragging: anywhere
    touchUp.pointer = 0;
    EXPECT_EQ(mark.OnMouseEvent(touchUp), 1);
    EXPECT_EQ(mark.dragPointer, -1);
}

TEST_F(PositionMarkTest, WithoutAPositionTheMarkIsInert) {
    // A null position is a permitted state: the mark refuses the press, offers no cursor and draws
    // nothing.
    mark.position = nullptr;
    InputEvent press;
    press.kind = InputEvent::kLeftDown;
    EXPECT_EQ(mark.OnMouseEvent(press), 0);
    EXPECT_EQ(mark.GetCursor(0, 0), -1);
    mark.Paint(*drawer);
    EXPECT_TRUE(drawer->calls.empty());
    EXPECT_TRUE(drawer->texts.empty());
}

TEST_F(PositionMarkTest, LabelBoxPlacementAndTextByLuma) {
    // Without a label text: no box, only the line grabs.
    mark.Paint(*drawer);
    // With inclusive edges a right edge of -1 against a left of 0 makes an empty box, which no
    // point can hit.
    EXPECT_EQ(mark.labelBox, (YPixelRect{0, 0, -1, -1}));
    EXPECT_TRUE(drawer->texts.empty());

    mark.name = YString("Start");
    // Side 1 starts the box at the line, 255 ends it there, and 0 centres it on the line.
    // labelPosition runs from 0 at the top of the anchor to 1 at the bottom.
    mark.labelSide = 1;
    const YPixelRect anchor{100, 0, 100, 99};
    mark.labelPosition = 0.5;
    mark.PaintLabel(*drawer, anchor, 0xFFC8C8C8);  // light grey: black text
    ASSERT_EQ(drawer->texts.size(), 1u);
    EXPECT_EQ(drawer->texts[0].colour, 0xFF000000u);
    EXPECT_EQ(drawer->texts[0].flags, 0x19);
    const YPixelRect box = mark.labelBox;
    EXPECT_EQ(box.left, 100);
    // The bottom edge is inclusive, so 1 is added before halving to get the true middle, half of
    // the 100 pixel anchor.
    EXPECT_NEAR((box.top + box.bottom + 1) / 2.0, 50.0, 1.0);
    const std::vector<markuptest::ShapeCall> fills = drawer->Fills();
    ASSERT_EQ(fills.size(), 1u);
    // The filled background is 2 pixels wider on each side and 1 pixel taller above and below than
    // labelBox, which is the area kept for hits.
    EXPECT_EQ(fills[0].rect, (YPixelRect{box.left - 2, box.top - 1, box.right + 2, box.bottom + 1}));

    mark.labelPosition = 0.0;
    mark.labelSide = 255;
    mark.PaintLabel(*drawer, anchor, 0x80000080);  // dark blue: white text, same alpha
    EXPECT_EQ(drawer->texts[1].colour, 0x80FFFFFFu);
    // At the ends the box stays inside the anchor instead of being centred on its end point: its
    // top is 0 here and its bottom is 99 for position 1.
    EXPECT_EQ(mark.labelBox.right, 100);
    EXPECT_EQ(mark.labelBox.top, 0);
    mark.labelPosition = 1.0;
    mark.labelSide = 0;
    mark.PaintLabel(*drawer, anchor, 0xFF000080);
    EXPECT_EQ(mark.labelBox.bottom, 99);
    // Left plus right is twice the centre, so 200 for a line at 100. An even box width cannot be
    // centred exactly, hence the tolerance of 1.
    EXPECT_LE(std::abs((mark.labelBox.left + mark.labelBox.right) - 200), 1);
}

TEST_F(PositionMarkTest, APressOnTheLabelGrabsWithoutMovingTheLine) {
    mark.name = YString("Start");
    mark.labelSide = 1;
    // Painting is what sets labelBox, so it has to come before the press.
    mark.Paint(*drawer);
    // Makes sure that the press, 1 pixel inside the right edge, is at least 10 pixels from the
    // line. That is beyond the grab distance of 8, so only the label can have caught it.
    ASSERT_GT(mark.labelBox.right - LineX(), 10);
    const int32_t x = mark.labelBox.right - 1;
    Inject(window, InputEvent::kLeftDown, x, mark.labelBox.top + 1);
    EXPECT_EQ(mark.dragPointer, 0);
    EXPECT_EQ(position, 0.5);
    Inject(window, InputEvent::kMove, x + 20, mark.labelBox.top + 1);
    EXPECT_NEAR(position, DraggedBy(20), 1e-9);
}

TEST_F(PositionMarkTest, ReadoutWhileDragging) {
    Press(LineX());
    editor->Paint(*drawer);
    // The readout is refreshed during Paint, so the editor has to be painted after the press and
    // again after the release before infoText is read.
    EXPECT_EQ(editor->infoText, editor->FormatXValue(0.5));
    Release(LineX());
    editor->Paint(*drawer);
    EXPECT_TRUE(editor->infoText.IsEmpty());
}

// ---- editors in step, layers and teardown ----

TEST_F(GraphObjectsTest, TwoEditorsInStepThroughTheViewChange) {
    auto* second = new YGraphEditor(window, "second");
    second->SetSize(200, 100);
    second->Arrange();
    GraphViewRange shared;
    editor->BindView(&shared);
    second->BindView(&shared);
    // Sharing the range hands the second editor the new numbers, but its zoomers and layers follow
    // only once UpdateGraphArea runs. The first editor's change event triggers that here.
    struct Follower : YEventReceiver {
        void On(YEventArgs24&) { other->UpdateGraphArea(); }
        YGraphEditor* other = nullptr;
    } follower;
    follower.other = second;
    editor->ViewChangeEvent.Connect(&follower, &Follower::On);
    YGraphObject layer;
    second->AddGraph(layer, true);

    Inject(window, InputEvent::kWheel, (editor->plotRect.left + editor->plotRect.right) / 2,
           (editor->plotRect.top + editor->plotRect.bottom) / 2, 0, 0, 120);
    EXPECT_LT(shared.MaxX - shared.MinX, 1.0);
    EXPECT_EQ(second->viewMinX.Get(), shared.MinX);
    EXPECT_NEAR(second->zoomerX->Position(), shared.MinX, 1e-12);
    EXPECT_NEAR(second->zoomerX->PageSize(), shared.MaxX - shared.MinX, 1e-12);
    // The layer's mapping was refreshed too: the ends of the shared view fall on the edges of the
    // second plot. View fractions can serve as values because the layer's range is 0 to 1.
    EXPECT_NEAR(layer.mapping.XToPixel(shared.MinX), second->plotRect.left, 1e-9);
    EXPECT_NEAR(layer.mapping.XToPixel(shared.MaxX), second->plotRect.right, 1e-9);
    // The shared range is a local of this test while the editors live on after it, so both are
    // unbound before it goes out of scope.
    editor->BindView(nullptr);
    second->BindView(nullptr);
}

TEST_F(GraphObjectsTest, LayersAndObjectsOutliveOrPrecedeTheirEditor) {
    GpuSettings& gpu = GlobalGuiSettings();
    // The setting is global to the process, so the old value is kept and put back for the tests
    // that follow.
    const int32_t was = gpu.enable.load();
    gpu.enable = 0;
    double at = 0.25;
    {
        YPositionMark early;
        early.position = &at;
        early.flags |= YGraphObjectBase::kWantsLayer;
        editor->AddGraph(early, true);
        ASSERT_TRUE(early.layerControl);
        EXPECT_EQ(early.layerControl->Parent(), editor);
        editor->UpdateGraphArea();
        EXPECT_EQ(early.layerControl->ParentOffset(), (YPixelPoint{editor->layerRect.left, editor->layerRect.top}));
        // A layered object is painted by its layer, not by the editor.
        editor->Paint(*drawer);
        EXPECT_EQ(early.labelBox, (YPixelRect{0, 0, -1, -1}));
    }
    // Leaving the scope destroyed the mark first: it took itself off the editor's list and its
    // layer control out of the children.
    EXPECT_EQ(editor->graphs.Count(), 0);
    EXPECT_EQ(editor->Children().size(), 2u);  // the zoomers only

    auto late = std::make_unique<YPositionMark>();
    late->position = &at;
    late->flags |= YGraphObjectBase::kWantsLayer;
    editor->AddGraph(*late, true);
    gpu.enable = was;
    // Now the opposite order: the editor goes first and must clear the mark's pointers to itself
    // and to the layer. Painting, input and the final destruction of the mark then have to work
    // without an editor.
    delete editor;
    editor = nullptr;
    EXPECT_EQ(late->graphEditor, nullptr);
    EXPECT_FALSE(late->layerControl);
    late->Paint(*drawer);
    InputEvent press;
    EXPECT_EQ(late->OnMouseEvent(press), 0);
    late.reset();
}

// Fills one pixel at the plot's top-left corner, in the editor's coordinates.
class CornerGraph : public YGraphObjectBase {
public:
    // Edges are inclusive, so equal corners make a rectangle of exactly one pixel. The cast holds
    // because this graph is added to a YGraphEditor.
    void Paint(YDrawer& drawer) override {
        const YPixelRect& plot = static_cast<YGraphEditor*>(graphEditor)->plotRect;
        YPixelRect corner{plot.left, plot.top, plot.left, plot.top};
        drawer.FillRectangle(corner, drawer.GetStdColor(2), BlendMode::AlphaBlend);
    }
};

TEST_F(GraphObjectsTest, ALayerPaintsItsObjectInTheEditorsCoordinates) {
    GpuSettings& gpu = GlobalGuiSettings();
    const int32_t was = gpu.enable.load();
    gpu.enable = 0;
    CornerGraph graph;
    graph.flags |= YGraphObjectBase::kWantsLayer;
    editor->AddGraph(graph, false);
    gpu.enable = was;
    ASSERT_TRUE(graph.layerControl);
    editor->Paint(*drawer);
    // The editor's own Paint must skip the layered graph, so the graph's red may not be the last
    // fill recorded yet.
    EXPECT_TRUE(drawer->Fills().empty() || drawer->Fills().back().colour != 0xFFC00000u);
    // The object still draws in editor coordinates and the layer shifts them by its own origin.
    // With a plot left of 40 and a layer left of 30, the pixel lands at 10.
    graph.layerControl->Paint(*drawer);
    const YPixelRect& plot = editor->plotRect;
    const YPixelRect& layer = editor->layerRect;
    ASSERT_FALSE(drawer->Fills().empty());
    EXPECT_EQ(drawer->Fills().back().colour, 0xFFC00000u);  // the style asked through the layer's drawer
    EXPECT_EQ(drawer->Fills().back().rect,
              (YPixelRect{plot.left - layer.left, plot.top - layer.top, plot.left - layer.left, plot.top - layer.top}));
    // Input and cursor questions over the layer go to the editor.
    EXPECT_EQ(graph.layerControl->HitTestFrame({0, plot.bottom - layer.top + 5}),
              editor->HitTestFrame({layer.left, plot.bottom + 5}));
}

}  // namespace
}  // namespace veltrane::editors
