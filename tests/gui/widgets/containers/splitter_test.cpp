/*
 * Drives a grid of cells whose column and row sizes come from weights, minima, dragged bars, saved
 * state or definitions. A size is a fractional number kept per column or row; a layout scales the
 * sizes to the space left after the gaps, and cells are placed at whole pixels. A drag writes
 * whole pixels into the two sizes beside its bar, and the relayout that follows may shift them by
 * less than one pixel. Tests that need the exact values written by a drag therefore switch the
 * layout off first. The bar style must outlive the windows that use it.
 */
#include "gui/widgets/containers/splitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/containers/hashed_name.h"
#include "gui/style/plain_style.h"
#include "io/text/variant.h"
#include "tests/gui/definitions/definition_fixture.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using controltest::SolidControl;
using widgettest::WidgetTest;

namespace {

/// Bars of fixed thickness (6 between columns, 4 between rows), painted bars recorded.
class SplitterBarStyle : public YPlainStyle {
public:
    // Other metrics are 0, so the gaps depend on these two values and the splitter's spacing: 6 +
    // 2 * 2 = 10 between columns and 4 + 2 * 2 = 8 between rows.
    int32_t GetStdMetric(int32_t index) override { return index == 23 ? 6 : index == 22 ? 4 : 0; }
    // Nothing is drawn. The bars are kept in painting order, and the list grows with each repaint
    // until a test clears it.
    void PaintSplitter(YControl&, YDrawer&, const YPixelRect& rect, int32_t kind, bool dragging) override {
        bars.push_back({rect, kind, dragging});
    }
    struct Bar {
        YPixelRect rect;
        int32_t kind;
        bool dragging;
    };
    std::vector<Bar> bars;
};

// Returns a copy, so a result taken before a drag still holds the old sizes afterwards and can be
// compared as a whole.
std::vector<double> Sizes(const std::vector<YSplitter::SizeRecord>& records) {
    std::vector<double> sizes;
    for (const auto& record : records) sizes.push_back(record.size.Get());
    return sizes;
}

class SplitterTest : public WidgetTest {
protected:
    // Members of this class are destroyed before those of the base, so without the reset the
    // windows would still exist when the style they were given is gone.
    ~SplitterTest() override { root.reset(); }  // the windows go before their style
    /// A window of the size whose client control is a splitter of the grid, with the bar style.
    YSplitter* MakeSplitter(int32_t width, int32_t height, int32_t columns, int32_t rows) {
        // The caller fills the cells or sets the sizes and then calls LayoutWindow itself.
        window = MakeWindow(width, height);
        window->SetStyle(&style);
        auto* splitter = new YSplitter(window, "split", false);
        splitter->SetGrid(columns, rows);
        window->SetClientControl(splitter);
        return splitter;
    }
    /// A cell control that needs the width and height.
    SolidControl* Cell(YSplitter* splitter, int32_t column, int32_t row, int32_t width, int32_t height) {
        auto* cell = new SolidControl(splitter, "cell");
        cell->contentW = width;
        cell->contentH = height;
        splitter->SetCellControl(column, row, cell);
        return cell;
    }
    // Sent through the window and not straight to the splitter, so that finding the control and
    // the mouse capture take part as with real input.
    void Mouse(int32_t kind, int32_t x, int32_t y) { Inject(window, kind, x, y); }

    SplitterBarStyle style;
    YControl* window = nullptr;
};

}  // namespace

