/*
 * Evaluates the pieces of a curve, each through a table of functions for its shape. A Setup call
 * uses Begin to store the table and the end, then fills the parameter block in the segment's own
 * storage. Point values, ramps, mapped positions and slopes later read that storage back as the
 * same block type, so table and block must always be changed together. SetNormalised, SetControl
 * and SetHermite write the block alone and leave the table and the end to their caller.
 */
#include "audio/envelope/curve_segment.h"

#include <algorithm>
#include <cmath>

#include "kernels/kernels.h"

namespace veltrane::audio {

namespace k = veltrane::kernels;

namespace {

constexpr double kCurvePi = 3.141592653589793;

// A step smaller than 1e-10 in either direction becomes exactly 0, so the ramp gets a fixed
// position instead of a tiny drift.
double EffectiveStep(double step) { return std::abs(step) < 1e-10 ? 0.0 : step; }

// The table of a shape S: S::Block, S::Value, S::Ramp and S::Map (float and double), and either
// S::Slope (analytic) or numeric difference quotients.
template <class S>
struct SegmentOpsTable {
    using B = typename S::Block;
    // Reads the segment's storage as this shape's block. That holds only while the block written
    // last belongs to the same shape as the table in use.
    static const B& Of(const CurveSegment& s) { return s.As<B>(); }
    static double ValueAt(const CurveSegment& s, double x) { return S::Value(Of(s), x); }
    static void RenderFloat(const CurveSegment& s, float* out, double start, double step, int32_t n) {
        // A count of zero or less returns here, so the shape functions get positive counts from
        // this table. The three renderers below keep the same rule.
        if (n > 0) S::Ramp(Of(s), out, start, EffectiveStep(step), n);
    }
    static void RenderDouble(const CurveSegment& s, double* out, double start, double step, int32_t n) {
        if (n > 0) S::Ramp(Of(s), out, start, EffectiveStep(step), n);
    }
    static void RenderFloatAt(const CurveSegment& s, float* out, const float* xs, int32_t n) {
        if (n > 0) S::Map(Of(s), out, xs, n);
    }
    static void RenderDoubleAt(const CurveSegment& s, double* out, const double* xs, int32_t n) {
        if (n > 0) S::Map(Of(s), out, xs, n);
    }
    static double SlopeLeft(const CurveSegment& s, double x) {
        // Analytic shapes give the same slope on both sides. The others take a difference over
        // 1e-10 to the left here and to the right in SlopeRight, which matters at a corner: at the
        // top of a triangle with Rate 1 and Height 1 the left slope is about 2 and the right slope
        // about -2.
        if constexpr (S::kAnalytic) return S::Slope(Of(s), x);
        else return (S::Value(Of(s), x) - S::Value(Of(s), x - 1e-10)) * 1e10;
    }
    static double SlopeRight(const CurveSegment& s, double x) {
        if constexpr (S::kAnalytic) return S::Slope(Of(s), x);
        else return (S::Value(Of(s), x + 1e-10) - S::Value(Of(s), x)) * 1e10;
    }
    static constexpr SegmentOps kOps = {ValueAt,        RenderFloat, RenderDouble, RenderFloatAt,
                                        RenderDoubleAt, SlopeLeft,   SlopeRight};
};

// Defines the float and double overloads of Ramp and Map by pasting Name into the kernel names, so
// the table's calls pick the precision from the pointer type. The shape must declare Block first,
// and that block must offer Params().
#define SEGMENT_KERNELS(Name)                                                     \
    static void Ramp(const Block& b, float* o, double s, double st, int32_t n) {  \
        k::Segment##Name##RampFloat(b.Params(), o, s, st, n);                     \
    }                                                                             \
    static void Ramp(const Block& b, double* o, double s, double st, int32_t n) { \
        k::Segment##Name##RampDouble(b.Params(), o, s, st, n);                    \
    }                                                                             \
    static void Map(const Block& b, float* o, const float* x, int32_t n) {        \
        k::Segment##Name##MapFloat(b.Params(), o, x, n);                          \
    }                                                                             \
    static void Map(const Block& b, double* o, const double* x, int32_t n) {      \
        k::Segment##Name##MapDouble(b.Params(), o, x, n);                         \
    }

struct ConstantBlock {
    double Value;
};
struct ConstantShape {
    using Block = ConstantBlock;
    static constexpr bool kAnalytic = true;
    static double Value(const Block& b, double) { return b.Value; }
    static double Slope(const Block&, double) { return 0; }
    template <class T>
    static void Ramp(const Block& b, T* o, double, double, int32_t n) {
        // Start and step play no part, since a constant has the same value at every position.
        std::fill_n(o, n, static_cast<T>(b.Value));
    }
    template <class T>
    static void Map(const Block& b, T* o, const T*, int32_t n) {
        std::fill_n(o, n, static_cast<T>(b.Value));
    }
};

struct LineShape {
    using Block = k::SegmentLinearBlock;
    static constexpr bool kAnalytic = true;
    static double Value(const Block& b, double x) { return b.Slope * x + b.Intercept; }
    static double Slope(const Block& b, double) { return b.Slope; }
    SEGMENT_KERNELS(Linear)
};

struct BellShape {
    using Block = k::SegmentGaussianBlock;
    static constexpr bool kAnalytic = false;
    static double Value(const Block& b, double x) {
        // Width multiplies the distance from the centre, so a larger value makes a narrower bell.
        // At u = 1 the value has dropped to Height / e, about 0.368 of the peak.
        const double u = (x + b.NegCenter) * b.Width;
        return b.Height * std::exp(-u * u);
    }
    SEGMENT_KERNELS(Gaussian)
};

struct QuadraticShape {
    using Block = k::SegmentQuadraticBlock;
    static constexpr bool kAnalytic = true;
    static double Value(const Block& b, double x) { return (b.C2 * x + b.C1) * x + b.C0; }
    static double Slope(const Block& b, double x) { return 2 * b.C2 * x + b.C1; }
    SEGMENT_KERNELS(Quadratic)
};

double QuarticValue(const k::SegmentQuarticBlock& b, double x) {
    // The polynomial runs in the distance from the segment's start, as Offset is minus the start
    // x. Because u moves one for one with x, Slope can differentiate by u with no extra factor.
    const double u = x + b.Offset;
    return (((b.C4 * u + b.C3) * u + b.C2) * u + b.C1) * u + b.C0;
}

struct QuarticShape {
    using Block = k::SegmentQuarticBlock;
    static constexpr bool kAnalytic = true;
    static double Value(const Block& b, double x) { return QuarticValue(b, x); }
    static double Slope(const Block& b, double x) {
        const double u = x + b.Offset;
        return ((4 * b.C4 * u + 3 * b.C3) * u + 2 * b.C2) * u + b.C1;
    }
    SEGMENT_KERNELS(Quartic)
};

double PowerValue(const k::SegmentPowerBlock& b, double x) {
    // Both clamps keep pow from getting a negative base, which yields NaN for a fractional
    // exponent. With exponents 2 and 0.5, t = 0.6 gives 1 - sqrt(0.64) = 0.2, so the value is Base
    // + 0.2 * Height. With positive exponents, positions before the start stay at Base and those
    // past t = 1 at Base + Height.
    const double t = std::max((x + b.Offset) * b.Scale, 0.0);
    return b.Base + b.Height * (1 - std::pow(std::max(0.0, 1 - std::pow(t, b.Exponent1)), b.Exponent2));
}

struct PowerShape {
    using Block = k::SegmentPowerBlock;
    static constexpr bool kAnalytic = false;
    static double Value(const Block& b, double x) { return PowerValue(b, x); }
    SEGMENT_KERNELS(Power)
};

struct BezierShape {
    using Block = k::SegmentBezierBlock;
    static constexpr bool kAnalytic = false;
    static double Value(const Block& b, double x) {
        // The coefficients mean different things in the two cases. In the plain case they are a
        // polynomial in x. Otherwise x is first solved for the curve parameter s with the
        // quadratic formula, and the polynomial in s gives y. A root argument that isn't positive
        // counts as 0.
        if (b.PlainQuadratic) return (b.C2 * x + b.C1) * x + b.C0;
        const double arg = b.RootSlope * x + b.RootBias;
        const double s = b.TOffset + b.RootScale * (arg > 0 ? std::sqrt(arg) : 0.0);
        return (b.C2 * s + b.C1) * s + b.C0;
    }
    template <class T>
    static void Ramp(const Block& b, T* o, double s, double st, int32_t n) {
        // The cast relies on the Bezier block starting with C2, C1 and C0 laid out as in the
        // quadratic block, so the two structures must be changed together. Map does the same.
        if (b.PlainQuadratic) QuadraticShape::Ramp(reinterpret_cast<const QuadraticShape::Block&>(b), o, s, st, n);
        else BezierKernels::Ramp(b, o, s, st, n);
    }
    template <class T>
    static void Map(const Block& b, T* o, const T* x, int32_t n) {
        if (b.PlainQuadratic) QuadraticShape::Map(reinterpret_cast<const QuadraticShape::Block&>(b), o, x, n);
        else BezierKernels::Map(b, o, x, n);
    }
    // The kernel overloads sit in a nested struct because, placed directly in BezierShape, they
    // would win overload resolution against the templates above and bypass the PlainQuadratic
    // test.
    struct BezierKernels {
        SEGMENT_KERNELS(Bezier)
    };
};

// The two-part shapes: the first part below SplitX, the second from there on.
#define PAIR_SHAPE(Shape, Name, PartValue)                                                                        \
    struct Shape {                                                                                                \
        using Block = k::Segment##Name##PairBlock;                                                                \
        static constexpr bool kAnalytic = false;                                                                  \
        static double Value(const Block& b, double x) { return PartValue(x < b.SplitX ? b.First : b.Second, x); } \
        template <class T>                                                                                        \
        static void Ramp(const Block& b, T* o, double s, double st, int32_t n) {                                  \
            k::Ramp##Name##Pair(b, o, s, st, n);                                                                  \
        }                                                                                                         \
        static void Map(const Block& b, float* o, const float* x, int32_t n) {                                    \
            k::Segment##Name##PairMapFloat(b.Params(), o, x, n);                                                  \
        }                                                                                                         \
        static void Map(const Block& b, double* o, const double* x, int32_t n) {                                  \
            k::Segment##Name##PairMapDouble(b.Params(), o, x, n);                                                 \
        }                                                                                                         \
    };

// Slopes of the pair shapes are numeric. At the split the left quotient reaches back into the
// first part and the right one stays in the second, so a corner there shows as two different
// slopes.
PAIR_SHAPE(QuarticPairShape, Quartic, QuarticValue)
PAIR_SHAPE(PowerPairShape, Power, PowerValue)
#undef PAIR_SHAPE

struct CubicShape {
    using Block = k::SegmentCubicBlock;
    static constexpr bool kAnalytic = true;
    // Unlike the quartic, this polynomial takes the absolute x, with no offset; SetHermite does
    // the shift when it computes the coefficients.
    static double Value(const Block& b, double x) { return ((b.C3 * x + b.C2) * x + b.C1) * x + b.C0; }
    static double Slope(const Block& b, double x) { return (3 * b.C3 * x + 2 * b.C2) * x + b.C1; }
    SEGMENT_KERNELS(Cubic)
};

struct StairsShape {
    using Block = k::SegmentStairsBlock;
    static constexpr bool kAnalytic = true;
    static double Value(const Block& b, double x) {
        // With 4 steps per unit of x, a distance of 0.6 gives trunc(2.4) = 2, so the value is two
        // step heights above StartY. Slope is 0 even at the jumps.
        return b.StartY + std::trunc((x - b.StartX) * b.StepsPerX) * b.StepHeight;
    }
    static double Slope(const Block&, double) { return 0; }
    SEGMENT_KERNELS(Stairs)
};

struct PulseShape {
    using Block = k::SegmentPulseBlock;
    static constexpr bool kAnalytic = true;
    static double Value(const Block& b, double x) {
        // Counts whole half periods since StartX: even ones give LevelA and odd ones LevelB. With
        // 4 half periods per unit, a distance of 0.3 is in number 1 and gives LevelB, while 0.6 is
        // in number 2 and gives LevelA.
        const double h = std::trunc((x - b.StartX) * b.HalfPeriodsPerX);
        return std::fmod(h, 2.0) == 0 ? b.LevelA : b.LevelB;
    }
    static double Slope(const Block&, double) { return 0; }
    SEGMENT_KERNELS(Pulse)
};

struct ToothShape {
    using Block = k::SegmentToothBlock;
    static constexpr bool kAnalytic = false;
    static double Value(const Block& b, double x) {
        // The fraction of u is the position within the tooth: u = 2.25 gives Base + 0.25 * Height.
        // At a whole u the value is back at Base, so a segment that ends on a whole tooth
        // evaluates to Base at its exact end.
        const double u = (x - b.StartX) * b.TeethPerX;
        return b.Base + (u - std::floor(u)) * b.Height;
    }
    SEGMENT_KERNELS(Tooth)
};

struct TriangleShape {
    using Block = k::SegmentTriangleBlock;
    static constexpr bool kAnalytic = false;
    static double Value(const Block& b, double x) {
        const double u = (x - b.StartX) * b.Rate;
        // The fraction of u runs from Base at 0 to Base + Height at 0.5 and back; 0.25 and 0.75
        // both give half the height.
        return b.Base + (1 - std::abs(2 * (u - std::floor(u)) - 1)) * b.Height;
    }
    SEGMENT_KERNELS(Triangle)
};

struct WaveShape {
    using Block = k::SegmentWaveBlock;
    static constexpr bool kAnalytic = false;
    static double Value(const Block& b, double x) {
        // The quarter-turn shift makes the wave start at sin(-pi / 2) = -1, which is Mid -
        // HalfAmplitude at StartX.
        return b.Mid + b.HalfAmplitude * std::sin((x - b.StartX) * b.Rate - kCurvePi / 2);
    }
    SEGMENT_KERNELS(Wave)
};

// Selects the shape's table and returns its block for the caller to fill. The block still holds
// whatever was stored before, so the caller has to write all of it before the segment is
// evaluated.
template <class S>
typename S::Block& Begin(CurveSegment& s, double end) {
    s.Shape = &SegmentOpsTable<S>::kOps;
    s.End = end;
    return s.As<typename S::Block>();
}

// Builds a unit curve with g(0) = 0 and g(1) = 1, then scales it to the two points. Positive c
// bends it towards t^4 and c = 0 is a straight line. Negative c is the same bend turned about the
// centre: at t = 0.5, c = 1 gives 0.0625 and c = -1 gives 0.9375.
k::SegmentQuarticBlock QuarticPart(CurvePoint p0, CurvePoint p1, double c) {
    double g4 = c, g3 = 0, g2 = 0, g1 = 1 - c;
    if (c <= 0) {
        g3 = -4 * c;
        g2 = 6 * c;
        g1 = 1 - 3 * c;
    }
    // The lower limit on h keeps the divisions finite when both points share the same x. Dividing
    // a coefficient by the matching power of h turns t into a distance in x.
    const double h = std::max(p1.x - p0.x, 1e-5), dy = p1.y - p0.y;
    return {-p0.x, g4 * dy / (h * h * h * h), g3 * dy / (h * h * h), g2 * dy / (h * h), g1 * dy / h, p0.y};
}

}  // namespace

// Maps c to a number of repeats by its square, so the sign has no effect: 0.5 gives 16 and 1 gives
// 64. Small values meet the lower limit, so c = 0 gives 1 when integral and 0.5 otherwise.
double RepeatCount(double c, bool integral) {
    const double z = 64 * c * c;
    return integral ? std::max(std::floor(z + 0.5), 1.0) : std::max(z, 0.5);
}

void ConstantSegment::Setup(CurveSegment& s, double v, double end) { Begin<ConstantShape>(s, end).Value = v; }

void LineSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1) {
    Begin<LineShape>(s, p1.x) = k::MakeLinearSegment(p0.x, p0.y, p1.x, p1.y);
}

