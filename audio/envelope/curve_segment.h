#pragma once
// The pieces of an evaluated envelope curve. A CurveSegment is plain bytes: a pointer to its
// shape's constant table of seven operations, the exclusive upper end of its x interval and the
// shape's parameter block (the segment kernels' blocks, kernels/segment_blocks.h), so a curve may
// move its records with memmove. The four bulk operations run the shape's vectorised kernels.

#include <cstdint>
#include <type_traits>

#include "kernels/segment_blocks.h"

namespace veltrane::audio {

struct CurveSegment;

/// A point of the plane, for set-up.
struct CurvePoint {
    double x, y;
};

/// The operations of a shape (the constant table a segment points to).
struct SegmentOps {
    double (*ValueAt)(const CurveSegment&, double x);
    void (*RenderFloat)(const CurveSegment&, float* out, double start, double step, int32_t count);
    void (*RenderDouble)(const CurveSegment&, double* out, double start, double step, int32_t count);
    void (*RenderFloatAt)(const CurveSegment&, float* out, const float* xs, int32_t count);
    void (*RenderDoubleAt)(const CurveSegment&, double* out, const double* xs, int32_t count);
    double (*SlopeLeft)(const CurveSegment&, double x);
    double (*SlopeRight)(const CurveSegment&, double x);
};

constexpr double kOpenEnd = 1.7e308;

struct CurveSegment {
    const SegmentOps* Shape = nullptr;
    double End = kOpenEnd;
    alignas(8) unsigned char Params[13 * sizeof(double)] = {};

    double ValueAt(double x) const { return Shape->ValueAt(*this, x); }
    /// out[i] = value at start + i step (every position start when |step| < 1e-10). The bell adds.
    void RenderFloat(float* out, double start, double step, int32_t count) const {
        Shape->RenderFloat(*this, out, start, step, count);
    }
    void RenderDouble(double* out, double start, double step, int32_t count) const {
        Shape->RenderDouble(*this, out, start, step, count);
    }
    /// out[i] = value at xs[i]; out may be xs. The bell adds.
    void RenderFloatAt(float* out, const float* xs, int32_t count) const { Shape->RenderFloatAt(*this, out, xs, count); }
    void RenderDoubleAt(double* out, const double* xs, int32_t count) const {
        Shape->RenderDoubleAt(*this, out, xs, count);
    }
    double SlopeLeft(double x) const { return Shape->SlopeLeft(*this, x); }
    double SlopeRight(double x) const { return Shape->SlopeRight(*this, x); }

    template <class Block>
    Block& As() {
        static_assert(sizeof(Block) <= sizeof(Params));
        return *reinterpret_cast<Block*>(Params);
    }
    template <class Block>
    const Block& As() const {
        return *reinterpret_cast<const Block*>(Params);
    }
};
static_assert(std::is_trivially_copyable_v<CurveSegment>);

// The shapes. Each fills a segment in place: Shape, End and parameters (End = x1 unless said).

struct ConstantSegment {
    static void Setup(CurveSegment& s, double v, double end);
};
struct LineSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1);
};
/// Bells mode: adds A exp(-((x - x_i) s)^2); End 0.
struct BellSegment {
    static void Setup(CurveSegment& s, CurvePoint point, double firstY, double smoothX1, double minX, double maxX);
};
struct QuadraticSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c);
};
struct QuarticSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c);
    /// Turns the normalised g4..g0 already in the C4..C0 slots into the segment from p0 to p1;
    /// rewrites the points to local x (p0.x 0, p1.x dx). Parameters only.
    static void SetNormalised(CurveSegment& s, CurvePoint& p0, CurvePoint& p1);
};
struct PowerSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c);
};
struct BezierSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double cx, double c);
    /// Parameters only (the caller sets Shape and End through Setup or MakeBezier).
    static void SetControl(CurveSegment& s, CurvePoint p0, CurvePoint q, CurvePoint p1);
    static const SegmentOps& Ops();
};
struct DoubleQuarticSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c);
};
struct DoublePowerSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c);
};
struct CubicSegment {
    /// Parameters only: the cubic through a with slope sa and through b with slope sb.
    static void SetHermite(CurveSegment& s, CurvePoint a, double sa, CurvePoint b, double sb);
    static const SegmentOps& Ops();
};
/// The repeating shapes; n the repetitions (RepeatCount). Stairs with n <= 1 become a constant.
struct StairsSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n);
};
struct PulsesSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n, double c);
};
struct SawSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n, double c);
};
struct TrianglesSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n, double c);
};
struct SinesSegment {
    static void Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n, double c);
};

/// The repetitions of the repeating types from the start point's curvature.
double RepeatCount(double c, bool integral);

}  // namespace veltrane::audio
