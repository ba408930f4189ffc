/*
 * Turns an envelope's control points into an ordered run of segments and reads values from it, one
 * at a time, as an evenly spaced block or at given positions. Evaluate holds the envelope's lock,
 * compares stamps and calls Build, which either redoes the segments near an edit or copies the
 * points and runs BuildPairs and then Smooth. The readers take a segment's start from the End of
 * the one before it, so they find their place by comparing x with those ends. Bells mode instead
 * sums a straight line and one bell per inner point.
 */
#include "audio/envelope/envelope_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/base/exception.h"
#include "core/base/lock.h"
#include "kernels/kernels.h"

namespace veltrane::audio {

namespace {

// Marks a cubic that is queued but not yet set up. ResolveSplines tests End for exact equality
// with this value, so nothing may round or recompute it in between.
constexpr double kPlaceholderEnd = -1.7e308;
// From this many points on, SortPoints takes its pointers from the heap. Below it the stack array
// holds 6400 pointers, 51200 bytes where a pointer has 8 bytes.
constexpr int32_t kStackSortRecords = 3200;

template <class A>
void Empty(A& array) {
    while (array.Count() > 0) array.ForgetAt(array.Count() - 1);
}

CurvePoint At(const EnvelopePoint& p) { return {p.X, p.Y}; }

CurveSegment& AppendSegment(YInlineArray<CurveSegment, 8, 32>& segments) { return segments.Append(CurveSegment()); }

// Type-7 slope at the middle point m between its neighbours a and b.
double MeanSecantSlope(CurvePoint a, CurvePoint m, CurvePoint b) {
    // The first and last points of the curve are queued as their own neighbours, so they land here
    // and get a flat slope instead of a division by zero.
    if (std::abs(a.x - m.x) < 1e-6 || std::abs(m.x - b.x) < 1e-6) return 0;
    // A point that is not above its lower neighbour gets a flat tangent. Otherwise the two secants
    // are averaged: (0,0), (1,1), (2,4) give slopes 1 and 3, so 2 at the middle.
    if (!(m.y - 1e-10 > std::min(a.y, b.y))) return 0;
    return ((m.y - a.y) / (m.x - a.x) + (b.y - m.y) / (b.x - m.x)) / 2;
}

}  // namespace

EnvelopeCurve::EnvelopeCurve(const YEnvelope& envelope) { envelope.Evaluate(*this, false, false); }

void EnvelopeCurve::Clear() {
    plainPairs_ = false;
    Points.Clear();
    SplineRequests.Clear();
    Segments.Clear();
}

bool YEnvelope::Evaluate(EnvelopeCurve& curve, bool raw, bool force) const {
    ScopedLock hold(Lock, true, false);
    curve.MinX = MinX;
    curve.MaxX = MaxX;
    // In Bells mode CursorX holds the line's intercept, so resetting it here would shift a curve
    // that the stamp test below may leave as built.
    if (curve.Mode != ModeBells) {
        curve.CursorIndex = 0;
        curve.CursorX = MinX;
    }
    // A ChangeStamp of 0 never matches, so such an envelope is rebuilt on each call. The raw
    // argument is not part of the test: asking for the other kind of build on an unchanged
    // envelope needs force.
    if (!force && ChangeStamp != 0 && ChangeStamp == curve.BuiltStamp && curve.BuiltFrom == this) return false;
    if (curve.BuiltFrom != this || curve.Mode != Mode) curve.plainPairs_ = false;
    curve.BuiltStamp = ChangeStamp;
    curve.BuiltFrom = this;
    curve.Mode = Mode;
    try {
        return curve.Build(*this, raw);
    } catch (...) {
        // Leave a curve that reads safely and counts as not built.
        curve.BuiltFrom = nullptr;
        curve.plainPairs_ = false;
        curve.Mode = ModeNormal;
        Empty(curve.Segments);
        // The readers index Segments without checking for an empty array, so one open-ended
        // segment has to remain. With MinY 0 and MaxY 1 it gives 0.5 everywhere.
        ConstantSegment::Setup(AppendSegment(curve.Segments), (MinY + MaxY) / 2, kOpenEnd);
        curve.CursorIndex = 0;
        curve.CursorX = MinX;
        throw;
    }
}

bool EnvelopeCurve::Build(const YEnvelope& envelope, bool raw) {
    const bool cached = !raw && (envelope.OptionBits & YEnvelope::UsePointCache);
    // The partial rebuild compares Points with the envelope's own points, so it is out of the
    // question when cached values are laid over them.
    if (plainPairs_ && !cached && Mode != ModeBells && RebuildChanged(envelope)) return true;
    plainPairs_ = false;
    Empty(Segments);
    const int32_t n = envelope.Count();
    // No pair can be formed: an empty envelope reads as the middle of its Y range and a single
    // point as its Y. Mode becomes ModeNormal so that the readers use this segment and not the
    // Bells line.
    if (n < 2) {
        Mode = ModeNormal;
        const double v = n == 0 ? (envelope.MinY + envelope.MaxY) / 2 : envelope.Point(0).Y;
        ConstantSegment::Setup(AppendSegment(Segments), v, kOpenEnd);
        return true;
    }
    Empty(Points);
    if (Points.Capacity() < n) Points.SetCapacity(n);
    for (int32_t i = 0; i < n; ++i) Points.Append(envelope.Point(i));
    // Cache entry i overrides position, curvature and smoothing of point i, while type, flags,
    // CurvatureX and SmoothingType stay the envelope's. The overridden positions may be out of
    // order, and the segments need ascending x, hence the sort.
    if (!raw && (envelope.OptionBits & YEnvelope::UsePointCache)) {
        const int32_t m = std::min(n, YEnvelope::kCacheSize);
        bool unsorted = false;
        for (int32_t i = 0; i < m; ++i) {
            const EnvelopePoint& c = envelope.PointCache[i];
            EnvelopePoint& p = Points[i];
            p.X = c.X;
            p.Y = c.Y;
            p.Curvature = c.Curvature;
            p.SmoothX1 = c.SmoothX1;
            p.SmoothX2 = c.SmoothX2;
            if (i > 0 && p.X < Points[i - 1].X) unsorted = true;
        }
        if (n > YEnvelope::kCacheSize && Points[31].X > Points[32].X) unsorted = true;
        if (unsorted) SortPoints();
    }
    if (Mode == ModeBells) {
        const EnvelopePoint& f = Points[0];
        const EnvelopePoint& l = Points[n - 1];
        // The floor of 1e-10 keeps the division defined when the outer points share an x. Points
        // (0, 0.2) and (1, 0.6) give slope 0.4 and intercept 0.2, so the line reads 0.4 at x 0.5
        // before the bells are added.
        LineSlope = (l.Y - f.Y) / std::max(l.X - f.X, 1e-10);
        CursorX = f.Y - LineSlope * f.X;
        for (int32_t i = 1; i < n - 1; ++i)
            BellSegment::Setup(AppendSegment(Segments), At(Points[i]), f.Y, Points[i].SmoothX1, envelope.MinX,
                               envelope.MaxX);
        return true;
    }
    BuildPairs();
    Smooth();
    // Without smoothing pieces segment j joins points j - 1 and j, which lets a later build
    // redo only the segments an edit reached.
    plainPairs_ = !cached && Segments.Count() == n + 1;
    return true;
}

namespace {

// What a segment's shape reads of its points; the other flags (selection and the like) do not count.
bool SameShape(const EnvelopePoint& a, const EnvelopePoint& b) {
    // The comparison is exact, so the smallest edit counts as a change, and so does a NaN, which
    // is unequal even to itself.
    constexpr uint32_t kShapeFlags = IntegralCurvature | Proportional | LockSides;
    return a.X == b.X && a.Y == b.Y && a.Type == b.Type && a.Curvature == b.Curvature && a.CurvatureX == b.CurvatureX &&
           a.SmoothX1 == b.SmoothX1 && a.SmoothX2 == b.SmoothX2 && a.SmoothingType == b.SmoothingType &&
           (a.Flags & kShapeFlags) == (b.Flags & kShapeFlags);
}

bool Smoothed(const EnvelopePoint& p) { return std::abs(p.SmoothX1) >= 1e-5 || std::abs(p.SmoothX2) >= 1e-5; }

}  // namespace

bool EnvelopeCurve::IsSplineRequest(int32_t j) const {
    // These tests have to agree with the branches of SetupPairs that come before its queueing
    // branch. If they drift apart, a partial rebuild stops its run of cubics at the wrong segment.
    const EnvelopePoint& p0 = Points[j - 1];
    if (std::abs(Points[j].X - p0.X) <= 1e-8 || p0.Type < 0 || p0.Type >= PointStairs) return false;
    return !(PointTypeInfo::Of(p0.Type).flags & (PointTypeInfo::UsesCurvatureX | PointTypeInfo::UsesCurvature));
}

void EnvelopeCurve::BuildPairs() {
    const int32_t n = Points.Count();
    Empty(SplineRequests);
    if (SplineRequests.Capacity() < 2 * n) SplineRequests.SetCapacity(2 * n);
    if (Segments.Capacity() < n + 1) Segments.SetCapacity(n + 1);
    // The segments exist before any is set up, so SetupPairs can assign by index, here and in a
    // partial rebuild. Segment 0 holds the first Y up to the first point and segment n holds the
    // last Y from the last point on.
    for (int32_t j = 0; j <= n; ++j) AppendSegment(Segments);
    ConstantSegment::Setup(Segments[0], Points[0].Y, Points[0].X);
    SetupPairs(1, n - 1);
    ConstantSegment::Setup(Segments[n], Points[n - 1].Y, kOpenEnd);
    ResolveSplines();
}

void EnvelopeCurve::SetupPairs(int32_t first, int32_t last) {
    const int32_t n = Points.Count();
    for (int32_t j = first; j <= last; ++j) {
        const EnvelopePoint& p0 = Points[j - 1];
        const EnvelopePoint& p1 = Points[j];
        const CurvePoint a = At(p0), b = At(p1);
        // Evaluate catches this, leaves a constant curve and passes the exception on. The check
        // also guards the type lookup below and lets the default cases of both switches stand for
        // a single remaining type.
        if (p0.Type < 0 || p0.Type >= kPointTypeCount) throw YException(YString(), "Invalid control point type.", 0);
        CurveSegment& s = Segments[j];
        s = CurveSegment();
        const uint32_t info = PointTypeInfo::Of(p0.Type).flags;
        const double c = p0.Curvature, cx = p0.CurvatureX;
        const bool integral = p0.Has(IntegralCurvature);
        // Points that share an x form a jump. The branch comes first because the shapes below
        // would have to work across a width of almost nothing.
        if (std::abs(b.x - a.x) <= 1e-8) {
            ConstantSegment::Setup(s, a.y, b.x);
        } else if (p0.Type >= PointStairs) {
            const double reps = RepeatCount(c, integral);
            switch (p0.Type) {
                case PointStairs: StairsSegment::Setup(s, a, b, reps); break;
                case PointPulses: PulsesSegment::Setup(s, a, b, reps, c); break;
                case PointSaw: SawSegment::Setup(s, a, b, reps, c); break;
                case PointTriangles: TrianglesSegment::Setup(s, a, b, reps, c); break;
                default: SinesSegment::Setup(s, a, b, reps, c); break;
            }
        } else if (!(info & (PointTypeInfo::UsesCurvatureX | PointTypeInfo::UsesCurvature))) {
            // The clamped indices repeat the start or end point where no outer neighbour exists:
            // for j = 1, Before equals Start.
            SplineRequests.Append({j, p0.Type, At(Points[std::max(j - 2, 0)]), a, b, At(Points[std::min(j + 1, n - 1)])});
            ConstantSegment::Setup(s, a.y, kPlaceholderEnd);
        } else if (std::abs(a.y - b.y) < 1e-10) {
            ConstantSegment::Setup(s, a.y, b.x);
        } else if (((info & PointTypeInfo::UsesCurvatureX) && std::abs(cx) >= 1e-10) ||
                   ((info & PointTypeInfo::UsesCurvature) && std::abs(c) >= 1e-10)) {
            switch (p0.Type) {
                case PointMode1: QuadraticSegment::Setup(s, a, b, c); break;
                case PointMode2: QuarticSegment::Setup(s, a, b, c); break;
                case PointMode3: PowerSegment::Setup(s, a, b, c); break;
                case PointFree1: BezierSegment::Setup(s, a, b, cx, c); break;
                case PointDouble1: DoubleQuarticSegment::Setup(s, a, b, c); break;
                default: DoublePowerSegment::Setup(s, a, b, c); break;
            }
        } else {
            LineSegment::Setup(s, a, b);
        }
    }
}

void EnvelopeCurve::ResolveSplines() {
    for (const SplineRequest& r : SplineRequests) {
        double sa = 0, sb = 0;
        const int32_t i = r.SegmentIndex;
        if (r.Type == PointSmooth2) {
            sa = MeanSecantSlope(r.Before, r.Start, r.End);
            sb = MeanSecantSlope(r.Start, r.End, r.After);
        } else {
            // Requests are queued in ascending order, so a cubic on the left is already resolved
            // and its real end slope can be read. One on the right still has the placeholder, and
            // the join is made flat: of two neighbouring cubics of this type, the first ends with
            // slope 0 and the second starts with it.
            sa = Segments[i - 1].SlopeLeft(r.Start.x);
            const CurveSegment& next = Segments[i + 1];
            sb = next.End == kPlaceholderEnd ? 0 : next.SlopeRight(r.End.x);
        }
        CurveSegment& s = Segments[i];
        s.Shape = &CubicSegment::Ops();
        s.End = r.End.x;
        CubicSegment::SetHermite(s, r.Start, sa, r.End, sb);
    }
}

bool EnvelopeCurve::RebuildChanged(const YEnvelope& envelope) {
    // A segment reads at most three points before its start and two after its end (the cubics'
    // neighbours and the slopes of the segments beside them).
    constexpr int32_t kReach = 4, kMostChanged = 64;
    const int32_t n = envelope.Count();
    if (n < 2 || Points.Count() != n || Segments.Count() != n + 1) return false;
    int32_t lo = 0;
    while (lo < n && SameShape(Points[lo], envelope.Point(lo))) ++lo;
    // The points differ at most in flags such as selection, so the segments stand as they are.
    if (lo == n) return true;
    int32_t hi = n - 1;
    while (hi > lo && SameShape(Points[hi], envelope.Point(hi))) --hi;
    if (hi - lo >= kMostChanged) return false;
    // With 100 points and only point 50 moved, lo and hi are both 50 and segments 46 to 54 are
    // redone.
    const int32_t first = std::max(1, lo - kReach);
    int32_t last = std::min(n - 1, hi + kReach);
    // A cubic takes a flat end where the next segment is a cubic too: the run of cubics after the
    // changed ones is redone whole (the points there are unchanged).
    while (last < n - 1 && IsSplineRequest(last + 1))
        if (++last - hi > 4 * kMostChanged) return false;
    // Segment j touches points j - 1 and j, so the range starts at first - 1. A smoothed point in
    // it may now need an extra piece, which would break the one segment per pair layout. Nothing
    // has been modified yet, so returning false is still harmless.
    for (int32_t i = std::max(0, first - 1); i <= last; ++i)
        if (Smoothed(envelope.Point(i))) return false;
    for (int32_t i = lo; i <= hi; ++i) Points[i] = envelope.Point(i);
    Empty(SplineRequests);
    ConstantSegment::Setup(Segments[0], Points[0].Y, Points[0].X);
    SetupPairs(first, last);
    ConstantSegment::Setup(Segments[n], Points[n - 1].Y, kOpenEnd);
    ResolveSplines();
    return true;
}

void EnvelopeCurve::GetSmoothingLimits(int32_t i, double& left, double& right) const {
    const int32_t n = Points.Count();
    const double x = Points[i].X;
    // Proportional points get equal reach on both sides, half the smaller gap. With points at 0, 1
    // and 4 the middle one gets 0.5 to 1.5, and without the flag 0.5 to 2.5.
    if (Points[i].Has(Proportional)) {
        double b = i > 0 ? (x - Points[i - 1].X) / 2 : kOpenEnd;
        if (i + 1 < n) b = std::min(b, (Points[i + 1].X - x) / 2);
        left = x - b;
        right = x + b;
        return;
    }
    // An end point has one neighbour, so its limit on the open side mirrors the other. This reads
    // Points[1] and needs at least two points.
    if (i == 0) {
        right = (x + Points[1].X) / 2;
        left = x - (right - x);
    } else if (i == n - 1) {
        left = (Points[i - 1].X + x) / 2;
        right = x + (x - left);
    } else {
        left = (Points[i - 1].X + x) / 2;
        right = (x + Points[i + 1].X) / 2;
    }
}

void EnvelopeCurve::Smooth() {
    const int32_t n = Points.Count();
    // Runs from the last point to the first because an insertion shifts the segments after it.
    // Going down, Segments[i] still ends at point i and Segments[i + 1] still starts there.
    for (int32_t i = n - 1; i >= 0; --i) {
        const EnvelopePoint& p = Points[i];
        if ((i + 1 < n && std::abs(Points[i + 1].X - p.X) < 1e-8) || (i > 0 && std::abs(p.X - Points[i - 1].X) < 1e-8))
            continue;
        if (std::abs(p.SmoothX1) < 1e-5 && std::abs(p.SmoothX2) < 1e-5) continue;
        const double s1 = p.SmoothX1;
        const double s2 = p.Has(LockSides) ? p.SmoothX1 : p.SmoothX2;
        double L, R;
        GetSmoothingLimits(i, L, R);
        // A smoothing amount of 0 leaves the edge at the point and 1 moves it to the limit,
        // halfway to the neighbour or nearer.
        const double l = (1 - s1) * p.X + s1 * L;
        const double o = (1 - s2) * p.X + s2 * R;
        const double t = Segments[i].ValueAt(l);
        const double v = Segments[i + 1].ValueAt(o);
        if (std::abs(t - v) < 1e-10 && std::abs(t - p.Y) < 1e-10) continue;
        const double u = Segments[i].SlopeLeft(l);
        const double w = Segments[i + 1].SlopeRight(o);
        CurveSegment piece;
        piece.Shape = &CubicSegment::Ops();
        CubicSegment::SetHermite(piece, {l, t}, u, {o, v}, w);
        if (p.SmoothingType == 0 && std::abs(u - w) >= 1e-10) {
            // Distance from l to where the two edge tangents cross. With l = 0, t = 0, u = 1 and o
            // = 2, v = 0, w = -1 it is 1, so the control point is (1, 1). A crossing outside the
            // piece keeps the cubic.
            const double d = (t - v + (o - l) * w) / (w - u);
            if (d >= 1e-10 && d <= (o - l) - 1e-10) {
                piece.Shape = &BezierSegment::Ops();
                BezierSegment::SetControl(piece, {l, t}, {l + d, t + u * d}, {o, v});
            }
        }
        piece.End = o;
        Segments.InsertAt(i + 1, piece);
        Segments[i].End = l;
    }
}

void EnvelopeCurve::SortPoints() {
    const int32_t n = Points.Count();
    if (n < 2) return;
    // Sorts pointers (order and scratch side by side), then copies the records in their new order.
    EnvelopePoint* stack[2 * kStackSortRecords];
    std::unique_ptr<EnvelopePoint*[]> heap;
    EnvelopePoint** order = stack;
    if (n >= kStackSortRecords) {
        heap.reset(new EnvelopePoint*[2 * static_cast<size_t>(n)]);
        order = heap.get();
    }
    for (int32_t i = 0; i < n; ++i) order[i] = &Points[i];
    MergeSortPoints(order, order + n, n);
    std::unique_ptr<EnvelopePoint[]> sorted(new EnvelopePoint[static_cast<size_t>(n)]);
    // The pointers refer into Points itself, so writing the new order in place would overwrite
    // records still to be copied.
    for (int32_t i = 0; i < n; ++i) sorted[i] = *order[i];
    std::copy(sorted.get(), sorted.get() + n, Points.Items());
}

int32_t EnvelopeCurve::FindForward(int32_t i, double x) const {
    const int32_t count = Segments.Count();
    // A cursor left over from a longer segment list restarts at 0. An x equal to an End belongs to
    // the next segment, and the last segment takes whatever remains.
    if (i < 0 || i >= count) i = 0;
    while (i < count - 1 && x >= Segments[i].End) ++i;
    return i;
}

double EnvelopeCurve::ValueAt(double x) {
    if (Mode == ModeBells) {
        double v = LineSlope * x + CursorX;
        for (const CurveSegment& s : Segments) v += s.ValueAt(x);
        return v;
    }
    int32_t i = CursorIndex;
    // Backs up only when x went down since the last call, so rising queries cost few steps. With
    // ends 0, 1 and 2, going from 1.5 to 0.5 moves from segment 2 to segment 1.
    if (x < CursorX && i < Segments.Count())
        while (i >= 1 && x < Segments[i - 1].End) --i;
    i = FindForward(i, x);
    CursorIndex = i;
    CursorX = x;
    return Segments[i].ValueAt(x);
}

double EnvelopeCurve::ValueAtForward(double x) {
    if (Mode == ModeBells) return ValueAt(x);
    // Never steps back, so x must not fall below the current segment's start. Otherwise that
    // segment is read outside its range.
    const int32_t i = FindForward(CursorIndex, x);
    CursorIndex = i;
    CursorX = x;
    return Segments[i].ValueAt(x);
}

template <class T>
void EnvelopeCurve::RenderRuns(T* out, double start, double step, int32_t count) {
    if (count <= 0) return;
    if (Mode == ModeBells) {
        const double first = start * LineSlope + CursorX;
        if (std::abs(LineSlope * step) < 1e-10) std::fill_n(out, count, static_cast<T>(first));
        else kernels::FillRamp(out, count, first, LineSlope * step);
        for (const CurveSegment& s : Segments) {
            if constexpr (sizeof(T) == sizeof(float)) s.RenderFloat(out, start, step, count);
            else s.RenderDouble(out, start, step, count);
        }
        return;
    }
    const int32_t last = Segments.Count() - 1;
    int32_t i = 0;
    while (i < last && !(start < Segments[i].End)) ++i;
    int32_t remaining = count;
    while (remaining > 0) {
        int32_t k = remaining;
        if (i < last) {
            // In double and clamped before any conversion: NaN or huge quotients take the rest.
            const double q = std::ceil((Segments[i].End - start) / step);
            if (q < remaining) k = q > 0 ? static_cast<int32_t>(q) : 0;
        }
        if constexpr (sizeof(T) == sizeof(float)) Segments[i].RenderFloat(out, start, step, k);
        else Segments[i].RenderDouble(out, start, step, k);
        start += k * step;
        out += k;
        remaining -= k;
        ++i;
    }
    CursorX = start;
}

void EnvelopeCurve::Render(float* out, double start, double step, int32_t count) { RenderRuns(out, start, step, count); }

void EnvelopeCurve::RenderDouble(double* out, double start, double step, int32_t count) {
    RenderRuns(out, start, step, count);
}

void EnvelopeCurve::MapValues(float* out, const float* xs, int32_t count) {
    if (count <= 0) return;
    if (Mode == ModeBells) {
        constexpr int32_t kChunk = 256;
        float positions[kChunk];
        for (int32_t o = 0; o < count; o += kChunk) {
            const int32_t n = std::min(kChunk, count - o);
            // The bells need the original positions after the line has been written, and out may
            // be the same array as xs.
            std::copy(xs + o, xs + o + n, positions);
            for (int32_t i = 0; i < n; ++i) out[o + i] = static_cast<float>(positions[i] * LineSlope + CursorX);
            for (const CurveSegment& s : Segments) s.RenderFloatAt(out + o, positions, n);
        }
        return;
    }
    const int32_t segments = Segments.Count();
    int32_t j = 0;
    for (int32_t s = 0; s < count;) {
        const double x = xs[s];
        while (j >= 1 && x < Segments[j - 1].End) --j;
        while (j < segments - 1 && x >= Segments[j].End) ++j;
        // Groups neighbouring positions in one segment into a single call; xs need not be sorted.
        // Starting at s + 1 guarantees progress even for a NaN, which fails both comparisons. The
        // whole run is scanned before it is written, which is what allows out to be xs.
        int32_t e = s + 1;
        const double lo = j > 0 ? Segments[j - 1].End : -kOpenEnd;
        const double hi = j < segments - 1 ? Segments[j].End : std::numeric_limits<double>::infinity();
        while (e < count && xs[e] >= lo && xs[e] < hi) ++e;
        Segments[j].RenderFloatAt(out + s, xs + s, e - s);
        s = e;
    }
}

}  // namespace veltrane::audio
