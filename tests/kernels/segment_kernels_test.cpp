#include <gtest/gtest.h>

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>

#include "core/instruction_set.h"
#include "kernels/segment_blocks.h"
#include "tests/kernels/kernel_test_support.h"

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Floats = std::vector<float>;
using Doubles = std::vector<double>;

// ---- The shapes' formulas, as each build evaluates them (fused: one rounding of a MulAdd) ----

int32_t Trunc32(float x) { return _mm_cvtt_ss2si(_mm_set_ss(x)); }
int32_t Trunc32(double x) { return _mm_cvttsd_si32(_mm_set_sd(x)); }
float RuntimePow(float b, float e) { return std::pow(b, e); }
double RuntimePow(double b, double e) { return std::pow(b, e); }

template <class T>
T Quadratic(const SegmentQuadraticBlock& p, bool fused, T x) {
    return MulAdd(fused, x * x, T(p.C2), T(p.C1) * x) + T(p.C0);
}

double Bezier(const SegmentBezierBlock& p, bool fused, double x) {
    const double r = MulAdd(fused, x, p.RootSlope, p.RootBias);
    const double s = r > 0 ? std::sqrt(r) : 0.0;
    const double t = MulAdd(fused, s, p.RootScale, p.TOffset);
    return MulAdd(fused, t * t, p.C2, p.C1 * t) + p.C0;
}

double Cubic(const SegmentCubicBlock& p, bool fused, double x) {
    const double inner = MulAdd(fused, (p.C3 * x) * x, x, (p.C2 * x) * x);
    return MulAdd(fused, p.C1, x, inner) + p.C0;
}

/// Of u = x + Offset.
double Quartic(const SegmentQuarticBlock& p, bool fused, double u) {
    const double inner = MulAdd(fused, p.C2 * u, u, MulAdd(fused, ((p.C4 * u) * u) * u, u, ((p.C3 * u) * u) * u));
    return MulAdd(fused, p.C1, u, inner) + p.C0;
}

double QuarticPair(const SegmentQuarticPairBlock& pair, bool fused, double x) {
    const SegmentQuarticBlock& p = pair.SplitX > x ? pair.First : pair.Second;
    const double u = x + p.Offset, d = u * u;
    const double inner = MulAdd(fused, d, p.C2, MulAdd(fused, p.C4 * d, d, (p.C3 * u) * d));
    return MulAdd(fused, u, p.C1, inner) + p.C0;
}

/// u below 0 counts as 0; NaN stays NaN.
template <class T>
T Power(const SegmentPowerBlock& p, T x) {
    T u = (x + T(p.Offset)) * T(p.Scale);
    u = u < 0 ? T(0) : u;
    T w = T(1) - RuntimePow(u, T(p.Exponent1));
    w = w < 0 ? T(0) : w;
    return (T(1) - RuntimePow(w, T(p.Exponent2))) * T(p.Height) + T(p.Base);
}

double PowerPair(const SegmentPowerPairBlock& pair, bool fused, double x) {
    const SegmentPowerBlock& p = pair.SplitX > x ? pair.First : pair.Second;
    double u = (x + p.Offset) * p.Scale;
    u = u < 0 ? 0.0 : u;
    double w = 1.0 - std::pow(u, p.Exponent1);
    w = w < 0 ? 0.0 : w;
    return MulAdd(fused, 1.0 - std::pow(w, p.Exponent2), p.Height, p.Base);
}

template <class T>
T Stairs(const SegmentStairsBlock& p, bool fused, T x) {
    const T k = static_cast<T>(Trunc32((x - T(p.StartX)) * T(p.StepsPerX)));
    return MulAdd(fused, k, T(p.StepHeight), T(p.StartY));
}

template <class T>
T Pulse(const SegmentPulseBlock& p, bool, T x) {
    return Trunc32((x - T(p.StartX)) * T(p.HalfPeriodsPerX)) & 1 ? T(p.LevelB) : T(p.LevelA);
}

template <class T>
T Tooth(const SegmentToothBlock& p, bool fused, T x) {
    const T u = (x - T(p.StartX)) * T(p.TeethPerX);
    return MulAdd(fused, u - std::floor(u), T(p.Height), T(p.Base));
}

template <class T>
T Triangle(const SegmentTriangleBlock& p, bool fused, T x) {
    const T u = (x - T(p.StartX)) * T(p.Rate);
    const T g = MulAdd(fused, u - std::floor(u), T(2), T(-1));
    return MulAdd(fused, T(1) - std::fabs(g), T(p.Height), T(p.Base));
}

template <class T>
T Wave(const SegmentWaveBlock& p, bool fused, T x) {
    const T quarter = std::is_same_v<T, float> ? T(1.5707964f) : T(1.5707963267948966);
    const T theta = (x - T(p.StartX)) * T(p.Rate) - quarter;
    return MulAdd(fused, std::sin(theta), T(p.HalfAmplitude), T(p.Mid));
}

