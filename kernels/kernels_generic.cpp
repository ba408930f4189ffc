// Generic build: any x86-64 processor (SSE2).
#include "kernels/kernels.h"

namespace veltrane::kernels::generic {
namespace {

void ScrambleBytes(uint8_t* data, int32_t length, uint8_t* keyByte) {
    if (length <= 0) return;
    uint8_t key = *keyByte;
    int32_t i = 0;
    // The key is a sequential recurrence, so the loop stays byte-serial; two bytes a pass.
    for (; i + 2 <= length; i += 2) {
        data[i] ^= key;
        key = static_cast<uint8_t>((key + kScrambleAddend) ^ kScrambleMask);
        data[i + 1] ^= key;
        key = static_cast<uint8_t>((key + kScrambleAddend) ^ kScrambleMask);
    }
    for (; i < length; ++i) {
        data[i] ^= key;
        key = static_cast<uint8_t>((key + kScrambleAddend) ^ kScrambleMask);
    }
    *keyByte = key;
}

}  // namespace

}  // namespace veltrane::kernels::generic

namespace veltrane::kernels {

const KernelBuild& GenericKernels() {
    static constexpr KernelBuild build{generic::ScrambleBytes};
    return build;
}

}  // namespace veltrane::kernels
