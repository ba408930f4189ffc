#include "gui/definitions/grid_layout.h"

#include <algorithm>

#include "core/base/saturate.h"
#include "gui/control/control.h"
#include "gui/definitions/layout_measures.h"

namespace veltrane::inline gui {

namespace {

// Spans are 16-bit; a grid has no more columns than a span can cover, so that a definition
// cannot make it allocate without bound.
constexpr int32_t kMaxSpan = 32767;
int32_t ToSpan(int32_t n) { return std::clamp(n, 1, kMaxSpan); }

// A fixed control's width (axis 0) or height in the grid: its current size, never less than its
// minimal size (a control nobody sized yet would vanish), except a collapsed one's and a plastic
// one's, which the plastic rows fit later.
int32_t FixedExtent(const YControl& control, int32_t axis) {
    const YPixelSize size = control.CurrentSize();
    const int32_t current = axis == 0 ? size.width : size.height;
    if (control.IsCollapsed() || layout::Plastic(control)) return current;
    return std::max(current, axis == 0 ? control.MinWidth() : control.MinHeight());
}

void SetSpans(YControl& control, int32_t span, int32_t rowSpan) {
    control.layoutData = static_cast<int32_t>((static_cast<uint32_t>(ToSpan(rowSpan)) << 16) |
                                              static_cast<uint32_t>(ToSpan(span)));
}

}  // namespace

YGridLayout::YGridLayout(YControl& owner, int32_t columns, bool fill)
    : YLayout(owner), verticalFill(fill), columns_(ToSpan(columns)) {
    rows_.resize(1);
    cells_.assign(static_cast<size_t>(columns_), nullptr);
}

YControl* YGridLayout::Cell(int32_t row, int32_t column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= columns_) return nullptr;
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
}

void YGridLayout::ReadXml(YXmlNode& element) {
    YLayout::ReadXml(element);
    int32_t columns = 0;
    if (layout::ReadInt(element, "columns", columns)) {
        columns_ = ToSpan(columns);
        cells_.assign(rows_.size() * static_cast<size_t>(columns_), nullptr);
        cursorRow_ = cursorColumn_ = 0;
    }
    layout::ReadBool(element, "verticalfill", verticalFill);
}

void YGridLayout::ReadChildXml(YControl& control, YXmlNode& element) {
    int32_t span = 0;
    if (layout::ReadInt(element, "hspan", span)) SetCellSpan(control, span, true);
    if (layout::ReadInt(element, "vspan", span)) SetSpans(control, ColumnSpan(control), span);
}

void YGridLayout::AddRow() {
    rows_.push_back(Row());
    cells_.resize(cells_.size() + static_cast<size_t>(columns_), nullptr);
    cursorRow_ = RowCount() - 1;
    cursorColumn_ = 0;
}

void YGridLayout::Advance() {
    if (cursorRow_ == RowCount()) AddRow();
    if (++cursorColumn_ >= columns_) {
        cursorColumn_ = 0;
        ++cursorRow_;
    }
}

void YGridLayout::AddControl(YControl& control) {
    // Out of any layout first (this grid too), so that its old cell is emptied before it moves.
    if (control.owningLayout != nullptr) control.owningLayout->Remove(control);
    if (cursorRow_ == RowCount()) AddRow();
    const size_t index = static_cast<size_t>(cursorRow_) * static_cast<size_t>(columns_) +
                         static_cast<size_t>(cursorColumn_);
    if (cells_[index] != nullptr) Remove(*cells_[index]);
    Insert(control);
    cells_[index] = &control;
    SetSpans(control, 1, 1);
    Advance();
}

void YGridLayout::Remove(YControl& control) {
    YLayout::Remove(control);
    auto found = std::find(cells_.begin(), cells_.end(), &control);
    if (found != cells_.end()) *found = nullptr;
}

void YGridLayout::SetCellSpan(YControl& control, int32_t span, bool advance) {
    span = ToSpan(span);
    SetSpans(control, span, RowSpan(control));
    if (advance) {
        for (int32_t i = 1; i < span; ++i) Advance();
    }
}

std::vector<YGridLayout::Placed> YGridLayout::Counting() const {
    std::vector<Placed> placed;
    const int32_t rows = RowCount();
    const size_t cells = cells_.size();
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
            const size_t ahead = static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c) + 8;
            if (ahead < cells && cells_[ahead] != nullptr) YControl::PrefetchLayoutData(cells_[ahead]);
            YControl* control = Cell(r, c);
            if (control == nullptr || !layout::Shown(*control)) continue;
            const int32_t span = std::min(std::max(1, ColumnSpan(*control)), columns_ - c);
            const int32_t rowSpan = std::min(std::max(1, RowSpan(*control)), rows - r);
            placed.push_back({control, r, c, span, rowSpan});
        }
    }
    return placed;
}

