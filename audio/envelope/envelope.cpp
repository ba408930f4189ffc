#include "audio/envelope/envelope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "audio/envelope/point_pool.h"
#include "core/base/exception.h"
#include "core/random.h"

namespace veltrane::audio {

namespace {

const PointTypeInfo kPointTypes[kPointTypeCount] = {
    {6, "Fastest, minimal curvature freedom.", "Mode 1"},
    {6, "Fast, average curvature freedom.", "Mode 2"},
    {6, "Very slow, very high curvature freedom.", "Mode 3"},
    {3, "Normal speed, curvature adjustable in both axes.", "Free 1"},
    {6, "Double curved shape.", "Double 1"},
    {6, "Double curved shape with high curvature.", "Double 2"},
    {4, "Fast, no curvature, provides smooth connection between neighbouring segments.", "Smooth 1"},
    {4, "Fast, no curvature, provides smooth connection between neighbouring segments.", "Smooth 2"},
    {2, "Stairs-like image, curvature controls the number of stairs.", "Stairs"},
    {2, "Pulses, curvature controls the number of pulses.", "Pulses"},
    {2, "Saw, curvature controls the number of saw teeth.", "Saw"},
    {2, "Triangles, curvature controls the number of triangles.", "Triangles"},
    {2, "Sines, curvature controls the number of waves.", "Sines"},
};

constexpr int32_t kStackSortPoints = 25600;

bool FixedBoth(const EnvelopePoint& p) { return (p.Flags & (FixedX | FixedY)) == (FixedX | FixedY); }
bool Pinned(const EnvelopePoint& p) { return (p.Flags & (FixedX | Locked)) != 0; }

YString Latin1(const std::string& s) { return YString::FromLatin1(s); }

}  // namespace

const PointTypeInfo& PointTypeInfo::Of(int32_t t) { return kPointTypes[t]; }

void* EnvelopePoint::operator new(std::size_t size) {
    return size == sizeof(EnvelopePoint) ? point_pool::Allocate() : ::operator new(size);
}

void EnvelopePoint::operator delete(void* block, std::size_t size) noexcept {
    if (size == sizeof(EnvelopePoint)) point_pool::Release(block);
    else ::operator delete(block);
}

void EnvelopePoint::CopyStyle(const EnvelopePoint& other) {
    constexpr uint32_t kStyle = LockSides | Proportional | IntegralCurvature;
    Type = other.Type;
    SmoothingType = other.SmoothingType;
    Flags = (Flags & ~kStyle) | (other.Flags & kStyle);
}

YString EnvelopePoint::DescribeShape() const {
    auto percent = [](double v) { return std::to_string(std::lround(v * 100)); };
    switch (Type) {
        case PointMode1:
        case PointMode2:
        case PointMode3:
        case PointDouble1:
        case PointDouble2: return Latin1(percent(Curvature) + "%");
        case PointFree1: return Latin1(percent(CurvatureX) + "% x " + percent(Curvature) + "%");
        case PointStairs:
        case PointPulses:
        case PointSaw:
        case PointTriangles:
        case PointSines: {
            static const char* const kOne[] = {"1 stair", "1 pulse", "1 tooth", "1 triangle", "1 wave"};
            static const char* const kMany[] = {" stairs", " pulses", " teeth", " triangles", " waves"};
            const double r = Curvature * Curvature * 64;
            const long n = Has(IntegralCurvature) ? std::max(static_cast<long>(std::floor(r + 0.5)), 1L)
                                                  : std::lround(std::max(r, 0.5));
            const int k = Type - PointStairs;
            if (n < 2) return YString(kOne[k]);
            return Latin1(std::to_string(n) + kMany[k]);
        }
        default: return YString();
    }
}

// ---- Sorting ----

bool PointGoesBefore(const EnvelopePoint& right, const EnvelopePoint& left) {
    const double d = left.X - right.X;
    if (d > 1e-10) return true;
    if (d < -1e-10) return false;
    return !FixedBoth(left) && FixedBoth(right);
}

void MergeSortPoints(EnvelopePoint** items, EnvelopePoint** scratch, int32_t n) {
    EnvelopePoint** from = items;
    EnvelopePoint** to = scratch;
    for (int32_t w = 1; w < n; w *= 2) {
        for (int32_t s = 0; s < n; s += 2 * w) {
            const int32_t mid = std::min(s + w, n);
            const int32_t end = std::min(s + 2 * w, n);
            int32_t a = s, b = mid, o = s;
            while (a < mid && b < end) to[o++] = PointGoesBefore(*from[b], *from[a]) ? from[b++] : from[a++];
            while (a < mid) to[o++] = from[a++];
            while (b < end) to[o++] = from[b++];
        }
        std::swap(from, to);
    }
    if (from != items) std::memcpy(items, from, sizeof(EnvelopePoint*) * static_cast<size_t>(n));
}

// ---- The envelope ----

YEnvelope::YEnvelope() : ChangeStamp(static_cast<int32_t>(NextRandom32())) {
    InitPointCache();
    for (EnvelopePoint& p : PointCache) p.X = p.Y = 0;
}

YEnvelope::~YEnvelope() { Release(); }

void YEnvelope::Release() {
    Changed.CancelPending();
    Changed.DisconnectAll();  // where the event itself listens
    while (Changed.ListenerCount() > 0) Changed.RemoveListenerAt(Changed.ListenerCount() - 1);
    RepaintRequested.CancelPending();
    while (RepaintRequested.ListenerCount() > 0) RepaintRequested.RemoveListenerAt(RepaintRequested.ListenerCount() - 1);
    DeletePoints();
}

int32_t YEnvelope::CountSelectedPoints() const {
    int32_t n = 0;
    for (const EnvelopePoint* p : Points) n += p->Has(Selected) ? 1 : 0;
    return n;
}

void YEnvelope::SelectAll() {
    for (EnvelopePoint* p : Points) p->Flags |= Selected;
}

void YEnvelope::DeselectAll() {
    for (EnvelopePoint* p : Points) p->Flags &= ~static_cast<uint32_t>(Selected);
}

void YEnvelope::DeleteSelected() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const EnvelopePoint& p = Point(i);
        if (p.Has(Selected) && !p.Has(FixedX) && !p.Has(FixedY)) RemovePointAt(i, false, true);
    }
}

