#pragma once
#include <cstdint>

namespace veltrane::platform {

/// The four registers that one CPUID query returns.
struct CpuidRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

/// CPUID with the given leaf and sub-leaf. Any thread; never fails.
CpuidRegisters QueryCpuid(uint32_t leaf, uint32_t subleaf = 0);

/// XCR0 as XGETBV(0) reads it. Only call it after CPUID leaf 1 reported OSXSAVE (ECX bit 27):
/// on a processor or system without it the instruction is illegal.
uint64_t ReadXcr0();

}  // namespace veltrane::platform
