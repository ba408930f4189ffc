/*
 * Cuts four scaled insets off the area when arranging and books the same insets as used room when
 * measuring. It works without controls, so both paths take the scale from the owner's style.
 */
#include "gui/definitions/occupy_border_layout.h"

#include <algorithm>

#include "core/base/saturate.h"
#include "gui/control/control.h"
#include "gui/control/style_services.h"
#include "gui/definitions/layout_measures.h"

namespace veltrane::inline gui {

void YOccupyBorderLayout::ReadXml(YXmlNode& element) {
    YLayout::ReadXml(element);
    layout::ReadInt(element, "x1", x1);
    layout::ReadInt(element, "y1", y1);
    layout::ReadInt(element, "x2", x2);
    layout::ReadInt(element, "y2", y2);
}

void YOccupyBorderLayout::AddControl(YControl&) {}

YPixelRect YOccupyBorderLayout::Arrange(YControl& owner, const YPixelRect& area) {
    // layout::LayoutStyle would return null here, as it looks at the layout's first control.
    YStyleInstance& style = owner.StyleInstance();
    YPixelRect rest = area;
    rest.left = Clamp32(int64_t{area.left} + style.ScaleSize(x1));
    rest.top = Clamp32(int64_t{area.top} + style.ScaleSize(y1));
    // The far edges never pass the near ones. In an area from 0 to 99 at scale 1, insets 10 and 20
    // leave 10 to 79, while insets 60 and 60 leave the single column 60.
    rest.right = std::max(rest.left, Clamp32(int64_t{area.right} - style.ScaleSize(x2)));
    rest.bottom = std::max(rest.top, Clamp32(int64_t{area.bottom} - style.ScaleSize(y2)));
    return rest;
}

void YOccupyBorderLayout::Measure(YControl& owner, LayoutAccumulators& acc, const SizeMeasure&) {
    YStyleInstance& style = owner.StyleInstance();
    const int32_t hx = style.ScaleSize(Clamp32(int64_t{x1} + x2));
    const int32_t hy = style.ScaleSize(Clamp32(int64_t{y1} + y2));
    // It never holds controls, so its gap is 0.
    acc.usedH = Clamp32(int64_t{acc.usedH} + hy);
    // Room booked as used no longer has to be found in the rest: a restMinH of 50 with hy 20 drops
    // to 30, and it stops at 0.
    acc.restMinH = std::max(0, Clamp32(int64_t{acc.restMinH} - hy));
    acc.restMinW = std::max(acc.restMinW, hx);
    acc.usedW = Clamp32(int64_t{acc.usedW} + hx);
    acc.restMinW = std::max(0, Clamp32(int64_t{acc.restMinW} - hx));
    acc.restMinH = std::max(acc.restMinH, hy);
    acc.gapLeft = acc.gapTop = acc.gapRight = acc.gapBottom = 0;
}

}  // namespace veltrane::inline gui
