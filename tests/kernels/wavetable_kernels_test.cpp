/*
 * Checks the kernels that read an 8192-sample wavetable, run oscillators over it and fill phase
 * and value ramps, in the builds this processor runs. Expected values come from scalar references
 * that copy each build's rounding and its split into vector steps and single samples, so most
 * comparisons are bit for bit. Phases are held as 32-bit accumulators that wrap once per cycle,
 * and guard samples beside the table serve the single-sample steps at its ends. The kernels return
 * the phase or value at which the next block starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/kernels/kernel_test_support.h"

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Floats = std::vector<float>;

Wavetable RandomTable(uint32_t seed) { return Wavetable(RandomTableSamples(seed)); }

// Random phases over three cycles, with the edge cases scattered among them: whole cycles, the
// largest floats below 1 and 17, and 5/8192, which falls exactly on a sample.
Floats TestPhases(int32_t count, uint32_t seed) {
    Floats phase = RandomFloats(count, 0.0f, 3.0f, seed);
    const float special[] = {0.0f, 1.0f, 2.25f, 0.25f, 0.99999994f, 17.0f, 5.0f / 8192.0f, 16.999998f};
    // Steps of 5 spread the special phases over vector steps and leftovers. With a count of 8 they
    // land on 0, 5, 2, 7, 4, 1, 6, 3; with a count of 5 they all land on 0 and the last one stays.
    for (int32_t i = 0; i < count && i < 8; ++i) phase[(i * 5) % count] = special[i];
    return phase;
}

TEST(WavetableReaders, MatchTheReferenceInEveryBuild) {
    const Wavetable table = RandomTable(1);
    ForEachCase([&](const TestBuild& build, int32_t count, int offset) {
        const Floats phase = TestPhases(count, count + offset);
        for (bool cubic : {false, true}) {
            const auto read = cubic ? build.table->wavetableReadCubic : build.table->wavetableReadLinear;
            // For a whole offset, 3 - offset is never equal to it, so input and output are never
            // placed alike.
            Guarded<float> in(phase, offset), out(count, 3 - offset), inPlace(phase, offset);
            read(table.Holder(), out.data(), in.data(), count);
            read(table.Holder(), inPlace.data(), inPlace.data(), count);
            const Floats expected = ReadReference(table, phase, cubic, build.fused);
            EXPECT_TRUE(SameBits(expected, out.Values())) << (cubic ? "cubic" : "linear");
            EXPECT_TRUE(SameBits(expected, inPlace.Values())) << (cubic ? "cubic" : "linear");
            EXPECT_TRUE(out.GuardsIntact() && in.GuardsIntact() && inPlace.GuardsIntact());
            // Fused and separate multiply-adds round differently, so the AVX builds match the
            // generic one only within a bound, not bit for bit.
            if (build.index != 0) {
                Floats generic(phase.size()), magnitude(phase.size());
                (cubic ? GenericKernels().wavetableReadCubic
                       : GenericKernels().wavetableReadLinear)(table.Holder(), generic.data(), phase.data(), count);
                for (int32_t i = 0; i < count; ++i) magnitude[i] = 4.0f;  // |y| <= 1: the terms stay below 4
                EXPECT_TRUE(WithinUlpsOf(generic, out.Values(), magnitude, 2));
            }
        }
    });
}

TEST(WavetableReaders, WorkedValuesAndTheGuardSamples) {
    Wavetable table = RandomTable(2);
    // The three guards are the samples at -1, 8192 and 8193. These values lie far outside the
    // table's own, so a result shows at once whether a guard was read.
    table.SetGuards(100.0f, 200.0f, 300.0f);  // markers where a periodic table has its wrap
    const float below1 = 0.99999994f;         // x = 8191.9995: k = 8191
    for (const TestBuild& build : RunnableBuilds()) {
        SCOPED_TRACE(build.name);
        for (bool cubic : {false, true}) {
            const auto read = cubic ? build.table->wavetableReadCubic : build.table->wavetableReadLinear;
            // Positions 0-3 are a vector step, 4 is one at a time.
            const Floats phase{0.0f, 1.0f, 2.25f, below1, below1};
            Floats out(5);
            read(table.Holder(), out.data(), phase.data(), 5);
            EXPECT_EQ(out[0], table[0]);
            EXPECT_EQ(out[1], table[0]);
            Floats quarter(1);
            const float q = 0.25f;
            read(table.Holder(), quarter.data(), &q, 1);
            // Both phases come to x = 2048 with t = 0, a stored sample, so the vector step and the
            // single step agree exactly.
            EXPECT_EQ(out[2], quarter[0]) << "2.25 reads as 0.25";
            // The vector step wraps to T[0]; the one-at-a-time step reads the guard markers.
            const float t = 0.99999994f * 8192.0f - 8191.0f;
            EXPECT_NEAR(out[3],
                        cubic ? CatmullRom(false, table[8190], table[8191], table[0], table[1], t)
                              : (table[0] - table[8191]) * t + table[8191],
                        1e-6f);
            // With t so close to 1 the result is almost the guard itself, about 200.
            EXPECT_GT(out[4], 150.0f) << "the one-at-a-time step reads the guard at 8192";
            for (int32_t count : {1, 2, 3}) {  // no vector step at all
                const Floats nearOne(count, below1);
                Floats few(count);
                read(table.Holder(), few.data(), nearOne.data(), count);
                EXPECT_GT(few[0], 150.0f) << count;
            }
            Floats untouched(2, -7.0f);
            read(table.Holder(), untouched.data(), phase.data(), 0);
            // Zero and negative counts must write nothing; the -7 marks show it.
            read(table.Holder(), untouched.data(), phase.data(), -4);
            EXPECT_EQ(untouched, Floats(2, -7.0f));
        }
    }
}

TEST(WavetableReaders, IdentityTableGivesThePositionAndExactSamples) {
    Floats ramp(8192);
    // On a straight line both interpolations return the position itself, k + t, and scaling by
    // 8192 is exact, so the test can ask for equality.
    for (int32_t i = 0; i < 8192; ++i) ramp[i] = static_cast<float>(i);
    Wavetable table(ramp);
    // The guards carry the line on at both ends, where wrapped samples would break it.
    table.SetGuards(-1.0f, 8192.0f, 8193.0f);
    // The phases end at 0.999, or x = 8183.8, so the samples ahead of k stay inside the table.
    Floats phase = RandomFloats(1003, 0.0f, 0.999f, 3);
    for (int32_t i = 0; i < 100; ++i) phase[i * 10] = static_cast<float>(i * 37) / 8192.0f;  // t = 0
    for (const TestBuild& build : RunnableBuilds())
        for (auto read : {build.table->wavetableReadLinear, build.table->wavetableReadCubic}) {
            Floats out(phase.size());
            read(table.Holder(), out.data(), phase.data(), static_cast<int32_t>(phase.size()));
            for (size_t i = 0; i < phase.size(); ++i) ASSERT_EQ(out[i], phase[i] * 8192.0f) << build.name << " " << i;
        }
}

// Phases outside the contract (negative, huge, NaN, infinite) at one-at-a-time positions stay
// inside the table and its guards; the table's storage is exactly its size, so the sanitizer
// build sees any other read.
TEST(WavetableReaders, PhasesOutsideTheContractStayInsideTheTable) {
    const Wavetable table = RandomTable(4);
    const Floats phase{-0.3f,
                       -1e-7f,
                       3e5f,
                       1e30f,
                       -1e30f,
                       std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -2.5f};
    for (const TestBuild& build : RunnableBuilds())
        for (auto read : {build.table->wavetableReadLinear, build.table->wavetableReadCubic})
            for (size_t i = 0; i < phase.size(); ++i) {
                float out;
                // A count of 1 forces the single-sample step.
                read(table.Holder(), &out, &phase[i], 1);
                // Only the moderate phases have a bounded result. For the huge and infinite ones,
                // and for NaN, which fails this comparison, the read itself is the test.
                if (std::fabs(phase[i]) < 1e6f) {
                    EXPECT_LE(std::fabs(out), 4.0f) << build.name << " " << phase[i];
                }
            }
}

// ---- Phase ramp, oscillators, value ramps ----

uint32_t Accumulator(double v) {
    // Truncation keeps the sign of the fraction, and the way through a signed 64-bit integer makes
    // a negative one wrap; a direct cast to uint32_t would be undefined. For -0.25 the scaled
    // value truncates to -1073741823, which wraps to 3221225473, a phase of about 0.75. Infinity
    // minus itself is NaN, so infinite and NaN inputs give 0.
    const double scaled = (v - std::trunc(v)) * 4294967295.0;
    return std::isfinite(scaled) ? static_cast<uint32_t>(static_cast<int64_t>(scaled)) : 0;
}
// The inverse of the accumulator's scale, 2^32 - 1 and not 2^32, so the largest accumulator maps
// to phase 1.
constexpr double kToPhase = 1.0 / 4294967295.0;

TEST(PhaseRamp, ExactAccumulatorPhasesInEveryBuild) {
    ForEachCase([](const TestBuild& build, int32_t count, int offset) {
        // The whole cycles that the offset adds to the increment must drop out in the conversion.
        const double start = 0.1 + 0.13 * offset, increment = count * 1.234e-4 + 3.0 * offset;
        // Each phase is p + i * step modulo 2^32, so no rounding error builds up along the ramp,
        // however long it is.
        const uint32_t p = Accumulator(start), step = Accumulator(increment);
        Floats expected(count > 0 ? count : 0);
        for (int32_t i = 0; i < count; ++i)
            expected[i] = static_cast<float>(static_cast<double>(p + static_cast<uint32_t>(i) * step) * kToPhase);
        Guarded<float> out(count, offset);
        const double next = build.table->fillPhaseRamp(out.data(), start, increment, count);
        EXPECT_TRUE(SameBits(expected, out.Values()));
        EXPECT_TRUE(out.GuardsIntact());
        const uint32_t last = count > 0 ? p + static_cast<uint32_t>(count) * step : p;
        // The returned phase goes through a float and is scaled by 2^-32, unlike the samples,
        // which are scaled by 1 / (2^32 - 1) in double.
        EXPECT_EQ(next, static_cast<double>(static_cast<float>(last) * 0x1p-32f));
    });
}

TEST(PhaseRamp, WorkedValues) {
    const float quarter = static_cast<float>(static_cast<double>(Accumulator(0.25)) * kToPhase);
    for (const TestBuild& build : RunnableBuilds()) {
        SCOPED_TRACE(build.name);
        // An increment of 1 is a whole cycle and converts to step 0, the same as no increment.
        for (double increment : {0.0, 1.0}) {
            Floats out(5);
            build.table->fillPhaseRamp(out.data(), 0.25, increment, 5);
            EXPECT_EQ(out, Floats(5, quarter)) << increment;
        }
        Floats a(9), b(9);
        build.table->fillPhaseRamp(a.data(), 0.0, 1.25, 9);
        build.table->fillPhaseRamp(b.data(), 0.0, 0.25, 9);
        EXPECT_EQ(a, b);
        // The next phase is float-precise: continuing from it stays within 2^-24 of a cycle.
        Floats first(100), second(1);
        const double next = build.table->fillPhaseRamp(first.data(), 0.3, 0.0123, 100);
        build.table->fillPhaseRamp(second.data(), next, 0.0123, 1);
        const double exact = static_cast<double>(Accumulator(0.3) + 100u * Accumulator(0.0123)) * kToPhase;
        EXPECT_NEAR(second[0], exact, 0x1p-24);
        // With a count of 0 the start phase comes back without its whole cycles: 2.75 gives 0.75.
        EXPECT_EQ(build.table->fillPhaseRamp(first.data(), 2.75, 0.1, 0),
                  static_cast<float>(Accumulator(0.75)) * 0x1p-32f);
    }
}

// A negative start or increment converts through a signed truncation in every build (the part
// below 0 wraps to the phase below 1); NaN and infinite values give phase 0.
TEST(PhaseRamp, NegativeAndNonFinitePhasesConvertAlikeInEveryBuild) {
    const Wavetable table = RandomTable(7);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // In turn: both negative; -3.75, which keeps -0.75 and wraps to about 0.25; a NaN start, which
    // begins at 0; an infinite increment, which holds the phase at 0.5; and values so large that
    // they have no fraction, which give 0.
    const double cases[][2] = {{-0.25, -0.01}, {-3.75, 0.003}, {nan, 0.01}, {0.5, inf}, {1e300, -1e300}};
    for (const TestBuild& build : RunnableBuilds())
        for (const auto& c : cases) {
            const uint32_t p = Accumulator(c[0]), step = Accumulator(c[1]);
            Floats phases(37), samples(37), expected(37);
            build.table->fillPhaseRamp(phases.data(), c[0], c[1], 37);
            for (uint32_t i = 0; i < 37; ++i)
                expected[i] = static_cast<float>(static_cast<double>(p + i * step) * kToPhase);
            EXPECT_TRUE(SameBits(expected, phases)) << build.name << " " << c[0] << " " << c[1];
            const double next = build.table->runWavetableOscillator(table.Holder(), samples.data(), c[0], c[1], 37);
            // A negative increment is a large unsigned step, and the wrapping sum then moves the
            // phase backwards.
            EXPECT_EQ(next, static_cast<double>(p + 37u * step) * kToPhase) << build.name << " " << c[0] << " " << c[1];
        }
}

/// The oscillator as each build splits it: `vectorCount` samples with wrapped neighbours and a
/// separate multiply and add, the rest one at a time with the guards (fused in AVX).
Floats OscillatorReference(const Wavetable& T, double start, double increment, int32_t count, bool cubic, bool fused,
                           int32_t vectorCount, double& next) {
    uint32_t acc = Accumulator(start);
    const uint32_t step = Accumulator(increment);
    Floats out(count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i, acc += step) {
        // The top 13 bits select one of 8192 samples and the low 19 bits are the position between
        // two, which a float holds exactly. The accumulator of 0.25 is 1073741823, so k is 2047
        // and t is 524287 / 524288, one unit short of sample 2048.
        const int32_t k = static_cast<int32_t>(acc >> 19);
        const float t = static_cast<float>(acc & 524287u) * 0x1p-19f;
        const bool vector = i < vectorCount;
        // At k = 8191 a vector step takes samples 0 and 1 as its next ones, while a single step
        // takes the guards at 8192 and 8193. At k = 0 the one before is 8191 or the guard at -1.
        const int32_t km1 = vector ? (k - 1) & 8191 : k - 1, k1 = vector ? (k + 1) & 8191 : k + 1,
                      k2 = vector ? (k + 2) & 8191 : k + 2;
        const bool f = fused && !vector;
        out[i] = cubic ? CatmullRom(f, T[km1], T[k], T[k1], T[k2], t) : MulAdd(f, T[k1] - T[k], t, T[k]);
    }
    // The accumulator has already moved past the last sample, so this is the phase of the next
    // block, kept in double.
    next = static_cast<double>(acc) * kToPhase;
    return out;
}

TEST(Oscillators, MatchTheReferenceInEveryBuild) {
    const Wavetable table = RandomTable(5);
    ForEachCase([&](const TestBuild& build, int32_t count, int offset) {
        // At offset 0 the phase passes 1 at sample 14 (0.9 + 14 * 0.00731 = 1.00234), so longer
        // blocks cross the end of the table.
        const double start = 0.9 + 0.05 * offset, increment = 0.00731 + offset;  // wraps the table
        const int32_t lanes = build.index == 0 ? 4 : build.index == 1 ? 8 : 16;
        for (bool cubic : {false, true}) {
            // The generic linear oscillator has no vector part. Otherwise the count is rounded
            // down to whole vectors: 37 samples at 8 lanes give 32 in vectors and 5 single ones.
            const int32_t vectorCount = build.index == 0 && !cubic ? 0 : count / lanes * lanes;
            double expectedNext;
            const Floats expected = OscillatorReference(table, start, increment, count, cubic, build.fused, vectorCount,
                                                        expectedNext);
            Guarded<float> out(count, offset);
            const auto run = cubic ? build.table->runWavetableOscillatorCubic : build.table->runWavetableOscillator;
            EXPECT_EQ(run(table.Holder(), out.data(), start, increment, count), expectedNext);
            EXPECT_TRUE(SameBits(expected, out.Values())) << (cubic ? "cubic" : "linear");
            EXPECT_TRUE(out.GuardsIntact());
        }
    });
}

TEST(Oscillators, ReturnedPhaseContinuesTheAccumulator) {
    const Wavetable table = RandomTable(6);
    for (const TestBuild& build : RunnableBuilds())
        for (auto run : {build.table->runWavetableOscillator, build.table->runWavetableOscillatorCubic}) {
            Floats out(777);
            const double next = run(table.Holder(), out.data(), 0.123, 0.00917, 777);
            const uint32_t exact = Accumulator(0.123) + 777u * Accumulator(0.00917);
            // Turning the phase back into an accumulator truncates, which may lose one unit. The
            // signed 64-bit difference keeps a result of -1 from wrapping to a huge unsigned
            // value.
            EXPECT_LE(std::abs(static_cast<int64_t>(Accumulator(next)) - static_cast<int64_t>(exact)), 1) << build.name;
            EXPECT_EQ(run(table.Holder(), out.data(), 3.5, 0.1, 0), static_cast<double>(Accumulator(0.5)) * kToPhase);
        }
}

TEST(ValueRamps, RepeatedSumsInBothForms) {
    ForEachCase([](const TestBuild& build, int32_t count, int offset) {
        const double a = -1.5 + offset, b = 0.1 + count * 1e-3;
        std::vector<double> sums(count > 0 ? count : 0);
        double v = a;
        // The ramp is defined by repeated addition in double, with the rounding of each step
        // carried on, so a kernel has to reproduce the same sums and not just come close.
        for (double& s : sums) {
            s = v;
            v += b;
        }
        // The float form rounds each double sum only when storing it; the running value stays
        // double, so both forms return the same next value.
        Floats rounded(sums.begin(), sums.end());
        Guarded<float> f(count, offset);
        Guarded<double> d(count, 3 - offset);
        EXPECT_EQ(build.table->fillRampFloat(f.data(), count, a, b), v);
        EXPECT_EQ(build.table->fillRampDouble(d.data(), count, a, b), v);
        EXPECT_TRUE(SameBits(rounded, f.Values()));
        EXPECT_TRUE(SameBits(sums, d.Values()));
        EXPECT_TRUE(f.GuardsIntact() && d.GuardsIntact());
    });
    double out[3];
    EXPECT_EQ(FillRamp(out, 3, 0.0, 0.1), 0.30000000000000004);
    EXPECT_EQ(out[2], 0.1 + 0.1);
    // An empty ramp returns its start value.
    EXPECT_EQ(FillRamp(out, 0, 4.5, 0.1), 4.5);
}

}  // namespace
}  // namespace veltrane::kernels::test
