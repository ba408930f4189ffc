/*
 * Checks elementwise array kernels, build by build, against scalar references written out in the
 * tests. A typical case draws seeded random input, computes the expected array one element at a
 * time, copies the input into Guarded arrays at differing offsets, calls the kernel through the
 * build's table, then compares bits and guards. Where a reference contains a multiply-add,
 * build.fused picks its rounding, so bit equality can be demanded of each build; results of two
 * builds are compared with each other only within one or two ulps. The worked-value tests pin edge
 * cases that random data would hardly hit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

#include "tests/kernels/kernel_test_support.h"

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Floats = std::vector<float>;
using Doubles = std::vector<double>;

// One-input float kernels (out, in, count) against a per-element reference, separate and in
// place, with the arrays' surroundings untouched.
void CheckFloatMap(void (*KernelBuild::*member)(float*, const float*, int32_t),
                   const std::function<float(bool fused, float)>& reference) {
    ForEachCase([&](const TestBuild& build, int32_t count, int offset) {
        // The seed depends on count and offset, so a failing case repeats with the same numbers
        // while its neighbours see other data. Count 5 with offset 2 gives seed 5 * 7 + 2 = 37.
        const Floats in = RandomFloats(count, -3.0f, 3.0f, count * 7 + offset);
        Floats expected(in.size());
        for (size_t i = 0; i < in.size(); ++i) expected[i] = reference(build.fused, in[i]);
        // Input and output get different offsets, so a kernel that assumes both sit equally
        // relative to a vector boundary is caught; offset 3 puts the output at (3 + 1) % 4 = 0.
        // The third array starts as a copy of the input because the second call uses it as source
        // and destination at once.
        Guarded<float> input(in, offset), out(count, (offset + 1) % 4), inPlace(in, offset);
        (build.table->*member)(out.data(), input.data(), count);
        (build.table->*member)(inPlace.data(), inPlace.data(), count);
        EXPECT_TRUE(SameBits(expected, out.Values()));
        EXPECT_TRUE(SameBits(expected, inPlace.Values()));
        EXPECT_TRUE(out.GuardsIntact() && inPlace.GuardsIntact() && input.GuardsIntact());
        // Intact guards say nothing about the elements between them, so the source itself is
        // compared with the original too.
        EXPECT_EQ(input.Values(), in);
    });
}

// The reference lambdas share one signature with the fused flag first, whether they need it or
// not. Only scaleThenOffset does: it multiplies and then adds, which a fused build rounds once and
// another build twice. Adding before multiplying has no fused form, and neither do the powers or
// the clamp.
TEST(ElementwiseKernels, OneInputFloatKernels) {
    const float offset = 0.37f, scale = -1.75f;
    const std::function<float(bool, float)> offsetThenScale = [&](bool, float x) { return (x + offset) * scale; };
    const std::function<float(bool, float)> scaleThenOffset = [&](bool f, float x) { return MulAdd(f, x, scale, offset); };
    const std::function<float(bool, float)> fourth = [](bool, float x) {
        // The volatile steps force a rounding to float after each product and fix the order ((x *
        // x) * x) * x. Squaring the square is the same in exact arithmetic but can differ in the
        // last bit, which SameBits would report.
        const volatile float a = x * x;
        const volatile float b = a * x;
        return b * x;
    };
    const std::function<float(bool, float)> clamp = [](bool, float x) { return std::max(-1.0f, std::min(1.5f, x)); };

    CheckFloatMap(&KernelBuild::fourthPowerFloat, fourth);
    // The kernels with more arguments, with fixed values.
    ForEachCase([&](const TestBuild& build, int32_t count, int shift) {
        const Floats in = RandomFloats(count, -3.0f, 3.0f, count + 11 * shift);
        Floats e1(in.size()), e2(in.size()), e3(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            e1[i] = offsetThenScale(build.fused, in[i]);
            e2[i] = scaleThenOffset(build.fused, in[i]);
            e3[i] = clamp(build.fused, in[i]);
        }
        // The clamp output is filled with the input since that kernel runs in place, while the
        // other two start from a count alone. An offset of 3 - shift is valid only for shifts up
        // to 3, so a wider range of shifts would need another formula here.
        Guarded<float> input(in, shift), o1(count, shift), o2(count, 3 - shift), o3(in, shift);
        build.table->offsetThenScale(o1.data(), input.data(), count, offset, scale);
        build.table->scaleThenOffsetFloat(o2.data(), input.data(), count, scale, offset);
        build.table->clampArray(o3.data(), o3.data(), count, -1.0f, 1.5f);  // in place
        EXPECT_TRUE(SameBits(e1, o1.Values()));
        EXPECT_TRUE(SameBits(e2, o2.Values()));
        EXPECT_TRUE(SameBits(e3, o3.Values()));
        EXPECT_TRUE(o1.GuardsIntact() && o2.GuardsIntact() && o3.GuardsIntact());
        // Build 0 is skipped and the others are held against the generic table, where a fused and
        // an unfused result may differ by a rounding.
        if (build.index != 0) {
            Guarded<float> generic(count, shift);
            GenericKernels().scaleThenOffsetFloat(generic.data(), input.data(), count, scale, offset);
            Floats terms(in.size());
            // The tolerance follows the size of the two terms and not of their sum, because they
            // can cancel. With x near 0.2114 the product is about -0.37 and the sum almost zero,
            // yet the rounding error of the product is still that of a number near 0.37, which is
            // many ulps of the tiny result.
            for (size_t i = 0; i < in.size(); ++i) terms[i] = std::fabs(in[i] * scale) + std::fabs(offset);
            EXPECT_TRUE(WithinUlpsOf(generic.Values(), o2.Values(), terms, 1));
        }
    });
}

// The expected values come from flipping bit 31 of the integer pattern, with no float arithmetic
// involved. The comparison has to be on bits: a NaN is unequal to itself under ==, and 0.0 and
// -0.0 would pass as equal.
TEST(ElementwiseKernels, NegateFlipsOnlyTheSignBit) {
    ForEachCase([](const TestBuild& build, int32_t count, int offset) {
        Floats in = RandomFloats(count, -3.0f, 3.0f, count);
        if (count > 2) {
            // Zero must turn into -0.0, pattern 0x80000000; a kernel that computed 0 - x would
            // return +0.0. The NaN on the next line must become 0xFFC12345, payload included. The
            // size check keeps both writes inside the array for the short counts.
            in[0] = 0.0f;
            in[1] = std::bit_cast<float>(0x7FC12345u);  // a NaN with a payload
        }
        Floats expected(in);
        for (float& x : expected) x = std::bit_cast<float>(std::bit_cast<uint32_t>(x) ^ 0x80000000u);
        Guarded<float> data(in, offset);
        build.table->negateArray(data.data(), count);
        EXPECT_TRUE(SameBits(expected, data.Values()));
        EXPECT_TRUE(data.GuardsIntact());
    });
}

TEST(ElementwiseKernels, ClampWorkedValues) {
    for (const TestBuild& build : RunnableBuilds()) {
        // Nine values are one more than the eight floats of a 256-bit register, so a build working
        // in eights still has one element left over.
        Floats in{0.5f, 2.0f, -3.0f, 0.0f, 1.0f, 0.25f, 7.0f, -0.5f, 0.75f};
        Floats out(in.size());
        build.table->clampArray(out.data(), in.data(), 9, 0.0f, 1.0f);
        EXPECT_EQ(out, (Floats{0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.25f, 1.0f, 0.0f, 0.75f})) << build.name;
        // With the bounds crossed, the result depends on the order of the steps: min(0, x) is at
        // most 0, and the max with 1 applied after it gives 1 for all nine inputs. Applying the
        // max first would give 0 everywhere.
        build.table->clampArray(out.data(), in.data(), 9, 1.0f, 0.0f);  // lo > hi: lo wins
        EXPECT_EQ(out, Floats(9, 1.0f)) << build.name;
    }
}

TEST(ElementwiseKernels, AddScaledAndWeightedSum) {
    const float gain = 0.8125f, wa = 0.3f, wb = 0.7f;
    ForEachCase([&](const TestBuild& build, int32_t count, int offset) {
        const Floats a = RandomFloats(count, -2.0f, 2.0f, count * 3 + 1),
                     b = RandomFloats(count, -2.0f, 2.0f, count * 5 + 2);
        // Both references fix which product may be fused. The weighted sum rounds b * wb by itself
        // and then adds a * wa to it; fusing the other product would be equally accurate but could
        // change the last bit.
        Floats addScaled(a.size()), weighted(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            addScaled[i] = MulAdd(build.fused, b[i], gain, a[i]);
            weighted[i] = MulAdd(build.fused, a[i], wa, b[i] * wb);
        }
        // acc starts as a copy of a because addScaled accumulates into its first argument. The
        // weighted sum is run twice, once into a separate array and once over its own first input,
        // and both must equal the same reference.
        Guarded<float> acc(a, offset), aIn(a, (offset + 1) % 4), in(b, 3 - offset), out(count, (offset + 2) % 4),
            inPlace(a, offset);
        build.table->addScaled(acc.data(), in.data(), count, gain);
        build.table->weightedSum(out.data(), aIn.data(), in.data(), count, wa, wb);
        build.table->weightedSum(inPlace.data(), inPlace.data(), in.data(), count, wa, wb);
        EXPECT_TRUE(SameBits(addScaled, acc.Values()));
        EXPECT_TRUE(SameBits(weighted, out.Values()));
        EXPECT_TRUE(SameBits(weighted, inPlace.Values()));
        EXPECT_TRUE(acc.GuardsIntact() && out.GuardsIntact() && inPlace.GuardsIntact());
        if (build.index != 0) {
            Guarded<float> generic(a, offset);
            GenericKernels().addScaled(generic.data(), in.data(), count, gain);
            Floats terms(a.size());
            // As in the scale and offset test, the two terms may cancel, so the allowance is taken
            // from |b * gain| + |a| and not from the sum.
            for (size_t i = 0; i < a.size(); ++i) terms[i] = std::fabs(b[i] * gain) + std::fabs(a[i]);
            EXPECT_TRUE(WithinUlpsOf(generic.Values(), acc.Values(), terms, 1));
        }
    });
}

// All four stereo kernels share one loop. Bit 0 of variant selects adding over overwriting and bit
// 1 selects the gain array over the single gain, so variant 3 adds in[i] * gains[i] to both
// channels.
TEST(ElementwiseKernels, StereoSpreadsWriteAndAddTheSameProduct) {
    const float gain = -0.6f;
    ForEachCase([&](const TestBuild& build, int32_t count, int offset) {
        const Floats in = RandomFloats(count, -2.0f, 2.0f, count + 3), gains = RandomFloats(count, 0.0f, 1.0f, count + 4);
        const Floats left0 = RandomFloats(count, -1.0f, 1.0f, count + 5),
                     right0 = RandomFloats(count, -1.0f, 1.0f, count + 6);
        Guarded<float> input(in, offset), gainArray(gains, 3 - offset);
        for (int variant = 0; variant < 4; ++variant) {
            const bool add = variant & 1, perSample = variant & 2;
            // The outputs are rebuilt for each variant, since the adding kernels read what is
            // already there and would otherwise start from the previous variant's result.
            Guarded<float> left(left0, offset), right(right0, (offset + 1) % 4);
            Floats expectedL(in.size()), expectedR(in.size());
            for (size_t i = 0; i < in.size(); ++i) {
                // The product is formed once and used for both channels, and build.fused plays no
                // part. A kernel that fused the product into the addition could differ from this
                // reference in the last bit.
                const float v = in[i] * (perSample ? gains[i] : gain);
                expectedL[i] = add ? left0[i] + v : v;
                expectedR[i] = add ? right0[i] + v : v;
            }
            if (variant == 0) build.table->scaleToStereo(left.data(), right.data(), input.data(), count, gain);
            if (variant == 1) build.table->addScaledToStereo(left.data(), right.data(), input.data(), count, gain);
            if (variant == 2)
                build.table->multiplyToStereo(left.data(), right.data(), input.data(), gainArray.data(), count);
            if (variant == 3)
                build.table->addMultipliedToStereo(left.data(), right.data(), input.data(), gainArray.data(), count);
            EXPECT_TRUE(SameBits(expectedL, left.Values())) << variant;
            EXPECT_TRUE(SameBits(expectedR, right.Values())) << variant;
            EXPECT_TRUE(left.GuardsIntact() && right.GuardsIntact()) << variant;
        }
    });
}

// count is the number of interleaved values, not of frames. An odd count leaves its last value
// uncopied: count 5 gives 2 frames, and in[4] appears in neither output.
TEST(ElementwiseKernels, DeinterleaveCopiesBitsOfWholeFrames) {
    ForEachCase([](const TestBuild& build, int32_t count, int offset) {
        std::vector<uint32_t> in(count);
        // The unsigned product and sum wrap, which is well defined and spreads the patterns over
        // all bits. The first, 0x7F800001, is a signalling NaN as a float, and arithmetic on it
        // would set its quiet bit, so only a pure copy passes.
        for (int32_t i = 0; i < count; ++i) in[i] = 0x7F800001u + static_cast<uint32_t>(i) * 2654435761u;  // NaNs too
        const int32_t frames = count >> 1;
        Guarded<uint32_t> input(in, offset), left(frames, 3 - offset), right(frames, offset);
        build.table->deinterleaveStereo(left.data(), right.data(), input.data(), count);
        for (int32_t j = 0; j < frames; ++j) {
            ASSERT_EQ(left.Values()[j], in[2 * j]);
            ASSERT_EQ(right.Values()[j], in[2 * j + 1]);
        }
        EXPECT_TRUE(left.GuardsIntact() && right.GuardsIntact());
    });
}

// count is the number of complex pairs, hence arrays of 2 * count floats with the real part first.
TEST(ElementwiseKernels, MultiplyConjugateOverComplexPairs) {
    ForEachCase([](const TestBuild& build, int32_t count, int offset) {
        const Floats x = RandomFloats(2 * count, -2.0f, 2.0f, count + 7),
                     y = RandomFloats(2 * count, -2.0f, 2.0f, count + 8);
        Floats expected(x.size());
        for (int32_t i = 0; i < count; ++i) {
            // With x = a + bi and y = c + di, x times the conjugate of y is (ac + bd) + (bc -
            // ad)i. The products b * d and a * d are rounded separately, and the one containing c
            // is the one a fused build may merge into the sum.
            const float a = x[2 * i], b = x[2 * i + 1], c = y[2 * i], d = y[2 * i + 1];
            expected[2 * i] = MulAdd(build.fused, a, c, b * d);
            expected[2 * i + 1] = MulAdd(build.fused, b, c, -(a * d));
        }
        Guarded<float> xs(x, offset), ys(y, 3 - offset), out(2 * count, (offset + 1) % 4);
        build.table->multiplyConjugate(out.data(), xs.data(), ys.data(), count);
        EXPECT_TRUE(SameBits(expected, out.Values()));
        EXPECT_TRUE(out.GuardsIntact());
        // In the aliased calls a pair's four inputs have to be read before either result is
        // stored, because the imaginary part still needs a, b, c and d. This call overwrites ys,
        // so the next one takes a fresh copy of y.
        build.table->multiplyConjugate(ys.data(), xs.data(), ys.data(), count);  // out aliases y
        EXPECT_TRUE(SameBits(expected, ys.Values()));
        Guarded<float> ys2(y, offset);
        build.table->multiplyConjugate(xs.data(), xs.data(), ys2.data(), count);  // out aliases x
        EXPECT_TRUE(SameBits(expected, xs.Values()));
    });
    for (const TestBuild& build : RunnableBuilds()) {
        // For 1 + 2i and 3 + 4i the real part is 1 * 3 + 2 * 4 = 11 and the imaginary part 2 * 3 -
        // 1 * 4 = 2. Conjugating the wrong operand would give -2.
        const float x[2] = {1, 2}, y[2] = {3, 4};
        float out[2];
        build.table->multiplyConjugate(out, x, y, 1);
        EXPECT_EQ(out[0], 11.0f);
        EXPECT_EQ(out[1], 2.0f);
    }
}

TEST(ElementwiseKernels, MultiplyValuesAndComplexMagnitude) {
    ForEachCase([](const TestBuild& build, int32_t count, int offset) {
        const Floats a = RandomFloats(count, -3.0f, 3.0f, count + 21), b = RandomFloats(count, -3.0f, 3.0f, count + 22);
        const Floats pairs = RandomFloats(2 * count, -2000.0f, 2000.0f, count + 23);
        Floats product(a.size()), magnitude(a.size());
        for (int32_t i = 0; i < count; ++i) {
            product[i] = a[i] * b[i];
            // The squares, their sum and the root are taken in double and narrowed to float only
            // at the end, so kernels have to widen before squaring to match bit for bit.
            const double re = pairs[2 * i], im = pairs[2 * i + 1];
            magnitude[i] = static_cast<float>(std::sqrt(re * re + im * im));
        }
        Guarded<float> as(a, offset), bs(b, 3 - offset), out(count, (offset + 1) % 4);
        build.table->multiplyValues(out.data(), as.data(), bs.data(), count);
        EXPECT_TRUE(SameBits(product, out.Values()));
        build.table->multiplyValues(as.data(), as.data(), bs.data(), count);  // in place
        EXPECT_TRUE(SameBits(product, as.Values()));
        Guarded<float> ps(pairs, offset), mag(count, (offset + 2) % 4);
        build.table->complexMagnitude(mag.data(), ps.data(), count);
        EXPECT_TRUE(SameBits(magnitude, mag.Values()));
        // Working over its own input is possible because result i lands at index i while pair i
        // sits at 2 * i and 2 * i + 1, so writes do not overtake unread pairs. Only the first
        // count floats hold results afterwards, which is why just that half is compared.
        build.table->complexMagnitude(ps.data(), ps.data(), count);  // in place, into the first half
        const Floats inPlace = ps.Values();
        EXPECT_TRUE(SameBits(magnitude, Floats(inPlace.begin(), inPlace.begin() + count)));
        EXPECT_TRUE(out.GuardsIntact() && as.GuardsIntact() && bs.GuardsIntact() && ps.GuardsIntact() &&
                    mag.GuardsIntact());
    });
    // Squares that overflow or vanish in float stay exact in double; 9 pairs reach the vector steps.
    const Floats pairs = {3, 4, 0, -2, -1, 0, 1e30f, 1e30f, 3e-30f, -4e-30f, 0, 0, -5, 12, 8, -15, 1e-45f, 0};
    for (const TestBuild& build : RunnableBuilds()) {
        Floats out(9);
        build.table->complexMagnitude(out.data(), pairs.data(), 9);
        EXPECT_EQ(out[0], 5.0f) << build.name;
        EXPECT_EQ(out[7], 17.0f) << build.name;
        // 1e30 squared is 1e60, beyond the float range but well inside that of double, and the
        // result is 1e30 times the root of 2. The next check is the opposite end: squares near
        // 1e-59 would become zero in float, yet the length 5e-30 is an ordinary float.
        EXPECT_NEAR(out[3], 1.41421356e30f, 1e24f) << build.name;
        EXPECT_NEAR(out[4], 5e-30f, 1e-36f) << build.name;
        // The literal rounds to the smallest subnormal float, so a build that flushes subnormals
        // to zero would return 0 here.
        EXPECT_EQ(out[8], 1e-45f) << build.name;
    }
}

// Every build against the formula one row at a time: flat, rising and peaked bins, positions at
// both ends (the outer neighbours held inside) and in between.
TEST(ElementwiseKernels, InterpolateBinsPicksTheCubicAtPeaks) {
    ForEachCase([](const TestBuild& build, int32_t count, int offset) {
        const int32_t binCount = 12;
        Floats bins = RandomFloats(binCount, -5.0f, 5.0f, count + 31);
        bins[3] = bins[4] = 1.0f;  // a flat segment
        Floats positions = RandomFloats(count, 0.0f, binCount - 1.0f, count + 32);
        // Every fifth position is pinned to an end segment: bin 0 when i is a multiple of 12,
        // otherwise bin 10. So i = 0 and 60 give 0, while 5 and 10 give 10.
        for (int32_t i = 0; i < count; i += 5) positions[i] = static_cast<float>(i % binCount == 0 ? 0 : binCount - 2);
        // The cap of 10.5 keeps the truncated bin at 10 or below, so bins[k + 1] stays inside the
        // 12 bins.
        for (float& p : positions) p = std::min(p, binCount - 1.5f);
        Floats expected(positions.size());
        for (int32_t i = 0; i < count; ++i) {
            const int32_t k = static_cast<int32_t>(positions[i]);
            const float f = positions[i] - static_cast<float>(k);
            const float w0 = bins[k], w1 = bins[k + 1];
            // A neighbour that would fall outside is replaced by the nearer end of the segment: k
            // = 0 uses bins[0] as its left neighbour and k = 10 uses bins[11] as its right one.
            const float wm = bins[k >= 1 ? k - 1 : k], w2 = bins[k + 2 < binCount ? k + 2 : k + 1];
            // The coefficients are those of a Catmull-Rom cubic, which passes through w0 at f = 0
            // and w1 at f = 1. For bins 0, 1, 0, 0 and f = 0.5 they are 0, -2.5 and 1.5, giving
            // 0.5625 where the straight line gives 0.5.
            const float a1 = (w1 - wm) * 0.5f;
            const float a2 = 2.0f * w1 + wm - (5.0f * w0 + w2) * 0.5f;
            const float a3 = (3.0f * (w0 - w1) - wm + w2) * 0.5f;
            const volatile float cubic = w0 + ((a3 * f + a2) * f + a1) * f;
            const volatile float linear = w0 + f * (w1 - w0);
            // One end of the segment must rise strictly above both its neighbours. The comparisons
            // are strict, so the flat pair in bins 3 and 4 takes the linear path and gives exactly
            // 1. The first and last segments are linear even at a peak.
            const bool peak = (w0 > w1 && w0 > wm) || (w1 > w0 && w1 > w2);
            expected[i] = k >= 1 && k < binCount - 2 && peak ? cubic : linear;
        }
        Guarded<float> in(bins, offset), at(positions, 3 - offset), out(count, (offset + 1) % 4);
        build.table->interpolateBins(out.data(), in.data(), at.data(), count, binCount);
        EXPECT_TRUE(SameBits(expected, out.Values()));
        EXPECT_TRUE(out.GuardsIntact() && in.GuardsIntact());
    });
}

TEST(ElementwiseKernels, DoubleKernels) {
    const double scale = 1.0 / 3.0, offset = -0.125;
    ForEachCase([&](const TestBuild& build, int32_t count, int shift) {
        // The array holds 2 * count numbers so that the same data serves as that many scalars or
        // as count vectors in x, y order; the kernels are passed the matching count.
        const Doubles in = RandomDoubles(2 * count, -4.0, 4.0, count + 9);
        Doubles scaled(in.size()), fourth(in.size()), normal(in.size()), perpendicular(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            scaled[i] = MulAdd(build.fused, in[i], scale, offset);
            const volatile double a = in[i] * in[i];
            const volatile double b = a * in[i];
            fourth[i] = b * in[i];
        }
        for (int32_t i = 0; i < count; ++i) {
            const double x = in[2 * i], y = in[2 * i + 1];
            // The floor of 1e-10 under the squared length limits s to about 1e5, so a zero vector
            // stays zero instead of becoming NaN. Vector (3, 4) has squared length 25 and s = 0.2,
            // giving (0.6, 0.8).
            const double s = 1.0 / std::sqrt(std::max(MulAdd(build.fused, x, x, y * y), 1e-10));
            normal[2 * i] = x * s;
            normal[2 * i + 1] = y * s;
            perpendicular[2 * i] = -y;
            perpendicular[2 * i + 1] = x;
        }
        Guarded<double> input(in, shift), o1(2 * count, 3 - shift), o2(2 * count, shift), o3(in, shift),
            o4(in, (shift + 1) % 4);
        build.table->scaleThenOffsetDouble(o1.data(), input.data(), 2 * count, scale, offset);
        build.table->fourthPowerDouble(o2.data(), input.data(), 2 * count);
        build.table->normalizeVectors2D(o3.data(), o3.data(), count);  // in place
        build.table->perpendicularVectors2D(o4.data(), o4.data(), count);
        EXPECT_TRUE(SameBits(scaled, o1.Values()));
        EXPECT_TRUE(SameBits(fourth, o2.Values()));
        EXPECT_TRUE(SameBits(normal, o3.Values()));
        EXPECT_TRUE(SameBits(perpendicular, o4.Values()));
        EXPECT_TRUE(o1.GuardsIntact() && o2.GuardsIntact() && o3.GuardsIntact() && o4.GuardsIntact());
        Guarded<double> separate(2 * count, shift);
        build.table->normalizeVectors2D(separate.data(), input.data(), count);
        EXPECT_TRUE(SameBits(normal, separate.Values()));
        if (build.index != 0) {
            Guarded<double> generic(2 * count, shift);
            GenericKernels().normalizeVectors2D(generic.data(), input.data(), count);
            // Unit vectors: the fused squared length moves s by at most half an ulp before the
            // square root, the reciprocal and the product round.
            EXPECT_TRUE(WithinUlpsOf(generic.Values(), separate.Values(), Doubles(in.size(), 1.0), 2));
        }
    });
}

TEST(ElementwiseKernels, VectorWorkedValues) {
    for (const TestBuild& build : RunnableBuilds()) {
        SCOPED_TRACE(build.name);
        // Four vectors: (3, 4), the zero vector, one shorter than the floor, and (1, 0). The third
        // has squared length 1e-12, which is raised to 1e-10, so s is 1e5 and x becomes 1e-6 * 1e5
        // = 0.1.
        const double in[8] = {3, 4, 0, 0, 1e-6, 0, 1, 0};
        double out[8];
        build.table->normalizeVectors2D(out, in, 4);
        EXPECT_DOUBLE_EQ(out[0], 0.6);
        EXPECT_DOUBLE_EQ(out[1], 0.8);
        EXPECT_EQ(out[2], 0.0);
        EXPECT_EQ(out[3], 0.0);
        EXPECT_NEAR(out[4], 0.1, 1e-12);  // the floor of the squared length, not unit length
        build.table->perpendicularVectors2D(out, in + 6, 1);
        EXPECT_EQ(out[0], 0.0);
        // Turning (1, 0) negates y = 0 into -0.0. The equality above accepts either zero, so the
        // sign bit is checked separately; computing 0 - y would fail here.
        EXPECT_TRUE(std::signbit(out[0]));
        EXPECT_EQ(out[1], 1.0);
    }
}

}  // namespace
}  // namespace veltrane::kernels::test
