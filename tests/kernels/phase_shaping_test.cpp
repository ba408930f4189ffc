#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/instruction_set.h"
#include "kernels/phase_shaping_modes.h"
#include "platform/module_services.h"
#include "tests/kernels/phase_shaping_reference.h"

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Floats = std::vector<float>;
using ModeFunction = KernelFunction<PhaseShapeSignature>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// 0..39, 300 (a block of 256 and one of 44) and 1024.
std::vector<int32_t> ModeCounts() {
    std::vector<int32_t> counts;
    for (int32_t n = 0; n < 40; ++n) counts.push_back(n);
    counts.push_back(300);
    counts.push_back(1024);
    return counts;
}

/// Phases in 0..1 with the edges every mode treats apart.
Floats ShapingPhases(int32_t count, uint32_t seed) {
    Floats phase = RandomFloats(static_cast<size_t>(count), 0.0f, 1.0f, seed);
    const float special[] = {0.0f, 0.5f, 1.0f, 0.25f, 0.75f, 0.99999994f, 0.1f, 0.2f};
    for (int32_t i = 0; i < count && i < 8; ++i) phase[static_cast<size_t>((i * 5) % count)] = special[i];
    return phase;
}

Floats TestParams(int32_t count, uint32_t seed) {
    Floats param = RandomFloats(static_cast<size_t>(count > 0 ? count : 1), 0.0f, 1.0f, seed);
    const float special[] = {0.0f, 0.5f, 1.0f, 0.49999997f, 0.25f, 0.75f};
    for (size_t i = 0; i < param.size() && i < 6; ++i) param[(i * 7) % param.size()] = special[i];
    return param;
}

/// Runs `f` and returns what it wrote; checks that phase and param stayed as they were and that
/// nothing was written outside out[].
Floats RunMode(ModeFunction f, const ShapeCall& call, int offset) {
    const int32_t count = static_cast<int32_t>(call.phase.size());
    Guarded<float> out(count, offset), phase(call.phase, 3 - offset), param(call.param, offset);
    f(call.table->Holder(), out.data(), phase.data(), param.data(), call.shift, count, call.cubic ? 1 : 0);
    EXPECT_TRUE(out.GuardsIntact() && phase.GuardsIntact() && param.GuardsIntact());
    EXPECT_TRUE(SameBits(call.phase, phase.Values()));
    EXPECT_TRUE(SameBits(call.param, param.Values()));
    return out.Values();
}

/// Subnormal numbers computed and read as such for the scope (the module turns flush-to-zero on).
class SubnormalsOn {
public:
    SubnormalsOn() : wasOn_(platform::DenormalsAreZeroAndFlushToZero()) {
        platform::ClearDenormalsAreZeroAndFlushToZero();
    }
    ~SubnormalsOn() {
        if (wasOn_) platform::SetDenormalsAreZeroAndFlushToZero();
    }

private:
    bool wasOn_;
};

// Every mode in every build against its reference, bit for bit: the shift 0 (a value a sample),
// 3 (one value each 8 samples), 35 (the same as 3: the shift is taken AND 31) and 30 (one value).
TEST(PhaseShapeModes, MatchTheReferenceInEveryBuild) {
    SubnormalsOn subnormals;
    const Wavetable table(RandomTableSamples(11));
    for (const TestBuild& build : RunnableBuilds())
        for (int mode = 1; mode <= kPhaseShapeModeCount; ++mode)
            for (int32_t count : ModeCounts()) {
                SCOPED_TRACE(std::string(build.name) + " " + PhaseShapeName(mode) + " count " + std::to_string(count));
                const int32_t shifts[] = {0, 3, 35, 30};
                ShapeCall call{&table, ShapingPhases(count, count * 31 + mode), TestParams(count, count + mode),
                               shifts[count % 4], (count / 4) % 2 == 1};
                const Floats out = RunMode(PhaseShapeOfBuild(*build.table, mode), call, count % 4);
                EXPECT_TRUE(SameBits(PhaseShapeReference(mode, call, build), out));
                if (::testing::Test::HasFailure()) return;
            }
}

