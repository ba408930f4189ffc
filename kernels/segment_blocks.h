#pragma once
// The parameter blocks of the envelope segment shapes: the records that the envelope's segment
// objects hold and that the segment kernels read (kernels.h), with the builders' formulas and the
// ramp split of the two pair shapes. Plain code for any processor.
//
// A kernel takes `const double*` to the block's first member (Block::Params()); every block is a
// standard-layout struct of doubles (the Bezier block also holds one 32-bit flag), so that
// pointer is the block's own address. The layouts are this program's own: the records are never
// stored in files.

#include <cstdint>

namespace veltrane::kernels {

/// y = Slope x + Intercept. The kernels get the block from EndX.
struct SegmentLinearBlock {
    double EndX, Intercept, Slope;
    const double* Params() const { return &EndX; }
};

/// y = C2 x^2 + C1 x + C0 in absolute x.
struct SegmentQuadraticBlock {
    double C2, C1, C0;
    const double* Params() const { return &C2; }
};

/// Quadratic Bezier in its parameter t = TOffset + RootScale sqrt(RootSlope x + RootBias) (the
/// root 0 where its argument is not positive): y = C2 t^2 + C1 t + C0. With PlainQuadratic set
/// the first three fields are coefficients in x and the shape calls the quadratic kernels; the
/// Bezier kernels never read the flag.
struct SegmentBezierBlock {
    double C2, C1, C0;
    int32_t PlainQuadratic;
    double TOffset, RootBias, RootSlope, RootScale;
    const double* Params() const { return &C2; }
};

/// y = C3 x^3 + C2 x^2 + C1 x + C0 in absolute x.
struct SegmentCubicBlock {
    double C3, C2, C1, C0;
    const double* Params() const { return &C3; }
};

/// With u = x + Offset: y = C4 u^4 + C3 u^3 + C2 u^2 + C1 u + C0.
struct SegmentQuarticBlock {
    double Offset, C4, C3, C2, C1, C0;
    const double* Params() const { return &Offset; }
};

/// The first quartic where x < SplitX, else the second.
struct SegmentQuarticPairBlock {
    SegmentQuarticBlock First, Second;
    double SplitX;
    const double* Params() const { return First.Params(); }
};

/// With u = (x + Offset) Scale: y = (1 - max(1 - u^Exponent1, 0)^Exponent2) Height + Base; u
/// below 0 counts as 0 and a NaN x gives NaN.
struct SegmentPowerBlock {
    double Offset, Scale, Base, Height, Exponent1, Exponent2;
    const double* Params() const { return &Offset; }
};

/// The first curve where x < SplitX, else the second.
struct SegmentPowerPairBlock {
    SegmentPowerBlock First, Second;
    double SplitX;
    const double* Params() const { return First.Params(); }
};

/// y = trunc((x - StartX) StepsPerX) StepHeight + StartY, trunc a 32-bit conversion towards 0
/// (-2147483648 out of range and for NaN). StepWidth is not read by the kernels.
struct SegmentStairsBlock {
    double EndX, StartX, StartY, StepWidth, StepsPerX, StepHeight;
    const double* Params() const { return &EndX; }
};

/// LevelA where trunc((x - StartX) HalfPeriodsPerX) is even, LevelB where odd. HalfPeriod is not
/// read by the kernels.
struct SegmentPulseBlock {
    double EndX, StartX, LevelA, LevelB, HalfPeriod, HalfPeriodsPerX;
    const double* Params() const { return &EndX; }
};

/// With u = (x - StartX) TeethPerX: y = (u - floor(u)) Height + Base.
struct SegmentToothBlock {
    double EndX, StartX, Base, Height, TeethPerX;
    const double* Params() const { return &EndX; }
};

/// With f the fractional part of (x - StartX) Rate: y = (1 - |2f - 1|) Height + Base.
struct SegmentTriangleBlock {
    double EndX, StartX, Base, Height, Rate;
    const double* Params() const { return &EndX; }
};

/// y = sin((x - StartX) Rate - pi/2) HalfAmplitude + Mid.
struct SegmentWaveBlock {
    double EndX, StartX, Mid, HalfAmplitude, Rate;
    const double* Params() const { return &EndX; }
};

/// A bump that the kernels add to out: Height exp(-((x + NegCenter) Width)^2).
struct SegmentGaussianBlock {
    double EndX, NegCenter, Width, Height;
    const double* Params() const { return &EndX; }
};

// ---- Builders: the blocks for a segment from (x0, y0) to (x1, y1), EndX = x1 ----

SegmentLinearBlock MakeLinearSegment(double x0, double y0, double x1, double y1);
/// The parabola through both points whose slope at x0 is (1 - curvature) times the chord's.
SegmentQuadraticBlock MakeQuadraticSegment(double x0, double y0, double x1, double y1, double curvature);
/// Control point X = (h + 1)(x1 - x0)/2 + x0, Y = (v + 1)(y1 - y0)/2 + y0; a plain quadratic in x
/// when |x0 - 2X + x1| < 1e-10.
SegmentBezierBlock MakeBezierSegment(double x0, double y0, double x1, double y1, double h, double v);
/// The cubic with the given values and slopes at both ends.
SegmentCubicBlock MakeCubicSegment(double x0, double y0, double slope0, double x1, double y1, double slope1);
/// Coefficients in u = x - x0.
SegmentQuarticBlock MakeQuarticSegment(double x0, double c4, double c3, double c2, double c1, double c0);
/// Exponent1 = e^(3 curvature), Exponent2 = 1 / Exponent1.
SegmentPowerBlock MakePowerSegment(double x0, double y0, double x1, double y1, double curvature);
/// Two power curves meeting at ((x0 + x1)/2, (y0 + y1)/2).
SegmentPowerPairBlock MakePowerPairSegment(double x0, double y0, double x1, double y1, double curvature);
/// `stairs` equal stairs (the caller builds a constant segment for 1 or fewer).
SegmentStairsBlock MakeStairsSegment(double x0, double y0, double x1, double y1, double stairs);
/// `pulses` periods; LevelA = y0 when curvature <= 1e-10, else y1.
SegmentPulseBlock MakePulseSegment(double x0, double y0, double x1, double y1, double pulses, double curvature);
/// `teeth` teeth rising from y0 to y1 when curvature + 1e-10 >= 0, else from y1 to y0.
SegmentToothBlock MakeToothSegment(double x0, double y0, double x1, double y1, double teeth, double curvature);
SegmentTriangleBlock MakeTriangleSegment(double x0, double y0, double x1, double y1, double count, double curvature);
SegmentWaveBlock MakeWaveSegment(double x0, double y0, double x1, double y1, double waves, double curvature);
/// The bump of the inner point (x, y) for the envelope's x range and first point's y; s sets
/// the width (Width = 2^(8(1 - s)) / max(xMax - xMin, 1e-10)).
SegmentGaussianBlock MakeGaussianSegment(double x, double y, double firstY, double s, double xMin, double xMax);

// ---- The pair shapes' ramps: the first part up to and including SplitX, the rest second ----

/// How many of `count` ramp samples from `start` by `step` go to the first part: 0 when start is
/// not below splitX, else trunc((splitX - start) / step) + 1 clamped to 0 .. count (a quotient
/// that is not finite or exceeds the 32-bit range counts as count).
int32_t PairRampFirstCount(double splitX, double start, double step, int32_t count);

/// The pair's ramp through the single-part ramp kernels (nothing for count <= 0).
void RampQuarticPair(const SegmentQuarticPairBlock& block, float* out, double start, double step, int32_t count);
void RampQuarticPair(const SegmentQuarticPairBlock& block, double* out, double start, double step, int32_t count);
void RampPowerPair(const SegmentPowerPairBlock& block, float* out, double start, double step, int32_t count);
void RampPowerPair(const SegmentPowerPairBlock& block, double* out, double start, double step, int32_t count);

}  // namespace veltrane::kernels
