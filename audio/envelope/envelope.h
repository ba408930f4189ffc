#pragma once
// The breakpoint envelope: control points with the segment description that starts at each, the
// x and y ranges, the mode, the change stamp and the cached copy of the first 32 points.
//
// An envelope has no lock of its own. An owner that shares it between threads installs `Lock`:
// readers (evaluation, saving) take it shared, writers (loading, editing) exclusively. Apart from
// Exchange and Evaluate no operation takes the lock or raises `Changed`; editors hold the lock
// while they change points, then raise the stamp and the event after releasing it.

#include <cstddef>
#include <cstdint>

#include "audio/envelope/small_arrays.h"
#include "core/events/event.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {
class YLock;
}
namespace veltrane::inline xml {
class YXmlExchange;
}

namespace veltrane::audio {

class EnvelopeCurve;

/// Bits of EnvelopePoint::Flags (only the low byte is used).
enum EnvelopePointFlags : uint32_t {
    FixedX = 0x01,
    FixedY = 0x02,
    LockSides = 0x04,
    Proportional = 0x08,
    Selected = 0x10,
    Locked = 0x40,
    IntegralCurvature = 0x80,
};
constexpr uint32_t kNewPointFlags = LockSides | Proportional | IntegralCurvature;  // 0x8C

enum EnvelopePointType : int32_t {
    PointMode1,
    PointMode2,
    PointMode3,
    PointFree1,
    PointDouble1,
    PointDouble2,
    PointSmooth1,
    PointSmooth2,
    PointStairs,
    PointPulses,
    PointSaw,
    PointTriangles,
    PointSines,
};
constexpr int32_t kPointTypeCount = 13;

enum EnvelopeMode : int32_t { ModeNormal = 0, ModeDrawing = 1, ModeBells = 2 };

/// One row of the point-type table.
struct PointTypeInfo {
    enum : uint32_t { UsesCurvatureX = 1, UsesCurvature = 2, RelativeCurvature = 4 };
    uint32_t flags;
    const char* description;
    const char* name;  // the XML value
    /// The row of type t; t must lie in 0..12.
    static const PointTypeInfo& Of(int32_t t);
};

/// One control point; the segment description applies to the segment that starts here.
struct EnvelopePoint {
    double X = 0;
    double Y = 0;
    uint32_t Flags = kNewPointFlags;
    double CurvatureX = 0;
    double Curvature = 0;
    double SmoothX1 = 0;
    double SmoothX2 = 0;
    int32_t Type = PointMode2;
    int32_t SmoothingType = 0;

    EnvelopePoint() = default;
    EnvelopePoint(double x, double y, double curvature) : X(x), Y(y), Curvature(curvature) {}

    /// Single points come from the point pool (point_pool.h), not one heap record each; arrays
    /// of points use the ordinary heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    bool Has(uint32_t flag) const { return (Flags & flag) != 0; }
    /// Takes Type, SmoothingType and the LockSides, Proportional and IntegralCurvature flags.
    void CopyStyle(const EnvelopePoint& other);
    /// The short text the graph shows for the segment's shape parameter ("16 stairs", "13% x -50%").
    YString DescribeShape() const;
    /// Saves or loads the point's keys (see envelope_xml.cpp).
    void Exchange(YXmlExchange& exchange);
};

class YEnvelope {
public:
    static constexpr int32_t kCacheSize = 32;
    enum Options : uint8_t { UsePointCache = 0x01, StoreRanges = 0x04 };

    YEnvelope();
    ~YEnvelope();
    YEnvelope(const YEnvelope&) = delete;
    YEnvelope& operator=(const YEnvelope&) = delete;

    SmallArray8<EnvelopePoint> Points;  // owned records, in x order
    int32_t Mode = ModeNormal;
    double MinX = 0, MaxX = 1, MinY = 0, MaxY = 1;
    double EnvelopeFillBase = 0;
    int32_t ChangeStamp = 0;
    YLock* Lock = nullptr;      // borrowed; null: not locked
    YEvent32 Changed;           // record {0, sender, 0 (value), point index or -1 (value2)}
    YEvent24 RepaintRequested;  // graph editors showing the envelope repaint on it
    EnvelopePoint PointCache[kCacheSize];
    int32_t OverrideUnitsX = 0, OverrideUnitsY = 0;
    bool SnapToGridX = false, SnapToGridY = false;
    bool Assignable = true;
    uint8_t OptionBits = 0;

    int32_t Count() const { return Points.Count(); }
    EnvelopePoint& Point(int32_t i) { return *Points[i]; }
    const EnvelopePoint& Point(int32_t i) const { return *Points[i]; }
    /// Appends a point the envelope takes over.
    void AppendPoint(EnvelopePoint* point) { Points.Append(point); }

    /// Stamp arithmetic: below -1 becomes 0, else +1 with 32-bit wrap-around.
    void BumpStamp();
    void InitPointCache();
    void DeletePoints();
    YEnvelope& CopyValues(const YEnvelope& other);
    /// Replaces the points by (MinX, startY) and (MaxX, endY), both FixedX; raises the stamp.
    void ResetToLine(double startY, double endY);
    /// The signal generator's default wave: (MinX, 0) and (MaxX, 0) fixed in both axes, with
    /// (0.25, 1) and (0.75, -1) between; MinY becomes -1. Raises the stamp.
    void ResetToDefaultWave();
    /// True when the envelope has exactly the default wave's four points (x and y within 1e-10).
    bool IsDefaultWave() const;
    void SortAfterEdit() { SortPoints(); }
    void SortPoints();
    void NormalizePoints();
    void RebuildPointCache();
    /// Throws YException "Index out of range." outside 0..count-1. With keep the caller owns the
    /// point afterwards.
    void RemovePointAt(int32_t index, bool keep, bool shrink);
    void RemoveCoincidentPoints();
    int32_t FindSegmentAt(double x) const;

    // Selection (no lock, no stamp, no event: the editing code does that around them).
    int32_t CountSelectedPoints() const;
    void SelectAll();
    void DeselectAll();
    /// Removes every selected point that is fixed in neither axis.
    void DeleteSelected();
    /// The teardown: disconnects and clears Changed, deletes the points and frees the array.
    void Release();

    /// Saves or loads; takes Lock (shared to save, exclusively to load). A save replaces the keys
    /// and "Point" children it owns; a load replaces the content it reads and raises the stamp
    /// (normalize: normalise and refresh the cache first). Changed is not raised.
    void Exchange(YXmlExchange& exchange, bool normalize);
    /// The points as child elements named `name`: a save writes one per point (with clear, the
    /// existing ones go first); a load (clear: after deleting the points) appends one per child.
    void ExchangePoints(YXmlExchange& exchange, const YString& name, bool clear);
    /// Rebuilds curve when the stamp or the envelope changed (or force); true when it rebuilt.
    /// Takes Lock shared. Throws "Invalid control point type." for a type outside 0..12.
    bool Evaluate(EnvelopeCurve& curve, bool raw, bool force) const;
};

/// Stable merge sort of point records by x (within 1e-10 equal; points fixed in both axes first).
/// `scratch` holds count records.
void MergeSortPoints(EnvelopePoint** items, EnvelopePoint** scratch, int32_t count);
/// Compares by the same rule: true when b must go before a.
bool PointGoesBefore(const EnvelopePoint& right, const EnvelopePoint& left);

}  // namespace veltrane::audio
