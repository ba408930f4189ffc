#pragma once
// Bodies of the phase-shaping mode kernels (modes 1 to 29) and the steps they share.
//
// The frame every mode follows: the parameter of sample i is param[i >> (shift AND 31)] in every
// step of every build; steps run 4 floats a vector (generic), 8 then one 4 (AVX2) or 16, 8, 4
// (AVX-512), the last count mod 4 one at a time. The table is read with the readers' own bodies
// (WavetableReadLinear/Cubic<B>, called directly), so a mode's readings split and wrap exactly as
// the readers do: any position, also negative, NaN or huge, stays within the table.
//
// Orders of steps: shape then read (out = shaped phases, read in place), shape-read-weight (a
// window of the unshaped phase after the reading), read then shape the value, read-map-read
// (self-warp), and block-wise (256 samples, two stack arrays) for the two-reading modes.
//
// Where the builds differ: the AVX builds fuse p * a + b where a mode forms its parameter that way
// (modes 1, 3, 4-10, 13, 14, 26, 27; every step), the one-at-a-time blends of modes 17 and 25 and
// the one-at-a-time k of mode 23; their vector steps use the inline approximations
// (vector_math.h) for exp, pow, sin and cos, while the generic build and every one-at-a-time step
// call the C runtime. The windows and the ring sine multiply unfused in every build.

#include <cstdint>

#include "kernels/kernel_steps.h"
#include "kernels/vector_math.h"
#include "kernels/wavetable_kernels.h"

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

/// Samples per block of the block-wise modes (a multiple of every step width).
constexpr int32_t kShapeBlock = 256;

/// The parameters of samples i .. i + lanes - 1: param[i >> (shift AND 31)] lane by lane.
template <class O>
[[gnu::always_inline]] inline typename O::V ParamAt(const float* param, int32_t shift, int32_t i) {
    const int32_t s = shift & 31;
    if (s == 0) return O::Load(param + i);
    const int32_t first = i >> s;
    if (first == (i + O::kLanes - 1) >> s) return O::Set(param[first]);
    float lanes[O::kLanes];
    for (int32_t lane = 0; lane < O::kLanes; ++lane) lanes[lane] = param[(i + lane) >> s];
    return O::Load(lanes);
}

/// Whether a step evaluates exp, pow, sin and cos with the inline approximations: the AVX
/// builds' vector steps. The generic build and all one-at-a-time steps call the C runtime.
template <class B, class O>
constexpr bool kApproximate = B::kIndex != 0 && O::kLanes > 1;

/// f(a, b) lane by lane (the generic build's calls of the C runtime in its vector steps).
template <class O, class F>
[[gnu::always_inline]] inline typename O::V PerLane(F&& f, typename O::V a, typename O::V b) {
    if constexpr (O::kLanes == 1) {
        return f(a, b);
    } else {
        float la[O::kLanes], lb[O::kLanes], r[O::kLanes];
        O::Store(la, a);
        O::Store(lb, b);
        for (int32_t lane = 0; lane < O::kLanes; ++lane) r[lane] = f(la[lane], lb[lane]);
        return O::Load(r);
    }
}

/// a * b + c rounded twice in the vector steps of every build; the one-at-a-time steps fuse in
/// the AVX builds (the blends of modes 17 and 25, the k of mode 23).
template <class O, class V>
[[gnu::always_inline]] inline V MulAddOneAtATimeFused(V a, V b, V c) {
    if constexpr (O::kLanes == 1) return O::MulAdd(a, b, c);
    else return a * b + c;
}

template <class B>
void ReadTable(const float* const* table, float* out, const float* positions, int32_t count, uint8_t cubic) {
    if (cubic) WavetableReadCubic<B>(table, out, positions, count);
    else WavetableReadLinear<B>(table, out, positions, count);
}

/// Shape then read: out[i] = shape(x_i, p_i), then the table read in place at out[].
template <class B, class Shape>
void ShapeThenRead(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                   int32_t count, uint8_t cubic, Shape&& shape) {
    if (count <= 0) return;
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, shape(ops, O::Load(phase + i), ParamAt<O>(param, shift, i)));
    });
    ReadTable<B>(table, out, out, count, cubic);
}

/// Read then shape the value: out[i] = value(w_i, x_i, p_i) with w_i the reading at phase[i].
template <class B, class Value>
void ReadThenShapeValue(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                        int32_t count, uint8_t cubic, Value&& value) {
    if (count <= 0) return;
    ReadTable<B>(table, out, phase, count, cubic);
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, value(ops, O::Load(out + i), O::Load(phase + i), ParamAt<O>(param, shift, i)));
    });
}