TEST_F(SplitterTest, GridAndSizesSeededFromTheCellControls) {
    YControl* w = MakeWindow(200, 100);
    auto* splitter = new YSplitter(w, "split", true);
    EXPECT_EQ(splitter->ContentType(), YControl::kPanel);
    EXPECT_EQ(splitter->spacing, 2);
    splitter->SetGrid(3, 2);
    ASSERT_EQ(splitter->ColumnSizes().size(), 3u);
    ASSERT_EQ(splitter->RowSizes().size(), 2u);
    EXPECT_TRUE(splitter->ColumnSizes()[0].size.set);  // new records are marked set
    EXPECT_EQ(splitter->ColumnSizes()[0].minimum, 1);
    auto* a = new YPlainControl(splitter, "a");
    a->layoutRatioX = 30;
    a->layoutRatioY = 70;
    // A cell control seeds its column from layoutRatioX and its row from layoutRatioY: 30 goes to
    // column 1, 70 to row 0. The second control joins the same column with a ratio of 5 and does
    // not change the 30, so the first one placed decides.
    splitter->SetCellControl(1, 0, a);
    EXPECT_EQ(splitter->ColumnSizes()[1].size.Get(), 30);
    EXPECT_EQ(splitter->RowSizes()[0].size.Get(), 70);
    auto* b = new YPlainControl(splitter, "b");
    b->layoutRatioX = 5;
    splitter->SetCellControl(1, 1, b);  // a column size above 1e-10 stays
    EXPECT_EQ(splitter->ColumnSizes()[1].size.Get(), 30);
    EXPECT_EQ(splitter->CellControl(1, 1), b);
    splitter->SetGrid(2, 1);  // the kept cells keep their controls, the dropped row forgets its own
    EXPECT_EQ(splitter->CellControl(1, 0), a);
    EXPECT_EQ(splitter->CellControl(1, 1), nullptr);
    splitter->SetGrid(0, 2);
    // With no columns left even the storage is released, and asking for a cell yields null rather
    // than reading outside the grid. The rows are kept independently of that.
    EXPECT_EQ(splitter->ColumnSizes().capacity(), 0u);
    EXPECT_EQ(splitter->RowSizes().size(), 2u);
    EXPECT_EQ(splitter->CellControl(0, 0), nullptr);
}

// A weight is the size or, if larger, the minimum, and a share is the space times weight over the
// sum of weights. So 30 and 70 in 200 become 60 and 140, and two zeros with minimum 1 split 100
// evenly. With two minima of 80 in 100 neither side has pixels to spare, so both stay at 50.
// Negative space gives zeros.
TEST(SplitterSizes, DistributedByWeightThenRaisedToTheirMinima) {
    struct Case {
        const char* what;
        int32_t available;
        std::vector<double> sizes;
        std::vector<int32_t> minima;
        std::vector<double> expected;
    } cases[] = {
        {"weights scale to the space", 200, {30, 70}, {1, 1}, {60, 140}},
        {"sizes below 1 weigh 1", 100, {0, 0}, {1, 1}, {50, 50}},
        {"already fitting", 100, {40, 60}, {1, 1}, {40, 60}},
        // 40 and 90 weigh 130: 30.77 and 69.23; the whole-pixel deficit 10 moves over.
        {"a size below its minimum takes from the others in order", 100, {10, 90}, {40, 1}, {40, 90 * 100 / 130.0 - 10}},
        {"minima beyond the space stay unmet", 100, {50, 50}, {80, 80}, {50, 50}},
        {"no space", -5, {10, 10}, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<YSplitter::SizeRecord> records(c.sizes.size());
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].size.Set(c.sizes[i]);
            records[i].minimum = c.minima[i];
        }
        YSplitter::DistributeSizes(c.available, records);
        const std::vector<double> got = Sizes(records);
        // Shares are fractions such as 69.23, so they are compared within a tolerance.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.what << " " << i;
    }
}