template <class T>
T AddGaussian(const SegmentGaussianBlock& p, double x, T out) {
    const double u = p.Width * (p.NegCenter + x);
    return static_cast<T>(std::exp(u * -u) * p.Height) + out;
}

// ---- The table ----

enum class Ramp { Running, Value, WrittenFirst };
/// Elements of complete vectors in the AVX builds: exact (Exact), the approximations within a
/// tolerance (Approximated), or exact but not fused where the leftovers are (UnfusedVectors).
enum class Vectors { Exact, Approximated, UnfusedVectors };

struct Shape {
    std::string name;
    Doubles block;  // the parameter block's bytes
    SegmentRampFloatSignature* KernelBuild::*rampFloat;
    SegmentRampDoubleSignature* KernelBuild::*rampDouble;
    SegmentMapFloatSignature* KernelBuild::*mapFloat;
    SegmentMapDoubleSignature* KernelBuild::*mapDouble;
    /// The float forms' value at x (x is the ramp's double or the float input).
    std::function<float(bool fused, double x)> single;
    std::function<double(bool fused, double x)> dbl;
    double lo, hi;  // inputs
    Ramp ramp = Ramp::Running;
    double offset = 0;  // added to x (maps) or once to start (ramps) before the formula
    Vectors vectors = Vectors::Exact;
    double floatTolerance = 0, doubleTolerance = 0;  // absolute, for approximated vector elements
    bool adds = false;                               // the Gaussian kernels add to out
    /// The maps call the ScaleThenOffset kernel pointer: fused or not by this processor's level,
    /// whichever table they are called from.
    bool mapsThroughPointer = false;
    const double* Params() const { return block.data(); }
};

template <class Block>
Doubles Bytes(const Block& b) {
    static_assert(sizeof(Block) % sizeof(double) == 0);
    Doubles d(sizeof(Block) / sizeof(double));
    std::memcpy(d.data(), &b, sizeof(Block));
    return d;
}

#define SEGMENT_KERNELS(Name)                                                        \
    &KernelBuild::segment##Name##RampFloat, &KernelBuild::segment##Name##RampDouble, \
        &KernelBuild::segment##Name##MapFloat, &KernelBuild::segment##Name##MapDouble
#define SEGMENT_MAPS(Name) nullptr, nullptr, &KernelBuild::segment##Name##MapFloat, &KernelBuild::segment##Name##MapDouble

