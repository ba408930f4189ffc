#include "gui/definitions/corner_layout.h"

#include <algorithm>

#include "core/base/saturate.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/definitions/layout_measures.h"
#include "gui/values/keyword_lists.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {
[[noreturn]] void BadTarget() { throw YException("Invalid target for corner layout.", YException::kGeneral); }
}  // namespace

YCornerLayout::YCornerLayout(YControl& owner)
    : YLayout(owner),
      left_(owner, YStackLayout::kVertical),
      right_(owner, YStackLayout::kVertical),
      top_(owner, YStackLayout::kHorizontal),
      bottom_(owner, YStackLayout::kHorizontal) {}

YStackLayout& YCornerLayout::Edge(int32_t target) {
    switch (target) {
        case kLeft: return left_;
        case kTop: return top_;
        case kRight: return right_;
        case kBottom: return bottom_;
        default: BadTarget();
    }
}

void YCornerLayout::ReadChildXml(YControl& control, YXmlNode& element) {
    const YString name = element.GetRequiredAttribute(YHashedName::FromLiteral("target")).ToString();
    const int32_t target = name.IsEmpty() ? -1 : CornerTargetNames().Find(name);
    if (target < 0) BadTarget();
    AddControl(control, target);
    if (target >= kLeft) layout::ReadInt(element, "space", control.layoutData);
}

void YCornerLayout::AddControl(YControl&) {}

void YCornerLayout::AddControl(YControl& control, int32_t target) {
    if (target >= kCorner0 && target <= kCorner3) {
        if (corners_[target] != nullptr) Remove(*corners_[target]);
        Insert(control);
        control.layoutPlacement = 0;
        corners_[target] = &control;
        return;
    }
    YStackLayout& edge = Edge(target);
    edge.Insert(control);
    control.layoutData = 0;
}

void YCornerLayout::Remove(YControl& control) {
    YLayout::Remove(control);
    for (YControl*& corner : corners_) {
        if (corner == &control) corner = nullptr;
    }
}

bool YCornerLayout::CornerShown(int32_t index) const {
    return corners_[index] != nullptr && layout::Shown(*corners_[index]);
}

YCornerLayout::Frame YCornerLayout::MeasureFrame() {
    Frame frame;
    LayoutAccumulators left, right, top, bottom;
    left_.MeasureForLayout(owner_, left);
    right_.MeasureForLayout(owner_, right);
    top_.MeasureForLayout(owner_, top);
    bottom_.MeasureForLayout(owner_, bottom);
    frame.leftW = left.usedW;
    frame.rightW = right.usedW;
    frame.topH = top.usedH;
    frame.bottomH = bottom.usedH;
    frame.edgeMinH = std::max(left.restMinH, right.restMinH);
    frame.edgeMinW = std::max(top.restMinW, bottom.restMinW);
    const auto raise = [&](int32_t index, int32_t& width, int32_t& height) {
        if (!CornerShown(index)) return;
        width = std::max(width, corners_[index]->MinWidth());
        height = std::max(height, corners_[index]->MinHeight());
    };
    raise(kCorner0, frame.leftW, frame.topH);
    raise(kCorner1, frame.rightW, frame.topH);
    raise(kCorner2, frame.leftW, frame.bottomH);
    raise(kCorner3, frame.rightW, frame.bottomH);
    return frame;
}

YPixelRect YCornerLayout::Arrange(YControl& owner, const YPixelRect& area) {
    const Frame f = MeasureFrame();
    const int32_t gap = controls_.empty() ? std::max(0, layoutSpace) : layout::Gap(*this);
    const int64_t L = area.left, T = area.top, R = area.right, B = area.bottom;
    const auto rect = [](int64_t l, int64_t t, int64_t r, int64_t b) {
        return YPixelRect{Clamp32(l), Clamp32(t), Clamp32(r), Clamp32(b)};
    };
    if (CornerShown(kCorner0)) corners_[kCorner0]->PlaceInRect(rect(L, T, L + f.leftW - 1, T + f.topH - 1));
    if (CornerShown(kCorner1)) corners_[kCorner1]->PlaceInRect(rect(R - f.rightW + 1, T, R, T + f.topH - 1));
    if (CornerShown(kCorner2)) corners_[kCorner2]->PlaceInRect(rect(L, B - f.bottomH + 1, L + f.leftW - 1, B));
    if (CornerShown(kCorner3)) corners_[kCorner3]->PlaceInRect(rect(R - f.rightW + 1, B - f.bottomH + 1, R, B));
    const int64_t g0 = CornerShown(kCorner0) ? gap : 0, g1 = CornerShown(kCorner1) ? gap : 0;
    const int64_t g2 = CornerShown(kCorner2) ? gap : 0, g3 = CornerShown(kCorner3) ? gap : 0;
    const YPixelRect topRect = rect(L + f.leftW + g0, T, R - f.rightW - g1, T + f.topH - 1);
    const YPixelRect bottomRect = rect(L + f.leftW + g2, B - f.bottomH + 1, R - f.rightW - g3, B);
    const YPixelRect leftRect = rect(L, T + f.topH + g0, L + f.leftW - 1, B - f.bottomH - g2);
    const YPixelRect rightRect = rect(R - f.rightW + 1, T + f.topH + g1, R, B - f.bottomH - g3);
    left_.Arrange(owner, leftRect);
    top_.Arrange(owner, topRect);
    right_.Arrange(owner, rightRect);
    bottom_.Arrange(owner, bottomRect);
    const auto g = [gap](int32_t x) -> int64_t { return x > 0 ? gap : 0; };
    return rect(L + f.leftW + g(f.leftW), T + f.topH + g(f.topH), R - f.rightW - g(f.rightW),
                B - f.bottomH - g(f.bottomH));
}

void YCornerLayout::Measure(YControl&, LayoutAccumulators& acc, const SizeMeasure&) {
    const Frame f = MeasureFrame();
    const int32_t gap = controls_.empty() ? std::max(0, layoutSpace) : layout::Gap(*this);
    const int32_t s0 = CornerShown(kCorner0), s1 = CornerShown(kCorner1);
    const int32_t s2 = CornerShown(kCorner2), s3 = CornerShown(kCorner3);
    const int64_t horizontalGaps = std::max(s1 + s3, s0 + s2);
    const int64_t verticalGaps = std::max(s0 + s1, s2 + s3);
    const int64_t addW = horizontalGaps * gap + f.leftW + f.rightW;
    const int64_t addH = verticalGaps * gap + f.topH + f.bottomH;
    acc.usedW = Clamp32(acc.usedW + addW);
    acc.usedH = Clamp32(acc.usedH + addH);
    acc.restMinW = std::max(Clamp32(std::max<int64_t>(0, acc.restMinW - addW)), f.edgeMinW);
    acc.restMinH = std::max(Clamp32(std::max<int64_t>(0, acc.restMinH - addH)), f.edgeMinH);
    acc.gapLeft = acc.gapTop = acc.gapRight = acc.gapBottom = 0;
}

uint8_t YCornerLayout::GetResizableAxes() {
    return static_cast<uint8_t>(left_.GetResizableAxes() | top_.GetResizableAxes() | right_.GetResizableAxes() |
                                bottom_.GetResizableAxes());
}

}  // namespace veltrane::inline gui