TEST_F(SplitterTest, ContentSizeCellsAndBars) {
    YSplitter* splitter = MakeSplitter(300, 200, 3, 2);
    Cell(splitter, 0, 0, 40, 20);
    Cell(splitter, 0, 1, 50, 10);
    Cell(splitter, 2, 1, 30, 35);                       // column 1 and cell (2, 0) stay empty: 1 x 1
    auto* extra = new SolidControl(splitter, "extra");  // no cell: never placed
    extra->SetSize(7, 7);
    // Column 0 needs the wider of 40 and 50, so its minimum is 51; the empty column 1 gets 2 and
    // column 2 gets 31. The rows get 21 and 36. With the gaps that makes 104 x 65.
    splitter->ComputeMinimalSize();
    int32_t width = 0, height = 0;
    splitter->GetContentSize(width, height);
    // Gaps: 6 + 2 * 2 = 10 between columns, 4 + 2 * 2 = 8 between rows; each minimum is one more.
    EXPECT_EQ(width, 2 * 10 + 51 + 2 + 31);
    EXPECT_EQ(height, 8 + 21 + 36);

    window->LayoutWindow();
    const YPixelRect client = splitter->ClientRect();
    ASSERT_EQ(client.left, 0);
    // The rectangle includes its last pixel, so a width of 300 ends at 299.
    ASSERT_EQ(client.right, 299);
    double sum = 0;
    for (double size : Sizes(splitter->ColumnSizes())) sum += size;
    // The sizes share what the two column gaps of 10 leave, which is 280, and they add up to it
    // including their fractions.
    EXPECT_NEAR(sum, 300 - 20, 1e-9);
    // Column 0 from 0, the next one V' past its last pixel; the extra child keeps its size.
    const int32_t width0 = static_cast<int32_t>(splitter->ColumnSizes()[0].size.Get());
    // Cells drop the fraction of the size: a column of 131.7 would be 131 pixels wide, with the
    // next one starting at 141.
    SolidControl* cell01 = dynamic_cast<SolidControl*>(splitter->CellControl(0, 1));
    EXPECT_EQ(cell01->ParentOffset().x, 0);
    EXPECT_EQ(cell01->Width(), width0);
    const int32_t height0 = static_cast<int32_t>(splitter->RowSizes()[0].size.Get());
    EXPECT_EQ(cell01->ParentOffset().y, height0 + 8);
    EXPECT_EQ(extra->Width(), 7);

    // Bars: two between columns (kind 2, the full height), one between rows (kind 1).
    style.bars.clear();
    Repaint(window);
    ASSERT_EQ(style.bars.size(), 3u);
    EXPECT_EQ(style.bars[0].kind, 2);
    // The spacing of 2 comes before the bar, the bar takes 6 pixels (its last one at + 5), and
    // another 2 follow before the next column.
    EXPECT_EQ(style.bars[0].rect.left, width0 + 2);
    EXPECT_EQ(style.bars[0].rect.right, width0 + 2 + 5);
    EXPECT_EQ(style.bars[0].rect.bottom, client.bottom);
    // The row bar is last because both column bars are painted first.
    EXPECT_EQ(style.bars[2].kind, 1);
    EXPECT_EQ(style.bars[2].rect.top, height0 + 2);
    EXPECT_EQ(style.bars[2].rect.right, client.right);
    EXPECT_EQ(splitter->GetPlasticAxes(), 3);
}

