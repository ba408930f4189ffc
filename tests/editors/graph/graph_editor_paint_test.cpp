#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/graph/graph_axis.h"
#include "editors/graph/graph_editor.h"
#include "graphics/font/font_library.h"
#include "tests/editors/graph/graph_test_drawer.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using markuptest::ShapeCall;

// An object that publishes an info text while it paints.
class InfoGraph : public YGraphObjectBase {
public:
    void Paint(YDrawer&) override {
        auto* editor = static_cast<YGraphEditor*>(graphEditor);
        editor->SetInfoText(YString("x"), 0xFF102030);
        editor->infoPos = at;
    }
    YPixelPoint at;
};

class GraphPaintTest : public widgettest::WidgetTest {
protected:
    GraphPaintTest() {
        AcquireFontLibrary();
        window = MakeWindow(400, 200);
        editor = new YGraphEditor(window, "graph");
        editor->SetSize(400, 200);
        editor->Arrange();
        bitmap = std::make_unique<YBitmap>(YPixelSize{400, 200});
        bitmap->Fill(0xFF000000);
        style = std::make_unique<markuptest::TestStyle>();
        drawer = std::make_unique<RecordingDrawer>(*style, *bitmap);
    }
    ~GraphPaintTest() override {
        drawer.reset();
        style.reset();  // its fonts go before the font library
        ReleaseFontLibrary();
    }
    // A plot 301 pixels wide at x 10..310, y 10..100; the client reaches down to 120.
    void Plot301() { editor->plotRect = {10, 10, 310, 100}; }

    std::unique_ptr<markuptest::TestStyle> style;  // metrics 10 + index: grid alphas 48 and 49, label alpha 50
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    std::unique_ptr<YBitmap> bitmap;
    std::unique_ptr<RecordingDrawer> drawer;
};

TEST(ContrastColorTest, Rows) {
    struct Row {
        uint32_t in, out;
    };
    const Row rows[] = {{0x80202040, 0x807F7FFF},
                        {0xFFC86432, 0xFF000000},
                        {0x40000000, 0x40FFFFFF},
                        {0xFF7F0000, 0xFFFF0000},
                        {0xFF808080, 0xFF000000}};
    for (const Row& row : rows) EXPECT_EQ(ContrastColor(row.in), row.out) << std::hex << row.in;
}

TEST_F(GraphPaintTest, BuiltInLabelsAndGridOfA301PixelPlot) {
    Plot301();
    editor->SetOption(YGraphEditor::kShowYLabels, false);
    editor->SetOption(YGraphEditor::kHorizontalGrid, false);
    editor->SetOption(YGraphEditor::kAxisLines, false);
    editor->Paint(*drawer);

    // Labels at both ends and four centred ones at 301 * i / 5.
    const int32_t bottom = editor->ClientRect().bottom;
    ASSERT_EQ(drawer->texts.size(), 6u);
    EXPECT_EQ(drawer->texts[0].text, "0.00%");
    EXPECT_EQ(drawer->texts[0].flags, 0x18);
    EXPECT_EQ(drawer->texts[0].rect, (YPixelRect{10, 101, 310, bottom}));
    EXPECT_EQ(drawer->texts[1].text, "100.0%");
    EXPECT_EQ(drawer->texts[1].flags, 0x1A);
    const int32_t centres[] = {70, 130, 190, 250};
    const char* const values[] = {"20.0%", "40.0%", "60.0%", "80.0%"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drawer->texts[2 + i].rect, (YPixelRect{centres[i] - 60, 101, centres[i] + 60, bottom}));
        EXPECT_EQ(drawer->texts[2 + i].flags, 0x19);
        EXPECT_EQ(drawer->texts[2 + i].text, values[i]);
        EXPECT_EQ(drawer->texts[2 + i].colour, 0x32A0A0A0u);  // style colour 1 at alpha 50
    }
    // 39 vertical lines (2 x 5 x 4 = 40 steps), every fourth in the main colour; not recorded.
    const std::vector<ShapeCall> fills = drawer->Fills();
    ASSERT_EQ(fills.size(), 39u);
    for (int32_t i = 1; i <= 39; ++i) {
        const ShapeCall& line = fills[static_cast<size_t>(i - 1)];
        const int32_t x = i * 301 / 40 + 10;
        EXPECT_EQ(line.rect, (YPixelRect{x, 10, x, 100}));
        EXPECT_EQ(line.colour, i % 4 == 0 ? 0x30000000u : 0x31000000u) << i;  // black: contrast of a light grey
    }
    EXPECT_TRUE(editor->xGrid.empty());
}

