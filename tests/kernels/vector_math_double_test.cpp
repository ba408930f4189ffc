/*
 * Checks the double-precision exp, log, sine and power kernels of the AVX builds this processor
 * runs, at each vector width listed for a build. The build list pairs a build's hooks with its
 * widths, and a helper runs one hook over a whole array at one width. Special inputs are compared
 * with fixed outputs, random ones with the standard library within error bounds. Where no such
 * build runs, the tests skip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernels/vector_math_hooks.h"
#include "tests/kernels/kernel_test_support.h"

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Doubles = std::vector<double>;
using Hook = void (*)(double*, const double*, int32_t, int32_t);

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();
// The smallest positive double; the log test expects it to count as zero and give -infinity.
const double kSubnormal = 4.9e-324;

struct DoubleMathBuild {
    const char* name;
    const VectorMathHooks* hooks;
    std::vector<int32_t> lanes;
};

// Build 0 gets no entry. Build 1 runs 2 and 4 doubles at a time, and later builds add 8.
std::vector<DoubleMathBuild> DoubleMathBuilds() {
    std::vector<DoubleMathBuild> builds;
    for (const TestBuild& build : RunnableBuilds())
        if (build.index > 0)
            builds.push_back({build.name, VectorMathOfBuild(build.index),
                              build.index == 1 ? std::vector<int32_t>{2, 4} : std::vector<int32_t>{2, 4, 8}});
    return builds;
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper, and the test would go on.
#define REQUIRE_AVX_BUILD() \
    if (DoubleMathBuilds().empty()) GTEST_SKIP() << "no AVX build runs on this processor"

Doubles Apply(Hook hook, const Doubles& in, int32_t lanes) {
    Doubles out(in.size());
    hook(out.data(), in.data(), static_cast<int32_t>(in.size()), lanes);
    return out;
}

/// NaN where NaN is expected, else the very value.
void ExpectSpecial(const Doubles& in, const Doubles& out, const Doubles& expected) {
    for (size_t i = 0; i < in.size(); ++i) {
        if (std::isnan(expected[i])) EXPECT_TRUE(std::isnan(out[i])) << in[i] << " gave " << out[i];
        else EXPECT_EQ(out[i], expected[i]) << in[i];
    }
}

TEST(VectorMathDouble, ExpAndLogSpecialValues) {
    REQUIRE_AVX_BUILD();
    const Doubles expIn{kNan, kInf, -kInf, 709.0, -709.0, 708.5, 0.0, -0.0};
    // The kernel saturates before the double range ends: e^708.5 and e^709 are still finite (the
    // limit is near 709.78) yet give infinity, and e^-709, a subnormal of about 1.2e-308, gives 0.
    const Doubles expOut{kNan, kInf, 0.0, kInf, 0.0, kInf, 1.0, 1.0};
    const Doubles logIn{0.0, -0.0, kSubnormal, -kSubnormal, -1.0, -kInf, kInf, kNan, 1.0};
    // Subnormals count as zero whatever their sign, so -4.9e-324 gives -infinity while -1 gives
    // NaN.
    const Doubles logOut{-kInf, -kInf, -kInf, -kInf, kNan, kNan, kInf, kNan, 0.0};
    for (const DoubleMathBuild& build : DoubleMathBuilds())
        for (int32_t lanes : build.lanes) {
            SCOPED_TRACE(std::string(build.name) + " lanes " + std::to_string(lanes));
            ExpectSpecial(expIn, Apply(build.hooks->expDouble, expIn, lanes), expOut);
            ExpectSpecial(logIn, Apply(build.hooks->logDouble, logIn, lanes), logOut);
            const Doubles sinIn{kInf, -kInf, kNan, 0.0, -0.0, 1e300};
            const Doubles s = Apply(build.hooks->sinDouble, sinIn, lanes);
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(s[i])) << sinIn[i];
            EXPECT_TRUE(s[3] == 0.0 && !std::signbit(s[3]));
            // The sign of zero must survive; a plain comparison cannot show it, as -0.0 == 0.0.
            EXPECT_TRUE(s[4] == 0.0 && std::signbit(s[4]));
            EXPECT_EQ(std::fabs(s[5]), 0.0) << "the octant overflows 32 bits";
        }
}

TEST(VectorMathDouble, Accuracy) {
    REQUIRE_AVX_BUILD();
    // One index walks all these arrays below, so they share one length; 4001 leaves one value over
    // at widths 2, 4 and 8.
    const Doubles expIn = RandomDoubles(4001, -700.0, 700.0, 1), logIn = RandomDoubles(4001, 1e-300, 1e300, 2);
    Doubles logSmall = RandomDoubles(4001, 0.5, 2.0, 3), sinIn = RandomDoubles(4001, -1e4, 1e4, 4);
    const Doubles base = RandomDoubles(4001, 0.0, 1.0, 5), exponent = RandomDoubles(4001, 0.05, 20.0, 6);
    for (const DoubleMathBuild& build : DoubleMathBuilds())
        for (int32_t lanes : build.lanes) {
            SCOPED_TRACE(std::string(build.name) + " lanes " + std::to_string(lanes));
            const Doubles e = Apply(build.hooks->expDouble, expIn, lanes);
            const Doubles l = Apply(build.hooks->logDouble, logIn, lanes);
            const Doubles ls = Apply(build.hooks->logDouble, logSmall, lanes);
            const Doubles s = Apply(build.hooks->sinDouble, sinIn, lanes);
            Doubles p(base.size());
            build.hooks->powDouble(p.data(), base.data(), exponent.data(), static_cast<int32_t>(base.size()), lanes);
            for (size_t i = 0; i < expIn.size(); ++i) {
                EXPECT_NEAR(e[i], std::exp(expIn[i]), 1e-14 * std::exp(expIn[i])) << expIn[i];
                EXPECT_NEAR(l[i], std::log(logIn[i]), 1e-14 * std::fabs(std::log(logIn[i]))) << logIn[i];
                // The logarithm passes through 0 at 1, where a relative bound would shrink to
                // nothing, so this one is absolute.
                EXPECT_NEAR(ls[i], std::log(logSmall[i]), 2e-16) << logSmall[i];
                EXPECT_NEAR(s[i], std::sin(sinIn[i]), 1e-15) << sinIn[i];
                // exp(y ln b): the logarithm's rounding grows with |y ln b|.
                const double pw = std::pow(base[i], exponent[i]);
                // For 0.5^20, |ln| is 13.86, so the relative bound is 4e-16 * 14.86, about
                // 5.9e-15.
                EXPECT_NEAR(p[i], pw, 4e-16 * (1 + std::fabs(std::log(pw))) * pw) << base[i] << " ^ " << exponent[i];
            }
        }
}

}  // namespace
}  // namespace veltrane::kernels::test
