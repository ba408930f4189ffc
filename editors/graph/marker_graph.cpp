/*
 * Draws a vertical marker line at a value on the X axis, with optional fading lines on both sides.
 * Paint raises BeforePaint, works out the visible part of the object's range from the editor's
 * zoom, and maps the value into the plot's pixels. A marker outside that window is not drawn.
 */
#include "editors/graph/marker_graph.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawer/drawer.h"
#include "gui/control/control.h"

namespace veltrane::editors {

YMarkerGraph::YMarkerGraph() {
    colourIndex = 1;
    ownColour = 0x00FFFFFF;
    opacity = 0.5f;
    flags = kInitialFlags;
}

bool YMarkerGraph::VisibleXRange(double& minimum, double& maximum) const {
    if (graphEditor == nullptr) return false;
    const GraphPlotView view = graphEditor->PlotView();
    const double span = range.xMaximum - range.xMinimum;
    // A range of 0 to 100 with zoom from 0.25 to 0.75 shows 25 to 75.
    minimum = range.xMinimum + view.xZoomStart * span;
    maximum = range.xMinimum + view.xZoomEnd * span;
    return true;
}

void YMarkerGraph::Paint(YDrawer& drawer) {
    YEventArgs24 before;
    before.sender = this;
    // Raised before the position and colour are read, so a handler can still update them for this
    // paint.
    BeforePaint.ExecuteImmediately(before);

    double minimum = 0.0, maximum = 0.0;
    if (graphEditor == nullptr || !VisibleXRange(minimum, maximum)) return;
    // An empty (or reversed, or non-finite) window has no pixel for any value.
    if (!(maximum > minimum) || !std::isfinite(maximum - minimum)) return;
    const GraphPlotView view = graphEditor->PlotView();
    const uint32_t colour = GetColor(drawer);
    const uint32_t alpha = colour >> 24;
    const uint32_t rgb = colour & 0x00FFFFFFu;
    LinePaint main{colour, thick ? drawer.ScaleX(3) : 1, BlendMode::AlphaBlend};
    const auto side = [&](int32_t j) {
        // Side lines fade with distance: alpha 120 gives 60 at one pixel and 40 at two.
        return LinePaint{rgb | ((alpha / static_cast<uint32_t>(j + 1)) << 24), 1, BlendMode::AlphaBlend};
    };

    const int32_t markers = std::min(count, 1);
    for (int32_t i = 0; i < markers; ++i) {
        // The pointer takes precedence and is read on each paint, so its target must stay alive
        // while it is set.
        const double v = positionPointer != nullptr ? *positionPointer : value;
        // Written as a negated test so that a NaN position is skipped too.
        if (!(v >= minimum && v <= maximum)) continue;
        // With a window of 10 to 20 on pixels 100 to 300, value 15 lands at 200.
        const double x = (v - minimum) * (view.x1 - view.x0) / (maximum - minimum) + view.x0;
        if (snapToPixels) {
            const int32_t xi = static_cast<int32_t>(std::lround(x));
            drawer.Line({xi, view.y0}, {xi, view.y1}, main);
            for (int32_t j = 1; j < leftSideLines; ++j) drawer.Line({xi - j, view.y0}, {xi - j, view.y1}, side(j));
            for (int32_t j = 1; j < rightSideLines; ++j) drawer.Line({xi + j, view.y0}, {xi + j, view.y1}, side(j));
        } else {
            const double top = view.y0, bottom = view.y1;
            drawer.LineToF(YPointF{x, top}, YPointF{x, bottom}, main);
            for (int32_t j = 1; j < leftSideLines; ++j)
                drawer.LineToF(YPointF{x - j, top}, YPointF{x - j, bottom}, side(j));
            for (int32_t j = 1; j < rightSideLines; ++j)
                drawer.LineToF(YPointF{x + j, top}, YPointF{x + j, bottom}, side(j));
        }
    }
}

}  // namespace veltrane::editors
