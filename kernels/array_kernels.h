#pragma once
// Bodies of the element-wise array kernels. Each formula is written once for the vector steps
// and the one-at-a-time steps; MulAdd is one rounding in the AVX builds and two in the generic
// build, which is where those builds may differ in the last bit.

#include <cstdint>
#include <cstring>

#include "kernels/kernel_steps.h"

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

template <class B>
void NegateArray(float* data, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(data + i, O::FlipSign(O::Load(data + i)));
    });
}

/// The upper limit first, then the lower, so lo wins when lo > hi.
template <class B>
void ClampArray(float* out, const float* in, int32_t count, float lo, float hi) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, O::Max(O::Min(O::Load(in + i), O::Set(hi)), O::Set(lo)));
    });
}

/// Bit copies only (float or integer samples alike): loads, shuffles and stores.
template <class B>
void DeinterleaveStereo(void* left, void* right, const void* interleaved, int32_t count) {
    auto* l = static_cast<float*>(left);
    auto* r = static_cast<float*>(right);
    const auto* in = static_cast<const float*>(interleaved);
    const int32_t frames = count >> 1;
    const int32_t done = VectorSteps<typename B::Floats>::Run(frames, [&](auto ops, int32_t j) {
        using O = decltype(ops);
        typename O::V even, odd;
        O::Deinterleave(O::Load(in + 2 * j), O::Load(in + 2 * j + O::kLanes), even, odd);
        O::Store(l + j, even);
        O::Store(r + j, odd);
    });
    for (int32_t j = done; j < frames; ++j) {
        std::memcpy(l + j, in + 2 * j, 4);
        std::memcpy(r + j, in + 2 * j + 1, 4);
    }
}

template <class B>
void AddScaled(float* acc, const float* in, int32_t count, float gain) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(acc + i, O::MulAdd(O::Load(in + i), O::Set(gain), O::Load(acc + i)));
    });
}

template <class B>
void OffsetThenScale(float* out, const float* in, int32_t count, float offset, float scale) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, (O::Load(in + i) + O::Set(offset)) * O::Set(scale));
    });
}

template <class B>
void ScaleThenOffsetFloat(float* out, const float* in, int32_t count, float scale, float offset) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, O::MulAdd(O::Load(in + i), O::Set(scale), O::Set(offset)));
    });
}

template <class B>
void ScaleThenOffsetDouble(double* out, const double* in, int32_t count, double scale, double offset) {
    ForEachDouble<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, O::MulAdd(O::Load(in + i), O::Set(scale), O::Set(offset)));
    });
}

/// v = in[i] * (gain or gains[i]); written to both channels, or added to both (the same v).
template <class B, bool kAdd, bool kPerSampleGain>
void SpreadToStereo(float* left, float* right, const float* in, const float* gains, float gain, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto v = O::Load(in + i) * (kPerSampleGain ? O::Load(gains + i) : O::Set(gain));
        O::Store(left + i, kAdd ? O::Load(left + i) + v : v);
        O::Store(right + i, kAdd ? O::Load(right + i) + v : v);
    });
}

template <class B>
void ScaleToStereo(float* left, float* right, const float* in, int32_t count, float gain) {
    SpreadToStereo<B, false, false>(left, right, in, nullptr, gain, count);
}

template <class B>
void AddScaledToStereo(float* left, float* right, const float* in, int32_t count, float gain) {
    SpreadToStereo<B, true, false>(left, right, in, nullptr, gain, count);
}

template <class B>
void MultiplyToStereo(float* left, float* right, const float* in, const float* gains, int32_t count) {
    SpreadToStereo<B, false, true>(left, right, in, gains, 0.0f, count);
}

template <class B>
void AddMultipliedToStereo(float* left, float* right, const float* in, const float* gains, int32_t count) {
    SpreadToStereo<B, true, true>(left, right, in, gains, 0.0f, count);
}

/// a * wa fused onto the rounded b * wb in the AVX builds.
template <class B>
void WeightedSum(float* out, const float* a, const float* b, int32_t count, float wa, float wb) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, O::MulAdd(O::Load(a + i), O::Set(wa), O::Load(b + i) * O::Set(wb)));
    });
}

/// (a + bi)(c - di) = (a c + b d) + (b c - a d)i, the first product of each part fused onto the
/// rounded second in the AVX builds. Both inputs of a value are read before it is written.
template <class B>
void MultiplyConjugate(float* out, const float* x, const float* y, int32_t count) {
    const int32_t done = VectorSteps<typename B::Floats, 2>::Run(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto xv = O::Load(x + 2 * i), yv = O::Load(y + 2 * i);
        const auto cross = O::Xor(O::SwapPairs(xv) * O::DupOdd(yv), O::SignOfOddLanes());  // (b d, -a d)
        O::Store(out + 2 * i, O::MulAdd(xv, O::DupEven(yv), cross));
    });
    using S = typename B::Float1;
    for (int32_t i = done; i < count; ++i) {
        const float a = x[2 * i], b = x[2 * i + 1], c = y[2 * i], d = y[2 * i + 1];
        out[2 * i] = S::MulAdd(a, c, b * d);
        out[2 * i + 1] = S::MulAdd(b, c, -(a * d));
    }
}

