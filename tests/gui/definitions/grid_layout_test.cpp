// The grid: filling cells, spans, column widths, row heights and what it hands on.

#include "tests/gui/definitions/definition_fixture.h"

using namespace veltrane;

namespace {

using definitiontest::Parse;

// Fills grids by code or from XML, measures them and compares cells, sums and pixel rectangles
// with values worked out by hand. Controls go into the cell at the cursor, row by row.
// MeasureForLayout adds the grid's needs to the accumulators, and Arrange then places the controls
// and returns the area left below the rows. Rectangles include their right and bottom edges, so a
// width is right - left + 1.
class GridTest : public definitiontest::WindowTest {};

TEST_F(GridTest, ControlsFillRowsAndTheCursorMovesOn) {
    auto& grid = AppendLayout<YGridLayout>(*window, 2);
    std::vector<YControl*> controls;
    for (int i = 0; i < 5; ++i) {
        controls.push_back(Make(window, "c", 10, 10));
        grid.AddControl(*controls.back());
    }
    EXPECT_EQ(grid.RowCount(), 3);
    // Five controls in two columns fill rows 0 and 1; the fifth, index 4, opens row 2 at column 0
    // and leaves the cursor at column 1.
    EXPECT_EQ(grid.Cell(2, 0), controls[4]);
    EXPECT_EQ(grid.CursorRow(), 2);
    EXPECT_EQ(grid.CursorColumn(), 1);
    // Removing empties the cell; the cursor never moves back.
    grid.Remove(*controls[1]);
    EXPECT_EQ(grid.Cell(0, 1), nullptr);
    EXPECT_EQ(grid.Controls().size(), 4u);
}

TEST_F(GridTest, ColumnSpansSkipCellsAndColumnCountsAreBounded) {
    YXmlNode element;
    // The spanning control takes all of row 0, so its second cell stays null and the next control
    // starts row 1. The two further grids carry column counts outside the range: -3 is raised to 1
    // and 2000000000 is cut to 32767.
    Parse(element, R"(<panel><grid columns="2"><control id="wide" hspan="2"/><control id="next"/></grid>
                      <grid columns="-3"/><grid columns="2000000000"/></panel>)");
    window->ReadXml(element);
    // The cast to a reference throws if the layout is of another type, so a wrong type fails the
    // test here.
    auto& grid = dynamic_cast<YGridLayout&>(*window->Layouts()[0]);
    EXPECT_EQ(grid.Cell(0, 0)->Name(), YString("wide"));
    EXPECT_EQ(grid.Cell(0, 1), nullptr);
    EXPECT_EQ(grid.Cell(1, 0)->Name(), YString("next"));
    EXPECT_EQ(YGridLayout::ColumnSpan(*grid.Cell(0, 0)), 2);
    EXPECT_EQ(dynamic_cast<YGridLayout&>(*window->Layouts()[1]).Columns(), 1);
    EXPECT_EQ(dynamic_cast<YGridLayout&>(*window->Layouts()[2]).Columns(), 32767);  // no unbounded cell array
}

TEST_F(GridTest, RatioColumnsAreEvenedOutByMeasure) {
    auto& grid = AppendLayout<YGridLayout>(*window, 2);
    YControl* a = Make(window, "a", 10, 5);
    YControl* b = Make(window, "b", 30, 5);
    a->layoutRatioX = b->layoutRatioX = 1;
    grid.AddControl(*a);
    grid.AddControl(*b);
    LayoutAccumulators sums;
    grid.MeasureForLayout(*window, sums);
    EXPECT_EQ(sums.restMinW, 30 + 30 + 4);  // both columns 30, one column gap
    EXPECT_EQ(sums.usedH, 5 + 4);           // a strip at the top: the row and its gap
    // The width is 100 less one gap of 4, so each column gets 48: the first covers 0 to 47 and the
    // second starts at 48 + 4 = 52. The row stays 5 high although the area has 100.
    grid.Arrange(*window, {0, 0, 99, 99});
    EXPECT_EQ(Placed(a), (YPixelRect{0, 0, 47, 4}));
    EXPECT_EQ(Placed(b), (YPixelRect{52, 0, 99, 4}));
}

// Even columns: a row with fewer controls than columns keeps the width of a full row's cells.
TEST_F(GridTest, EvenColumnsKeepTheirShareWhenEmpty) {
    auto& grid = AppendLayout<YGridLayout>(*window, 4);
    grid.evenColumns = true;
    std::vector<YControl*> controls;
    for (int i = 0; i < 5; ++i) {
        controls.push_back(Make(window, "c", 20, 5));
        controls.back()->layoutRatioX = 1;
        grid.AddControl(*controls.back());
    }
    controls[3]->SetVisible(false);  // row 0 shows three, row 1 one
    LayoutAccumulators sums;
    grid.MeasureForLayout(*window, sums);
    // Row 0 shows only three controls, but the minimum still counts four columns of 20 and their
    // three gaps, 92 in all.
    EXPECT_EQ(sums.restMinW, 4 * 20 + 3 * 4);
    // 104 - 3 gaps of 4 = 92: 23 for each column.
    grid.Arrange(*window, {0, 0, 103, 99});
    // Columns start every 23 + 4 = 27 pixels, at 0, 27 and 54. The fifth control is in row 1,
    // which begins at 5 + 4 = 9.
    EXPECT_EQ(Placed(controls[0]), (YPixelRect{0, 0, 22, 4}));
    EXPECT_EQ(Placed(controls[1]), (YPixelRect{27, 0, 49, 4}));
    EXPECT_EQ(Placed(controls[2]), (YPixelRect{54, 0, 76, 4}));
    EXPECT_EQ(Placed(controls[4]), (YPixelRect{0, 9, 22, 13}));
}

TEST_F(GridTest, RowsKeepTheirHeightsWithoutVerticalFillAndShareItWithIt) {
    auto& grid = AppendLayout<YGridLayout>(*window, 1);
    YControl* a = Make(window, "a", 10, 8);
    YControl* b = Make(window, "b", 10, 12);
    a->layoutRatioY = 1;
    b->layoutRatioY = 3;
    grid.AddControl(*a);
    grid.AddControl(*b);
    LayoutAccumulators sums;
    grid.MeasureForLayout(*window, sums);
    // Without vertical fill the ratios 1 and 3 have no effect on the heights: 8, a gap, 12 and a
    // gap use 28 rows of pixels, and the rest is handed on.
    EXPECT_EQ(grid.Arrange(*window, {0, 0, 49, 99}), (YPixelRect{0, 8 + 4 + 12 + 4, 49, 99}));
    EXPECT_EQ(Placed(b).top, 12);
    // The result is a bit mask: 1 stands for the width and 2 for the height, so 3 means both.
    EXPECT_EQ(grid.GetResizableAxes(), 1);
    grid.verticalFill = true;
    EXPECT_EQ(grid.GetResizableAxes(), 3);
    // 100 - 4 for the gap: 96 shared 1 : 3.
    grid.Arrange(*window, {0, 0, 49, 99});
    // One quarter of 96 is 24, so the first row ends at 23. The second starts at 24 + 4 = 28 and
    // its 72 pixels reach 99.
    EXPECT_EQ(Placed(a), (YPixelRect{0, 0, 49, 23}));
    EXPECT_EQ(Placed(b), (YPixelRect{0, 28, 49, 99}));
}

TEST_F(GridTest, HiddenControlsPlaceNothingAndKeepTheArea) {
    auto& grid = AppendLayout<YGridLayout>(*window, 2);
    for (int i = 0; i < 3; ++i) {
        YControl* control = Make(window, "c", 10, 10);
        grid.AddControl(*control);
        // The control is hidden after it was added, so it still has a cell; a row without a
        // visible control needs neither height nor gap.
        control->SetVisible(false);
    }
    LayoutAccumulators sums;
    grid.MeasureForLayout(*window, sums);
    EXPECT_EQ(sums.usedH, 0);
    EXPECT_EQ(grid.Arrange(*window, {3, 4, 50, 60}), (YPixelRect{3, 4, 50, 60}));
}

TEST_F(GridTest, SpanningControlWidensItsColumns) {
    auto& grid = AppendLayout<YGridLayout>(*window, 2);
    YControl* a = Make(window, "a", 10, 5);
    YControl* b = Make(window, "b", 20, 5);
    YControl* wide = Make(window, "wide", 90, 5);
    // With ratio 0 the columns keep their own widths, so the sum below comes from the spanning
    // control and not from evening out.
    a->layoutRatioX = b->layoutRatioX = wide->layoutRatioX = 0;
    grid.AddControl(*a);
    grid.AddControl(*b);
    grid.AddControl(*wide);
    grid.SetCellSpan(*wide, 2, true);
    LayoutAccumulators sums;
    grid.MeasureForLayout(*window, sums);
    // The excess 60 goes in proportion 10 : 20.
    EXPECT_EQ(sums.restMinW, 30 + 60 + 4);
}

}  // namespace
