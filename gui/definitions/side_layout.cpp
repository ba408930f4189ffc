#include "gui/definitions/side_layout.h"

#include <algorithm>

#include "core/exception.h"
#include "gui/control/control.h"
#include "gui/control/style_services.h"
#include "gui/definitions/layout_measures.h"

using namespace layout;

namespace {

constexpr int32_t kNoLimit = 0x7fffffff;

[[noreturn]] void BadDirection() { throw YException("Invalid side-layout direction.", YException::kGeneral); }

int32_t ShownCount(const std::vector<YControl*>& controls) {
    return static_cast<int32_t>(std::count_if(controls.begin(), controls.end(), [](YControl* c) { return Shown(*c); }));
}

YControl* OnlyShown(const std::vector<YControl*>& controls) {
    for (YControl* control : controls) {
        if (Shown(*control)) return control;
    }
    return nullptr;
}

int32_t LargestWidth(const std::vector<YControl*>& controls, const SizeMeasure& measure, bool& any) {
    int32_t largest = 0;
    any = false;
    for (YControl* control : controls) {
        if (!Shown(*control)) continue;
        largest = any ? std::max(largest, measure.width(*control)) : measure.width(*control);
        any = true;
    }
    return largest;
}

int32_t LargestHeight(const std::vector<YControl*>& controls, const SizeMeasure& measure, bool& any) {
    int32_t largest = 0;
    any = false;
    for (YControl* control : controls) {
        if (!Shown(*control)) continue;
        largest = any ? std::max(largest, measure.height(*control)) : measure.height(*control);
        any = true;
    }
    return largest;
}

/// The single plastic, shown control of a layout that holds exactly one control, else null.
YControl* SinglePlastic(const std::vector<YControl*>& controls) {
    if (controls.size() != 1) return nullptr;
    YControl* control = controls.front();
    return Shown(*control) && Plastic(*control) ? control : nullptr;
}

}  // namespace

// ---- The line algorithms

LineSums YSideLayout::SumColumn(int32_t width, const SizeMeasure& measure, int32_t gap) {
    LineSums sums;
    int64_t fixed = 0, plasticRatio = 0, plasticFixed = 0, ratioSum = 0;
    for (YControl* control : controls_) {
        if (!Shown(*control)) continue;
        ++sums.count;
        if (Plastic(*control)) {
            const int32_t height = PlasticExtent(*control, 0, Clamp32(int64_t{width} - 2 * int64_t{control->effectiveBorderX}));
            control->SetSize(control->Width(), height);
            (RatioY(*control) != 0 ? plasticRatio : plasticFixed) += height;
            ratioSum += RatioY(*control);
        } else if (RatioY(*control) == 0 || control->IsCollapsed()) {
            fixed += measure.height(*control);
        } else {
            ratioSum += RatioY(*control);
        }
        fixed += int64_t{gap} + control->layoutData;
    }
    sums.ratioSum = Clamp32(ratioSum);
    sums.fixed = Clamp32(fixed);
    sums.plasticRatio = Clamp32(plasticRatio);
    sums.plasticFixed = Clamp32(plasticFixed);
    return sums;
}

LineSums YSideLayout::SumRow(int32_t height, const SizeMeasure& measure, int32_t gap) {
    LineSums sums;
    int64_t fixed = 0, plasticRatio = 0, plasticFixed = 0, ratioSum = 0;
    for (YControl* control : controls_) {
        if (!Shown(*control)) continue;
        ++sums.count;
        if (Plastic(*control)) {
            const int32_t width = PlasticExtent(*control, 1, Clamp32(int64_t{height} - 2 * int64_t{control->effectiveBorderY}));
            control->SetSize(width, control->Height());
            (RatioX(*control) != 0 ? plasticRatio : plasticFixed) += width;
            ratioSum += RatioX(*control);
        } else if (RatioX(*control) == 0) {
            // A collapsed control with a ratio still shares the line.
            fixed += measure.width(*control);
        } else {
            ratioSum += RatioX(*control);
        }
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
            if (!Shown(*control) || RatioY(*control) < 1 || Plastic(*control) || control->IsCollapsed()) continue;
            need = std::max<int64_t>(need, int64_t{measure.height(*control)} * ratioSum / RatioY(*control));
        }
    }
    return Clamp32(std::max<int64_t>(0, need + fixed - gap));
}