template <class B>
void MultiplyValues(float* out, const float* a, const float* b, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + i, O::Load(a + i) * O::Load(b + i));
    });
}

/// sqrt(re^2 + im^2) in double: the squares of floats are exact there, so fusing or not gives
/// the same sum, and the builds agree bit for bit. Every vector step reads its pairs before it
/// writes, and writes below them.
template <class B>
void ComplexMagnitude(float* out, const float* pairs, int32_t count) {
    const int32_t done = VectorSteps<typename B::Floats>::Run(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        typename O::V re, im;
        O::Deinterleave(O::Load(pairs + 2 * i), O::Load(pairs + 2 * i + O::kLanes), re, im);
        O::Store(out + i, O::MagnitudeInDouble(re, im));
    });
    using S = typename B::Float1;
    for (int32_t i = done; i < count; ++i) out[i] = S::MagnitudeInDouble(pairs[2 * i], pairs[2 * i + 1]);
}

/// The linear and the cubic value are both computed and one is picked per element; the indices
/// of the outer neighbours are held inside the bins, so they are read even where not used.
template <class B>
void InterpolateBins(float* out, const float* bins, const float* positions, int32_t count, int32_t binCount) {
    const auto row = [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto p = O::Load(positions + i);
        const auto k = O::Trunc(p);
        const auto kf = O::ToFloat(k);
        const auto f = p - kf;
        const auto w0 = O::Gather(bins, k), w1 = O::Gather(bins, O::AddInt(k, O::SetInt(1)));
        const auto wm = O::Gather(bins, O::Trunc(O::Max(kf - O::Set(1.0f), O::Set(0.0f))));
        const auto w2 = O::Gather(bins, O::Trunc(O::Min(kf + O::Set(2.0f), O::Set(static_cast<float>(binCount - 1)))));
        const auto linear = w0 + f * (w1 - w0);
        const auto a1 = (w1 - wm) * O::Set(0.5f);
        const auto a2 = O::Set(2.0f) * w1 + wm - (O::Set(5.0f) * w0 + w2) * O::Set(0.5f);
        const auto a3 = (O::Set(3.0f) * (w0 - w1) - wm + w2) * O::Set(0.5f);
        const auto cubic = w0 + ((a3 * f + a2) * f + a1) * f;
        const auto peak = O::MaskOr(O::MaskAnd(O::Less(w1, w0), O::Less(wm, w0)),
                                    O::MaskAnd(O::Less(w0, w1), O::Less(w2, w1)));
        const auto inside = O::MaskAnd(O::LessEqual(O::Set(1.0f), kf),
                                       O::Less(kf, O::Set(static_cast<float>(binCount - 2))));
        O::Store(out + i, O::Select(O::MaskAnd(inside, peak), cubic, linear));
    };
    ForEachFloat<B>(count, row);
}

template <class B>
void FourthPowerFloat(float* out, const float* in, int32_t count) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto x = O::Load(in + i);
        O::Store(out + i, ((x * x) * x) * x);
    });
}

template <class B>
void FourthPowerDouble(double* out, const double* in, int32_t count) {
    ForEachDouble<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto x = O::Load(in + i);
        O::Store(out + i, ((x * x) * x) * x);
    });
}

/// (x, y) * s with s = 1 / sqrt(max(x * x + y * y, 1e-10)); x * x fused onto the rounded y * y
/// in the AVX builds. In place or not, the same steps.
template <class B>
void NormalizeVectors2D(double* out, const double* in, int32_t count) {
    const int32_t done = VectorSteps<typename B::Doubles, 2>::Run(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        const auto v = O::Load(in + 2 * i);
        const auto squares = O::DupEven(O::MulAdd(v, v, O::SwapPairs(v * v)));
        O::Store(out + 2 * i, v * (O::Set(1.0) / O::Sqrt(O::Max(squares, O::Set(1e-10)))));
    });
    using S = typename B::Double1;
    for (int32_t i = done; i < count; ++i) {
        const double x = in[2 * i], y = in[2 * i + 1];
        const double s = 1.0 / S::Sqrt(S::Max(S::MulAdd(x, x, y * y), 1e-10));
        out[2 * i] = x * s;
        out[2 * i + 1] = y * s;
    }
}

/// (x, y) -> (-y, x), the sign by flipping its bit.
template <class B>
void PerpendicularVectors2D(double* out, const double* in, int32_t count) {
    const int32_t done = VectorSteps<typename B::Doubles, 2>::Run(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        O::Store(out + 2 * i, O::Xor(O::SwapPairs(O::Load(in + 2 * i)), O::SignOfEvenLanes()));
    });
    for (int32_t i = done; i < count; ++i) {
        const double x = in[2 * i], y = in[2 * i + 1];
        out[2 * i] = -y;
        out[2 * i + 1] = x;
    }
}

}  // namespace
}  // namespace veltrane::kernels::body
