#pragma once
// YMarkerGraph: a graph object that draws one vertical marker line across the plot, with fading
// side lines, at a position on the x axis (its own value, or a double its owner keeps). The
// owner moves the marker from BeforePaint, which every paint raises first. GUI thread.

#include <cstdint>

#include "core/events/event.h"
#include "presets/graph_object.h"

namespace veltrane::editors {

class YMarkerGraph : public YGraphObjectBase {
public:
    /// Style colour 1 at half opacity, painted, taking no input (flags 0x73), no marker shown.
    YMarkerGraph();

    /// Raises BeforePaint {0, this, 0}, then draws each marker (count, at most one) whose
    /// position lies inside the visible x range: the main line from the plot's top to its bottom
    /// and, for n side lines on a side, lines at distance j = 1 .. n-1 with alpha A / (j + 1).
    /// A visible range of no width draws nothing.
    void Paint(YDrawer& drawer) override;

    /// The visible x range in the object's range units: the editor's zoom window over `range`.
    /// False without an editor.
    bool VisibleXRange(double& minimum, double& maximum) const;

    double value = 0.0;                       // the position when positionPointer is null
    const double* positionPointer = nullptr;  // borrowed: the owner's position, when set
    int32_t leftSideLines = 0;
    int32_t rightSideLines = 0;
    int32_t count = 0;          // markers to draw: 0 or 1
    YEvent24 BeforePaint;       // {0, the marker graph, 0}, raised at the start of every paint
    bool snapToPixels = false;  // whole-pixel lines (Line) instead of LineToF
    bool thick = false;         // main line ScaleX(3) wide instead of 1
};

}  // namespace veltrane::editors