/// A shape computed in single in its float forms (the formula of T = float on the rounded x).
#define IN_SINGLE(f, p) [=](bool fused, double x) { return f<float>(p, fused, static_cast<float>(x)); }
#define IN_DOUBLE(f, p) [=](bool fused, double x) { return f<double>(p, fused, x); }
#define ROUNDED(f, p) [=](bool fused, double x) { return static_cast<float>(f(p, fused, x)); }
#define DIRECT(f, p) [=](bool fused, double x) { return f(p, fused, x); }

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    {
        const auto p = MakeLinearSegment(0.25, -1.5, 2.0, 3.0);
        Shape s{"linear",
                Bytes(p),
                SEGMENT_KERNELS(Linear),
                [=](bool fused, double x) {
                    return MulAdd(fused, static_cast<float>(x), static_cast<float>(p.Slope),
                                  static_cast<float>(p.Intercept));
                },
                [=](bool fused, double x) { return MulAdd(fused, x, p.Slope, p.Intercept); },
                -1.0,
                3.0};
        s.ramp = Ramp::Value;
        s.mapsThroughPointer = true;
        shapes.push_back(s);
    }
    {
        const auto p = MakeQuadraticSegment(0.5, 1.0, 3.0, -2.0, 0.6);
        shapes.push_back({"quadratic", Bytes(p), SEGMENT_KERNELS(Quadratic), IN_SINGLE(Quadratic, p),
                          IN_DOUBLE(Quadratic, p), 0.0, 3.5});
    }
    for (const auto& p : {MakeBezierSegment(0, 0, 1, 1, -0.5, -1), MakeBezierSegment(1, 2, 4, -1, 0.3, 0.8)})
        shapes.push_back({"Bezier", Bytes(p), SEGMENT_KERNELS(Bezier), ROUNDED(Bezier, p), DIRECT(Bezier, p), -1.0, 5.0});
    {
        const auto p = MakeCubicSegment(1, 2, 0.5, 3, -1, 2);
        shapes.push_back({"cubic", Bytes(p), SEGMENT_KERNELS(Cubic), ROUNDED(Cubic, p), DIRECT(Cubic, p), 0.5, 3.5});
    }
    {
        const auto p = MakeQuarticSegment(0.5, 1.5, -2, 0.7, 3, -1);
        Shape s{"quartic", Bytes(p), SEGMENT_KERNELS(Quartic), ROUNDED(Quartic, p), DIRECT(Quartic, p), 0.0, 3.0};
        s.offset = p.Offset;
        shapes.push_back(s);
    }
    {
        const SegmentQuarticPairBlock p{MakeQuarticSegment(0.5, 1.5, -2, 0.7, 3, -1),
                                        MakeQuarticSegment(1.5, -1, 0.5, 2, -3, 4), 1.5};
        shapes.push_back({"quartic pair", Bytes(p), SEGMENT_MAPS(QuarticPair), ROUNDED(QuarticPair, p),
                          DIRECT(QuarticPair, p), 0.0, 3.0});
    }
    for (const auto& p : {MakePowerSegment(0.5, 1, 2.5, 4, 0.4), MakePowerSegment(0, 2, 1, -1, -0.5)}) {
        Shape s{"power",
                Bytes(p),
                SEGMENT_KERNELS(Power),
                [=](bool, double x) { return Power<float>(p, static_cast<float>(x)); },
                [=](bool, double x) { return Power<double>(p, x); },
                -0.5,
                3.0};
        s.ramp = Ramp::WrittenFirst;
        s.vectors = Vectors::Approximated;
        s.floatTolerance = 1e-6 * (std::fabs(p.Base) + std::fabs(p.Height));
        s.doubleTolerance = 1e-14 * (std::fabs(p.Base) + std::fabs(p.Height));
        shapes.push_back(s);
    }
    {
        const auto p = MakePowerPairSegment(0, 1, 2, 3, 0.3);
        shapes.push_back(
            {"power pair", Bytes(p), SEGMENT_MAPS(PowerPair), ROUNDED(PowerPair, p), DIRECT(PowerPair, p), -0.5, 2.5});
    }
    {
        const auto p = MakeStairsSegment(0.5, 1, 2.5, 3, 5);
        Shape s{"stairs", Bytes(p), SEGMENT_KERNELS(Stairs), IN_SINGLE(Stairs, p), IN_DOUBLE(Stairs, p), -0.5, 3.0};
        s.ramp = Ramp::WrittenFirst;
        s.vectors = Vectors::UnfusedVectors;
        shapes.push_back(s);
    }
    {
        const auto p = MakePulseSegment(0.5, 1, 2.5, 3, 3, 0.0);
        shapes.push_back({"pulse", Bytes(p), SEGMENT_KERNELS(Pulse), IN_SINGLE(Pulse, p), IN_DOUBLE(Pulse, p), -0.5, 3.0});
    }
    {
        const auto p = MakeToothSegment(0.5, 1, 2.5, 3, 3, 0.2);
        shapes.push_back({"tooth", Bytes(p), SEGMENT_KERNELS(Tooth), IN_SINGLE(Tooth, p), IN_DOUBLE(Tooth, p), -0.5, 3.0});
    }
    {
        const auto p = MakeTriangleSegment(0.5, 1, 2.5, 3, 3, -0.2);
        shapes.push_back(
            {"triangle", Bytes(p), SEGMENT_KERNELS(Triangle), IN_SINGLE(Triangle, p), IN_DOUBLE(Triangle, p), -0.5, 3.0});
    }
    {
        const auto p = MakeWaveSegment(0.5, 1, 2.5, 3, 3, 0.1);
        Shape s{"wave", Bytes(p), SEGMENT_KERNELS(Wave), IN_SINGLE(Wave, p), IN_DOUBLE(Wave, p), -0.5, 3.0};
        s.ramp = Ramp::WrittenFirst;
        s.vectors = Vectors::Approximated;
        s.floatTolerance = 1.5e-7 * std::fabs(p.HalfAmplitude);
        s.doubleTolerance = 1e-14 * (std::fabs(p.HalfAmplitude) + std::fabs(p.Mid));
        shapes.push_back(s);
    }
    {
        const auto p = MakeGaussianSegment(1.2, 3, 1, 0.7, 0, 4);
        Shape s{"Gaussian", Bytes(p), SEGMENT_KERNELS(Gaussian), nullptr, nullptr, -0.5, 3.0};
        s.adds = true;
        shapes.push_back(s);
    }
    return shapes;
}

/// Elements in complete vectors of `widths` lanes (the first repeated, then one of each).
int32_t VectorPart(int32_t count, std::initializer_list<int32_t> widths) {
    int32_t done = 0;
    for (int32_t w : widths) done += (count - done) / w * w;
    return done;
}

/// How many leading elements of a map over count the build evaluates in complete vectors, for
/// the shapes whose vector elements differ.
int32_t VectorElements(const TestBuild& build, const Shape& shape, bool isFloat, int32_t count) {
    if (build.index == 0 || shape.vectors == Vectors::Exact) return 0;
    const bool approximated = shape.vectors == Vectors::Approximated;
    if (isFloat) return build.index == 1 ? VectorPart(count, {8, 4}) : VectorPart(count, {16, 8, 4});
    if (build.index == 1) return approximated ? VectorPart(count, {4, 2}) : VectorPart(count, {4});
    return approximated ? VectorPart(count, {8, 4, 2}) : VectorPart(count, {8, 4});
}

template <class T>
T Expected(const Shape& shape, bool fused, double x) {
    if constexpr (std::is_same_v<T, float>) return shape.single(fused, x);
    else return shape.dbl(fused, x);
}