// ---- Shared steps ----

/// out[i] = (p_i * 15 + 1) * x_i (the multiply-add fused in the AVX builds).
template <class B>
void SyncWarp(float* out, const float* phase, const float* param, int32_t shift, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, O::MulAdd(ParamAt<O>(param, shift, i), O::Set(15.0f), O::Set(1.0f)) * O::Load(phase + i));
    });
}

/// out[i] = x_i + 15 p_i x_i^2 as ((x * 15) * p) * x + x, the last multiply-add fused in the AVX
/// builds.
template <class B>
void ChirpWarp(float* out, const float* phase, const float* param, int32_t shift, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto x = O::Load(phase + i);
        O::Store(out + i, O::MulAdd((x * O::Set(15.0f)) * ParamAt<O>(param, shift, i), x, x));
    });
}

/// out[i] = phase[i] + param[(start + i) >> (shift AND 31)]: phase and out from the call's first
/// sample, param from its origin (block-wise callers pass the block's first sample as start).
template <class B>
void OffsetPhases(float* out, const float* phase, const float* param, int32_t start, int32_t shift, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, O::Load(phase + i) + ParamAt<O>(param, shift, start + i));
    });
}

template <class B, class O>
[[gnu::always_inline]] inline typename O::V Cosine(typename O::V a) {
    if constexpr (kApproximate<B, O>) return CephesCosF<O>(a);
    else return PerLane<O>([](float v, float) { return __builtin_cosf(v); }, a, a);
}

template <class B, class O>
[[gnu::always_inline]] inline typename O::V Sine(typename O::V a) {
    if constexpr (kApproximate<B, O>) return CephesSinF<O>(a);
    else return PerLane<O>([](float v, float) { return __builtin_sinf(v); }, a, a);
}

/// The one-at-a-time window values, in double: (1 - cos(w * x')) * 0.5 rounded to float.
template <class B>
float WindowOneAtATime(double argument) {
    return static_cast<float>((1.0 - __builtin_cos(argument)) * 0.5);
}

/// out[i] *= tukey(x_i): cosine fades over the first and last quarter of the period, 1 between
/// (0.25 to 0.75 inclusive).
template <class B>
void ApplyTukeyWindow(float* out, const float* phase, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto x = O::Load(phase + i);
        if constexpr (O::kLanes == 1) {
            float window = 1.0f;
            if (x < 0.25f) window = WindowOneAtATime<B>(static_cast<double>(x) * 12.566370614359172);
            else if (x > 0.75f) window = WindowOneAtATime<B>((static_cast<double>(x) - 0.5) * 12.566370614359172);
            out[i] = out[i] * window;
        } else {
            const auto half = O::Set(0.5f);
            const auto reduced = O::Select(O::Less(x, half), x, x - half);
            const auto window = (O::Set(1.0f) - Cosine<B, O>(reduced * O::Set(12.566371f))) * half;
            const auto fade = O::Less(O::Set(0.25f), O::Abs(x - half));
            O::Store(out + i, O::Load(out + i) * O::Select(fade, window, O::Set(1.0f)));
        }
    });
}

/// out[i] *= hann(x_i) = (1 - cos(2 pi x_i)) * 0.5.
template <class B>
void ApplyHannWindow(float* out, const float* phase, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto x = O::Load(phase + i);
        if constexpr (O::kLanes == 1) {
            out[i] = WindowOneAtATime<B>(static_cast<double>(x) * 6.283185307179586) * out[i];
        } else {
            const auto window = (O::Set(1.0f) - Cosine<B, O>(x * O::Set(6.2831855f))) * O::Set(0.5f);
            O::Store(out + i, window * O::Load(out + i));
        }
    });
}

/// out[i] *= sin(2 pi (p_i * 15 + 1) x_i), the argument ((p * 15 + 1) * x) * 2 pi.
template <class B>
void ApplyRingSine(float* out, const float* phase, const float* param, int32_t shift, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto k = O::MulAdd(ParamAt<O>(param, shift, i), O::Set(15.0f), O::Set(1.0f));
        const auto argument = (k * O::Load(phase + i)) * O::Set(6.2831855f);
        O::Store(out + i, O::Load(out + i) * Sine<B, O>(argument));
    });
}

