/*
 * Measures, lays out and paints table rows and the cells in them. A row's Layout, HeightForWidth
 * and Paint first call ComputeCellWidths, which settles the cells without a percentage and fills
 * in missing percentages, and then SharePercentages, which divides the free width. The results sit
 * in each cell's width, which every such pass overwrites. Cells stack their children inside an
 * inset of padding and border, and Paint aligns them by the height that Layout stored, so Layout
 * has to run first. Sums are mostly kept in 64 bits and clamped on the way out.
 */
#include "gui/markup/stml_table.h"

#include <algorithm>

#include "core/base/saturate.h"
#include "graphics/drawer/drawer.h"

namespace veltrane::inline gui {

namespace {
// Puts the drawer's clip back on every way out.
class ClipRestorer {
public:
    explicit ClipRestorer(YDrawer& drawer) : drawer_(drawer), saved_(drawer.GetClipRect()) {}
    ~ClipRestorer() { drawer_.SetClipRect(saved_); }
    // A copy would set the saved clip a second time when it went out of scope.
    ClipRestorer(const ClipRestorer&) = delete;
    ClipRestorer& operator=(const ClipRestorer&) = delete;
    const YPixelRect& Saved() const { return saved_; }

private:
    YDrawer& drawer_;
    YPixelRect saved_;
};
}  // namespace

// ---- StmlCell ----

int32_t StmlCell::Inset(const StmlContext& context) const {
    // The horizontal scale serves both directions, so the same inset comes off the width and the
    // height.
    return Clamp32(2LL * context.drawer->ScaleX(padding) + 2LL * context.drawer->ScaleX(border));
}

// Stacks the children, offering each the height the earlier ones left, and caps the total at the
// height given. With height 50, inset 4 and children that return 30 and 25, the second is offered
// 16 and the cell ends at 4 + 46 = 50.
int32_t StmlCell::Layout(const StmlContext& context, YPixelSize size) {
    const int32_t inset = Inset(context);
    const int64_t avail = static_cast<int64_t>(size.height) - inset;
    int64_t used = 0;
    for (auto& child : children) {
        used += child->Layout(context, {Clamp32(static_cast<int64_t>(size.width) - inset), Clamp32(avail - used)});
    }
    height = Clamp32(inset + std::min(used, avail));
    return height;
}

// The children are measured in the width inside the inset; the inset is then added back to both
// results, so callers deal in outer sizes.
int32_t StmlCell::HeightForWidth(const StmlContext& context, int32_t w, int32_t& widest) {
    const int32_t inset = Inset(context);
    int32_t inner = 0;
    const int32_t sum = StmlContainer::HeightForWidth(context, Clamp32(static_cast<int64_t>(w) - inset), inner);
    widest = Clamp32(static_cast<int64_t>(inset) + inner);
    return Clamp32(static_cast<int64_t>(inset) + sum);
}

// A metric or pixel width can only raise the minimum that the content needs. Percentages are left
// out, since they mean nothing without the row's width; the row handles them in its own MinWidth.
int32_t StmlCell::MinWidth(const StmlContext& context) {
    int32_t w = StmlContainer::MinWidth(context);
    if (widthSpec.kind == StmlDimension::kMetric) {
        w = std::max(w, context.drawer->GetStdMetric(widthSpec.named));
    } else if (widthSpec.kind == StmlDimension::kPixels) {
        w = std::max(w, context.drawer->ScaleX(widthSpec.number));
    }
    return Clamp32(static_cast<int64_t>(w) + Inset(context));
}

int32_t StmlCell::MinHeight(const StmlContext& context) {
    return Clamp32(static_cast<int64_t>(StmlContainer::MinHeight(context)) + Inset(context));
}

void StmlCell::Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) {
    const int32_t p = context.drawer->ScaleX(padding);
    const int32_t b = context.drawer->ScaleX(border);
    const uint32_t state = PaintBackground(context, rect, paintState, b, borderAlpha);
    const int64_t i = static_cast<int64_t>(p) + b;
    const int64_t left = rect.left + i, right = rect.right - i, bottom = rect.bottom - i;
    int64_t top = rect.top + i;
    // The distance from the first to the last content line, using the height stored by Layout. In
    // a rect from 0 to 99 with inset 4 per side and height 28, t is 19: bottom alignment starts at
    // 95 - 19 = 76, centring at (0 + 99 - 19 + 1) / 2 = 40.
    const int64_t t = static_cast<int64_t>(height) - 2 * i - 1;
    if (valign == 2) {
        // Content taller than the cell starts at the top inset rather than above it.
        top = std::max(top, bottom - t);
    } else if (valign == 1) {
        const int64_t y = (static_cast<int64_t>(rect.top) + rect.bottom - t + 1) / 2;
        if (y > top) top = y;
    }
    // No room inside the inset: the background is already painted, and the children are left out.
    if (left > right) return;
    PaintChildren(context, Clamp32(left), Clamp32(top), Clamp32(right), state);
}

