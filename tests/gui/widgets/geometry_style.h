#pragma once
// A style with fixed geometry for the value-control tests: the plain style base whose geometry
// answers are fixed rectangles and sizes the tests choose, so behaviour is tested without a
// painted style. Each control family keeps its answers in a block of its own below. Set it on
// a test window with window->SetStyle(&style); it must outlive the window.

#include "gui/style/plain_style.h"
#include "gui/widgets/scroll_bar.h"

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
};

}  // namespace widgettest
