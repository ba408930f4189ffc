/*
 * Arranges child controls in a grid of columns and rows with draggable bars between them. Each
 * column and row has one stored size, which is a weight before layout and a pixel length after it.
 * Arrange computes the minima, scales the sizes to the client area and places the controls;
 * painting and hit testing derive the bar positions from the same sizes, truncated the same way. A
 * drag rewrites the sizes of the two neighbours of a bar and requests a new layout. SetGrid has to
 * come before cells and sizes are set, since indices outside the grid are ignored.
 */
#include "gui/widgets/containers/splitter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/base/saturate.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "gui/control/style.h"
#include "io/text/variant.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kHSplitterSize = 22;  // the style's named sizes: bars between rows
constexpr int32_t kVSplitterSize = 23;  // bars between columns
constexpr int32_t kCursorSize = 10;
constexpr int32_t kCursorArrowUpDown = 11;
constexpr int32_t kCursorArrowLeftRight = 12;
constexpr int32_t kBarBetweenColumns = 2;
constexpr int32_t kBarBetweenRows = 1;

/// A size in whole pixels: truncated toward zero, NaN as 0, held within 32 bits.
int32_t Trunc32(double size) {
    // NaN is the one value unequal to itself. The clamp below is needed because converting a
    // double outside the integer's range is undefined behaviour.
    if (!(size == size)) return 0;
    return static_cast<int32_t>(std::clamp(size, -2147483648.0, 2147483647.0));
}

/// The name of a state key: the prefix followed by the index ("row0", "columns2").
YHashedName IndexedName(const char* prefix, int32_t index) {
    YString text(prefix);
    text.Append(YString::FromInt(index));
    YHashedName name;
    name.Set(text);
    return name;
}

/// Where each column (or row) starts and ends from the first pixel on, with `gap` pixels between.
void CellSpans(const std::vector<YSplitter::SizeRecord>& records, int32_t first, int32_t gap, std::vector<int32_t>& starts,
               std::vector<int32_t>& ends) {
    // Ends are inclusive. Lengths 100 and 50 from pixel 0 with a gap of 6 give the spans 0 to 99
    // and 106 to 155, leaving 100 to 105 for the bar.
    starts.clear();
    ends.clear();
    int64_t at = first;
    for (const YSplitter::SizeRecord& record : records) {
        const int32_t length = Trunc32(record.size.Get());
        starts.push_back(Clamp32(at));
        ends.push_back(Clamp32(at + length - 1));
        at += int64_t{length} + gap;
    }
}

/// The bar following the record `index` starts at its end + 1 and covers `gap` pixels.
int64_t BarStart(const std::vector<YSplitter::SizeRecord>& records, int32_t index, int32_t first, int32_t gap) {
    // Must add up truncated lengths exactly as CellSpans does, or the bars drift away from the
    // cell edges.
    int64_t at = first;
    for (int32_t i = 0; i < index; ++i) at += int64_t{Trunc32(records[static_cast<size_t>(i)].size.Get())} + gap;
    return at + Trunc32(records[static_cast<size_t>(index)].size.Get());
}

/// The first bar (0 .. count - 2) whose hit area [start, start + gap) holds the position, else -1.
int32_t BarAt(const std::vector<YSplitter::SizeRecord>& records, int32_t position, int32_t first, int32_t gap,
              int64_t& barStart) {
    int64_t at = first;
    // The last record has no bar after it. Writing the test as i + 1 also keeps an empty list from
    // wrapping around, as size() - 1 would.
    for (size_t i = 0; i + 1 < records.size(); ++i) {
        const int64_t start = at + Trunc32(records[i].size.Get());
        if (position >= start && position < start + gap) {
            barStart = start;
            return static_cast<int32_t>(i);
        }
        at = start + gap;
    }
    return -1;
}

}  // namespace

YSplitter::YSplitter(YControl* parent, const YString& name, bool withBackground) : YControl(parent, name) {
    tabStop = false;
    passCursorToParent = true;
    hoverHighlight = true;
    SetContentType(withBackground ? kPanel : kNoBackground);
    if (!withBackground) useParentHelp = true;
}

YSplitter::~YSplitter() {
    // Swapping with an empty vector gives the storage back, which clear() does not promise.
    std::vector<SizeRecord>().swap(columnSizes_);
    std::vector<SizeRecord>().swap(rowSizes_);
    std::vector<Cell>().swap(cells_);
    columns_ = rows_ = 0;
}

