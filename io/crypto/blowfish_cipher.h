#pragma once
// The Blowfish block cipher with a fixed 56-byte key: the tables live inside the object, so
// keying allocates nothing. Blocks are 8 bytes whose two 32-bit halves are read little-endian.
// One thread at a time.

#include <cstdint>

namespace veltrane::inline io {

class YBlowfishCipher {
public:
    static constexpr int kKeyBytes = 56;

    /// Restores the initial tables and runs the key schedule with all 56 key bytes (a shorter
    /// key is expected to be padded with zero bytes by the caller).
    void SetKey(const uint8_t key[kKeyBytes]);
    const uint8_t* Key() const noexcept { return key_; }

    void EncryptBlock(uint8_t block[8]) const noexcept;
    void DecryptBlock(uint8_t block[8]) const noexcept;

private:
    uint32_t Round(uint32_t x) const noexcept {
        return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
    }
    void Encrypt(uint32_t& left, uint32_t& right) const noexcept;

    uint8_t key_[kKeyBytes] = {};
    uint32_t p_[18] = {};
    uint32_t s_[4][256] = {};
};

}  // namespace veltrane::inline io