// ---- Modes 1 to 3 ----

/// x in 0..d onto 0..0.5, d..1 onto 0.5..1 (x = d in the first part).
template <class O, class V>
[[gnu::always_inline]] inline V SplitAt(V x, V d) {
    const V half = O::Set(0.5f);
    const V below = (x * half) / d;
    const V above = ((x - d) * half) / (O::Set(1.0f) - d) + half;
    return O::Select(O::LessEqual(x, d), below, above);
}

/// p * 0.98 + 0.01 (fused in the AVX builds): the split point of modes 1, 13 and 14.
template <class O, class V>
[[gnu::always_inline]] inline V SplitPoint(V p) {
    return O::MulAdd(p, O::Set(0.98f), O::Set(0.01f));
}

template <class B>
void PhaseShapeSplit(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                     int32_t count, uint8_t cubic) {
    ShapeThenRead<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto x, auto p) {
        using O = decltype(ops);
        return SplitAt<O>(x, SplitPoint<O>(p));
    });
}

/// A power bend of t by 8^|2p - 1|: t^k for p >= 0.5, else max(1 - (1 - t)^k, 0) (NaN p takes
/// the second). With the C runtime: k = exp2f(e * 3); the approximations: ApproxExpf(e * 3 ln 2).
/// kClampUpper: the first branch also takes min(t^k, 1) (mode 15).
template <class B, bool kClampUpper, class O>
[[gnu::always_inline]] inline typename O::V PowerBend(typename O::V t, typename O::V p) {
    using V = typename O::V;
    if constexpr (kApproximate<B, O>) {
        const auto upper = O::LessEqual(O::Set(0.5f), p);
        const V e = O::Select(upper, O::Fma(p, O::Set(2.0f), O::Set(-1.0f)), O::Fma(p, O::Set(-2.0f), O::Set(1.0f)));
        const V k = ApproxExpf<O>(e * O::Set(2.0794415f));
        const V power = ApproxPowf<O>(O::Select(upper, t, O::Set(1.0f) - t), k);
        const V up = kClampUpper ? O::Min(power, O::Set(1.0f)) : power;
        return O::Select(upper, up, O::Max(O::Set(1.0f) - power, O::Set(0.0f)));
    } else {
        return PerLane<O>(
            [](float x, float q) {
                using S = typename B::Float1;
                if (q >= 0.5f) {
                    const float power = __builtin_powf(x, __builtin_exp2f(((q + q) - 1.0f) * 3.0f));
                    return kClampUpper ? S::Min(power, 1.0f) : power;
                }
                const float power = __builtin_powf(1.0f - x, __builtin_exp2f((1.0f - (q + q)) * 3.0f));
                return S::Max(1.0f - power, 0.0f);
            },
            t, p);
    }
}

template <class B>
void PhaseShapePower(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                     int32_t count, uint8_t cubic) {
    ShapeThenRead<B>(table, out, phase, param, shift, count, cubic,
                     [](auto ops, auto x, auto p) { return PowerBend<B, false, decltype(ops)>(x, p); });
}

template <class B>
void PhaseShapeSqueeze(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                       int32_t count, uint8_t cubic) {
    ShapeThenRead<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto x, auto p) {
        using O = decltype(ops);
        const auto d = O::MulAdd(p, O::Set(0.99f), O::Set(0.01f));
        return O::Select(O::Less(d, x), O::Set(0.0f), x / d);
    });
}

// ---- Modes 4 to 10 ----

/// Warp the phases into out[], read the table there in place, then weight by a window of the
/// unshaped phases (modes 4 to 6 and 8 to 10).
template <class B, auto kWarp, auto kWindow>
void WarpReadWeight(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                    int32_t count, uint8_t cubic) {
    if (count <= 0) return;
    kWarp(out, phase, param, shift, count);
    ReadTable<B>(table, out, out, count, cubic);
    if constexpr (kWindow != nullptr) kWindow(out, phase, count);
}

using Window = void (*)(float*, const float*, int32_t);

