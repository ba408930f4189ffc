/*
 * Checks the single-precision sine, cosine, exp, log and power kernels of the AVX builds this
 * processor runs. Each test walks the builds and their vector widths, runs the hooks over whole
 * arrays and looks at one property: error against the double-precision standard library, symmetry,
 * results at special inputs, or agreement between widths. The hooks take the width as an argument,
 * so one function pointer serves for all the widths of a build. Where no AVX build runs, the tests
 * skip.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "kernels/vector_math_hooks.h"
#include "tests/kernels/kernel_test_support.h"

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Floats = std::vector<float>;

struct MathBuild {
    const char* name;
    const VectorMathHooks* hooks;
    std::vector<int32_t> lanes;
};

/// The AVX builds this processor runs, each with its vector widths.
std::vector<MathBuild> MathBuilds() {
    std::vector<MathBuild> builds;
    for (const TestBuild& build : RunnableBuilds())
        if (build.index > 0)
            builds.push_back({build.name, VectorMathOfBuild(build.index),
                              build.index == 1 ? std::vector<int32_t>{4, 8} : std::vector<int32_t>{4, 8, 16}});
    return builds;
}

// Expands in the test body, since the skip returns from the enclosing function. Without it the
// loops over an empty list would pass with nothing checked.
#define REQUIRE_AVX_FLOAT_BUILD() \
    if (MathBuilds().empty()) GTEST_SKIP() << "no AVX build runs on this processor"

Floats ApplyFloatHook(void (*hook)(float*, const float*, int32_t, int32_t), const Floats& in, int32_t lanes) {
    Floats out(in.size());
    hook(out.data(), in.data(), static_cast<int32_t>(in.size()), lanes);
    return out;
}

TEST(VectorMath, SineAndCosineAccuracy) {
    REQUIRE_AVX_FLOAT_BUILD();
    const float pi = static_cast<float>(M_PI);
    // The near range is 16 turns each way, about +-100.5. A length of 20011 leaves 3 values over
    // at widths 4 and 8 and 11 at width 16, so lengths that are no multiple of the width are
    // covered too.
    Floats near = RandomFloats(20011, -32 * pi, 32 * pi, 1), far = RandomFloats(20011, -1e6f, 1e6f, 2);
    for (const MathBuild& build : MathBuilds())
        for (int32_t lanes : build.lanes) {
            SCOPED_TRACE(std::string(build.name) + " lanes " + std::to_string(lanes));
            for (const auto* args : {&near, &far}) {
                // The address tells which range is running; the far one, up to a million, is
                // allowed half as much error again.
                const double tolerance = args == &near ? 1.0e-7 : 1.5e-7;
                const Floats s = ApplyFloatHook(build.hooks->sin, *args, lanes),
                             c = ApplyFloatHook(build.hooks->cos, *args, lanes);
                double worstSin = 0, worstCos = 0;
                for (size_t i = 0; i < args->size(); ++i) {
                    // The reference is taken in double at the exact float argument. A float
                    // reference would add its own rounding, up to 3e-8 near 1, which is a good
                    // part of the tolerance.
                    worstSin = std::max(worstSin, std::fabs(s[i] - std::sin(static_cast<double>((*args)[i]))));
                    worstCos = std::max(worstCos, std::fabs(c[i] - std::cos(static_cast<double>((*args)[i]))));
                }
                EXPECT_LE(worstSin, tolerance);
                EXPECT_LE(worstCos, tolerance);
            }
            // The multiples of pi/2 rounded to float: within 1e-7 of the exact values at those
            // arguments (the sine of float(2 pi) is 1.75e-7, not 0), and +-1 with the right sign.
            const Floats special{0.0f, pi / 2, pi, 3 * pi / 2, 2 * pi, 3 * pi / 4};
            const Floats s = ApplyFloatHook(build.hooks->sin, special, lanes),
                         c = ApplyFloatHook(build.hooks->cos, special, lanes);
            for (size_t i = 0; i < special.size(); ++i) {
                EXPECT_NEAR(s[i], std::sin(static_cast<double>(special[i])), 1.0e-7) << special[i];
                EXPECT_NEAR(c[i], std::cos(static_cast<double>(special[i])), 1.0e-7) << special[i];
            }
            EXPECT_EQ(s[0], 0.0f);
            EXPECT_EQ(c[0], 1.0f);
            EXPECT_NEAR(s[1], 1.0f, 1e-7);
            EXPECT_NEAR(c[2], -1.0f, 1e-7);
            EXPECT_NEAR(s[3], -1.0f, 1e-7);
            EXPECT_NEAR(c[4], 1.0f, 1e-7);
            EXPECT_NEAR(c[5], -0.7071068f, 2e-7);
        }
}

TEST(VectorMath, SineAndCosineSymmetryAndOverflow) {
    REQUIRE_AVX_FLOAT_BUILD();
    const Floats positive = RandomFloats(1001, 0.0f, 500.0f, 3);
    Floats negative(positive);
    for (float& x : negative) x = -x;
    // The first value lies just above the limit: 2^31 * pi/4 is about 1.68663e9. From there on the
    // octant no longer fits a signed 32-bit integer, and the kernels are expected to answer as for
    // angle 0, with sine 0 and cosine 1.
    const Floats huge{1.6867e9f, -2e9f, 3e38f, -1e20f, 1.7e9f};  // 4/pi |a| >= 2^31
    for (const MathBuild& build : MathBuilds())
        for (int32_t lanes : build.lanes) {
            const Floats sp = ApplyFloatHook(build.hooks->sin, positive, lanes),
                         sn = ApplyFloatHook(build.hooks->sin, negative, lanes);
            const Floats cp = ApplyFloatHook(build.hooks->cos, positive, lanes),
                         cn = ApplyFloatHook(build.hooks->cos, negative, lanes);
            for (size_t i = 0; i < positive.size(); ++i) {
                // Sine is odd and cosine even to the last bit, not just within a tolerance, so the
                // sign of the argument must not affect the reduction or the rounding.
                ASSERT_EQ(sn[i], -sp[i]) << positive[i];
                ASSERT_EQ(cn[i], cp[i]) << positive[i];
            }
            const Floats s = ApplyFloatHook(build.hooks->sin, huge, lanes),
                         c = ApplyFloatHook(build.hooks->cos, huge, lanes);
            for (size_t i = 0; i < huge.size(); ++i) {
                EXPECT_EQ(s[i], 0.0f) << huge[i];
                EXPECT_EQ(c[i], 1.0f) << huge[i];
            }
        }
}

TEST(VectorMath, ExpLogPowAccuracy) {
    REQUIRE_AVX_FLOAT_BUILD();
    // Exponents stop at +-87 because the kernel saturates a little further out, at +-87.3, where a
    // relative error means nothing.
    const Floats x = RandomFloats(20011, -87.0f, 87.0f, 4), b = RandomFloats(20011, 1e-3f, 1e3f, 5);
    // The tiny bases start just above the smallest normal float, 1.18e-38; below it the logarithm
    // takes its argument as zero.
    Floats tiny = RandomFloats(2001, 1.2e-38f, 1e-30f, 6), y = RandomFloats(20011, -4.0f, 4.0f, 7);
    for (const MathBuild& build : MathBuilds())
        for (int32_t lanes : build.lanes) {
            SCOPED_TRACE(std::string(build.name) + " lanes " + std::to_string(lanes));
            const Floats e = ApplyFloatHook(build.hooks->exp, x, lanes), l = ApplyFloatHook(build.hooks->log, b, lanes),
                         lt = ApplyFloatHook(build.hooks->log, tiny, lanes);
            Floats p(b.size());
            build.hooks->pow(p.data(), b.data(), y.data(), static_cast<int32_t>(b.size()), lanes);
            for (size_t i = 0; i < x.size(); ++i) {
                const double exact = std::exp(static_cast<double>(x[i]));
                ASSERT_NEAR(e[i], exact, 1e-6 * exact) << x[i];
                // The bound is relative for large logarithms but never under 1e-6, so a base close
                // to 1, whose logarithm is almost 0, does not ask for an impossible precision.
                ASSERT_NEAR(l[i], std::log(static_cast<double>(b[i])),
                            1e-6 * std::max(1.0, std::fabs(std::log(static_cast<double>(b[i])))))
                    << b[i];
                const double power = std::pow(static_cast<double>(b[i]), static_cast<double>(y[i]));
                // b^y inherits y * ln b's rounding: |y ln b| <= 28 here, so 28 * 2^-24 relative.
                ASSERT_NEAR(p[i], power, 3e-6 * power) << b[i] << " ^ " << y[i];
            }
            for (size_t i = 0; i < tiny.size(); ++i)
                ASSERT_NEAR(lt[i], std::log(static_cast<double>(tiny[i])), 1e-6 * 90) << tiny[i];
        }
}

TEST(VectorMath, SpecialValues) {
    REQUIRE_AVX_FLOAT_BUILD();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Five times the smallest float, far below the normal range, so the logarithm must treat it as
    // zero.
    const float subnormal = std::numeric_limits<float>::denorm_min() * 5;
    for (const MathBuild& build : MathBuilds())
        for (int32_t lanes : build.lanes) {
            SCOPED_TRACE(std::string(build.name) + " lanes " + std::to_string(lanes));
            // Saturation comes early: e^87.3 is about 8.2e37 and would fit a float, yet gives
            // infinity, and e^-87.3, about 1.22e-38, is still normal, yet gives 0.
            const Floats e = ApplyFloatHook(build.hooks->exp,
                                            {0.0f, -87.3f, -100.0f, 87.3f, 1000.0f, -87.2f, inf, -inf, nan}, lanes);
            EXPECT_EQ(e[0], 1.0f);
            EXPECT_EQ(e[1], 0.0f);
            EXPECT_EQ(e[2], 0.0f);
            EXPECT_EQ(e[3], inf);
            EXPECT_EQ(e[4], inf);
            // Just inside the lower limit the result is a real one, about 1.35e-38, and not
            // flushed to 0.
            EXPECT_TRUE(std::isnormal(e[5]) && e[5] > 1.2e-38f && e[5] < 1.4e-38f) << e[5];
            EXPECT_EQ(e[6], inf);
            EXPECT_EQ(e[7], 0.0f);
            EXPECT_TRUE(std::isnan(e[8]));
            const Floats l = ApplyFloatHook(build.hooks->log,
                                            {1.0f, 0.5f, subnormal, -0.0f, 0.0f, -1.0f, inf, -inf, -subnormal}, lanes);
            EXPECT_EQ(l[0], 0.0f);
            // The two constants add up to -ln 2. The test asks for exactly this float sum, so a
            // kernel that forms the value in another way may fail by one bit.
            EXPECT_EQ(l[1], -0.693359375f + 0.00021219444f);
            EXPECT_EQ(l[2], -inf);
            EXPECT_EQ(l[3], -inf);
            EXPECT_EQ(l[4], -inf);
            // Compared as bits: NaN is unequal to itself, and isnan would accept any payload,
            // while here the payload has to match.
            EXPECT_EQ(std::bit_cast<uint32_t>(l[5]), 0x7FC00101u);
            EXPECT_EQ(l[6], inf);
            EXPECT_EQ(std::bit_cast<uint32_t>(l[7]), 0x7FC00101u);
            EXPECT_EQ(l[8], -inf);
            // The power is exp(y * ln b), which decides the odd cases: 0^2 is exp(-infinity) = 0,
            // and (-2)^2 is NaN because the logarithm of -2 is, where std::pow gives 4.
            const Floats bases{1.0f, 1.0f, 37.5f, 0.001f, 0.0f, 0.0f, -2.0f},
                exponents{12.5f, -3.0f, 0.0f, 0.0f, 2.0f, 0.0f, 2.0f};
            Floats p(bases.size());
            build.hooks->pow(p.data(), bases.data(), exponents.data(), static_cast<int32_t>(p.size()), lanes);
            EXPECT_EQ(p[0], 1.0f);
            EXPECT_EQ(p[1], 1.0f);
            EXPECT_EQ(p[2], 1.0f);
            EXPECT_EQ(p[3], 1.0f);
            EXPECT_EQ(p[4], 0.0f);
            EXPECT_TRUE(std::isnan(p[5])) << "0^0 is 0 * -infinity";
            EXPECT_TRUE(std::isnan(p[6]));
        }
}

// Every width computes the same lanes: the 4-, 8- and 16-lane forms agree bit for bit.
TEST(VectorMath, WidthsAgreeLaneForLane) {
    REQUIRE_AVX_FLOAT_BUILD();
    // The range to +-90 goes past +-87.3, so the saturated results of exp are compared between the
    // widths as well.
    const Floats in = RandomFloats(1003, -90.0f, 90.0f, 8), positive = RandomFloats(1003, 0.0f, 1e6f, 9);
    for (const MathBuild& build : MathBuilds())
        for (auto hook : {build.hooks->sin, build.hooks->cos, build.hooks->exp, build.hooks->log}) {
            // The logarithm gets its own inputs from 0 up, as negative ones would mostly compare
            // NaN with NaN.
            const Floats& args = hook == build.hooks->log ? positive : in;
            const Floats narrow = ApplyFloatHook(hook, args, 4);
            for (int32_t lanes : build.lanes)
                EXPECT_TRUE(SameBits(narrow, ApplyFloatHook(hook, args, lanes))) << build.name << " " << lanes;
        }
}

}  // namespace
}  // namespace veltrane::kernels::test