void YSplitter::ResizeRecords(std::vector<SizeRecord>& records, int32_t count) {
    const size_t n = static_cast<size_t>(std::max(count, 0));
    if (n == 0) {
        std::vector<SizeRecord>().swap(records);
        return;
    }
    // Capacity grows to powers of two beyond two records, so 5 records reserve room for 8. Records
    // that remain keep their sizes.
    if (n > records.capacity()) records.reserve(n <= 2 ? n : std::bit_ceil(n));
    records.resize(n);
}

void YSplitter::SetGrid(int32_t columns, int32_t rows) {
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    if (columns != columns_ || rows != rows_) {
        // Cells lie row by row, so an index depends on the column count: column 1 of row 1 is
        // index 3 in a grid two wide and 4 in one three wide. The controls are therefore copied by
        // position, and those outside the new grid lose their cell. The cell minima are not
        // copied, as ComputeCellMinima sets them afresh.
        std::vector<Cell> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
        for (int32_t r = 0; r < std::min(rows, rows_); ++r) {
            for (int32_t c = 0; c < std::min(columns, columns_); ++c) {
                cells[static_cast<size_t>(r) * columns + c].control = cells_[static_cast<size_t>(r) * columns_ + c].control;
            }
        }
        cells_.swap(cells);
        columns_ = columns;
        rows_ = rows;
    }
    ResizeRecords(rowSizes_, rows);
    ResizeRecords(columnSizes_, columns);
    if (Arranged()) RequestRelayout();
}

YControl* YSplitter::CellControl(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
    return cells_[static_cast<size_t>(row) * columns_ + column].control;
}

void YSplitter::SetCellControl(int32_t column, int32_t row, YControl* control) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
    cells_[static_cast<size_t>(row) * columns_ + column].control = control;
    if (control == nullptr) return;
    YStateCell<double>& width = columnSizes_[static_cast<size_t>(column)].size;
    // Only an unset size takes the control's ratio, so a size given earlier, or by the first
    // control in the column, stays. The negated test also replaces a NaN.
    if (!(width.Get() > 1e-10)) width.Set(control->layoutRatioX);
    YStateCell<double>& height = rowSizes_[static_cast<size_t>(row)].size;
    if (!(height.Get() > 1e-10)) height.Set(control->layoutRatioY);
}

void YSplitter::SetColumnSize(int32_t column, double size) {
    // Only stored here; the next Arrange treats it as a weight and rescales it.
    if (column >= 0 && column < columns_) columnSizes_[static_cast<size_t>(column)].size.Set(size);
}

void YSplitter::SetRowSize(int32_t row, double size) {
    if (row >= 0 && row < rows_) rowSizes_[static_cast<size_t>(row)].size.Set(size);
}

int32_t YSplitter::Gap(bool betweenColumns) {
    const int32_t bar = StyleInstance().GetStdMetric(betweenColumns ? kVSplitterSize : kHSplitterSize);
    // Spacing lies on both sides of the bar: a bar of 4 with spacing 1 takes 6 pixels. The whole
    // gap can be grabbed, though only the bar is painted.
    return Clamp32(int64_t{bar} + 2 * int64_t{spacing});
}

// ---- Sizes

void YSplitter::ComputeCellMinima() {
    for (SizeRecord& record : columnSizes_) record.minimum = 1;
    for (SizeRecord& record : rowSizes_) record.minimum = 1;
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
            Cell& cell = cells_[static_cast<size_t>(r) * columns_ + c];
            if (cell.control != nullptr) {
                // The border counts on both sides. A control 50 wide at least with a border of 4
                // needs 58, which makes the column minimum at least 59 with the extra pixel added
                // below.
                cell.minWidth = Clamp32(2 * int64_t{cell.control->effectiveBorderX} + cell.control->MinWidth());
                cell.minHeight = Clamp32(2 * int64_t{cell.control->effectiveBorderY} + cell.control->MinHeight());
            } else {
                cell.minWidth = cell.minHeight = 1;
            }
            int32_t& columnMinimum = columnSizes_[static_cast<size_t>(c)].minimum;
            columnMinimum = std::max(columnMinimum, Clamp32(int64_t{cell.minWidth} + 1));
            int32_t& rowMinimum = rowSizes_[static_cast<size_t>(r)].minimum;
            rowMinimum = std::max(rowMinimum, Clamp32(int64_t{cell.minHeight} + 1));
        }
    }
}

