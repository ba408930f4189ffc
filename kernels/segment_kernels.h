#pragma once
// Bodies of the envelope segment kernels (the blocks and their formulas: segment_blocks.h).
//
// Precision: the double forms compute in double. A float form either computes in double and
// rounds once when it stores (linear ramp, Bezier, cubic, quartic, the pairs, Gaussian), or
// rounds the parameters and x to float and computes in single (linear map, quadratic, power,
// stairs, pulse, tooth, triangle, wave).
// Ramps: x = start, then x += step per element in double. The ramps of the shapes whose results
// do not depend on an element's position evaluate their map over chunks of those x values; the
// power, stairs and wave ramps write the ramp into out first (a fill with start when |step| <
// 1e-10, else FillRamp) and then map out in place, so which elements are vector elements is the
// map's.
// Builds: the AVX builds fuse the multiply-adds written as MulAdd (one rounding; two in the
// generic build). Power and wave: in the AVX builds every complete vector uses the vector
// approximations (vector_math.h, vector_math_double.h), the elements left over the C runtime,
// like the generic build. The pair maps and the Gaussian kernels go one element at a time.

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "kernels/kernel_steps.h"
#include "kernels/kernels.h"
#include "kernels/segment_blocks.h"
#include "kernels/segment_steps.h"
#include "kernels/vector_math.h"
#include "kernels/vector_math_double.h"

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

template <class Block>
const Block& BlockAt(const double* params) {
    return *reinterpret_cast<const Block*>(params);
}

/// eval(ops, x) over count floats (computed in single).
template <class B, class Eval>
void MapFloats(float* out, const float* in, int32_t count, Eval&& eval) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, eval(ops, O::Load(in + i)));
    });
}

/// eval(ops, x) over count doubles; In float: widened to double, the result rounded to float.
template <class B, class In, class Out, class Eval>
void MapDoubles(Out* out, const In* in, int32_t count, Eval&& eval) {
    ForEachDouble<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        using V = typename O::V;
        V x;
        if constexpr (std::is_same_v<In, float>) x = LoadWidened<B, V>(in + i);
        else x = O::Load(in + i);
        if constexpr (std::is_same_v<Out, float>) StoreNarrowed<B, V>(out + i, eval(ops, x));
        else O::Store(out + i, eval(ops, x));
    });
}

inline constexpr int32_t kRampChunk = 256;

/// The ramp's x values (repeated double sums, X = float rounds each) in chunks; map(first, xs, n)
/// evaluates each chunk.
template <class B, class X, class Map>
void RampInChunks(double start, double step, int32_t count, Map&& map) {
    X xs[kRampChunk];
    double x = start;
    for (int32_t first = 0; first < count; first += kRampChunk) {
        const int32_t n = std::min(count - first, kRampChunk);
        for (int32_t j = 0; j < n; ++j) {
            xs[j] = static_cast<X>(x);
            x += step;
        }
        map(first, xs, n);
    }
}

/// The ramp of a shape computed in single (float) or in double (both element types).
template <class B, class Eval>
void RampSingle(float* out, double start, double step, int32_t count, Eval&& eval) {
    RampInChunks<B, float>(start, step, count,
                           [&](int32_t first, const float* xs, int32_t n) { MapFloats<B>(out + first, xs, n, eval); });
}
template <class B, class T, class Eval>
void RampDouble(T* out, double start, double step, int32_t count, Eval&& eval) {
    RampInChunks<B, double>(start, step, count,
                            [&](int32_t first, const double* xs, int32_t n) { MapDoubles<B>(out + first, xs, n, eval); });
}

/// The ramp written into out: every element start when |step| < 1e-10, else FillRamp.
template <class B, class T>
void WriteRamp(T* out, double start, double step, int32_t count) {
    if (__builtin_fabs(step) < 1e-10) {
        const T value = static_cast<T>(start);
        for (int32_t i = 0; i < count; ++i) out[i] = value;
    } else if constexpr (std::is_same_v<T, float>) {
        kernels::FillRampFloat.Get()(out, count, start, step);
    } else {
        kernels::FillRampDouble.Get()(out, count, start, step);
    }
}

