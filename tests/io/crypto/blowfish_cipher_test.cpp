#include "io/crypto/blowfish_cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace veltrane;

// The published vectors, with the bytes of each 32-bit half reversed because the halves are read
// little-endian. A 56-byte key of one repeated byte equals the published 8-byte key of that byte.
TEST(BlowfishCipher, PublishedVectorsInLittleEndianHalves) {
    struct Case {
        uint8_t keyByte, plainByte;
        std::array<uint8_t, 8> cipher;
    } cases[] = {
        {0x00, 0x00, {0x45, 0x97, 0xF9, 0x4E, 0x78, 0xDD, 0x98, 0x61}},  // 4EF99745 6198DD78
        {0xFF, 0xFF, {0xD5, 0x6F, 0x86, 0x51, 0x8A, 0xCB, 0x5E, 0xB8}},  // 51866FD5 B85ECB8A
    };
    for (const Case& c : cases) {
        uint8_t key[YBlowfishCipher::kKeyBytes];
        std::memset(key, c.keyByte, sizeof key);
        YBlowfishCipher cipher;
        cipher.SetKey(key);
        std::array<uint8_t, 8> block;
        block.fill(c.plainByte);
        cipher.EncryptBlock(block.data());
        EXPECT_EQ(block, c.cipher);
        cipher.DecryptBlock(block.data());
        EXPECT_EQ(block, (std::array<uint8_t, 8>{c.plainByte, c.plainByte, c.plainByte, c.plainByte, c.plainByte,
                                                 c.plainByte, c.plainByte, c.plainByte}));
    }
}

TEST(BlowfishCipher, NewKeyRebuildsTablesFromTheConstants) {
    uint8_t zero[YBlowfishCipher::kKeyBytes] = {}, other[YBlowfishCipher::kKeyBytes];
    std::memset(other, 0x5A, sizeof other);
    YBlowfishCipher reused, fresh;
    reused.SetKey(other);
    reused.SetKey(zero);
    fresh.SetKey(zero);
    uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    reused.EncryptBlock(a);
    fresh.EncryptBlock(b);
    EXPECT_EQ(0, std::memcmp(a, b, 8));
}
