// The software drawer's lines, circles, filled triangles and polygons, polylines, graphs and
// single pixels. Each operation looks its per-mode kernel up once (graphics/kernels/
// shape_kernels.h) and hands it the target.

#include <climits>
#include <cmath>
#include <cstdint>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/colour/graph_fill_colors.h"
#include "graphics/kernels/shape_kernels.h"

namespace veltrane::inline graphics {

namespace {

/// Sums with an offset wrap around in 32 bits.
int32_t WrappingAdd(int32_t a, int32_t b) {
    // The sum is made in unsigned arithmetic because signed overflow is undefined; 2147483647 plus
    // 1 comes out as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

YPixelPoint Offset(const YPixelPoint& p, const YPixelPoint& offset) {
    return {WrappingAdd(p.x, offset.x), WrappingAdd(p.y, offset.y)};
}

// Unlike the whole-pixel overload this one cannot wrap, since the offset is widened to double
// before the sum.
YPointF Offset(const YPointF& p, const YPixelPoint& offset) {
    return {static_cast<double>(offset.x) + p.x, static_cast<double>(offset.y) + p.y};
}

// Each axis is compared on its own. A NaN coordinate makes its comparison false, so such a point
// never counts as a repeat.
bool SamePointF(const YPointF& a, const YPointF& b) {
    return std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10;
}

/// One more point of a line strip: the first only sets the pen; later ones draw from the pen
/// and move it, unless the mode draws nothing or the point repeats the pen. Every point counts.
template <class Point, class Kernel, class Same>
void ContinueStrip(YBitmap* target, int32_t& stripCount, Point point, const uint32_t& colour, Kernel line,
                   Point& (YBitmap::*pen)(), Same&& same) {
    // A strip count of zero or less starts a new strip. The points (0,0), (5,0), (5,0), (5,5) set
    // the pen, draw one line, draw nothing and then draw from (5,0) to (5,5).
    if (target) {
        Point& at = (target->*pen)();
        if (stripCount <= 0) {
            at = point;
        } else if (line && !same(at, point)) {
            // The kernel gets copies, so changes it makes to its end points do not reach the pen,
            // which moves only after the line is drawn.
            Point from = at, to = point;
            line(*target, from, to, colour);
            at = point;
        }
    }
    ++stripCount;
}

/// A coordinate in doubles truncated toward zero; false when it is not finite. Finite values
/// beyond int32 are held at its ends.
bool TruncateToPixel(double value, int32_t& pixel) {
    if (!std::isfinite(value)) return false;
    // The ends are tested before the cast because converting an out-of-range double to int32 is
    // undefined. Inside the range, 3.7 becomes 3 and -3.7 becomes -3.
    if (value <= -2147483648.0) pixel = INT32_MIN;
    else if (value >= 2147483647.0) pixel = INT32_MAX;
    else pixel = static_cast<int32_t>(value);
    return true;
}

/// Appends the edge from `previous` to `current` unless it is horizontal; capacities run 1, 2,
/// 4, 8 and on.
void AppendEdge(AlignedArray<PolygonEdge>& edges, YPixelPoint previous, YPixelPoint current) {
    // Both ends on one row means the edge spans no height, so it adds nothing to a fill that works
    // row by row.
    if (previous.y == current.y) return;
    const bool up = previous.y > current.y;
    const YPixelPoint& top = up ? current : previous;
    const YPixelPoint& bottom = up ? previous : current;
    uint32_t k = static_cast<uint32_t>(edges.Count());
    // Smearing the highest bit downwards turns the count into a run of ones, and one more is the
    // next power of two. A count of 4 becomes 7, so a list with room for 4 grows to 8, while a
    // count of 5 also gives 7 and leaves those 8 alone.
    if (k >= 2) {
        k |= k >> 1, k |= k >> 2, k |= k >> 4, k |= k >> 8, k |= k >> 16;
    }
    if (static_cast<int32_t>(k) >= edges.Capacity()) edges.SetCapacity(static_cast<int32_t>(k) + 1);
    // The edge is stored top to bottom whichever way the path ran, and the last value keeps the
    // lost direction: 1 for down, -1 for up. The first value is the top x shifted left by 16 bits,
    // so 5 becomes 327680; the shift is done unsigned so that a negative x is handled too.
    edges.Append(
        {static_cast<int32_t>(static_cast<uint32_t>(top.x) << 16), top.x, top.y, bottom.x, bottom.y, up ? -1 : 1});
}

/// The edges of the closed path through the points: the closing edge first, then the others in
/// list order.
template <class PointAt>
void FillPath(YBitmap& target, int32_t count, PointAt&& pointAt, uint32_t colour, SpanFillKernel fill) {
    // An empty path has to stop here, since the next step asks for the point at count - 1.
    if (count <= 0) return;
    AlignedArray<PolygonEdge> edges;
    // Starting from the last point yields the closing edge without a special case. For (0,0),
    // (4,0), (0,4) the edges are (0,4) to (0,0) going up, a horizontal one that is dropped, and
    // (4,0) to (0,4) going down.
    YPixelPoint previous = pointAt(count - 1);
    for (int32_t i = 0; i < count; ++i) {
        const YPixelPoint current = pointAt(i);
        AppendEdge(edges, previous, current);
        previous = current;
    }
    fill(target, edges, colour);
}

/// The capacity a curve list goes back to when its count returns to n.
void RestoreCount(SmallArray16& points, int32_t n) {
    while (points.Count() > n) points.ForgetAt(points.Count() - 1);
    // Up to 32 points the capacity is exactly the count; above that it is the next power of two,
    // so 32 gives 32 and 33 gives 64.
    int32_t capacity = n;
    if (n > 32) {
        capacity = 1;
        while (capacity < n) capacity *= 2;
    }
    if (capacity != points.Capacity()) points.Reserve(capacity);
}

/// Gives the list its own count back when the graph is done, whatever happened meanwhile.
class CountRestorer {
public:
    // The count is taken at construction, so the object must be created before the first point is
    // appended.
    explicit CountRestorer(SmallArray16& points) : points_(points), count_(points.Count()) {}
    ~CountRestorer() { RestoreCount(points_, count_); }
    CountRestorer(const CountRestorer&) = delete;
    CountRestorer& operator=(const CountRestorer&) = delete;

private:
    // Held by reference, so the list has to outlive this object.
    SmallArray16& points_;
    int32_t count_;
};

}  // namespace

// ---- Lines ----

void YDrawerToYBitmap::LineTo(YPixelPoint point, const LinePaint& paint) {
    ExceptionGuard("YDrawerToYBitmap::LineTo", [&] {
        // LineTo and LineToF share stripCount_ but keep separate pens. A strip should stay with
        // one of them, because a point added through the other would start from a pen this strip
        // never set.
        ContinueStrip(PixelTarget(), stripCount_, point, paint.colour, DrawLineFor(paint.mode), &YBitmap::CurrentPosition,
                      [](YPixelPoint a, YPixelPoint b) { return a == b; });
    });
}

// A separate line: it neither reads nor sets the pen here, and it leaves stripCount_ alone, so a
// strip in progress is not restarted.
void YDrawerToYBitmap::Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) {
    ExceptionGuard("YDrawerToYBitmap::Line", [&] {
        YBitmap* target = PixelTarget();
        const IntegerLineKernel line = DrawLineFor(paint.mode);
        if (target && line) line(*target, from, to, paint.colour);
    });
}

void YDrawerToYBitmap::LineToF(YPointF point, const LinePaint& paint) {
    ExceptionGuard("YDrawerToYBitmap::LineToF", [&] {
        ContinueStrip(PixelTarget(), stripCount_, point, paint.colour, DrawLineFFor(paint.mode),
                      &YBitmap::CurrentPositionF, SamePointF);
    });
}

void YDrawerToYBitmap::LineToF(YPointF from, YPointF to, const LinePaint& paint) {
    ExceptionGuard("YDrawerToYBitmap::Line", [&] {
        YBitmap* target = PixelTarget();
        const FloatLineKernel line = DrawLineFFor(paint.mode);
        if (target && line) line(*target, from, to, paint.colour);
    });
}

void YDrawerToYBitmap::PolyLine(const InlinePointArray32& points, const LinePaint& paint, const YPixelPoint& offset) {
    ExceptionGuard("YDrawerToYBitmap::PolyLine", [&] {
        YBitmap* target = PixelTarget();
        const IntegerLineKernel line = DrawLineFor(paint.mode);
        // Leaving before the pen is touched means that a list of fewer than two points, or a mode
        // without a kernel, keeps the old pen.
        if (!target || !line || points.Count() < 2) return;
        YPixelPoint previous = Offset(points[0], offset);
        target->CurrentPosition() = previous;
        for (int32_t i = 1; i < points.Count(); ++i) {
            const YPixelPoint point = Offset(points[i], offset);
            if (point == previous) continue;
            line(*target, previous, point, paint.colour);
            // The pen follows each finished line and ends on the last point drawn to. The strip
            // count is not changed.
            target->CurrentPosition() = point;
            previous = point;
        }
    });
}

void YDrawerToYBitmap::PolyLineF(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) {
    ExceptionGuard("YDrawerToYBitmap::PolyLine", [&] {
        YBitmap* target = PixelTarget();
        const FloatLineKernel line = DrawLineFFor(paint.mode);
        if (!target || !line || points.Count() < 2) return;
        // The pen itself serves as the previous point, through a reference into the target.
        YPointF& pen = target->CurrentPositionF();
        pen = Offset(points[0], offset);
        for (int32_t i = 1; i < points.Count(); ++i) {
            const YPointF point = Offset(points[i], offset);
            // The comparison is with the last point drawn to, not with the neighbour in the list,
            // so tiny steps add up. With steps of 0.6e-10 along x, the first is skipped and the
            // second, now 1.2e-10 away, is drawn.
            if (SamePointF(pen, point)) continue;
            YPointF from = pen, to = point;
            line(*target, from, to, paint.colour);
            pen = point;
        }
    });
}

// ---- Circles ----

void YDrawerToYBitmap::Circle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::Circle", [&] {
        YBitmap* target = PixelTarget();
        // A mode without a circle kernel gives null, and then nothing is drawn.
        const CircleKernel circle = CircleFor(mode);
        if (target && circle) circle(*target, centre, radius, colour);
    });
}