/// The ramp and the map of a formula evaluated in X: float (computed in single) or double.
template <class B, class X, class T, class Eval>
void RampIn(T* out, double start, double step, int32_t count, Eval&& eval) {
    if constexpr (std::is_same_v<X, float>) RampSingle<B>(out, start, step, count, eval);
    else RampDouble<B>(out, start, step, count, eval);
}
template <class B, class X, class T, class Eval>
void MapIn(T* out, const T* in, int32_t count, Eval&& eval) {
    if constexpr (std::is_same_v<X, float>) MapFloats<B>(out, in, count, eval);
    else MapDoubles<B>(out, in, count, eval);
}

// ---- Linear ----

/// The value advances by dv = step * Slope from start * Slope + Intercept (fused in the AVX
/// builds).
template <class B, class T>
void LinearRamp(const double* params, T* out, double start, double step, int32_t count) {
    const auto& p = BlockAt<SegmentLinearBlock>(params);
    double v = B::Double1::MulAdd(p.Slope, start, p.Intercept);
    const double dv = step * p.Slope;
    for (int32_t i = 0; i < count; ++i) {
        out[i] = static_cast<T>(v);
        v += dv;
    }
}

/// Through the ScaleThenOffset kernel pointer: the float form with the parameters rounded to float.
template <class B, class T>
void LinearMap(const double* params, T* out, const T* in, int32_t count) {
    const auto& p = BlockAt<SegmentLinearBlock>(params);
    if constexpr (std::is_same_v<T, float>)
        kernels::ScaleThenOffsetFloat.Get()(out, in, count, static_cast<float>(p.Slope), static_cast<float>(p.Intercept));
    else kernels::ScaleThenOffsetDouble.Get()(out, in, count, p.Slope, p.Intercept);
}

// ---- Quadratic: ((x x) C2 + C1 x) + C0, fused as fma(C2, x x, C1 x) + C0 ----

/// The formula in T (float: the coefficients rounded to float).
template <class B, class T>
auto Quadratic(const double* params) {
    const auto& p = BlockAt<SegmentQuadraticBlock>(params);
    const T c2 = static_cast<T>(p.C2), c1 = static_cast<T>(p.C1), c0 = static_cast<T>(p.C0);
    return [=](auto ops, auto x) {
        using O = decltype(ops);
        return O::MulAdd(x * x, O::Set(c2), O::Set(c1) * x) + O::Set(c0);
    };
}

template <class B, class T>
void QuadraticRamp(const double* params, T* out, double start, double step, int32_t count) {
    RampIn<B, T>(out, start, step, count, Quadratic<B, T>(params));
}
template <class B, class T>
void QuadraticMap(const double* params, T* out, const T* in, int32_t count) {
    MapIn<B, T>(out, in, count, Quadratic<B, T>(params));
}

// ---- Bezier: t from the root (0 where its argument is not positive), then the quadratic in t ----

template <class B>
auto Bezier(const double* params) {
    const auto& p = BlockAt<SegmentBezierBlock>(params);
    return [p](auto ops, auto x) {
        using O = decltype(ops);
        const auto r = O::MulAdd(x, O::Set(p.RootSlope), O::Set(p.RootBias));
        const auto s = O::Sqrt(O::Max(r, O::Set(0.0)));  // NaN, -0 and negative r give 0
        const auto t = O::MulAdd(s, O::Set(p.RootScale), O::Set(p.TOffset));
        return O::MulAdd(t * t, O::Set(p.C2), O::Set(p.C1) * t) + O::Set(p.C0);
    };
}

template <class B, class T>
void BezierRamp(const double* params, T* out, double start, double step, int32_t count) {
    RampIn<B, double>(out, start, step, count, Bezier<B>(params));
}
template <class B, class T>
void BezierMap(const double* params, T* out, const T* in, int32_t count) {
    MapIn<B, double>(out, in, count, Bezier<B>(params));
}

// ---- Cubic: C1 x + (C3 x x x + C2 x x) + C0, fused as C0 + fma(C1, x, fma(x, x (C3 x), x (C2 x))) ----

template <class B>
auto Cubic(const double* params) {
    const auto& p = BlockAt<SegmentCubicBlock>(params);
    return [p](auto ops, auto x) {
        using O = decltype(ops);
        const auto inner = O::MulAdd((O::Set(p.C3) * x) * x, x, (O::Set(p.C2) * x) * x);
        return O::MulAdd(O::Set(p.C1), x, inner) + O::Set(p.C0);
    };
}