// ---- StmlRow ----

int64_t StmlRow::Spaces() const { return children.empty() ? 0 : static_cast<int64_t>(children.size() - 1) * cellSpaces; }

// A pixel height of 0 counts as not given. A percentage is not fixed either, as it depends on a
// height known only in Layout.
bool StmlRow::HasFixedHeight() const {
    return heightSpec.kind == StmlDimension::kMetric ||
           (heightSpec.kind == StmlDimension::kPixels && heightSpec.number != 0);
}

// Meaningful only after HasFixedHeight() has returned true; any kind other than a metric is read
// as pixels.
int32_t StmlRow::FixedHeight(const StmlContext& context) const {
    return heightSpec.kind == StmlDimension::kMetric ? context.drawer->GetStdMetric(heightSpec.named)
                                                     : context.drawer->ScaleY(heightSpec.number);
}

// Sorts the cells into content-fitted, percentage and fixed ones. Percentage cells do not get a
// width here and are missing from the sum; SharePercentages has to follow for them. Shares are
// written into widthSpec, so a non-zero share counts as a given percentage on later calls.
int32_t StmlRow::ComputeCellWidths(const StmlContext& context) {
    YDrawer& drawer = *context.drawer;
    int64_t fixed = 0, percentages = 0, sharing = 0;
    for (size_t k = 0; k < children.size(); ++k) {
        StmlCell& cell = Cell(k);
        const int64_t edges = 2LL * drawer.ScaleX(cell.padding) + 2LL * drawer.ScaleX(cell.border);
        if (cell.autosize) {
            int32_t w = 0;
            // The huge width keeps the content from wrapping for lack of room, so w receives its
            // natural width.
            cell.HeightForWidth(context, INT32_MAX, w);
            // The content width already holds the cell's inset; it is counted once more here.
            cell.width = Clamp32(w + edges);
            fixed += cell.width;
        } else if (cell.widthSpec.kind == StmlDimension::kPercent) {
            percentages += cell.widthSpec.number;
            if (cell.widthSpec.number == 0) ++sharing;
        } else {
            const int64_t base = cell.widthSpec.kind == StmlDimension::kMetric ? drawer.GetStdMetric(cell.widthSpec.named)
                                                                               : drawer.ScaleX(cell.widthSpec.number);
            cell.width = Clamp32(base + edges);
            fixed += cell.width;
        }
    }
    if (sharing > 0) {
        int64_t rest = 100 - percentages;
        for (size_t k = 0; k < children.size(); ++k) {
            StmlCell& cell = Cell(k);
            if (cell.autosize || cell.widthSpec.kind != StmlDimension::kPercent || cell.widthSpec.number != 0) continue;
            // Dividing by the number of cells still waiting spreads the rounding. With 30 percent
            // given and three cells open, the shares are 70 / 3 = 23, 47 / 2 = 23 and 24 / 1 = 24,
            // which add up to exactly 70.
            const int64_t share = rest / sharing--;
            cell.widthSpec.number = Clamp32(share);
            rest -= share;
        }
    }
    return Clamp32(fixed);
}

void StmlRow::SharePercentages(int64_t free) {
    for (size_t k = 0; k < children.size(); ++k) {
        StmlCell& cell = Cell(k);
        // Percentages above 100 in all, or a negative free width, never give a negative width.
        if (cell.IsPercentage()) cell.width = Clamp32(std::max<int64_t>(0, free * cell.widthSpec.number / 100));
    }
}

// The row is as tall as its tallest cell plus the inset, and a given height can only raise that.
// Cells are not laid out again for the raised height; Paint hands each the full inner height.
int32_t StmlRow::Layout(const StmlContext& context, YPixelSize size) {
    YDrawer& drawer = *context.drawer;
    const int64_t inset = 2LL * drawer.ScaleX(padding) + 2LL * drawer.ScaleX(border);
    const int32_t fixed = ComputeCellWidths(context);
    SharePercentages(static_cast<int64_t>(size.width) - inset - Spaces() - fixed);
    int32_t h = 0;
    for (size_t k = 0; k < children.size(); ++k) {
        StmlCell& cell = Cell(k);
        h = std::max(h, cell.Layout(context, {cell.width, Clamp32(size.height - inset)}));
    }
    int64_t result = inset + h;
    if (heightSpec.IsGiven()) {
        int64_t o;
        if (heightSpec.kind == StmlDimension::kMetric) {
            o = std::min(drawer.GetStdMetric(heightSpec.named), size.height);
        } else if (heightSpec.kind == StmlDimension::kPercent) {
            // Half of an available height of 200 gives 100; cells needing 120 with the inset still
            // make the row 120. Unlike the two other kinds, a percentage is not capped at the
            // available height.
            o = static_cast<int64_t>(heightSpec.number) * size.height / 100;
        } else {
            o = std::min(drawer.ScaleY(heightSpec.number), size.height);
        }
        result = std::max(result, o);
    }
    height = Clamp32(result);
    return height;
}

