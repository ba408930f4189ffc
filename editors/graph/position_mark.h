#pragma once
// YPositionMark: a graph object showing one position of its owner as a vertical line across the
// editor's plot, with an optional label box, that the user drags (Ctrl: fine adjustment with the
// pointer held in place). The position belongs to the owner; a null pointer makes the mark
// inert. Every move of the dragging pointer writes the position, repaints the editor and raises
// Changed at once. GUI thread only.

#include <cstdint>

#include "core/base/ystring.h"
#include "editors/graph/graph_object.h"
#include "graphics/bitmap/image_memory.h"

namespace veltrane::editors {

class YPositionMark : public YGraphObject {
public:
    enum MarkFlags : uint8_t { kShowLabel = 0x10 };
    enum Cursor : int32_t { kCursorLeftRight = 12, kCursorHidden = 13 };

    /// Opacity 0.9; the label shown when it has a text.
    YPositionMark();

    void Paint(YDrawer& drawer) override;
    int32_t OnMouseEvent(InputEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;

    /// The position to its place on the axis and back; the identity.
    virtual double ValueToAxis(double value) const;
    virtual double AxisToValue(double axis) const;
    /// The editor's x-value text of the position (empty without an editor).
    virtual YString FormatValue(double value) const;

    /// The line's pixel x in editor coordinates (not rounded).
    double LineX() const;
    /// Whether a point of the editor hits the label box or lies within the grab distance.
    bool Grabs(YPixelPoint point) const;
    /// Draws the label box for the anchor rectangle (a vertical line) and records it.
    void PaintLabel(YDrawer& drawer, const YPixelRect& anchor, uint32_t colour);

    YPixelRect labelBox{0, 0, -1, -1};
    int32_t dragPointer = -1;
    double* position = nullptr;  // borrowed
    bool showReadout = true;
    double labelPosition = 0.0;  // 0 top, 1 bottom, else centred at that fraction
    uint8_t labelSide = 0;       // 0 centred, 255 left of the line, else right of it
    uint8_t markOptions = 0;     // bit 0: thick line
    YPixelPoint dragReference;
    int32_t dragOffset = 0;
};

}  // namespace veltrane::editors