// The renderer's constant parameter: one value with shift 30 (or any shift that is 30 AND 31)
// gives what an array filled with it gives with shift 0.
TEST(PhaseShapeModes, OneValueWithShift30EqualsAFilledArray) {
    const Wavetable table(RandomTableSamples(12));
    const Floats phase = ShapingPhases(300, 5);
    for (const TestBuild& build : RunnableBuilds())
        for (int mode = 1; mode <= kPhaseShapeModeCount; ++mode)
            for (float p : {0.0f, 0.3f, 1.0f}) {
                SCOPED_TRACE(std::string(build.name) + " " + PhaseShapeName(mode) + " p " + std::to_string(p));
                const ModeFunction f = PhaseShapeOfBuild(*build.table, mode);
                const Floats filled = RunMode(f, {&table, phase, Floats(300, p), 0, true}, 1);
                EXPECT_TRUE(SameBits(filled, RunMode(f, {&table, phase, Floats{p}, 30, true}, 2)));
                EXPECT_TRUE(SameBits(filled, RunMode(f, {&table, phase, Floats{p}, 62, true}, 3)));
            }
}

TEST(PhaseShapeModes, ModeTableAndEmptyCalls) {
    for (int mode : {-1, 0, 30, 1000}) {
        EXPECT_EQ(PhaseShapeKernel(mode), nullptr) << mode;
        EXPECT_EQ(PhaseShapeOfBuild(GenericKernels(), mode), nullptr) << mode;
    }
    const char* names[] = {"PhaseShapeSplit", "PhaseShapeSCurve", "PhaseShapeSelfWarpTwice"};
    EXPECT_STREQ(PhaseShapeName(1), names[0]);
    EXPECT_STREQ(PhaseShapeName(11), names[1]);
    EXPECT_STREQ(PhaseShapeName(29), names[2]);
    const Wavetable table(RandomTableSamples(13));
    const Floats phase = ShapingPhases(8, 1), param = TestParams(8, 2);
    for (int mode = 1; mode <= kPhaseShapeModeCount; ++mode) {
        // The pointer runs this processor's build.
        Floats viaPointer(8), viaTable(8);
        (*PhaseShapeKernel(mode))(table.Holder(), viaPointer.data(), phase.data(), param.data(), 0, 8, 0);
        PhaseShapeOfBuild(KernelBuildForLevel(GetInstructionSetLevel()), mode)(table.Holder(), viaTable.data(),
                                                                               phase.data(), param.data(), 0, 8, 0);
        EXPECT_TRUE(SameBits(viaTable, viaPointer)) << mode;
        for (const TestBuild& build : RunnableBuilds())
            for (int32_t count : {0, -1, -300}) {
                Floats out(4, -7.0f);
                PhaseShapeOfBuild(*build.table, mode)(table.Holder(), out.data(), phase.data(), param.data(), 0, count, 1);
                EXPECT_EQ(out, Floats(4, -7.0f)) << build.name << " " << mode << " " << count;
            }
    }
}

// ---- Agreement between builds ----

/// T[i] = i with the guard 8192: a reading at a phase below 8191/8192 gives phase * 8192 exactly,
/// so the output shows the shaped phase.
const Wavetable& IdentityTable() {
    static const std::unique_ptr<Wavetable> table = [] {
        Floats ramp(8192);
        for (int32_t i = 0; i < 8192; ++i) ramp[static_cast<size_t>(i)] = static_cast<float>(i);
        auto t = std::make_unique<Wavetable>(ramp);
        t->SetGuards(-1.0f, 8192.0f, 8193.0f);
        return t;
    }();
    return *table;
}

const Wavetable& ConstantTable(float value) {
    static std::vector<std::unique_ptr<Wavetable>> tables;
    for (const auto& t : tables)
        if ((*t)[0] == value) return *t;
    tables.push_back(std::make_unique<Wavetable>(Floats(8192, value)));
    return *tables.back();
}