void YDrawerToYBitmap::FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::FillCircle", [&] {
        YBitmap* target = PixelTarget();
        const CircleKernel disc = FillCircleFor(mode);
        if (target && disc) disc(*target, centre, radius, colour);
    });
}

// ---- Triangles and polygons ----

void YDrawerToYBitmap::FillTriangle(const YPixelPoint& a, const YPixelPoint& b, const YPixelPoint& c, uint32_t colour,
                                    BlendMode mode) {
    ExceptionGuard("YDrawerToYBitmap::FillTriangle", [&] {
        YBitmap* target = PixelTarget();
        const SpanFillKernel fill = FillEdgeSpansFor(mode);
        if (!target || !fill) return;
        // The corners are gathered in an array so that FillPath can ask for them by index, as it
        // does for polygon lists.
        const YPixelPoint corners[3] = {a, b, c};
        FillPath(
            *target, 3, [&](int32_t i) { return corners[i]; }, colour, fill);
    });
}

void YDrawerToYBitmap::FillPolygon(const InlinePointArray32& points, uint32_t colour, BlendMode mode,
                                   const YPixelPoint& offset) {
    ExceptionGuard("YDrawerToYBitmap::FillPolygon", [&] {
        YBitmap* target = PixelTarget();
        const SpanFillKernel fill = FillEdgeSpansFor(mode);
        if (!target || !fill) return;
        // The offset is added as each point is read, so the caller's list stays as it was and no
        // shifted copy is made.
        FillPath(
            *target, points.Count(), [&](int32_t i) { return Offset(points[i], offset); }, colour, fill);
    });
}