template <class B, class T>
void CubicRamp(const double* params, T* out, double start, double step, int32_t count) {
    RampIn<B, double>(out, start, step, count, Cubic<B>(params));
}
template <class B, class T>
void CubicMap(const double* params, T* out, const T* in, int32_t count) {
    MapIn<B, double>(out, in, count, Cubic<B>(params));
}

// ---- Quartic in u = x + Offset: C1 u + (C2 u u + (C4 u u u u + C3 u u u)) + C0, fused as
// C0 + fma(C1, u, fma(u, C2 u, fma(u, u (u (C4 u)), C3 u u u))) ----

/// The polynomial of u; kAddOffset: u = x + Offset (the maps), else x is u already (the ramps,
/// which add Offset to start once).
template <class B, bool kAddOffset>
auto Quartic(const double* params) {
    const auto& p = BlockAt<SegmentQuarticBlock>(params);
    return [p](auto ops, auto x) {
        using O = decltype(ops);
        const auto u = kAddOffset ? x + O::Set(p.Offset) : x;
        const auto u3c4 = ((O::Set(p.C4) * u) * u) * u;
        const auto u3c3 = ((O::Set(p.C3) * u) * u) * u;
        const auto inner = O::MulAdd(O::Set(p.C2) * u, u, O::MulAdd(u3c4, u, u3c3));
        return O::MulAdd(O::Set(p.C1), u, inner) + O::Set(p.C0);
    };
}

template <class B, class T>
void QuarticRamp(const double* params, T* out, double start, double step, int32_t count) {
    RampIn<B, double>(out, start + BlockAt<SegmentQuarticBlock>(params).Offset, step, count, Quartic<B, false>(params));
}
template <class B, class T>
void QuarticMap(const double* params, T* out, const T* in, int32_t count) {
    MapIn<B, double>(out, in, count, Quartic<B, true>(params));
}

/// With d = u u: u C1 + (d C2 + (C4 d d + C3 u d)) + C0, the part chosen by SplitX > x (NaN:
/// the second).
template <class B, class T>
void QuarticPairMap(const double* params, T* out, const T* in, int32_t count) {
    using S = typename B::Double1;
    const auto& pair = BlockAt<SegmentQuarticPairBlock>(params);
    for (int32_t i = 0; i < count; ++i) {
        const double x = in[i];
        const SegmentQuarticBlock& p = pair.SplitX > x ? pair.First : pair.Second;
        const double u = x + p.Offset, d = u * u;
        const double inner = S::MulAdd(d, p.C2, S::MulAdd(p.C4 * d, d, (p.C3 * u) * d));
        out[i] = static_cast<T>(S::MulAdd(u, p.C1, inner) + p.C0);
    }
}

// ---- Power: u = max((x + Offset) Scale, 0), w = max(1 - u^E1, 0), y = (1 - w^E2) Height + Base ----
// The maxima keep NaN (0 > v ? 0 : v), so a NaN x gives NaN in every build and position.

template <class T>
struct PowerParams {
    T offset, scale, base, height, e1, e2;
};

template <class B, class T>
PowerParams<T> PowerOf(const SegmentPowerBlock& p) {
    return {static_cast<T>(p.Offset), static_cast<T>(p.Scale),     static_cast<T>(p.Base),
            static_cast<T>(p.Height), static_cast<T>(p.Exponent1), static_cast<T>(p.Exponent2)};
}

/// One element with the C runtime's power function.
template <class B, class T>
T PowerOne(const PowerParams<T>& p, T x) {
    T u = (x + p.offset) * p.scale;
    u = T(0) > u ? T(0) : u;
    T w = T(1) - (std::is_same_v<T, float> ? __builtin_powf(u, p.e1) : __builtin_pow(u, p.e1));
    w = T(0) > w ? T(0) : w;
    const T b = std::is_same_v<T, float> ? __builtin_powf(w, p.e2) : __builtin_pow(w, p.e2);
    return (T(1) - b) * p.height + p.base;
}