template <class B>
constexpr auto& PhaseShapeSync = WarpReadWeight<B, &SyncWarp<B>, Window{}>;
template <class B>
constexpr auto& PhaseShapeSyncTukey = WarpReadWeight<B, &SyncWarp<B>, &ApplyTukeyWindow<B>>;
template <class B>
constexpr auto& PhaseShapeSyncHann = WarpReadWeight<B, &SyncWarp<B>, &ApplyHannWindow<B>>;
template <class B>
constexpr auto& PhaseShapeChirp = WarpReadWeight<B, &ChirpWarp<B>, Window{}>;
template <class B>
constexpr auto& PhaseShapeChirpTukey = WarpReadWeight<B, &ChirpWarp<B>, &ApplyTukeyWindow<B>>;
template <class B>
constexpr auto& PhaseShapeChirpHann = WarpReadWeight<B, &ChirpWarp<B>, &ApplyHannWindow<B>>;

template <class B>
void PhaseShapeRing(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                    int32_t count, uint8_t cubic) {
    if (count <= 0) return;
    ReadTable<B>(table, out, phase, count, cubic);
    ApplyRingSine<B>(out, phase, param, shift, count);
}

// ---- Modes 11 to 16 ----

/// Point-symmetric power: x <= 0.5 gives (2x)^k / 2, else min(1 - (2 - 2x)^k / 2, 1), with
/// k = e^(8p - 4).
template <class B>
void PhaseShapeSCurve(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                      int32_t count, uint8_t cubic) {
    ShapeThenRead<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto x, auto p) {
        using O = decltype(ops);
        if constexpr (kApproximate<B, O>) {
            const auto half = O::Set(0.5f);
            const auto lower = O::LessEqual(x, half);
            const auto k = ApproxExpf<O>(O::Fma(p, O::Set(8.0f), O::Set(-4.0f)));
            const auto base = O::Select(lower, x + x, O::Set(2.0f) - (x + x));
            const auto power = ApproxPowf<O>(base, k) * half;
            return O::Select(lower, power, O::Min(O::Set(1.0f) - power, O::Set(1.0f)));
        } else {
            return PerLane<O>(
                [](float v, float q) {
                    const float k = __builtin_expf(q * 8.0f - 4.0f);
                    if (v <= 0.5f) return __builtin_powf(v + v, k) * 0.5f;
                    const float u = __builtin_powf((1.0f - v) * 2.0f, k) * 0.5f;
                    return B::Float1::Min(1.0f - u, 1.0f);
                },
                x, p);
        }
    });
}

template <class B>
void PhaseShapeOffset(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                      int32_t count, uint8_t cubic) {
    if (count <= 0) return;
    OffsetPhases<B>(out, phase, param, 0, shift, count);
    ReadTable<B>(table, out, out, count, cubic);
}

template <class B>
void PhaseShapeDoubleCycle(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                           int32_t count, uint8_t cubic) {
    ShapeThenRead<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto x, auto p) {
        using O = decltype(ops);
        const auto d = SplitPoint<O>(p);
        const auto one = O::Set(1.0f);
        return O::Select(O::Less(x, d), x / d, one - (one - x) / (one - d));
    });
}

template <class B>
void PhaseShapeMirrorSplit(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                           int32_t count, uint8_t cubic) {
    ShapeThenRead<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto x, auto p) {
        using O = decltype(ops);
        return SplitAt<O>(O::Abs((x + x) - O::Set(1.0f)), SplitPoint<O>(p));
    });
}

template <class B>
void PhaseShapeMirrorPower(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                           int32_t count, uint8_t cubic) {
    ShapeThenRead<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto x, auto p) {
        using O = decltype(ops);
        return PowerBend<B, true, O>(O::Abs((x + x) - O::Set(1.0f)), p);
    });
}

/// max(1 - x, 0): the reflected phase of modes 16, 17 and 25.
template <class O, class V>
[[gnu::always_inline]] inline V Reflect(V x) {
    return O::Max(O::Set(1.0f) - x, O::Set(0.0f));
}

template <class B>
void PhaseShapeReverseTail(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                           int32_t count, uint8_t cubic) {
    ShapeThenRead<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto x, auto p) {
        using O = decltype(ops);
        return O::Select(O::LessEqual(p, x), Reflect<O>(x), x);
    });
}

// ---- Block-wise modes with two readings (17, 24, 25) ----

/// For each block of up to 256 samples from s: second[] = positions(s, n), out[s..] = the reading
/// at phase[s..], back[] = the reading at second[], then combine(s, n, back).
template <class B, class Positions, class Combine>
void TwoReadings(const float* const* table, float* out, const float* phase, int32_t count, uint8_t cubic,
                 Positions&& positions, Combine&& combine) {
    float second[kShapeBlock], back[kShapeBlock];
    for (int32_t s = 0; s < count; s += kShapeBlock) {
        const int32_t n = count - s < kShapeBlock ? count - s : kShapeBlock;
        positions(second, s, n);
        ReadTable<B>(table, out + s, phase + s, n, cubic);
        ReadTable<B>(table, back, second, n, cubic);
        combine(back, s, n);
    }
}