int32_t YSideLayout::RowMinWidth(int32_t fixed, int32_t ratioSum, const SizeMeasure& measure, int32_t gap) const {
    int64_t need = 0;
    if (ratioSum > 0) {
        for (YControl* control : controls_) {
            if (!Shown(*control) || RatioX(*control) <= 0 || Plastic(*control)) continue;
            need = std::max<int64_t>(need, int64_t{measure.width(*control)} * ratioSum / RatioX(*control));
        }
    }
    return Clamp32(int64_t{fixed} - gap + need);
}

void YSideLayout::PlaceColumn(const YPixelRect& rect, int32_t fixed, int32_t ratioSum, int32_t gap) {
    const int32_t shown = ShownCount(controls_);
    if (shown == 0) return;
    if (shown == 1) {
        OnlyShown(controls_)->PlaceInRect(rect);
        return;
    }
    const bool keepRatio = std::any_of(controls_.begin(), controls_.end(), [](YControl* c) {
        return Shown(*c) && (c->keepRatioX || c->keepRatioY);
    });
    int64_t pos = reverse ? rect.bottom : rect.top;
    int64_t available = std::max<int64_t>(0, int64_t{rect.bottom} - rect.top + 1 - (keepRatio ? gap : int64_t{fixed} - gap));
    int64_t sum = ratioSum;
    const int32_t n = static_cast<int32_t>(controls_.size());
    for (int32_t k = 0; k < n; ++k) {
        YControl* control = controls_[static_cast<size_t>(reverse ? n - 1 - k : k)];
        if (!Shown(*control)) continue;
        const bool isFixed = control->IsCollapsed() || RatioY(*control) == 0;
        int64_t h;
        if (isFixed) {
            h = 2 * int64_t{control->effectiveBorderY} + control->CurrentSize().height;
        } else {
            h = sum > 0 ? RatioY(*control) * available / sum : 0;
            const int32_t cap = control->resizableHeight ? control->maxHeight : control->MinHeight();
            if (cap != kNoLimit) h = std::min<int64_t>(h, Scaled(*this, cap));
        }
        const int32_t height = Clamp32(h);
        const YPixelRect cell = reverse ? YPixelRect{rect.left, Clamp32(pos - height + 1), rect.right, Clamp32(pos)}
                                        : YPixelRect{rect.left, Clamp32(pos), rect.right, Clamp32(pos + height - 1)};
        if (!isFixed) {
            available -= height;
            sum -= RatioY(*control);
        }
        control->PlaceInRect(cell);
        const int64_t step = int64_t{height} + gap + control->layoutData;
        pos += reverse ? -step : step;
    }
}

void YSideLayout::PlaceRow(const YPixelRect& rect, int32_t fixed, int32_t ratioSum, int32_t gap) {
    const int32_t shown = ShownCount(controls_);
    if (shown == 0) return;
    if (shown == 1) {
        OnlyShown(controls_)->PlaceInRect(rect);
        return;
    }
    const bool keepRatio = std::any_of(controls_.begin(), controls_.end(), [](YControl* c) {
        return Shown(*c) && (c->keepRatioX || c->keepRatioY);
    });
    int64_t pos = reverse ? rect.right : rect.left;
    int64_t available = std::max<int64_t>(0, int64_t{rect.right} - rect.left + 1 - (keepRatio ? gap : int64_t{fixed} - gap));
    int64_t sum = ratioSum;
    const int32_t n = static_cast<int32_t>(controls_.size());
    for (int32_t k = 0; k < n; ++k) {
        const int32_t index = reverse ? n - 1 - k : k;
        YControl* control = controls_[static_cast<size_t>(index)];
        if (!Shown(*control)) continue;
        bool isRatio;
        int64_t w;
        if ((control->keepRatioX || control->keepRatioY) && control->MinWidth() >= 1 && control->MinHeight() >= 1) {
            int64_t after = 0;
            for (int32_t j = index + 1; j < n; ++j) after += controls_[static_cast<size_t>(j)]->MinWidth();
            const int64_t inner = int64_t{rect.bottom} - rect.top + 1 - 2 * int64_t{control->effectiveBorderY};
            w = std::min((available - after) * control->MinHeight(), inner * control->MinWidth()) / control->MinHeight();
            isRatio = true;
        } else if (index == 0 && control->captionPart) {
            w = pos - rect.left + 1;
            isRatio = RatioX(*control) != 0;
        } else if (RatioX(*control) == 0) {
            w = 2 * int64_t{control->effectiveBorderX} + control->CurrentSize().width;
            isRatio = false;
        } else {
            w = sum > 0 ? RatioX(*control) * available / sum : 0;
            const int32_t cap = control->resizableWidth ? control->maxWidth : control->MinWidth();
            if (cap != kNoLimit) w = std::min<int64_t>(w, Scaled(*this, cap));
            isRatio = true;
        }
        const int32_t width = Clamp32(w);
        const YPixelRect cell = reverse ? YPixelRect{Clamp32(pos - width + 1), rect.top, Clamp32(pos), rect.bottom}
                                        : YPixelRect{Clamp32(pos), rect.top, Clamp32(pos + width - 1), rect.bottom};
        if (isRatio) {
            available -= width;
            sum -= RatioX(*control);
        }
        control->PlaceInRect(cell);
        const int64_t step = int64_t{width} + gap + control->layoutData;
        pos += reverse ? -step : step;
    }
}

