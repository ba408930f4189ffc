#pragma once
// Bodies of the position ramp and the cubic resampler's interpolation.

#include <cstdint>

#include "kernels/kernel_steps.h"
#include "kernels/resample_frame.h"

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

/// One function for every level (a sequential loop: the stop test depends on each sum). The sum
/// wraps instead of overflowing.
template <class B>
int64_t FillPositionRamp(int64_t* positions, int32_t count, int64_t start, int64_t step, int64_t limit, int32_t* valid) {
    int64_t pos = start;
    for (int32_t i = 0; i < count; ++i) {
        positions[i] = pos;
        pos = static_cast<int64_t>(static_cast<uint64_t>(pos) + static_cast<uint64_t>(step));
        if (pos > limit) {
            *valid = i;
            return pos;
        }
    }
    *valid = count;
    return pos;
}

/// Catmull-Rom at each position (fused in the AVX builds). Vector steps of B::PositionSteps:
/// where the step's indices are consecutive the neighbours are loaded as runs of the source,
/// otherwise each lane's four neighbours are gathered as one run; lanes outside 0 .. last read
/// nothing and give 0.
template <class B>
void InterpolateCubic(float* out, const int64_t* positions, int32_t count, const float* source, int32_t last) {
    const int32_t done = VectorSteps<typename B::PositionSteps>::Run(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        typename O::I k;
        typename O::V t, ym1, y0, y1, y2;
        O::LoadPositions(positions + i, k, t);
        const auto within = O::IndexWithin(k, last);
        if (O::All(within)) {
            const int32_t first = O::FirstInt(k);
            if (O::LastInt(k) - first == O::kLanes - 1) {
                ym1 = O::Load(source + first - 1);
                y0 = O::Load(source + first);
                y1 = O::Load(source + first + 1);
                y2 = O::Load(source + first + 2);
            } else {
                O::GatherRuns(source, O::AddInt(k, O::SetInt(-1)), ym1, y0, y1, y2);
            }
            O::Store(out + i, CatmullRom<O, B::kFused>(ym1, y0, y1, y2, t));
        } else if (!O::Any(within)) {
            O::Store(out + i, O::Set(0.0f));
        } else {
            ym1 = O::MaskGather(source, O::AddInt(k, O::SetInt(-1)), within);
            y0 = O::MaskGather(source, k, within);
            y1 = O::MaskGather(source, O::AddInt(k, O::SetInt(1)), within);
            y2 = O::MaskGather(source, O::AddInt(k, O::SetInt(2)), within);
            O::Store(out + i, O::Select(within, CatmullRom<O, B::kFused>(ym1, y0, y1, y2, t), O::Set(0.0f)));
        }
    });
    using S = typename B::Float1;
    for (int32_t i = done; i < count; ++i) {
        const int32_t k = static_cast<int32_t>(positions[i] >> 32);
        if (k < 0 || k > last) {
            out[i] = 0.0f;
            continue;
        }
        const float t = static_cast<float>(static_cast<uint32_t>(positions[i])) * 0x1p-32f;
        out[i] = CatmullRom<S, B::kFused>(source[k - 1], source[k], source[k + 1], source[k + 2], t);
    }
}

template <class B>
void ResampleCubic(float* out, int32_t count, const float* source, int32_t sourceLength, double start, double rate) {
    ResampleCubicFrame(out, count, source, sourceLength, start, rate, &InterpolateCubic<B>);
}

}  // namespace
}  // namespace veltrane::kernels::body
