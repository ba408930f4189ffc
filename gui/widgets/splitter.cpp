/*
 * Keeps a grid of borrowed child controls with one ratio record per column and per row. SetGrid
 * sizes the cells and both ratio arrays together, so an index that is valid for the cells is valid
 * for the ratios too, and SetCellControl relies on that when it fills open ratios from the control
 * it places.
 */
#include "gui/widgets/splitter.h"

#include <algorithm>
#include <bit>

YSplitter::YSplitter(YControl* parent, const YString& name, bool withBackground) : YControl(parent, name) {
    tabStop = false;
    passCursorToParent = true;
    hoverHighlight = true;
    SetContentType(withBackground ? kPanel : kNoBackground);
    if (!withBackground) useParentHelp = true;
}

void YSplitter::ResizeRatios(std::vector<RatioRecord>& ratios, int32_t count) {
    const size_t n = static_cast<size_t>(std::max(count, 0));
    if (n == 0) {
        std::vector<RatioRecord>().swap(ratios);
        return;
    }
    // Capacity grows to a power of two, at least 4: 5 records reserve room for 8.
    if (n > ratios.capacity()) ratios.reserve(std::max<size_t>(std::bit_ceil(n), 4));
    ratios.resize(n);
}

void YSplitter::SetGrid(int32_t columns, int32_t rows) {
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    std::vector<YControl*> cells(static_cast<size_t>(columns) * rows, nullptr);
    // Copied cell by cell because a cell's index depends on the column count: row 1 starts at
    // index 2 with 2 columns, at 3 with 3. Controls outside the new grid lose their cell but are
    // not deleted.
    for (int32_t r = 0; r < std::min(rows, rows_); ++r) {
        for (int32_t c = 0; c < std::min(columns, columns_); ++c) cells[r * columns + c] = cells_[r * columns_ + c];
    }
    cells_.swap(cells);
    columns_ = columns;
    rows_ = rows;
    ResizeRatios(rowRatios_, rows);
    ResizeRatios(columnRatios_, columns);
    if (!Arranged()) return;
    if (IsTopWindow()) {
        LayoutWindow();
    } else if (IsVisible()) {
        RequestRelayout();
    }
}

YControl* YSplitter::CellControl(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
    return cells_[row * columns_ + column];
}

void YSplitter::SetCellControl(int32_t column, int32_t row, YControl* control) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
    cells_[row * columns_ + column] = control;
    if (control == nullptr) return;
    RatioRecord& col = columnRatios_[column];
    if (!(col.ratio > 1e-10)) {
        col.ratio = control->layoutRatioX;
        col.set = true;
    }
    RatioRecord& rowRatio = rowRatios_[row];
    if (!(rowRatio.ratio > 1e-10)) {
        rowRatio.ratio = control->layoutRatioY;
        rowRatio.set = true;
    }
}
