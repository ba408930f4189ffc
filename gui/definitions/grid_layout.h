#pragma once
// YGridLayout ("grid"): controls in rows and columns, added left to right and row after row; a
// control may span columns ("hspan") and rows ("vspan"); columns and rows with a layout ratio
// share the free space. The grid takes its rows from the top of its area and hands the rest
// below them on. A control's layout-data word holds its column span (low 16 bits) and row span
// (high 16 bits). GUI thread.

#include <cstdint>
#include <vector>

#include "gui/control/control.h"
#include "gui/control/layout.h"

namespace veltrane::inline gui {

class YGridLayout : public YLayout {
public:
    /// A grid of `columns` columns (kept within 1..32767) with one empty row.
    YGridLayout(YControl& owner, int32_t columns, bool verticalFill = false);

    /// The base attributes, then "columns" (1..32767: the cells are rebuilt empty and the cursor
    /// goes back to the first cell) and "verticalfill".
    void ReadXml(YXmlNode& element) override;
    /// "hspan" (the cursor skips the spanned cells) and "vspan".
    void ReadChildXml(YControl& control, YXmlNode& element) override;
    /// Into the cursor cell (its previous control leaves the grid), spans 1, then Advance.
    void AddControl(YControl& control) override;
    /// Also empties the first cell holding the control.
    void Remove(YControl& control) override;
    /// Column span n (kept within 1..32767); with `advance` the cursor skips n - 1 cells.
    void SetCellSpan(YControl& control, int32_t span, bool advance) override;
    YPixelRect Arrange(YControl& owner, const YPixelRect& area) override;
    void Measure(YControl& owner, LayoutAccumulators& sums, const SizeMeasure& measure) override;
    uint8_t GetResizableAxes() override;

    /// Appends an empty row and puts the cursor at its start.
    void AddRow();
    /// Moves the cursor one cell on (adding a row when it stands below the last one).
    void Advance();

    int32_t Columns() const { return columns_; }
    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    int32_t CursorRow() const { return cursorRow_; }
    int32_t CursorColumn() const { return cursorColumn_; }
    YControl* Cell(int32_t row, int32_t column) const;
    int32_t RowHeight(int32_t row) const { return rows_[static_cast<size_t>(row)].height; }
    bool verticalFill;
    /// Every column is in use and shares the width equally, whether a shown control stands in it
    /// or not: a row of fewer controls than columns keeps the column widths of a full one, and
    /// grids of the same column count in one area line up. Off by default; code sets it.
    bool evenColumns = false;

    static int32_t ColumnSpan(const YControl& control) { return static_cast<int16_t>(control.layoutData & 0xFFFF); }
    static int32_t RowSpan(const YControl& control) { return static_cast<int16_t>((control.layoutData >> 16) & 0xFFFF); }

private:
    struct Row {
        int32_t height = 0;
        int32_t ratio = 0;
        bool allPlastic = false;
    };
    /// A cell whose shown control starts there, with its spans clipped to the grid.
    struct Placed {
        YControl* control;
        int32_t row, column, span, rowSpan;
    };
    std::vector<Placed> Counting() const;
    /// Marks every column used and gives each the largest ratio (at least 1).
    static void EvenOut(std::vector<bool>& used, std::vector<int64_t>& colRatio);
    /// All-plastic rows get the largest plastic extent of their one-row cells for the widths.
    void FitPlasticRows(const std::vector<Placed>& cells, const std::vector<int64_t>& widths);

    int32_t columns_;
    int32_t cursorRow_ = 0;
    int32_t cursorColumn_ = 0;
    std::vector<Row> rows_;
    std::vector<YControl*> cells_;  // row by row
};

}  // namespace veltrane::inline gui
