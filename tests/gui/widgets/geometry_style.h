#pragma once
// For widget tests: the plain style with fixed geometry for the value controls, so that their
// behaviour is tested without a style definition or pixels. Set it on a test window with
// window->SetStyle(&style); it must outlive the window.

#include "gui/style/plain_style.h"
#include "gui/widgets/scroll_bar.h"

namespace widgettest {

class GeometryStyle : public YPlainStyle {
public:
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