// Modes without fused steps or approximations compute the same bits in every build over tables
// where the readings agree (the identity table for the phase modes, constant tables for the
// value and self-warp modes).
TEST(PhaseShapeModes, ExactModesAreBitIdenticalAcrossBuilds) {
    const Floats phase = ShapingPhases(1024, 21), param = TestParams(1024, 22);
    struct Case {
        int mode;
        const Wavetable* table;
    };
    const Case cases[] = {{12, &IdentityTable()},     {16, &IdentityTable()},      {18, &ConstantTable(0.3f)},
                          {19, &ConstantTable(0.3f)}, {20, &ConstantTable(-0.4f)}, {21, &ConstantTable(0.6f)},
                          {28, &ConstantTable(0.7f)}, {29, &ConstantTable(-0.2f)}};
    for (const Case& c : cases)
        for (bool cubic : {false, true}) {
            const Floats generic = RunMode(PhaseShapeOfBuild(GenericKernels(), c.mode), {c.table, phase, param, 0, cubic},
                                           0);
            for (const TestBuild& build : RunnableBuilds())
                EXPECT_TRUE(SameBits(generic, RunMode(PhaseShapeOfBuild(*build.table, c.mode),
                                                      {c.table, phase, param, 0, cubic}, 1)))
                    << build.name << " mode " << c.mode;
        }
}

// The approximations of the AVX builds stay close to the C runtime in complete vectors, and the
// last count mod 4 samples are the generic build's (the ring's: the C runtime's sine of the same
// fused argument).
TEST(PhaseShapeModes, ApproximationsStayCloseToTheRuntime) {
    SubnormalsOn subnormals;
    const int32_t count = 1023;  // 1020 in vector steps, 3 one at a time
    Floats phase = RandomFloats(count, 0.0f, 8190.0f / 8192.0f, 31);
    const Floats param = RandomFloats(count, 0.0f, 1.0f, 32);
    for (const TestBuild& build : RunnableBuilds()) {
        if (build.index == 0) continue;
        for (int mode : {2, 11, 15, 22, 5, 6, 7, 9, 10}) {
            SCOPED_TRACE(std::string(build.name) + " " + PhaseShapeName(mode));
            const bool phaseMode = mode == 2 || mode == 11 || mode == 15;
            const Wavetable& table = mode == 22 || phaseMode ? IdentityTable() : ConstantTable(1.0f);
            Floats modePhase = phase;  // mode 22 shapes readings in 0..1: phases below 1/8192
            if (mode == 22)
                for (float& x : modePhase) x = x / 8192.0f;  // readings 0 .. 1
            const ShapeCall call{&table, modePhase, param, 0, false};
            Floats generic = RunMode(PhaseShapeOfBuild(GenericKernels(), mode), call, 0);
            if (mode == 7)  // the AVX builds fuse p * 15 + 1: compare the sine of their own argument
                for (int32_t i = 0; i < count; ++i)
                    generic[i] = std::sin((std::fma(param[i], 15.0f, 1.0f) * modePhase[i]) * 6.2831855f);
            const Floats avx = RunMode(PhaseShapeOfBuild(*build.table, mode), call, 0);
            for (int32_t i = 0; i < count; ++i) {
                const float g = generic[i], a = avx[i];
                if (phaseMode && g > 8190.0f) continue;  // the table's last cell interpolates towards T[0]
                if (i >= (count & ~3)) {
                    EXPECT_EQ(g, a) << i;
                    continue;
                }
                if (mode == 2 || mode == 15) {
                    // 4 units, plus what the rounding of k * ln(b) carries into the power: the
                    // logarithm's error grows with the exponent.
                    const double x = modePhase[i], p = param[i], h = mode == 2 ? x : std::fabs(2 * x - 1);
                    const double k = std::exp2(3 * std::fabs(2 * p - 1)), b = p >= 0.5 ? h : 1 - h;
                    const double power = std::pow(b, k), spread = 4 + 2 * std::fabs(k * std::log(b));
                    EXPECT_LE(std::fabs(a - g) / 8192.0, spread * 0x1p-23 * power + 4 * 0x1p-24 * std::fabs(g) / 8192.0)
                        << i << " phase " << x << " p " << p;
                } else if (mode == 11) {
                    const float shaped = g / 8192.0f;
                    if (shaped < 1.2e-38f) continue;  // where powf gives subnormals the approximation gives 0
                    EXPECT_LE(std::fabs(a - g), (shaped > 0.001f ? 1e-6f : 1e-5f) * std::fabs(g)) << i;
                } else if (mode == 22) {
                    // Relative 1e-6 where the exponent's product with ln |w| is small; beyond, the
                    // logarithm's error grows with it as for modes 2 and 15.
                    const double w = phase[i], e = std::pow(20.0, 2.0 * param[i] - 1);
                    const double spread = std::fmax(8.4, 4 + 2 * std::fabs(e * std::log(w)));
                    EXPECT_LE(std::fabs(a - g), spread * 0x1p-23 * std::fabs(g)) << i << " w " << w << " p " << param[i];
                } else {
                    EXPECT_NEAR(a, g, 2e-7f) << i;
                }
            }
        }
    }
}

