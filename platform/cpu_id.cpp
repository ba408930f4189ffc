#include "platform/cpu_id.h"

#include <cpuid.h>

namespace veltrane::platform {

CpuidRegisters QueryCpuid(uint32_t leaf, uint32_t subleaf) {
    CpuidRegisters r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

uint64_t ReadXcr0() {
    uint32_t low = 0;
    uint32_t high = 0;
    // Encoded as bytes so that no -mxsave flag is needed for this one instruction.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace veltrane::platform