void YGridLayout::FitPlasticRows(const std::vector<Placed>& cells, const std::vector<int64_t>& widths) {
    for (Row& row : rows_) {
        if (row.allPlastic) row.height = 0;
    }
    for (const Placed& p : cells) {
        Row& row = rows_[static_cast<size_t>(p.row)];
        if (!row.allPlastic || p.rowSpan > 1 || !layout::Plastic(*p.control)) continue;
        row.height = std::max(row.height,
                              layout::PlasticExtent(*p.control, 0, Clamp32(widths[static_cast<size_t>(p.column)])));
    }
}

void YGridLayout::Measure(YControl&, LayoutAccumulators& acc, const SizeMeasure& measure) {
    const std::vector<Placed> cells = Counting();
    if (cells.empty()) return;
    const int32_t gapR = layout::Gap(*this, 4);
    const int32_t gapC = layout::Gap(*this, 5);
    const size_t n = static_cast<size_t>(columns_);

    // 1. Row heights and all-plastic flags.
    for (Row& row : rows_) row = {0, 0, true};
    for (const Placed& p : cells) {
        if (p.rowSpan > 1) continue;
        Row& row = rows_[static_cast<size_t>(p.row)];
        if (!layout::Plastic(*p.control)) row.allPlastic = false;
        row.height = std::max(row.height, measure.height(*p.control));
    }
    // 2. Single-column minima and ratios.
    std::vector<int64_t> colMin(n, 0), colRatio(n, 0);
    std::vector<bool> used(n, false);
    for (const Placed& p : cells) {
        for (int32_t k = 0; k < p.span; ++k) used[static_cast<size_t>(p.column + k)] = true;
        const Row& row = rows_[static_cast<size_t>(p.row)];
        if (row.allPlastic || p.span != 1) continue;
        const size_t c = static_cast<size_t>(p.column);
        if (layout::Plastic(*p.control)) {
            colMin[c] = std::max<int64_t>(colMin[c], layout::PlasticExtent(*p.control, 1, row.height));
        } else {
            colMin[c] = std::max<int64_t>(colMin[c], measure.width(*p.control));
            colRatio[c] = std::max<int64_t>(colRatio[c], layout::RatioX(*p.control));
        }
    }
    // 3. Spanning controls, narrowest spans first, then column by column and row by row.
    std::vector<Placed> spanning;
    for (const Placed& p : cells) {
        if (p.span >= 2 && !rows_[static_cast<size_t>(p.row)].allPlastic) spanning.push_back(p);
    }
    std::stable_sort(spanning.begin(), spanning.end(), [](const Placed& a, const Placed& b) {
        return a.span != b.span ? a.span < b.span : a.column < b.column;
    });
    {
        {
            for (const Placed& p : spanning) {
                const int32_t c = p.column, s = p.span;
                int64_t w = measure.width(*p.control);
                int64_t sum = 0;
                bool ratioMet = false;
                for (int32_t k = c; k < c + s; ++k) {
                    sum += colMin[static_cast<size_t>(k)];
                    if (colRatio[static_cast<size_t>(k)] <= 0) continue;
                    ratioMet = true;
                    if (w > sum) {
                        int64_t ratios = 0;
                        for (int32_t j = c; j < c + s; ++j) {
                            if (colRatio[static_cast<size_t>(j)] > 0) ratios += colRatio[static_cast<size_t>(j)];
                            else w -= colMin[static_cast<size_t>(j)];
                        }
                        for (int32_t j = c; j < c + s; ++j) {
                            const size_t i = static_cast<size_t>(j);
                            if (colRatio[i] > 0)
                                colMin[i] = std::max<int64_t>(colMin[i], layout::MulDiv(colRatio[i], w, ratios));
                        }
                    }
                    break;
                }
                if (ratioMet) continue;
                int64_t total = 0;
                for (int32_t k = c; k < c + s; ++k) total += colMin[static_cast<size_t>(k)];
                if (w <= total) continue;
                if (total == 0) {
                    colMin[static_cast<size_t>(c)] = w;
                    colRatio[static_cast<size_t>(c)] = std::max<int64_t>(colRatio[static_cast<size_t>(c)],
                                                                         layout::RatioX(*p.control));
                } else {
                    int64_t excess = w - total, remaining = total;
                    for (int32_t k = c; k < c + s && remaining > 0; ++k) {
                        const size_t i = static_cast<size_t>(k);
                        const int64_t old = colMin[i];
                        const int64_t part = layout::MulDiv(old, excess, remaining);
                        colMin[i] = old + part;
                        remaining -= old;
                        excess -= part;
                    }
                }
            }
        }
    }
    if (evenColumns) EvenOut(used, colRatio);
    // 4. Ratio columns evened out to one width per ratio unit.
    int64_t ratioTotal = 0;
    for (int64_t ratio : colRatio) ratioTotal += ratio;
    if (ratioTotal > 0) {
        int64_t need = 0;
        for (size_t i = 0; i < n; ++i) {
            if (colRatio[i] > 0) need = std::max<int64_t>(need, layout::MulDiv(colMin[i], ratioTotal, colRatio[i]));
        }
        for (size_t i = 0; i < n; ++i) {
            if (colRatio[i] > 0) colMin[i] = layout::MulDiv(colRatio[i], need, ratioTotal);
        }
    }
    // 5. All-plastic rows from the column widths.
    FitPlasticRows(cells, colMin);
    // 6. The grid's size.
    int64_t width = 0;
    int64_t usedCount = 0;
    for (size_t i = 0; i < n; ++i) {
        width += colMin[i];
        usedCount += used[i] ? 1 : 0;
    }
    width += std::max<int64_t>(0, usedCount - 1) * gapC;
    int64_t height = 0;
    for (const Row& row : rows_) {
        if (row.height > 0) height += int64_t{row.height} + gapR;
    }
    height = std::max<int64_t>(0, height - gapR);
    // 7. A strip at the top.
    layout::TakeStrip(Clamp32(height), gapR, acc.usedH, acc.restMinH, acc.gapTop, acc.gapLeft, acc.gapRight);
    acc.restMinW = std::max(acc.restMinW, Clamp32(width));
}

