/*
 * Turns a control's minimal, current and collapsed sizes into outer extents and holds the
 * arithmetic the layouts share. Of the two measures, the current one keeps a non-plastic control
 * at least as large as it is now, while the ratio one lets a control with a ratio go down to its
 * minimum. A layout hands one measure through all its sums, so that thickness and length rest on
 * the same sizes. Sums are widened to 64 bits and saturated, so large sizes don't wrap.
 */
#include "gui/definitions/layout_measures.h"

#include <algorithm>

#include "core/base/saturate.h"
#include "core/containers/hashed_name.h"
#include "gui/control/gui_context.h"
#include "gui/control/style_services.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

// A plastic control counts with its minimum alone. With minimum 40, current width 100 and border 2
// the result is 104, or 44 when the control is plastic.
int32_t CurrentWidth(const YControl& control) {
    int32_t width = control.MinWidth();
    if (!layout::Plastic(control)) width = std::max(width, control.CurrentSize().width);
    return Clamp32(int64_t{width} + 2 * int64_t{control.effectiveBorderX});
}

// Collapsing drops only the minimum to 0; a non-plastic collapsed control still counts with its
// current height.
int32_t CurrentHeight(const YControl& control) {
    int32_t height = control.IsCollapsed() ? 0 : control.MinHeight();
    if (!layout::Plastic(control)) height = std::max(height, control.CurrentSize().height);
    return Clamp32(int64_t{height} + 2 * int64_t{control.effectiveBorderY});
}

// Only a non-plastic control without a ratio holds on to its width: minimum 40, Width() 100 and
// border 2 give 104 at ratio 0 but 44 at ratio 1. The collapsed size replaces both.
int32_t RatioWidth(const YControl& control) {
    int32_t width = control.MinWidth();
    if (control.IsCollapsed()) width = control.CollapsedSize().width;
    else if (layout::RatioX(control) == 0 && !layout::Plastic(control)) width = std::max(width, control.Width());
    return Clamp32(int64_t{width} + 2 * int64_t{control.effectiveBorderX});
}

int32_t RatioHeight(const YControl& control) {
    int32_t height = control.MinHeight();
    if (control.IsCollapsed()) height = control.CollapsedSize().height;
    else if (layout::RatioY(control) == 0 && !layout::Plastic(control)) height = std::max(height, control.Height());
    return Clamp32(int64_t{height} + 2 * int64_t{control.effectiveBorderY});
}

const SizeMeasure kCurrent{&CurrentWidth, &CurrentHeight};
const SizeMeasure kRatio{&RatioWidth, &RatioHeight};

}  // namespace

const SizeMeasure& CurrentSizeMeasure() { return kCurrent; }
const SizeMeasure& RatioSizeMeasure() { return kRatio; }

void YLayout::ReadXml(YXmlNode& element) {
    layout::ReadInt(element, "layoutspace", layoutSpace);
    layout::ReadInt(element, "deflayoutborderx", defLayoutBorderX);
    layout::ReadInt(element, "deflayoutbordery", defLayoutBorderY);
}

namespace layout {

int32_t PlasticExtent(YControl& control, int32_t axis, int32_t extent) {
    YStyleInstance& style = control.StyleInstance();
    // The service works on the inside of the frame, so the frame of the given axis comes off first
    // and that of the other axis is added to the answer.
    const int32_t inner = Clamp32(int64_t{extent} - style.Frame(control, axis));
    const int32_t other = control.ComputePlasticSize(axis, inner);
    return Clamp32(int64_t{other} + style.Frame(control, 1 - axis));
}

YStyleInstance* LayoutStyle(const YLayout& layout) {
    if (layout.Controls().empty()) return nullptr;
    YControl* window = layout.Controls().front()->TopWindow();
    return window != nullptr ? &window->StyleInstance() : &DefaultStyle().GetScaledInstance(nullptr);
}

int32_t Gap(const YLayout& layout, int32_t metric) {
    YStyleInstance* style = LayoutStyle(layout);
    // A negative layoutSpace tightens the style's metric but can't make controls overlap: metric 6
    // with -2 gives 4, with -10 gives 0.
    const int64_t gap = int64_t{layout.layoutSpace} + (style != nullptr ? style->GetStdMetric(metric) : 0);
    return Clamp32(std::max<int64_t>(0, gap));
}

int32_t Scaled(const YLayout& layout, int32_t size) {
    YStyleInstance* style = LayoutStyle(layout);
    return style != nullptr ? style->ScaleSize(size) : size;
}

int32_t MulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return 0;
    // The product of two 64-bit values fits in 128 bits, so only the quotient needs saturating. 7
    // * -3 / 2 gives -10.
    const __int128 q = static_cast<__int128>(a) * b / c;
    return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : static_cast<int32_t>(q);
}

void TakeStrip(int32_t thickness, int32_t gap, int32_t& used, int32_t& restMin, int32_t& sideGap, int32_t& crossGap1,
               int32_t& crossGap2) {
    const int64_t taken = int64_t{thickness} + gap;
    used = Clamp32(used + taken);
    // With thickness 100 and gap 4, a restMin of 102 falls to -2: sideGap becomes 2 and restMin 0.
    // A restMin of 150 leaves 46 and no side gap.
    const int64_t rest = restMin - taken;
    sideGap = Clamp32(std::max<int64_t>(0, std::min<int64_t>(gap, -rest)));
    crossGap1 = crossGap2 = 0;
    restMin = Clamp32(std::max<int64_t>(0, rest));
}

bool ReadInt(YXmlNode& element, const char* name, int32_t& value) {
    if (!element.HasAttribute(YHashedName::FromLiteral(name))) return false;
    // GetAttribute takes no name and reads the attribute HasAttribute has just found, so no other
    // lookup may come between them. A missing attribute leaves the caller's value as it was.
    value = element.GetAttribute().ToInt();
    return true;
}

bool ReadBool(YXmlNode& element, const char* name, bool& value) {
    if (!element.HasAttribute(YHashedName::FromLiteral(name))) return false;
    value = element.GetAttribute().ToBool();
    return true;
}

}  // namespace layout

}  // namespace veltrane::inline gui
