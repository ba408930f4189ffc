// AVX2 build: compiled with -mavx2 -mfma; chosen only at level 8 and above.
#include "kernels/kernels.h"

namespace veltrane::kernels::avx2 {
namespace {

void ScrambleBytes(uint8_t* data, int32_t length, uint8_t* keyByte) {
    if (length <= 0) return;
    uint8_t key = *keyByte;
    int32_t i = 0;
    // Same recurrence as the generic build, four bytes a pass.
    for (; i + 4 <= length; i += 4) {
        for (int j = 0; j < 4; ++j) {
            data[i + j] ^= key;
            key = static_cast<uint8_t>((key + kScrambleAddend) ^ kScrambleMask);
        }
    }
    for (; i < length; ++i) {
        data[i] ^= key;
        key = static_cast<uint8_t>((key + kScrambleAddend) ^ kScrambleMask);
    }
    *keyByte = key;
}

}  // namespace
}  // namespace veltrane::kernels::avx2

namespace veltrane::kernels {

const KernelBuild& Avx2Kernels() {
    static constexpr KernelBuild build{avx2::ScrambleBytes};
    return build;
}

}  // namespace veltrane::kernels