// ---- The worked values ----

/// The shaped phase of one sample (one at a time, the C runtime in every build) read through the
/// identity table.
float ShapedPhase(const TestBuild& build, int mode, float x, float p) {
    float out;
    PhaseShapeOfBuild(*build.table, mode)(IdentityTable().Holder(), &out, &x, &p, 0, 1, 0);
    return out / 8192.0f;
}

struct Worked {
    int mode;
    float phase, param, expected;
};

TEST(PhaseShapeModes, WorkedShapedPhases) {
    SubnormalsOn subnormals;
    const Worked cases[] = {
        // Split: d = 0.98 p + 0.01.
        {1, 0.005f, 0.0f, 0.25f},
        {1, 0.01f, 0.0f, 0.5f},
        {1, 0.505f, 0.0f, 0.75f},
        {1, 0.495f, 1.0f, 0.25f},
        {1, 0.99f, 1.0f, 0.5f},
        {1, 0.995f, 1.0f, 0.75f},
        {1, 0.25f, 0.25f, 0.49019608f},
        {1, 0.3f, 0.5f, 0.3f},
        // Power.
        {2, 0.5f, 1.0f, 0.00390625f},
        {2, 0.5f, 0.0f, 0.99609375f},
        {2, 0.25f, 0.75f, 0.0198206f},
        {2, 0.25f, 0.25f, 0.5567794f},
        {2, 0.3f, 0.5f, 0.3f},
        {2, 0.3f, 0.49999997f, 0.3f},
        // Squeeze (1 reads position 0).
        {3, 0.005f, 0.0f, 0.5f},
        {3, 0.01f, 0.0f, 0.0f},
        {3, 0.02f, 0.0f, 0.0f},
        {3, 0.25f, 0.5f, 0.4950495f},
        {3, 0.6f, 0.5f, 0.0f},
        {3, 0.3f, 1.0f, 0.3f},
        // Sync and chirp (positions wrap: 1.1875 reads 0.1875, 4.25 reads 0.25, 16 reads 0).
        {4, 0.5f, 1.0f, 0.0f},
        {4, 0.3f, 0.0f, 0.3f},
        {8, 0.25f, 1.0f, 0.1875f},
        {8, 0.5f, 1.0f, 0.25f},
        {8, 1.0f, 1.0f, 0.0f},
        {8, 0.3f, 0.0f, 0.3f},
        // S-curve.
        {11, 0.25f, 0.0f, 0.4936924f},
        {11, 0.25f, 0.25f, 0.4552291f},
        {11, 0.25f, 0.5f, 0.25f},
        {11, 0.25f, 0.75f, 0.002982926f},
        {11, 0.25f, 1.0f, 1.833537e-17f},
        {11, 0.75f, 0.0f, 0.5063076f},
        {11, 0.75f, 0.75f, 0.9970171f},
        {11, 0.75f, 1.0f, 0.0f},
        {11, 0.5f, 0.9f, 0.5f},
        // Offset (0.75 + 0.5 reads 0.25), double cycle, mirrored split.
        {12, 0.75f, 0.5f, 0.25f},
        {12, 0.3f, 0.0f, 0.3f},
        {13, 0.75f, 0.75f, 0.0196078f},
        {13, 0.1f, 0.25f, 0.3921569f},
        {13, 0.5f, 0.25f, 0.3288591f},
        {13, 0.2f, 0.5f, 0.4f},
        {13, 0.7f, 0.5f, 0.4f},
        {14, 0.5f, 0.3f, 0.0f},
        {14, 0.0f, 0.3f, 0.0f},
        {14, 0.1f, 0.25f, 0.8657718f},
        {14, 0.2f, 0.5f, 0.6f},
        // Mirror power.
        {15, 0.25f, 1.0f, 0.00390625f},
        {15, 0.25f, 0.75f, 0.1407857f},
        {15, 0.25f, 0.5f, 0.5f},
        {15, 0.25f, 0.25f, 0.8592143f},
        {15, 0.25f, 0.0f, 0.99609375f},
        {15, 0.5f, 0.8f, 0.0f},
        {15, 0.5f, 0.2f, 0.0f},
        // Reverse tail.
        {16, 0.25f, 0.25f, 0.75f},
        {16, 0.0f, 0.0f, 0.0f},
        {16, 0.75f, 0.0f, 0.25f},
        {16, 0.6f, 1.0f, 0.6f},
        // Quantize.
        {23, 0.3f, 0.0f, 0.0f},
        {23, 0.7f, 0.0f, 0.5f},
        {23, 0.95f, 0.15f, 0.9411765f},
        {23, 0.5f, 1.0f, 0.5f},
        {23, 0.0f, 1.0f, 0.0f},
    };
    for (const TestBuild& build : RunnableBuilds())
        for (const Worked& c : cases)
            EXPECT_NEAR(ShapedPhase(build, c.mode, c.phase, c.param), c.expected, 3e-6f * c.expected)
                << build.name << " mode " << c.mode << " phase " << c.phase << " p " << c.param;
    // The subnormal of the S-curve: the C runtime gives it, the AVX vector steps 0.
    for (const TestBuild& build : RunnableBuilds()) {
        Floats phase(8, 0.1f), param(8, 1.0f), out(8);
        PhaseShapeOfBuild(*build.table, 11)(IdentityTable().Holder(), out.data(), phase.data(), param.data(), 0, 5, 0);
        EXPECT_NEAR(out[4] / 8192.0f, 3.44e-39f, 0.01e-39f) << build.name;
        EXPECT_EQ(out[0], build.index == 0 ? out[4] : 0.0f) << build.name;
    }
}

