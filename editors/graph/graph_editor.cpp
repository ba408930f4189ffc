/*
 * Runs a graph control whose visible part is a window in normalised coordinates, moved and sized
 * through two zoomers. Drag, zoom and load code raises ViewChangeEvent itself, while scrolling
 * reaches it through the zoomers' OnChange. OnZoomerChange then copies the zoomers into the view,
 * and UpdateGraphArea recomputes the rectangles, sets the zoomers silently and informs the graph
 * objects. The vertical zoomer counts from the top and the view from the bottom, so Y is mirrored
 * whenever it passes between them. Pixel conversions use plotRect and the current view, so they
 * mean something only once UpdateGraphArea has run.
 */
#include "editors/graph/graph_editor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/generator/generator_services.h"
#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "editors/graph/graph_axis.h"
#include "editors/graph/graph_layer.h"
#include "gui/control/documentation_generator.h"
#include "gui/control/style_services.h"
#include "gui/definitions/corner_layout.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/window/gpu_settings.h"
#include "io/text/variant.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"

namespace veltrane::editors {

namespace {

// In normalised units: view limits this close to their defaults are not saved, grid entries this
// close count as equal, and a zoom rectangle thinner than this is ignored.
constexpr double kEditTolerance = 1e-10;

// a / b, or 0 when b is 0 or the quotient is no finite number.
double Ratio(double a, double b) {
    if (b == 0.0) return 0.0;
    const double q = a / b;
    return std::isfinite(q) ? q : 0.0;
}

YHashedName Key(const char* name) { return YHashedName::FromLiteral(name); }

// Callers such as the pan drag read the updated view directly afterwards, so the listeners have to
// run before this returns.
void RaiseEmpty(YEvent24& event) {
    YEventArgs24 record;
    event.ExecuteImmediately(record);
}

}  // namespace

// ---- GraphEditorPanel ----

void GraphEditorPanel::ResetState() {
    YControl::ResetState();
    YEventArgs24 record;
    record.sender = this;
    ResetEvent.ExecuteImmediately(record);
}

void GraphEditorPanel::WriteDocumentation(void* writer) {
    YEventArgs32B record;
    record.sender = this;
    record.object = writer;
    DocumentEvent.ExecuteImmediately(record);
}

// ---- GraphViewRange ----

void GraphViewRange::ExchangeKeys(YXmlExchange& exchange) {
    YXmlNode& node = *exchange.Node;
    const auto read = [&](const char* name, bool& present) {
        present = false;
        // GetAttribute takes no name: it follows up the HasAttribute call just before it, so the
        // two must stay together and in this order.
        if (!node.HasAttribute(Key(name))) return 0.0;
        const double v = node.GetAttribute().ToDouble();
        present = std::isfinite(v);
        return present ? v : 0.0;
    };
    const auto write = [&](const char* name, double v) {
        YVariant value;
        value.SetDouble(v);
        node.SetAttribute(Key(name), value);
    };
    const auto axis = [&](const char* minName, const char* maxName, double& minimum, double& maximum) {
        bool present = false;
        if (exchange.Saving()) {
            // The negated comparison is also true for NaN, so a broken number is written rather
            // than passed over as a default; on loading, `read` turns it into the default.
            if (!(std::fabs(minimum) < kEditTolerance)) write(minName, minimum);
        } else {
            const double v = read(minName, present);
            minimum = present ? v : 0.0;
        }
        // Capped one tolerance below 1, so that minimum plus tolerance still fits under the upper
        // limit of 1. The cap comes after the write, so it never alters the saved number.
        minimum = std::min(minimum, 0.9999999999);
        if (exchange.Saving()) {
            if (!(std::fabs(maximum - 1.0) < kEditTolerance)) write(maxName, maximum);
        } else {
            const double v = read(maxName, present);
            // The upper limit is clamped against the minimum settled just above, which must
            // therefore be read first. A stored 0.5 and 0.2 load as 0.5 and 0.5000000001; a stored
            // 0.5 and 3 load as 0.5 and 1.
            maximum = present ? std::max(minimum + kEditTolerance, std::min(1.0, v)) : 1.0;
            // Far from 0 the tolerance vanishes in the sum: the next larger double still leaves a view.
            if (!(maximum > minimum)) maximum = std::nextafter(minimum, 2.0);
        }
    };
    const auto lock = [&](const char* name, uint8_t& value) {
        if (exchange.Saving()) {
            if (value == 0) return;
            YVariant v;
            v.SetInt8(static_cast<int8_t>(value));
            node.SetAttribute(Key(name), v);
        } else {
            // Whatever non-zero value was stored comes back as 1, and a missing attribute means
            // unlocked, which is why 0 is never written.
            value = node.HasAttribute(Key(name)) && node.GetAttribute().ToBool() ? 1 : 0;
        }
    };
    axis("MinX", "MaxX", MinX, MaxX);
    axis("MinY", "MaxY", MinY, MaxY);
    lock("LX", LX);
    lock("LY", LY);
}

void GraphViewRange::Exchange(YXmlExchange& exchange, const YString& name) {
    YXmlNode& parent = *exchange.Node;
    // The element is added when loading too, so that the keys have a node to look at; the check at
    // the end takes it away again if nothing was put in it.
    YXmlNode* child = parent.GetOrAddSubItem(name);
    YXmlExchange inner = exchange.ForChild(*child);
    ExchangeKeys(inner);
    if (child->Attributes().Count() == 0 && child->ChildCount() == 0) parent.RemoveChild(child, false);
}

void InstallViewZoomExchange() {
    audio::SetViewZoomExchange([](YXmlExchange& exchange, audio::ViewZoomRecord& zoom, const YString&) {
        // The generator hands over its "Zoom" element itself.
        GraphViewRange range{zoom.values[0],
                             zoom.values[1],
                             zoom.values[2],
                             zoom.values[3],
                             static_cast<uint8_t>(zoom.values[4] != 0 ? 1 : 0),
                             static_cast<uint8_t>(zoom.values[5] != 0 ? 1 : 0)};
        range.ExchangeKeys(exchange);
        zoom.values[0] = range.MinX;
        zoom.values[1] = range.MaxX;
        zoom.values[2] = range.MinY;
        zoom.values[3] = range.MaxY;
        zoom.values[4] = range.LX;
        zoom.values[5] = range.LY;
    });
}

// ---- YGraphEditor ----

YGraphEditor::YGraphEditor(YControl* parent, const YString& name)
    : GraphEditorPanel(parent, name),
      XTextFunction(&FormatPercentValue),
      YTextFunction(&FormatPercentValue),
      SecondaryYTextFunction(&FormatPercentValue) {
    SetContentType(kDisplay);
    showFocus = true;
    auto layout = std::make_unique<YCornerLayout>(*this);
    // Taken before the move below, because `layout` is null afterwards while the zoomers still
    // have to be placed in it.
    YCornerLayout& corners = *layout;
    AddLayout(std::move(layout));
    constexpr int32_t kButtons = YZoomer::kZoomInButton | YZoomer::kZoomOutButton | YZoomer::kZoomDefaultButton |
                                 YZoomer::kLockButton;
    zoomerX = new YZoomer(this, YString("ZoomerX"), 1, 0.0, 1.0, kButtons, 1e-8);
    // Both zoomers feed the one ViewChangeEvent, which the editor itself listens to at the end of
    // this constructor. A change of either axis therefore takes the same path as a gesture that
    // raises the event directly.
    zoomerX->OnChange.ConnectOnce(&ViewChangeEvent, &YEvent24::Raise);
    corners.AddControl(*zoomerX, YCornerLayout::kBottom);
    zoomerY = new YZoomer(this, YString("ZoomerY"), 2, 0.0, 1.0, kButtons, 1e-8);
    zoomerY->OnChange.ConnectOnce(&ViewChangeEvent, &YEvent24::Raise);
    corners.AddControl(*zoomerY, YCornerLayout::kRight);
    ViewChangeEvent.Connect(this, &YGraphEditor::OnZoomerChange);
}

YGraphEditor::~YGraphEditor() {
    for (YGraphObjectBase* graph : graphs) {
        // Each object is dereferenced here, so it must still exist when the editor goes, or have
        // been taken out of `graphs` before. One that has since been linked to another editor
        // keeps that link and its layer.
        if (graph->graphEditor != this) continue;
        graph->graphEditor = nullptr;
        (void)graph->layerControl.release();  // a child: it goes with the control tree
    }
    graphs.Clear_Strings();
    Invalidate();
}

void YGraphEditor::AddGraph(YGraphObjectBase& graph, bool takeRange) {
    ExceptionGuard("YGraphEditor::AddGraph", [&] {
        graphs.Append_String(&graph);
        graph.graphEditor = this;
        // The object is already appended, so a count of 1 means it is the first. Later objects
        // leave the range alone, even with takeRange set.
        if (takeRange && graphs.Count() == 1) {
            GraphRange range;
            graph.GetDefaultRange(range);
            rangeMinX = range.xMinimum;
            rangeMaxX = range.xMaximum;
            rangeMinY = range.yMinimum;
            rangeMaxY = range.yMaximum;
        }
        if ((graph.flags & YGraphObjectBase::kWantsLayer) != 0 && GlobalGuiSettings().enable.load() == 0) {
            graph.layerControl.reset(new GraphLayerControl(*this, graph));
        }
        // Uses the rectangles of the last UpdateGraphArea; nothing is recomputed here. The layer
        // has to exist before PlaceLayer, which does nothing for an object without one.
        graph.OnViewChanged(*this);
        PlaceLayer(graph);
        Invalidate();
    });
}

int32_t YGraphEditor::ScaleLength(int32_t n) { return StyleInstance().ScaleSize(n); }

YGraphEditor::Margins YGraphEditor::GetAxisMargins() {
    // Without labels and axis lines the plot fills the whole client area. Otherwise each side
    // keeps at least 5 pixels: with the default options and a style that does not scale, the
    // margins are left 41, top 5, right 5 and bottom 17.
    if (!HasOption(kShowXLabels) && !HasOption(kShowYLabels) && !HasOption(kShowSecondaryYLabels) &&
        !HasOption(kAxisLines)) {
        return {};
    }
    Margins m;
    m.left = HasOption(kShowYLabels) ? ScaleLength(36) + 5 : 5;
    m.top = 5;
    m.right = HasOption(kShowSecondaryYLabels) ? ScaleLength(36) + 5 : 5;
    m.bottom = HasOption(kShowXLabels) ? ScaleLength(12) + 5 : 5;
    return m;
}

void YGraphEditor::UpdateGraphArea() {
    const YPixelRect client = ClientRect();
    const Margins m = GetAxisMargins();
    // Edges are inclusive. A client area of 0..299 by 0..199 with margins 41, 5, 5 and 17 gives a
    // plot of 41..294 by 5..182, a frame of 39..296 by 3..184 and a layer of 39..299 by 0..184.
    plotRect = {client.left + m.left, client.top + m.top, client.right - m.right, client.bottom - m.bottom};
    frameRect = {plotRect.left - 2, plotRect.top - 2, plotRect.right + 2, plotRect.bottom + 2};
    layerRect = {plotRect.left - 2, client.top, client.right, plotRect.bottom + 2};
    if (zoomerY != nullptr) {
        zoomerY->SetVisible(HasOption(kZoomY) && HasOption(kShowZoomerY));
        if (HasOption(kZoomY)) {
            // Mirrors the view for the vertical zoomer: a view of 0.2..0.5 becomes position 0.5
            // with page 0.3. The final false keeps the zoomer quiet; since OnZoomerChange ends up
            // here, a notification would raise ViewChangeEvent again from inside its own listener.
            zoomerY->SetRange(0.0, 1.0, 1.0 - viewMaxY.Get(), viewMaxY.Get() - viewMinY.Get(), false);
        }
    }
    if (zoomerX != nullptr) {
        const bool shown = HasOption(kShowZoomerX) && HasOption(kZoomX);
        if (zoomerX->IsVisible() != shown) zoomerX->SetVisible(shown);
        if (HasOption(kZoomX)) zoomerX->SetRange(0.0, 1.0, viewMinX.Get(), viewMaxX.Get() - viewMinX.Get(), false);
    }
    for (YGraphObjectBase* graph : graphs) {
        graph->OnViewChanged(*this);
        PlaceLayer(*graph);
    }
}

void YGraphEditor::PlaceLayer(YGraphObjectBase& graph) {
    if (!graph.layerControl) return;
    graph.layerControl->SetPosition(layerRect.left, layerRect.top);
    // The +1 counts the inclusive right and bottom edges. The lower bound of 0 covers a client
    // area smaller than the margins, where the right edge lies left of the left one.
    graph.layerControl->SetSize(std::max(0, layerRect.right - layerRect.left + 1),
                                std::max(0, layerRect.bottom - layerRect.top + 1));
}

void YGraphEditor::GetContentSize(int32_t& width, int32_t& height) {
    int32_t w = 0;
    int32_t h = 0;
    for (YGraphObjectBase* graph : graphs) {
        int32_t gw = 0;
        int32_t gh = 0;
        graph->GetMinimalSize(gw, gh);
        w = std::max(w, gw);
        h = std::max(h, gh);
    }
    const Margins m = GetAxisMargins();
    // The largest minimum of the objects counts, not their sum, as they share one plot. With no
    // objects, default options and an unscaled style this asks for 41 + 5 + 60 = 106 by 5 + 17 +
    // 30 = 52 pixels.
    width = m.left + m.right + std::max(w, xLabelSpacing);
    height = m.top + m.bottom + std::max(h, 30);
}

void YGraphEditor::Arrange() {
    YControl::Arrange();
    UpdateGraphArea();
}

void YGraphEditor::Actualise() {
    Invalidate();
    UpdateGraphArea();
}

void YGraphEditor::ResetState() {
    GraphEditorPanel::ResetState();
    for (YGraphObjectBase* graph : graphs) graph->ResetState();
}

void YGraphEditor::WriteDocumentation(void* writer) {
    auto* w = static_cast<DocumentationWriter*>(writer);
    // A `doc` setting of 2 leaves the graph objects out, but the editor's own DocumentEvent is
    // still raised, after them. The depth is raised only while the objects write, and a null
    // writer is passed on as it is.
    if (GlobalGuiSettings().doc.load() != 2) {
        if (w != nullptr) ++w->depth;
        for (YGraphObjectBase* graph : graphs) graph->WriteDocumentation(writer);
        if (w != nullptr) --w->depth;
    }
    GraphEditorPanel::WriteDocumentation(writer);
}

void YGraphEditor::OnZoomerChange(YEventArgs24&) {
    if (zoomerX != nullptr) {
        viewMinX.Assign(zoomerX->Position());
        viewMaxX.Assign(viewMinX.Get() + zoomerX->PageSize());
    }
    if (zoomerY != nullptr) {
        // Undoes the mirroring of UpdateGraphArea: position 0.5 with page 0.3 gives a view of
        // 0.2..0.5 again. The two formulas must be changed together.
        viewMinY.Assign(1.0 - zoomerY->PageSize() - zoomerY->Position());
        viewMaxY.Assign(1.0 - zoomerY->Position());
    }
    Actualise();
    // Actualise has already informed the objects through UpdateGraphArea, so OnViewChanged must
    // cope with being called twice for the same view.
    for (YGraphObjectBase* graph : graphs) graph->OnViewChanged(*this);
    Invalidate();
}

void YGraphEditor::BindView(GraphViewRange* range) {
    // The view and the locks point into the caller's record, which must stay alive until another
    // BindView call replaces it. ViewChangeEvent is not raised; UpdateGraphArea brings the zoomers
    // and objects in line.
    viewMinX.Rebind(range != nullptr ? &range->MinX : nullptr);
    viewMaxX.Rebind(range != nullptr ? &range->MaxX : nullptr);
    viewMinY.Rebind(range != nullptr ? &range->MinY : nullptr);
    viewMaxY.Rebind(range != nullptr ? &range->MaxY : nullptr);
    YZoomer::LockBinding x;
    YZoomer::LockBinding y;
    x.variable = range != nullptr ? &range->LX : nullptr;
    y.variable = range != nullptr ? &range->LY : nullptr;
    if (zoomerX != nullptr) zoomerX->BindLock(x, false);
    if (zoomerY != nullptr) zoomerY->BindLock(y, false);
    UpdateGraphArea();
}

// ---- coordinates ----

double YGraphEditor::PixelToNormX(double px) const {
    // Not clamped: a pixel outside the plot gives a value outside the view. With a plot of 41..294
    // and a view of 0.2..0.6, pixel 167.5 lies halfway and gives 0.4.
    return viewMinX.Get() + (viewMaxX.Get() - viewMinX.Get()) * Ratio(px - plotRect.left, plotRect.right - plotRect.left);
}

double YGraphEditor::PixelToNormY(double py) const {
    // Measured from the bottom edge, because pixels count downwards and values upwards: with a
    // plot of 5..182 and the full view, pixel 182 gives 0 and pixel 5 gives 1.
    return viewMinY.Get() +
           (viewMaxY.Get() - viewMinY.Get()) * Ratio(plotRect.bottom - py, plotRect.bottom - plotRect.top);
}

double YGraphEditor::NormToPixelX(double nx) const {
    return plotRect.left + (plotRect.right - plotRect.left) * Ratio(nx - viewMinX.Get(), viewMaxX.Get() - viewMinX.Get());
}

double YGraphEditor::NormToPixelY(double ny) const {
    return plotRect.bottom -
           (plotRect.bottom - plotRect.top) * Ratio(ny - viewMinY.Get(), viewMaxY.Get() - viewMinY.Get());
}

GraphPlotView YGraphEditor::PlotView() const {
    GraphPlotView view;
    view.x0 = plotRect.left;
    view.y0 = plotRect.top;
    view.x1 = plotRect.right;
    view.y1 = plotRect.bottom;
    view.xZoomStart = viewMinX.Get();
    view.xZoomEnd = viewMaxX.Get();
    view.yZoomStart = viewMinY.Get();
    view.yZoomEnd = viewMaxY.Get();
    return view;
}

uint32_t YGraphEditor::StyleColour(int32_t index) const { return const_cast<YGraphEditor*>(this)->GetStyleColor(index); }

bool YGraphEditor::InPlot(YPixelPoint p) const {
    return p.x >= plotRect.left && p.x <= plotRect.right && p.y >= plotRect.top && p.y <= plotRect.bottom;
}

// ---- snapping ----

double YGraphEditor::Snap(std::vector<double>& grid, bool& sorted, double value) {
    if (grid.empty()) return value;
    // Sorting is put off until the first snap after painting. Code that puts new values in the
    // grid must clear the flag, or the binary search below runs over unsorted entries.
    if (!sorted) {
        grid.push_back(0.0);
        grid.push_back(1.0);
        std::sort(grid.begin(), grid.end());
        sorted = true;
    }
    // The first entry not below the value (entries within the tolerance count as equal).
    const auto upper = std::lower_bound(grid.begin(), grid.end(), value - kEditTolerance);
    size_t hi = static_cast<size_t>(upper - grid.begin());
    // Keeps a neighbour on both sides; the added 0 and 1 guarantee at least two entries. Values
    // beyond the ends thus snap to the first or last entry.
    if (hi == 0) hi = 1;
    if (hi >= grid.size()) hi = grid.size() - 1;
    const double a = grid[hi - 1];
    const double b = grid[hi];
    // A tie goes to the upper neighbour. In a grid of 0, 0.25, 0.5 and 1, the value 0.3 snaps to
    // 0.25 and 0.375 to 0.5.
    return value - a < b - value ? a : b;
}

double YGraphEditor::SnapX(double x) { return Snap(xGrid, xGridSorted, x); }

double YGraphEditor::SnapY(double y) { return Snap(yGrid, yGridSorted, y); }

// ---- texts ----

YString YGraphEditor::FormatXValue(double x) const {
    return XTextFunction != nullptr ? XTextFunction(*this, x) : YString();
}

YString YGraphEditor::FormatYValue(double y) const {
    YString text;
    if (HasOption(kShowYLabels) && HasOption(kPositionShowsY) && YTextFunction != nullptr) text = YTextFunction(*this, y);
    // The secondary text goes in brackets behind the left one, or stands alone without brackets
    // when the left one is switched off or empty. Both formatters get the same normalised value.
    if (HasOption(kShowSecondaryYLabels) && HasOption(kPositionShowsSecondaryY) && SecondaryYTextFunction != nullptr) {
        const YString second = SecondaryYTextFunction(*this, y);
        if (text.IsEmpty()) {
            text = second;
        } else {
            text.Append(YString(" ("));
            text.Append(second);
            text.AppendChar(u')');
        }
    }
    return text;
}

YString YGraphEditor::DefaultPositionText(const YGraphEditor& editor, Point point) {
    YString text = editor.FormatXValue(point.x);
    text.AppendChar(u'\n');
    text.Append(editor.FormatYValue(point.y));
    return text;
}

void YGraphEditor::SetInfoText(const YString& text, uint32_t colour) {
    infoText = text;
    infoColor = colour;
    infoPos = {0x7FFFFFFF, 0x7FFFFFFF};
}

// ---- zoom ----

void YGraphEditor::RaiseViewChange() { RaiseEmpty(ViewChangeEvent); }

void YGraphEditor::ZoomAt(YPixelPoint point, int32_t axes, bool in) {
    const auto zoom = [in](YZoomer* zoomer, double at, bool force) {
        if (zoomer == nullptr) return;
        if (in) zoomer->ZoomInAt(at, false, force);
        else zoomer->ZoomOutAt(at, false, force);
    };
    // Both positions are taken from the view before either zoomer changes; the view itself follows
    // only with the single event at the end.
    const double nx = PixelToNormX(point.x);
    const double ny = PixelToNormY(point.y);
    // Over the left margin only Y zooms, and below the plot only X, whatever `axes` and the zoom
    // options say. The left test comes first, so the bottom left corner belongs to Y.
    if (point.x < plotRect.left) {
        zoom(zoomerY, 1.0 - ny, true);
    } else if (point.y > plotRect.bottom) {
        zoom(zoomerX, nx, true);
    } else {
        if ((axes & kAxisX) != 0 && HasOption(kZoomX)) zoom(zoomerX, nx, false);
        if ((axes & kAxisY) != 0 && HasOption(kZoomY)) zoom(zoomerY, 1.0 - ny, false);
    }
    RaiseViewChange();
}

void YGraphEditor::ZoomInAt(YPixelPoint point, int32_t axes) { ZoomAt(point, axes, true); }

void YGraphEditor::ZoomOutAt(YPixelPoint point, int32_t axes) { ZoomAt(point, axes, false); }

// ---- input ----

bool YGraphEditor::OnZoomGesture(InputEvent& event, YPixelPoint at, bool& handled) {
    const uint8_t mods = event.modifiers;
    const bool alt = (mods & InputEvent::kAlt) != 0;
    const bool ctrl = (mods & InputEvent::kCtrl) != 0;
    const bool shift = (mods & InputEvent::kShift) != 0;
    // Assumed until shown otherwise: the gesture branches return directly, and only leaving the
    // switch sets it back to false, which lets OnEvent offer the event to the objects.
    handled = true;
    switch (event.kind) {
        case InputEvent::kLeftDown:
            if (alt && !shift && InPlot(at)) {
                // The drag is kept in normalised values. For a zoom rectangle these are its two
                // corners; for a pan the first pair is the grabbed point and the second is not
                // used.
                dragX1 = dragX2 = PixelToNormX(at.x);
                dragY1 = dragY2 = PixelToNormY(at.y);
                SetOption(ctrl ? kPanDragging : kZoomRectDragging, true);
                Invalidate();
                return true;
            }
            break;
        case InputEvent::kLeftUp: {
            Invalidate();
            SetOption(kPanDragging, false);
            // A release that ends a pan leaves the switch here unhandled, so the graph objects and
            // the base class still get to see it.
            if (!HasOption(kZoomRectDragging)) break;
            SetOption(kZoomRectDragging, false);
            if (dragX1 > dragX2) std::swap(dragX1, dragX2);
            if (dragY1 > dragY2) std::swap(dragY1, dragY2);
            // A click without a real drag on both axes zooms nothing, but still counts as handled.
            if (dragX2 - dragX1 < kEditTolerance || dragY2 - dragY1 < kEditTolerance) return true;
            if (zoomerX != nullptr) {
                zoomerX->SetWindowSize(dragX2 - dragX1, false);
                zoomerX->SetPosition(dragX1, false);
            }
            if (zoomerY != nullptr) {
                zoomerY->SetWindowSize(dragY2 - dragY1, false);
                // A rectangle of 0.1..0.4 in Y becomes a window of 0.3 at position 0.6, which
                // OnZoomerChange reads back as 0.1..0.4. The zoomer calls are silent, so the event
                // below reports both axes at once.
                zoomerY->SetPosition(1.0 - dragY2, false);
            }
            RaiseViewChange();
            return true;
        }
        case InputEvent::kLeftDoubleClick:
        case InputEvent::kRightDoubleClick:
            if (alt && !ctrl && !shift && InPlot(at)) {
                if (event.kind == InputEvent::kLeftDoubleClick) ZoomOutAt(at, kAxisX | kAxisY);
                else ZoomInAt(at, kAxisX | kAxisY);
                return true;
            }
            break;
        case InputEvent::kMove:
            if (HasOption(kCursorVLine) || HasOption(kCursorHLine) || HasOption(kPositionInfo)) Invalidate();
            if (HasOption(kPanDragging)) {
                const double nx = PixelToNormX(at.x);
                const double ny = PixelToNormY(at.y);
                // Moves the window against the pointer so that the grabbed point stays beneath it:
                // grabbed at 0.4 with the pointer now over 0.45, X goes back by 0.05. Y has the
                // opposite sign because its zoomer is mirrored.
                if (zoomerX != nullptr) zoomerX->SetPosition(zoomerX->Position() + dragX1 - nx, false);
                if (zoomerY != nullptr) zoomerY->SetPosition(zoomerY->Position() + ny - dragY1, false);
                RaiseViewChange();
                // Measured again because the event has just changed the view. If a zoomer did not
                // take the whole move, the point now under the pointer becomes the grabbed one,
                // and the next move starts from there.
                dragX1 = PixelToNormX(at.x);
                dragY1 = PixelToNormY(at.y);
                return true;
            }
            if (HasOption(kZoomRectDragging)) {
                dragX2 = PixelToNormX(at.x);
                dragY2 = PixelToNormY(at.y);
                Invalidate();
                return true;
            }
            break;
        default: break;
    }
    handled = false;
    return false;
}

bool YGraphEditor::OnEvent(InputEvent& event) {
    bool result = false;
    const bool ok = ExceptionGuard("YGraphEditor::OnEvent", [&] {
        const YPixelPoint at = Local(event);
        if (HasOption(kZoomX) || HasOption(kZoomY)) {
            bool handled = false;
            if (OnZoomGesture(event, at, handled); handled) {
                result = true;
                return;
            }
        }
        if (!plotRect.IsEmpty()) {
            for (int32_t i = 0; i < graphs.Count(); ++i) {
                YGraphObjectBase* graph = graphs[i];
                // Both low flag bits are needed to receive mouse events; HitTestFrame makes the
                // same test, so the cursor is asked of the same objects. The first object to
                // return non-zero ends the search.
                if ((graph->flags & 0x03) != 0x03) continue;
                if (graph->OnMouseEvent(event) != 0) {
                    result = true;
                    return;
                }
            }
        }
        if (event.kind == InputEvent::kWheel) {
            const uint8_t mods = event.modifiers;
            if ((mods & InputEvent::kAlt) != 0) {
                result = YControl::OnEvent(event);
                return;
            }
            const int32_t delta = event.wheelDelta;
            if ((mods & (InputEvent::kShift | InputEvent::kCtrl)) != 0) {
                // Whole notches of 120, but a smaller turn still moves one line in its direction:
                // 240 gives 2, -120 gives -1 and 30 gives 1. With both Shift and Ctrl held, Shift
                // wins and X scrolls.
                const int32_t steps = std::abs(delta) > 119 ? delta / 120 : (delta > 0) - (delta < 0);
                YZoomer* zoomer = (mods & InputEvent::kShift) != 0 ? zoomerX : zoomerY;
                if (zoomer != nullptr) zoomer->ScrollLines(steps, true);
            } else if (delta >= 0) {
                ZoomInAt(at, kAxisX | kAxisY);
            } else {
                ZoomOutAt(at, kAxisX | kAxisY);
            }
            result = true;
            return;
        }
        if ((event.kind == InputEvent::kKeyDown || event.kind == InputEvent::kKeyUp) && event.key >= 37 &&
            event.key <= 40) {
            // Releasing an arrow key is swallowed even if there is no scroll bar to move, whereas
            // the press then goes on to the base class.
            if (event.kind == InputEvent::kKeyUp) {
                result = true;
                return;
            }
            YZoomer* zoomer = (event.key == 37 || event.key == 39) ? zoomerX : zoomerY;
            YScrollBar* bar = zoomer != nullptr ? zoomer->ScrollBar() : nullptr;
            if (bar != nullptr) {
                // A sixteenth of the visible page, so the step shrinks as the view narrows: a page
                // of 400 moves by 25. Below 16 the division yields 0, hence the minimum of 1.
                const int32_t step = std::max(1, bar->page / 16);
                const int32_t to = (event.key == 37 || event.key == 38) ? bar->position - step : bar->position + step;
                // Unlike the gestures, this path raises no view change itself; with true the move
                // has to be reported through the zoomer's OnChange.
                bar->SetPosition(to, true);
                result = true;
                return;
            }
        }
        result = YControl::OnEvent(event);
    });
    return ok && result;
}

int32_t YGraphEditor::HitTestFrame(YPixelPoint point) {
    // A running drag comes before the objects, so its cursor does not change while the pointer
    // crosses them. Here 9 goes with panning and 2 with the zoom rectangle, also for the Alt
    // preview further down.
    if (HasOption(kPanDragging)) return 9;
    if (HasOption(kZoomRectDragging)) return 2;
    for (int32_t i = 0; i < graphs.Count(); ++i) {
        YGraphObjectBase* graph = graphs[i];
        if ((graph->flags & 0x03) != 0x03) continue;
        const int32_t cursor = graph->GetCursor(point.x, point.y);
        if (cursor != -1) return cursor;
    }
    const uint8_t mods = GetKeyModifiers();
    if ((mods & InputEvent::kAlt) != 0 && (mods & InputEvent::kShift) == 0) {
        const bool ctrl = (mods & InputEvent::kCtrl) != 0;
        if (HasOption(kZoomX)) return ctrl ? 9 : 2;
        if (HasOption(kZoomY) && ctrl) return 9;
    }
    // The same areas, tested in the same order, as in ZoomAt, so the cursor shows which axis would
    // zoom there.
    if (point.x < plotRect.left) return 11;
    if (point.y > plotRect.bottom) return 12;
    return YControl::HitTestFrame(point);
}

// ---- state ----

bool YGraphEditor::SaveState(YXmlNode& node) {
    bool saved = YControl::SaveState(node);
    for (int32_t i = 0; i < graphs.Count(); ++i) {
        // Objects are matched by position alone ("graph0", "graph1" and so on), so they must be
        // added in the same order before a state is loaded.
        YString name("graph");
        name.Append(YString::FromInt(i));
        YXmlNode* child = node.GetOrAddSubItem(name);
        // The call stands left of the ||; the other way round, an object would not be saved once
        // `saved` was true.
        saved = graphs[i]->SaveXml(*child) || saved;
        if (child->Attributes().Count() == 0 && child->ChildCount() == 0) node.RemoveChild(child, false);
    }
    return saved;
}

void YGraphEditor::LoadState(YXmlNode& node) {
    YControl::LoadState(node);
    for (int32_t i = 0; i < graphs.Count(); ++i) {
        YString name("graph");
        name.Append(YString::FromInt(i));
        // An object without an element is not called at all and keeps the state it has.
        if (YXmlNode* child = node.FindSubItem(name)) graphs[i]->LoadXml(*child);
    }
    // Comes last, so that the objects hear of the view with their loaded state in place;
    // OnZoomerChange takes that view from the zoomers.
    RaiseViewChange();
}

}  // namespace veltrane::editors
