/*
 * Cuts segments to a rectangle, sorts polygon edges by start row and looks up the drawing routine
 * for a blend mode. Both clippers order the ends left to right, reject by outcode, cut the left
 * and right sides, classify again, then cut top and bottom. The lookups go through one table
 * selector, which holds the range check on the mode.
 */
#include "graphics/kernels/shape_kernels.h"

#include <algorithm>
#include <utility>

#include "graphics/kernels/shape_families.h"

namespace veltrane::inline graphics {

namespace {

// Bits 1, 2, 4 and 8 mean left, right, above and below; a point on an edge gets 0. A bit set for
// both ends puts the whole segment beyond that side.
int32_t OutCode(const YPixelRect& r, const YPixelPoint& p) {
    return (p.x < r.left ? 1 : 0) | (p.x > r.right ? 2 : 0) | (p.y < r.top ? 4 : 0) | (p.y > r.bottom ? 8 : 0);
}

int32_t OutCodeF(const YRectF& r, const YPointF& p) {
    return (r.left > p.x ? 1 : 0) | (p.x > r.right ? 2 : 0) | (r.top > p.y ? 4 : 0) | (p.y > r.bottom ? 8 : 0);
}

/// a + b * c / d with the product in 128 bits, the quotient truncated; the result lies between
/// the segment's ends, so it fits int32.
int32_t MulDivAdd(int64_t a, int64_t b, int64_t c, int64_t d) {
    // Differences of int32 values reach 2^32 - 1, so their product can overflow 64 bits.
    return static_cast<int32_t>(a + static_cast<int64_t>(static_cast<__int128>(b) * c / d));
}

template <class Kernels, class Pick>
auto ShapeKernelFromTables(BlendMode mode, const Kernels& low, const auto& high, Pick pick) -> decltype(pick(low[0])) {
    // Must precede the indexing: mode 0 would read low[-1].
    if (!IsDrawingMode(mode)) return nullptr;
    const auto m = static_cast<int32_t>(mode);
    return m < shape_detail::kFirstHighMode ? pick(low[m - 1]) : pick(high[m - shape_detail::kFirstHighMode]);
}

}  // namespace

bool ClipLineToRect(const YPixelRect& rect, YPixelPoint& p, YPixelPoint& q) {
    // The edges are inclusive, so right == left is still one pixel wide.
    if (rect.right < rect.left || rect.bottom < rect.top) return false;
    if (p.x > q.x) std::swap(p, q);
    int32_t cp = OutCode(rect, p), cq = OutCode(rect, q);
    if (cp & cq) return false;
    // With p leftmost and no shared bit, only p can lie left and only q right, and the divisor is
    // positive. For left 0, (-5,0)-(5,9) gives y = 0 + 9 * 5 / 10 = 4.
    if (cp & 1) {
        p.y = MulDivAdd(p.y, int64_t{rect.left} - p.x, int64_t{q.y} - p.y, int64_t{q.x} - p.x);
        p.x = rect.left;
    }
    if (cq & 2) {
        q.y = MulDivAdd(q.y, -(int64_t{q.y} - p.y), int64_t{q.x} - rect.right, int64_t{q.x} - p.x);
        q.x = rect.right;
    }
    // The side cuts move y, so a segment passing a corner may only now prove outside: with left
    // and top 0, (-10,5)-(5,-10) becomes (0,-5)-(5,-10), wholly above.
    cp = OutCode(rect, p), cq = OutCode(rect, q);
    if (cp & cq) return false;
    if (cp & 4) {
        p.x = MulDivAdd(p.x, int64_t{q.x} - p.x, int64_t{rect.top} - p.y, int64_t{q.y} - p.y);
        p.y = rect.top;
    } else if (cq & 4) {
        q.x = MulDivAdd(q.x, int64_t{q.x} - p.x, int64_t{rect.top} - q.y, int64_t{q.y} - p.y);
        q.y = rect.top;
    }
    // Tested apart from the top cut, as one segment can cross both edges.
    if (p.y > rect.bottom) {
        p.x = MulDivAdd(p.x, -(int64_t{q.x} - p.x), int64_t{p.y} - rect.bottom, int64_t{q.y} - p.y);
        p.y = rect.bottom;
    } else if (q.y > rect.bottom) {
        q.x = MulDivAdd(q.x, -(int64_t{q.x} - p.x), int64_t{q.y} - rect.bottom, int64_t{q.y} - p.y);
        q.y = rect.bottom;
    }
    return true;
}

bool ClipLineF(const YRectF& rect, YPointF& p, YPointF& q) {
    if (rect.right <= rect.left + 1e-10 || rect.bottom <= rect.top + 1e-10) return false;
    if (p.x > q.x) std::swap(p, q);
    int32_t c = OutCodeF(rect, p);
    int32_t cq = OutCodeF(rect, q);
    if (c & cq) return false;
    // The union suffices: bit 1 can only come from p and bit 2 only from q.
    c |= cq;
    if (c & 1) {
        p.y = p.y + (q.y - p.y) * (rect.left - p.x) / (q.x - p.x);
        p.x = rect.left;
    }
    if (c & 2) {
        q.y = q.y - (q.y - p.y) * (q.x - rect.right) / (q.x - p.x);
        q.x = rect.right;
    }
    c = OutCodeF(rect, p);
    cq = OutCodeF(rect, q);
    if (c & cq) return false;
    c |= cq;
    if (c & 4) {
        // Either end may be the one above, but not both, so q.y - p.y is not zero.
        YPointF& a = rect.top > p.y ? p : q;
        a.x = (rect.top - a.y) * (q.x - p.x) / (q.y - p.y) + a.x;
        a.y = rect.top;
    }
    if (c & 8) {
        YPointF& a = p.y > rect.bottom ? p : q;
        a.x = a.x - (q.x - p.x) * (a.y - rect.bottom) / (q.y - p.y);
        a.y = rect.bottom;
    }
    return true;
}

void SortEdgesByStartRow(AlignedArray<PolygonEdge>& edges) {
    if (edges.Count() < 2) return;
    // Edges differing only in bottomY or direction compare equal and keep their input order.
    std::stable_sort(edges.Items(), edges.Items() + edges.Count(), [](const PolygonEdge& a, const PolygonEdge& b) {
        if (a.topY != b.topY) return a.topY < b.topY;
        if (a.xFixed != b.xFixed) return a.xFixed < b.xFixed;
        if (a.bottomX != b.bottomX) return a.bottomX < b.bottomX;
        return a.topX < b.topX;
    });
}

IntegerLineKernel DrawLineFor(BlendMode mode) {
    return ShapeKernelFromTables(mode, shape_detail::kLowLineKernels, shape_detail::kHighLineKernels,
                                 [](const shape_detail::LineKernels& k) { return k.line; });
}

FloatLineKernel DrawLineFFor(BlendMode mode) {
    return ShapeKernelFromTables(mode, shape_detail::kLowLineKernels, shape_detail::kHighLineKernels,
                                 [](const shape_detail::LineKernels& k) { return k.lineF; });
}

// Spans, outlines and discs come from one AreaKernels record per mode; the two line kinds share
// LineKernels.
SpanFillKernel FillEdgeSpansFor(BlendMode mode) {
    return ShapeKernelFromTables(mode, shape_detail::kLowAreaKernels, shape_detail::kHighAreaKernels,
                                 [](const shape_detail::AreaKernels& k) { return k.spans; });
}

CircleKernel CircleFor(BlendMode mode) {
    return ShapeKernelFromTables(mode, shape_detail::kLowAreaKernels, shape_detail::kHighAreaKernels,
                                 [](const shape_detail::AreaKernels& k) { return k.circle; });
}

CircleKernel FillCircleFor(BlendMode mode) {
    return ShapeKernelFromTables(mode, shape_detail::kLowAreaKernels, shape_detail::kHighAreaKernels,
                                 [](const shape_detail::AreaKernels& k) { return k.fillCircle; });
}

}  // namespace veltrane::inline graphics