// The split point rounds once in the AVX builds: p = 0.2 gives 0.20600002 in the generic build
// and 0.206 in the AVX builds (modes 1, 13, 14), p = 0.625 in mode 3 0.62874997 and 0.62875003.
TEST(PhaseShapeModes, FusedSplitPoints) {
    ASSERT_EQ(0.2f * 0.98f + 0.01f, 0.20600002f);
    ASSERT_EQ(std::fma(0.2f, 0.98f, 0.01f), 0.206f);
    ASSERT_EQ(0.625f * 0.99f + 0.01f, 0.62874997f);
    ASSERT_EQ(std::fma(0.625f, 0.99f, 0.01f), 0.62875003f);
    for (const TestBuild& build : RunnableBuilds()) {
        const float d1 = build.fused ? 0.206f : 0.20600002f, d3 = build.fused ? 0.62875003f : 0.62874997f;
        EXPECT_EQ(ShapedPhase(build, 1, 0.1f, 0.2f) * 8192.0f, ((0.1f * 0.5f) / d1) * 8192.0f) << build.name;
        EXPECT_EQ(ShapedPhase(build, 13, 0.1f, 0.2f) * 8192.0f, (0.1f / d1) * 8192.0f) << build.name;
        EXPECT_EQ(ShapedPhase(build, 3, 0.3f, 0.625f) * 8192.0f, (0.3f / d3) * 8192.0f) << build.name;
    }
}

/// One sample of `mode` at phase x with parameter p over `table`, the first of a vector step and
/// the last, one at a time: both are returned.
std::pair<float, float> OneSample(const TestBuild& build, int mode, const Wavetable& table, float x, float p,
                                  bool cubic = false) {
    Floats phase(5, x), param(5, p), out(5);
    PhaseShapeOfBuild(*build.table, mode)(table.Holder(), out.data(), phase.data(), param.data(), 0, 5, cubic);
    return {out[0], out[4]};
}

