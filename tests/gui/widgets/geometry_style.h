#pragma once
// For widget tests: the plain style with fixed geometry, so that the widgets' behaviour is tested
// without a painting style. Each group of widgets keeps its answers in a block of its own.

#include "gui/style/plain_style.h"

namespace widgettest {

class GeometryStyle : public YPlainStyle {
public:
    // ---- Trackers ----
    // The horizontal tracker's value text lies in `trackerText`; a pixel x means
    // (x - trackLeft) / (trackRight - trackLeft), not clamped (the tracker clamps). The vertical
    // tracker's value text lies in `vTrackerText`. All in control coordinates.
    YPixelRect trackerText{80, 10, 119, 29};
    int32_t trackLeft = 0;
    int32_t trackRight = 200;
    YPixelRect vTrackerText{0, 0, 39, 19};

    double TrackerPositionToValue(YControl&, int32_t pixel) override {
        return static_cast<double>(pixel - trackLeft) / (trackRight - trackLeft);
    }
    YPixelRect GetTrackerRect(YControl&) override { return trackerText; }
    YPixelRect GetVTrackerRect(YControl&) override { return vTrackerText; }
    // ---- end of trackers ----
};

}  // namespace widgettest
