#pragma once
// A style with fixed geometry for the value-control tests: the plain style base whose geometry
// answers are fixed rectangles and sizes the tests choose, so behaviour is tested without a
// painted style. Each control family keeps its answers in a block of its own below.

#include "gui/style/plain_style.h"

namespace widgettest {

class GeometryStyle : public YPlainStyle {
public:
    // ---- Knob and value button ----
    /// The knob's content size (the textured style answers with the knob element's size).
    YPixelPoint GetContentInsets(const YControl&) override { return contentInsets; }
    YPixelPoint contentInsets{40, 40};
    // ---- End of knob and value button ----
};

}  // namespace widgettest