void YEnvelope::BumpStamp() {
    ChangeStamp = ChangeStamp < -1 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(ChangeStamp) + 1u);
}

void YEnvelope::InitPointCache() {
    for (EnvelopePoint& p : PointCache) p = EnvelopePoint();
}

void YEnvelope::DeletePoints() {
    for (EnvelopePoint* p : Points) delete p;
    Points.Clear();
}

YEnvelope& YEnvelope::CopyValues(const YEnvelope& other) {
    if (&other == this) return *this;
    DeletePoints();
    Points.SetCapacity(other.Count());
    for (const EnvelopePoint* p : other.Points) Points.Append(new EnvelopePoint(*p));
    Mode = other.Mode;
    MinX = other.MinX;
    MaxX = other.MaxX;
    MinY = other.MinY;
    MaxY = other.MaxY;
    EnvelopeFillBase = other.EnvelopeFillBase;
    OverrideUnitsX = other.OverrideUnitsX;
    OverrideUnitsY = other.OverrideUnitsY;
    SnapToGridX = other.SnapToGridX;
    SnapToGridY = other.SnapToGridY;
    OptionBits = static_cast<uint8_t>((OptionBits & ~StoreRanges) | (other.OptionBits & StoreRanges));
    Assignable = true;
    std::copy(std::begin(other.PointCache), std::end(other.PointCache), PointCache);
    ChangeStamp = static_cast<int32_t>(NextRandom32());
    return *this;
}

void YEnvelope::ResetToLine(double startY, double endY) {
    DeletePoints();
    BumpStamp();
    auto* a = new EnvelopePoint(MinX, startY, 0);
    a->Flags |= FixedX;
    Points.Append(a);
    auto* b = new EnvelopePoint(MaxX, endY, 0);
    b->Flags |= FixedX;
    Points.Append(b);
    PointCache[0] = *a;
    PointCache[1] = *b;
    BumpStamp();
}

void YEnvelope::ResetToDefaultWave() {
    DeletePoints();
    BumpStamp();
    ResetToLine(0, 0);
    Point(0).Flags |= FixedY;
    Point(1).Flags |= FixedY;
    MinY = -1;
    Points.InsertAt(1, new EnvelopePoint(0.25, 1, 0));
    Points.InsertAt(2, new EnvelopePoint(0.75, -1, 0));
    for (int32_t i = 0; i < std::min(Count(), kCacheSize); ++i) PointCache[i] = Point(i);
    BumpStamp();
}

