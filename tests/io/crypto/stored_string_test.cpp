#include "io/crypto/stored_string.h"

#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "io/crypto/blowfish_cipher.h"
#include "io/streams/stream.h"

using namespace veltrane;

TEST(StoredString, EmptyStaysEmpty) {
    EXPECT_TRUE(StoredStringEncode("", "key").IsEmpty());
    EXPECT_TRUE(StoredStringDecode("", "key").IsEmpty());
}

// Six UTF-8 bytes and CR LF fill exactly one block, so the stored form is the base64 of that
// block enciphered once: 12 characters.
TEST(StoredString, SixBytesFillOneBlock) {
    uint8_t key[YBlowfishCipher::kKeyBytes] = {'k', 'e', 'y'};
    YBlowfishCipher cipher;
    cipher.SetKey(key);
    uint8_t block[8] = {'s', 'e', 'c', 'r', 'e', 't', 13, 10};
    cipher.EncryptBlock(block);
    char16_t expected[12];
    ASSERT_EQ(Base64Encode(block, 8, expected), 12);

    const YString stored = StoredStringEncode("secret", "key");
    EXPECT_EQ(stored, YString(expected, 12));
    EXPECT_EQ(StoredStringEncode("secret", "key"), stored);  // deterministic
    EXPECT_EQ(StoredStringDecode(stored, "key"), YString("secret"));
}

TEST(StoredString, RoundTrips) {
    struct Case {
        YString text, back;
        int32_t storedLength;
    } cases[] = {
        {"a", "a", 4},                     // 3 bytes
        {"password12", "password12", 16},  // 12 bytes: a full block and a tail
        {YString(u"Gr\u00FC\u00DFe \u20AC", 7), YString(u"Gr\u00FC\u00DFe \u20AC", 7), 20},  // 11 UTF-8 bytes
        {"first\nsecond", "first", 20},  // only the first line comes back
        {"a\rb", "ab", 8},               // carriage returns are lost
    };
    for (const Case& c : cases) {
        const YString stored = StoredStringEncode(c.text, "the key");
        EXPECT_EQ(stored.Length(), c.storedLength);
        EXPECT_EQ(StoredStringDecode(stored, "the key"), c.back);
    }
}

TEST(StoredString, WrongKeyGivesOtherTextWithoutError) {
    const YString stored = StoredStringEncode("a longer secret text", "right");
    YString decoded;
    EXPECT_NO_THROW(decoded = StoredStringDecode(stored, "wrong"));
    EXPECT_FALSE(decoded == YString("a longer secret text"));
}

TEST(StoredString, NoBytesIsAnError) {
    try {
        StoredStringDecode("====", "key");
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Could not load a line from stream."));
        EXPECT_EQ(e.Code(), 256);
    }
}