// ---- The side layout

YPixelRect YSideLayout::Arrange(YControl&, const YPixelRect& area) {
    if (direction < 0 || direction > 3) BadDirection();
    if (controls_.empty()) return area;
    const bool vertical = direction == kLeft || direction == kRight;
    if (YControl* plastic = SinglePlastic(controls_)) {
        if (vertical) plastic->SetMinimalSize(PlasticExtent(*plastic, 1, area.bottom - area.top + 1), plastic->MinHeight());
        else plastic->SetMinimalSize(plastic->MinWidth(), PlasticExtent(*plastic, 0, area.right - area.left + 1));
    }
    const SizeMeasure& measure = CurrentSizeMeasure();
    bool any = false;
    const int32_t gap = Gap(*this);
    YPixelRect rest = area;
    if (vertical) {
        const int32_t w = LargestWidth(controls_, measure, any);
        if (!any || w < 1) return area;
        const LineSums sums = SumColumn(w, measure, gap);
        if (direction == kLeft) {
            PlaceColumn({area.left, area.top, Clamp32(int64_t{area.left} + w - 1), area.bottom}, sums.fixed, sums.ratioSum, gap);
            rest.left = Clamp32(int64_t{area.left} + w + gap);
        } else {
            PlaceColumn({Clamp32(int64_t{area.right} - w + 1), area.top, area.right, area.bottom}, sums.fixed, sums.ratioSum, gap);
            rest.right = Clamp32(int64_t{area.right} - w - gap);
        }
    } else {
        const int32_t h = LargestHeight(controls_, measure, any);
        if (!any || h < 1) return area;
        const LineSums sums = SumRow(h, measure, gap);
        if (direction == kTop) {
            PlaceRow({area.left, area.top, area.right, Clamp32(int64_t{area.top} + h - 1)}, sums.fixed, sums.ratioSum, gap);
            rest.top = Clamp32(int64_t{area.top} + h + gap);
        } else {
            PlaceRow({area.left, Clamp32(int64_t{area.bottom} - h + 1), area.right, area.bottom}, sums.fixed, sums.ratioSum, gap);
            rest.bottom = Clamp32(int64_t{area.bottom} - h - gap);
        }
    }
    return rest;
}

void YSideLayout::Measure(YControl&, LayoutAccumulators& acc, const SizeMeasure& measure) {
    if (direction < 0 || direction > 3) BadDirection();
    const int32_t gap = Gap(*this);
    bool any = false;
    if (direction == kLeft || direction == kRight) {
        const int32_t w = LargestWidth(controls_, measure, any);
        if (!any || w < 1) return;
        const LineSums sums = SumColumn(w, measure, gap);
        acc.usedW = Clamp32(int64_t{acc.usedW} + w + gap);
        acc.restMinW = Clamp32(int64_t{acc.restMinW} - w - gap);
        const int32_t overshoot = std::max(0, std::min(gap, Clamp32(-int64_t{acc.restMinW})));
        (direction == kLeft ? acc.gapLeft : acc.gapRight) = overshoot;
        acc.gapTop = acc.gapBottom = 0;
        acc.restMinW = std::max(0, acc.restMinW);
        acc.restMinH = std::max(acc.restMinH,
                                ColumnMinHeight(Clamp32(int64_t{sums.fixed} + sums.plasticFixed), sums.ratioSum, measure, gap));
    } else {
        const int32_t h = LargestHeight(controls_, measure, any);
        if (!any || h < 1) return;
        const LineSums sums = SumRow(h, measure, gap);
        acc.usedH = Clamp32(int64_t{acc.usedH} + h + gap);
        acc.restMinH = Clamp32(int64_t{acc.restMinH} - h - gap);
        const int32_t overshoot = std::max(0, std::min(gap, Clamp32(-int64_t{acc.restMinH})));
        (direction == kTop ? acc.gapTop : acc.gapBottom) = overshoot;
        acc.gapLeft = acc.gapRight = 0;
        acc.restMinH = std::max(0, acc.restMinH);
        acc.restMinW = std::max({0, acc.restMinW,
                                 RowMinWidth(Clamp32(int64_t{sums.fixed} + sums.plasticFixed), sums.ratioSum, measure, gap)});
    }
}

