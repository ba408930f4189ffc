#pragma once
// YSplitter: a container whose children stand in a grid of cells with a ratio per column and
// row. Here its construction, its grid and the seeding of ratios from the cells' controls; the
// separator dragging and the layout of the cells come with the composite widgets. GUI thread.

#include <cstdint>
#include <vector>

#include "gui/control/control.h"

class YSplitter : public YControl {
public:
    /// One column's or row's share; `set` once it was given.
    struct RatioRecord {
        double ratio = 0;
        bool set = false;
    };

    /// Not a tab stop, the parent's cursor, hover states, help container; content type "panel"
    /// with a background, else "nobackground" with help from the parent.
    YSplitter(YControl* parent, const YString& name, bool withBackground);

    /// Resizes the cell grid and the ratio arrays (new records appended, a shrunk array keeps
    /// its storage, 0 frees it); a laid-out splitter is laid out again.
    void SetGrid(int32_t columns, int32_t rows);
    /// Stores the control (borrowed, a child; null empties the cell); a column or row ratio not
    /// above 1e-10 takes the control's layout ratio.
    void SetCellControl(int32_t column, int32_t row, YControl* control);

    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    YControl* CellControl(int32_t column, int32_t row) const;
    const std::vector<RatioRecord>& ColumnRatios() const { return columnRatios_; }
    const std::vector<RatioRecord>& RowRatios() const { return rowRatios_; }

    int32_t dragColumn = -1;
    int32_t dragRow = -1;
    int32_t separatorMode = 2;
    bool splitterFlag = false;

private:
    static void ResizeRatios(std::vector<RatioRecord>& ratios, int32_t count);

    std::vector<YControl*> cells_;  // column-major within rows: row * columns + column
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<RatioRecord> columnRatios_;
    std::vector<RatioRecord> rowRatios_;
};
