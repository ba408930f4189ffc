/*
 * Checks how kernels are listed, assigned to instruction set levels and resolved at run time. The
 * list macro supplies names and sharing rules, which are compared with a written-out order and
 * with the function pointers in the generic, AVX2 and AVX-512 tables. The remaining tests call
 * through the public kernel pointers, which start at a dispatcher and switch to a table's function
 * on first use. Those pointers and the level limit are process-wide state, so what an earlier test
 * has called affects what a later one sees.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/instruction_set.h"
#include "tests/kernels/kernel_test_support.h"

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Floats = std::vector<float>;

using Function = void (*)();

// One row of the kernel list, with its three table functions cast to a common pointer type so that
// kernels of different signatures fit in one array. The pointers are only compared; calling one
// through this type would be undefined behaviour.
struct Entry {
    std::string name;
    KernelLevels levels;
    Function at[3];  // the generic, AVX2 and AVX-512 tables' functions
};

// Builds the rows by expanding the kernel list with a local macro, so a kernel added to the list
// is tested without any change here. The name becomes a string, the member picks the same field
// from each of the three tables, and the signature is ignored. The macro is undefined right after,
// leaving the name free.
std::vector<Entry> Entries() {
    return {
#define VELTRANE_TEST_ENTRY(Name, member, levels, Signature)                                                 \
    {#Name,                                                                                                  \
     KernelLevels::levels,                                                                                   \
     {reinterpret_cast<Function>(GenericKernels().member), reinterpret_cast<Function>(Avx2Kernels().member), \
      reinterpret_cast<Function>(Avx512Kernels().member)}},
        VELTRANE_KERNEL_LIST(VELTRANE_TEST_ENTRY)
#undef VELTRANE_TEST_ENTRY
    };
}

// The declared order: later kernel families insert theirs in place (the mode kernels after the
// readers and oscillators, the segment kernels after the buffer and general kernels).
TEST(KernelDispatch, ListInDeclaredOrder) {
    // The names are spelled out by hand on purpose of comparison: deriving them from the list
    // would make the test agree with itself. A kernel inserted into the list needs its name
    // inserted here at the same position.
    const std::vector<std::string> expected{"WavetableReadLinear",
                                            "WavetableReadCubic",
                                            "FillPhaseRamp",
                                            "RunWavetableOscillator",
                                            "RunWavetableOscillatorCubic",
                                            "PhaseShapeSplit",
                                            "PhaseShapePower",
                                            "PhaseShapeSqueeze",
                                            "PhaseShapeSync",
                                            "PhaseShapeSyncTukey",
                                            "PhaseShapeSyncHann",
                                            "PhaseShapeRing",
                                            "PhaseShapeChirp",
                                            "PhaseShapeChirpTukey",
                                            "PhaseShapeChirpHann",
                                            "PhaseShapeSCurve",
                                            "PhaseShapeOffset",
                                            "PhaseShapeDoubleCycle",
                                            "PhaseShapeMirrorSplit",
                                            "PhaseShapeMirrorPower",
                                            "PhaseShapeReverseTail",
                                            "PhaseShapeReverseBlend",
                                            "PhaseShapeInvertTail",
                                            "PhaseShapeFoldAbove",
                                            "PhaseShapeClipBelow",
                                            "PhaseShapeGate",
                                            "PhaseShapeSignedPower",
                                            "PhaseShapeQuantize",
                                            "PhaseShapeOffsetProduct",
                                            "PhaseShapeReverseProduct",
                                            "PhaseShapeSelfMix",
                                            "PhaseShapeSelfMixTwice",
                                            "PhaseShapeSelfWarp",
                                            "PhaseShapeSelfWarpTwice",
                                            "NegateArray",
                                            "FillRampFloat",
                                            "ClampArray",
                                            "DeinterleaveStereo",
                                            "AddScaled",
                                            "OffsetThenScale",
                                            "ScaleThenOffsetFloat",
                                            "ScaleToStereo",
                                            "AddScaledToStereo",
                                            "MultiplyToStereo",
                                            "AddMultipliedToStereo",
                                            "WeightedSum",
                                            "MultiplyConjugate",
                                            "FourthPowerFloat",
                                            "MultiplyValues",
                                            "ComplexMagnitude",
                                            "InterpolateBins",
                                            "ApplyPanLaw",
                                            "SegmentLinearRampFloat",
                                            "SegmentLinearMapFloat",
                                            "SegmentQuadraticRampFloat",
                                            "SegmentQuadraticMapFloat",
                                            "SegmentBezierRampFloat",
                                            "SegmentBezierMapFloat",
                                            "SegmentCubicRampFloat",
                                            "SegmentCubicMapFloat",
                                            "SegmentQuarticRampFloat",
                                            "SegmentQuarticMapFloat",
                                            "SegmentQuarticPairMapFloat",
                                            "SegmentPowerRampFloat",
                                            "SegmentPowerMapFloat",
                                            "SegmentPowerPairMapFloat",
                                            "SegmentStairsRampFloat",
                                            "SegmentStairsMapFloat",
                                            "SegmentPulseRampFloat",
                                            "SegmentPulseMapFloat",
                                            "SegmentToothRampFloat",
                                            "SegmentToothMapFloat",
                                            "SegmentTriangleRampFloat",
                                            "SegmentTriangleMapFloat",
                                            "SegmentWaveRampFloat",
                                            "SegmentWaveMapFloat",
                                            "SegmentGaussianRampFloat",
                                            "SegmentGaussianMapFloat",
                                            "FillRampDouble",
                                            "ScaleThenOffsetDouble",
                                            "NormalizeVectors2D",
                                            "PerpendicularVectors2D",
                                            "FourthPowerDouble",
                                            "SegmentLinearRampDouble",
                                            "SegmentLinearMapDouble",
                                            "SegmentQuadraticRampDouble",
                                            "SegmentQuadraticMapDouble",
                                            "SegmentBezierRampDouble",
                                            "SegmentBezierMapDouble",
                                            "SegmentCubicRampDouble",
                                            "SegmentCubicMapDouble",
                                            "SegmentQuarticRampDouble",
                                            "SegmentQuarticMapDouble",
                                            "SegmentQuarticPairMapDouble",
                                            "SegmentPowerRampDouble",
                                            "SegmentPowerMapDouble",
                                            "SegmentPowerPairMapDouble",
                                            "SegmentStairsRampDouble",
                                            "SegmentStairsMapDouble",
                                            "SegmentPulseRampDouble",
                                            "SegmentPulseMapDouble",
                                            "SegmentToothRampDouble",
                                            "SegmentToothMapDouble",
                                            "SegmentTriangleRampDouble",
                                            "SegmentTriangleMapDouble",
                                            "SegmentWaveRampDouble",
                                            "SegmentWaveMapDouble",
                                            "SegmentGaussianRampDouble",
                                            "SegmentGaussianMapDouble",
                                            "FillPositionRamp",
                                            "ResampleCubic",
                                            "ScrambleBytes"};
    // Comparing whole vectors checks length and order together, so a missing, extra or swapped
    // name fails.
    EXPECT_EQ(std::vector<std::string>(std::begin(kKernelNames), std::end(kKernelNames)), expected);
}

TEST(KernelDispatch, LevelTableAndKernelsWithFewerBuilds) {
    // Addresses are compared, so the lookup must return the very table and not an equal copy.
    // Levels 0 to 7 share the generic one; 8 and 9 each have their own.
    for (int level = 0; level <= 7; ++level) EXPECT_EQ(&KernelBuildForLevel(level), &GenericKernels()) << level;
    EXPECT_EQ(&KernelBuildForLevel(8), &Avx2Kernels());
    EXPECT_EQ(&KernelBuildForLevel(9), &Avx512Kernels());
    for (const Entry& e : Entries()) {
        // The trace adds the kernel's name to a failure, which would otherwise show only two
        // addresses.
        SCOPED_TRACE(e.name);
        for (Function f : e.at) EXPECT_NE(f, nullptr);
        // The rule in the list says which of the three functions may coincide. It works both ways:
        // a table that silently reuses another build's function fails, and so does a separate
        // build of a kernel that is listed as shared.
        switch (e.levels) {
            case KernelLevels::EachLevel:
                // Three checks are needed, because the first two would still allow the generic and
                // AVX-512 entries to be the same.
                EXPECT_NE(e.at[0], e.at[1]);
                EXPECT_NE(e.at[1], e.at[2]);
                EXPECT_NE(e.at[0], e.at[2]);
                break;
            case KernelLevels::OneForAll:
                EXPECT_EQ(e.at[1], e.at[0]);
                EXPECT_EQ(e.at[2], e.at[0]);
                break;
            // The AVX-512 table falls back to the generic function although an AVX2 build exists.
            // In the next case it takes the AVX2 function instead. The two lines of each case also
            // settle the third pair, since equal to one and unequal to the other follows.
            case KernelLevels::GenericAt512:
                EXPECT_NE(e.at[1], e.at[0]);
                EXPECT_EQ(e.at[2], e.at[0]);
                break;
            case KernelLevels::Avx2At512:
                EXPECT_NE(e.at[1], e.at[0]);
                EXPECT_EQ(e.at[2], e.at[1]);
                break;
        }
    }
    // These two are pinned by member name because the loop takes its expectation from the list
    // itself; changing the rule and the table together would pass there but not here.
    EXPECT_EQ(Avx512Kernels().scrambleBytes, GenericKernels().scrambleBytes);
    EXPECT_EQ(Avx512Kernels().fillPositionRamp, GenericKernels().fillPositionRamp);
}

// The pointer keeps its dispatcher until the first call; the first call through it passes all
// ten arguments unchanged and leaves the build for this processor in the pointer. Prints what does
// not hold; true when all does.
bool FirstCallForwardsAndResolves() {
    int wrong = 0;
    // Failures are counted and printed instead of using the test macros, since this runs in a
    // child process whose only verdict is its exit code. Counting also lets the later checks run
    // after one has failed.
    const auto expect = [&wrong](bool holds, const char* what) {
        if (holds) return;
        std::fprintf(stderr, "not so: %s\n", what);
        ++wrong;
    };
    // This is a direct reference to the table for the current level. Calling a kernel through it
    // leaves the public pointer untouched, so the expected values can be computed before the first
    // dispatched call.
    const auto& build = KernelBuildForLevel(GetInstructionSetLevel());
    // This has to come before any call through ApplyPanLaw, as one call would replace the
    // dispatcher it looks for.
    expect(ApplyPanLaw.Get() != build.applyPanLaw, "the pointer starts at its dispatcher");
    // 37 is a multiple of neither 8 nor 16, the floats in a 256-bit and a 512-bit register, so
    // some elements remain after whole registers.
    const Floats inL = RandomFloats(37, -1, 1, 1), inR = RandomFloats(37, -1, 1, 2), gains = RandomFloats(37, 0, 1, 3);
    // Both calls must start from identical output arrays, so the expected pair is copied from l
    // and r before either is written.
    Floats l = RandomFloats(37, -1, 1, 4), r = RandomFloats(37, -1, 1, 5), expectedL = l, expectedR = r;
    // The two calls differ only in their route. The three float arguments and the two integers
    // have distinct values, so an argument swapped or dropped by the dispatcher is likely to alter
    // the output.
    build.applyPanLaw(expectedL.data(), expectedR.data(), inL.data(), inR.data(), 37, 0.7f, -0.3f, 0.4f, 1, gains.data());
    ApplyPanLaw(l.data(), r.data(), inL.data(), inR.data(), 37, 0.7f, -0.3f, 0.4f, 1, gains.data());
    expect(SameBits(expectedL, l) && SameBits(expectedR, r), "the first call gives the build's result");
    expect(ApplyPanLaw.Get() == build.applyPanLaw, "the first call resolves the pointer");

    // A kernel with a result returns it through the dispatcher too.
    expect(FillRampDouble.Get() != build.fillRampDouble, "a kernel with a result starts at its dispatcher");
    double ramp[3];
    // Three steps of 0.1 from 0 end at 0.30000000000000004 in double, whether added up or
    // multiplied, so the comparison can be exact. A dispatcher that forwarded the call but lost
    // the return value would fail. The next check shows that FillRamp goes through the
    // FillRampDouble pointer.
    expect(FillRamp(ramp, 3, 0.0, 0.1) == 0.30000000000000004, "the result comes through the dispatcher");
    expect(FillRampDouble.Get() == build.fillRampDouble, "a kernel with a result resolves too");
    // Resolving is done per kernel: the two calls above must not have touched the pointer of a
    // third one.
    expect(FourthPowerFloat.Get() != build.fourthPowerFloat, "kernels never called keep their dispatcher");
    return wrong == 0;
}

// The earlier tests of the process have called these kernels already: the case runs in a child
// process of its own, where no kernel has been called yet.
TEST(KernelDispatch, FirstCallForwardsEveryArgumentAndResolves) {
    // In this style the child runs the test program afresh and goes straight to this test, so its
    // pointers are still unresolved. A plain fork would inherit those the parent has already
    // resolved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The result travels as the exit code, 0 for true, and the pointers resolved in the child
    // leave the parent's unchanged.
    EXPECT_EXIT(std::exit(FirstCallForwardsAndResolves() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(KernelDispatch, BelowAvx2EveryKernelRunsItsGenericBuild) {
    // The limit has to be set before the call, because the call is what picks the build. Level 7
    // is the highest that still maps to the generic table.
    LimitInstructionSetLevel(7);  // AVX without AVX2
    float data[5] = {1, -2, 3, -4, 5};
    NegateArray(data, 5);
    // EXPECT is used because a failing ASSERT would return at once and leave the limit of 7 in
    // force for the tests that follow.
    EXPECT_EQ(NegateArray.Get(), GenericKernels().negateArray);
    LimitInstructionSetLevel(-1);
    // The fifth element shows that the call did the work and did not just resolve the pointer; the
    // data no longer depends on the limit.
    EXPECT_EQ(data[4], -5.0f);
}

}  // namespace
}  // namespace veltrane::kernels::test
