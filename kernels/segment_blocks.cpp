/*
 * Turns the end points and shape settings of envelope segments into the coefficients that the
 * segment kernels evaluate, so divisions, logarithms and exponentials are done once per segment.
 * Most builders solve for the form given with the block's struct. The pair shapes also get ramps
 * here, which split the sample count at SplitX and run the same single-part kernel on each side.
 */
#include "kernels/segment_blocks.h"

#include <algorithm>
#include <cmath>

#include "kernels/kernels.h"

namespace veltrane::kernels {

SegmentLinearBlock MakeLinearSegment(double x0, double y0, double x1, double y1) {
    // x0 and x1 must differ: equal ends give an infinite or NaN slope, which also spreads to the
    // intercept.
    const double slope = (y1 - y0) / (x1 - x0);
    return {x1, y0 - slope * x0, slope};
}

SegmentQuadraticBlock MakeQuadraticSegment(double x0, double y0, double x1, double y1, double curvature) {
    // y = y0 + m0 (x - x0) + a (x - x0)^2 with m0 = (1 - c) chord and a = c chord / (x1 - x0).
    const double chord = (y1 - y0) / (x1 - x0);
    const double m0 = (1.0 - curvature) * chord;
    const double a = curvature * chord / (x1 - x0);
    // Multiplying out the powers of (x - x0) gives these. From (1, 2) to (3, 6) with curvature
    // 0.5, chord is 2, m0 1 and a 0.5, so y = 0.5 x^2 + 1.5, which is 2 at x = 1 and 6 at x = 3.
    return {a, m0 - 2.0 * a * x0, y0 - m0 * x0 + a * x0 * x0};
}

SegmentBezierBlock MakeBezierSegment(double x0, double y0, double x1, double y1, double h, double v) {
    const double X = (h + 1.0) * (x1 - x0) / 2.0 + x0;
    const double Y = (v + 1.0) * (y1 - y0) / 2.0 + y0;
    SegmentBezierBlock b{};
    b.C2 = y0 - 2.0 * Y + y1;
    b.C1 = 2.0 * (Y - y0);
    b.C0 = y0;
    const double d = x0 - 2.0 * X + x1;
    // d is the t^2 coefficient of x(t). Near 0, as with h = 0, the root form would divide by
    // almost nothing, while x is then linear in t.
    if (std::fabs(d) < 1e-10) {
        // x(t) = x0 + (x1 - x0) t: the same curve in x.
        const double s = 1.0 / (x1 - x0);
        // Copies are needed because C2 and C1 are overwritten while the later lines still use
        // their values in t.
        const double c2 = b.C2, c1 = b.C1, c0 = b.C0;
        b.C2 = c2 * s * s;
        b.C1 = c1 * s - 2.0 * c2 * s * s * x0;
        b.C0 = c2 * s * s * x0 * x0 - c1 * s * x0 + c0;
        b.PlainQuadratic = 1;
        return b;
    }
    b.PlainQuadratic = 0;
    // Solves x(t) = x for t by the quadratic formula. With x0 = 0, x1 = 1 and h = 0.5, X is 0.75
    // and d is -0.5, so x = 1 gives 1.5 - 2 sqrt(0.0625) = 1.
    b.TOffset = (x0 - X) / d;
    b.RootBias = X * X - x0 * x1;
    b.RootSlope = d;
    b.RootScale = 1.0 / d;
    return b;
}

SegmentCubicBlock MakeCubicSegment(double x0, double y0, double slope0, double x1, double y1, double slope1) {
    // Hermite form in u = x - x0, then expanded in x.
    const double h = x1 - x0;
    const double chord = (y1 - y0) / h;
    // a and b are the u^3 and u^2 coefficients. From (0, 0) to (1, 1) with both slopes 0 they are
    // -2 and 3, the curve 3u^2 - 2u^3.
    const double a = (slope0 + slope1 - 2.0 * chord) / (h * h);
    const double b = (3.0 * chord - 2.0 * slope0 - slope1) / h;
    return {a, b - 3.0 * a * x0, slope0 - 2.0 * b * x0 + 3.0 * a * x0 * x0,
            y0 - slope0 * x0 + b * x0 * x0 - a * x0 * x0 * x0};
}

SegmentQuarticBlock MakeQuarticSegment(double x0, double c4, double c3, double c2, double c1, double c0) {
    return {-x0, c4, c3, c2, c1, c0};
}

SegmentPowerBlock MakePowerSegment(double x0, double y0, double x1, double y1, double curvature) {
    // Curvature 0 gives exponents of 1 and a straight line; the exponential keeps both positive
    // for either sign of curvature.
    const double e = std::exp(3.0 * curvature);
    return {-x0, 1.0 / (x1 - x0), y0, y1 - y0, e, 1.0 / e};
}

SegmentPowerPairBlock MakePowerPairSegment(double x0, double y0, double x1, double y1, double curvature) {
    const double split = (x0 + x1) / 2.0, mid = (y0 + y1) / 2.0;
    const double ln2 = std::log(2.0);
    // e1 makes u^e1 equal one half at u = curvature / 2 + 0.5, and e2 mirrors it. Curvature 0
    // gives 1 for both; 0.5 gives about 2.41 and 0.5. The inner floor avoids dividing by 0 at
    // curvature -1, the outer one at curvature 1, where the logarithm is 0.
    const double e1 = ln2 / std::max(std::log(1.0 / std::max(curvature / 2.0 + 0.5, 1e-10)), 1e-10);
    const double e2 = ln2 / std::max(std::log(1.0 / std::max(0.5 - curvature / 2.0, 1e-10)), 1e-10);
    return {{-x0, 1.0 / (split - x0), y0, mid - y0, e1, 1.0 / e1},
            {-split, 1.0 / (x1 - split), mid, y1 - mid, e2, 1.0 / e2},
            split};
}

SegmentStairsBlock MakeStairsSegment(double x0, double y0, double x1, double y1, double stairs) {
    const double width = (x1 - x0) / stairs;
    // Four stairs from 0 to 1 stand at 0, 0.25, 0.5 and 0.75; y1 itself is only reached at x1.
    return {x1, x0, y0, width, 1.0 / width, (y1 - y0) / stairs};
}

SegmentPulseBlock MakePulseSegment(double x0, double y0, double x1, double y1, double pulses, double curvature) {
    const double half = (x1 - x0) / (2.0 * pulses);
    const bool plain = curvature <= 1e-10;
    return {x1, x0, plain ? y0 : y1, plain ? y1 : y0, half, 1.0 / half};
}

namespace {

/// Base and Height of the tooth and triangle: rising from y0 unless the curvature is negative.
void BaseAndHeight(double y0, double y1, double curvature, double& base, double& height) {
    // The margin lets a curvature that rounding left just below 0, such as -1e-12, still count as
    // rising.
    const bool rising = curvature + 1e-10 >= 0;
    base = rising ? y0 : y1;
    height = rising ? y1 - y0 : y0 - y1;
}

}  // namespace

SegmentToothBlock MakeToothSegment(double x0, double y0, double x1, double y1, double teeth, double curvature) {
    SegmentToothBlock b{x1, x0, 0, 0, teeth / (x1 - x0)};
    BaseAndHeight(y0, y1, curvature, b.Base, b.Height);
    return b;
}

SegmentTriangleBlock MakeTriangleSegment(double x0, double y0, double x1, double y1, double count, double curvature) {
    // Spans count - 0.5 periods so that a whole count ends on a peak: 2 triangles make 1.5
    // periods, and the fraction 0.5 at x1 gives Base + Height.
    SegmentTriangleBlock b{x1, x0, 0, 0, (2.0 * count - 1.0) * 0.5 / (x1 - x0)};
    BaseAndHeight(y0, y1, curvature, b.Base, b.Height);
    return b;
}

SegmentWaveBlock MakeWaveSegment(double x0, double y0, double x1, double y1, double waves, double curvature) {
    const double pi = 3.141592653589793;
    const double w = curvature + 1e-10 >= 0 ? y0 : y1, other = curvature + 1e-10 >= 0 ? y1 : y0;
    const double half = (other - w) / 2.0;
    // The phase starts at -pi/2, so the wave begins at w; taking pi off the full turns makes a
    // whole number of waves end at the other level.
    return {x1, x0, w + half, half, (2.0 * pi * waves - pi) / (x1 - x0)};
}

SegmentGaussianBlock MakeGaussianSegment(double x, double y, double firstY, double s, double xMin, double xMax) {
    // s = 1 gives a width factor of 1 / range and s = 0 one of 256 / range, a much narrower bump.
    // The floor keeps an empty x range from dividing by 0.
    return {0.0, -x, std::exp2(8.0 * (1.0 - s)) / std::max(xMax - xMin, 1e-10), y - firstY};
}

int32_t PairRampFirstCount(double splitX, double start, double step, int32_t count) {
    // Written as a negated comparison so that a NaN start or split also returns 0.
    if (count <= 0 || !(start < splitX)) return 0;
    const double quotient = (splitX - start) / step;
    // Must precede the integer cast, which is undefined for values out of range. A step of 0 gives
    // an infinite quotient, so the whole ramp stays in the first part.
    if (!std::isfinite(quotient) || quotient >= 2147483647.0) return count;
    // The + 1 counts the sample at start. With split 0.5, start 0 and step 0.25 the quotient is 2
    // and n is 3: 0, 0.25 and 0.5 itself.
    const double n = std::trunc(quotient) + 1.0;
    return n <= 0.0 ? 0 : static_cast<int32_t>(std::min<double>(n, count));
}

namespace {

template <class T, class Ramp, class Block>
void RampPair(Ramp& ramp, const Block& block, T* out, double start, double step, int32_t count) {
    if (count <= 0) return;
    const int32_t n = PairRampFirstCount(block.SplitX, start, step, count);
    if (n > 0) ramp(block.First.Params(), out, start, step, n);
    // Continues at the position of sample n, 0.75 in a ramp from 0 by 0.25 with n = 3. When n
    // equals count this call gets a count of 0, which the kernel has to accept.
    ramp(block.Second.Params(), out + n, start + n * step, step, count - n);
}

}  // namespace

// The overloads differ in sample type and kernel pointer only; positions are double in both, so
// float and double output switch parts at the same sample.
void RampQuarticPair(const SegmentQuarticPairBlock& block, float* out, double start, double step, int32_t count) {
    RampPair(SegmentQuarticRampFloat, block, out, start, step, count);
}
void RampQuarticPair(const SegmentQuarticPairBlock& block, double* out, double start, double step, int32_t count) {
    RampPair(SegmentQuarticRampDouble, block, out, start, step, count);
}
void RampPowerPair(const SegmentPowerPairBlock& block, float* out, double start, double step, int32_t count) {
    RampPair(SegmentPowerRampFloat, block, out, start, step, count);
}
void RampPowerPair(const SegmentPowerPairBlock& block, double* out, double start, double step, int32_t count) {
    RampPair(SegmentPowerRampDouble, block, out, start, step, count);
}

}  // namespace veltrane::kernels