/// Checks out against the shape at xs (the values the formula sees), given out's values before
/// the call (the Gaussian adds to them).
template <class T>
void CheckValues(const TestBuild& build, const Shape& shape, const std::vector<double>& xs, const std::vector<T>& before,
                 const std::vector<T>& out, bool fusedBuild) {
    const bool isFloat = std::is_same_v<T, float>;
    const int32_t count = static_cast<int32_t>(xs.size());
    const int32_t vectors = VectorElements(build, shape, isFloat, count);
    std::vector<T> expected(xs.size());
    for (int32_t i = 0; i < count; ++i) {
        const bool inVector = i < vectors;
        const bool fused = fusedBuild && !(inVector && shape.vectors == Vectors::UnfusedVectors);
        if (shape.adds) {
            expected[i] = AddGaussian<T>(*reinterpret_cast<const SegmentGaussianBlock*>(shape.Params()), xs[i], before[i]);
        } else if (inVector && shape.vectors == Vectors::Approximated) {
            // Compared below; the exact formula stands in for the bits.
            const T reference = Expected<T>(shape, false, xs[i]);
            const T ulp = std::nextafter(std::fabs(reference), std::numeric_limits<T>::infinity()) - std::fabs(reference);
            EXPECT_LE(std::fabs(out[i] - reference), (isFloat ? shape.floatTolerance : shape.doubleTolerance) + ulp)
                << "element " << i << " of " << count << " at x = " << xs[i];
            expected[i] = out[i];
        } else {
            expected[i] = Expected<T>(shape, fused, xs[i]);
        }
    }
    EXPECT_TRUE(SameBits(expected, out));
}

/// x(i) of a ramp: start, then repeated double sums.
Doubles RampXs(double start, double step, int32_t count) {
    Doubles xs(count > 0 ? count : 0);
    double x = start;
    for (double& v : xs) v = x, x += step;
    return xs;
}

template <class T>
void CheckRamp(const TestBuild& build, const Shape& shape, int32_t count, int offset, double start, double step) {
    auto member = [&] {
        if constexpr (std::is_same_v<T, float>) return shape.rampFloat;
        else return shape.rampDouble;
    }();
    if (!member) return;
    const std::vector<T> initial = [&] {
        if constexpr (std::is_same_v<T, float>) return RandomFloats(count, -1, 1, count + 5);
        else return RandomDoubles(count, -1, 1, count + 5);
    }();
    Guarded<T> out(initial, offset);
    (build.table->*member)(shape.Params(), out.data(), start, step, count);
    EXPECT_TRUE(out.GuardsIntact());
    if (shape.ramp == Ramp::Value) {
        // The linear ramp advances the value: v = start Slope + Intercept, then v += step Slope.
        const auto& p = *reinterpret_cast<const SegmentLinearBlock*>(shape.Params());
        double v = MulAdd(build.fused, p.Slope, start, p.Intercept);
        std::vector<T> expected(initial.size());
        for (T& e : expected) e = static_cast<T>(v), v += step * p.Slope;
        EXPECT_TRUE(SameBits(expected, out.Values()));
        return;
    }
    Doubles xs = RampXs(start + shape.offset, step, count);
    if (shape.ramp == Ramp::WrittenFirst) {
        // Written into out first: rounded to T, and every element start below |step| 1e-10.
        for (double& x : xs) x = static_cast<T>(std::fabs(step) < 1e-10 ? start : x);
    }
    CheckValues<T>(build, shape, xs, initial, out.Values(), build.fused);
}

template <class T>
void CheckMap(const TestBuild& build, const Shape& shape, int32_t count, int offset) {
    auto member = [&] {
        if constexpr (std::is_same_v<T, float>) return shape.mapFloat;
        else return shape.mapDouble;
    }();
    std::vector<T> in, initial;
    if constexpr (std::is_same_v<T, float>) {
        in = RandomFloats(count, static_cast<float>(shape.lo), static_cast<float>(shape.hi), count * 3 + offset);
        initial = RandomFloats(count, -1, 1, count + 7);
    } else {
        in = RandomDoubles(count, shape.lo, shape.hi, count * 3 + offset);
        initial = RandomDoubles(count, -1, 1, count + 7);
    }
    Doubles xs(in.begin(), in.end());
    for (double& x : xs) x += shape.offset;
    Guarded<T> input(in, offset), out(initial, (offset + 1) % 4);
    (build.table->*member)(shape.Params(), out.data(), input.data(), count);
    EXPECT_TRUE(out.GuardsIntact() && input.GuardsIntact());
    EXPECT_EQ(input.Values(), in);
    const bool fused = shape.mapsThroughPointer ? GetInstructionSetLevel() >= 8 : build.fused;
    CheckValues<T>(build, shape, xs, initial, out.Values(), fused);
    if (!shape.adds) {  // in place: the same values
        Guarded<T> inPlace(in, offset);
        (build.table->*member)(shape.Params(), inPlace.data(), inPlace.data(), count);
        EXPECT_TRUE(SameBits(out.Values(), inPlace.Values()));
        EXPECT_TRUE(inPlace.GuardsIntact());
    }
}

