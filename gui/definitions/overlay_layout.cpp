/*
 * Shows one page at a time: arranging gives the whole area to the first shown control, and
 * measuring raises the remaining minimum to the largest page. The used sums stay untouched,
 * because pages lie over each other and take no strip.
 */
#include "gui/definitions/overlay_layout.h"

#include <algorithm>

#include "gui/control/control.h"
#include "gui/definitions/layout_measures.h"

namespace veltrane::inline gui {

namespace {

// Heights come first because a plastic page's width follows from the height it will get: with
// pages 80 and 120 high, each plastic one is asked for its width at 120. Without pages the
// minimums stay as they are.
void MeasurePages(const std::vector<YControl*>& pages, LayoutAccumulators& acc, const SizeMeasure& measure) {
    int32_t hMax = 0;
    for (YControl* page : pages) hMax = std::max(hMax, measure.height(*page));
    int32_t wMax = 0;
    for (YControl* page : pages)
        wMax = std::max(wMax, layout::Plastic(*page) ? layout::PlasticExtent(*page, 1, hMax) : measure.width(*page));
    acc.restMinW = std::max(acc.restMinW, wMax);
    acc.restMinH = std::max(acc.restMinH, hMax);
    acc.gapLeft = acc.gapTop = acc.gapRight = acc.gapBottom = 0;
}

}  // namespace

YPixelRect YOverlayLayout::Arrange(YControl&, const YPixelRect& area) {
    for (YControl* control : controls_) {
        if (!layout::Shown(*control)) continue;
        control->PlaceInRect(area);
        // Later shown controls are not placed, and layouts that run after this one get no room.
        return layout::EmptyArea();
    }
    return area;
}

void YOverlayLayout::Measure(YControl&, LayoutAccumulators& acc, const SizeMeasure& measure) {
    std::vector<YControl*> pages;
    for (YControl* control : controls_) {
        if (includeHidden || layout::Shown(*control)) pages.push_back(control);
    }
    MeasurePages(pages, acc, measure);
}

uint8_t YOverlayLayout::GetResizableAxes() {
    uint8_t axes = 0;
    // Hidden pages count here too, whatever includeHidden says.
    for (YControl* control : controls_) axes |= layout::ResizableAxes(*control);
    return axes;
}

void YFillLayout::Measure(YControl& owner, LayoutAccumulators& acc, const SizeMeasure& measure) {
    if (includeHidden) {
        YOverlayLayout::Measure(owner, acc, measure);
        return;
    }
    // The same choice as in Arrange, the first shown control, so the page measured is the page
    // placed.
    std::vector<YControl*> pages;
    for (YControl* control : controls_) {
        if (layout::Shown(*control)) {
            pages.push_back(control);
            break;
        }
    }
    MeasurePages(pages, acc, measure);
}

}  // namespace veltrane::inline gui