void BellSegment::Setup(CurveSegment& s, CurvePoint point, double firstY, double smoothX1, double minX, double maxX) {
    // No end position is passed in for this shape, so End is stored as 0.
    Begin<BellShape>(s, 0) = k::MakeGaussianSegment(point.x, point.y, firstY, smoothX1, minX, maxX);
}

void QuadraticSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c) {
    Begin<QuadraticShape>(s, p1.x) = k::MakeQuadraticSegment(p0.x, p0.y, p1.x, p1.y, c);
}

void QuarticSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c) {
    Begin<QuarticShape>(s, p1.x) = QuarticPart(p0, p1, c);
}

void QuarticSegment::SetNormalised(CurveSegment& s, CurvePoint& p0, CurvePoint& p1) {
    auto& b = s.As<k::SegmentQuarticBlock>();
    const double h = std::max(p1.x - p0.x, 1e-5), dy = p1.y - p0.y;
    b.Offset = -p0.x;
    b.C4 *= dy / (h * h * h * h);
    b.C3 *= dy / (h * h * h);
    b.C2 *= dy / (h * h);
    b.C1 *= dy / h;
    b.C0 = b.C0 * dy + p0.y;
    // The caller's points are moved so that the first has x = 0. The width must be taken before
    // p0.x is cleared, and Offset above has already used the old start.
    p1.x -= p0.x;
    p0.x = 0;
}

void PowerSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c) {
    Begin<PowerShape>(s, p1.x) = k::MakePowerSegment(p0.x, p0.y, p1.x, p1.y, c);
}

void BezierSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double cx, double c) {
    Begin<BezierShape>(s, p1.x);
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    // Maps cx and c from -1..1 onto the box between the points, so 0 and 0 put the control point
    // in the middle and give a straight line. A cx in that range keeps the control x between the
    // ends, which the choice of a single root in Value depends on.
    SetControl(s, p0, {p0.x + (cx + 1) / 2 * dx, p0.y + (c + 1) / 2 * dy}, p1);
}

void BezierSegment::SetControl(CurveSegment& s, CurvePoint p0, CurvePoint q, CurvePoint p1) {
    auto& b = s.As<k::SegmentBezierBlock>();
    b = {};
    const double ay = p0.y - 2 * q.y + p1.y, by = 2 * (q.y - p0.y);
    const double ax = p0.x - 2 * q.x + p1.x;
    // With the control x halfway between the ends, x is linear in the parameter and the root form
    // would divide by zero. The parameter is then (x - p0.x) * r, and multiplying that out gives a
    // plain polynomial in x.
    if (std::abs(ax) < 1e-10) {
        const double r = 1 / (p1.x - p0.x);
        const double a = ay * r * r;
        b.C2 = a;
        b.C1 = by * r - 2 * a * p0.x;
        b.C0 = p0.y + a * p0.x * p0.x - by * r * p0.x;
        b.PlainQuadratic = 1;
        return;
    }
    b.C2 = ay;
    b.C1 = by;
    b.C0 = p0.y;
    b.PlainQuadratic = 0;
    // These are the parts of the quadratic formula for x(s) = x. For x values 0, 0.25 and 1, ax is
    // 0.5, TOffset -0.5, RootBias 0.0625 and RootScale 2; x = 1 then gives -0.5 + 2 * sqrt(0.5625)
    // = 1, the end of the curve.
    b.TOffset = (p0.x - q.x) / ax;
    b.RootBias = q.x * q.x - p0.x * p1.x;
    b.RootSlope = ax;
    b.RootScale = 1 / ax;
}

