/*
 * Draws a direction as a line in a circle and lets the mouse set it. Mouse events, SetVector, the
 * definition and the saved state all write one cell, and each of these writes passes through
 * NormalizeVector, so it stores a vector of length 1 or (0, 0). ReadXml and LoadState go through
 * SetVector, which skips tiny changes, while OnEvent writes the cell itself and posts the change
 * event. Paint and OnEvent use the same centre and the same kYAxisUp flip, so the line points at
 * the mouse; change them together.
 */
#include "gui/widgets/values/vector_editor.h"

#include <algorithm>
#include <cmath>

#include "core/text/format_scanner.h"
#include "graphics/drawer/drawer.h"
#include "gui/control/style_services.h"
#include "gui/definitions/control_creators.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr double kVectorEpsilon = 1e-10;
constexpr int32_t kDesignSize = 64;

/// The attribute as a double, or the fallback without it.
double ReadDouble(YXmlNode& node, const char* name, double fallback) {
    YVariant* v = widgetxml::Find(node, name);
    return v != nullptr ? v->ToDouble() : fallback;
}

void SetDouble(YXmlNode& node, const char* name, double value) {
    YVariant v;
    v.SetDouble(value);
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

/// "x,y", else "x;y"; numbers that are not there count as 0.
Vector2D ScanVector(const YString& text) {
    Vector2D v;
    FormatScanner comma(YString("{0},{1}"), text);
    // Both numbers must match, so a text such as "3;4" goes on to the semicolon pattern.
    if (comma.MatchedCount() >= 2) {
        comma.ReadDouble(v.x).ReadDouble(v.y);
        return v;
    }
    FormatScanner semicolon(YString("{0};{1}"), text);
    semicolon.ReadDouble(v.x).ReadDouble(v.y);
    return v;
}

}  // namespace

Vector2D NormalizeVector(Vector2D v) {
    // hypot does not overflow for large finite components; a NaN or an infinity makes the
    // length NaN or infinite, and such a vector has no direction.
    const double length = std::hypot(v.x, v.y);
    // The negated comparison catches a NaN length along with 0, because a NaN fails every ordering
    // test. For (3, 4) the length is 5 and the result (0.6, 0.8).
    if (!(length > 0) || !std::isfinite(length)) return {};
    return {v.x / length, v.y / length};
}

YVector2DEditor::YVector2DEditor(YControl* parent, const YString& name, const YValueRecord<Vector2D>& value)
    : YControl(parent, name) {
    cell.Apply(value);
    SetContentType(kDisplay);
    tabStop = true;
    layoutRatioX = 0;
    layoutRatioY = 0;
}

YVector2DEditor::~YVector2DEditor() = default;

void YVector2DEditor::SetVector(Vector2D v) {
    // Set before the early return, so a vector equal to the current one still marks the cell.
    cell.changed = true;
    const Vector2D current = cell.Get();
    // Compares the vector before it is scaled: with (1, 0) stored, (2, 0) passes and is stored as
    // (1, 0) again. A NaN component counts as no difference, so (NaN, NaN) leaves the vector
    // alone.
    if (!(std::fabs(v.x - current.x) >= kVectorEpsilon) && !(std::fabs(v.y - current.y) >= kVectorEpsilon)) return;
    cell.Set(NormalizeVector(v));
    Invalidate();
}

void YVector2DEditor::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    if (YVariant* v = widgetxml::Find(element, "value")) SetVector(ScanVector(v->ToString()));
}

void YVector2DEditor::GetContentSize(int32_t& width, int32_t& height) {
    YStyleInstance& style = StyleInstance();
    width = style.ScaleX(kDesignSize);
    height = style.ScaleY(kDesignSize);
}

void YVector2DEditor::Paint(YDrawer& drawer) {
    const uint32_t colour = drawer.GetStdColor(1);
    // Keeps the colour bits and scales the alpha by about 120 / 256: 255 gives 256 * 120 >> 8 =
    // 120, and 0 stays 0.
    const uint32_t faint = (colour & 0x00FFFFFFu) | ((((colour >> 24) + 1) * 120 >> 8) << 24);
    const YPixelRect& r = ClientRect();
    const YPixelPoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Right and bottom are inclusive, hence the + 1: edges 0 and 63 give a width of 64 and a
    // radius of 32.
    const int32_t radius = std::min(r.right - r.left + 1, r.bottom - r.top + 1) / 2;
    drawer.FillCircle(centre, 3, faint, BlendMode::AlphaBlend);
    drawer.Circle(centre, radius, faint, BlendMode::AlphaBlend);
    const Vector2D v = cell.Get();
    const double dy = (flags & kYAxisUp) ? -radius * v.y : radius * v.y;
    // The line's length follows the vector's, so a bound vector that was not normalised can end
    // inside or outside the circle.
    const YPixelPoint end{static_cast<int32_t>(centre.x + radius * v.x), static_cast<int32_t>(centre.y + dy)};
    LinePaint line;
    line.colour = colour;
    line.width = 1;
    line.mode = BlendMode::AlphaBlend;
    drawer.Line(centre, end, line);
}

void YVector2DEditor::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("Vector editor"));
    widgetxml::SetText(node, "control", YString("Vector editor is a simple control used to specify a 2D vector."));
    node.AddChild(YString("controlitem"))
        ->Value()
        .SetText(YString("<control>Click and drag using the left mouse button</control> to set the vector direction."));
}

bool YVector2DEditor::OnEvent(InputEvent& event) {
    if (event.kind != InputEvent::kLeftDown && event.kind != InputEvent::kMove) return YControl::OnEvent(event);
    Invalidate();
    // A move without the left button only repaints, yet it is consumed as well.
    if (event.kind == InputEvent::kLeftDown || pressedLeft) {
        const YPixelRect& r = ClientRect();
        const YPixelPoint origin = WindowPosition();
        // Only the direction of the offset counts. With the centre at (32, 32), a press at (62,
        // 72) gives (30, 40) and stores (0.6, 0.8); a press exactly on the centre stores (0, 0).
        const double dx = static_cast<double>(event.x) - origin.x - (r.left + r.right) / 2;
        double dy = static_cast<double>(event.y) - origin.y - (r.top + r.bottom) / 2;
        if (flags & kYAxisUp) dy = -dy;
        cell.Set(NormalizeVector({dx, dy}));
        Invalidate();
        PostOnChange();
    }
    return true;
}

bool YVector2DEditor::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    const Vector2D v = cell.Get();
    SetDouble(node, "x", v.x);
    SetDouble(node, "y", v.y);
    return true;
}

void YVector2DEditor::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    const Vector2D current = cell.Get();
    // The pair is normalised after a missing number is filled in: with (0.6, 0.8) current and only
    // x = 0 in the node, (0, 0.8) becomes (0, 1).
    SetVector({ReadDouble(node, "x", current.x), ReadDouble(node, "y", current.y)});
    RaiseStateLoaded();
}

void InstallVector2DEditorCreator() {
    SetControlClass(YString("vector2deditor"),
                    [](YControl& owner) -> YControl* { return new YVector2DEditor(&owner, YString()); });
}

}  // namespace veltrane::inline gui
