#pragma once
// The value-to-pixel mapping of one graph plot: per axis the offset, pixel origin and the two
// factors, recomputed from the plot's range record and its view (rectangle and zoom windows).
// x grows to the right from the left edge, y upwards from the bottom edge. GUI thread.

#include <cstdint>

namespace veltrane::inline gui {

/// The range a plot shows in full.
struct GraphRange {
    double xMinimum = 0.0;
    double xMaximum = 1.0;
    double yMinimum = 0.0;
    double yMaximum = 1.0;
};

/// Where a plot is painted (x0, y0 top-left, x1, y1 bottom-right, in pixels) and which part of
/// each axis it shows (fractions 0..1 of the full range; used only when the mapping's zoom flag
/// for that axis is set).
struct GraphPlotView {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    double xZoomStart = 0.0;
    double xZoomEnd = 1.0;
    double yZoomStart = 0.0;
    double yZoomEnd = 1.0;
};

struct GraphMapping {
    enum Flags : uint8_t { kZoomX = 0x20, kZoomY = 0x40 };

    explicit GraphMapping(const GraphRange& plotRange) : range(&plotRange) {}

    /// Recomputes every field from the range record and the view. A zero span (of values or of
    /// pixels) gives factors and reciprocals of 0, never infinities.
    void Update(const GraphPlotView& view);

    double XToPixel(double x) const { return xOrigin + (x + xOffset) * xValueToPixel; }
    double YToPixel(double y) const { return yOrigin + (y + yOffset) * yValueToPixel; }
    double PixelToX(double px) const { return (px - xOrigin) * xPixelToValue - xOffset; }
    double PixelToY(double py) const { return (py - yOrigin) * yPixelToValue - yOffset; }

    double xOffset = 0.0;  // the negated visible start
    double xOrigin = 0.0;
    double xValueToPixel = 0.0;
    double xPixelToValue = 0.0;
    double yOffset = 0.0;
    double yOrigin = 0.0;  // the bottom edge
    double yValueToPixel = 0.0;
    double yPixelToValue = 0.0;
    double xMinimum = 0.0;
    double xMaximum = 0.0;
    double yMinimum = 0.0;
    double yMaximum = 0.0;
    double xReciprocal = 0.0;  // 1 / (x maximum - x minimum)
    double yReciprocal = 0.0;  // 1 / (y maximum - y minimum)
    uint8_t flags = 0;
    const GraphRange* range;  // borrowed: the plot's range record
};

}  // namespace veltrane::inline gui