// Gives callers that fill the block through SetControl the table that goes with it.
const SegmentOps& BezierSegment::Ops() { return SegmentOpsTable<BezierShape>::kOps; }

void DoubleQuarticSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c) {
    const CurvePoint m{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    // The second half gets -c, which turns the bend around and makes an S shape symmetric about
    // the midpoint. From (0, 0) to (1, 1) with c = 1, x = 0.25 gives 0.03125 and x = 0.75 gives
    // 0.96875. The slopes of both halves agree where they meet.
    Begin<QuarticPairShape>(s, p1.x) = {QuarticPart(p0, m, c), QuarticPart(m, p1, -c), m.x};
}

void DoublePowerSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double c) {
    Begin<PowerPairShape>(s, p1.x) = k::MakePowerPairSegment(p0.x, p0.y, p1.x, p1.y, c);
}

void CubicSegment::SetHermite(CurveSegment& s, CurvePoint a, double sa, CurvePoint b, double sb) {
    const double h = b.x - a.x;
    // C and D are the square and cubic coefficients in the distance from a, chosen to meet b.y and
    // the slope sb at b. The block below multiplies them out into powers of x. From (1, 0) to (2,
    // 1) with both slopes 0, C = 3 and D = -2 become -2, 9, -12 and 5, which give 0 at x = 1 and 1
    // at x = 2.
    const double C = (3 * (b.y - a.y) - (2 * sa + sb) * h) / (h * h);
    const double D = (b.y - a.y - C * h * h - sa * h) / (h * h * h);
    s.As<k::SegmentCubicBlock>() = {D, C - 3 * D * a.x, 3 * D * a.x * a.x - 2 * C * a.x + sa,
                                    C * a.x * a.x + a.y - sa * a.x - D * a.x * a.x * a.x};
}

