#pragma once
// Bodies of the wavetable readers, the phase ramp, the plain oscillators and the value ramps.
//
// Readers: vector steps over count rounded down to a multiple of 4 (16, then 8, then 4 lanes as
// the build has them), in single precision with neighbours AND 8191 and a separate multiply and
// add; the last count mod 4 elements one at a time in double, reading the guard samples, fused
// in the AVX builds. The one-at-a-time index is k AND 8191 (the signed remainder for k >= 0), so
// negative, huge or NaN phases stay within the table and its guards.
// Oscillators: a 32-bit accumulator; index = top 13 bits, fraction = low 19 bits * 2^-19.
// Vector steps (B::LinearOscillatorSteps, B::CubicOscillatorSteps) wrap the neighbours; the rest,
// one at a time, read the guard samples and fuse in the AVX builds.

#include <cstdint>

#include "kernels/kernel_steps.h"

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

/// The one-at-a-time step's table index and fraction: phase * 8192 in double.
template <class B>
int32_t TableIndexOneAtATime(float phase, float& t) {
    const double x = static_cast<double>(phase) * 8192.0;
    const int64_t k = B::Double1::TruncToInt64(x);
    t = static_cast<float>(x - static_cast<double>(k));
    return static_cast<int32_t>(k & 8191);
}

/// A vector step's reading at integer positions k (any int) and fractions t: the neighbours
/// taken AND 8191, a separate multiply and add in every build. Where no lane's neighbours wrap,
/// each lane's four neighbours are one run of the table (the same values, fetched cheaper).
template <class O, bool kCubic, class I, class V>
[[gnu::always_inline]] inline V ReadWrapped(const float* T, I k, V t) {
    const auto wrap = O::SetInt(8191);
    if constexpr (kCubic) {
        const auto first = O::AddInt(k, O::SetInt(-1));
        if (O::All(O::IndexWithin(first, 8188))) {
            V ym1, y0, y1, y2;
            O::GatherRuns(T, first, ym1, y0, y1, y2);
            return CatmullRom<O, false>(ym1, y0, y1, y2, t);
        }
    }
    const V y0 = O::Gather(T, O::AndInt(k, wrap));
    const V y1 = O::Gather(T, O::AndInt(O::AddInt(k, O::SetInt(1)), wrap));
    if constexpr (kCubic) {
        const V ym1 = O::Gather(T, O::AndInt(O::AddInt(k, O::SetInt(-1)), wrap));
        const V y2 = O::Gather(T, O::AndInt(O::AddInt(k, O::SetInt(2)), wrap));
        return CatmullRom<O, false>(ym1, y0, y1, y2, t);
    } else {
        return (y1 - y0) * t + y0;
    }
}

template <class B, bool kCubic>
void WavetableRead(const float* const* table, float* out, const float* phase, int32_t count) {
    const float* const T = *table;
    const int32_t vectorCount = count > 0 ? count & ~3 : 0;
    VectorSteps<typename B::Floats>::Run(vectorCount, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto x = O::Load(phase + i) * O::Set(8192.0f);
        const auto k = O::Trunc(x);
        O::Store(out + i, ReadWrapped<O, kCubic>(T, k, x - O::ToFloat(k)));
    });
    using S = typename B::Float1;
    for (int32_t i = vectorCount; i < count; ++i) {
        float t;
        const int32_t j = TableIndexOneAtATime<B>(phase[i], t);
        if constexpr (kCubic) out[i] = CatmullRom<S, B::kFused>(T[j - 1], T[j], T[j + 1], T[j + 2], t);
        else out[i] = S::MulAdd(T[j + 1] - T[j], t, T[j]);
    }
}

template <class B>
void WavetableReadLinear(const float* const* table, float* out, const float* phase, int32_t count) {
    WavetableRead<B, false>(table, out, phase, count);
}

/// Also the cubic reading routine that the build's phase-shaping modes call directly.
template <class B>
void WavetableReadCubic(const float* const* table, float* out, const float* phase, int32_t count) {
    WavetableRead<B, true>(table, out, phase, count);
}

template <class B>
double FillPhaseRamp(float* out, double start, double increment, int32_t count) {
    const uint32_t p = PhaseToAccumulator<B>(start);
    if (count <= 0) return static_cast<double>(static_cast<float>(p) * 0x1p-32f);
    const uint32_t step = PhaseToAccumulator<B>(increment);
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, O::ScaledUnsigned(O::Ramp(p + static_cast<uint32_t>(i) * step, step), kAccumulatorToPhase));
    });
    const uint32_t next = p + static_cast<uint32_t>(count) * step;
    return static_cast<double>(static_cast<float>(next) * 0x1p-32f);
}

template <class B, class Steps, bool kCubic>
double RunOscillator(const float* const* table, float* out, double start, double increment, int32_t count) {
    const uint32_t p = PhaseToAccumulator<B>(start);
    if (count <= 0) return static_cast<double>(p) * kAccumulatorToPhase;
    const float* const T = *table;
    const uint32_t step = PhaseToAccumulator<B>(increment);
    const int32_t done = VectorSteps<Steps>::Run(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto acc = O::Ramp(p + static_cast<uint32_t>(i) * step, step);
        const auto k = O::template ShiftRightLogical<19>(acc);
        const auto t = O::ToFloat(O::AndInt(acc, O::SetInt(524287))) * O::Set(0x1p-19f);
        O::Store(out + i, ReadWrapped<O, kCubic>(T, k, t));
    });
    using S = typename B::Float1;
    uint32_t acc = p + static_cast<uint32_t>(done) * step;
    for (int32_t i = done; i < count; ++i, acc += step) {
        const int32_t k = static_cast<int32_t>(acc >> 19);
        const float t = static_cast<float>(acc & 524287u) * 0x1p-19f;
        if constexpr (kCubic) out[i] = CatmullRom<S, B::kFused>(T[k - 1], T[k], T[k + 1], T[k + 2], t);
        else out[i] = S::MulAdd(T[k + 1] - T[k], t, T[k]);
    }
    return static_cast<double>(acc) * kAccumulatorToPhase;
}

template <class B>
double RunWavetableOscillator(const float* const* table, float* out, double start, double increment, int32_t count) {
    return RunOscillator<B, typename B::LinearOscillatorSteps, false>(table, out, start, increment, count);
}

template <class B>
double RunWavetableOscillatorCubic(const float* const* table, float* out, double start, double increment, int32_t count) {
    return RunOscillator<B, typename B::CubicOscillatorSteps, true>(table, out, start, increment, count);
}

/// Repeated double sums, one element at a time in every build (the rounding of the running sum
/// is part of the result).
template <class B, class T>
double FillRamp(T* out, int32_t count, double a, double b) {
    double v = a;
    for (int32_t i = 0; i < count; ++i) {
        out[i] = static_cast<T>(v);
        v += b;
    }
    return v;
}

template <class B>
double FillRampFloat(float* out, int32_t count, double a, double b) {
    return FillRamp<B>(out, count, a, b);
}

template <class B>
double FillRampDouble(double* out, int32_t count, double a, double b) {
    return FillRamp<B>(out, count, a, b);
}

}  // namespace
}  // namespace veltrane::kernels::body