/// A vector of the AVX builds with the approximated power (ApproxPowf or ApproxPow).
template <class O, class T>
typename O::V PowerVector(const PowerParams<T>& p, typename O::V x) {
    const auto zero = O::Set(T(0)), one = O::Set(T(1));
    const auto u = O::Max(zero, (x + O::Set(p.offset)) * O::Set(p.scale));
    typename O::V a, b;
    if constexpr (std::is_same_v<T, float>) a = ApproxPowf<O>(u, O::Set(p.e1));
    else a = ApproxPow<O>(u, O::Set(p.e1));
    const auto w = O::Max(zero, one - a);
    if constexpr (std::is_same_v<T, float>) b = ApproxPowf<O>(w, O::Set(p.e2));
    else b = ApproxPow<O>(w, O::Set(p.e2));
    return (one - b) * O::Set(p.height) + O::Set(p.base);
}

/// The double vector widths of the AVX builds' approximations: the build's own, then 2 lanes.
template <class B>
using AvxDoubleSteps = std::conditional_t<B::kIndex == 1, std::tuple<AvxDoubles<B, 4>, AvxDoubles<B, 2>>,
                                          std::tuple<AvxDoubles<B, 8>, AvxDoubles<B, 4>, AvxDoubles<B, 2>>>;

/// vector(ops, x) over the complete vectors of the AVX builds, one(x) for the rest and for every
/// element of the generic build.
template <class B, class T, class Vector, class One>
void MapApproximated(T* out, const T* in, int32_t count, Vector&& vector, One&& one) {
    if constexpr (B::kIndex == 0) {
        for (int32_t i = 0; i < count; ++i) out[i] = one(in[i]);
    } else {
        using Widths = std::conditional_t<std::is_same_v<T, float>, typename B::Floats, AvxDoubleSteps<B>>;
        const int32_t done = VectorSteps<Widths>::Run(count, [&](auto ops, int32_t i) {
            using O = decltype(ops);
            O::Store(out + i, vector(ops, O::Load(in + i)));
        });
        for (int32_t i = done; i < count; ++i) out[i] = one(in[i]);
    }
}

template <class B, class T>
void PowerMap(const double* params, T* out, const T* in, int32_t count) {
    const PowerParams<T> p = PowerOf<B, T>(BlockAt<SegmentPowerBlock>(params));
    MapApproximated<B>(
        out, in, count, [&](auto ops, auto x) { return PowerVector<decltype(ops)>(p, x); },
        [&](T x) { return PowerOne<B>(p, x); });
}

template <class B, class T>
void PowerRamp(const double* params, T* out, double start, double step, int32_t count) {
    WriteRamp<B>(out, start, step, count);
    PowerMap<B>(params, out, out, count);
}

/// In double with the C runtime's power, the part chosen by SplitX > x; the final multiply-add
/// fused in the AVX builds.
template <class B, class T>
void PowerPairMap(const double* params, T* out, const T* in, int32_t count) {
    const auto& pair = BlockAt<SegmentPowerPairBlock>(params);
    for (int32_t i = 0; i < count; ++i) {
        const double x = in[i];
        const SegmentPowerBlock& p = pair.SplitX > x ? pair.First : pair.Second;
        double u = (x + p.Offset) * p.Scale;
        u = 0.0 > u ? 0.0 : u;
        double w = 1.0 - __builtin_pow(u, p.Exponent1);
        w = 0.0 > w ? 0.0 : w;
        out[i] = static_cast<T>(B::Double1::MulAdd(1.0 - __builtin_pow(w, p.Exponent2), p.Height, p.Base));
    }
}

// ---- Stairs: trunc((x - StartX) StepsPerX) StepHeight + StartY ----
// Vector steps multiply and add apart in every build; the AVX builds fuse their leftovers.

template <class B, class T>
void StairsMap(const double* params, T* out, const T* in, int32_t count) {
    const auto& p = BlockAt<SegmentStairsBlock>(params);
    const T startX = static_cast<T>(p.StartX), perX = static_cast<T>(p.StepsPerX);
    const T height = static_cast<T>(p.StepHeight), startY = static_cast<T>(p.StartY);
    auto eval = [&](auto ops, auto x) {
        using O = decltype(ops);
        const auto u = (x - O::Set(startX)) * O::Set(perX);
        typename O::V k;
        if constexpr (std::is_same_v<T, float>) k = O::ToFloat(O::Trunc(u));
        else k = TruncDouble<B>(u);
        if constexpr (O::kLanes == 1) return O::MulAdd(k, height, startY);
        else return k * O::Set(height) + O::Set(startY);
    };
    MapIn<B, T>(out, in, count, eval);
}

