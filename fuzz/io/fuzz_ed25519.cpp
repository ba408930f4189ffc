// Feeds the verifier raw signatures, keys and messages (it must never crash), and mutations of a
// valid signed message (any change must be refused).

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "io/crypto/ed25519.h"

using namespace veltrane;

namespace {

// Takes lower-case digits only and ignores an odd last one; "3d" becomes 3 << 4 | 13, which is 61.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> out;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (; text[0] && text[1]; text += 2) out.push_back(static_cast<uint8_t>(nibble(text[0]) << 4 | nibble(text[1])));
    return out;
}

// signature || public key || message
const std::vector<uint8_t> kSigned[] = {
    Hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c"
        "387b2eaeb4302aeeb00d291612bb0c00"
        "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"
        "72"),
    Hex("6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc659"
        "4a7c15e9716ed28dc027beceea1ec40a"
        "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025"
        "af82"),
};

// Splits the bundle into 64 bytes of signature, 32 of key and the message from byte 96. It needs
// at least 96 bytes, or the unsigned message length would wrap.
int VerifyBundle(const std::vector<uint8_t>& b) {
    return Ed25519Verifier(b.data(), b.size() > 96 ? b.data() + 96 : nullptr, b.size() - 96, b.data() + 64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 96) Ed25519Verifier(data, data + 96, size - 96, data + 64);
    if (size < 2) return 0;
    const auto& original = kSigned[data[0] % 2];
    auto mutated = original;
    for (size_t i = 1; i < size; ++i) {
        // Input byte i is XORed into bundle byte i - 1, so a zero leaves that byte as it was.
        // Bytes beyond the bundle are appended, and there even a zero counts as a change.
        if (i - 1 < mutated.size()) mutated[i - 1] ^= data[i];
        else mutated.push_back(data[i]);  // a longer message
    }
    // Comparing with the original covers inputs whose XOR bytes are all zero: the bundle is then
    // still valid and must be accepted.
    if (VerifyBundle(mutated) != (mutated == original ? 1 : 0)) std::abort();
    return 0;
}
