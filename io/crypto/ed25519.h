#pragma once
// Ed25519 signature verification (pure Ed25519: no context string, no pre-hashing).
//
// The check is strict, because software updates rely on it: besides the equation
// [S]B = R + [h]A it refuses a scalar S that is not below the group order, a public key or R
// that is not the canonical encoding of a curve point, so a valid signature cannot be turned into
// a second valid one, and a public key or R of small order (the identity and the seven other
// points whose order divides 8), with which one signature can hold for many messages. Runs in
// variable time (it handles only public data) and allocates nothing; any thread may call it.

#include <cstdint>

namespace veltrane::inline io {

// 1 when `signature` (R then S, 64 bytes) is valid for the message under the 32-byte public key,
// 0 otherwise. A null pointer, or a null message with a non-zero length, gives 0.
int Ed25519Verifier(const uint8_t* signature, const uint8_t* message, uint64_t messageLength, const uint8_t* publicKey);

}  // namespace veltrane::inline io
