/*
 * Evaluates 14 envelope segment shapes from parameter blocks passed as plain doubles. For 13 of
 * them a struct supplies Eval for a single x, and the Map and Ramp templates wrap it in a loop,
 * over given inputs or over a running x; the Gaussian has its own two loops because it adds to out
 * instead of overwriting it. Of rebuilds the typed block from the doubles at the start of each
 * loop. kLoops collects the results by shape, and the two accessors hand out one table per
 * compilation. Some formulas narrow to float before the arithmetic and others stay in double until
 * the end, so precision differs by shape.
 */
#pragma once
// The segment shapes' formulas as plain loops, the references of bench_segment_kernels: each
// shape's float map and float ramp with the C runtime's functions. Compiled twice, as scalar
// loops (-O2 -fno-tree-vectorize) and for the compiler to vectorise (-O3 -mavx2 -mfma); every
// function is a template on its source's tag, so the two never merge.

#include <cstdint>
#include <cstring>

#include "kernels/segment_blocks.h"

using namespace veltrane;

namespace veltrane::bench::segments {

using MapLoop = void (*)(const double* params, float* out, const float* in, int32_t n);
using RampLoop = void (*)(const double* params, float* out, double start, double step, int32_t n);

// One shape's pair of loops. The benchmark appends "Map" or "Ramp" to name for its labels.
struct ShapeLoops {
    const char* name;
    MapLoop map;
    RampLoop ramp;  // null for the pair shapes
};

// The benchmark walks its own list of blocks and kernels up to this count, so a new shape goes
// into both tables at the same position.
constexpr int kShapes = 14;
struct LoopTable {
    ShapeLoops shapes[kShapes];
};

const LoopTable& ScalarLoops();
// Compiled for AVX2 and FMA, so the processor must be checked before this is called.
const LoopTable& AutoVectorisedLoops();

using namespace veltrane::kernels;

// memcpy rather than a cast, which would break the aliasing rules. p must point to at least
// sizeof(Block) bytes, laid out as the block itself. The local copy also tells the compiler that
// writes to out can't change the parameters.
template <class Tag, class Block>
Block Of(const double* p) {
    Block b;
    std::memcpy(&b, p, sizeof b);
    return b;
}

// Each formula: Eval(block, x) with x the map's input or the ramp's running x.
template <class Tag>
struct Linear {
    // Works in float: x and the coefficients are narrowed before the multiply.
    static float Eval(const SegmentLinearBlock& p, double x) {
        return static_cast<float>(x) * static_cast<float>(p.Slope) + static_cast<float>(p.Intercept);
    }
};
template <class Tag>
struct Quadratic {
    static float Eval(const SegmentQuadraticBlock& p, double xd) {
        const float x = static_cast<float>(xd);
        return x * x * static_cast<float>(p.C2) + static_cast<float>(p.C1) * x + static_cast<float>(p.C0);
    }
};
template <class Tag>
struct Bezier {
    static float Eval(const SegmentBezierBlock& p, double x) {
        // Finds the curve parameter t for x through a square root, then evaluates a quadratic in
        // t. A negative r, as rounding may give near the end of the curve, counts as 0 so that the
        // root isn't NaN.
        const double r = x * p.RootSlope + p.RootBias;
        const double t = (r > 0 ? __builtin_sqrt(r) : 0.0) * p.RootScale + p.TOffset;
        return static_cast<float>(t * t * p.C2 + p.C1 * t + p.C0);
    }
};
template <class Tag>
struct Cubic {
    // Stays in double and narrows only the finished sum.
    static float Eval(const SegmentCubicBlock& p, double x) {
        return static_cast<float>(p.C1 * x + (p.C3 * x * x * x + p.C2 * x * x) + p.C0);
    }
};
template <class Tag>
struct Quartic {
    static float Eval(const SegmentQuarticBlock& p, double x) {
        // The polynomial is in u, so the coefficients belong to x shifted by Offset, not to x
        // itself.
        const double u = x + p.Offset;
        return static_cast<float>(p.C1 * u + (p.C2 * u * u + (p.C4 * u * u * u * u + p.C3 * u * u * u)) + p.C0);
    }
};
template <class Tag>
struct QuarticPair {
    // x equal to SplitX takes Second. The choice is made for each x, so inputs need not be sorted.
    static float Eval(const SegmentQuarticPairBlock& b, double x) {
        return Quartic<Tag>::Eval(b.SplitX > x ? b.First : b.Second, x);
    }
};
template <class Tag>
struct Power {
    static float Eval(const SegmentPowerBlock& p, double xd) {
        // u is the place along the segment, and the curve is 1 - (1 - u^Exponent1)^Exponent2. With
        // both exponents 1, u = 0.25 gives w = 0.75 and a result of 0.25 * Height + Base.
        float u = (static_cast<float>(xd) + static_cast<float>(p.Offset)) * static_cast<float>(p.Scale);
        // Both clamps keep a negative base out of powf, which would return NaN for a fractional
        // exponent. With positive exponents they also hold the curve at Base for u below 0 and at
        // Base + Height for u above 1.
        u = u < 0 ? 0.0f : u;
        float w = 1.0f - __builtin_powf(u, static_cast<float>(p.Exponent1));
        w = w < 0 ? 0.0f : w;
        return (1.0f - __builtin_powf(w, static_cast<float>(p.Exponent2))) * static_cast<float>(p.Height) +
               static_cast<float>(p.Base);
    }
};
template <class Tag>
struct PowerPair {
    static float Eval(const SegmentPowerPairBlock& b, double x) {
        // Chooses the half first and then applies the same curve as Power, but with pow in double,
        // so its cost isn't directly comparable with the float version.
        const SegmentPowerBlock& p = b.SplitX > x ? b.First : b.Second;
        double u = (x + p.Offset) * p.Scale;
        u = u < 0 ? 0.0 : u;
        double w = 1.0 - __builtin_pow(u, p.Exponent1);
        w = w < 0 ? 0.0 : w;
        return static_cast<float>((1.0 - __builtin_pow(w, p.Exponent2)) * p.Height + p.Base);
    }
};
template <class Tag>
struct Stairs {
    static float Eval(const SegmentStairsBlock& p, double xd) {
        // The cast drops the fraction, so the level changes at whole values of u: with StartX 0
        // and StepsPerX 3, x = 0.9 gives u = 2.7 and a height of StartY + 2 * StepHeight.
        // Truncation is towards zero, so u between -1 and 0 still gives StartY.
        const float u = (static_cast<float>(xd) - static_cast<float>(p.StartX)) * static_cast<float>(p.StepsPerX);
        return static_cast<float>(static_cast<int32_t>(u)) * static_cast<float>(p.StepHeight) +
               static_cast<float>(p.StartY);
    }
};
template <class Tag>
struct Pulse {
    static float Eval(const SegmentPulseBlock& p, double xd) {
        // u counts half periods, and its lowest bit picks the level: with StartX 0 and
        // HalfPeriodsPerX 4, x = 0.3 gives 1, so LevelB, and x = 0.6 gives 2, so LevelA.
        const float u = (static_cast<float>(xd) - static_cast<float>(p.StartX)) * static_cast<float>(p.HalfPeriodsPerX);
        return static_cast<int32_t>(u) & 1 ? static_cast<float>(p.LevelB) : static_cast<float>(p.LevelA);
    }
};
template <class Tag>
struct Tooth {
    static float Eval(const SegmentToothBlock& p, double xd) {
        // Subtracting the floor leaves the place within a tooth, from 0 up to but normally not
        // reaching 1, so each tooth climbs from Base and drops back. floorf, unlike a cast, keeps
        // this right for x below StartX too.
        const float u = (static_cast<float>(xd) - static_cast<float>(p.StartX)) * static_cast<float>(p.TeethPerX);
        return (u - __builtin_floorf(u)) * static_cast<float>(p.Height) + static_cast<float>(p.Base);
    }
};
template <class Tag>
struct Triangle {
    static float Eval(const SegmentTriangleBlock& p, double xd) {
        const float u = (static_cast<float>(xd) - static_cast<float>(p.StartX)) * static_cast<float>(p.Rate);
        // f is the place within a period. The next line folds it into a rise and a fall: 0 gives
        // 0, 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 0.5 again.
        const float f = u - __builtin_floorf(u);
        return (1.0f - __builtin_fabsf(f * 2.0f - 1.0f)) * static_cast<float>(p.Height) + static_cast<float>(p.Base);
    }
};
template <class Tag>
struct Wave {
    static float Eval(const SegmentWaveBlock& p, double xd) {
        // The quarter turn taken off makes the wave begin at sin(-pi/2) = -1, so at StartX the
        // value is Mid - HalfAmplitude.
        const float theta = (static_cast<float>(xd) - static_cast<float>(p.StartX)) * static_cast<float>(p.Rate) -
                            1.5707964f;
        return __builtin_sinf(theta) * static_cast<float>(p.HalfAmplitude) + static_cast<float>(p.Mid);
    }
};

// F is passed as a template, so Eval is a direct call the compiler can inline and, in the
// vectorised compilation, widen; a function pointer per sample would prevent that.
template <class Tag, template <class> class F, class Block>
void Map(const double* params, float* out, const float* in, int32_t n) {
    const Block p = Of<Tag, Block>(params);
    for (int32_t i = 0; i < n; ++i) out[i] = F<Tag>::Eval(p, in[i]);
}

// x is a running double sum, so each element depends on the one before and rounding can build up
// over long ramps. The benchmark's step of 2 / 4096 is a power of two and adds exactly.
template <class Tag, template <class> class F, class Block>
void Ramp(const double* params, float* out, double start, double step, int32_t n) {
    const Block p = Of<Tag, Block>(params);
    double x = start;
    for (int32_t i = 0; i < n; ++i, x += step) out[i] = F<Tag>::Eval(p, x);
}

/// The Gaussian adds its bump to out.
template <class Tag>
struct Gaussian {
    // A bell of the given Height that peaks where x equals -NegCenter, since u is 0 there. At u =
    // 1 it has fallen to Height / e, about 0.37 of the peak.
    static float Bump(const SegmentGaussianBlock& p, double x) {
        const double u = p.Width * (p.NegCenter + x);
        return static_cast<float>(__builtin_exp(u * -u) * p.Height);
    }
    // out is an input as well, so it must hold valid values before the call, and a repeated call
    // adds the bump again.
    static void MapLoop(const double* params, float* out, const float* in, int32_t n) {
        const auto p = Of<Tag, SegmentGaussianBlock>(params);
        for (int32_t i = 0; i < n; ++i) out[i] += Bump(p, in[i]);
    }
    // Steps x as Ramp does, but adds to out, which is why Ramp itself can't be used here.
    static void RampLoop(const double* params, float* out, double start, double step, int32_t n) {
        const auto p = Of<Tag, SegmentGaussianBlock>(params);
        double x = start;
        for (int32_t i = 0; i < n; ++i, x += step) out[i] += Bump(p, x);
    }
};

/// In the order of the shapes' kernels.
template <class Tag>
inline constexpr LoopTable kLoops{{
    {"Linear", &Map<Tag, Linear, SegmentLinearBlock>, &Ramp<Tag, Linear, SegmentLinearBlock>},
    {"Quadratic", &Map<Tag, Quadratic, SegmentQuadraticBlock>, &Ramp<Tag, Quadratic, SegmentQuadraticBlock>},
    {"Bezier", &Map<Tag, Bezier, SegmentBezierBlock>, &Ramp<Tag, Bezier, SegmentBezierBlock>},
    {"Cubic", &Map<Tag, Cubic, SegmentCubicBlock>, &Ramp<Tag, Cubic, SegmentCubicBlock>},
    {"Quartic", &Map<Tag, Quartic, SegmentQuarticBlock>, &Ramp<Tag, Quartic, SegmentQuarticBlock>},
    {"QuarticPair", &Map<Tag, QuarticPair, SegmentQuarticPairBlock>, nullptr},
    {"Power", &Map<Tag, Power, SegmentPowerBlock>, &Ramp<Tag, Power, SegmentPowerBlock>},
    {"PowerPair", &Map<Tag, PowerPair, SegmentPowerPairBlock>, nullptr},
    {"Stairs", &Map<Tag, Stairs, SegmentStairsBlock>, &Ramp<Tag, Stairs, SegmentStairsBlock>},
    {"Pulse", &Map<Tag, Pulse, SegmentPulseBlock>, &Ramp<Tag, Pulse, SegmentPulseBlock>},
    {"Tooth", &Map<Tag, Tooth, SegmentToothBlock>, &Ramp<Tag, Tooth, SegmentToothBlock>},
    {"Triangle", &Map<Tag, Triangle, SegmentTriangleBlock>, &Ramp<Tag, Triangle, SegmentTriangleBlock>},
    {"Wave", &Map<Tag, Wave, SegmentWaveBlock>, &Ramp<Tag, Wave, SegmentWaveBlock>},
    {"Gaussian", &Gaussian<Tag>::MapLoop, &Gaussian<Tag>::RampLoop},
}};

}  // namespace veltrane::bench::segments
