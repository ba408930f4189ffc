#pragma once
#include <cstddef>
#include <cstdint>

namespace veltrane::inline io {

namespace detail {

/// The MD5 compression function over `blocks` consecutive 64-byte blocks.
void Md5Transform(uint32_t state[4], const uint8_t* data, size_t blocks);

/// The RIPEMD-160 compression function over one 64-byte block.
void Ripemd160Transform(uint32_t state[5], const uint8_t* block);

}  // namespace detail

}  // namespace veltrane::inline io
