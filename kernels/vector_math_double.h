#pragma once
// The double-precision approximations of the AVX builds' vector steps, beside the float ones of
// vector_math.h: logarithm, exponential and power (the power segment kernels) and the Cephes
// sine (the wave segment kernels). Lane by lane over 2, 4 or 8 doubles (the AvxDoubles forms of
// segment_steps.h); no tables and no per-lane branches. Not kernels: no pointers, no dispatch.

#include <cstdint>

#include "kernels/segment_steps.h"
#include "kernels/vector_math.h"

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

/// ln b by the Cephes rational approximation on b = g 2^k, g in [0.5, 1). Below the smallest
/// normal double or not finite: zero and subnormals (either sign) give -infinity, +infinity and
/// NaN themselves, -infinity and negative normal numbers NaN.
template <class O>
typename O::V ApproxLog(typename O::V b) {
    using V = typename O::V;
    using I = typename O::I;
    const I bits = O::AsInt(b);
    const I exponent = O::template ShiftRightLogical<52>(bits) & O::SetInt(0x7FF);
    const V g = O::AsDouble((bits & O::SetInt(static_cast<int64_t>(0x800FFFFFFFFFFFFFull))) |
                            O::SetInt(0x3FE0000000000000));
    const V k0 = O::SmallIntToDouble(exponent) - O::Set(1022.0);
    const I upper = O::Less(O::Set(0.7071067811865476), g);
    const V one = O::Set(1.0);
    const V c = O::Select(upper, g - one, (g + g) - one);
    const V k = O::Select(upper, k0, k0 - one);
    V p = O::Fma(O::Set(0.00010187566380458093), c, O::Set(0.497494994976747));
    p = O::Fma(p, c, O::Set(4.705791198788817));
    p = O::Fma(p, c, O::Set(14.498922534161093));
    p = O::Fma(p, c, O::Set(17.936867850781983));
    p = O::Fma(p, c, O::Set(7.708387337558854));
    V q = c + O::Set(11.287358718916746);
    q = O::Fma(q, c, O::Set(45.227914583753225));
    q = O::Fma(q, c, O::Set(82.98752669127767));
    q = O::Fma(q, c, O::Set(71.15447506185639));
    q = O::Fma(q, c, O::Set(23.125162012676533));
    const V c2 = c * c;
    V res = (c * c2) * (p / q);
    res = O::Fma(k, O::Set(-0.00021219444005469057), res);
    res = res + O::Fma(c2, O::Set(-0.5), c);
    res = O::Fma(O::Set(0.693359375), k, res);
    const I below = O::Less(b, O::Set(2.2250738585072014e-308));
    const I notFinite = O::IsNan(b) | O::Less(O::Set(1.7976931348623157e308), b);
    if (O::Any(below | notFinite)) {
        res = O::Select(below, O::Set(__builtin_nan("")), res);
        const I magnitude = bits & O::SetInt(INT64_MAX);
        res = O::Select(O::LessInt(magnitude, O::SetInt(0x0010000000000000)), O::Set(-__builtin_inf()), res);
        res = O::Select(notFinite, b, res);
    }
    return res;
}

/// e^t: t = n ln 2 + r, the Taylor polynomial to r^13 / 13!, times 2^n from the exponent bits.
/// |t| >= 708.39: 0 (negative) or +infinity; NaN gives itself.
template <class O>
typename O::V ApproxExp(typename O::V t) {
    using V = typename O::V;
    using I = typename O::I;
    const V n = O::Round(t * O::Set(1.4426950408889634));
    V r = O::Fma(n, O::Set(-0.693145751953125), t);
    r = O::Fma(n, O::Set(-1.4286068203094173e-6), r);
    // 1/2! + r/3! + ... + r^11/13!
    V q = O::Set(1.0 / 6227020800.0);
    q = O::Fma(q, r, O::Set(1.0 / 479001600.0));
    q = O::Fma(q, r, O::Set(1.0 / 39916800.0));
    q = O::Fma(q, r, O::Set(1.0 / 3628800.0));
    q = O::Fma(q, r, O::Set(1.0 / 362880.0));
    q = O::Fma(q, r, O::Set(1.0 / 40320.0));
    q = O::Fma(q, r, O::Set(1.0 / 5040.0));
    q = O::Fma(q, r, O::Set(1.0 / 720.0));
    q = O::Fma(q, r, O::Set(1.0 / 120.0));
    q = O::Fma(q, r, O::Set(1.0 / 24.0));
    q = O::Fma(q, r, O::Set(1.0 / 6.0));
    q = O::Fma(q, r, O::Set(0.5));
    const V p = O::Fma(r * r, q, r);
    const V scale = O::AsDouble(O::template ShiftLeft<52>(O::AsInt(n + O::Set(0x1p52 + 1023.0))));
    V result = (p + O::Set(1.0)) * scale;
    const I inRange = O::Less(Abs<O>(t), O::Set(708.39));
    if (O::Any(~inRange)) {
        const V limit = O::Select(O::Less(t, O::Set(0.0)), O::Set(0.0), O::Set(__builtin_inf()));
        result = O::Select(inRange, result, limit);
        result = O::Select(O::IsNan(t), t, result);
    }
    return result;
}

