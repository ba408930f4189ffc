#pragma once
// SHA-512 (FIPS 180-4), self-contained so that the signature verifier depends on nothing else.
// Pure functions over caller-owned state; any thread may use its own context.

#include <cstddef>
#include <cstdint>

namespace veltrane::inline io {

struct Sha512Context {
    uint64_t bitLength = 0;  // bits hashed so far (messages below 2^64 bits)
    uint64_t state[8] = {};
    uint32_t buffered = 0;  // bytes waiting in block, always below 128
    uint8_t block[128] = {};
};

// Each returns 0 on success and 1 for a null context, null data or digest, or a context whose
// buffered count is out of range (never initialised or overwritten).
int Sha512Init(Sha512Context* context);
int Sha512Update(Sha512Context* context, const uint8_t* data, size_t length);
int Sha512Final(Sha512Context* context, uint8_t digest[64]);
int Sha512(const uint8_t* data, size_t length, uint8_t digest[64]);

}  // namespace veltrane::inline io
