// The envelope graph's painting: the fill under the curve, the curve, and for an editable graph
// the selection rectangle, the smoothing controllers, the points, the curvature circles and the
// info text. The envelope's lock is held (shared) only while a snapshot is taken.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/time/date_time.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/graph_axis.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/graph_object.h"
#include "graphics/colour/graph_fill_colors.h"
#include "graphics/drawer/drawer.h"

namespace veltrane::editors {

using audio::EnvelopePoint;
using audio::PointTypeInfo;
using audio::YEnvelope;

namespace {

// Holds a coordinate within a billion pixels before narrowing it to float, so an extreme zoom
// can't pass a huge or infinite value to the drawer.
float Pixel(double v) { return static_cast<float>(std::clamp(v, -1e9, 1e9)); }
// Pixels far outside any target are held at a distance that leaves room for the shapes' sizes.
// Rounds half up, as floor(v + 0.5) does, without a call to floor (this runs per point and column).
inline int32_t Near(double v) {
    // NaN is the one value unequal to itself; it maps to 0 because converting it to an integer
    // would be undefined.
    if (v != v) return 0;
    const double t = std::clamp(v, -1e8, 1e8) + 0.5;
    const int32_t i = static_cast<int32_t>(t);
    // The cast truncates towards zero, which is too high for negative fractions, so those step
    // down by one: -2.7 gives t = -2.2, i = -2 and the result -3, while -2.5 gives t = -2.0 and
    // stays at -2.
    return static_cast<double>(i) > t ? i - 1 : i;
}
// Drops the fraction instead of rounding: 5.9 gives 5 and -0.5 gives 0. NaN gives 0, as in Near.
inline int32_t NearTruncated(double v) { return v == v ? static_cast<int32_t>(std::clamp(v, -1e8, 1e8)) : 0; }

// Rectangles that don't overlap give a result with reversed edges, which Empty recognises; test
// the result before using it as a clip.
YPixelRect Intersect(const YPixelRect& a, const YPixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
// The edges are inclusive, so a rectangle with left equal to right still holds one column and
// isn't empty.
bool Empty(const YPixelRect& r) { return r.left > r.right || r.top > r.bottom; }

// Restores the drawer's clip rectangle at the end of the paint.
class ClipRestore {
public:
    // Reads the clip rectangle on construction, so it must be created before the first SetClipRect
    // of the paint. The destructor then puts it back on early returns and exceptions too.
    explicit ClipRestore(YDrawer& drawer) : drawer_(drawer), saved_(drawer.GetClipRect()) {}
    ~ClipRestore() { drawer_.SetClipRect(saved_); }
    ClipRestore(const ClipRestore&) = delete;
    ClipRestore& operator=(const ClipRestore&) = delete;
    const YPixelRect& Saved() const { return saved_; }

private:
    YDrawer& drawer_;
    YPixelRect saved_;
};

// Emits the curve's polyline vertices, leaving out a vertex that lands on the pixel of the one
// before it: with many points per pixel column the line then costs what its pixels cost.
class CurveStrip {
public:
    CurveStrip(YDrawer& drawer, const LinePaint& pen) : drawer_(drawer), pen_(pen) {}
    ~CurveStrip() { End(); }
    CurveStrip(const CurveStrip&) = delete;
    CurveStrip& operator=(const CurveStrip&) = delete;
    void Vertex(double x, double y) {
        // Packs the rounded pixel into one number, x in the upper half and y in the lower.
        // Converting y to unsigned first keeps the sign bits of a negative y out of x's half.
        const int64_t key = (static_cast<int64_t>(Near(x)) << 32) ^ static_cast<uint32_t>(Near(y));
        if (open_ && key == last_) return;
        // Only the comparison uses whole pixels; the drawer gets the fractional position, so the
        // line stays smooth.
        drawer_.LineToF(YPointF{x, y}, pen_);
        open_ = true;
        last_ = key;
    }
    /// Starts a segment: a segment that starts on the pixel where the last one ended goes on in
    /// the same strip.
    void Begin(double x, double y) {
        const int64_t key = (static_cast<int64_t>(Near(x)) << 32) ^ static_cast<uint32_t>(Near(y));
        // When the start differs from the last pixel, the open strip is closed so that no line
        // joins the two places. When it's the same pixel, the strip stays open and Vertex drops
        // the duplicate.
        if (open_ && key != last_) End();
        Vertex(x, y);
    }
    void End() {
        // The call without a point ends the strip. The open_ check makes a repeated End harmless,
        // which the destructor relies on after an explicit End.
        if (open_) drawer_.LineToF();
        open_ = false;
    }

private:
    YDrawer& drawer_;
    LinePaint pen_;
    bool open_ = false;
    int64_t last_ = 0;
};

// Thins out shapes where many points crowd together: a shape is left out when one of its kind was
// drawn before in the same cell of a grid as fine as the shapes' radius. Far from crowded areas
// every cell holds at most one point and nothing is left out.
class CrowdGrid {
public:
    // The caller owns the bits and must keep them alive as long as the grid; they are cleared
    // here, and their storage is reused from paint to paint. Grids in use for different shapes
    // need separate vectors.
    CrowdGrid(const YPixelRect& area, int32_t cell, std::vector<uint8_t>& bits)
        : area_(area), cell_(std::max(1, cell)), bits_(bits) {
        // The extra cell covers the inclusive far edge: offsets 0 to 100 with cells of 3 need 100
        // / 3 + 1 = 34 columns, since offset 100 falls into column 33.
        columns_ = (area.right - area.left) / cell_ + 1;
        rows_ = (area.bottom - area.top) / cell_ + 1;
        // A reversed area gets no cells at all. CellOf then finds every point outside and returns
        // null, so the empty vector is never indexed.
        if (area.right < area.left || area.bottom < area.top) columns_ = rows_ = 0;
        bits_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
        // Division by the cell size as a multiply: exact for offsets below 2^16 with cells below
        // 2^8; larger areas or cells divide.
        fast_ = cell_ < 256 && area.right - area.left < 65536 && area.bottom - area.top < 65536;
        // A 32-bit fixed-point reciprocal, rounded up so that exact multiples don't fall into the
        // cell before. For cells of 3 it is 1431655766, and offset 99 times that, shifted right by
        // 32, gives 33.
        inverse_ = (uint64_t{1} << 32) / static_cast<uint64_t>(cell_) + 1;
    }
    /// The cell's bits of the point, or null outside the area (where nothing is left out).
    uint8_t* CellOf(YPixelPoint p) {
        if (p.x < area_.left || p.x > area_.right || p.y < area_.top || p.y > area_.bottom) return nullptr;
        // Cells are stored row by row, so the index is row times columns plus column.
        return &bits_[static_cast<size_t>(Divide(p.y - area_.top)) * static_cast<size_t>(columns_) +
                      static_cast<size_t>(Divide(p.x - area_.left))];
    }
    /// True the first time a shape of the kind (a bit) is marked in the cell; always true for null.
    static bool Mark(uint8_t* cell, uint8_t kind) {
        if (cell == nullptr) return true;
        // The kinds are separate bits of one byte, so different shapes can share a cell without
        // hiding one another.
        if ((*cell & kind) != 0) return false;
        *cell = static_cast<uint8_t>(*cell | kind);
        return true;
    }
    bool Mark(YPixelPoint p, uint8_t kind) { return Mark(CellOf(p), kind); }

private:
    uint32_t Divide(int32_t offset) const {
        const uint32_t d = static_cast<uint32_t>(offset);
        // The product is formed in 64 bits because inverse_ is 64 bits wide; offsets below 2^16
        // times at most 2^32 + 1 can't overflow it.
        return fast_ ? static_cast<uint32_t>((d * inverse_) >> 32) : d / static_cast<uint32_t>(cell_);
    }

    YPixelRect area_;
    int32_t cell_;
    int32_t columns_ = 0, rows_ = 0;
    bool fast_ = false;
    uint64_t inverse_ = 1;
    std::vector<uint8_t>& bits_;
};

YString FormatText(const char* pattern, const YString& a, const YString& b) {
    YFormat format{YString(pattern)};
    format.AddText(a).AddText(b);
    return format.text;
}

}  // namespace

// Turns a pixel into a value in two steps: first into a fraction of the full range by way of the
// visible part, then into range units. With a view of 0.25 to 0.75 and a plot from 100 to 300,
// pixel 200 gives 0.25 + 0.5 * 0.5 = 0.5, which is 5 on a range of 0 to 10.
YString GraphPointText(YGraphEditor& editor, double px, double py) {
    const YPixelRect& plot = editor.plotRect;
    const double nx = editor.viewMinX.Get() +
                      (editor.viewMaxX.Get() - editor.viewMinX.Get()) * (px - plot.left) / (plot.right - plot.left);
    // Pixels grow downwards and values upwards, so y is measured from the plot's bottom.
    const double ny = editor.viewMinY.Get() +
                      (editor.viewMaxY.Get() - editor.viewMinY.Get()) * (plot.bottom - py) / (plot.bottom - plot.top);
    if (editor.PositionTextFunction == nullptr) return YString();
    const YGraphEditor::Point point{editor.rangeMinX + nx * (editor.rangeMaxX - editor.rangeMinX),
                                    editor.rangeMinY + ny * (editor.rangeMaxY - editor.rangeMinY)};
    return editor.PositionTextFunction(editor, point);
}

// Takes an index in the envelope's numbering and shifts it into the snapshot's. Returns false and
// leaves the text alone when that point wasn't copied, as happens to points far outside the view.
bool YEnvelopeGraph::PointInfoText(YGraphEditor& editor, int32_t index, const Snapshot& snapshot, YString& text) const {
    index -= snapshot.first;
    if (index < 0 || index >= snapshot.Count()) return false;
    const EnvelopePoint& p = snapshot.Point(index);
    // The graph's own text function takes precedence; otherwise the point goes through its pixel
    // position so that the editor's position text can be used.
    text = PointTextFunction != nullptr ? PointTextFunction(*this, p)
                                        : GraphPointText(editor, XToPixel(p.X), YToPixel(p.Y));
    return true;
}

// Chooses the text from the first pointer only: the point under the cursor when idle, otherwise
// whatever the current drag is changing. It reads point data from the snapshot and so needs no
// lock for it.
void YEnvelopeGraph::PaintInfo(YGraphEditor& editor, const Snapshot& snapshot) {
    const PointerDragState& mouse = Pointers[0];
    YString text;
    if (!mouse.Dragging()) {
        const YPixelPoint at = editor.GetCursorPosRelative();
        const int32_t hit = HitPoint(editor, false, at.x, at.y);
        if (hit >= 0) PointInfoText(editor, hit, snapshot, text);
    } else {
        const int32_t i = mouse.HitIndex;
        // Needed only where the snapshot is read directly. PointInfoText subtracts the first index
        // itself, so it must be given i; passing local would subtract twice.
        const int32_t local = i - snapshot.first;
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
            case MoveSelection: PointInfoText(editor, i, snapshot, text); break;
            case CurvatureDrag:
                if (local >= 0 && local < snapshot.Count()) text = snapshot.Point(local).DescribeShape();
                break;
            case MoveLine: {
                YString a, b;
                // A dragged line is named by its left point, so its ends are i and i + 1. If
                // either isn't in the snapshot, the text stays empty.
                if (PointInfoText(editor, i, snapshot, a) && PointInfoText(editor, i + 1, snapshot, b))
                    text = FormatText("A = {0}\nB = {1}", a, b);
                break;
            }
            case SmoothLeft:
            case SmoothRight:
                if (local >= 0 && local < snapshot.Count()) {
                    const EnvelopePoint& p = snapshot.Point(local);
                    text = FormatPercent(mouse.Kind == SmoothLeft ? p.SmoothX1 : p.SmoothX2);
                }
                break;
            default: break;
        }
    }
    // With nothing to say, the editor's present info text is left as it is.
    if (!text.IsEmpty()) editor.SetInfoText(text, 0);
}

// Copies the visible points under the lock, then draws back to front: fill, curve, selection
// rectangle, controllers with their dots, curvature circles. The order decides what covers what.
// The snapshot, samples, fill points and crowd cells are members used as scratch storage, so one
// graph can't be painted by two threads at once.
void YEnvelopeGraph::Paint(YDrawer& drawer) {
    YGraphEditor* editorPtr = EditorOf(*this);
    if (editorPtr == nullptr || envelope_ == nullptr || envelope_->Count() == 0) return;
    YGraphEditor& editor = *editorPtr;
    ClipRestore restore(drawer);
    try {
        const YPixelRect plot = editor.plotRect;
        const YPixelRect client = editor.ClientRect();
        // Two pixels of margin around the plot keep a curve that runs along its edge from losing
        // part of its width.
        const YPixelRect wide{plot.left - 2, plot.top - 2, plot.right + 2, plot.bottom + 2};
        const YPixelRect clip = Intersect(restore.Saved(), wide);
        if (Empty(clip)) return;
        drawer.SetClipRect(clip);

        const uint32_t g = GetColor(drawer);
        const uint32_t a = g >> 24;
        const uint32_t rgb = g & 0x00FFFFFFu;
        // Scales the graph colour's own alpha to about 200/256 for the line and 100/256 for the
        // fill. An alpha of 255 gives 256 * 200 >> 8 = 200 and 100; an alpha of 0 stays 0.
        const uint32_t line = rgb | ((((a + 1) * 200) >> 8) << 24);
        const uint32_t fill = rgb | (((((a + 1) * 100) >> 8) & 0x7F) << 24);
        const uint32_t contrast = ContrastColor(line);
        // These two are fully opaque and ignore the graph colour's alpha, so marked points stand
        // out on a faint graph as well.
        constexpr uint32_t kSelected = 0xFF00FF00u, kFixed = 0xFFFF0000u;

        const int32_t start = std::max(plot.left, clip.left);
        const int32_t end = std::min(clip.right, plot.right);
        // The distance between the first and last visible column, so n + 1 columns are sampled; 0
        // still means one column.
        const int32_t n = end - start;
        if (n < 0) return;

        // Only the points that can show are copied: those whose point, controller or circle can
        // reach the plot (one more on each side), and their neighbours for the smoothing limits.
        Snapshot& snapshot = snapshot_;
        int32_t drawFrom = 0, drawTo = -1;
        {
            ScopedLock hold(GetLock(), true, false);
            const YEnvelope& e = *envelope_;
            const int32_t total = e.Count();
            // The check at the top ran before the lock was taken, so the count is tested again;
            // the index arithmetic below needs at least one point.
            if (total == 0) return;
            // How far, in pixels, a shape may reach from its point; PixelToX turns the widened
            // edges into X values. The right side starts from the client area because points are
            // also shown between the plot and the client's right edge.
            const int32_t pad = drawer.ScaleX(8) + drawer.ScaleX(4) + 2;
            double lo = PixelToX(editor, std::min(plot.left, clip.left) - pad, false);
            double hi = PixelToX(editor, std::max(client.right, clip.right) + pad, false);
            // Bells mode widens the search by a fifth of the envelope's range on each side, so 0
            // to 10 adds 2 at both ends.
            if (e.Mode == audio::ModeBells) {
                lo -= 0.2 * (e.MaxX - e.MinX);
                hi += 0.2 * (e.MaxX - e.MinX);
            }
            // Binary search for the first point whose X is not below x, or total if there is none.
            // It relies on the points being in ascending X order. For X values 0, 2, 2, 5,
            // below(2) is 1 and below(6) is 4.
            const auto below = [&](double x) {
                int32_t a = 0, b = total;
                while (a < b) {
                    const int32_t m = a + (b - a) / 2;
                    if (e.Point(m).X < x) a = m + 1;
                    else b = m;
                }
                return a;
            };
            // The whole list is the fallback when the limits are not finite or are reversed.
            int32_t v0 = 0, v1 = total - 1;
            if (std::isfinite(lo) && std::isfinite(hi) && lo <= hi) {
                v0 = below(lo);
                v1 = below(hi) - 1;
            }
            // Widening by one keeps the points at both ends of a segment that crosses the view
            // without a point inside it: with v0 = 4 and v1 = 3, points 3 and 4 are drawn. Holding
            // drawTo at or above drawFrom keeps the range from becoming empty when the view lies
            // beyond the last point.
            drawFrom = std::max(0, v0 - 1);
            drawTo = std::min(total - 1, std::max(v1 + 1, drawFrom));
            // With 100 points, v0 = 10 and v1 = 20, points 9 to 21 are drawn and 8 to 22 copied.
            const int32_t first = std::max(0, drawFrom - 1);
            const int32_t last = std::min(total - 1, drawTo + 1);
            snapshot.first = first;
            snapshot.mode = e.Mode;
            snapshot.minX = e.MinX;
            snapshot.maxX = e.MaxX;
            snapshot.minY = e.MinY;
            snapshot.maxY = e.MaxY;
            snapshot.fillBase = e.EnvelopeFillBase;
            snapshot.points.resize(static_cast<size_t>(last - first + 1));
            for (int32_t i = first; i <= last; ++i) snapshot.points[static_cast<size_t>(i - first)] = e.Point(i);
            // From here on both limits count within the snapshot: 9 and 21 with first = 8 become 1
            // and 13. Add snapshot.first to get back to the envelope's numbering.
            drawFrom -= first;
            drawTo -= first;
            // Runs before the lock is let go, so it belongs to the same state of the envelope as
            // the copied points; curve_ is rendered only after the release.
            EvaluateCurve();
        }
        const int32_t count = snapshot.Count();

        std::vector<double>& samples = samples_;
        samples.resize(static_cast<size_t>(n) + 1);
        const double x0 = PixelToX(editor, start, false);
        const double step = (PixelToX(editor, end, false) - x0) / (n + 1);
        curve_.RenderDouble(samples.data(), x0, step, n + 1);

        if (FillUnderCurve) {
            const YPixelRect fillClip = Intersect(clip, {start, plot.top, end, plot.bottom});
            if (!Empty(fillClip)) {
                drawer.SetClipRect(fillClip);
                fillPoints_.Clear();
                for (int32_t j = 0; j <= n; ++j) {
                    // The fill stays within the envelope's Y range even where the curve overshoots
                    // it. The curve line below uses the samples unclamped.
                    const double v = std::clamp(samples[static_cast<size_t>(j)], snapshot.minY, snapshot.maxY);
                    fillPoints_.Append(YPointF{static_cast<double>(start + j), Pixel(YToPixel(v))});
                }
                const int32_t base = Near(YToPixel(snapshot.fillBase));
                drawer.PaintHorizontalGraph(fillPoints_, base, GraphFillColors(fill, fill), BlendMode::AlphaBlend, {0, 0});
                // Back to the wider clip, since the curve may use the two-pixel margin that the
                // fill may not.
                drawer.SetClipRect(clip);
            }
        }

        const bool editable = (flags & kInteractive) != 0;
        const LinePaint pen{line, drawer.ScaleX(2), BlendMode::AlphaBlend};
        // Takes a screen column, not an array index; j must lie in start to end.
        const auto sample = [&](int32_t j) { return Pixel(YToPixel(samples[static_cast<size_t>(j - start)])); };
        {
            CurveStrip strip(drawer, pen);
            // Starts one segment early so that the piece entering from the left of the drawn
            // points is included. The last point has no segment of its own, hence k + 1 < count.
            for (int32_t k = std::max(0, drawFrom - 1); k + 1 < count && k <= drawTo; ++k) {
                const EnvelopePoint& p = snapshot.Point(k);
                const EnvelopePoint& q = snapshot.Point(k + 1);
                const int32_t pa = Near(XToPixel(p.X)), pb = Near(XToPixel(q.X));
                if (pb < 0 || pa >= plot.right) {
                    // Closing the strip keeps the next visible segment from being joined to the
                    // last one across the gap.
                    strip.End();
                    continue;
                }
                // Holding both ends within the sampled columns keeps sample() inside its array.
                // With columns 100 to 300, a segment from 50 to 180 starts at 100 and stops at
                // 180.
                int32_t j = std::max(std::min(end, pa), start);
                const int32_t stop = std::max(std::min(end, pb), start);
                // An editable curve starts at the point's own Y so that the line meets the dot
                // drawn there, even if the sample in that column differs, as at a steep step. This
                // applies only when the point's column is itself in the sampled range.
                if (editable && j == pa) strip.Begin(pa, Pixel(YToPixel(p.Y)));
                else strip.Begin(j, sample(j));
                while (j < stop) {
                    ++j;
                    strip.Vertex(j, sample(j));
                }
                // Ends on the next point for the same reason. The following segment then normally
                // begins on this pixel, and CurveStrip carries on without a break.
                if (editable) strip.Vertex(Pixel(XToPixel(q.X)), Pixel(YToPixel(q.Y)));
            }
        }

        // Read-only graphs and Drawing mode end here, without points, controllers or info text.
        if (!editable || snapshot.mode == audio::ModeDrawing) {
            return;
        }

        bool selecting = false;
        for (const PointerDragState& s : Pointers) selecting = selecting || (s.Dragging() && s.Kind == SelectRect);
        // The rectangle may have been dragged in any direction, so its corners are put in order
        // for the containment test below.
        const double sx0 = std::min(SelectionRect.X1, SelectionRect.X2),
                     sx1 = std::max(SelectionRect.X1, SelectionRect.X2);
        const double sy0 = std::min(SelectionRect.Y1, SelectionRect.Y2),
                     sy1 = std::max(SelectionRect.Y1, SelectionRect.Y2);
        if (selecting) {
            const YPixelRect rect{Near(XToPixel(SelectionRect.X1)), Near(YToPixel(SelectionRect.Y1)),
                                  Near(XToPixel(SelectionRect.X2)), Near(YToPixel(SelectionRect.Y2))};
            PaintSelectionRectangle(drawer, rect, 3);
        }

        // Built from the saved clip, not the plot's, because dots and controllers may extend up to
        // the client's top and right edges.
        const YPixelRect pointClip = Intersect(restore.Saved(),
                                               {plot.left - 2, client.top, client.right, plot.bottom + 2});
        if (!Empty(pointClip)) {
            drawer.SetClipRect(pointClip);
            const int32_t radius = drawer.ScaleX(3);
            const int32_t h = drawer.ScaleX(3) / 2, c = drawer.ScaleY(10) / 2, least = drawer.ScaleX(8);
            CrowdGrid crowd(pointClip, radius, crowdCells_[0]);
            for (int32_t i = drawFrom; i <= drawTo; ++i) {
                const EnvelopePoint& p = snapshot.Point(i);
                const int32_t px = Near(XToPixel(p.X)), py = Near(YToPixel(p.Y));
                uint8_t* cell = crowd.CellOf({px, py});
                // Points inside the rectangle are shown as selected during the drag, before their
                // flag says so. The small tolerance keeps points exactly on an edge from dropping
                // out through rounding.
                const bool inside = selecting && sx0 - 1e-10 <= p.X && p.X <= sx1 + 1e-10 && sy0 - 1e-10 <= p.Y &&
                                    p.Y <= sy1 + 1e-10;
                uint32_t colour = line;
                // Selection wins over the locked colour. A point fixed on just one axis keeps the
                // line colour, as it can still move on the other.
                if (p.Has(audio::Selected) || inside) colour = kSelected;
                else if (p.Has(audio::Locked) || (p.Has(audio::FixedX) && p.Has(audio::FixedY))) colour = kFixed;
                const uint8_t kind = colour == line ? 0x01 : colour == kSelected ? 0x02 : 0x04;
                // In Bells mode or with LockSides the right side takes its smoothing from
                // SmoothX1, so SmoothX2 is ignored, whatever it holds.
                const bool unsmoothed = p.SmoothX1 == 0 &&
                                        ((snapshot.mode == audio::ModeBells || p.Has(audio::LockSides)) ||
                                         p.SmoothX2 == 0);
                // Where the cell already holds this dot and (for a point without smoothing) a
                // controller of the least length, the point adds nothing.
                if (cell != nullptr && (*cell & kind) != 0 && (count < 2 || (unsmoothed && (*cell & 0x08) != 0))) continue;
                if (count >= 2) {
                    const double s1 = p.SmoothX1;
                    const double s2 = (snapshot.mode == audio::ModeBells || p.Has(audio::LockSides)) ? p.SmoothX1
                                                                                                     : p.SmoothX2;
                    // Unsmoothed, both ends sit on the point (the limits are finite).
                    int32_t le = px, re = px;
                    if (s1 != 0 || s2 != 0) {
                        double l = 0, r = 0;
                        GetSmoothingLimits(snapshot.points.data(), count, snapshot.mode, snapshot.minX, snapshot.maxX, i,
                                           l, r);
                        // Moves from the point towards the limit by the smoothing share: X = 4,
                        // limit 2 and s1 = 0.25 give 0.75 * 4 + 0.25 * 2 = 3.5; a share of 1
                        // reaches the limit.
                        le = Near(XToPixel((1 - s1) * p.X + s1 * l));
                        re = Near(XToPixel((1 - s2) * p.X + s2 * r));
                    }
                    // Each side gets at least the least length, so a point without smoothing still
                    // shows a controller.
                    YPixelRect bar{std::min(le, px - least), py - h, std::max(re, px + least), py + h};
                    // A controller of the least length adds nothing where another one was drawn.
                    const bool shortest = le >= px - least && re <= px + least;
                    // A longer controller is drawn regardless and, because the test stops early,
                    // leaves the cell unmarked. Bit 0x08 therefore stands only for the shortest
                    // form, which the early skip above depends on.
                    if (!shortest || CrowdGrid::Mark(cell, 0x08)) {
                        const int32_t ends[2] = {bar.left, bar.right};
                        drawer.FillRectangle(bar, line, BlendMode::AlphaBlend);
                        for (int32_t at : ends) {
                            YPixelRect cap{at - h, py - c, at + h, py + c};
                            drawer.FillRectangle(cap, line, BlendMode::AlphaBlend);
                        }
                    }
                }
                // The dot comes after its controller so that it lies on top of the bar.
                if (!CrowdGrid::Mark(cell, kind)) continue;
                drawer.FillCircle({px, py}, radius, colour, BlendMode::AlphaBlend);
            }
        }

        if (snapshot.mode == audio::ModeNormal) {
            drawer.SetClipRect(clip);
            const int32_t radius = drawer.ScaleX(4);
            CrowdGrid crowd(clip, radius, crowdCells_[1]);
            // A circle belongs to the segment between a point and the next one, so the last point
            // has none.
            for (int32_t i = drawFrom; i + 1 < count && i <= drawTo; ++i) {
                const EnvelopePoint& p = snapshot.Point(i);
                // Clamping keeps the table lookup in range; a type outside the table is treated as
                // the nearest end of it.
                const uint32_t type = PointTypeInfo::Of(std::clamp(p.Type, 0, audio::kPointTypeCount - 1)).flags;
                if ((type & (PointTypeInfo::UsesCurvatureX | PointTypeInfo::UsesCurvature)) == 0) continue;
                double cx = 0, cy = 0;
                ComputeCurvatureCircle(p, snapshot.Point(i + 1), curve_, cx, cy);
                const YPixelPoint centre{NearTruncated(XToPixel(cx)), NearTruncated(YToPixel(cy))};
                if (!crowd.Mark(centre, 0x01)) continue;
                // A disc in the contrast colour under a ring in the line colour keeps the circle
                // visible on top of the curve.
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