int32_t StmlRow::HeightForWidth(const StmlContext& context, int32_t w, int32_t& widest) {
    if (HasFixedHeight()) {
        // With a fixed height the cells need no measuring at this width, so the minimum width
        // stands in for the widest line.
        widest = MinWidth(context);
        return FixedHeight(context);
    }
    YDrawer& drawer = *context.drawer;
    const int64_t edges = 2LL * drawer.ScaleX(border) + 2LL * drawer.ScaleX(padding);
    int64_t wide = Spaces() + edges;
    const int32_t fixed = ComputeCellWidths(context);
    SharePercentages(static_cast<int64_t>(w) - wide - fixed);
    int32_t highest = 0;
    int64_t need = 0;
    for (size_t k = 0; k < children.size(); ++k) {
        StmlCell& cell = Cell(k);
        int32_t cw = 0;
        highest = std::max(highest, cell.HeightForWidth(context, cell.width, cw));
        if (!cell.IsPercentage()) {
            wide += cell.width;
        } else if (cell.widthSpec.number > 0) {
            // The free width at which this cell's share would hold its content, rounded up:
            // content of 50 at 30 percent needs (5000 + 29) / 30 = 167. The largest need is taken,
            // not the sum, because all percentages divide the same free width. Cells with a share
            // of 0 are skipped, which also avoids dividing by zero.
            need = std::max(need, (static_cast<int64_t>(cw) * 100 + cell.widthSpec.number - 1) / cell.widthSpec.number);
        }
    }
    widest = Clamp32(wide + need);
    return Clamp32(highest + edges);
}

int32_t StmlRow::MinWidth(const StmlContext& context) {
    YDrawer& drawer = *context.drawer;
    // Has to come before the loop, which reads the percentages it fills in.
    const int64_t fixed = ComputeCellWidths(context);
    int64_t c = 0;
    for (size_t k = 0; k < children.size(); ++k) {
        StmlCell& cell = Cell(k);
        if (cell.IsPercentage() && cell.widthSpec.number > 0) {
            c = std::max(c, (static_cast<int64_t>(cell.MinWidth(context)) * 100 + cell.widthSpec.number - 1) /
                                cell.widthSpec.number);
        }
    }
    return Clamp32(fixed + c + 2LL * drawer.ScaleX(border) + 2LL * drawer.ScaleX(padding) + Spaces());
}

int32_t StmlRow::MinHeight(const StmlContext& context) {
    if (HasFixedHeight()) return FixedHeight(context);
    int32_t highest = 0;
    for (size_t k = 0; k < children.size(); ++k) highest = std::max(highest, Cell(k).MinHeight(context));
    return Clamp32(static_cast<int64_t>(highest) + 2LL * context.drawer->ScaleX(border) +
                   2LL * context.drawer->ScaleX(padding));
}

void StmlRow::Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) {
    YDrawer& drawer = *context.drawer;
    const int32_t p = drawer.ScaleX(padding);
    const int32_t b = drawer.ScaleX(border);
    const uint32_t state = PaintBackground(context, rect, paintState, b, borderAlpha);
    const int64_t i = static_cast<int64_t>(p) + b;
    const int64_t left = rect.left + i, top = rect.top + i, right = rect.right - i, bottom = rect.bottom - i;
    const int32_t fixed = ComputeCellWidths(context);
    // The widths are worked out again for the rect actually painted, which may differ from the one
    // laid out. Edges are inclusive, hence the + 1.
    SharePercentages(right - left + 1 - Spaces() - fixed);
    // Cells that reach past the row (fixed widths wider than it) are clipped to it.
    const ClipRestorer restorer(drawer);
    const YPixelRect& saved = restorer.Saved();
    // Intersecting with the old clip keeps the row within whatever its container allowed.
    const YPixelRect inside{std::max(saved.left, rect.left), std::max(saved.top, rect.top),
                            std::min(saved.right, rect.right), std::min(saved.bottom, rect.bottom)};
    if (inside.IsEmpty()) return;
    drawer.SetClipRect(inside);
    int64_t x = left;
    for (size_t k = 0; k < children.size() && x <= right; ++k) {
        StmlCell& cell = Cell(k);
        const int64_t cellRight = x + cell.width - 1;
        // A cell of width 0 is not painted, but the spacing after it still counts.
        if (cellRight >= x) cell.Paint(context, {Clamp32(x), Clamp32(top), Clamp32(cellRight), Clamp32(bottom)}, state);
        x += static_cast<int64_t>(cell.width) + cellSpaces;
    }
}

}  // namespace veltrane::inline gui