TEST_F(GraphPaintTest, LeftLabelsFollowTheZoomOrShowTheWholeRange) {
    Plot301();
    editor->SetOption(YGraphEditor::kShowXLabels, false);
    editor->rangeMinY = 0;
    editor->rangeMaxY = 2;
    editor->viewMinY.Set(0.5);
    editor->Paint(*drawer);
    ASSERT_GE(drawer->texts.size(), 2u);
    EXPECT_EQ(drawer->texts[0].text, "100.0%");  // 0 + 2 x 0.5
    EXPECT_EQ(drawer->texts[0].flags, 0x16);
    EXPECT_EQ(drawer->texts[1].text, "200.0%");
    EXPECT_EQ(drawer->texts[1].flags, 0x12);

    drawer->texts.clear();
    editor->SetOption(YGraphEditor::kYLabelsFollowZoom, false);
    editor->Paint(*drawer);
    EXPECT_EQ(drawer->texts[0].text, "0.00%");

    drawer->texts.clear();
    editor->SetOption(YGraphEditor::kShowYLabels, false);
    editor->Paint(*drawer);
    EXPECT_TRUE(drawer->texts.empty());
}

TEST_F(GraphPaintTest, AxisMarksGiveGridLinesAndSnapPositions) {
    Plot301();
    editor->SetOption(YGraphEditor::kHorizontalGrid, false);
    editor->SetOption(YGraphEditor::kShowYLabels, false);
    GraphAxis axis;
    axis.AddMark(0.0, YCaptionRef(YString("a"), 24));
    axis.AddMark(0.5, YCaptionRef(YString("b"), 24));
    axis.AddMark(1.0, YCaptionRef(YString("c"), 24));
    editor->XAxis = &axis;
    editor->gridColor = 0xFF00FF00;
    editor->Paint(*drawer);
    // With axis lines, no grid line at the first and last mark; sub-division lines next to them.
    std::vector<int32_t> main;
    std::vector<int32_t> sub;
    for (const ShapeCall& fill : drawer->Fills()) {
        if (fill.rect.left != fill.rect.right || fill.rect.top != 10) continue;  // vertical lines only
        if (fill.colour == 0xFF00FF00) main.push_back(fill.rect.left);
        else if (fill.colour == 0x8000FF00) sub.push_back(fill.rect.left);
    }
    EXPECT_EQ(main, std::vector<int32_t>{160});
    EXPECT_EQ(sub, (std::vector<int32_t>{47, 85, 122, 197, 235, 272}));
    EXPECT_EQ(editor->xGrid, (std::vector<double>{0.5, 0.125, 0.25, 0.375, 0.625, 0.75, 0.875}));
    EXPECT_EQ(editor->SnapX(0.3), 0.25);

    // An axis with nothing to show leaves the built-in labels and grid, and no snap positions.
    GraphAxis empty;
    editor->XAxis = &empty;
    drawer->calls.clear();
    editor->Paint(*drawer);
    EXPECT_TRUE(editor->xGrid.empty());
    EXPECT_EQ(editor->SnapX(0.3), 0.3);
}

TEST_F(GraphPaintTest, InfoBoxStaysInsideThePlot) {
    Plot301();
    InfoGraph graph;
    graph.at = {308, 99};  // near the bottom-right corner
    editor->AddGraph(graph, false);
    editor->Paint(*drawer);
    const ShapeCall* outline = nullptr;
    for (const ShapeCall& call : drawer->calls) {
        if (call.operation == "Rectangle") outline = &call;
    }
    ASSERT_NE(outline, nullptr);
    EXPECT_LT(outline->rect.right, 308);  // placed left of and above the point
    EXPECT_LT(outline->rect.bottom, 99);
    EXPECT_GE(outline->rect.left, 10);
    EXPECT_GE(outline->rect.top, 10);
    // The box is a grey of the luminance of the text colour's contrast.
    const uint32_t c = ContrastColor(0xFF102030);
    const uint32_t g = (19595 * ((c >> 16) & 0xFF) + 38469 * ((c >> 8) & 0xFF) + 7471 * (c & 0xFF)) / 65536;
    EXPECT_EQ(outline->colour, 0xFF000000u | (g << 16) | (g << 8) | g);
    editor->graphs.Clear_Strings();
    graph.graphEditor = nullptr;
}

TEST_F(GraphPaintTest, AltRectangleIsPaintedWhileDragging) {
    Plot301();
    editor->SetOption(YGraphEditor::kZoomRectDragging, true);
    editor->dragX1 = 0.5;
    editor->dragY1 = 0.25;
    editor->dragX2 = 0.25;
    editor->dragY2 = 0.75;
    editor->Paint(*drawer);
    const ShapeCall& outline = drawer->calls.back();
    EXPECT_EQ(outline.operation, "Rectangle");
    // x: 10 + 300 x 0.25 = 85 .. 160; y: 100 - 90 x 0.75 = 32.5 -> 33 .. 100 - 22.5 = 77.5 -> 78.
    EXPECT_EQ(outline.rect, (YPixelRect{85, 33, 160, 78}));
    EXPECT_EQ(outline.colour, 0xFF0000C0u);  // the test style's colour 4, opaque
    const ShapeCall& fill = drawer->calls[drawer->calls.size() - 2];
    EXPECT_EQ(fill.colour, ((255u * 50 + 50) / 256) << 24 | 0x0000C0u);
}

}  // namespace
}  // namespace veltrane::editors