/// b^y = ApproxExp(y * ApproxLog(b)).
template <class O>
typename O::V ApproxPow(typename O::V b, typename O::V y) {
    return ApproxExp<O>(y * ApproxLog<O>(b));
}

/// Sine by the Cephes method in double: reduction by multiples of pi/4 in three fused steps,
/// then the sine or the cosine polynomial. A finite argument whose octant overflows 32 bits gives
/// +-0; an infinite or NaN argument gives NaN.
template <class O>
typename O::V CephesSin(typename O::V a) {
    using V = typename O::V;
    using I = typename O::I;
    const V t = Abs<void>(a);
    const I q = O::Trunc32(t * O::Set(1.2732395447351628)) + O::SetInt(1);
    const V j = O::SmallIntToDouble(q & O::SetInt(~int64_t{1}));
    V r = O::Fma(j, O::Set(-0.7853981554508209), t);
    r = O::Fma(j, O::Set(-7.946627356147928e-9), r);
    r = O::Fma(j, O::Set(-3.061616997868383e-17), r);
    const V z = r * r;
    V sp = O::Fma(O::Set(1.5896230157654656e-10), z, O::Set(-2.5050747762857807e-8));
    sp = O::Fma(sp, z, O::Set(2.7557313621385722e-6));
    sp = O::Fma(sp, z, O::Set(-0.0001984126982958954));
    sp = O::Fma(sp, z, O::Set(0.008333333333322118));
    sp = O::Fma(sp, z, O::Set(-0.1666666666666663));
    V s = O::Fma(r * z, sp, r);
    V kp = O::Fma(O::Set(-1.1358536521387682e-11), z, O::Set(2.087570084197473e-9));
    kp = O::Fma(kp, z, O::Set(-2.755731417929674e-7));
    kp = O::Fma(kp, z, O::Set(0.000024801587288851704));
    kp = O::Fma(kp, z, O::Set(-0.0013888888888873056));
    kp = O::Fma(kp, z, O::Set(0.041666666666666595));
    V c = O::Fma(z * z, kp, O::Fma(z, O::Set(-0.5), O::Set(1.0)));
    const I finite = O::Less(t, O::Set(__builtin_inf()));
    // The octant in 32 bits: q above 2^31 - 1 has wrapped negative there.
    const I overflow = finite & (O::LessInt(q, O::SetInt(0)) | O::LessInt(O::SetInt(INT32_MAX), q));
    if (O::Any(overflow)) {
        s = O::Select(overflow, O::Set(0.0), s);
        c = O::Select(overflow, O::Set(1.0), c);
    }
    V result = O::Select(O::NotZero(q & O::SetInt(2)), c, s);
    const I sign = O::template ShiftLeft<61>(q & O::SetInt(4)) ^ (O::AsInt(a) & O::SetInt(INT64_MIN));
    result = O::AsDouble(O::AsInt(result) ^ sign);
    return O::Select(finite, result, O::Set(__builtin_nan("")));
}

/// The double hooks of one build (vector_math_hooks.h) over its widths kLanes...: each runs the
/// width asked for, like the float hooks of vector_math.h.
template <class B, int... kLanes>
struct DoubleMathTestHooks {
    struct Sin {
        template <class O>
        static auto Apply(typename O::V a, typename O::V) {
            return CephesSin<O>(a);
        }
    };
    struct Exp {
        template <class O>
        static auto Apply(typename O::V a, typename O::V) {
            return ApproxExp<O>(a);
        }
    };
    struct Log {
        template <class O>
        static auto Apply(typename O::V a, typename O::V) {
            return ApproxLog<O>(a);
        }
    };
    struct Pow {
        template <class O>
        static auto Apply(typename O::V a, typename O::V b) {
            return ApproxPow<O>(a, b);
        }
    };

    template <class Op>
    static void Run(double* out, const double* a, const double* b, int32_t count, int32_t lanes) {
        ((kLanes == lanes ? (VectorMathTestHooks<>::template Map<Op, AvxDoubles<B, kLanes>>(out, a, b, count), 0) : 0),
         ...);
    }

    static void SinHook(double* out, const double* in, int32_t count, int32_t lanes) {
        Run<Sin>(out, in, in, count, lanes);
    }
    static void ExpHook(double* out, const double* in, int32_t count, int32_t lanes) {
        Run<Exp>(out, in, in, count, lanes);
    }
    static void LogHook(double* out, const double* in, int32_t count, int32_t lanes) {
        Run<Log>(out, in, in, count, lanes);
    }
    static void PowHook(double* out, const double* b, const double* y, int32_t count, int32_t lanes) {
        Run<Pow>(out, b, y, count, lanes);
    }
};

}  // namespace
}  // namespace veltrane::kernels::body