void YGridLayout::EvenOut(std::vector<bool>& used, std::vector<int64_t>& colRatio) {
    int64_t largest = 1;
    for (int64_t ratio : colRatio) largest = std::max(largest, ratio);
    for (size_t i = 0; i < colRatio.size(); ++i) {
        used[i] = true;
        colRatio[i] = largest;
    }
}

YPixelRect YGridLayout::Arrange(YControl&, const YPixelRect& area) {
    const std::vector<Placed> cells = Counting();
    if (cells.empty()) return area;
    const int32_t gapR = layout::Gap(*this, 4);
    const int32_t gapC = layout::Gap(*this, 5);
    const size_t n = static_cast<size_t>(columns_);

    // 1. Column widths and ratios from the single-column controls; columns in use.
    std::vector<int64_t> colW(n, 0), colRatio(n, 0), count(n, 0);
    for (const Placed& p : cells) {
        for (int32_t k = 0; k < p.span; ++k) ++count[static_cast<size_t>(p.column + k)];
        const Row& row = rows_[static_cast<size_t>(p.row)];
        if (row.allPlastic || p.span != 1) continue;
        const size_t c = static_cast<size_t>(p.column);
        if (layout::Plastic(*p.control))
            colW[c] = std::max<int64_t>(colW[c], layout::PlasticExtent(*p.control, 1, row.height));
        else if (layout::RatioX(*p.control) > 0) colRatio[c] = std::max<int64_t>(colRatio[c], layout::RatioX(*p.control));
        else
            colW[c] = std::max<int64_t>(colW[c],
                                        int64_t{FixedExtent(*p.control, 0)} + 2 * int64_t{p.control->effectiveBorderX});
    }
    // 2. Spanning controls, column by column and row by row.
    std::vector<Placed> spanning;
    for (const Placed& p : cells) {
        if (p.span >= 2 && !rows_[static_cast<size_t>(p.row)].allPlastic) spanning.push_back(p);
    }
    std::stable_sort(spanning.begin(), spanning.end(),
                     [](const Placed& a, const Placed& b) { return a.column < b.column; });
    {
        for (const Placed& p : spanning) {
            const int32_t c = p.column, s = p.span;
            int64_t w = layout::Plastic(*p.control)
                            ? layout::PlasticExtent(*p.control, 1, rows_[static_cast<size_t>(p.row)].height)
                            : p.control->MinWidth();
            int64_t total = 0, largest = 0, ratios = 0;
            for (int32_t k = c; k < c + s; ++k) {
                const size_t i = static_cast<size_t>(k);
                total += colW[i];
                largest = std::max(largest, colRatio[i]);
                ratios += colRatio[i];
            }
            const int32_t d = layout::RatioX(*p.control);
            if (d < 1) {
                if (total >= w) continue;
                if (largest < 1) {
                    const int64_t share = (w - total) / s;
                    colW[static_cast<size_t>(c)] += (w - total) - share * (s - 1);
                    for (int32_t k = c + 1; k < c + s; ++k) colW[static_cast<size_t>(k)] += share;
                } else {
                    for (int32_t k = c; k < c + s; ++k) {
                        if (colRatio[static_cast<size_t>(k)] <= 0) w -= colW[static_cast<size_t>(k)];
                    }
                    for (int32_t k = c; k < c + s; ++k) {
                        const size_t i = static_cast<size_t>(k);
                        if (colRatio[i] > 0) colW[i] = std::max<int64_t>(colW[i], layout::MulDiv(w, colRatio[i], ratios));
                    }
                }
            } else if (largest < d) {
                colRatio[static_cast<size_t>(c)] = d;
            }
        }
    }
    if (evenColumns) {
        std::vector<bool> used(n, false);
        EvenOut(used, colRatio);
        for (size_t i = 0; i < n; ++i) count[i] = std::max<int64_t>(count[i], 1);
    }
    // 3. Row heights, ratios and all-plastic flags from the current sizes.
    for (Row& row : rows_) row = {0, 0, true};
    for (const Placed& p : cells) {
        if (p.rowSpan > 1) continue;
        Row& row = rows_[static_cast<size_t>(p.row)];
        if (!layout::Plastic(*p.control)) row.allPlastic = false;
        row.height = std::max(row.height, Clamp32(2 * int64_t{p.control->effectiveBorderY} + FixedExtent(*p.control, 1)));
        row.ratio = std::max(row.ratio, layout::RatioY(*p.control));
    }
    // 4. Vertical fill: ratio rows share the area's height.
    if (verticalFill && !rows_.empty()) {
        int64_t h = int64_t{area.bottom} - area.top + 1;
        int64_t ratioSum = 0, sized = 0;
        for (const Row& row : rows_) {
            if (row.ratio > 0) ratioSum += row.ratio;
            else if (row.height > 0) h -= row.height;
            if (row.ratio > 0 || row.height > 0) ++sized;
        }
        h -= std::max<int64_t>(0, sized - 1) * gapR;
        for (Row& row : rows_) {
            if (row.ratio <= 0) continue;
            const int32_t height = layout::MulDiv(h, row.ratio, ratioSum);
            row.height = height;
            h -= height;
            ratioSum -= row.ratio;
        }
    }
    // 5. Column widths: ratio columns share what the fixed ones leave.
    int64_t usedCount = 0;
    for (int64_t c : count) usedCount += c > 0 ? 1 : 0;
    int64_t w = int64_t{area.right} - area.left + 1 - std::max<int64_t>(0, usedCount - 1) * gapC;
    int64_t ratioSum = 0;
    for (size_t i = 0; i < n; ++i) {
        if (colRatio[i] > 0) ratioSum += colRatio[i];
        else w -= colW[i];
    }
    for (size_t i = 0; i < n; ++i) {
        if (colRatio[i] <= 0) continue;
        const int64_t share = layout::MulDiv(w, colRatio[i], ratioSum);
        colW[i] = std::max(share, colW[i]);
        w -= share;
        ratioSum -= colRatio[i];
    }
    // 6. All-plastic rows from the final widths.
    FitPlasticRows(cells, colW);
    // 7. Column edges.
    std::vector<int64_t> end(n, 0);
    int64_t x = area.left;
    for (size_t i = 0; i < n; ++i) {
        x += colW[i] + (count[i] > 0 ? gapC : 0);
        end[i] = x;
    }
    // 8. Rows from the top (the cells come row by row).
    int64_t y = area.top;
    size_t next = 0;
    for (int32_t r = 0; r < RowCount(); ++r) {
        const size_t first = next;
        while (next < cells.size() && cells[next].row == r) ++next;
        const int32_t height = rows_[static_cast<size_t>(r)].height;
        if (height <= 0) continue;
        for (size_t i = first; i < next; ++i) {
            const Placed& p = cells[i];
            int64_t bottom = y - 1 + int64_t{p.rowSpan - 1} * gapR;
            for (int32_t k = r; k < r + p.rowSpan; ++k) bottom += rows_[static_cast<size_t>(k)].height;
            const int64_t left = p.column == 0 ? area.left : end[static_cast<size_t>(p.column - 1)];
            const int64_t right = end[static_cast<size_t>(p.column + p.span - 1)] - gapC - 1;
            p.control->PlaceInRect({Clamp32(left), Clamp32(y), Clamp32(right), Clamp32(bottom)});
        }
        y += int64_t{height} + gapR;
    }
    YPixelRect rest = area;
    rest.top = Clamp32(y);
    return rest;
}

uint8_t YGridLayout::GetResizableAxes() {
    uint8_t axes = 0;
    for (YControl* control : cells_) {
        if (control == nullptr || !layout::Shown(*control)) continue;
        const uint8_t resizable = layout::ResizableAxes(*control);
        if (layout::RatioX(*control) > 0) axes |= resizable & 1;
        if (verticalFill && layout::RatioY(*control) > 0) axes |= resizable & 2;
    }
    return axes;
}

}  // namespace veltrane::inline gui