template <class B>
void ReflectPhases(float* out, const float* phase, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, Reflect<O>(O::Load(phase + i)));
    });
}

template <class B>
void PhaseShapeReverseBlend(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                            int32_t count, uint8_t cubic) {
    TwoReadings<B>(
        table, out, phase, count, cubic,
        [&](float* second, int32_t s, int32_t n) { ReflectPhases<B>(second, phase + s, n); },
        [&](const float* back, int32_t s, int32_t n) {
            ForEachFloat<B>(n, [&](auto ops, int32_t j) {
                using O = decltype(ops);
                const auto forward = O::Load(out + s + j);
                O::Store(out + s + j,
                         MulAddOneAtATimeFused<O>(O::Load(back + j) - forward, ParamAt<O>(param, shift, s + j), forward));
            });
        });
}

// ---- Modes 18 to 23 ----

template <class B>
void PhaseShapeInvertTail(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                          int32_t count, uint8_t cubic) {
    ReadThenShapeValue<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto w, auto x, auto p) {
        using O = decltype(ops);
        return O::Select(O::Less(p, x), O::FlipSign(w), w);
    });
}

template <class B>
void PhaseShapeFoldAbove(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                         int32_t count, uint8_t cubic) {
    ReadThenShapeValue<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto w, auto, auto p) {
        using O = decltype(ops);
        const auto t = (p + p) - O::Set(1.0f);
        return O::Select(O::LessEqual(t, w), (O::Set(1.0f) - w) + t, w);
    });
}

template <class B>
void PhaseShapeClipBelow(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                         int32_t count, uint8_t cubic) {
    ReadThenShapeValue<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto w, auto, auto p) {
        using O = decltype(ops);
        const auto t = (p + p) - O::Set(1.0f);
        return O::Select(O::Less(t, w), w, t);
    });
}

template <class B>
void PhaseShapeGate(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                    int32_t count, uint8_t cubic) {
    ReadThenShapeValue<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto w, auto, auto p) {
        using O = decltype(ops);
        return O::Select(O::Less(O::Abs(w), p), O::Set(0.0f), w);
    });
}

/// sign(w) |w|^e with e = 20^(2p - 1); w >= 0 (also -0) keeps the plus sign, NaN takes minus.
template <class B>
void PhaseShapeSignedPower(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                           int32_t count, uint8_t cubic) {
    ReadThenShapeValue<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto w, auto, auto p) {
        using O = decltype(ops);
        if constexpr (kApproximate<B, O>) {
            const auto e = ApproxExpf<O>(((p + p) - O::Set(1.0f)) * O::Set(2.9957323f));
            const auto power = ApproxPowf<O>(O::Abs(w), e);
            return O::Select(O::LessEqual(O::Set(0.0f), w), power, O::FlipSign(power));
        } else {
            return PerLane<O>(
                [](float v, float q) {
                    const float e = __builtin_powf(20.0f, (q + q) - 1.0f);
                    return v >= 0.0f ? __builtin_powf(v, e) : -__builtin_powf(-v, e);
                },
                w, p);
        }
    });
}

/// floor(x k) / k with k = p^2 * 100 + 2 (fused in the AVX builds' one-at-a-time steps).
template <class B>
void PhaseShapeQuantize(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                        int32_t count, uint8_t cubic) {
    ShapeThenRead<B>(table, out, phase, param, shift, count, cubic, [](auto ops, auto x, auto p) {
        using O = decltype(ops);
        const auto k = MulAddOneAtATimeFused<O>(p * p, O::Set(100.0f), O::Set(2.0f));
        const auto scaled = x * k;
        if constexpr (kApproximate<B, O> || O::kLanes == 1) {
            return O::Floor(scaled) / k;
        } else {
            return PerLane<O>([](float v, float) { return __builtin_floorf(v); }, scaled, scaled) / k;
        }
    });
}

// ---- Modes 24 and 25 ----

template <class B>
void PhaseShapeOffsetProduct(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                             int32_t count, uint8_t cubic) {
    TwoReadings<B>(
        table, out, phase, count, cubic,
        [&](float* second, int32_t s, int32_t n) { OffsetPhases<B>(second, phase + s, param, s, shift, n); },
        [&](const float* back, int32_t s, int32_t n) {
            for (int32_t j = 0; j < n; ++j) out[s + j] *= back[j];
        });
}

