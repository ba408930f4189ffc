#pragma once
// The evaluated form of an envelope: segments valid up to their End, built by YEnvelope::Evaluate
// and rebuilt only when the envelope's ChangeStamp (or the envelope) changed. A curve belongs to
// one thread at a time: even ValueAt moves its cursor.

#include <cstdint>

#include "audio/envelope/curve_segment.h"
#include "audio/envelope/envelope.h"
#include "core/base/inline_array.h"

namespace veltrane::audio {

/// A segment of point type 6 or 7 waiting for its cubic: the point before the start point, the
/// start and end points and the point after the end point.
struct SplineRequest {
    int32_t SegmentIndex;
    int32_t Type;
    CurvePoint Before, Start, End, After;
};

class EnvelopeCurve {
public:
    /// An empty curve that has seen no envelope (BuiltStamp startStamp).
    explicit EnvelopeCurve(int32_t startStamp = -1) : BuiltStamp(startStamp) {}
    /// Builds from envelope (raw false, force false).
    explicit EnvelopeCurve(const YEnvelope& envelope);
    EnvelopeCurve(const EnvelopeCurve&) = delete;
    EnvelopeCurve& operator=(const EnvelopeCurve&) = delete;

    YInlineArray<EnvelopePoint, 8, 32> Points;
    YInlineArray<SplineRequest, 8, 32> SplineRequests;
    YInlineArray<CurveSegment, 8, 32> Segments;
    int32_t Mode = ModeNormal;
    int32_t BuiltStamp = -1;
    const YEnvelope* BuiltFrom = nullptr;  // only compared
    double CursorX = 0;                    // Bells mode: the line's intercept
    double LineSlope = 0;
    int32_t CursorIndex = 0;
    double MinX = 0, MaxX = 1;

    /// Releases the three arrays.
    void Clear();
    double ValueAt(double x);
    /// As ValueAt, searching only forward from CursorIndex.
    double ValueAtForward(double x);
    void Render(float* out, double start, double step, int32_t count);
    void RenderDouble(double* out, double start, double step, int32_t count);
    /// out[i] = value at xs[i]; out may be xs. Leaves the cursor alone.
    void MapValues(float* out, const float* xs, int32_t count);
    /// The smoothing limits (L, R) of point i of Points.
    void GetSmoothingLimits(int32_t i, double& left, double& right) const;
    /// Stable sort of Points by x, fixed-in-both-axes points first among equal x.
    void SortPoints();

private:
    friend class YEnvelope;
    bool Build(const YEnvelope& envelope, bool raw);
    void BuildPairs();
    /// Sets up segments first..last (segment j joins points j - 1 and j), queueing the cubics.
    void SetupPairs(int32_t first, int32_t last);
    void ResolveSplines();
    /// Whether segment j waits for a cubic.
    bool IsSplineRequest(int32_t j) const;
    /// Redoes only the segments that the points changed since the last build reach; false where
    /// a full build is needed.
    bool RebuildChanged(const YEnvelope& envelope);
    void Smooth();
    template <class T>
    void RenderRuns(T* out, double start, double step, int32_t count);
    int32_t FindForward(int32_t i, double x) const;

    bool plainPairs_ = false;  // Segments are exactly the n + 1 pair segments of Points
};

}  // namespace veltrane::audio
