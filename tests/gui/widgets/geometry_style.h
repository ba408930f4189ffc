#pragma once
// A style with fixed geometry for the value-control tests: the plain style base whose geometry
// answers are fixed rectangles and sizes the tests choose, so behaviour is tested without a
// painted style. Each control family keeps its answers in a block of its own below. Set it on
// a test window with window->SetStyle(&style); it must outlive the window.

#include "gui/style/plain_style.h"
#include "gui/widgets/values/scroll_bar.h"

using namespace veltrane;

namespace widgettest {

class GeometryStyle : public YPlainStyle {
public:
    // ---- Knob and value button ----
    /// The knob's content size (the textured style answers with the knob element's size).
    YPixelPoint GetContentInsets(const YControl&) override { return contentInsets; }
    YPixelPoint contentInsets{40, 40};
    // ---- End of knob and value button ----

    // ---- Scroll bars: arrow buttons of `scrollArrow` pixels at both ends, thumbs at least
    // `scrollMinimalThumb` long, laid out before every pointer event as painting would. ----
    bool HandleScrollBarMouse(YControl& control, InputEvent& event) override {
        auto* bar = dynamic_cast<YScrollBar*>(&control);
        if (bar == nullptr) return false;
        bar->LayoutThumb(scrollArrow, scrollMinimalThumb);
        bar->HandleMouse(scrollArrow, event);
        return true;
    }
    int32_t HitTestScrollBar(YControl& control, YPixelPoint point) override {
        auto* bar = dynamic_cast<YScrollBar*>(&control);
        return bar != nullptr ? bar->GetCursor(scrollArrow, point) : 0;
    }
    int32_t scrollArrow = 10;
    int32_t scrollMinimalThumb = 8;
    // ---- end of the scroll-bar block ----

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
