/*
 * Checks how the instruction set level is derived from CPUID and XGETBV answers, and how levels
 * turn into indexes, names and a report. FakeCpu hands chosen register values to
 * ComputeInstructionSetLevel, so those results do not depend on the machine. The last test asks
 * the real processor and lowers its level with LimitInstructionSetLevel, a setting that outlives
 * the call and therefore has to be lifted again.
 */
#include "core/instruction_set.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "core/base/ystring.h"

using namespace veltrane;

namespace {

// A processor described by its register answers; XGETBV is refused unless OSXSAVE was reported.
class FakeCpu : public CpuidSource {
public:
    std::map<std::pair<uint32_t, uint32_t>, std::array<uint32_t, 4>> leaves;
    uint64_t xcr0 = 0;
    // Mutable because ReadXcr0 is const; it lets a test prove that the register was never read.
    mutable bool xcr0Read = false;

    void Query(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) const override {
        // A leaf that was not entered answers with four zeros, so a test describes just the leaves
        // it needs.
        auto found = leaves.find({leaf, subleaf});
        for (int i = 0; i < 4; ++i) regs[i] = found == leaves.end() ? 0 : found->second[i];
    }
    uint64_t ReadXcr0() const override {
        const auto leaf1 = leaves.find({1, 0});
        EXPECT_TRUE(leaf1 != leaves.end() && (leaf1->second[2] & (1u << 27))) << "XGETBV without OSXSAVE";
        xcr0Read = true;
        return xcr0;
    }
};

constexpr uint32_t B(int n) { return 1u << n; }
constexpr uint32_t kSseEdx = B(0) | B(15) | B(23) | B(24) | B(25);
constexpr uint32_t kSse42Ecx = B(0) | B(9) | B(19) | B(20) | B(23);
constexpr uint32_t kAvxEcx = kSse42Ecx | B(27) | B(28) | B(12);  // with OSXSAVE and FMA
// Bits of leaf 7 EBX: bit 5 is AVX2, and the other four are the AVX-512 parts F, DQ, BW and VL.
constexpr uint32_t kAvx512Ebx = B(5) | B(16) | B(17) | B(30) | B(31);

FakeCpu Cpu(uint32_t ecx1, uint32_t edx1, uint32_t ebx7, uint64_t xcr0) {
    FakeCpu cpu;
    // Leaf 0 reports 13 as the highest leaf, which puts leaves 1 and 7 in range. The four values
    // stand in the order EAX, EBX, ECX, EDX.
    cpu.leaves[{0, 0}] = {13, 0, 0, 0};
    cpu.leaves[{1, 0}] = {0, 0, ecx1, edx1};
    cpu.leaves[{7, 0}] = {0, ebx7, 0, 0};
    cpu.xcr0 = xcr0;
    return cpu;
}

TEST(InstructionSet, LevelsFromProcessorAnswers) {
    struct Case {
        const char* what;
        uint32_t ecx1, edx1, ebx7;
        // Bits 1 and 2 of XCR0 stand for SSE and AVX register state, bits 5 to 7 for AVX-512
        // state. So 0x3 stops at level 6 and 0x7 allows level 8; 0x27 adds just the opmask bit and
        // stays at 8, while 0xE7 has them all and reaches 9.
        uint64_t xcr0;
        int level;
    } cases[] = {
        {"no SSE", 0, 0, 0, 0, 0},
        {"SSE only", 0, kSseEdx, 0, 0, 1},
        {"SSE2", 0, kSseEdx | B(26), 0, 0, 2},
        {"SSE3", B(0), kSseEdx | B(26), 0, 0, 3},
        {"SSE4.1", B(0) | B(9) | B(19), kSseEdx | B(26), 0, 0, 5},
        {"SSE4.2 without POPCNT", B(0) | B(9) | B(19) | B(20), kSseEdx | B(26), 0, 0, 5},
        {"SSE4.2, no OSXSAVE", kSse42Ecx | B(28), kSseEdx | B(26), kAvx512Ebx, 0, 6},
        {"AVX, OS without AVX state", kAvxEcx, kSseEdx | B(26), kAvx512Ebx, 0x3, 6},
        {"AVX", kAvxEcx, kSseEdx | B(26), 0, 0x7, 7},
        {"AVX2 without FMA", kAvxEcx & ~B(12), kSseEdx | B(26), B(5), 0x7, 7},
        {"AVX2", kAvxEcx, kSseEdx | B(26), B(5), 0x7, 8},
        {"AVX-512 CPU, OS without its state", kAvxEcx, kSseEdx | B(26), kAvx512Ebx, 0x7, 8},
        {"AVX-512 CPU, OS with only opmask", kAvxEcx, kSseEdx | B(26), kAvx512Ebx, 0x27, 8},
        {"AVX-512 F without BW/VL", kAvxEcx, kSseEdx | B(26), B(5) | B(16), 0xE7, 8},
        {"AVX-512", kAvxEcx, kSseEdx | B(26), kAvx512Ebx, 0xE7, 9},
    };
    for (const Case& c : cases) {
        const FakeCpu cpu = Cpu(c.ecx1, c.edx1, c.ebx7, c.xcr0);
        EXPECT_EQ(ComputeInstructionSetLevel(cpu), c.level) << c.what;
    }
    FakeCpu none;
    none.leaves[{0, 0}] = {0, 0, 0, 0};
    EXPECT_EQ(ComputeInstructionSetLevel(none), 0);
    // The AVX bit is set and XCR0 would answer 0x7, but bit 27 (OSXSAVE) is missing. On a real
    // processor XGETBV would then fault, so the level must be settled without it.
    const FakeCpu noOsxsave = Cpu(kSse42Ecx | B(28), kSseEdx | B(26), 0, 0x7);
    ComputeInstructionSetLevel(noOsxsave);
    EXPECT_FALSE(noOsxsave.xcr0Read);
}

TEST(InstructionSet, IndexAndNames) {
    // The index is the level minus one, except that levels 0 and 1 share index 0.
    EXPECT_EQ(InstructionSetIndexOfLevel(0), 0);
    EXPECT_EQ(InstructionSetIndexOfLevel(1), 0);
    EXPECT_EQ(InstructionSetIndexOfLevel(6), 5);
    EXPECT_EQ(InstructionSetIndexOfLevel(8), 7);
    EXPECT_EQ(InstructionSetIndexOfLevel(9), 8);
    // Names give an index, not a level: "avx2" is index 7, which is level 8. A name that is not
    // recognised, such as the hyphenated "AVX-512", gives 0.
    EXPECT_EQ(InstructionSetFromName("avx2"), 7);
    EXPECT_EQ(InstructionSetFromName("AVX"), 6);
    EXPECT_EQ(InstructionSetFromName("AVX-512"), 0);
    EXPECT_EQ(InstructionSetFromName("sse41"), 4);
    EXPECT_EQ(InstructionSetFromName("SSE2"), 1);
    EXPECT_EQ(InstructionSetFromName("\xC0VX"), 6);  // accents are ignored
    EXPECT_EQ(InstructionSetFromName(""), 0);
}

TEST(InstructionSet, TestsCanForceALowerLevel) {
    const int real = GetInstructionSetLevel();
    EXPECT_GE(real, 2);  // every x86-64 processor has SSE2
    EXPECT_EQ(GetInstructionSetIndex(), InstructionSetIndexOfLevel(real));
    LimitInstructionSetLevel(7);
    EXPECT_EQ(GetInstructionSetLevel(), std::min(real, 7));
    LimitInstructionSetLevel(2);
    EXPECT_EQ(GetInstructionSetLevel(), 2);
    // The report is taken while the limit of 2 is in force, so its text is the same on every
    // machine. The limit is lifted before anything is compared.
    const YString report = InstructionSetReport();
    LimitInstructionSetLevel(-1);
    EXPECT_EQ(GetInstructionSetLevel(), real);

    YString expected("Instruction set support:\n<p>SSE2: <cgreen>yes (not fully used)</cgreen>\n<p>");
    // These must match the report's own spelling letter for letter, "SSS3" included.
    for (const char* name : {"SSE3", "SSS3", "SSE41", "SSE42", "AVX", "AVX2", "AVX512"}) {
        expected.Append(name);
        expected.Append(": <cred>no</cred>\n<p>");
    }
    EXPECT_EQ(report, expected);
}

}  // namespace
