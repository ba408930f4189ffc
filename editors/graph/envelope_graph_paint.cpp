// The envelope graph's painting: the fill under the curve, the curve, and for an editable graph
// the selection rectangle, the smoothing controllers, the points, the curvature circles and the
// info text. The envelope's lock is held (shared) only while a snapshot is taken.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/exception.h"
#include "core/text/format.h"
#include "core/time/date_time.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/graph_object.h"
#include "graphics/colour/graph_fill_colors.h"
#include "graphics/drawer/drawer.h"

namespace veltrane::editors {

using audio::EnvelopePoint;
using audio::PointTypeInfo;
using audio::YEnvelope;

namespace {

int32_t Round(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(std::floor(v + 0.5), -2147483648.0, 2147483647.0));
}
int32_t Trunc(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}
float Pixel(double v) { return static_cast<float>(std::clamp(v, -1e9, 1e9)); }

YPixelRect Intersect(const YPixelRect& a, const YPixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool Empty(const YPixelRect& r) { return r.left > r.right || r.top > r.bottom; }

// Restores the drawer's clip rectangle at the end of the paint.
class ClipRestore {
public:
    explicit ClipRestore(YDrawer& drawer) : drawer_(drawer), saved_(drawer.GetClipRect()) {}
    ~ClipRestore() { drawer_.SetClipRect(saved_); }
    ClipRestore(const ClipRestore&) = delete;
    ClipRestore& operator=(const ClipRestore&) = delete;
    const YPixelRect& Saved() const { return saved_; }

private:
    YDrawer& drawer_;
    YPixelRect saved_;
};

YString FormatText(const char* pattern, const YString& a, const YString& b) {
    YFormat format{YString(pattern)};
    format.AddText(a).AddText(b);
    return format.text;
}

}  // namespace

YString GraphPointText(YGraphEditor& editor, double px, double py) {
    const YPixelRect& plot = editor.plotRect;
    const double nx = editor.viewMinX.Get() +
                      (editor.viewMaxX.Get() - editor.viewMinX.Get()) * (px - plot.left) / (plot.right - plot.left);
    const double ny = editor.viewMinY.Get() +
                      (editor.viewMaxY.Get() - editor.viewMinY.Get()) * (plot.bottom - py) / (plot.bottom - plot.top);
    if (editor.PositionTextFunction == nullptr) return YString();
    const YGraphEditor::Point point{editor.rangeMinX + nx * (editor.rangeMaxX - editor.rangeMinX),
                                    editor.rangeMinY + ny * (editor.rangeMaxY - editor.rangeMinY)};
    return editor.PositionTextFunction(editor, point);
}

bool YEnvelopeGraph::PointInfoText(YGraphEditor& editor, int32_t index, const YEnvelope& envelope, YString& text) const {
    if (index < 0 || index >= envelope.Count()) return false;
    const EnvelopePoint& p = envelope.Point(index);
    text = PointTextFunction != nullptr ? PointTextFunction(*this, p) : GraphPointText(editor, XToPixel(p.X), YToPixel(p.Y));
    return true;
}

void YEnvelopeGraph::PaintInfo(YGraphEditor& editor, const YEnvelope& snapshot) {
    const PointerDragState& mouse = Pointers[0];
    YString text;
    if (!mouse.Dragging()) {
        const YPixelPoint at = editor.GetCursorPosRelative();
        PointInfoText(editor, HitPoint(editor, false, at.x, at.y), snapshot, text);
    } else {
        const int32_t i = mouse.HitIndex;
        switch (mouse.Kind) {
        case SelectRect: {
            YFormat format{YString("{0}, {1}\n{2}, {3}")};
            format.AddText(editor.FormatXValue(SelectionRect.X1))
                .AddText(editor.FormatYValue(SelectionRect.Y1))
                .AddText(editor.FormatXValue(SelectionRect.X2))
                .AddText(editor.FormatYValue(SelectionRect.Y2));
            text = format.text;
            break;
        }
        case MovePoint:
        case MoveSelection:
            PointInfoText(editor, i, snapshot, text);
            break;
        case CurvatureDrag:
            if (i < snapshot.Count()) text = snapshot.Point(i).DescribeShape();
            break;
        case MoveLine: {
            YString a, b;
            if (PointInfoText(editor, i, snapshot, a) && PointInfoText(editor, i + 1, snapshot, b))
                text = FormatText("A = {0}\nB = {1}", a, b);
            break;
        }
        case SmoothLeft:
        case SmoothRight:
            if (i < snapshot.Count()) {
                const EnvelopePoint& p = snapshot.Point(i);
                text = FormatPercent(mouse.Kind == SmoothLeft ? p.SmoothX1 : p.SmoothX2);
            }
            break;
        default:
            break;
        }
    }
    if (!text.IsEmpty()) editor.SetInfoText(text, 0);
}

void YEnvelopeGraph::Paint(YDrawer& drawer) {
    YGraphEditor* editorPtr = EditorOf(*this);
    if (editorPtr == nullptr || envelope_ == nullptr || envelope_->Count() == 0) return;
    YGraphEditor& editor = *editorPtr;
    ClipRestore restore(drawer);
    try {
        const YPixelRect plot = editor.plotRect;
        const YPixelRect wide{plot.left - 2, plot.top - 2, plot.right + 2, plot.bottom + 2};
        const YPixelRect clip = Intersect(restore.Saved(), wide);
        if (Empty(clip)) return;
        drawer.SetClipRect(clip);

        const uint32_t g = GetColor(drawer);
        const uint32_t a = g >> 24;
        const uint32_t rgb = g & 0x00FFFFFFu;
        const uint32_t line = rgb | ((((a + 1) * 200) >> 8) << 24);
        const uint32_t fill = rgb | (((((a + 1) * 100) >> 8) & 0x7F) << 24);
        const uint32_t contrast = ContrastColor(line);
        constexpr uint32_t kSelected = 0xFF00FF00u, kFixed = 0xFFFF0000u;

        const int32_t start = std::max(plot.left, clip.left);
        const int32_t end = std::min(clip.right, plot.right);
        const int32_t n = end - start;
        if (n < 0) return;

        YEnvelope snapshot;
        {
            ScopedLock hold(GetLock(), true, false);
            snapshot.CopyValues(*envelope_);
            EvaluateCurve();
        }
        const int32_t count = snapshot.Count();
        if (count == 0) return;

        std::vector<double> samples(static_cast<size_t>(n) + 1);
        const double x0 = PixelToX(editor, start, false);
        const double step = (PixelToX(editor, end, false) - x0) / (n + 1);
        curve_.RenderDouble(samples.data(), x0, step, n + 1);

        if (FillUnderCurve) {
            const YPixelRect fillClip = Intersect(clip, {start, plot.top, end, plot.bottom});
            if (!Empty(fillClip)) {
                drawer.SetClipRect(fillClip);
                fillPoints_.Clear();
                for (int32_t j = 0; j <= n; ++j) {
                    const double v = std::clamp(samples[static_cast<size_t>(j)], snapshot.MinY, snapshot.MaxY);
                    fillPoints_.Append(YPointF{static_cast<double>(start + j), Pixel(YToPixel(v))});
                }
                const int32_t base = Round(YToPixel(snapshot.EnvelopeFillBase));
                drawer.PaintHorizontalGraph(fillPoints_, base, GraphFillColors(fill, fill), BlendMode::AlphaBlend, {0, 0});
                drawer.SetClipRect(clip);
            }
        }

        const bool editable = (flags & kInteractive) != 0;
        const LinePaint pen{line, drawer.ScaleX(2), BlendMode::AlphaBlend};
        const auto sample = [&](int32_t j) { return Pixel(YToPixel(samples[static_cast<size_t>(j - start)])); };
        for (int32_t k = 0; k + 1 < count; ++k) {
            const EnvelopePoint& p = snapshot.Point(k);
            const EnvelopePoint& q = snapshot.Point(k + 1);
            const int32_t pa = Round(XToPixel(p.X)), pb = Round(XToPixel(q.X));
            if (pb < 0 || pa >= plot.right) continue;
            int32_t j = std::max(std::min(end, pa), start);
            const int32_t stop = std::max(std::min(end, pb), start);
            if (editable && j == pa)
                drawer.LineToF(YPointF{static_cast<double>(pa), Pixel(YToPixel(p.Y))}, pen);
            else
                drawer.LineToF(YPointF{static_cast<double>(j), sample(j)}, pen);
            while (j < stop) {
                ++j;
                drawer.LineToF(YPointF{static_cast<double>(j), sample(j)}, pen);
            }
            if (editable) drawer.LineToF(YPointF{Pixel(XToPixel(q.X)), Pixel(YToPixel(q.Y))}, pen);
            drawer.LineToF();
        }

        if (!editable || snapshot.Mode == audio::ModeDrawing) {
            return;
        }

        bool selecting = false;
        for (const PointerDragState& s : Pointers) selecting = selecting || (s.Dragging() && s.Kind == SelectRect);
        const double sx0 = std::min(SelectionRect.X1, SelectionRect.X2), sx1 = std::max(SelectionRect.X1, SelectionRect.X2);
        const double sy0 = std::min(SelectionRect.Y1, SelectionRect.Y2), sy1 = std::max(SelectionRect.Y1, SelectionRect.Y2);
        if (selecting) {
            const YPixelRect rect{Round(XToPixel(SelectionRect.X1)), Round(YToPixel(SelectionRect.Y1)),
                                  Round(XToPixel(SelectionRect.X2)), Round(YToPixel(SelectionRect.Y2))};
            PaintSelectionRectangle(drawer, rect, 3);
        }

        const YPixelRect client = editor.ClientRect();
        const YPixelRect pointClip = Intersect(restore.Saved(), {plot.left - 2, client.top, client.right, plot.bottom + 2});
        if (!Empty(pointClip)) {
            drawer.SetClipRect(pointClip);
            const int32_t radius = drawer.ScaleX(3);
            const int32_t h = drawer.ScaleX(3) / 2, c = drawer.ScaleY(10) / 2, least = drawer.ScaleX(8);
            for (int32_t i = 0; i < count; ++i) {
                const EnvelopePoint& p = snapshot.Point(i);
                const int32_t px = Round(XToPixel(p.X)), py = Round(YToPixel(p.Y));
                if (count >= 2) {
                    double l = 0, r = 0;
                    GetSmoothingLimits(snapshot, i, l, r);
                    const double s1 = p.SmoothX1;
                    const double s2 =
                        (snapshot.Mode == audio::ModeBells || p.Has(audio::LockSides)) ? p.SmoothX1 : p.SmoothX2;
                    const int32_t le = Round(XToPixel((1 - s1) * p.X + s1 * l));
                    const int32_t re = Round(XToPixel((1 - s2) * p.X + s2 * r));
                    YPixelRect bar{std::min(le, px - least), py - h, std::max(re, px + least), py + h};
                    const int32_t ends[2] = {bar.left, bar.right};
                    drawer.FillRectangle(bar, line, BlendMode::AlphaBlend);
                    for (int32_t at : ends) {
                        YPixelRect cap{at - h, py - c, at + h, py + c};
                        drawer.FillRectangle(cap, line, BlendMode::AlphaBlend);
                    }
                }
                const bool inside = selecting && sx0 - 1e-10 <= p.X && p.X <= sx1 + 1e-10 && sy0 - 1e-10 <= p.Y &&
                                    p.Y <= sy1 + 1e-10;
                uint32_t colour = line;
                if (p.Has(audio::Selected) || inside)
                    colour = kSelected;
                else if (p.Has(audio::Locked) || (p.Has(audio::FixedX) && p.Has(audio::FixedY)))
                    colour = kFixed;
                drawer.FillCircle({px, py}, radius, colour, BlendMode::AlphaBlend);
            }
        }

        if (snapshot.Mode == audio::ModeNormal) {
            drawer.SetClipRect(clip);
            const int32_t radius = drawer.ScaleX(4);
            for (int32_t i = 0; i + 1 < count; ++i) {
                const EnvelopePoint& p = snapshot.Point(i);
                const uint32_t type = PointTypeInfo::Of(std::clamp(p.Type, 0, audio::kPointTypeCount - 1)).flags;
                if ((type & (PointTypeInfo::UsesCurvatureX | PointTypeInfo::UsesCurvature)) == 0) continue;
                double cx = 0, cy = 0;
                ComputeCurvatureCircle(snapshot, curve_, i, cx, cy);
                const YPixelPoint centre{Trunc(XToPixel(cx)), Trunc(YToPixel(cy))};
                drawer.FillCircle(centre, radius, contrast, BlendMode::AlphaBlend);
                drawer.Circle(centre, radius, line, BlendMode::AlphaBlend);
            }
        }

        PaintInfo(editor, snapshot);
    } catch (const YException&) {
        // The lock could not be taken: nothing more is painted this time.
    }
}

}  // namespace veltrane::editors
