/*
 * Places controls one after another along a line, either as a strip at one side of the area
 * (YSideLayout) or over the whole area (YStackLayout). Arranging first finds the line's thickness,
 * then its totals, and only then places, because the shared lengths depend on those totals.
 * WalkLine carries the position and the room still to be shared from control to control, while a
 * chooser picks each length. Measuring builds on the same totals but writes the need into the
 * accumulators. The fixed total holds one gap more than the line has, and its users take that gap
 * off again.
 */
#include "gui/definitions/side_layout.h"

#include <algorithm>

#include "core/base/exception.h"
#include "core/base/saturate.h"
#include "gui/control/control.h"
#include "gui/control/style_services.h"
#include "gui/definitions/layout_measures.h"

namespace veltrane::inline gui {

namespace {

[[noreturn]] void BadDirection() { throw YException("Invalid side-layout direction.", YException::kGeneral); }

int32_t ShownCount(const std::vector<YControl*>& controls) {
    return static_cast<int32_t>(
        std::count_if(controls.begin(), controls.end(), [](YControl* c) { return layout::Shown(*c); }));
}

YControl* OnlyShown(const std::vector<YControl*>& controls) {
    for (YControl* control : controls) {
        if (layout::Shown(*control)) return control;
    }
    return nullptr;
}

/// The largest measured extent of the shown controls (widths or heights); `any` tells whether
/// one is shown.
int32_t Largest(const std::vector<YControl*>& controls, int32_t (*extent)(const YControl&), bool& any) {
    int32_t largest = 0;
    any = false;
    for (YControl* control : controls) {
        if (!layout::Shown(*control)) continue;
        // The first shown control replaces the starting 0, so 0 never hides a negative extent.
        largest = any ? std::max(largest, extent(*control)) : extent(*control);
        any = true;
    }
    return largest;
}

bool AnyKeepsRatio(const std::vector<YControl*>& controls) {
    return std::any_of(controls.begin(), controls.end(),
                       [](YControl* c) { return layout::Shown(*c) && (c->keepRatioX || c->keepRatioY); });
}

/// The single plastic, shown control of a layout that holds exactly one control, else null.
YControl* SinglePlastic(const std::vector<YControl*>& controls) {
    // Hidden controls count in this size: a plastic control beside a hidden one gives null,
    // although it is the only one shown.
    if (controls.size() != 1) return nullptr;
    YControl* control = controls.front();
    return layout::Shown(*control) && layout::Plastic(*control) ? control : nullptr;
}

}  // namespace

// ---- The line algorithms

LineSums YSideLayout::SumLine(int32_t across, const SizeMeasure& measure, int32_t gap, bool vertical) {
    // Splits the line into lengths known now and ratios that share what is left. It isn't a pure
    // query: plastic controls get their new length through SetSize on the way, during measuring as
    // well.
    LineSums sums;
    int64_t fixed = 0, plasticRatio = 0, plasticFixed = 0, ratioSum = 0;
    for (size_t i = 0; i < controls_.size(); ++i) {
        // Fetches the data of a control eight places ahead while the current one is worked on; the
        // result doesn't depend on it.
        if (i + 8 < controls_.size()) YControl::PrefetchLayoutData(controls_[i + 8]);
        YControl* control = controls_[i];
        if (!layout::Shown(*control)) continue;
        ++sums.count;
        const int32_t ratio = vertical ? layout::RatioY(*control) : layout::RatioX(*control);
        if (layout::Plastic(*control)) {
            // The extent along the line follows from the line's thickness.
            const int32_t border = vertical ? control->effectiveBorderX : control->effectiveBorderY;
            // A column gives each plastic control its width (axis 0) and gets a height back; a row
            // gives the height (axis 1) and gets a width. The borders across the line come off
            // first.
            const int32_t length = layout::PlasticExtent(*control, vertical ? 0 : 1,
                                                         Clamp32(int64_t{across} - 2 * int64_t{border}));
            if (vertical) control->SetSize(control->Width(), length);
            else control->SetSize(length, control->Height());
            (ratio != 0 ? plasticRatio : plasticFixed) += length;
            // A plastic control's ratio joins the sum although its length is already known.
            ratioSum += ratio;
        } else if (ratio == 0 || (vertical && control->IsCollapsed())) {
            // A collapsed control with a ratio still shares a horizontal line.
            fixed += vertical ? measure.height(*control) : measure.width(*control);
        } else {
            // Only the ratio is noted; ColumnMinHeight and RowMinWidth work out the room such a
            // control needs.
            ratioSum += ratio;
        }
        // Each shown control brings a gap and its own space after it, the last one too. Lengths 20
        // and 30 with gap 4 and no space give 58, and the users subtract one gap to reach the true
        // 54.
        fixed += int64_t{gap} + control->layoutData;
    }
    sums.ratioSum = Clamp32(ratioSum);
    sums.fixed = Clamp32(fixed);
    sums.plasticRatio = Clamp32(plasticRatio);
    sums.plasticFixed = Clamp32(plasticFixed);
    return sums;
}

int32_t YSideLayout::ColumnMinHeight(int32_t fixed, int32_t ratioSum, const SizeMeasure& measure, int32_t gap) const {
    int64_t need = 0;
    if (ratioSum >= 1) {
        for (YControl* control : controls_) {
            if (!layout::Shown(*control) || layout::RatioY(*control) < 1 || layout::Plastic(*control) ||
                control->IsCollapsed())
                continue;
            // The shared room must be large enough for the most demanding control. Heights 30 and
            // 60 with ratios 1 and 3 ask for 30 * 4 / 1 = 120 and 60 * 4 / 3 = 80; a room of 120
            // gives them 30 and 90. Collapsed and plastic controls are passed over because their
            // lengths stand in the fixed sums.
            need = std::max<int64_t>(need, int64_t{measure.height(*control)} * ratioSum / layout::RatioY(*control));
        }
    }
    return Clamp32(std::max<int64_t>(0, need + fixed - gap));
}

// Works like ColumnMinHeight with two differences: collapsed controls take part, as SumLine counts
// their ratio in a row, and the result may be negative, so callers limit it to 0.
int32_t YSideLayout::RowMinWidth(int32_t fixed, int32_t ratioSum, const SizeMeasure& measure, int32_t gap) const {
    int64_t need = 0;
    if (ratioSum > 0) {
        for (YControl* control : controls_) {
            if (!layout::Shown(*control) || layout::RatioX(*control) <= 0 || layout::Plastic(*control)) continue;
            need = std::max<int64_t>(need, int64_t{measure.width(*control)} * ratioSum / layout::RatioX(*control));
        }
    }
    return Clamp32(int64_t{fixed} - gap + need);
}

// A single shown control gets the whole rectangle whatever its ratio, limits or proportions. True
// means that nothing is left to place, which includes the case of no shown control.
bool YSideLayout::PlacedAlone(const YPixelRect& rect) {
    const int32_t shown = ShownCount(controls_);
    if (shown == 1) OnlyShown(controls_)->PlaceInRect(rect);
    return shown <= 1;
}

namespace {

/// The walk shared by both line placements: visits the shown controls (from the far end when
/// reversed), asks `choose` for each one's length along the line, places it in its cell and
/// moves on by the length, the gap and its space after. `choose(control, index, pos, available,
/// sum, shares)` sets `shares` when the control takes its length from the shared part.
template <class Choose>
void WalkLine(const std::vector<YControl*>& controls, const YPixelRect& rect, bool vertical, bool reverse, int32_t fixed,
              int32_t ratioSum, int32_t gap, Choose choose) {
    const bool keepRatio = AnyKeepsRatio(controls);
    const int64_t start = vertical ? rect.top : rect.left;
    const int64_t end = vertical ? rect.bottom : rect.right;
    int64_t pos = reverse ? end : start;
    // Edges are inclusive, hence the + 1. A line from 0 to 199 with fixed 58 and gap 4 has 200 -
    // 54 = 146 to share. With a keep-ratio control shown only one gap comes off.
    int64_t available = std::max<int64_t>(0, end - start + 1 - (keepRatio ? gap : int64_t{fixed} - gap));
    int64_t sum = ratioSum;
    const int32_t n = static_cast<int32_t>(controls.size());
    for (int32_t k = 0; k < n; ++k) {
        const int32_t index = reverse ? n - 1 - k : k;
        YControl* control = controls[static_cast<size_t>(index)];
        if (!layout::Shown(*control)) continue;
        bool shares = false;
        const int32_t length = Clamp32(choose(*control, index, pos, available, sum, shares));
        // In reverse, pos is the last pixel of the cell: pos 199 and length 50 give 150 to 199,
        // and with gap 4 the next cell ends at 145. A length of 0 makes an empty cell whose last
        // pixel lies before its first.
        const int32_t first = Clamp32(reverse ? pos - length + 1 : pos);
        const int32_t last = Clamp32(reverse ? pos : pos + length - 1);
        const YPixelRect cell = vertical ? YPixelRect{rect.left, first, rect.right, last}
                                         : YPixelRect{first, rect.top, last, rect.bottom};
        // Taking off the length really used, along with its ratio, hands rounding and capped room
        // on to later controls. 100 shared by three ratios of 1 gives 33, then 67 / 2 = 33, then
        // 34, so no pixel is lost.
        if (shares) {
            available -= length;
            sum -= vertical ? layout::RatioY(*control) : layout::RatioX(*control);
        }
        control->PlaceInRect(cell);
        // The control's own space follows it in the direction of the walk, so in reverse it lies
        // before the control.
        const int64_t step = int64_t{length} + gap + control->layoutData;
        pos += reverse ? -step : step;
    }
}

// A limit with this value leaves the share as it is. It is tested before scaling, so it never
// reaches layout::Scaled.
constexpr int32_t kNoCap = 0x7fffffff;

}  // namespace

void YSideLayout::PlaceColumn(const YPixelRect& rect, int32_t fixed, int32_t ratioSum, int32_t gap) {
    if (PlacedAlone(rect)) return;
    WalkLine(controls_, rect, true, reverse, fixed, ratioSum, gap,
             [&](YControl& control, int32_t, int64_t, int64_t available, int64_t sum, bool& shares) -> int64_t {
                 // These controls keep their current height and leave `shares` unset, since
                 // SumLine has already counted them as fixed; taking them from the shared room
                 // would count them twice.
                 if (control.IsCollapsed() || layout::RatioY(control) == 0) {
                     return 2 * int64_t{control.effectiveBorderY} + control.CurrentSize().height;
                 }
                 shares = true;
                 const int64_t h = sum > 0 ? layout::RatioY(control) * available / sum : 0;
                 // A control that can't be resized is held to its minimal height even when its
                 // ratio would give it more.
                 const int32_t cap = control.resizableHeight ? control.maxHeight : control.MinHeight();
                 return cap != kNoCap ? std::min<int64_t>(h, layout::Scaled(*this, cap)) : h;
             });
}

void YSideLayout::PlaceRow(const YPixelRect& rect, int32_t fixed, int32_t ratioSum, int32_t gap) {
    if (PlacedAlone(rect)) return;
    WalkLine(controls_, rect, false, reverse, fixed, ratioSum, gap,
             [&](YControl& control, int32_t index, int64_t pos, int64_t available, int64_t sum, bool& shares) -> int64_t {
                 // The order of the cases matters: kept proportions win over the caption rule, and
                 // both win over the ratio. Requiring a MinHeight of at least 1 also keeps the
                 // division below from dividing by 0.
                 if ((control.keepRatioX || control.keepRatioY) && control.MinWidth() >= 1 && control.MinHeight() >= 1) {
                     // The width of its proportions at the line's height, leaving the minimal
                     // widths of the controls after it.
                     int64_t after = 0;
                     for (size_t j = static_cast<size_t>(index) + 1; j < controls_.size(); ++j)
                         after += controls_[j]->MinWidth();
                     const int64_t inner = int64_t{rect.bottom} - rect.top + 1 - 2 * int64_t{control.effectiveBorderY};
                     shares = true;
                     // Both candidates are multiplied by MinHeight and divided once at the end. A
                     // minimum of 160 x 90 at an inner height of 180 gives 28800 / 90 = 320; if
                     // only 250 is free, 22500 / 90 = 250 wins.
                     return std::min((available - after) * control.MinHeight(), inner * control.MinWidth()) /
                            control.MinHeight();
                 }
                 // In a reversed row index 0 is visited last, so pos is the last free pixel and
                 // the control fills what the others left: pos 119 with rect.left 0 gives 120.
                 if (index == 0 && control.captionPart) {
                     // All the room from the line's start to here.
                     shares = layout::RatioX(control) != 0;
                     return pos - rect.left + 1;
                 }
                 if (layout::RatioX(control) == 0)
                     return 2 * int64_t{control.effectiveBorderX} + control.CurrentSize().width;
                 shares = true;
                 const int64_t w = sum > 0 ? layout::RatioX(control) * available / sum : 0;
                 const int32_t cap = control.resizableWidth ? control.maxWidth : control.MinWidth();
                 return cap != kNoCap ? std::min<int64_t>(w, layout::Scaled(*this, cap)) : w;
             });
}

// ---- The side layout

YPixelRect YSideLayout::Arrange(YControl&, const YPixelRect& area) {
    // Checked before the empty case, so a bad direction throws even when the layout holds no
    // controls.
    if (direction < 0 || direction > 3) BadDirection();
    if (controls_.empty()) return area;
    const bool vertical = direction == kLeft || direction == kRight;
    // The lone plastic control must get its minimal size before the thickness is measured, because
    // the measures count only the minimum of a plastic control. The area's extent along the strip
    // decides its extent across it.
    if (YControl* plastic = SinglePlastic(controls_)) {
        if (vertical)
            plastic->FitMinimalSize(layout::PlasticExtent(*plastic, 1, area.bottom - area.top + 1), plastic->MinHeight());
        else plastic->FitMinimalSize(plastic->MinWidth(), layout::PlasticExtent(*plastic, 0, area.right - area.left + 1));
    }
    const SizeMeasure& measure = CurrentSizeMeasure();
    bool any = false;
    const int32_t gap = layout::Gap(*this);
    YPixelRect rest = area;
    if (vertical) {
        const int32_t w = Largest(controls_, measure.width, any);
        // Without a shown control or any thickness the area goes on unchanged, and no gap is
        // spent.
        if (!any || w < 1) return area;
        const LineSums sums = SumColumn(w, measure, gap);
        if (direction == kLeft) {
            PlaceColumn({area.left, area.top, Clamp32(int64_t{area.left} + w - 1), area.bottom}, sums.fixed, sums.ratioSum,
                        gap);
            // Strip and gap both leave the area: left 0, width 100 and gap 4 place the strip at 0
            // to 99 and start the rest at 104.
            rest.left = Clamp32(int64_t{area.left} + w + gap);
        } else {
            PlaceColumn({Clamp32(int64_t{area.right} - w + 1), area.top, area.right, area.bottom}, sums.fixed,
                        sums.ratioSum, gap);
            rest.right = Clamp32(int64_t{area.right} - w - gap);
        }
    } else {
        const int32_t h = Largest(controls_, measure.height, any);
        if (!any || h < 1) return area;
        const LineSums sums = SumRow(h, measure, gap);
        if (direction == kTop) {
            PlaceRow({area.left, area.top, area.right, Clamp32(int64_t{area.top} + h - 1)}, sums.fixed, sums.ratioSum,
                     gap);
            rest.top = Clamp32(int64_t{area.top} + h + gap);
        } else {
            PlaceRow({area.left, Clamp32(int64_t{area.bottom} - h + 1), area.right, area.bottom}, sums.fixed,
                     sums.ratioSum, gap);
            rest.bottom = Clamp32(int64_t{area.bottom} - h - gap);
        }
    }
    return rest;
}

void YSideLayout::Measure(YControl&, LayoutAccumulators& acc, const SizeMeasure& measure) {
    if (direction < 0 || direction > 3) BadDirection();
    const int32_t gap = layout::Gap(*this);
    const bool vertical = direction == kLeft || direction == kRight;
    bool any = false;
    const int32_t thickness = Largest(controls_, vertical ? measure.width : measure.height, any);
    // The same test as in Arrange, so a strip that takes no room there adds nothing to the need
    // here.
    if (!any || thickness < 1) return;
    const LineSums sums = SumLine(thickness, measure, gap, vertical);
    const int32_t fixed = Clamp32(int64_t{sums.fixed} + sums.plasticFixed);
    if (vertical) {
        layout::TakeStrip(thickness, gap, acc.usedW, acc.restMinW, direction == kLeft ? acc.gapLeft : acc.gapRight,
                          acc.gapTop, acc.gapBottom);
        // Along the strip the needs don't add up: the strip lies beside the rest, so the larger of
        // the two heights counts.
        acc.restMinH = std::max(acc.restMinH, ColumnMinHeight(fixed, sums.ratioSum, measure, gap));
    } else {
        layout::TakeStrip(thickness, gap, acc.usedH, acc.restMinH, direction == kTop ? acc.gapTop : acc.gapBottom,
                          acc.gapLeft, acc.gapRight);
        // The 0 matters because a negative "space" can push the row's need below it.
        acc.restMinW = std::max({0, acc.restMinW, RowMinWidth(fixed, sums.ratioSum, measure, gap)});
    }
}

// No area is known yet, so the owner's scaled minimal client size stands in for it when the lone
// plastic control is fitted. This must come before Measure, which reads that minimum. An invalid
// direction matches neither branch and then throws in Measure.
void YSideLayout::MeasureForLayout(YControl& owner, LayoutAccumulators& acc) {
    if (YControl* plastic = SinglePlastic(controls_)) {
        YStyleInstance& style = owner.StyleInstance();
        if (direction == kLeft || direction == kRight) {
            plastic->FitMinimalSize(layout::PlasticExtent(*plastic, 1, style.ScaleSize(owner.minClientSizeY)),
                                    plastic->MinHeight());
        } else if (direction == kTop || direction == kBottom) {
            plastic->FitMinimalSize(plastic->MinWidth(),
                                    layout::PlasticExtent(*plastic, 0, style.ScaleSize(owner.minClientSizeX)));
        }
    }
    Measure(owner, acc, RatioSizeMeasure());
}

uint8_t YSideLayout::GetResizableAxes() {
    const bool vertical = direction == kLeft || direction == kRight;
    for (YControl* control : controls_) {
        if (!layout::Shown(*control)) continue;
        // Only growth along the line counts, and the first control that allows it settles the
        // answer: 2 for height in a column, 1 for width in a row.
        if (vertical && layout::RatioY(*control) > 0 && control->resizableHeight) return 2;
        if (!vertical && layout::RatioX(*control) > 0 && control->resizableWidth) return 1;
    }
    return 0;
}

void YSideLayout::ReadChildXml(YControl& control, YXmlNode& element) {
    // The same word holds the spans in a grid, so its meaning depends on the layout the control is
    // in. Here it is extra room after the control, added by SumLine and WalkLine.
    layout::ReadInt(element, "space", control.layoutData);
}

// ---- The stack layout

YPixelRect YStackLayout::Arrange(YControl&, const YPixelRect& area) {
    const SizeMeasure& measure = CurrentSizeMeasure();
    const int32_t gap = layout::Gap(*this);
    if (direction == kVertical) {
        // The thickness is the full width of the area rather than the largest control's, so
        // plastic heights follow from the room really given.
        const LineSums sums = SumColumn(area.right - area.left + 1, measure, gap);
        if (sums.count > 0) PlaceColumn(area, Clamp32(int64_t{sums.fixed} + sums.plasticFixed), sums.ratioSum, gap);
    } else {
        const LineSums sums = SumRow(area.bottom - area.top + 1, measure, gap);
        if (sums.count > 0) PlaceRow(area, Clamp32(int64_t{sums.fixed} + sums.plasticFixed), sums.ratioSum, gap);
    }
    // The stack uses up the area even when none of its controls is shown, so later layouts get
    // nothing.
    return layout::EmptyArea();
}

void YStackLayout::Measure(YControl&, LayoutAccumulators& acc, const SizeMeasure& measure) {
    const int32_t gap = layout::Gap(*this);
    bool any = false;
    if (direction == kVertical) {
        const int32_t w = Largest(controls_, measure.width, any);
        if (any) {
            const LineSums sums = SumColumn(w, measure, gap);
            acc.usedW = Clamp32(int64_t{acc.usedW} + w + gap);
            acc.restMinW = std::max(0, Clamp32(int64_t{acc.restMinW} - w - gap));
            // ColumnMinHeight passes plastic controls over, so their lengths, with and without a
            // ratio, go in with the fixed part.
            const int64_t fixed = int64_t{sums.plasticRatio} + sums.fixed + sums.plasticFixed;
            acc.restMinH = std::max(acc.restMinH, ColumnMinHeight(Clamp32(fixed), sums.ratioSum, measure, gap));
        }
    } else {
        const int32_t h = Largest(controls_, measure.height, any);
        if (any) {
            const LineSums sums = SumRow(h, measure, gap);
            acc.usedH = Clamp32(int64_t{acc.usedH} + h + gap);
            acc.restMinH = std::max(0, Clamp32(int64_t{acc.restMinH} - h - gap));
            const int64_t fixed = int64_t{sums.plasticRatio} + sums.fixed + sums.plasticFixed;
            acc.restMinW = std::max({0, acc.restMinW, RowMinWidth(Clamp32(fixed), sums.ratioSum, measure, gap)});
        }
    }
    // The gaps are cleared even when nothing is shown, although the sums then stay as they are.
    acc.gapLeft = acc.gapTop = acc.gapRight = acc.gapBottom = 0;
}

void YStackLayout::MeasureForLayout(YControl& owner, LayoutAccumulators& acc) { Measure(owner, acc, RatioSizeMeasure()); }

uint8_t YStackLayout::GetResizableAxes() {
    uint8_t axes = 0;
    for (YControl* control : controls_) {
        if (!layout::Shown(*control)) continue;
        const uint8_t resizable = layout::ResizableAxes(*control);
        // Each axis needs a ratio and a resizable flag of its own, whichever way the stack runs;
        // the bits of all shown controls are joined.
        if (layout::RatioX(*control) > 0) axes |= resizable & 1;
        if (layout::RatioY(*control) > 0) axes |= resizable & 2;
    }
    return axes;
}

}  // namespace veltrane::inline gui