// Value shaping over constant tables (the reading is the table's value).
TEST(PhaseShapeModes, WorkedValues) {
    SubnormalsOn subnormals;
    struct Value {
        int mode;
        float w, phase, param, expected;
    };
    const Value cases[] = {
        {18, 0.4f, 0.3f, 1.0f, 0.4f},
        {18, 0.4f, 0.3f, 0.0f, -0.4f},
        {18, 0.4f, 0.0f, 0.0f, 0.4f},
        {19, 0.25f, 0.3f, 0.5f, 0.75f},
        {19, -0.25f, 0.3f, 0.5f, -0.25f},
        {19, 0.0f, 0.3f, 0.5f, 1.0f},
        {19, 1.0f, 0.3f, 1.0f, 1.0f},
        {20, -0.3f, 0.3f, 0.5f, 0.0f},
        {20, 0.3f, 0.3f, 0.5f, 0.3f},
        {20, 0.3f, 0.3f, 1.0f, 1.0f},
        {21, 0.5f, 0.3f, 0.5f, 0.5f},
        {21, -0.49f, 0.3f, 0.5f, 0.0f},
        {21, 0.2f, 0.3f, 0.0f, 0.2f},
        {22, 0.5f, 0.3f, 0.0f, 0.9659363f},
        {22, 0.5f, 0.3f, 0.25f, 0.8564216f},
        {22, 0.5f, 0.3f, 0.5f, 0.5f},
        {22, 0.5f, 0.3f, 0.75f, 0.04505603f},
        {22, 0.5f, 0.3f, 1.0f, 9.536743e-07f},
        {22, -0.5f, 0.3f, 0.0f, -0.9659363f},
        {22, -0.5f, 0.3f, 1.0f, -9.536743e-07f},
        {22, 1.0f, 0.3f, 0.8f, 1.0f},
        {22, -1.0f, 0.3f, 0.1f, -1.0f},
        // Ring: sin(2 pi x) at p = 0; 0 at the period start whatever the table.
        {7, 0.5f, 0.25f, 0.0f, 0.5f},
        {7, 0.5f, 0.75f, 0.0f, -0.5f},
        {7, 0.5f, 0.0f, 0.7f, 0.0f},
        // Windows: 0 at the period start, 1 mid-period; the Tukey window is 1 from 0.25 to 0.75.
        {5, 0.8f, 0.0f, 0.3f, 0.0f},
        {5, 0.8f, 0.5f, 0.3f, 0.8f},
        {5, 0.8f, 0.25f, 0.3f, 0.8f},
        {5, 0.8f, 0.75f, 0.3f, 0.8f},
        {6, 0.8f, 0.0f, 0.3f, 0.0f},
        {6, 0.8f, 0.5f, 0.3f, 0.8f},
        {9, 0.8f, 0.0f, 0.3f, 0.0f},
        {10, 0.8f, 0.5f, 0.3f, 0.8f},
        {5, 0.8f, 0.125f, 0.3f, 0.4f},
        // Self-mix: p = 0 the plain reading; self-warp reads the same constant.
        {26, 0.3f, 0.4f, 0.0f, 0.3f},
        {27, 0.3f, 0.4f, 0.0f, 0.3f},
        {26, 0.3f, 0.4f, 1.0f, 0.3f},
        {28, 0.3f, 0.4f, 0.5f, 0.3f},
        {29, 0.3f, 0.4f, -0.5f, 0.3f},
        // Products: 24 squares the constant, 25 at p = 0.5 gives a (1 + b) / 2.
        {24, 0.5f, 0.4f, 0.3f, 0.25f},
        {25, 0.5f, 0.4f, 0.5f, 0.375f},
        {25, 0.5f, 0.4f, 0.0f, 0.5f},
    };
    for (const TestBuild& build : RunnableBuilds())
        for (const Value& c : cases) {
            const auto [vector, single] = OneSample(build, c.mode, ConstantTable(c.w), c.phase, c.param);
            const float tolerance = 1e-6f * std::fabs(c.expected) + 2e-7f;
            EXPECT_NEAR(vector, c.expected, tolerance)
                << build.name << " mode " << c.mode << " w " << c.w << " p " << c.param;
            EXPECT_NEAR(single, c.expected, tolerance)
                << build.name << " mode " << c.mode << " w " << c.w << " p " << c.param;
        }
}

