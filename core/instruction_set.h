#pragma once
#include <cstdint>

namespace veltrane::inline core {

class YString;

/// Where the level computation gets its processor answers from: the real processor, or a test's
/// table of registers.
class CpuidSource {
public:
    virtual ~CpuidSource() = default;
    /// CPUID leaf/sub-leaf into eax, ebx, ecx, edx.
    virtual void Query(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) const = 0;
    /// XGETBV(0). Asked only after OSXSAVE has been seen.
    virtual uint64_t ReadXcr0() const = 0;
};

/// 0 none ... 6 SSE4.2+POPCNT, 7 AVX usable, 8 AVX2 (with FMA) usable, 9 AVX-512 (F, DQ, BW, VL)
/// usable. A level is reported only when the operating system has enabled the register state its
/// instructions need (XCR0), so a kernel chosen by it never meets an illegal instruction.
int ComputeInstructionSetLevel(const CpuidSource& source);

/// The level of this processor, computed on the first call and cached. Any thread; never fails.
int GetInstructionSetLevel();

/// Caps the level that GetInstructionSetLevel reports, so tests can run the code paths of a lower
/// level; a negative cap removes it. Kernel pointers already resolved keep their build.
void LimitInstructionSetLevel(int maxLevel);

/// The level on the named scale: 0 none, 1 "SSE2" ... 8 "AVX512"; level - 1, and 0 for level 0.
int GetInstructionSetIndex();
int InstructionSetIndexOfLevel(int level);

/// The position of a name on the named scale, ignoring case and accents; 0 for any other name.
int InstructionSetFromName(const YString& name);

/// Mark-up lines telling which instruction sets the processor supports.
YString InstructionSetReport();

}  // namespace veltrane::inline core
