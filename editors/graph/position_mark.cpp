/*
 * Shows a value kept by the owner as a vertical line in the plot and lets the user drag it. Paint
 * places the line through the axis mapping and records the label box, which Grabs later uses for
 * hit tests, so clicks are judged against the last painted label. A press that hits stores the
 * pointer and its distance to the line; that pointer's moves then write the value, repaint the
 * editor and raise Changed. A dragPointer of -1 means that no drag is running.
 */
#include "editors/graph/position_mark.h"

#include <algorithm>
#include <cmath>

#include "editors/graph/graph_axis.h"
#include "editors/graph/graph_editor.h"
#include "graphics/bitmap/point_arrays.h"
#include "graphics/drawer/drawer.h"
#include "graphics/font/font.h"
#include "gui/control/style_services.h"
#include "gui/window/input_event.h"

namespace veltrane::editors {
namespace {

constexpr double kFineStep = 0.0002;  // of the axis per pixel with Ctrl held

int32_t RoundMarkPixel(double x) { return TruncatePixel(std::round(x)); }

// NaN is the one value that differs from itself, and it becomes lo, so a broken mapping cannot
// store NaN in the owner's position. If lo is above hi, the result is lo.
double Clamp(double v, double lo, double hi) {
    if (!(v == v)) return lo;
    return std::max(lo, std::min(v, hi));
}

// Rectangles that do not overlap give left > right or top > bottom, so the caller has to test
// IsEmpty before using the result.
YPixelRect IntersectMarkRect(const YPixelRect& a, const YPixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

YPositionMark::YPositionMark() { opacity = 0.9f; }

double YPositionMark::ValueToAxis(double value) const { return value; }

double YPositionMark::AxisToValue(double axis) const { return axis; }

YString YPositionMark::FormatValue(double value) const {
    const YGraphEditor* editor = EditorOf(*this);
    return editor != nullptr ? editor->FormatXValue(value) : YString();
}

double YPositionMark::LineX() const { return mapping.XToPixel(ValueToAxis(position != nullptr ? *position : 0.0)); }

// The label test includes all four edges; the reset box {0, 0, -1, -1} matches no point, since no
// x is both >= 0 and <= -1. The line test ignores y and is strict: with an unscaled distance of 8,
// a pointer up to 7 pixels to either side hits. The subtraction is done in 64 bits, so a line far
// outside the plot cannot overflow it.
bool YPositionMark::Grabs(YPixelPoint p) const {
    if (p.x >= labelBox.left && p.x <= labelBox.right && p.y >= labelBox.top && p.y <= labelBox.bottom) return true;
    YGraphEditor* editor = EditorOf(*this);
    const int32_t distance = editor != nullptr ? editor->StyleInstance().ScaleSize(8) : 8;
    return std::abs(int64_t{TruncatePixel(LineX())} - p.x) < distance;
}

void YPositionMark::Paint(YDrawer& drawer) {
    YGraphEditor* editor = EditorOf(*this);
    if (position == nullptr || editor == nullptr) return;
    const YPixelRect area = editor->plotRect;
    const YPixelRect previous = drawer.GetClipRect();
    const YPixelRect clip = IntersectMarkRect(previous, area);
    // Leaving here is fine without a restore, because the drawer's clip has not been changed yet.
    // Past this point the function must run to the SetClipRect at its end.
    if (clip.IsEmpty()) return;
    drawer.SetClipRect(clip);
    const uint32_t colour = GetColor(drawer);
    const double x = LineX();
    const int32_t width = (markOptions & 0x01) != 0 ? drawer.ScaleX(3) : 1;
    drawer.LineToF(YPointF{x, static_cast<double>(area.top)}, YPointF{x, static_cast<double>(area.bottom)},
                   LinePaint{colour, width, BlendMode::AlphaBlend});
    if (dragPointer != -1 && showReadout) editor->SetInfoText(FormatValue(*position), 0);
    const int32_t px = RoundMarkPixel(x);
    PaintLabel(drawer, {px, area.top, px, area.bottom}, colour);
    drawer.SetClipRect(previous);
}

void YPositionMark::PaintLabel(YDrawer& drawer, const YPixelRect& anchor, uint32_t colour) {
    if ((flags & kShowLabel) == 0 || name.IsEmpty()) {
        // Forgets the box of an earlier paint; otherwise Grabs would go on hitting a label that is
        // no longer drawn.
        labelBox = {0, 0, -1, -1};
        return;
    }
    YFont& font = drawer.GetStdFont(-1);
    const YPixelSize size = font.MeasureText(name);
    const int32_t w = size.width;
    const int32_t h = size.height;
    const int32_t x = anchor.left;
    YPixelRect box;
    if (labelSide == 0) {
        // With x = 100 and a text 20 wide, the centred box runs from 89 to 110; to the left of the
        // line it would run from 78 to 100, and to the right from 100 to 122.
        box.left = x - (w + 2) / 2;
        box.right = box.left + w + 1;
    } else if (labelSide == 255) {
        box.left = x - (w + 2);
        box.right = x;
    } else {
        box.left = x;
        box.right = x + w + 2;
    }
    if (labelPosition == 0.0) {
        box.top = anchor.top;
        box.bottom = box.top + h + 7;
    } else if (labelPosition == 1.0) {
        box.bottom = anchor.bottom;
        box.top = box.bottom - h - 7;
    } else {
        // For an anchor from 10 to 109 and position 0.5, the centre is 10 + 50 = 60; a text 12
        // high then gives a box from 50 to 69.
        const int32_t centre = anchor.top +
                               RoundMarkPixel(labelPosition * (static_cast<double>(anchor.bottom) - anchor.top + 1));
        box.top = centre - (h + 8) / 2;
        box.bottom = box.top + h + 7;
    }
    YPixelRect fill{box.left - 2, box.top - 1, box.right + 2, box.bottom + 1};
    drawer.FillRectangle(fill, colour, BlendMode::AlphaBlend);
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // The weights add up to 65535, so the sum is the brightness times almost 65536, compared with
    // 128 * 65536. A grey of 128 stays just below the limit and gets white text, while 129 gets
    // black.
    const uint32_t grey = r * 19595 + g * 38469 + b * 7471 >= (1u << 23) ? 0x000000u : 0xFFFFFFu;
    labelBox = box;
    YPixelRect text = box;
    drawer.AlignedTextOut(font, text, name, 0x19, (colour & 0xFF000000u) | grey, BlendMode::AlphaBlend);
}

int32_t YPositionMark::OnMouseEvent(InputEvent& event) {
    YGraphEditor* editor = EditorOf(*this);
    if (position == nullptr || editor == nullptr) return 0;
    const YPixelPoint origin = editor->WindowPosition();
    const YPixelPoint p{event.x - origin.x, event.y - origin.y};
    switch (event.kind) {
        case InputEvent::kLeftDown:
            if (!Grabs(p)) return 0;
            dragReference = p;
            // Keeps the gap between line and pointer, so the line does not jump on the first move.
            // With the line at 100 and a press at 103 the offset is -3, and a move to 113 puts the
            // line at 110.
            dragOffset = RoundMarkPixel(LineX()) - p.x;
            dragPointer = event.pointer;
            return 1;
        case InputEvent::kLeftUp:
            if (event.pointer != dragPointer) return 0;
            dragPointer = -1;
            return 1;
        case InputEvent::kMove: break;
        default: return 0;
    }
    if (dragPointer == -1 || event.pointer != dragPointer) return 0;
    if ((event.modifiers & InputEvent::kCtrl) != 0) {
        // The step is relative to dragReference, so 10 pixels to the right add 0.002. The
        // reference is then replaced by the point SetCursorPos returns, which keeps the same
        // distance from being counted again on the next move.
        const double a = ValueToAxis(*position) + (static_cast<double>(p.x) - dragReference.x) * kFineStep;
        *position = AxisToValue(Clamp(a, 0.0, 1.0));
        if (p.x != dragReference.x || p.y != dragReference.y) {
            dragReference = editor->SetCursorPos(dragReference, p, event.pointer > 0);
        }
    } else {
        const double a = (static_cast<double>(p.x) + dragOffset - mapping.xOrigin) * mapping.xPixelToValue -
                         mapping.xOffset;
        *position = AxisToValue(Clamp(a, mapping.xMinimum, mapping.xMaximum));
        // Keeps the reference current during a coarse drag, so pressing Ctrl midway continues from
        // here instead of adding the whole way since the press.
        dragReference = p;
    }
    editor->Invalidate();
    YEventArgs24 record;
    record.sender = this;
    // Raised after the write, so handlers read the new position. It follows each handled move,
    // even one that leaves the value as it was.
    Changed.ExecuteImmediately(record);
    return 1;
}

// Takes editor coordinates, unlike OnMouseEvent, which first subtracts the window position. During
// a drag the cursor shape stays even when the pointer has left the line; -1 means this object asks
// for no cursor.
int32_t YPositionMark::GetCursor(int32_t x, int32_t y) {
    YGraphEditor* editor = EditorOf(*this);
    if (dragPointer != -1) {
        const bool ctrl = editor != nullptr && (editor->GetKeyModifiers() & InputEvent::kCtrl) != 0;
        return ctrl ? kCursorHidden : kCursorLeftRight;
    }
    if (position == nullptr || editor == nullptr) return -1;
    return Grabs({x, y}) ? kCursorLeftRight : -1;
}

}  // namespace veltrane::editors