template <class B, class T>
void StairsRamp(const double* params, T* out, double start, double step, int32_t count) {
    WriteRamp<B>(out, start, step, count);
    StairsMap<B>(params, out, out, count);
}

// ---- Pulse: LevelA where trunc((x - StartX) HalfPeriodsPerX) is even, else LevelB ----

template <class B, class T>
auto Pulse(const double* params) {
    const auto& p = BlockAt<SegmentPulseBlock>(params);
    const T startX = static_cast<T>(p.StartX), perX = static_cast<T>(p.HalfPeriodsPerX);
    const T a = static_cast<T>(p.LevelA), b = static_cast<T>(p.LevelB);
    return [=](auto ops, auto x) {
        using O = decltype(ops);
        return PickByParity<B>((x - O::Set(startX)) * O::Set(perX), O::Set(a), O::Set(b));
    };
}

template <class B, class T>
void PulseRamp(const double* params, T* out, double start, double step, int32_t count) {
    RampIn<B, T>(out, start, step, count, Pulse<B, T>(params));
}
template <class B, class T>
void PulseMap(const double* params, T* out, const T* in, int32_t count) {
    MapIn<B, T>(out, in, count, Pulse<B, T>(params));
}

// ---- Tooth and triangle on f = u - floor(u), u = (x - StartX) rate ----

/// kTriangle: (1 - |2f - 1|) Height + Base, else f Height + Base; the multiply-adds fused in the
/// AVX builds.
template <class B, class T, bool kTriangle>
auto Periodic(const double* params) {
    double startX, base, height, rate;
    if constexpr (kTriangle) {
        const auto& p = BlockAt<SegmentTriangleBlock>(params);
        startX = p.StartX, base = p.Base, height = p.Height, rate = p.Rate;
    } else {
        const auto& p = BlockAt<SegmentToothBlock>(params);
        startX = p.StartX, base = p.Base, height = p.Height, rate = p.TeethPerX;
    }
    const T s = static_cast<T>(startX), b = static_cast<T>(base), h = static_cast<T>(height), r = static_cast<T>(rate);
    return [=](auto ops, auto x) {
        using O = decltype(ops);
        const auto u = (x - O::Set(s)) * O::Set(r);
        const auto f = u - Floor<B>(u);
        if constexpr (kTriangle) {
            const auto g = O::MulAdd(f, O::Set(T(2)), O::Set(T(-1)));
            return O::MulAdd(O::Set(T(1)) - Abs<B>(g), O::Set(h), O::Set(b));
        } else {
            return O::MulAdd(f, O::Set(h), O::Set(b));
        }
    };
}

template <class B, class T>
void ToothRamp(const double* params, T* out, double start, double step, int32_t count) {
    RampIn<B, T>(out, start, step, count, Periodic<B, T, false>(params));
}
template <class B, class T>
void ToothMap(const double* params, T* out, const T* in, int32_t count) {
    MapIn<B, T>(out, in, count, Periodic<B, T, false>(params));
}
template <class B, class T>
void TriangleRamp(const double* params, T* out, double start, double step, int32_t count) {
    RampIn<B, T>(out, start, step, count, Periodic<B, T, true>(params));
}
template <class B, class T>
void TriangleMap(const double* params, T* out, const T* in, int32_t count) {
    MapIn<B, T>(out, in, count, Periodic<B, T, true>(params));
}

// ---- Wave: sin((x - StartX) Rate - pi/2) HalfAmplitude + Mid ----
// The AVX builds: CephesSinF / CephesSin on complete vectors, the C runtime's sine on the rest;
// the final multiply-add fused. The generic build: the C runtime's sine and two roundings.

