#pragma once
// Body of the stereo gain, balance and width kernel.

#include <cstdint>

#include "kernels/kernel_steps.h"

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

/// The 2x2 matrix from the inputs to the outputs: width mix first, then the balance.
struct PanMatrix {
    float v, w;  // left output's weights of inL and inR
    float a, c;  // right output's weights
};

/// Each weight is the sum of two products in the order written; the AVX builds fuse the first
/// onto the rounded second. The square root and the division are single precision.
template <class B>
PanMatrix MakePanMatrix(float gain, float balance, float width) {
    using S = typename B::Float1;
    const float l = S::MulAdd(width * width, 0.5f, 0.5f);
    const float s = 0.5f / S::Sqrt(l);
    const float t = (width + 1.0f) * s;
    const float u = (1.0f - width) * s;
    float r, o, q, f;  // left to left, right into left, left into right, right to right
    if (balance < 0.0f) {
        r = gain;
        o = -balance * gain;
        q = 0.0f;
        f = (balance + 1.0f) * gain;
    } else {
        r = (1.0f - balance) * gain;
        o = 0.0f;
        q = balance * gain;
        f = gain;
    }
    return {S::MulAdd(t, r, u * o), S::MulAdd(u, r, t * o), S::MulAdd(t, q, u * f), S::MulAdd(u, q, t * f)};
}

template <class B, bool kAdd, bool kGains>
void PanLawLoop(float* outL, float* outR, const float* inL, const float* inR, int32_t count, const PanMatrix& m,
                const float* gains) {
    ForEachFloat<B>(count, [&](auto ops, int32_t i) {
        using O = decltype(ops);
        auto L = O::Load(inL + i);
        auto R = O::Load(inR + i);
        if constexpr (kGains) {
            const auto g = O::Load(gains + i);
            L = L * g;
            R = g * R;
        }
        const auto yl = O::MulAdd(L, O::Set(m.v), O::Set(m.w) * R);
        const auto yr = O::MulAdd(L, O::Set(m.a), R * O::Set(m.c));
        O::Store(outL + i, kAdd ? yl + O::Load(outL + i) : yl);
        O::Store(outR + i, kAdd ? yr + O::Load(outR + i) : yr);
    });
}

template <class B>
void ApplyPanLaw(float* outL, float* outR, const float* inL, const float* inR, int32_t count, float gain, float balance,
                 float width, uint8_t add, const float* gains) {
    if (count <= 0) return;
    const PanMatrix m = MakePanMatrix<B>(gain, balance, width);
    if (add) {
        if (gains) PanLawLoop<B, true, true>(outL, outR, inL, inR, count, m, gains);
        else PanLawLoop<B, true, false>(outL, outR, inL, inR, count, m, gains);
    } else {
        if (gains) PanLawLoop<B, false, true>(outL, outR, inL, inR, count, m, gains);
        else PanLawLoop<B, false, false>(outL, outR, inL, inR, count, m, gains);
    }
}

}  // namespace
}  // namespace veltrane::kernels::body
