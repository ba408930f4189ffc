#pragma once
#include <cstdint>

#include "kernels/kernel_pointer.h"

namespace veltrane::kernels {

using ScrambleBytesFunction = void (*)(uint8_t* data, int32_t length, uint8_t* key);

/// One build of every kernel: the list of kernels. Each instruction-set level has one table, from
/// its own source compiled with that level's flags; where a kernel has no build of its own at a
/// level, the table names the build it uses there.
struct KernelBuild {
    ScrambleBytesFunction scrambleBytes;
};

const KernelBuild& GenericKernels();  // x86-64 with SSE2
const KernelBuild& Avx2Kernels();     // AVX2 and FMA
const KernelBuild& Avx512Kernels();   // AVX-512 F, DQ, BW, VL

/// The build the dispatchers choose for an instruction-set level (GetInstructionSetLevel): above
/// 8 the AVX-512 table, 8 the AVX2 table, below 8 the generic one.
const KernelBuild& KernelBuildForLevel(int level);

/// XORs the bytes in place with a running key byte and advances the key after each byte
/// (key = (key + kScrambleAddend) ^ kScrambleMask); the final key is stored back, so consecutive
/// calls continue one key sequence and the same call unscrambles. A length of 0 or less changes
/// nothing. These three values are part of the stored format of scrambled data.
extern KernelPointer<void(uint8_t*, int32_t, uint8_t*)> ScrambleBytes;
constexpr uint8_t kScrambleSeed = 0x6B;
constexpr uint8_t kScrambleAddend = 0x3D;
constexpr uint8_t kScrambleMask = 0xA5;

}  // namespace veltrane::kernels
