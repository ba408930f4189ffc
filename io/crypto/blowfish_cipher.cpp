/*
 * Enciphers and deciphers single 8-byte blocks in place with the Blowfish rounds. SetKey must run
 * first, because it builds the tables that both directions read. Decryption is the same walk with
 * p_ taken from its end to its start.
 */
#include "io/crypto/blowfish_cipher.h"

#include <cstring>
#include <utility>

namespace veltrane::inline io {

namespace {

#include "io/crypto/blowfish_constants.inc"

inline uint32_t LoadLE(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void StoreLE(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

}  // namespace

void YBlowfishCipher::Encrypt(uint32_t& left, uint32_t& right) const noexcept {
    uint32_t l = left, r = right;
    // Each pass does two rounds with the halves in exchanged roles, so the only swap is the
    // crossed assignment after the loop.
    for (int i = 0; i < 16; i += 2) {
        l ^= p_[i];
        r ^= Round(l);
        r ^= p_[i + 1];
        l ^= Round(r);
    }
    left = r ^ p_[17];
    right = l ^ p_[16];
}

void YBlowfishCipher::EncryptBlock(uint8_t block[8]) const noexcept {
    uint32_t l = LoadLE(block), r = LoadLE(block + 4);
    Encrypt(l, r);
    StoreLE(block, l);
    StoreLE(block + 4, r);
}

void YBlowfishCipher::DecryptBlock(uint8_t block[8]) const noexcept {
    uint32_t l = LoadLE(block), r = LoadLE(block + 4);
    for (int i = 17; i > 1; i -= 2) {
        l ^= p_[i];
        r ^= Round(l);
        r ^= p_[i - 1];
        l ^= Round(r);
    }
    StoreLE(block, r ^ p_[0]);
    StoreLE(block + 4, l ^ p_[1]);
}

void YBlowfishCipher::SetKey(const uint8_t key[kKeyBytes]) {
    std::memcpy(key_, key, kKeyBytes);
    std::memcpy(p_, kInitialP, sizeof p_);
    std::memcpy(s_, kInitialS, sizeof s_);
    for (int i = 0; i < 18; ++i) {
        // The 56 key bytes make 14 words, so entries 14 to 17 use words 0 to 3 again: i = 14 gives
        // 56 % 56 = 0.
        const uint8_t* k = key_ + (4 * i) % kKeyBytes;
        p_[i] ^= uint32_t{k[0]} << 24 | uint32_t{k[1]} << 16 | uint32_t{k[2]} << 8 | k[3];
    }
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        // Encrypt reads the tables while they are being replaced, so the order of these 9 + 512
        // calls determines the result.
        Encrypt(l, r);
        p_[i] = l;
        p_[i + 1] = r;
    }
    for (auto& box : s_) {
        for (int i = 0; i < 256; i += 2) {
            Encrypt(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

}  // namespace veltrane::inline io