template <class B, class T>
void WaveMap(const double* params, T* out, const T* in, int32_t count) {
    const auto& p = BlockAt<SegmentWaveBlock>(params);
    const T startX = static_cast<T>(p.StartX), rate = static_cast<T>(p.Rate);
    const T half = static_cast<T>(p.HalfAmplitude), mid = static_cast<T>(p.Mid);
    const T quarter = std::is_same_v<T, float> ? T(1.5707964f) : T(1.5707963267948966);
    using One = std::conditional_t<std::is_same_v<T, float>, typename B::Float1, typename B::Double1>;
    MapApproximated<B>(
        out, in, count,
        [&](auto ops, auto x) {
            using O = decltype(ops);
            const auto theta = (x - O::Set(startX)) * O::Set(rate) - O::Set(quarter);
            typename O::V s;
            if constexpr (std::is_same_v<T, float>) s = CephesSinF<O>(theta);
            else s = CephesSin<O>(theta);
            return O::MulAdd(s, O::Set(half), O::Set(mid));
        },
        [&](T x) {
            const T theta = (x - startX) * rate - quarter;
            return One::MulAdd(std::is_same_v<T, float> ? __builtin_sinf(theta) : __builtin_sin(theta), half, mid);
        });
}

template <class B, class T>
void WaveRamp(const double* params, T* out, double start, double step, int32_t count) {
    WriteRamp<B>(out, start, step, count);
    WaveMap<B>(params, out, out, count);
}

// ---- Gaussian: out[i] += Height exp(u * -u), u = Width (NegCenter + x) ----
// One element at a time with the C runtime's exponential and no fused steps, so every build
// gives the same bits. Float forms: the product rounded to float, then added in single.

template <class B, class T>
void AddGaussian(const SegmentGaussianBlock& p, T& out, double x) {
    const double u = p.Width * (p.NegCenter + x);
    const double product = __builtin_exp(u * -u) * p.Height;
    out = static_cast<T>(product) + out;
}

template <class B, class T>
void GaussianRamp(const double* params, T* out, double start, double step, int32_t count) {
    const auto& p = BlockAt<SegmentGaussianBlock>(params);
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step) AddGaussian<B>(p, out[i], x);
}

template <class B, class T>
void GaussianMap(const double* params, T* out, const T* in, int32_t count) {
    const auto& p = BlockAt<SegmentGaussianBlock>(params);
    for (int32_t i = 0; i < count; ++i) AddGaussian<B>(p, out[i], in[i]);
}

// ---- The kernels: each shape's float and double forms of <Shape>Ramp and <Shape>Map ----

#define VELTRANE_SEGMENT_MAPS(Shape)                                                                     \
    template <class B>                                                                                   \
    void Segment##Shape##MapFloat(const double* params, float* out, const float* in, int32_t count) {    \
        Shape##Map<B>(params, out, in, count);                                                           \
    }                                                                                                    \
    template <class B>                                                                                   \
    void Segment##Shape##MapDouble(const double* params, double* out, const double* in, int32_t count) { \
        Shape##Map<B>(params, out, in, count);                                                           \
    }
#define VELTRANE_SEGMENT_RAMPS_AND_MAPS(Shape)                                                                     \
    VELTRANE_SEGMENT_MAPS(Shape)                                                                                   \
    template <class B>                                                                                             \
    void Segment##Shape##RampFloat(const double* params, float* out, double start, double step, int32_t count) {   \
        Shape##Ramp<B>(params, out, start, step, count);                                                           \
    }                                                                                                              \
    template <class B>                                                                                             \
    void Segment##Shape##RampDouble(const double* params, double* out, double start, double step, int32_t count) { \
        Shape##Ramp<B>(params, out, start, step, count);                                                           \
    }

VELTRANE_SEGMENT_RAMPS_AND_MAPS(Linear)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Quadratic)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Bezier)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Cubic)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Quartic)
VELTRANE_SEGMENT_MAPS(QuarticPair)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Power)
VELTRANE_SEGMENT_MAPS(PowerPair)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Stairs)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Pulse)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Tooth)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Triangle)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Wave)
VELTRANE_SEGMENT_RAMPS_AND_MAPS(Gaussian)

#undef VELTRANE_SEGMENT_RAMPS_AND_MAPS
#undef VELTRANE_SEGMENT_MAPS

}  // namespace
}  // namespace veltrane::kernels::body