// Two readings: mode 24 at p = 0.5 and phase 0.75 multiplies the readings at 0.75 and 0.25; mode
// 25 at p = 1 and phase 0.5 squares the reading there, at phase 0 the table's first sample; mode
// 17 at phase 0.5 gives the plain reading whatever p. Sample 256 takes param[256].
TEST(PhaseShapeModes, TwoReadingsAndTheSecondBlock) {
    const Wavetable table(RandomTableSamples(41));
    for (const TestBuild& build : RunnableBuilds()) {
        SCOPED_TRACE(build.name);
        EXPECT_FLOAT_EQ(OneSample(build, 24, table, 0.75f, 0.5f).second, table[6144] * table[2048]);
        EXPECT_FLOAT_EQ(OneSample(build, 25, table, 0.5f, 1.0f).second, table[4096] * table[4096]);
        EXPECT_FLOAT_EQ(OneSample(build, 25, table, 0.0f, 1.0f).second, table[0] * table[0]);
        EXPECT_EQ(OneSample(build, 17, table, 0.5f, 0.8f).second, table[4096]);
        EXPECT_EQ(OneSample(build, 17, table, 0.0f, 0.3f).first, table[0]);
        EXPECT_FLOAT_EQ(OneSample(build, 17, table, 0.25f, 1.0f).first, table[6144]);
        for (int mode : {17, 24, 25, 26, 27}) {
            const Floats phase = ShapingPhases(300, 42);
            Floats zero(300, 0.0f), marked(300, 0.0f);
            marked[256] = 1.0f;
            const Floats a = RunMode(PhaseShapeOfBuild(*build.table, mode), {&table, phase, zero, 0, false}, 0);
            const Floats b = RunMode(PhaseShapeOfBuild(*build.table, mode), {&table, phase, marked, 0, false}, 0);
            for (int32_t i = 0; i < 300; ++i)
                if (i != 256) {
                    EXPECT_EQ(a[i], b[i]) << mode << " " << i;
                }
            EXPECT_NE(a[256], b[256]) << mode;
        }
        // Self-warp: p and -p give the same output.
        for (int mode : {28, 29}) {
            const Floats phase = ShapingPhases(37, 43), param = TestParams(37, 44);
            Floats negated = param;
            for (float& p : negated) p = -p;
            EXPECT_TRUE(SameBits(RunMode(PhaseShapeOfBuild(*build.table, mode), {&table, phase, param, 0, true}, 0),
                                 RunMode(PhaseShapeOfBuild(*build.table, mode), {&table, phase, negated, 0, true}, 2)));
        }
    }
}

// Positions outside the readers' range (a negative parameter in modes 12 and 24, NaN readings in
// 26 to 29, gains beyond the int32 range in 28 and 29) read inside the table in every build: the
// table's storage is exactly its size, so the sanitizer build sees any other read.
TEST(PhaseShapeModes, PositionsOutsideTheRangeStayInsideTheTable) {
    Floats samples = RandomTableSamples(51);
    samples[100] = kNaN;
    samples[4000] = 1e30f;
    const Wavetable table(samples);
    const Floats phase = [] {
        Floats p = ShapingPhases(301, 52);
        p[3] = 100.0f / 8192.0f, p[299] = 100.0f / 8192.0f, p[300] = 4000.0f / 8192.0f, p[7] = 4000.0f / 8192.0f;
        return p;
    }();
    struct Case {
        int mode;
        Floats param;
    };
    const Case cases[] = {{12, Floats(301, -0.7f)},  {24, Floats(301, -3.5f)},  {26, Floats(301, 0.5f)},
                          {27, Floats(301, 0.5f)},   {28, Floats(301, 128.0f)}, {28, Floats(301, 1e6f)},
                          {29, Floats(301, 256.0f)}, {29, Floats{-1e20f}},      {28, Floats(301, kNaN)}};
    for (const TestBuild& build : RunnableBuilds())
        for (const Case& c : cases)
            for (bool cubic : {false, true}) {
                const int32_t shift = c.param.size() == 1 ? 30 : 0;
                const ShapeCall call{&table, phase, c.param, shift, cubic};
                const Floats out = RunMode(PhaseShapeOfBuild(*build.table, c.mode), call, 1);
                EXPECT_TRUE(SameBits(PhaseShapeReference(c.mode, call, build), out)) << build.name << " mode " << c.mode;
            }
}

}  // namespace
}  // namespace veltrane::kernels::test