TEST_F(SplitterTest, CursorsOverTheBars) {
    YSplitter* splitter = MakeSplitter(200, 100, 2, 2);
    window->LayoutWindow();
    // The whole gap answers, not just the painted bar: 10 pixels from barX to barX + 9, and 8 from
    // barY to barY + 7. Where two gaps cross, the cursor is 10 instead of 12 or 11.
    const int32_t barX = static_cast<int32_t>(splitter->ColumnSizes()[0].size.Get());  // first pixel of the gap
    const int32_t barY = static_cast<int32_t>(splitter->RowSizes()[0].size.Get());
    struct Case {
        int32_t x, y, cursor;
    } cases[] = {
        {barX, 5, 12}, {barX + 9, 90, 12}, {5, barY, 11}, {190, barY + 7, 11}, {barX + 3, barY + 3, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(splitter->HitTestFrame({c.x, c.y}), c.cursor) << c.x << "," << c.y;
    for (YPixelPoint p : {YPixelPoint{barX - 1, 5}, YPixelPoint{barX + 10, 5}, YPixelPoint{5, barY + 8}}) {
        // What the frame answers away from the bars is left open; it just must not be one of the
        // three bar cursors.
        EXPECT_FALSE(splitter->HitTestFrame(p) >= 10 && splitter->HitTestFrame(p) <= 12) << p.x << "," << p.y;
        EXPECT_EQ(splitter->HitTestBars(p, false).column, -1);
    }
    // While a bar is dragged it answers wherever the pointer is.
    splitter->dragRow = 0;
    EXPECT_EQ(splitter->HitTestFrame({5, 5}), 11);
    // The value -1 stands for no drag. It has to be restored, or the following queries would not
    // go by the position.
    splitter->dragRow = -1;
    // Outside the client rectangle nothing is hit.
    EXPECT_EQ(splitter->HitTestBars({barX, 200}, false).column, -1);
}

TEST_F(SplitterTest, DraggingABarMovesPixelsBetweenItsNeighbours) {
    YSplitter* splitter = MakeSplitter(300, 100, 3, 1);
    Cell(splitter, 0, 0, 20, 10);
    Cell(splitter, 1, 0, 30, 10);
    Cell(splitter, 2, 0, 20, 10);
    window->LayoutWindow();
    Repaint(window);
    auto widths = [&] { return Sizes(splitter->ColumnSizes()); };
    const std::vector<double> before = widths();
    const int32_t barX = static_cast<int32_t>(before[0]) + 3;  // inside bar 0, grabbed 3 pixels in
    Mouse(InputEvent::kLeftDown, barX, 50);
    // Grabbing is recorded by bar index, and grabX keeps the distance from the start of the gap so
    // that the bar does not jump to the pointer on the first move.
    EXPECT_EQ(splitter->dragColumn, 0);
    EXPECT_EQ(splitter->dragRow, -1);
    EXPECT_EQ(splitter->grabX, 3);
    style.bars.clear();
    Repaint(window);
    ASSERT_FALSE(style.bars.empty());
    EXPECT_TRUE(style.bars[0].dragging);
    EXPECT_FALSE(style.bars[1].dragging);

    // Column 0 starts at 0, so its new size is the pointer less the grab offset: old whole width +
    // 3 + 20 - 3, which is 20 more than before.
    Mouse(InputEvent::kMove, barX + 20, 50);
    std::vector<double> now = widths();
    // The relayout fits the whole pixels back to the space, which moves them by less than one.
    EXPECT_NEAR(now[0], std::trunc(before[0]) + 20, 1.0);
    EXPECT_NEAR(now[0] + now[1], std::trunc(before[0] + before[1]), 1.0);  // the neighbours' sum stays
    EXPECT_NEAR(now[2], before[2], 1.0);
    EXPECT_EQ(splitter->CellControl(1, 0)->ParentOffset().x, static_cast<int32_t>(now[0]) + 10);
    EXPECT_EQ(splitter->CellControl(1, 0)->Width(), static_cast<int32_t>(now[1]));

    // Far to the right: the right neighbour keeps its minimum; far to the left the left one.
    Mouse(InputEvent::kMove, 290, 50);
    now = widths();
    // Column 1 stops at its minimum, and column 2 is not asked to give up pixels, since a drag
    // concerns the two neighbours of its bar.
    EXPECT_EQ(static_cast<int32_t>(now[1]), splitter->ColumnSizes()[1].minimum);
    // The pointer is outside the window here; the capture taken by the press still brings the move
    // to the splitter.
    Mouse(InputEvent::kMove, -50, 50);
    now = widths();
    EXPECT_EQ(static_cast<int32_t>(now[0]), splitter->ColumnSizes()[0].minimum);
    // The bar now lies near the left edge, but a running drag answers with its cursor at x = 150
    // too.
    EXPECT_EQ(splitter->HitTestFrame({150, 50}), 12);

    Mouse(InputEvent::kLeftUp, -50, 50);
    EXPECT_EQ(splitter->dragColumn, -1);
    // A move without the capture is consumed and changes nothing.
    now = widths();
    Mouse(InputEvent::kMove, 120, 50);
    EXPECT_EQ(widths(), now);
}

TEST_F(SplitterTest, ADragLeavesNeighboursThatCannotHoldBothMinima) {
    window = MakeWindow(300, 100);
    window->SetStyle(&style);
    auto* splitter = new YSplitter(window, "split", false);  // placed by hand, narrower than its minimum
    splitter->SetGrid(2, 1);
    Cell(splitter, 0, 0, 80, 10);
    Cell(splitter, 1, 0, 80, 10);
    splitter->SetPosition(0, 0);
    // The splitter is not the window's client control, so the layout leaves it at this size. Of
    // 100 pixels the gap takes 10, which leaves 90 for two minima of 81.
    splitter->SetSize(100, 50);
    window->LayoutWindow();
    const std::vector<double> before = Sizes(splitter->ColumnSizes());
    ASSERT_LT(before[0] + before[1], 2 * 81);
    const int32_t barX = static_cast<int32_t>(before[0]) + 1;
    Mouse(InputEvent::kLeftDown, barX, 20);
    ASSERT_EQ(splitter->dragColumn, 0);
    // With the layout held back, the sizes are those the drag itself writes (a relayout would fit
    // them to the space again).
    window->SetLayoutEnabled(false);
    // Holding the left column at 81 would leave 9 for the right one, so no position satisfies
    // both. Each of these moves must therefore leave the sizes exactly as they were, fractions
    // included.
    for (int32_t x : {barX + 30, barX - 30, 5, 95}) {
        Mouse(InputEvent::kMove, x, 20);
        const std::vector<double> now = Sizes(splitter->ColumnSizes());
        EXPECT_GT(now[0], 1);
        EXPECT_GT(now[1], 1);
        EXPECT_EQ(now, before) << x;
    }
    // The first drag ends here, before the splitter is resized and a new press starts from fresh
    // sizes.
    Mouse(InputEvent::kLeftUp, 95, 20);

    // Where the minima fit, the drag writes whole pixels that keep the neighbours' sum exactly.
    splitter->SetSize(250, 50);
    // The layout has to run once to spread the sizes over the new width, and is switched off again
    // after the press so that the drag's own values can be read.
    window->SetLayoutEnabled(true);
    window->LayoutWindow();
    const std::vector<double> wide = Sizes(splitter->ColumnSizes());
    const int32_t wideBar = static_cast<int32_t>(wide[0]) + 1;
    Mouse(InputEvent::kLeftDown, wideBar, 20);
    window->SetLayoutEnabled(false);
    // Of 250 pixels 240 are left for the columns. At x = 0 a left column held at 81 leaves 159 to
    // the right one, and at x = 249 it is the other way round.
    for (int32_t x : {wideBar + 20, 0, 249}) {
        Mouse(InputEvent::kMove, x, 20);
        const std::vector<double> now = Sizes(splitter->ColumnSizes());
        // Whole numbers of this size are exact in a double, so plain equality is enough here.
        EXPECT_EQ(now[0] + now[1], std::trunc(wide[0] + wide[1])) << x;
        EXPECT_GE(now[0], 81);
        EXPECT_GE(now[1], 81);
    }
    Mouse(InputEvent::kLeftUp, 249, 20);
}

TEST_F(SplitterTest, StateKeysPerRowAndColumn) {
    YSplitter* splitter = MakeSplitter(300, 100, 3, 1);
    for (int32_t c = 0; c < 3; ++c) splitter->SetColumnSize(c, 10.0 * (c + 1));
    splitter->SetRowSize(0, 42.5);
    YXmlNode saved{YString("state")};
    EXPECT_TRUE(splitter->SaveState(saved));
    struct Key {
        const char* name;
        // The names are not formed alike: rows use "row" and the index, columns use "columns" and
        // the index. Saved states depend on exactly these keys.
        double value;
    } keys[] = {{"row0", 42.5}, {"columns0", 10}, {"columns1", 20}, {"columns2", 30}};
    for (const Key& key : keys) {
        ASSERT_TRUE(saved.HasAttribute(YHashedName::FromLiteral(key.name))) << key.name;
        // GetAttribute is given no name; it reads the attribute that HasAttribute has just found,
        // so the two calls belong together in this order.
        EXPECT_EQ(saved.GetAttribute().ToDouble(), key.value) << key.name;
    }
    EXPECT_FALSE(saved.HasAttribute(YHashedName::FromLiteral("row1")));
    EXPECT_FALSE(saved.HasAttribute(YHashedName::FromLiteral("columns3")));

    // Only "columns0" (and a size that is no number): column 0 is restored, the rest stay.
    YXmlNode state{YString("state")};
    YVariant v;
    v.SetDouble(77);
    // Written in capitals on purpose: the key still restores column 0, so the case of a name does
    // not matter.
    state.SetAttribute(YHashedName::FromLiteral("COLUMNS0"), v);
    v.SetText(YString("nan"));
    state.SetAttribute(YHashedName::FromLiteral("columns2"), v);
    int32_t loaded = 0;
    struct Counter : YEventReceiver {
        int32_t* count;
        void On(YEventArgs&) { ++*count; }
    } counter;
    counter.count = &loaded;
    splitter->StateLoadedEvent.Connect(&counter, &Counter::On);
    splitter->LoadState(state);
    EXPECT_EQ(Sizes(splitter->ColumnSizes()), (std::vector<double>{77, 20, 30}));
    EXPECT_EQ(splitter->RowSizes()[0].size.Get(), 42.5);
    // The event comes once for the whole load, not once per restored size, and missing keys do not
    // hold it back.
    EXPECT_EQ(loaded, 1);
    // Restored before the first arrangement, the sizes are that arrangement's weights.
    window->LayoutWindow();
    const std::vector<double> laid = Sizes(splitter->ColumnSizes());
    // The weights 77, 20 and 30 add up to 127 and share 280 pixels, about 169.8, 44.1 and 66.1. No
    // minimum interferes, so the ratio of the first two stays 3.85.
    EXPECT_NEAR(laid[0] / laid[1], 77.0 / 20, 1e-9);
}

TEST_F(SplitterTest, DefinitionDealsTheChildrenIntoTheCells) {
    YControl* w = MakeWindow(300, 100);
    auto* bare = new YSplitter(w, "bare", false);
    YXmlNode empty;
    definitiontest::Parse(empty, "<splitter/>");
    bare->ReadXml(empty);
    // A definition without attributes gives a single cell, no background and the usual spacing of
    // 2.
    EXPECT_EQ(bare->Columns(), 1);
    EXPECT_EQ(bare->Rows(), 1);
    EXPECT_EQ(bare->ContentType(), YControl::kNoBackground);
    EXPECT_EQ(bare->spacing, 2);

    auto* splitter = new YSplitter(w, "split", false);
    YXmlNode element;
    definitiontest::Parse(element, R"(<splitter columns="2" rows="1" background="1">
        <panel layoutratiox="25"/><panel layoutratiox="75" layoutratioy="40"/><panel/></splitter>)");
    splitter->ReadXml(element);
    ASSERT_EQ(splitter->Children().size(), 3u);
    // The attribute background="1" leads to kControl, unlike the constructor's true, which gives
    // kPanel.
    EXPECT_EQ(splitter->ContentType(), YControl::kControl);
    // Children fill the cells in their order in the definition. The grid has two cells, so the
    // third panel stays a child without a cell.
    EXPECT_EQ(splitter->CellControl(0, 0), splitter->Children()[0]);
    EXPECT_EQ(splitter->CellControl(1, 0), splitter->Children()[1]);
    EXPECT_EQ(Sizes(splitter->ColumnSizes()), (std::vector<double>{25, 75}));
    EXPECT_EQ(splitter->RowSizes()[0].size.Get(), 100);  // the first child's ratio

    auto* off = new YSplitter(w, "off", true);
    YXmlNode noBackground;
    definitiontest::Parse(noBackground, R"(<splitter background="0" columns="0"/>)");
    off->ReadXml(noBackground);
    // The splitter was constructed with a background, and the definition overrides that. Zero
    // columns are accepted as written.
    EXPECT_EQ(off->ContentType(), YControl::kNoBackground);
    EXPECT_EQ(off->Columns(), 0);

    YXmlNode huge;
    definitiontest::Parse(huge, R"(<splitter columns="30000" rows="30000"/>)");
    // The grid would have 900 million cells. The request is refused with an exception, and the
    // column count is still the 0 from before.
    EXPECT_THROW(off->ReadXml(huge), YException);
    EXPECT_EQ(off->Columns(), 0);
}