void YSplitter::DistributeSizes(int32_t available, std::vector<SizeRecord>& records) {
    // Each record adds at least 1, so the division below cannot be by zero; an empty list never
    // reaches it.
    double weights = 0;
    for (SizeRecord& record : records) {
        const double size = record.size.Get();
        // Written so that a size that is not a number takes the minimum.
        const double raised = size >= record.minimum ? size : record.minimum;
        record.size.Set(raised);
        weights += raised >= 1 ? raised : 1;
    }
    const double free = std::max(available, 0);
    // Sizes that already fill the space are left as they are, so repeated layouts do not shift
    // them. Otherwise sizes 100 and 500 with minima of 60 in 300 pixels scale to 50 and 250.
    if (weights != free) {
        for (SizeRecord& record : records) {
            double size = record.size.Get() * free / weights;
            size = size >= 1 ? size : 1;
            // With no space available this brings the sizes to 0, overriding the lower limit of 1.
            size = std::min(size, free);
            record.size.Set(std::max(size, 0.0));
        }
    }
    // Sizes below their minimum are raised from the surplus of the others, in order, when the
    // surplus covers the whole deficit.
    int64_t deficit = 0;
    // Continuing with 50 and 250: the deficit is 10 and the surplus 190, so the result is 60 and
    // 240. If the surplus were too small, the scaled sizes would stand, below their minimum.
    int64_t surplus = 0;
    for (const SizeRecord& record : records) {
        const int64_t size = Trunc32(record.size.Get());
        if (size < record.minimum) deficit += record.minimum - size;
        else surplus += size - record.minimum;
    }
    if (!(deficit > 0 && deficit <= surplus)) return;
    double remaining = static_cast<double>(deficit);
    for (SizeRecord& record : records) {
        const double size = record.size.Get();
        if (Trunc32(size) < record.minimum) {
            record.size.Set(record.minimum);
        } else if (size > record.minimum) {
            // Earlier records give first, each down to its minimum at most. The surplus was
            // counted in whole pixels, so the fractions left over cannot make it fall short.
            const double give = std::min(size - record.minimum, remaining);
            record.size.Set(size - give);
            remaining -= give;
        }
    }
}

void YSplitter::GetContentSize(int32_t& width, int32_t& height) {
    ComputeCellMinima();
    // An empty grid has no gaps, hence the lower limit of 0.
    int64_t w = int64_t{Gap(true)} * std::max(columns_ - 1, 0);
    for (const SizeRecord& record : columnSizes_) w += record.minimum;
    int64_t h = int64_t{Gap(false)} * std::max(rows_ - 1, 0);
    for (const SizeRecord& record : rowSizes_) h += record.minimum;
    width = Clamp32(w);
    height = Clamp32(h);
}

uint8_t YSplitter::GetPlasticAxes() {
    // Bit 1 stands for width and bit 2 for height; one visible control with a positive ratio is
    // enough to set its bit.
    uint8_t axes = 0;
    for (const Cell& cell : cells_) {
        if (cell.control == nullptr || !cell.control->IsVisible()) continue;
        if (cell.control->layoutRatioX > 0) axes |= 1;
        if (cell.control->layoutRatioY > 0) axes |= 2;
    }
    return axes;
}

void YSplitter::Arrange() {
    YControl::Arrange();
    // DistributeSizes below, and DragBar later, read the minima computed here.
    ComputeCellMinima();
    const YPixelRect client = ClientRect();
    const int32_t columnGap = Gap(true);
    const int32_t rowGap = Gap(false);
    // The client rectangle is inclusive, hence the + 1, and there is one gap fewer than columns.
    // From 0 to 305 with two columns and a gap of 6, 300 pixels are left.
    DistributeSizes(Clamp32(int64_t{client.right} - client.left + int64_t{1 - columns_} * columnGap + 1), columnSizes_);
    DistributeSizes(Clamp32(int64_t{client.bottom} - client.top + int64_t{1 - rows_} * rowGap + 1), rowSizes_);
    // The cells start at the client rectangle's corner, as the bars do.
    std::vector<int32_t> left, right, top, bottom;
    CellSpans(columnSizes_, client.left, columnGap, left, right);
    CellSpans(rowSizes_, client.top, rowGap, top, bottom);
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
            YControl* control = cells_[static_cast<size_t>(r) * columns_ + c].control;
            if (control != nullptr) control->PlaceInRect({left[c], top[r], right[c], bottom[r]});
        }
    }
}