TEST(SegmentKernels, EveryShapeFormAndBuild) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        ForEachCase([&](const TestBuild& build, int32_t count, int offset) {
            const double step = (shape.hi - shape.lo) / std::max(count, 1);
            CheckRamp<float>(build, shape, count, offset, shape.lo, step);
            CheckRamp<double>(build, shape, count, offset, shape.lo, step);
            CheckMap<float>(build, shape, count, offset);
            CheckMap<double>(build, shape, count, offset);
        });
    }
}

// Step 0, steps on both sides of the 1e-10 limit of the ramps written first, and a negative step.
TEST(SegmentKernels, RampSteps) {
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        for (const TestBuild& build : RunnableBuilds())
            for (double step : {0.0, 5e-11, -5e-11, 1e-10, 3e-10, -0.0123}) {
                SCOPED_TRACE(std::string(build.name) + " step " + std::to_string(step));
                CheckRamp<float>(build, shape, 37, 1, 0.9, step);
                CheckRamp<double>(build, shape, 37, 1, 0.9, step);
            }
    }
}

TEST(SegmentKernels, CountZeroOrNegativeWritesNothing) {
    for (const Shape& shape : Shapes())
        for (const TestBuild& build : RunnableBuilds())
            for (int32_t count : {0, -1, -1000}) {
                Guarded<float> f(0, 1), in(0, 2);
                Guarded<double> d(0, 1), ind(0, 2);
                if (shape.rampFloat) (build.table->*shape.rampFloat)(shape.Params(), f.data(), 0.0, 0.1, count);
                if (shape.rampDouble) (build.table->*shape.rampDouble)(shape.Params(), d.data(), 0.0, 0.1, count);
                (build.table->*shape.mapFloat)(shape.Params(), f.data(), in.data(), count);
                (build.table->*shape.mapDouble)(shape.Params(), d.data(), ind.data(), count);
                EXPECT_TRUE(f.GuardsIntact() && d.GuardsIntact()) << shape.name << " " << build.name << " " << count;
            }
}

// ---- Worked values: each map over 19 copies of every x, so vector and leftover elements meet it ----

constexpr int32_t kCopies = 19;

template <class T>
std::vector<T> MapCopies(const TestBuild& build, SegmentMapFloatSignature* KernelBuild::*f,
                         SegmentMapDoubleSignature* KernelBuild::*d, const double* params, double x) {
    std::vector<T> in(kCopies, static_cast<T>(x)), out(kCopies);
    if constexpr (std::is_same_v<T, float>) (build.table->*f)(params, out.data(), in.data(), kCopies);
    else (build.table->*d)(params, out.data(), in.data(), kCopies);
    return out;
}

