#pragma once
// Vector approximations of the AVX builds' multi-element steps: Cephes single-precision sine
// and cosine, and the exponential, logarithm and power. Lane by lane over 4, 8 or 16 floats with
// the same constants everywhere; no tables, no per-lane branches, no division. Templates on the
// build's vector forms (ops with Fma, Round, masks and integer lanes); the generic build and the
// one-at-a-time steps call the C runtime instead. Not kernels: no pointers, no dispatch.

#include <cstdint>

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

/// Sine (kCosine false) or cosine of every lane: reduction by multiples of pi/4 in three fused
/// steps, then the Cephes polynomials. A finite lane whose reduction overflows (|a| >= about
/// 1.6866e9) gives sine 0 and cosine 1.
template <class O, bool kCosine>
typename O::V CephesSinCos(typename O::V a) {
    using V = typename O::V;
    const V t = O::Abs(a);
    auto j = O::Trunc(t * O::Set(1.2732395f));
    j = O::AndInt(O::AddInt(j, O::SetInt(1)), O::SetInt(~1));
    const V y = O::ToFloat(j);
    V r = O::Fma(y, O::Set(-0.78515625f), t);
    r = O::Fma(y, O::Set(-0.00024187564849853516f), r);
    r = O::Fma(y, O::Set(-3.774895e-8f), r);
    const V z = r * r;
    const V sinPoly = O::Fma(O::Fma(z, O::Set(-0.00019515296f), O::Set(0.008332161f)), z, O::Set(-0.16666655f));
    V s = O::Fma(r * z, sinPoly, r);
    const V cosPoly = O::Fma(O::Fma(z, O::Set(0.000024433157f), O::Set(-0.0013887316f)), z, O::Set(0.041666646f));
    V c = O::Fma(z * z, cosPoly, O::Fma(z, O::Set(-0.5f), O::Set(1.0f)));
    const auto overflow = O::MaskAnd(O::LessInt(j, O::SetInt(0)), O::Less(t, O::Set(__builtin_inff())));
    if (O::Any(overflow)) {
        s = O::Select(overflow, O::Set(0.0f), s);
        c = O::Select(overflow, O::Set(1.0f), c);
    }
    const auto polySwap = O::EqualInt(O::AndInt(j, O::SetInt(2)), O::SetInt(0));
    if constexpr (kCosine) {
        const auto sign = O::template ShiftLeft<29>(O::AndInt(O::AddInt(j, O::SetInt(2)), O::SetInt(4)));
        return O::AsFloat(O::XorInt(O::AsInt(O::Select(polySwap, c, s)), sign));
    } else {
        auto sign = O::template ShiftLeft<29>(O::AndInt(j, O::SetInt(4)));
        sign = O::XorInt(sign, O::AndInt(O::AsInt(a), O::SetInt(INT32_MIN)));
        return O::AsFloat(O::XorInt(O::AsInt(O::Select(polySwap, s, c)), sign));
    }
}

template <class O>
typename O::V CephesSinF(typename O::V a) {
    return CephesSinCos<O, false>(a);
}

template <class O>
typename O::V CephesCosF(typename O::V a) {
    return CephesSinCos<O, true>(a);
}

/// e^x: x = n ln 2 + r, the degree-7 Taylor polynomial in r, times 2^n from the exponent bits.
/// |x| >= 87.3 or infinite gives 0 (negative) or +infinity; NaN gives itself.
template <class O>
typename O::V ApproxExpf(typename O::V x) {
    using V = typename O::V;
    const V n = O::Round(x * O::Set(1.442695f));
    V r = O::Fma(n, O::Set(-0.693359375f), x);
    r = O::Fma(n, O::Set(0.00021219444f), r);
    const V r2 = r * r;
    const V r4 = r2 * r2;
    const V a = O::Fma(r, O::Set(0.16666667f), O::Set(0.5f));
    const V b = O::Fma(r, O::Set(0.0001984127f), O::Set(0.0013888889f));
    const V c = O::Fma(r, O::Set(0.008333334f), O::Set(0.041666668f));
    V q = O::Fma(b, r4, a);
    q = O::Fma(c, r2, q);
    const V z = O::Fma(q, r2, r);
    const V scale = O::AsFloat(O::template ShiftLeft<23>(O::AsInt(n + O::Set(8388735.0f))));
    V result = (z + O::Set(1.0f)) * scale;
    const auto inRange = O::Less(O::Abs(x), O::Set(87.3f));
    if (!O::All(inRange)) {
        const V limit = O::Select(O::Less(x, O::Set(0.0f)), O::Set(0.0f), O::Set(__builtin_inff()));
        result = O::Select(inRange, result, limit);
        result = O::Select(O::IsNan(x), x, result);
    }
    return result;
}