template <class B>
void PhaseShapeReverseProduct(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                              int32_t count, uint8_t cubic) {
    TwoReadings<B>(
        table, out, phase, count, cubic,
        [&](float* second, int32_t s, int32_t n) { ReflectPhases<B>(second, phase + s, n); },
        [&](const float* back, int32_t s, int32_t n) {
            ForEachFloat<B>(n, [&](auto ops, int32_t j) {
                using O = decltype(ops);
                const auto a = O::Load(out + s + j);
                O::Store(out + s + j,
                         MulAddOneAtATimeFused<O>((O::Load(back + j) * a) - a, ParamAt<O>(param, shift, s + j), a));
            });
        });
}

// ---- Modes 26 to 29: the value read becomes the next position ----

/// v bounded above by `high`, then below by `low` (NaN passes both).
template <class O, class V>
[[gnu::always_inline]] inline V Bound(V v, float low, float high) {
    const V h = O::Set(high), l = O::Set(low);
    v = O::Select(O::Less(h, v), h, v);
    return O::Select(O::Less(v, l), l, v);
}

/// Positions (w + 1) * 0.5 within 0..1 of the values in[], into out[] (may be the same array).
template <class B>
void SelfMixPositions(float* out, const float* in, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, Bound<O>((O::Load(in + i) + O::Set(1.0f)) * O::Set(0.5f), 0.0f, 1.0f));
    });
}

template <class B, int kRereads>
void SelfMix(const float* const* table, float* out, const float* phase, const float* param, int32_t shift, int32_t count,
             uint8_t cubic) {
    if (count <= 0) return;
    ReadTable<B>(table, out, phase, count, cubic);
    float positions[kShapeBlock], reread[kShapeBlock];
    for (int32_t s = 0; s < count; s += kShapeBlock) {
        const int32_t n = count - s < kShapeBlock ? count - s : kShapeBlock;
        const float* from = out + s;
        for (int r = 0; r < kRereads; ++r, from = reread) {
            SelfMixPositions<B>(positions, from, n);
            ReadTable<B>(table, reread, positions, n, cubic);
        }
        ForEachFloat<B>(n, [&](auto ops, int32_t j) {
            using O = decltype(ops);
            const auto w = O::Load(out + s + j);
            O::Store(out + s + j, O::MulAdd(O::Load(reread + j) - w, ParamAt<O>(param, shift, s + j), w));
        });
    }
}

template <class B>
void PhaseShapeSelfMix(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                       int32_t count, uint8_t cubic) {
    SelfMix<B, 1>(table, out, phase, param, shift, count, cubic);
}

template <class B>
void PhaseShapeSelfMixTwice(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                            int32_t count, uint8_t cubic) {
    SelfMix<B, 2>(table, out, phase, param, shift, count, cubic);
}

/// out[i] = the reading at (bounded(out[i]) + 1) * (p^2 * gain + 0.5), `passes` times, in place.
template <class B>
void SelfWarp(const float* const* table, float* out, const float* phase, const float* param, int32_t shift, int32_t count,
              uint8_t cubic, float gain, int passes) {
    if (count <= 0) return;
    ReadTable<B>(table, out, phase, count, cubic);
    for (int pass = 0; pass < passes; ++pass) {
        ForEachFloat<B>(count, [&](auto ops, int32_t i) {
            using O = decltype(ops);
            const auto p = ParamAt<O>(param, shift, i);
            const auto g = O::MulAdd(p * p, O::Set(gain), O::Set(0.5f));  // exact either way
            O::Store(out + i, (Bound<O>(O::Load(out + i), -1.0f, 1.0f) + O::Set(1.0f)) * g);
        });
        ReadTable<B>(table, out, out, count, cubic);
    }
}

template <class B>
void PhaseShapeSelfWarp(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                        int32_t count, uint8_t cubic) {
    SelfWarp<B>(table, out, phase, param, shift, count, cubic, 8.0f, 1);
}

template <class B>
void PhaseShapeSelfWarpTwice(const float* const* table, float* out, const float* phase, const float* param, int32_t shift,
                             int32_t count, uint8_t cubic) {
    SelfWarp<B>(table, out, phase, param, shift, count, cubic, 2.0f, 2);
}

}  // namespace
}  // namespace veltrane::kernels::body