/// Every element of both forms within `tolerance` of `expected` (0: equal; NaN: NaN).
#define EXPECT_MAPS_TO(Name, block, x, expected, floatTolerance, doubleTolerance)                         \
    for (const TestBuild& build : RunnableBuilds()) {                                                     \
        SCOPED_TRACE(std::string(build.name) + " x = " + std::to_string(x));                              \
        for (float v : MapCopies<float>(build, &KernelBuild::segment##Name##MapFloat,                     \
                                        &KernelBuild::segment##Name##MapDouble, (block).Params(), x)) {   \
            if (std::isnan(static_cast<double>(expected))) EXPECT_TRUE(std::isnan(v));                    \
            else EXPECT_NEAR(v, static_cast<float>(expected), floatTolerance);                            \
        }                                                                                                 \
        for (double v : MapCopies<double>(build, &KernelBuild::segment##Name##MapFloat,                   \
                                          &KernelBuild::segment##Name##MapDouble, (block).Params(), x)) { \
            if (std::isnan(static_cast<double>(expected))) EXPECT_TRUE(std::isnan(v));                    \
            else EXPECT_NEAR(v, expected, doubleTolerance);                                               \
        }                                                                                                 \
    }

const double kNanDouble = std::numeric_limits<double>::quiet_NaN();
const double kInfDouble = std::numeric_limits<double>::infinity();

TEST(SegmentKernels, BezierWorkedValues) {
    const auto b = MakeBezierSegment(0, 0, 1, 1, -0.5, -1);  // control point (0.25, 0)
    EXPECT_EQ(b.PlainQuadratic, 0);
    EXPECT_MAPS_TO(Bezier, b, 0.5, 0.3819660112501051, 6e-8, 2e-16);
    // Outside the curve's x range the root's argument is negative (x = -1) or exactly 0
    // (x = -0.125): the root counts as 0, so y is the value at t = TOffset, never NaN.
    EXPECT_MAPS_TO(Bezier, b, -1.0, 0.25, 0, 0);
    EXPECT_MAPS_TO(Bezier, b, -0.125, 0.25, 0, 0);
    // A control point on the chord's middle: a plain quadratic in x for the quadratic kernels.
    const auto plain = MakeBezierSegment(1, 2, 3, 6, 0, -0.5);
    EXPECT_EQ(plain.PlainQuadratic, 1);
    const SegmentQuadraticBlock q{plain.C2, plain.C1, plain.C0};
    EXPECT_MAPS_TO(Quadratic, q, 2.0, 3.5, 1e-6, 1e-14);  // t = 0.5: 0.25 C2 + 0.5 C1 + C0
}

TEST(SegmentKernels, PolynomialWorkedValues) {
    // Single-precision parameters: C2 = 1e39 is infinite before the formula runs.
    const SegmentQuadraticBlock big{1e39, 0, 0};
    for (const TestBuild& build : RunnableBuilds()) {
        const Floats out = MapCopies<float>(build, &KernelBuild::segmentQuadraticMapFloat,
                                            &KernelBuild::segmentQuadraticMapDouble, big.Params(), 1e-20);
        for (float v : out) EXPECT_FALSE(std::isfinite(v)) << build.name;
        EXPECT_NEAR(MapCopies<double>(build, &KernelBuild::segmentQuadraticMapFloat,
                                      &KernelBuild::segmentQuadraticMapDouble, big.Params(), 1e-20)[0],
                    0.1, 1e-16);
    }
    // A cubic result beyond the float range is stored as infinity.
    const SegmentCubicBlock cubic{1e30, 0, 0, 0};
    for (const TestBuild& build : RunnableBuilds())
        for (float v : MapCopies<float>(build, &KernelBuild::segmentCubicMapFloat, &KernelBuild::segmentCubicMapDouble,
                                        cubic.Params(), 1e3))
            EXPECT_EQ(v, std::numeric_limits<float>::infinity()) << build.name;
    // The quartic ramp from its own start: u = start + Offset = 0, so the first value is C0.
    const auto quartic = MakeQuarticSegment(0.7, 1.5, -2, 0.7, 3, -1.2345678);
    for (const TestBuild& build : RunnableBuilds()) {
        float f[3];
        double d[3];
        build.table->segmentQuarticRampFloat(quartic.Params(), f, 0.7, 0.1, 3);
        build.table->segmentQuarticRampDouble(quartic.Params(), d, 0.7, 0.1, 3);
        EXPECT_EQ(f[0], static_cast<float>(quartic.C0)) << build.name;
        EXPECT_EQ(d[0], quartic.C0) << build.name;
    }
}

TEST(SegmentKernels, PowerWorkedValues) {
    const auto p = MakePowerSegment(0, 4, 2, 12, 0.3);
    EXPECT_MAPS_TO(Power, p, 2.0, 12.0, 0, 0);               // u = 1
    EXPECT_MAPS_TO(Power, p, 2.0001, 12.0, 0, 0);            // u past 1: w clamped to 0
    EXPECT_MAPS_TO(Power, p, 0.0, 4.0, 0, 0);                // u = 0
    EXPECT_MAPS_TO(Power, p, -1.0, 4.0, 0, 0);               // u below 0 counts as 0, at every position
    EXPECT_MAPS_TO(Power, p, kNanDouble, kNanDouble, 0, 0);  // NaN at every position
    const auto whole = MakePowerSegment(0, 4, 2, 12, 0.0);   // exponents 1: u below 0 is still 0
    EXPECT_MAPS_TO(Power, whole, -1.0, 4.0, 0, 0);
}

TEST(SegmentKernels, StairsAndPulseTables) {
    const auto stairs = MakeStairsSegment(1, 10, 3, 20, 4);   // 2 stairs a unit of x, 2.5 high
    const auto pulse = MakePulseSegment(1, 10, 3, 20, 2, 0);  // 2 half periods a unit, A = 10, B = 20
    const double outside = -2147483648.0 * 2.5 + 10;
    const struct {
        double x, stairs, pulse;
    } table[] = {
        {1.0, 10, 10},        // u = 0
        {1.4, 10, 10},        // u = 0.8
        {1.5, 12.5, 20},      // u = 1: the stair that starts there
        {2.0, 15, 10},        // u = 2
        {0.6, 10, 10},        // u = -0.8: truncation towards 0
        {0.5, 7.5, 20},       // u = -1
        {0.2, 7.5, 20},       // u = -1.6
        {1e10, outside, 10},  // beyond 32 bits: -2147483648 (even)
        {kNanDouble, outside, 10},
    };
    for (const auto& row : table) {
        EXPECT_MAPS_TO(Stairs, stairs, row.x, row.stairs, 0, 0);
        EXPECT_MAPS_TO(Pulse, pulse, row.x, row.pulse, 0, 0);
    }
    // The ramp with a step below 1e-10 holds every element at the stair of start.
    for (const TestBuild& build : RunnableBuilds()) {
        double d[kCopies];
        build.table->segmentStairsRampDouble(stairs.Params(), d, 1.5, 5e-11, kCopies);
        for (double v : d) EXPECT_EQ(v, 12.5) << build.name;
    }
}

TEST(SegmentKernels, ToothAndTriangleWorkedValues) {
    const auto tooth = MakeToothSegment(0, 0.25, 1, 1.25, 2, 0);          // Base 0.25, Height 1, 2 teeth
    const auto triangle = MakeTriangleSegment(0, 0.25, 1, 1.25, 1.5, 0);  // Rate 1
    EXPECT_MAPS_TO(Tooth, tooth, 0.375, 1.0, 0, 0);
    EXPECT_MAPS_TO(Tooth, tooth, 0.0, 0.25, 0, 0);
    EXPECT_MAPS_TO(Tooth, tooth, 0.5, 0.25, 0, 0);    // a tooth boundary
    EXPECT_MAPS_TO(Tooth, tooth, -0.125, 1.0, 0, 0);  // u = -0.25: the pattern continues backwards
    EXPECT_MAPS_TO(Triangle, triangle, 0.0, 0.25, 0, 0);
    EXPECT_MAPS_TO(Triangle, triangle, 0.5, 1.25, 0, 0);
    EXPECT_MAPS_TO(Triangle, triangle, 2.0, 0.25, 0, 0);
    EXPECT_MAPS_TO(Tooth, tooth, kNanDouble, kNanDouble, 0, 0);
    EXPECT_MAPS_TO(Triangle, triangle, kNanDouble, kNanDouble, 0, 0);
    // In single precision u a hair below a whole number gives f = 1.
    for (const TestBuild& build : RunnableBuilds()) {
        const Floats t = MapCopies<float>(build, &KernelBuild::segmentToothMapFloat, &KernelBuild::segmentToothMapDouble,
                                          tooth.Params(), -5e-10);
        const Floats r = MapCopies<float>(build, &KernelBuild::segmentTriangleMapFloat,
                                          &KernelBuild::segmentTriangleMapDouble, triangle.Params(), -1e-9);
        for (float v : t) EXPECT_EQ(v, 1.25f) << build.name;
        for (float v : r) EXPECT_EQ(v, 0.25f) << build.name;
    }
}

TEST(SegmentKernels, WaveWorkedValues) {
    const auto wave = MakeWaveSegment(0, 1, 1, 3, 1, 0);  // Mid 2, HalfAmplitude 1, Rate pi
    EXPECT_MAPS_TO(Wave, wave, 0.0, 1.0, 2e-7, 1e-15);
    EXPECT_MAPS_TO(Wave, wave, 0.5, 2.0, 2e-7, 1e-15);
    EXPECT_MAPS_TO(Wave, wave, 1.0, 3.0, 2e-7, 1e-15);
    EXPECT_MAPS_TO(Wave, wave, kInfDouble, kNanDouble, 0, 0);
    EXPECT_MAPS_TO(Wave, wave, -kInfDouble, kNanDouble, 0, 0);
    EXPECT_MAPS_TO(Wave, wave, kNanDouble, kNanDouble, 0, 0);
}

TEST(SegmentKernels, GaussianAddsToOut) {
    const auto g = MakeGaussianSegment(1.0, 3.0, 1.0, 1.125, 0.0, 1.0);  // centre 1, Width 0.5, Height 2
    ASSERT_EQ(g.Width, 0.5);
    for (const TestBuild& build : RunnableBuilds()) {
        SCOPED_TRACE(build.name);
        // Twice over the same ramp: the bump twice. At the centre exactly Height, at x = 2 and 3
        // 2 exp(-0.25) and 2 exp(-1), far away (|u| > 27.3) nothing.
        double d[4] = {0.5, 0.5, 0.5, 0.5};
        float f[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        for (int pass = 0; pass < 2; ++pass) {
            build.table->segmentGaussianRampDouble(g.Params(), d, 1.0, 1.0, 3);
            build.table->segmentGaussianRampFloat(g.Params(), f, 1.0, 1.0, 3);
        }
        EXPECT_EQ(d[0], 4.5);
        EXPECT_EQ(d[1], (0.5 + 2 * std::exp(-0.25)) + 2 * std::exp(-0.25));
        EXPECT_EQ(d[2], (0.5 + 2 * std::exp(-1.0)) + 2 * std::exp(-1.0));
        EXPECT_EQ(d[3], 0.5);
        EXPECT_EQ(f[0], 4.5f);
        EXPECT_EQ(f[1], (0.5f + static_cast<float>(2 * std::exp(-0.25))) + static_cast<float>(2 * std::exp(-0.25)));
        const double far[2] = {60.0, kNanDouble};
        double out[2] = {0.25, 0.25};
        build.table->segmentGaussianMapDouble(g.Params(), out, far, 2);
        EXPECT_EQ(out[0], 0.25);
        EXPECT_TRUE(std::isnan(out[1]));
    }
}

// ---- The pair shapes: the split of their ramps and the part at SplitX ----

TEST(SegmentPairs, RampSplitCount) {
    const struct {
        double split, start, step;
        int32_t count, first;
    } table[] = {
        {1, 0, 0.25, 10, 5},                                // up to and including x = 1
        {1, 0.9, 0.5, 10, 1},         {1, 0, 0.25, 3, 3},   // more than count
        {1, 1, 0.25, 10, 0},                                // start at SplitX: all second
        {1, 2, 0.25, 10, 0},          {1, 0, 0.0, 10, 10},  // step 0: the quotient is infinite
        {1, 0, 1e-300, 10, 10},                             // beyond 32 bits
        {1, 0, -0.1, 10, 0},                                // a negative step never reaches SplitX: nothing, never fewer
        {1, 0, -1e-300, 10, 0},       {1, 0.95, -0.1, 10, 1},  // quotient -0.5 truncates to 0
        {1, kNanDouble, 0.25, 10, 0}, {1, 0, kNanDouble, 10, 10}, {1, 0, 0.25, 0, 0}, {1, 0, 0.25, -5, 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(PairRampFirstCount(row.split, row.start, row.step, row.count), row.first)
            << row.start << " by " << row.step << " of " << row.count;
}

TEST(SegmentPairs, RampsSendSplitXFirstAndMapsSecond) {
    const auto power = MakePowerPairSegment(0, 1, 2, 3, 0.3);  // SplitX 1, both parts 2 there
    const SegmentQuarticPairBlock quartic{MakeQuarticSegment(0, 0, 0, 0, 1, 0), MakeQuarticSegment(1, 0, 0, 0, 0, 7), 1};
    // Map: x = SplitX takes the second part; NaN too.
    EXPECT_MAPS_TO(QuarticPair, quartic, 1.0, 7.0, 0, 0);
    EXPECT_MAPS_TO(QuarticPair, quartic, 0.5, 0.5, 0, 0);
    EXPECT_MAPS_TO(QuarticPair, quartic, kNanDouble, kNanDouble, 0, 0);
    EXPECT_MAPS_TO(PowerPair, power, 1.0, 2.0, 0, 0);
    EXPECT_MAPS_TO(PowerPair, power, kNanDouble, kNanDouble, 0, 0);
    // Ramp: x = SplitX (element 4) still takes the first part.
    Guarded<double> d(9, 1);
    Guarded<float> f(9, 2);
    RampQuarticPair(quartic, d.data(), 0.0, 0.25, 9);
    RampQuarticPair(quartic, f.data(), 0.0, 0.25, 9);
    EXPECT_EQ(d.Values(), (Doubles{0, 0.25, 0.5, 0.75, 1.0, 7, 7, 7, 7}));
    EXPECT_EQ(f.Values(), (Floats{0, 0.25, 0.5, 0.75, 1.0, 7, 7, 7, 7}));
    // The power pair's parts meet at SplitX: ramp and map agree everywhere.
    Doubles xs(9);
    for (int i = 0; i < 9; ++i) xs[i] = 0.25 * i;
    Doubles mapped(9);
    SegmentPowerPairMapDouble(power.Params(), mapped.data(), xs.data(), 9);
    RampPowerPair(power, d.data(), 0.0, 0.25, 9);
    EXPECT_EQ(d.Values()[4], 2.0);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(d.Values()[i], mapped[i], 1e-6) << i;
    // A negative step from before SplitX: everything to the second part, nothing before out.
    Guarded<double> back(5, 3);
    RampQuarticPair(quartic, back.data(), 0.5, -0.1, 5);
    EXPECT_EQ(back.Values(), Doubles(5, 7.0));
    EXPECT_TRUE(d.GuardsIntact() && f.GuardsIntact() && back.GuardsIntact());
}

// The seven segment kernels whose AVX-512 level runs the AVX2 build, and no other.
TEST(SegmentKernels, KernelsSharedByTheAvxLevels) {
    const std::vector<std::string> shared{"SegmentLinearMapFloat",    "SegmentPowerPairMapFloat",
                                          "SegmentGaussianRampFloat", "SegmentGaussianMapFloat",
                                          "SegmentLinearMapDouble",   "SegmentGaussianRampDouble",
                                          "SegmentGaussianMapDouble"};
    std::vector<std::string> found;
#define VELTRANE_TEST_SHARED(Name, member, levels, Signature)                                  \
    if (std::string(#Name).rfind("Segment", 0) == 0) {                                         \
        if (KernelLevels::levels == KernelLevels::Avx2At512) found.push_back(#Name);           \
        else EXPECT_EQ(KernelLevels::levels, KernelLevels::EachLevel) << #Name;                \
        if (KernelLevels::levels == KernelLevels::Avx2At512)                                   \
            EXPECT_EQ(KernelBuildForLevel(9).member, KernelBuildForLevel(8).member) << #Name;  \
        else EXPECT_NE(KernelBuildForLevel(9).member, KernelBuildForLevel(8).member) << #Name; \
    }
    VELTRANE_KERNEL_LIST(VELTRANE_TEST_SHARED)
#undef VELTRANE_TEST_SHARED
    EXPECT_EQ(found, shared);
}

}  // namespace
}  // namespace veltrane::kernels::test
