/*
 * Holds the envelope behind a graph, maps its units to pixels, announces its changes and turns it
 * into presets and preset icons. OnViewChanged caches offsets and scales from the envelope's range
 * and the editor's zoom, and the pixel conversions depend on that cache. Edits end in RaiseChange,
 * which bumps the stamp under the exclusive lock and then raises the event without it. Preset
 * calls pass from the preset owner through the graph to EnvelopeSource, which works on the
 * envelope under its lock.
 */
#include "editors/graph/envelope_graph.h"

#include <algorithm>
#include <cmath>

#include "core/containers/hashed_name.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/graph_object.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/documentation_generator.h"
#include "io/text/variant.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"

namespace veltrane::editors {

using audio::EnvelopeCurve;
using audio::EnvelopePoint;
using audio::YEnvelope;

namespace {

// Borrowed and null until a factory is installed, so users of the pointer test it first.
EnvelopeMenuFactory* g_menuFactory = nullptr;

// Pictures of preset captions that cannot own them (the stand-in caption); kept for the program's
// lifetime like the captions that refer to them.
std::vector<std::unique_ptr<YBitmap>>& LooseIcons() {
    // Growing the vector moves the owning pointers but not the bitmaps, so the addresses held by
    // captions stay valid.
    static std::vector<std::unique_ptr<YBitmap>> icons;
    return icons;
}

void SetDoubleAttribute(YXmlNode& node, const char* name, double value) {
    YVariant v;
    v.SetDouble(value);
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

// Sets the preset mark on a tree for a scope and puts the previous mark back.
class PresetMarkScope {
public:
    // The old mark is read in the initialiser list, before the body overwrites it.
    explicit PresetMarkScope(YXmlNode& node) : node_(node), was_(IsPresetDocument(node)) { SetPresetDocument(node, true); }
    ~PresetMarkScope() { SetPresetDocument(node_, was_); }
    PresetMarkScope(const PresetMarkScope&) = delete;
    PresetMarkScope& operator=(const PresetMarkScope&) = delete;

private:
    YXmlNode& node_;
    bool was_;
};

}  // namespace

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t RoundPixel(double value) { return TruncatePixel(std::floor(value + 0.5)); }

EnvelopeMenuFactory* GetEnvelopeMenuFactory() { return g_menuFactory; }
void SetEnvelopeMenuFactory(EnvelopeMenuFactory* factory) { g_menuFactory = factory; }

// ---- construction and the shown envelope ----

YEnvelopeGraph::YEnvelopeGraph() {
    colourIndex = 1;
    ownColour = 0x00FFFFFF;
    opacity = 1.0f;
    // Of the flags set by the base class only bit 0x80 survives; the rest are replaced by this
    // set.
    flags = static_cast<uint8_t>((flags & 0x80) | kInteractive | kVisible | kFollowZoomX | kFollowZoomY | 0x10);
    axisX_.SetIntegerRange(0, 10, 1);
    axisY_.SetIntegerRange(0, 10, 1);
    CreateOwnEnvelope();
    EvaluateCurve();
}

YEnvelopeGraph::~YEnvelopeGraph() {
    if (YGraphEditor* editor = EditorOf(*this)) {
        // The editor must not go on painting axes that die with this graph.
        ScopedLock hold(editor->AxisLock, true, true);
        // Only pointers to this graph's own members are cleared, so axes or a lock supplied by
        // another graph stay in place.
        if (editor->XAxisOverride == &axisX_) editor->XAxisOverride = nullptr;
        if (editor->YAxisOverride == &axisY_) editor->YAxisOverride = nullptr;
        if (editor->AxisLock == &axesLock_) editor->AxisLock = nullptr;
    }
    ReleaseEnvelope();
}

// The members are cleared before the deletion, so the graph holds no pointer to an envelope that
// is being destroyed. A borrowed envelope is merely forgotten.
void YEnvelopeGraph::ReleaseEnvelope() {
    YEnvelope* old = envelope_;
    const bool owned = ownsEnvelope_;
    envelope_ = nullptr;
    ownsEnvelope_ = false;
    if (old != nullptr && owned) {
        old->Release();
        delete old;
    }
}

void YEnvelopeGraph::CreateOwnEnvelope() {
    ReleaseEnvelope();
    envelope_ = new YEnvelope();
    ownsEnvelope_ = true;
}

void YEnvelopeGraph::SetEnvelope(YEnvelope* envelope, bool owned) {
    // For the same envelope only the ownership changes. Without this early return, an owned
    // envelope would be deleted below and its dead pointer stored again.
    if (envelope == envelope_) {
        ownsEnvelope_ = envelope != nullptr && owned;
        return;
    }
    ReleaseEnvelope();
    envelope_ = envelope;
    ownsEnvelope_ = envelope != nullptr && owned;
}

YLock* YEnvelopeGraph::GetLock() { return envelope_ != nullptr ? envelope_->Lock : nullptr; }

void YEnvelopeGraph::EvaluateCurve() {
    if (envelope_ != nullptr) envelope_->Evaluate(curve_, true, false);
}

// ---- change notification ----

void YEnvelopeGraph::RaiseChange(int32_t index) {
    if (envelope_ == nullptr) return;
    {
        // Evaluating threads read the stamp under the lock.
        ScopedLock hold(GetLock(), true, true);
        envelope_->BumpStamp();
    }
    // The lock is free by now, so listeners can take it themselves. value2 carries the point's
    // index, or -1 for the whole envelope.
    YEventArgs32 record;
    record.sender = this;
    record.value2 = index;
    envelope_->Changed.ExecuteImmediately(record);
}

void YEnvelopeGraph::NotifyAllChanged() { RaiseChange(-1); }
void YEnvelopeGraph::NotifyPointChanged(int32_t index) { RaiseChange(index); }

void YEnvelopeGraph::NotifyDragChange(PointerDragState& state) {
    if (envelope_ == nullptr) return;
    // In this mode a drag step marks the envelope as changed for evaluation but raises no event;
    // ChangeOwed records that one is still due.
    if (!ReportEachChange) {
        ScopedLock hold(GetLock(), true, true);
        envelope_->BumpStamp();
        state.ChangeOwed = true;
        return;
    }
    // A dragged line moves both its ends, so HitIndex 3 raises events for points 3 and 4, whatever
    // is selected. With fewer than two points selected, the point that was hit is the one
    // reported.
    if (state.Kind == MoveLine || envelope_->CountSelectedPoints() < 2) {
        const int32_t index = state.HitIndex;
        RaiseChange(index);
        if (state.Kind == MoveLine) RaiseChange(index + 1);
        return;
    }
    // The listeners may change the selection: collect the indices first.
    std::vector<int32_t> selected;
    for (int32_t i = 0; i < envelope_->Count(); ++i)
        if (envelope_->Point(i).Has(audio::Selected)) selected.push_back(i);
    for (int32_t i : selected) RaiseChange(i);
}

// ---- axes, view and pixel mapping ----

void YEnvelopeGraph::UpdateAxisOverrides(YGraphEditor& editor) {
    // The lock is installed only when the editor has none, so graphs in the same editor share the
    // first one's lock.
    if (editor.AxisLock == nullptr) editor.AxisLock = &axesLock_;
    ScopedLock hold(editor.AxisLock, true, true);
    const int32_t ux = envelope_ != nullptr ? envelope_->OverrideUnitsX : 0;
    const int32_t uy = envelope_ != nullptr ? envelope_->OverrideUnitsY : 0;
    // A value of 16 gives an axis from 1 to 16, while 2, 101 or a missing envelope (0) clears the
    // override.
    if (ux >= 3 && ux <= 100) {
        axisX_.SetIntegerRange(1, ux, 1);
        editor.XAxisOverride = &axisX_;
    } else {
        editor.XAxisOverride = nullptr;
    }
    if (uy >= 3 && uy <= 100) {
        axisY_.SetIntegerRange(1, uy, 1);
        editor.YAxisOverride = &axisY_;
    } else {
        editor.YAxisOverride = nullptr;
    }
}

void YEnvelopeGraph::OnViewChanged(veltrane::presets::YGraphEditor& base) {
    if (envelope_ != nullptr) {
        GraphRange shown;
        GetDefaultRange(shown);
        UpdateTransform(shown, base);
        const GraphPlotView view = base.PlotView();
        ViewMinX = envelope_->MinX;
        ViewMaxX = envelope_->MaxX;
        ViewMinY = envelope_->MinY;
        ViewMaxY = envelope_->MaxY;
        // Maps the visible part of a range to the pixels p0 to p1. With range 0 to 10, zoom 0.25
        // to 0.75 and pixels 100 to 500, lo is 2.5 and width 5, so offset is -2.5, scale 80 and
        // inverse 0.0125; XToPixel(5) then gives 2.5 * 80 + 100 = 300. The range, the zoom window
        // and the plot must all have a width other than zero.
        const auto axis = [](double lo0, double hi0, bool follow, double vs, double ve, double p0, double p1,
                             double& offset, double& scale, double& inverse) {
            const double span = hi0 - lo0;
            // An axis that ignores the zoom shows its whole range.
            if (!follow) {
                vs = 0.0;
                ve = 1.0;
            }
            const double lo = lo0 + vs * span;
            const double width = (lo0 + ve * span) - lo;
            offset = -lo;
            scale = (p1 - p0) / width;
            inverse = width / (p1 - p0);
        };
        PlotLeft = view.x0;
        PlotBottom = view.y1;
        axis(ViewMinX, ViewMaxX, (flags & kFollowZoomX) != 0, view.xZoomStart, view.xZoomEnd, view.x0, view.x1, XOffset,
             XScale, XInverse);
        // The bottom pixel is passed as the start, which makes YScale negative so that larger
        // values lie higher. With range 0 to 1, bottom 400 and top 0, the scale is -400 and the
        // value 1 lands on pixel 0.
        axis(ViewMinY, ViewMaxY, (flags & kFollowZoomY) != 0, view.yZoomStart, view.yZoomEnd, view.y1, view.y0, YOffset,
             YScale, YInverse);
        // These cover the full range, not the zoomed part, because snapping works on fractions of
        // the full range.
        XRangeInverse = 1.0 / (ViewMaxX - ViewMinX);
        YRangeInverse = 1.0 / (ViewMaxY - ViewMinY);
    }
    // Done without an envelope too, so that old overrides are cleared.
    if (YGraphEditor* editor = EditorOf(*this)) UpdateAxisOverrides(*editor);
}

YEnvelopeGraph::Rect YEnvelopeGraph::GetVisibleRange(YGraphEditor& editor) const {
    Rect r;
    if (envelope_ == nullptr) return r;
    const YEnvelope& e = *envelope_;
    const double sx = e.MaxX - e.MinX, sy = e.MaxY - e.MinY;
    // The view limits are fractions of the envelope's range: 0.5 to 1 on a range of 0 to 4 shows 2
    // to 4.
    if ((flags & kFollowZoomX) != 0) {
        r.X1 = e.MinX + editor.viewMinX.Get() * sx;
        r.X2 = e.MinX + editor.viewMaxX.Get() * sx;
    } else {
        r.X1 = e.MinX;
        r.X2 = e.MaxX;
    }
    if ((flags & kFollowZoomY) != 0) {
        r.Y1 = e.MinY + editor.viewMinY.Get() * sy;
        r.Y2 = e.MinY + editor.viewMaxY.Get() * sy;
    } else {
        r.Y1 = e.MinY;
        r.Y2 = e.MaxY;
    }
    return r;
}

// Reverses XToPixel with the cached mapping. For snapping, the value is turned into a fraction of
// the full range and back: on a range of 0 to 10, 5.1 goes in as 0.51, and a snapped 0.5 comes out
// as 5. Without snapping nothing is clamped, so a pixel outside the plot gives a value outside the
// visible range.
double YEnvelopeGraph::PixelToX(YGraphEditor& editor, double px, bool snap) const {
    const double v = (px - PlotLeft) * XInverse - XOffset;
    if (!snap) return v;
    const double s = editor.SnapX((v - ViewMinX) * XRangeInverse);
    return s * (ViewMaxX - ViewMinX) + ViewMinX;
}

double YEnvelopeGraph::PixelToY(YGraphEditor& editor, double py, bool snap) const {
    const double v = (py - PlotBottom) * YInverse - YOffset;
    if (!snap) return v;
    const double s = editor.SnapY((v - ViewMinY) * YRangeInverse);
    return s * (ViewMaxY - ViewMinY) + ViewMinY;
}

void YEnvelopeGraph::CollectTargetPoints(EnvelopePointList& list) {
    list.clear();
    if (envelope_ == nullptr) return;
    // The list holds pointers to the envelope's own points, not copies, so writing through them
    // edits the envelope.
    const bool all = envelope_->CountSelectedPoints() == 0;
    for (int32_t i = 0; i < envelope_->Count(); ++i) {
        EnvelopePoint& p = envelope_->Point(i);
        if (all || p.Has(audio::Selected)) list.push_back(&p);
    }
}

void YEnvelopeGraph::ShowMenu(YGraphEditor& editor, YPixelPoint position, EnvelopePointList& points,
                              bool withGlobalItems) {
    if (g_menuFactory != nullptr) g_menuFactory->ShowMenu(editor, *this, position, points, withGlobalItems);
}

void YEnvelopeGraph::WriteDocumentation(void* writer) {
    YGraphEditor* editor = EditorOf(*this);
    if (editor == nullptr || g_menuFactory == nullptr) return;
    if (DocumentationGenerator::Mode() == 2) return;
    EnvelopePointList points;
    CollectTargetPoints(points);
    g_menuFactory->WriteDocumentation(*editor, *this, points, writer);
}

// ---- curvature circles and smoothing limits ----

void YEnvelopeGraph::ComputeCurvatureCircle(const EnvelopePoint& p, const EnvelopePoint& n, EnvelopeCurve& curve,
                                            double& x, double& y) {
    // The type is clamped for the table lookup, so an unknown value cannot index past the table.
    // For types with relative curvature the circle sits on the curve, halfway between the points
    // in x. Where both points have nearly the same x, the curve has no single height there, so the
    // middle of the two heights is used.
    if ((audio::PointTypeInfo::Of(std::clamp(p.Type, 0, audio::kPointTypeCount - 1)).flags &
         audio::PointTypeInfo::RelativeCurvature) != 0) {
        if (std::fabs(p.X - n.X) < 1e-5) {
            x = p.X;
            y = (p.Y + n.Y) / 2;
        } else {
            x = (p.X + n.X) / 2;
            y = curve.ValueAt(x);
        }
        return;
    }
    // Curvature values from -1 to 1 slide the circle from p to n, separately in x and y. For p (0,
    // 0), n (4, 2), cx 0.5 and c -0.5 the circle is at x = 1.5 * 4 / 2 = 3 and y = 0.5 * 2 / 2 =
    // 0.5.
    const double cx = p.CurvatureX, c = p.Curvature;
    x = ((cx + 1) * n.X + (1 - cx) * p.X) / 2;
    y = ((c + 1) * n.Y + (1 - c) * p.Y) / 2;
}

void YEnvelopeGraph::GetCurvatureCircle(int32_t index, double& x, double& y) {
    x = y = 0;
    // Segment i runs from point i to i + 1, so the last point has none and the result stays 0, 0.
    if (envelope_ == nullptr || index < 0 || index + 1 >= envelope_->Count()) return;
    ScopedLock hold(GetLock(), true, false);
    // The curve must match the points before ValueAt is asked for a height on it.
    EvaluateCurve();
    ComputeCurvatureCircle(envelope_->Point(index), envelope_->Point(index + 1), curve_, x, y);
}

void GetSmoothingLimits(const EnvelopePoint* points, int32_t n, int32_t mode, double minX, double maxX, int32_t i,
                        double& left, double& right) {
    const double x = points[i].X;
    // In this mode neighbours play no part: on a range of 0 to 10 a point at 5 gets the limits 3
    // and 7.
    if (mode == audio::ModeBells) {
        left = x - 0.2 * (maxX - minX);
        right = x + 0.2 * (maxX - minX);
        return;
    }
    // The limits lie equally far on both sides, at half the smaller gap. For points at 0, 4 and 10
    // the middle one gets 2 and 6. The huge constant stands for a missing neighbour, so the other
    // side wins the minimum.
    if (points[i].Has(audio::Proportional)) {
        const double a = i > 0 ? (x - points[i - 1].X) / 2 : 1.7e308;
        const double b = i + 1 < n ? (points[i + 1].X - x) / 2 : 1.7e308;
        const double h = std::min(a, b);
        left = x - h;
        right = x + h;
        return;
    }
    // Each limit is the midpoint to its neighbour, so the point at 4 between 0 and 10 gets 2 and
    // 7. An end point mirrors its one real limit: the point at 0 gets 2 on the right and -2 on the
    // left. That is why at least two points are needed.
    const bool hasLeft = i > 0, hasRight = i + 1 < n;
    left = hasLeft ? (points[i - 1].X + x) / 2 : 0;
    right = hasRight ? (points[i + 1].X + x) / 2 : 0;
    if (!hasLeft) left = x - (right - x);
    if (!hasRight) right = x + (x - left);
}

void GetSmoothingLimits(const YEnvelope& e, int32_t i, double& left, double& right) {
    // The limits read at most the two neighbours: a window of three records is enough.
    EnvelopePoint window[3];
    const int32_t from = std::max(0, i - 1), to = std::min(e.Count() - 1, i + 1);
    for (int32_t k = from; k <= to; ++k) window[k - from] = e.Point(k);
    // The index is shifted to match the window. For i = 0 it stays 0 and for i = 5 it becomes 1,
    // so the tests for missing neighbours come out as they would on the whole envelope.
    GetSmoothingLimits(window, to - from + 1, e.Mode, e.MinX, e.MaxX, i - from, left, right);
}

// ---- presets ----

bool YEnvelopeGraph::GetPresetName(YXmlNode* element, YCaptionRef& caption) {
    YControl* control = presetOwner_.control;
    if (control == nullptr) control = EditorOf(*this);
    return MakePresetIcon(element, caption, control);
}

bool YEnvelopeGraph::SavePreset(YXmlNode* element, int32_t, YControl*, bool, const YString&) {
    // The qualified name is needed because this class's own SavePreset hides the one in
    // EnvelopeSource. A null element gives false, while a missing envelope still gives true.
    return element != nullptr && EnvelopeSource::SavePreset(*element);
}

bool YEnvelopeGraph::LoadPreset(YXmlNode* element, YControl*) {
    return element != nullptr && EnvelopeSource::LoadPreset(*element);
}

void YEnvelopeGraph::GetDefaultRange(GraphRange& out) const {
    // Without an envelope the caller's range is left as it came.
    if (envelope_ == nullptr) return;
    out.xMinimum = envelope_->MinX;
    out.xMaximum = envelope_->MaxX;
    out.yMinimum = envelope_->MinY;
    out.yMaximum = envelope_->MaxY;
}

bool YEnvelopeGraph::SaveXml(YXmlNode& element) {
    if (envelope_ == nullptr) return false;
    YXmlExchange exchange(element, YXmlExchange::kSave);
    envelope_->Exchange(exchange, false);
    return true;
}

// Raises no change event itself, unlike LoadPreset.
void YEnvelopeGraph::LoadXml(YXmlNode& element) {
    if (envelope_ == nullptr) return;
    YXmlExchange exchange(element, 0);
    envelope_->Exchange(exchange, true);
}

bool YEnvelopeGraph::GraphPresetOwner::GetPresetName(YXmlNode* preset, YCaptionRef& caption) {
    // A virtual call on the graph, so a derived graph's override is honoured.
    return graph.GetPresetName(preset, caption);
}
bool YEnvelopeGraph::GraphPresetOwner::SavePreset(YXmlNode* preset, int32_t presetCount, YControl* window, bool quiet,
                                                  const YString& name) {
    return graph.SavePreset(preset, presetCount, window, quiet, name);
}
bool YEnvelopeGraph::GraphPresetOwner::LoadPreset(YXmlNode* preset, YControl* window) {
    return graph.LoadPreset(preset, window);
}

bool EnvelopeSource::MakePresetIcon(YXmlNode* preset, YCaptionRef& caption, YControl* control) {
    YEnvelope* shown = GetEnvelope();
    if (preset == nullptr || shown == nullptr) return true;
    auto bitmap = std::make_unique<YBitmap>();
    {
        ScopedLock hold(GetLock(), true, false);
        // The preset is loaded into a scratch envelope, which leaves the edited one untouched. Its
        // ranges must be set before the load, since the points are rescaled into them.
        YEnvelope temporary;
        temporary.MinX = shown->MinX;
        temporary.MaxX = shown->MaxX;
        temporary.MinY = shown->MinY;
        temporary.MaxY = shown->MaxY;
        {
            // The mark makes the load rescale the preset's points into the shown range; the
            // tree belongs to the preset list, so its mark is put back afterwards.
            PresetMarkScope mark(*preset);
            YXmlExchange exchange(*preset, 0);
            temporary.Exchange(exchange, true);
        }
        const int32_t w = control != nullptr ? control->StyleInstance().ScaleSize(48) : 48;
        const int32_t h = w;
        bitmap->SetSize({std::max(w, 1), std::max(h, 1)});
        if (control != nullptr) {
            YDrawerToYBitmap drawer(*control);
            drawer.SetTarget(bitmap.get());
            const uint32_t c4 = drawer.GetStdColor(4);
            // The background starts with alpha 0, then gets a faint tint at about an eighth of the
            // colour's own alpha: 255 gives 256 / 8 = 32.
            bitmap->Fill(c4 & 0x00FFFFFFu);
            YPixelRect all{0, 0, bitmap->Width() - 1, bitmap->Height() - 1};
            const uint32_t a = ((c4 >> 24) + 1) / 8;
            drawer.FillRectangle(all, (c4 & 0x00FFFFFFu) | (a << 24), BlendMode::AlphaBlend);
            PaintPreview(temporary, drawer, BlendMode::Overlay);
        }
        temporary.Release();
    }
    YCaptionContent& content = caption.Detach();
    if (auto* owning = dynamic_cast<YCaption*>(&content)) {
        owning->SetOwnedBitmap(std::move(bitmap));
    } else {
        // The caption gets the raw pointer before the move, because bitmap is null afterwards.
        content.SetBitmap(bitmap.get());
        LooseIcons().push_back(std::move(bitmap));
    }
    return true;
}

bool EnvelopeSource::SavePreset(YXmlNode& node) {
    YEnvelope* e = GetEnvelope();
    if (e == nullptr) return true;
    ScopedLock hold(GetLock(), true, false);
    YXmlExchange exchange(node, YXmlExchange::kSave);
    e->Exchange(exchange, false);
    // The ranges are stored beside the points, whose values mean little without them.
    SetDoubleAttribute(node, "minx", e->MinX);
    SetDoubleAttribute(node, "maxx", e->MaxX);
    SetDoubleAttribute(node, "miny", e->MinY);
    SetDoubleAttribute(node, "maxy", e->MaxY);
    return true;
}

bool EnvelopeSource::LoadPreset(YXmlNode& node) {
    YEnvelope* e = GetEnvelope();
    if (e == nullptr) return true;
    {
        // The lock's scope ends before NotifyChanged, which locks again and runs the listeners.
        // The preset mark is not touched here, so the load goes by the mark the node already
        // carries.
        ScopedLock hold(GetLock(), true, true);
        YXmlExchange exchange(node, 0);
        e->Exchange(exchange, true);
    }
    NotifyChanged();
    return true;
}

void PaintPreview(const YEnvelope& envelope, YDrawer& drawer, BlendMode blend) {
    const int32_t w = drawer.GetWidth(), h = drawer.GetHeight();
    // Guarantees at least one column between the margins, so the division by n below is valid.
    if (w < 3 || h < 3) return;
    EnvelopeCurve curve;
    envelope.Evaluate(curve, true, true);
    const int32_t n = w - 2;
    std::vector<double> values(static_cast<size_t>(n));
    // One sample per inner column: a width of 48 gives 46 samples, the first at MinX and the last
    // one step short of MaxX.
    curve.RenderDouble(values.data(), envelope.MinX, (envelope.MaxX - envelope.MinX) / n, n);
    const double scale = (h - 2) / (envelope.MaxY - envelope.MinY);
    const LinePaint paint{drawer.GetStdColor(1), 1, blend};
    for (int32_t i = 0; i < n; ++i) {
        // Pixel rows grow downwards, so the value is subtracted: at height 48, MinY lands on row
        // 46 and MaxY on row 0.
        const double y = (h - 2) - (values[static_cast<size_t>(i)] - envelope.MinY) * scale;
        drawer.LineToF(YPointF{static_cast<float>(i + 1), static_cast<float>(y)}, paint);
    }
    drawer.LineToF();
}

}  // namespace veltrane::editors
