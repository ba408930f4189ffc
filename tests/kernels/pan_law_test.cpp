/*
 * Checks applyPanLaw of each runnable build in two ways. The first test rebuilds the stereo
 * weights with the build's own fusing and demands equal bits for plain and adding output, with and
 * without per-sample gains, over all counts and offsets. The second uses settings whose outcome
 * can be worked out by hand, so it does not rely on PanMatrix and would notice a mistake shared by
 * the reference and the kernel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernels/kernel_test_support.h"

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Floats = std::vector<float>;

// Left output is v * L + w * R and right output is a * L + c * R.
struct Matrix {
    float v, w, a, c;
};

/// The weights as the kernel forms them, fusing the first product onto the rounded second.
Matrix PanMatrix(bool fused, float gain, float balance, float width) {
    // At least 0.5 for any finite width, so the division below never meets zero. Width 1 gives l =
    // 1, s = 0.5, t = 1 and u = 0, which keeps the channels apart; width -1 swaps t and u.
    const float l = MulAdd(fused, width * width, 0.5f, 0.5f);
    const float s = 0.5f / std::sqrt(l);
    const float t = (width + 1.0f) * s, u = (1.0f - width) * s;
    float r, o, q, f;
    // Negative balance moves part of the right signal into the left, and positive balance the
    // reverse. Balance -0.35 with gain 0.9 gives r = 0.9, o = 0.315, q = 0 and f = 0.585.
    if (balance < 0.0f) {
        r = gain, o = -balance * gain, q = 0.0f, f = (balance + 1.0f) * gain;
    } else {
        r = (1.0f - balance) * gain, o = 0.0f, q = balance * gain, f = gain;
    }
    return {MulAdd(fused, t, r, u * o), MulAdd(fused, u, r, t * o), MulAdd(fused, t, q, u * f),
            MulAdd(fused, u, q, t * f)};
}

TEST(PanLaw, FourLoopsMatchTheReference) {
    // These settings make all four weights nonzero, about 0.950, 0.524, 0.142 and 0.568, so a
    // wrong term in either row shows.
    const float gain = 0.9f, balance = -0.35f, width = 0.6f;
    ForEachCase([&](const TestBuild& build, int32_t count, int offset) {
        const Floats inL = RandomFloats(count, -1.0f, 1.0f, count + 1), inR = RandomFloats(count, -1.0f, 1.0f, count + 2);
        const Floats gains = RandomFloats(count, 0.0f, 1.0f, count + 3), old = RandomFloats(2 * count, -1.0f, 1.0f, 4);
        const Matrix m = PanMatrix(build.fused, gain, balance, width);
        // The arrays start at different offsets: for offset 0, left, right and gains begin at 0, 3
        // and 1.
        Guarded<float> left(inL, offset), right(inR, 3 - offset), gainArray(gains, (offset + 1) % 4);
        for (int variant = 0; variant < 4; ++variant) {
            const bool add = variant & 1, withGains = variant & 2;
            Floats expectedL(count), expectedR(count);
            for (int32_t i = 0; i < count; ++i) {
                const float L = withGains ? inL[i] * gains[i] : inL[i], R = withGains ? gains[i] * inR[i] : inR[i];
                const float yl = MulAdd(build.fused, L, m.v, m.w * R), yr = MulAdd(build.fused, L, m.a, R * m.c);
                // The old output joins after the weighted sum has been rounded, as a separate
                // addition.
                expectedL[i] = add ? yl + old[i] : yl;
                expectedR[i] = add ? yr + old[count + i] : yr;
            }
            // Rebuilt for each variant, because the adding ones change their output. The old
            // samples also show whether a plain variant really overwrites.
            Guarded<float> outL(Floats(old.begin(), old.begin() + count), (offset + 2) % 4),
                outR(Floats(old.begin() + count, old.end()), offset);
            build.table->applyPanLaw(outL.data(), outR.data(), left.data(), right.data(), count, gain, balance, width, add,
                                     withGains ? gainArray.data() : nullptr);
            EXPECT_TRUE(SameBits(expectedL, outL.Values())) << variant;
            EXPECT_TRUE(SameBits(expectedR, outR.Values())) << variant;
            EXPECT_TRUE(outL.GuardsIntact() && outR.GuardsIntact()) << variant;
        }
    });
}

TEST(PanLaw, WorkedValues) {
    const Floats inL{0.5f, -0.25f, 1.0f, 0.125f, 0.75f}, inR{-0.5f, 0.3f, 0.0f, 1.0f, -1.0f};
    const int32_t n = 5;
    for (const TestBuild& build : RunnableBuilds()) {
        SCOPED_TRACE(build.name);
        Floats l(n), r(n);
        build.table->applyPanLaw(l.data(), r.data(), inL.data(), inR.data(), n, 1.0f, 0.0f, 1.0f, 0, nullptr);
        EXPECT_EQ(l, inL);
        EXPECT_EQ(r, inR);
        // Full positive balance empties the left and gives the right weights of exactly 1, so a
        // plain sum is the exact answer.
        build.table->applyPanLaw(l.data(), r.data(), inL.data(), inR.data(), n, 1.0f, 1.0f, 1.0f, 0, nullptr);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(l[i], 0.0f);
            EXPECT_EQ(r[i], inL[i] + inR[i]);
        }
        build.table->applyPanLaw(l.data(), r.data(), inL.data(), inR.data(), n, 1.0f, 0.0f, -1.0f, 0, nullptr);
        EXPECT_EQ(l, inR);
        EXPECT_EQ(r, inL);
        // Width 0 makes t and u both about 0.7071, so equal inputs grow by the square root of 2.
        // That root is rounded, hence the tolerance, but both rows hold the same weights and must
        // agree exactly.
        build.table->applyPanLaw(l.data(), r.data(), inL.data(), inL.data(), n, 1.0f, 0.0f, 0.0f, 0, nullptr);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(l[i], 1.4142135f * inL[i], 1e-6f);
            EXPECT_EQ(l[i], r[i]);
        }
        // Adding twice onto zeros must equal doubling one plain result, and doubling a float is
        // exact.
        Floats once(n, 0.0f), onceR(n, 0.0f);
        for (int pass = 0; pass < 2; ++pass)
            build.table->applyPanLaw(once.data(), onceR.data(), inL.data(), inR.data(), n, 0.5f, 0.25f, 0.5f, 1, nullptr);
        build.table->applyPanLaw(l.data(), r.data(), inL.data(), inR.data(), n, 0.5f, 0.25f, 0.5f, 0, nullptr);
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(once[i], l[i] + l[i]);
        // Zero gains silence the input, so adding must leave the output as it was. The inputs are
        // swapped relative to the kept samples so that any leak is visible.
        const Floats zeros(n, 0.0f);
        Floats keptL = inL, keptR = inR;
        build.table->applyPanLaw(keptL.data(), keptR.data(), inR.data(), inL.data(), n, 1.0f, 0.5f, 0.5f, 1, zeros.data());
        EXPECT_EQ(keptL, inL);
        EXPECT_EQ(keptR, inR);
    }
}

}  // namespace
}  // namespace veltrane::kernels::test