bool YEnvelope::IsDefaultWave() const {
    static constexpr double kWave[4][2] = {{0, 0}, {0.25, 1}, {0.75, -1}, {1, 0}};
    if (Count() != 4) return false;
    for (int32_t i = 0; i < 4; ++i)
        if (!(std::fabs(Point(i).X - kWave[i][0]) < 1e-10 && std::fabs(Point(i).Y - kWave[i][1]) < 1e-10)) return false;
    return true;
}

namespace {

// True when every point lies more than PointGoesBefore's tolerance to the right of the one before.
// Then no later point goes before any earlier one (a longer span is at least as wide, rounding
// being monotonic), so the stable merge sort would return the order unchanged.
// True when the stable merge sort would return the order unchanged because no later point goes
// before an earlier one: x never falls, and no point fixed in both axes comes within the tolerance
// after one that is not (the one tie PointGoesBefore reorders). Gives up (false) on a NaN or after
// a long run of fixed points within the tolerance.
bool SortKeepsOrder(EnvelopePoint* const* items, int32_t n) {
    for (int32_t i = 1; i < n; ++i) {
        const EnvelopePoint& p = *items[i];
        if (!(p.X >= items[i - 1]->X)) return false;
        if (!FixedBoth(p)) continue;
        // x does not fall, so the points within the tolerance before p are the ones just before it.
        for (int32_t j = i - 1, steps = 0; j >= 0 && !(p.X - items[j]->X > 1e-10); --j) {
            if (!FixedBoth(*items[j]) || ++steps > 64) return false;
        }
    }
    return true;
}

bool Spaced(const EnvelopePoint& left, const EnvelopePoint& right) { return right.X - left.X > 1e-10; }

// One point out of place among points spaced in order (what a drag step that moved one point past
// others leaves): when the others stay spaced in order without it and it lies more than the
// tolerance from its new neighbours, every pair compares strictly by x, so the order the stable
// merge sort would give is the unique sorted one: the point moved to its place. Returns false
// (leaving the items as they were) when the case is any other.
bool MoveOneIntoPlace(EnvelopePoint** items, int32_t n) {
    int32_t first = 1;
    while (first < n && Spaced(*items[first - 1], *items[first])) ++first;
    if (first >= n) return true;
    for (const int32_t k : {first - 1, first}) {
        // The others in order, skipping k.
        bool ordered = true;
        const EnvelopePoint* previous = nullptr;
        for (int32_t i = 0; i < n && ordered; ++i) {
            if (i == k) continue;
            if (previous != nullptr && !Spaced(*previous, *items[i])) ordered = false;
            previous = items[i];
        }
        if (!ordered) continue;
        EnvelopePoint* moved = items[k];
        std::memmove(items + k, items + k + 1, sizeof(EnvelopePoint*) * static_cast<size_t>(n - 1 - k));
        // Its place among the n - 1 others: after every point with a smaller x.
        int32_t at = static_cast<int32_t>(
            std::lower_bound(items, items + n - 1, moved,
                             [](const EnvelopePoint* a, const EnvelopePoint* b) { return a->X < b->X; }) -
            items);
        const bool fits = (at == 0 || Spaced(*items[at - 1], *moved)) && (at == n - 1 || Spaced(*moved, *items[at]));
        if (!fits) at = k;  // back where it was
        std::memmove(items + at + 1, items + at, sizeof(EnvelopePoint*) * static_cast<size_t>(n - 1 - at));
        items[at] = moved;
        if (fits) return true;
    }
    return false;
}

// After the passes x never falls, but the sort counts x within 1e-10 as equal and puts a point
// fixed in both axes first among equal ones: a free point the backward pass stepped 1e-10 before a
// fixed one (a step that in doubles can come out a hair under the tolerance) would go back behind
// it, x falling. Where x truly falls, exact x decides: a stable insertion by x, which moves nothing
// where x is equal or rises, so equal points keep the sort's order.
void KeepExactOrder(EnvelopePoint** items, int32_t n) {
    for (int32_t i = 1; i < n; ++i) {
        EnvelopePoint* p = items[i];
        int32_t j = i;
        for (; j > 0 && p->X < items[j - 1]->X; --j) items[j] = items[j - 1];
        items[j] = p;
    }
}

}  // namespace