// ---- Bars

YSplitter::BarHit YSplitter::HitTestBars(YPixelPoint point, bool remember) {
    BarHit hit;
    const YPixelRect client = ClientRect();
    if (point.x < client.left || point.x > client.right || point.y < client.top || point.y > client.bottom) return hit;
    int64_t start = 0;
    hit.column = BarAt(columnSizes_, point.x, client.left, Gap(true), start);
    // The offset within the bar keeps it from jumping to the pointer: a press at 103 on a bar
    // starting at 100 stores 3, and moving to 120 puts the bar at 117. Where a column bar and a
    // row bar cross, both are hit and dragged together.
    if (hit.column >= 0 && remember) grabX = Clamp32(point.x - start);
    hit.row = BarAt(rowSizes_, point.y, client.top, Gap(false), start);
    if (hit.row >= 0 && remember) grabY = Clamp32(point.y - start);
    return hit;
}

void YSplitter::Paint(YDrawer& drawer) {
    auto* style = dynamic_cast<YStyle*>(&StyleInstance());
    // A style of another type has no PaintSplitter to call, so no bars are drawn.
    if (style == nullptr) return;
    const YPixelRect client = ClientRect();
    const int32_t columnBar = StyleInstance().GetStdMetric(kVSplitterSize);
    const int32_t rowBar = StyleInstance().GetStdMetric(kHSplitterSize);
    const int32_t columnGap = Gap(true);
    const int32_t rowGap = Gap(false);
    for (int32_t k = 0; k + 1 < columns_; ++k) {
        // BarStart gives the start of the gap; the spacing leads to the bar itself.
        const int32_t x = Clamp32(BarStart(columnSizes_, k, client.left, columnGap) + spacing);
        const YPixelRect bar{x, client.top, Clamp32(int64_t{x} + columnBar - 1), client.bottom};
        style->PaintSplitter(*this, drawer, bar, kBarBetweenColumns, dragColumn == k);
    }
    for (int32_t k = 0; k + 1 < rows_; ++k) {
        const int32_t y = Clamp32(BarStart(rowSizes_, k, client.top, rowGap) + spacing);
        const YPixelRect bar{client.left, y, client.right, Clamp32(int64_t{y} + rowBar - 1)};
        style->PaintSplitter(*this, drawer, bar, kBarBetweenRows, dragRow == k);
    }
}

bool YSplitter::DragBar(std::vector<SizeRecord>& records, int32_t bar, int32_t pointer, int32_t grab, int32_t start,
                        int32_t gap) {
    // Also turns away -1, which means no bar is being dragged in this direction.
    if (bar < 0 || static_cast<size_t>(bar) + 1 >= records.size()) return false;
    int64_t before = 0;
    for (int32_t j = 0; j < bar; ++j) before += Trunc32(records[static_cast<size_t>(j)].size.Get() + gap);
    // The length the first neighbour would need for the bar to follow the pointer.
    const int64_t wanted = int64_t{pointer} - grab - start - before;
    SizeRecord& first = records[static_cast<size_t>(bar)];
    SizeRecord& second = records[static_cast<size_t>(bar) + 1];
    const int64_t total = Trunc32(first.size.Get() + second.size.Get());
    // Both neighbours keep their minimum (at least 1); when together they cannot, they stay.
    if (total < int64_t{first.minimum} + second.minimum) return false;
    // With a total of 200 and minima of 60, a wanted 170 becomes 140 and a wanted 20 becomes 60.
    // The second neighbour takes the rest, so the other records are untouched.
    const int64_t width = std::max<int64_t>(std::min<int64_t>(wanted, total - second.minimum), first.minimum);
    first.size.Set(static_cast<double>(width));
    second.size.Set(static_cast<double>(total - width));
    return true;
}

