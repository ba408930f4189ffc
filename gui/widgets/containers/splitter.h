#pragma once
// YSplitter ("splitter"): a container whose children stand in a grid of cells (columns x rows)
// separated by bars the user drags to give one column or row more room at the expense of its
// neighbour. Column widths and row heights are pixel sizes (weights until the first arrangement)
// fitted to the client area at every arrangement and kept in the window state as "row{n}" and
// "columns{n}". GUI thread.
//
// Contract: cell controls are borrowed; they are the splitter's children and stay in their cells
// until the grid drops them or the splitter goes.

#include <cstdint>
#include <vector>

#include "gui/control/control.h"
#include "gui/widgets/basic/state_cell.h"

namespace veltrane::inline gui {

class YSplitter : public YControl {
public:
    /// One column's width or one row's height, and the least it may have.
    struct SizeRecord {
        YStateCell<double> size{0.0, true};  // pixels; a weight before the first arrangement
        int32_t minimum = 1;                 // pixels, at least 1
    };
    /// One cell: the minimal size of its control with the control's borders, and the control.
    struct Cell {
        int32_t minWidth = 0;
        int32_t minHeight = 0;
        YControl* control = nullptr;
    };
    /// The bars a point lies on; -1 for none.
    struct BarHit {
        int32_t column = -1;
        int32_t row = -1;
    };
    /// Grid sizes beyond these are refused by the definition reader.
    static constexpr int32_t kMaxCount = 32767;
    static constexpr int64_t kMaxCells = int64_t{1} << 20;

    /// Not a tab stop, the parent's cursor, hover states; content type "panel" with a background,
    /// else "nobackground" with help from the parent. An empty grid, no drag, spacing 2.
    YSplitter(YControl* parent, const YString& name, bool withBackground);
    ~YSplitter() override;

    /// Resizes the cell grid (kept cells keep their controls, new ones are empty) and the size
    /// records (new records appended at size 0, a shrunk array keeps its storage, 0 frees it); a
    /// laid-out splitter is laid out again.
    void SetGrid(int32_t columns, int32_t rows);
    /// Stores the control (borrowed, a child; null empties the cell); a column or row size not
    /// above 1e-10 takes the control's layout ratio ("layoutratiox", "layoutratioy").
    void SetCellControl(int32_t column, int32_t row, YControl* control);

    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    YControl* CellControl(int32_t column, int32_t row) const;
    const std::vector<SizeRecord>& ColumnSizes() const { return columnSizes_; }
    const std::vector<SizeRecord>& RowSizes() const { return rowSizes_; }
    /// Sets a column width or row height (pixels, or a weight before the first arrangement).
    void SetColumnSize(int32_t column, double size);
    void SetRowSize(int32_t row, double size);

    /// The column and row bars under a point (control coordinates); both -1 outside the client
    /// rectangle. With `remember` the grab offsets become the point's distance from the start of
    /// each hit bar's area.
    BarHit HitTestBars(YPixelPoint point, bool remember);
    /// The cells' minimal sizes and the records' minima from the cell controls' minimal sizes.
    void ComputeCellMinima();
    /// Fits the sizes to the available pixels by their weights, then raises sizes below their
    /// minimum from the surplus of the others when that suffices (else leaves them).
    static void DistributeSizes(int32_t available, std::vector<SizeRecord>& records);

    /// The base attributes and children, then "background" (true: content type control, false:
    /// nobackground), "columns" and "rows" (default 1 each); the children fill the cells row by
    /// row. Throws YException (code 0) for a count outside 0..32767 or more than 2^20 cells.
    void ReadXml(YXmlNode& element) override;
    /// Bars between the columns and rows plus each column's and row's minimum.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// Bit 0 when a shown cell control has a horizontal ratio above 0, bit 1 the same vertically.
    uint8_t GetPlasticAxes() override;
    /// The base arrangement, then the sizes fitted to the client area and the cells placed.
    void Arrange() override;
    /// The bars through the style (kind 2 between columns, 1 between rows).
    void Paint(YDrawer& drawer) override;
    /// A left press on a bar starts dragging it, moves with the capture move it, the release ends
    /// the drag; every mouse move is consumed. Others go to the base.
    bool OnEvent(InputEvent& event) override;
    /// Posts OnChange.
    void NotifyChange(YControl* child) override;
    /// 12 ("arrowlr") on a column bar, 11 ("arrowud") on a row bar, 10 ("size") on both; while
    /// dragging the dragged bars answer. Elsewhere the base.
    int32_t HitTestFrame(YPixelPoint point) override;
    /// The base state, then each row's size as "row{n}" and each column's as "columns{n}"; true.
    bool SaveState(YXmlNode& node) override;
    /// The base state, then the sizes present (a value that is not a finite number counts as
    /// missing); missing ones stay.
    void LoadState(YXmlNode& node) override;

    int32_t dragColumn = -1;
    int32_t dragRow = -1;
    int32_t grabX = 0;
    int32_t grabY = 0;
    int32_t spacing = 2;

private:
    static void ResizeRecords(std::vector<SizeRecord>& records, int32_t count);
    /// The gap between two columns (or two rows): the bar and the spacing on both sides.
    int32_t Gap(bool betweenColumns);
    /// Moves the dragged bar of the axis to the pointer; false when nothing changed.
    bool DragBar(std::vector<SizeRecord>& records, int32_t bar, int32_t pointer, int32_t grab, int32_t start, int32_t gap);

    std::vector<Cell> cells_;  // row * columns + column
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<SizeRecord> rowSizes_;
    std::vector<SizeRecord> columnSizes_;
};

}  // namespace veltrane::inline gui