const SegmentOps& CubicSegment::Ops() { return SegmentOpsTable<CubicShape>::kOps; }

void StairsSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n) {
    // One step or fewer becomes a constant at the start height, so the segment carries the
    // constant table and p1.y has no effect.
    if (n <= 1) {
        ConstantSegment::Setup(s, p0.y, p1.x);
        return;
    }
    Begin<StairsShape>(s, p1.x) = k::MakeStairsSegment(p0.x, p0.y, p1.x, p1.y, n);
}

// This setup and the three below have no constant fallback like that of the stairs, so a count
// under 1, such as the 0.5 RepeatCount can return, goes on to the shape's block maker.
void PulsesSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n, double c) {
    Begin<PulseShape>(s, p1.x) = k::MakePulseSegment(p0.x, p0.y, p1.x, p1.y, n, c);
}

void SawSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n, double c) {
    Begin<ToothShape>(s, p1.x) = k::MakeToothSegment(p0.x, p0.y, p1.x, p1.y, n, c);
}

void TrianglesSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n, double c) {
    Begin<TriangleShape>(s, p1.x) = k::MakeTriangleSegment(p0.x, p0.y, p1.x, p1.y, n, c);
}

void SinesSegment::Setup(CurveSegment& s, CurvePoint p0, CurvePoint p1, double n, double c) {
    Begin<WaveShape>(s, p1.x) = k::MakeWaveSegment(p0.x, p0.y, p1.x, p1.y, n, c);
}

}  // namespace veltrane::audio
