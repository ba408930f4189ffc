#pragma once
// What the kernel bodies share: the split of a count into vector steps and one-at-a-time steps,
// the Catmull-Rom polynomial and the phase accumulator. Templates only (see kernel_builds.h).
//
// A build's traits (`Build`) name:
//   kIndex           0 generic, 1 AVX2, 2 AVX-512
//   kFused           whether the build's scalar and fused steps use fused multiply-adds
//   Floats, Doubles  std::tuple of its vector widths, widest first (16/8/4 floats, 8/4/2 doubles)
//   Float1, Double1  the one-element forms of the one-at-a-time steps
// and a few per-kernel step plans where the Parts fix the split (see the bodies).
// A vector or scalar form ("ops") gives V with Load, Store, Set, MulAdd (fused in the AVX forms,
// two roundings in the generic ones), Min, Max, Sqrt and the integer and gather operations.

#include <cstdint>
#include <tuple>

namespace veltrane::kernels::body {
// The bodies have internal linkage: each build source compiles its own copies, none is merged
// with another build's, and the compiler sees every step and lambda called once, so it inlines
// them into the kernel.
namespace {

/// kPerItem: lanes per element, 2 for kernels over (x, y) or complex pairs.
template <class Widths, int kPerItem = 1>
struct VectorSteps;

template <int kPerItem>
struct VectorSteps<std::tuple<>, kPerItem> {
    template <class Step>
    static int32_t Run(int32_t, Step&&) {
        return 0;
    }
};

/// Steps of the first width while a whole vector remains (two a pass), then one step of each
/// narrower width where a whole vector remains; returns the first element left over.
template <int kPerItem, class First, class... Rest>
struct VectorSteps<std::tuple<First, Rest...>, kPerItem> {
    template <class Step>
    static int32_t Run(int32_t count, Step&& step) {
        int32_t i = 0;
        constexpr int32_t kFirst = First::kLanes / kPerItem;
        for (; count - i >= 2 * kFirst; i += 2 * kFirst) {
            step(First{}, i);
            step(First{}, i + kFirst);
        }
        if (count - i >= kFirst) {
            step(First{}, i);
            i += kFirst;
        }
        ((count - i >= Rest::kLanes / kPerItem ? (step(Rest{}, i), i += Rest::kLanes / kPerItem) : 0), ...);
        return i;
    }
};

/// step(ops, i) for the vector widths, then step(One{}, i) for each element left.
template <class Widths, class One, class Step>
void ForEachStep(int32_t count, Step&& step) {
    for (int32_t i = VectorSteps<Widths>::Run(count, step); i < count; ++i) step(One{}, i);
}

template <class B, class Step>
void ForEachFloat(int32_t count, Step&& step) {
    ForEachStep<typename B::Floats, typename B::Float1>(count, step);
}

template <class B, class Step>
void ForEachDouble(int32_t count, Step&& step) {
    ForEachStep<typename B::Doubles, typename B::Double1>(count, step);
}

/// Catmull-Rom through y0 (t = 0) and y1 (t = 1), in this order of operations. Fused: the
/// products of the final sum fused onto the running sum (the AVX builds' fused steps).
template <class O, bool kFused, class V>
[[gnu::always_inline]] inline V CatmullRom(V ym1, V y0, V y1, V y2, V t) {
    const V half = O::Set(0.5f);
    const V c3 = ((y0 - y1) * O::Set(3.0f) - ym1 + y2) * half;
    const V c2 = (y1 + y1 + ym1) - (y0 * O::Set(5.0f) + y2) * half;
    const V c1 = (y1 - ym1) * half;
    const V tt = t * t;
    if constexpr (kFused) return O::MulAdd(c1, t, O::MulAdd(tt * c3, t, c2 * tt)) + y0;
    else return ((tt * c3) * t + c2 * tt) + c1 * t + y0;
}

/// The double nearest 1 / (2^32 - 1): an accumulator times it is its phase in cycles.
inline constexpr double kAccumulatorToPhase = 1.0 / 4294967295.0;

/// A phase in cycles as a 32-bit accumulator: its fractional part (negative parts wrap below 1)
/// times 2^32 - 1, truncated. NaN, infinite and huge values give 0 (a cvtt, never a cast).
template <class B>
uint32_t PhaseToAccumulator(double phase) {
    using D = typename B::Double1;
    const double fraction = phase - __builtin_trunc(phase);
    return static_cast<uint32_t>(static_cast<uint64_t>(D::TruncToInt64(fraction * 4294967295.0)));
}

}  // namespace
}  // namespace veltrane::kernels::body
