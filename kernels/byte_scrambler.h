#pragma once
// Body of the byte scrambler.

#include <cstdint>

#include "kernels/kernels.h"

namespace veltrane::kernels::body {
namespace {  // see kernel_steps.h

/// The key is a sequential recurrence, so the loop stays byte-serial; B::kScrambleBytesPerPass
/// bytes a pass, then the rest one at a time.
template <class B>
void ScrambleBytes(uint8_t* data, int32_t length, uint8_t* keyByte) {
    if (length <= 0) return;
    constexpr int32_t kPerPass = B::kScrambleBytesPerPass;
    uint8_t key = *keyByte;
    int32_t i = 0;
    for (; i + kPerPass <= length; i += kPerPass) {
        for (int32_t j = 0; j < kPerPass; ++j) {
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
}  // namespace veltrane::kernels::body
