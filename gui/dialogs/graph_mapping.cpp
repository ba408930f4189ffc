#include "gui/dialogs/graph_mapping.h"

namespace veltrane::inline gui {

namespace {

/// a / b, or 0 when b is 0 (a collapsed range or rectangle maps everything to its start).
double Ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

struct AxisFields {
    double offset, valueToPixel, pixelToValue;
};

AxisFields MapAxis(double minimum, double maximum, bool zoomed, double zoomStart, double zoomEnd, double pixels) {
    const double span = maximum - minimum;
    double start = minimum;
    double end = maximum;
    if (zoomed) {
        start = minimum + zoomStart * span;
        end = minimum + zoomEnd * span;
    }
    const double visible = end - start;
    return {-start, Ratio(pixels, visible), Ratio(visible, pixels)};
}

}  // namespace

void GraphMapping::Update(const GraphPlotView& view) {
    xMinimum = range->xMinimum;
    xMaximum = range->xMaximum;
    yMinimum = range->yMinimum;
    yMaximum = range->yMaximum;
    const AxisFields x = MapAxis(xMinimum, xMaximum, (flags & kZoomX) != 0, view.xZoomStart, view.xZoomEnd,
                                 static_cast<double>(view.x1) - view.x0);
    xOffset = x.offset;
    xOrigin = view.x0;
    xValueToPixel = x.valueToPixel;
    xPixelToValue = x.pixelToValue;
    // y runs upwards: from the bottom edge towards the top one.
    const AxisFields y = MapAxis(yMinimum, yMaximum, (flags & kZoomY) != 0, view.yZoomStart, view.yZoomEnd,
                                 static_cast<double>(view.y0) - view.y1);
    yOffset = y.offset;
    yOrigin = view.y1;
    yValueToPixel = y.valueToPixel;
    yPixelToValue = y.pixelToValue;
    xReciprocal = Ratio(1.0, xMaximum - xMinimum);
    yReciprocal = Ratio(1.0, yMaximum - yMinimum);
}

}  // namespace veltrane::inline gui
