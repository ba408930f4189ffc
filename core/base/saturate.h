#pragma once
// Bringing a wider integer back into a narrower one at its ends, for sums and products of
// coordinates computed in 64 bits.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace veltrane::inline core {

/// A 64-bit sum or product brought back into int32, saturated at its ends.
inline int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace veltrane::inline core