void YEnvelope::SortPoints() {
    const int32_t n = Count();
    if (n < 2) return;
    if (SortKeepsOrder(Points.Items(), n)) return;  // what a drag step mostly leaves after normalising
    if (MoveOneIntoPlace(Points.Items(), n)) return;
    if (n < kStackSortPoints) {
        EnvelopePoint* scratch[kStackSortPoints];
        MergeSortPoints(Points.Items(), scratch, n);
    } else {
        std::unique_ptr<EnvelopePoint*[]> scratch(new EnvelopePoint*[static_cast<size_t>(n)]);
        MergeSortPoints(Points.Items(), scratch.get(), n);
    }
}

void YEnvelope::NormalizePoints() {
    const int32_t n = Count();
    const bool cache = (OptionBits & UsePointCache) != 0;
    auto signature = [&] {
        uint64_t s = 0;
        for (const EnvelopePoint* p : Points) {
            uint64_t bits;
            std::memcpy(&bits, &p->X, sizeof bits);
            s = (s - 0x123456789ull) ^ bits;
        }
        return s;
    };
    const uint64_t before = cache ? signature() : 0;
    double t = MinX;
    for (EnvelopePoint* p : Points) {
        p->X = std::max(MinX, std::min(MaxX, p->X));
        p->Y = std::max(MinY, std::min(MaxY, p->Y));
        t = p->X < t ? MaxX + 1 : p->X;
    }
    const bool outOfOrder = t > MaxX;
    if (n >= 2) {
        for (int32_t i = 1; i < n; ++i) {
            EnvelopePoint& p = Point(i);
            const EnvelopePoint& prev = Point(i - 1);
            if (Pinned(p)) continue;
            // The step off a pinned neighbour never leaves the range (a pinned point at an end).
            p.X = std::min(MaxX, std::max(p.X, Pinned(prev) ? prev.X + 1e-10 : prev.X));
        }
        for (int32_t i = n - 2; i >= 0; --i) {
            EnvelopePoint& p = Point(i);
            const EnvelopePoint& next = Point(i + 1);
            if (Pinned(p)) continue;
            p.X = std::max(MinX, std::min(p.X, Pinned(next) ? next.X - 1e-10 : next.X));
        }
        // Free points between pinned ones closer than twice the step have no room for it: the
        // pass above pushed them below the pinned point before. They sit at its x instead, which
        // never passes the pinned point after (pinned points in order).
        for (int32_t i = 1; i < n; ++i) {
            EnvelopePoint& p = Point(i);
            const EnvelopePoint& prev = Point(i - 1);
            if (!Pinned(p) && p.X < prev.X) p.X = prev.X;
        }
    }
    if (outOfOrder) {
        SortPoints();
        KeepExactOrder(Points.Items(), n);
    }
    if (cache && signature() != before) {
        for (int32_t i = 0; i < std::min(n, kCacheSize); ++i) PointCache[i] = Point(i);
    }
}

void YEnvelope::RebuildPointCache() {
    NormalizePoints();
    for (int32_t i = 0; i < std::min(Count(), kCacheSize); ++i) PointCache[i] = Point(i);
    BumpStamp();
}

void YEnvelope::RemovePointAt(int32_t index, bool keep, bool shrink) {
    if (index < 0 || index >= Count()) throw YException(YString(), "Index out of range.", 0);
    if (!keep) delete Points[index];
    Points.ForgetAt(index);
    if (shrink) {
        const int32_t c = Count();
        int32_t wanted = c;
        if (c > 8) {
            wanted = 1;
            while (wanted < c) wanted *= 2;
        } else {
            wanted = 8;
        }
        if (wanted != Points.Capacity()) Points.SetCapacity(wanted);
    }
}

void YEnvelope::RemoveCoincidentPoints() {
    for (int32_t i = 1; i < Count();) {
        if (std::abs(Point(i).X - Point(i - 1).X) < 1e-10 && std::abs(Point(i).Y - Point(i - 1).Y) < 1e-10)
            RemovePointAt(i, false, true);
        else ++i;
    }
}

int32_t YEnvelope::FindSegmentAt(double x) const {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i)
        if (Point(i).X > x) return i - 1;
    return n;
}

}  // namespace veltrane::audio