/// ln b with the Cephes polynomial on b = (1 + t) 2^e. Below the smallest normal float or not
/// finite: negative (and -infinity) give the NaN 0x7FC00101, zero and subnormals -infinity,
/// +infinity and NaN themselves.
template <class O>
typename O::V ApproxLogf(typename O::V b) {
    using V = typename O::V;
    const auto bits = O::AsInt(b);
    const V s = O::AsFloat(O::OrInt(O::AndInt(bits, O::SetInt(static_cast<int32_t>(0x807FFFFF))), O::SetInt(0x3F000000)));
    const V exponent = O::ToFloat(O::AndInt(O::template ShiftRightLogical<23>(bits), O::SetInt(0xFF)));
    const auto upper = O::Less(O::Set(0.70710677f), s);
    const V t = O::Select(upper, s - O::Set(1.0f), (s + s) - O::Set(1.0f));
    const V e = exponent - O::Select(upper, O::Set(126.0f), O::Set(127.0f));
    const V t2 = t * t;
    const V t4 = t2 * t2;
    const V t8 = t4 * t4;
    const V A = O::Fma(O::Set(0.070376836f), t8, O::Fma(t, O::Set(-0.24999994f), O::Set(0.3333333f)));
    const V Bp = O::Fma(t, O::Set(-0.16668057f), O::Set(0.20000714f));
    const V C = O::Fma(t, O::Set(-0.12420141f), O::Set(0.14249323f));
    const V D = O::Fma(t, O::Set(-0.1151461f), O::Set(0.11676998f));
    const V P = O::Fma(t4, O::Fma(t2, D, C), O::Fma(t2, Bp, A));
    V res = (t * t2) * P;
    res = O::Fma(e, O::Set(-0.00021219444f), res);
    res = res + O::Fma(t2, O::Set(-0.5f), t);
    res = O::Fma(O::Set(0.693359375f), e, res);
    const auto belowNormal = O::Less(b, O::Set(0x1p-126f));
    const auto notFinite = O::MaskOr(O::IsNan(b), O::Less(O::Set(0x1.fffffep127f), b));
    if (O::Any(O::MaskOr(belowNormal, notFinite))) {
        res = O::Select(belowNormal, O::AsFloat(O::SetInt(0x7FC00101)), res);
        const auto magnitude = O::AndInt(bits, O::SetInt(INT32_MAX));
        res = O::Select(O::LessInt(magnitude, O::SetInt(0x00800000)), O::Set(-__builtin_inff()), res);
        res = O::Select(notFinite, b, res);
    }
    return res;
}

/// b^y = ApproxExpf(y * ApproxLogf(b)), the product rounded to single precision.
template <class O>
typename O::V ApproxPowf(typename O::V b, typename O::V y) {
    return ApproxExpf<O>(y * ApproxLogf<O>(b));
}

}  // namespace
}  // namespace veltrane::kernels::body

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

/// The test hooks of one build (vector_math_hooks.h) over its float forms Forms...: each hook
/// runs the form whose lane count was asked for; a last part vector is padded with 1.
template <class... Forms>
struct VectorMathTestHooks {
    struct Sin {
        template <class O>
        static auto Apply(typename O::V a, typename O::V) {
            return CephesSinF<O>(a);
        }
    };
    struct Cos {
        template <class O>
        static auto Apply(typename O::V a, typename O::V) {
            return CephesCosF<O>(a);
        }
    };
    struct Exp {
        template <class O>
        static auto Apply(typename O::V a, typename O::V) {
            return ApproxExpf<O>(a);
        }
    };
    struct Log {
        template <class O>
        static auto Apply(typename O::V a, typename O::V) {
            return ApproxLogf<O>(a);
        }
    };
    struct Pow {
        template <class O>
        static auto Apply(typename O::V a, typename O::V b) {
            return ApproxPowf<O>(a, b);
        }
    };

    /// Also for the double hooks (vector_math_double.h): T is the element type of O.
    template <class Op, class O, class T>
    static void Map(T* out, const T* a, const T* b, int32_t count) {
        int32_t i = 0;
        for (; count - i >= O::kLanes; i += O::kLanes)
            O::Store(out + i, Op::template Apply<O>(O::Load(a + i), O::Load(b + i)));
        if (i >= count) return;
        T padA[16], padB[16], padOut[16];
        for (int32_t lane = 0; lane < 16; ++lane) {
            padA[lane] = i + lane < count ? a[i + lane] : T(1);
            padB[lane] = i + lane < count ? b[i + lane] : T(1);
        }
        O::Store(padOut, Op::template Apply<O>(O::Load(padA), O::Load(padB)));
        for (int32_t lane = 0; i + lane < count; ++lane) out[i + lane] = padOut[lane];
    }

    template <class Op>
    static void Run(float* out, const float* a, const float* b, int32_t count, int32_t lanes) {
        ((Forms::kLanes == lanes ? (Map<Op, Forms>(out, a, b, count), 0) : 0), ...);
    }

    static void SinHook(float* out, const float* in, int32_t count, int32_t lanes) { Run<Sin>(out, in, in, count, lanes); }
    static void CosHook(float* out, const float* in, int32_t count, int32_t lanes) { Run<Cos>(out, in, in, count, lanes); }
    static void ExpHook(float* out, const float* in, int32_t count, int32_t lanes) { Run<Exp>(out, in, in, count, lanes); }
    static void LogHook(float* out, const float* in, int32_t count, int32_t lanes) { Run<Log>(out, in, in, count, lanes); }
    static void PowHook(float* out, const float* b, const float* y, int32_t count, int32_t lanes) {
        Run<Pow>(out, b, y, count, lanes);
    }
};

}  // namespace
}  // namespace veltrane::kernels::body