void YDrawerToYBitmap::FillPolygon(const SmallArray16& points, uint32_t colour, BlendMode mode,
                                   const YPixelPoint& offset) {
    ExceptionGuard("YDrawerToYBitmap::FillPolygon", [&] {
        YBitmap* target = PixelTarget();
        const SpanFillKernel fill = FillEdgeSpansFor(mode);
        if (!target || !fill) return;
        // Every point goes to whole pixels first; a point that is not finite leaves nothing to fill.
        for (const YPointF& p : points) {
            int32_t x, y;
            // This pass only checks; its pixels are thrown away. Checking the whole list first
            // means no edge is built from a path that turns out to be unusable.
            if (!TruncateToPixel(p.x + offset.x, x) || !TruncateToPixel(p.y + offset.y, y)) return;
        }
        FillPath(
            *target, points.Count(),
            [&](int32_t i) {
                YPixelPoint pixel;
                // The result can be ignored because the first pass proved every sum finite.
                // Truncation comes after the offset: 2.5 with an offset of -3 gives -0.5 and so
                // pixel 0, whereas truncating first would give -1.
                TruncateToPixel(static_cast<double>(offset.x) + points[i].x, pixel.x);
                TruncateToPixel(static_cast<double>(offset.y) + points[i].y, pixel.y);
                return pixel;
            },
            colour, fill);
    });
}

