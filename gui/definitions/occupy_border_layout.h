#pragma once
// YOccupyBorderLayout ("occupyborder"): keeps unscaled insets free inside the area it is given
// and hands the rest on. It places no controls. GUI thread.

#include <cstdint>

#include "gui/control/layout.h"

namespace veltrane::inline gui {

class YOccupyBorderLayout : public YLayout {
public:
    YOccupyBorderLayout(YControl& owner, int32_t left = 0, int32_t top = 0, int32_t right = 0, int32_t bottom = 0)
        : YLayout(owner), x1(left), y1(top), x2(right), y2(bottom) {}

    /// The base attributes, then "x1", "y1", "x2" and "y2".
    void ReadXml(YXmlNode& element) override;
    /// Nothing: controls never enter it.
    void AddControl(YControl& control) override;
    YPixelRect Arrange(YControl& owner, const YPixelRect& area) override;
    void Measure(YControl& owner, LayoutAccumulators& sums, const SizeMeasure& measure) override;

    int32_t x1, y1, x2, y2;  // left, top, right, bottom, unscaled
};

}  // namespace veltrane::inline gui