void YSideLayout::MeasureForLayout(YControl& owner, LayoutAccumulators& acc) {
    if (YControl* plastic = SinglePlastic(controls_)) {
        YStyleInstance& style = owner.StyleInstance();
        if (direction == kLeft || direction == kRight) {
            plastic->SetMinimalSize(PlasticExtent(*plastic, 1, style.ScaleSize(owner.minClientSizeY)), plastic->MinHeight());
        } else if (direction == kTop || direction == kBottom) {
            plastic->SetMinimalSize(plastic->MinWidth(), PlasticExtent(*plastic, 0, style.ScaleSize(owner.minClientSizeX)));
        }
    }
    Measure(owner, acc, RatioSizeMeasure());
}

uint8_t YSideLayout::GetResizableAxes() {
    const bool vertical = direction == kLeft || direction == kRight;
    for (YControl* control : controls_) {
        if (!Shown(*control)) continue;
        if (vertical && RatioY(*control) > 0 && control->resizableHeight) return 2;
        if (!vertical && RatioX(*control) > 0 && control->resizableWidth) return 1;
    }
    return 0;
}

void YSideLayout::ReadChildXml(YControl& control, YXmlNode& element) { ReadInt(element, "space", control.layoutData); }

// ---- The stack layout

YPixelRect YStackLayout::Arrange(YControl&, const YPixelRect& area) {
    const SizeMeasure& measure = CurrentSizeMeasure();
    const int32_t gap = Gap(*this);
    if (direction == kVertical) {
        const LineSums sums = SumColumn(area.right - area.left + 1, measure, gap);
        if (sums.count > 0) PlaceColumn(area, Clamp32(int64_t{sums.fixed} + sums.plasticFixed), sums.ratioSum, gap);
    } else {
        const LineSums sums = SumRow(area.bottom - area.top + 1, measure, gap);
        if (sums.count > 0) PlaceRow(area, Clamp32(int64_t{sums.fixed} + sums.plasticFixed), sums.ratioSum, gap);
    }
    return EmptyArea();
}

void YStackLayout::Measure(YControl&, LayoutAccumulators& acc, const SizeMeasure& measure) {
    const int32_t gap = Gap(*this);
    bool any = false;
    if (direction == kVertical) {
        const int32_t w = LargestWidth(controls_, measure, any);
        if (any) {
            const LineSums sums = SumColumn(w, measure, gap);
            acc.usedW = Clamp32(int64_t{acc.usedW} + w + gap);
            acc.restMinW = std::max(0, Clamp32(int64_t{acc.restMinW} - w - gap));
            const int64_t fixed = int64_t{sums.plasticRatio} + sums.fixed + sums.plasticFixed;
            acc.restMinH = std::max(acc.restMinH, ColumnMinHeight(Clamp32(fixed), sums.ratioSum, measure, gap));
        }
    } else {
        const int32_t h = LargestHeight(controls_, measure, any);
        if (any) {
            const LineSums sums = SumRow(h, measure, gap);
            acc.usedH = Clamp32(int64_t{acc.usedH} + h + gap);
            acc.restMinH = std::max(0, Clamp32(int64_t{acc.restMinH} - h - gap));
            const int64_t fixed = int64_t{sums.plasticRatio} + sums.fixed + sums.plasticFixed;
            acc.restMinW = std::max({0, acc.restMinW, RowMinWidth(Clamp32(fixed), sums.ratioSum, measure, gap)});
        }
    }
    acc.gapLeft = acc.gapTop = acc.gapRight = acc.gapBottom = 0;
}

void YStackLayout::MeasureForLayout(YControl& owner, LayoutAccumulators& acc) { Measure(owner, acc, RatioSizeMeasure()); }

uint8_t YStackLayout::GetResizableAxes() {
    uint8_t axes = 0;
    for (YControl* control : controls_) {
        if (!Shown(*control)) continue;
        const uint8_t resizable = ResizableAxes(*control);
        if (RatioX(*control) > 0) axes |= resizable & 1;
        if (RatioY(*control) > 0) axes |= resizable & 2;
    }
    return axes;
}