bool YSplitter::OnEvent(InputEvent& event) {
    const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
    switch (event.kind) {
        case InputEvent::kLeftDown: {
            const BarHit hit = HitTestBars(at, true);
            if (hit.column >= 0 || hit.row >= 0) {
                dragColumn = hit.column;
                dragRow = hit.row;
                Invalidate();
            }
            return true;
        }
        case InputEvent::kMove: {
            // Without the mouse capture a move is no drag, even if a bar index is still set.
            if (CaptureControl() != this) return true;
            const YPixelRect client = ClientRect();
            bool moved = DragBar(columnSizes_, dragColumn, at.x, grabX, client.left, Gap(true));
            // The call stands before the || so that the row bar is moved even when the column bar
            // already was.
            moved = DragBar(rowSizes_, dragRow, at.y, grabY, client.top, Gap(false)) || moved;
            if (moved) RequestRelayout();
            return true;
        }
        case InputEvent::kLeftUp:
            dragColumn = dragRow = -1;
            Invalidate();
            return true;
        default: return YControl::OnEvent(event);
    }
}

void YSplitter::NotifyChange(YControl*) { PostOnChange(); }

int32_t YSplitter::HitTestFrame(YPixelPoint point) {
    BarHit hit{dragColumn, dragRow};
    // During a drag the dragged bars decide the cursor, even when the pointer has run past them.
    // Hovering must not remember the hit, since that would overwrite the grab offsets.
    if (dragColumn < 0 && dragRow < 0) hit = HitTestBars(point, false);
    if (hit.column >= 0 && hit.row >= 0) return kCursorSize;
    if (hit.column >= 0) return kCursorArrowLeftRight;
    if (hit.row >= 0) return kCursorArrowUpDown;
    return YControl::HitTestFrame(point);
}

// ---- Definitions and state

void YSplitter::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    if (YVariant* v = widgetxml::Find(element, "background")) SetContentType(v->ToBool() ? kControl : kNoBackground);
    int32_t columns = 1;
    int32_t rows = 1;
    if (YVariant* v = widgetxml::Find(element, "columns")) columns = v->ToInt();
    if (YVariant* v = widgetxml::Find(element, "rows")) rows = v->ToInt();
    // Checked before SetGrid allocates the cells. The product is taken in 64 bits so that it
    // cannot overflow and slip under the limit.
    if (columns < 0 || rows < 0 || columns > kMaxCount || rows > kMaxCount || int64_t{columns} * rows > kMaxCells) {
        throw YException("The splitter grid is too large.", 0);
    }
    SetGrid(columns, rows);
    if (columns <= 0 || rows <= 0) return;
    const std::vector<YControl*> children = Children();
    size_t next = 0;
    for (int32_t r = 0; r < rows && next < children.size(); ++r) {
        // Children fill the grid row by row: with two columns the third child goes to column 0 of
        // row 1. Surplus children get no cell, and surplus cells stay as they are.
        for (int32_t c = 0; c < columns && next < children.size(); ++c) SetCellControl(c, r, children[next++]);
    }
}

bool YSplitter::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    YVariant value;
    for (int32_t r = 0; r < rows_; ++r) {
        value.SetDouble(rowSizes_[static_cast<size_t>(r)].size.Get());
        // The prefixes are "row" and "columns"; LoadState looks for exactly these, so changing one
        // would orphan the sizes already saved.
        node.SetAttribute(IndexedName("row", r), value);
    }
    for (int32_t c = 0; c < columns_; ++c) {
        value.SetDouble(columnSizes_[static_cast<size_t>(c)].size.Get());
        node.SetAttribute(IndexedName("columns", c), value);
    }
    return true;
}

void YSplitter::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    auto load = [&node](const char* prefix, int32_t index, SizeRecord& record) {
        // A missing key keeps the present size. GetAttribute takes no name, so this lookup has to
        // come directly before it.
        if (!node.HasAttribute(IndexedName(prefix, index))) return;
        const double size = node.GetAttribute().ToDouble();
        // An infinite or NaN weight would spoil the scaling of the whole row or column list in
        // DistributeSizes.
        if (std::isfinite(size)) record.size.Set(size);
    };
    // The grid is not part of the state: sizes are read for the present rows and columns only, and
    // keys beyond them are ignored.
    for (int32_t r = 0; r < rows_; ++r) load("row", r, rowSizes_[static_cast<size_t>(r)]);
    for (int32_t c = 0; c < columns_; ++c) load("columns", c, columnSizes_[static_cast<size_t>(c)]);
    RaiseStateLoaded();
}

}  // namespace veltrane::inline gui
