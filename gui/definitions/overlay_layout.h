#pragma once
// Pages over each other: YOverlayLayout ("overlay") places its first shown control in the whole
// area; YFillLayout, a pane's page layout, does the same and measures only that page, or every
// page with includeHidden (pages that share their pane's size). GUI thread.

#include "gui/control/layout.h"

namespace veltrane::inline gui {

class YOverlayLayout : public YLayout {
public:
    /// With `includeHidden`, hidden pages count in the minimal size too (the "overlay" element's
    /// creator sets it).
    explicit YOverlayLayout(YControl& owner, bool includeHidden = false) : YLayout(owner), includeHidden(includeHidden) {}

    /// The empty area once a page is placed; the area unchanged when no control is shown.
    YPixelRect Arrange(YControl& owner, const YPixelRect& area) override;
    void Measure(YControl& owner, LayoutAccumulators& sums, const SizeMeasure& measure) override;
    uint8_t GetResizableAxes() override;
    bool MeasuresHidden() const override { return includeHidden; }

    bool includeHidden;
};

class YFillLayout : public YOverlayLayout {
public:
    explicit YFillLayout(YControl& owner) : YOverlayLayout(owner, false) {}
    /// The first shown control's size is the layout's need; with includeHidden, every page's.
    void Measure(YControl& owner, LayoutAccumulators& sums, const SizeMeasure& measure) override;
};

}  // namespace veltrane::inline gui
