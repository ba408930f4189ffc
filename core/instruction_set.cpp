/*
 * Turns CPUID and XCR0 answers into one level from 0 to 9 and maps that level to an index and a
 * report. ComputeInstructionSetLevel depends only on the source it is given;
 * GetInstructionSetLevel feeds it the real processor, applies the cap and keeps the result. The
 * cached level and the cap are process-wide atomics, so changing the cap also has to drop the
 * cached level.
 */
#include "core/instruction_set.h"

#include <algorithm>
#include <atomic>

#include "core/text/text_compare.h"
#include "core/base/ystring.h"
#include "platform/cpu_id.h"

namespace veltrane::inline core {

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

bool AllSet(uint32_t value, uint32_t mask) { return (value & mask) == mask; }

class ProcessorCpuid : public CpuidSource {
public:
    void Query(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) const override {
        veltrane::platform::CpuidRegisters r = veltrane::platform::QueryCpuid(leaf, subleaf);
        regs[0] = r.eax;
        regs[1] = r.ebx;
        regs[2] = r.ecx;
        regs[3] = r.edx;
    }
    uint64_t ReadXcr0() const override { return veltrane::platform::ReadXcr0(); }
};

// Plain cached values: threads that race on the first call compute and store the same number.
std::atomic<int> g_level{-1};
std::atomic<int> g_cap{9};

}  // namespace

// Climbs a ladder: the first failed test returns the level reached so far, whatever later bits
// say. A processor with SSE4.2 but without SSSE3 stops at 3.
int ComputeInstructionSetLevel(const CpuidSource& source) {
    uint32_t r[4];
    source.Query(0, 0, r);
    const uint32_t maxLeaf = r[0];
    if (maxLeaf == 0) return 0;

    source.Query(1, 0, r);
    const uint32_t ecx = r[2];
    const uint32_t edx = r[3];
    if (!AllSet(edx, Bit(0) | Bit(15) | Bit(23) | Bit(24) | Bit(25))) return 0;
    if (!(edx & Bit(26))) return 1;
    if (!(ecx & Bit(0))) return 2;
    if (!(ecx & Bit(9))) return 3;
    if (!(ecx & Bit(19))) return 4;
    if (!AllSet(ecx, Bit(20) | Bit(23))) return 5;
    // XGETBV exists only when OSXSAVE is set.
    if (!AllSet(ecx, Bit(27) | Bit(28))) return 6;
    const uint64_t xcr0 = source.ReadXcr0();
    constexpr uint64_t kAvxState = (1u << 1) | (1u << 2);
    if ((xcr0 & kAvxState) != kAvxState) return 6;
    // Leaf 0 gave the highest basic leaf; a query beyond it would return registers that do not
    // describe leaf 7.
    if (maxLeaf < 7) return 7;

    // The AVX2 build is compiled with fused multiply-add as well.
    source.Query(7, 0, r);
    const uint32_t ebx7 = r[1];
    if (!(ebx7 & Bit(5)) || !(ecx & Bit(12))) return 7;

    constexpr uint32_t kAvx512Subsets = Bit(16) | Bit(17) | Bit(30) | Bit(31);  // F, DQ, BW, VL
    // Adds the opmask and both ZMM state bits to the SSE and AVX ones, 0xE6 in all. An XCR0 of
    // 0x07 passes the AVX test above but ends at level 8.
    constexpr uint64_t kAvx512State = kAvxState | (1u << 5) | (1u << 6) | (1u << 7);
    if (!AllSet(ebx7, kAvx512Subsets)) return 8;
    if ((xcr0 & kAvx512State) != kAvx512State) return 8;
    return 9;
}

int GetInstructionSetLevel() {
    int level = g_level.load(std::memory_order_relaxed);
    if (level >= 0) return level;
    level = std::min(ComputeInstructionSetLevel(ProcessorCpuid()), g_cap.load(std::memory_order_relaxed));
    g_level.store(level, std::memory_order_relaxed);
    return level;
}

void LimitInstructionSetLevel(int maxLevel) {
    // 9 is the top level, so as a cap it limits nothing.
    g_cap.store(maxLevel < 0 ? 9 : maxLevel, std::memory_order_relaxed);
    g_level.store(-1, std::memory_order_relaxed);
}

int InstructionSetIndexOfLevel(int level) { return level <= 0 ? 0 : level - 1; }

int GetInstructionSetIndex() { return InstructionSetIndexOfLevel(GetInstructionSetLevel()); }

namespace {

constexpr const char* kScaleNames[] = {"SSE2", "SSE3", "SSSE3", "SSE41", "SSE42", "AVX", "AVX2", "AVX512"};

}  // namespace

// Gives an index, not a level: "AVX" matches at i = 5 and returns 6, the index of level 7.
int InstructionSetFromName(const YString& name) {
    for (int i = 0; i < 8; ++i)
        if (CompareTextNoCase(name, YString(kScaleNames[i])) == 0) return i + 1;
    return 0;
}

YString InstructionSetReport() {
    // "SSS3" is how the report has always spelled it.
    static constexpr const char* kReportNames[] = {"SSE2", "SSE3", "SSS3", "SSE41", "SSE42", "AVX", "AVX2", "AVX512"};
    const int level = GetInstructionSetLevel();
    YString report("Instruction set support:\n<p>");
    for (int i = 0; i < 8; ++i) {
        report.Append(kReportNames[i]);
        report.Append(": ");
        // Entry i needs level i + 2, since level 1 has no name: at level 7 the lines SSE2 to AVX
        // say yes, AVX2 and AVX512 no.
        report.Append(level >= i + 2 ? "<cgreen>yes (not fully used)</cgreen>" : "<cred>no</cred>");
        report.Append("\n<p>");
    }
    return report;
}

}  // namespace veltrane::inline core