// ---- Graphs and pixels ----

void YDrawerToYBitmap::PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours,
                                            BlendMode mode, const YPixelPoint& offset) {
    if (points.Count() < 2) return;
    ExceptionGuard("YDrawerToYBitmap::PaintHorizontalGraph", [&] {
        // Declared before the appends, so its destructor runs after the fill and also when
        // FillPolygon leaves early or something throws.
        const CountRestorer restore(points);
        // Both ends are read before the list grows, because after the first append the last
        // element is no longer the curve's last point.
        const double first = points[0].x, last = points[points.Count() - 1].x;
        // The two added points run back along the base line. A curve (0,5), (10,8) with baseline
        // 20 gains (10,20) and (0,20), and FillPath closes the outline. The whole area gets the
        // single base colour at position 0.
        points.Append({last, static_cast<double>(baseline)});
        points.Append({first, static_cast<double>(baseline)});
        FillPolygon(points, colours.GetBaseColor(0), mode, offset);
    });
}

void YDrawerToYBitmap::PaintHorizontalIntervalGraph(SmallArray16& upper, const SmallArray16& lower, uint32_t colour,
                                                    BlendMode mode, const YPixelPoint& offset) {
    if (upper.Count() < 2) return;
    ExceptionGuard("YDrawerToYBitmap::PaintHorizontalIntervalGraph", [&] {
        const CountRestorer restore(upper);
        // The lower curve is added backwards so the outline goes out along one curve and returns
        // along the other. Upper (0,5), (10,6) with lower (0,9), (10,8) continues with (10,8),
        // (0,9); in forward order the sides would cross.
        for (int32_t i = lower.Count() - 1; i >= 0; --i) upper.Append(lower[i]);
        FillPolygon(upper, colour, mode, offset);
    });
}

void YDrawerToYBitmap::SetPixel(const YPixelPoint& point, uint32_t colour) {
    YBitmap* target = PixelTarget();
    if (!target) return;
    const YPixelRect& clip = target->ClipRect();
    // The clip is inclusive on all four sides. This is the only bounds test before the write, so
    // the clip rectangle must lie within the bitmap.
    if (point.x < clip.left || point.x > clip.right || point.y < clip.top || point.y > clip.bottom) return;
    // The colour is stored as it is, alpha included, without blending.
    target->Row(point.y)[point.x] = colour;
}

}  // namespace veltrane::inline graphics
