/*
 * Tests the public key stream by generating keys, saving them to memory streams, loading them into
 * separate encoder and decoder streams and comparing what comes back. Encryption writes plaintext
 * and must call Finish before the ciphertext is complete; decryption reads from the same memory
 * stream after it has been rewound. Plaintext blocks are half as long as cipher blocks, and the
 * last one is filled with zeros, so the decoded length is a multiple of the block size. Further
 * tests cover key lengths, calls before a key length is set and a truncated key.
 */
#include "io/crypto/public_key_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using Bytes = std::vector<uint8_t>;
using veltrane::test::ExpectYException;

// The factor 53 is odd, so the bytes (1, 54, 107 and so on) run through 256 different values
// before repeating, and misplaced blocks show up.
Bytes PlainPattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 53 + 1);
    return b;
}

Bytes StreamBytes(YMemoryStream& m) { return Bytes(m.Data(), m.Data() + m.GetSize()); }

// The stream out must be the one keyed writes to, and empty beforehand, since its whole content is
// returned. Finish pushes out a last block that is only partly filled.
Bytes EncryptThrough(YPublicKeyStream& keyed, YMemoryStream& out, const Bytes& plain) {
    keyed.Write(plain.data(), static_cast<int64_t>(plain.size()));
    keyed.Finish();
    return StreamBytes(out);
}

Bytes DecryptAll(YPublicKeyStream& keyed) {
    Bytes back;
    // 100 is no multiple of the 8- or 64-byte plaintext blocks used here, so reads also end in the
    // middle of a block.
    uint8_t buffer[100];
    for (int64_t got; (got = keyed.Read(buffer, sizeof buffer)) > 0;) back.insert(back.end(), buffer, buffer + got);
    return back;
}

}  // namespace

TEST(PublicKeyStream, SizesFollowTheKeyLength) {
    struct Case {
        // The modulus is rounded up to a multiple of 8 bytes: 1000 bits are 125 bytes and become
        // 128, and 65 bits become 16 bytes. A saved public key takes twice that size.
        int32_t bits, modulus;
    } cases[] = {{1024, 128}, {1000, 128}, {64, 8}, {65, 16}, {6400, 800}};
    for (const Case& c : cases) {
        YMemoryStream sink;
        YPublicKeyStream stream(&sink, c.bits);
        EXPECT_EQ(stream.ModulusSize(), c.modulus) << c.bits;
        EXPECT_EQ(stream.CipherBlockSize(), c.modulus);
        EXPECT_EQ(stream.PlainBlockSize(), c.modulus / 2);
        EXPECT_EQ(stream.Modulus().Count(), c.modulus / 4);
        YMemoryStream key;
        stream.SaveKey(key, false);
        EXPECT_EQ(key.GetSize(), 2 * c.modulus);
    }
}

TEST(PublicKeyStream, UndefinedKeyLengthsAreRefused) {
    YMemoryStream sink;
    // 6401 lies just above 6400, the longest length used in the size test.
    for (int32_t bits : {-64, 6401, 1 << 30}) EXPECT_THROW(YPublicKeyStream(&sink, bits), YException) << bits;
    // The constructor accepts 0 and leaves the stream without a buffer, so Write and GenerateKey
    // fail later; SetKeyLength refuses 0 at once.
    YPublicKeyStream stream(&sink, 0);
    EXPECT_THROW(stream.SetKeyLength(0), YException);
    ExpectYException([&] { stream.Write("x", 1); }, "Buffering stream has not been initialized.", 258);
    ExpectYException([&] { stream.GenerateKey(false); }, "Buffering stream has not been initialized.", 258);
    ExpectYException([&] { stream.SetKeyInTextForm("x"); },
                     "Service \"set crypto-stream key in text form\" is not implemented.", 1);
}

// Keys travel the way a program uses them: the private half into a decoder, the public half into
// an encoder, each through its saved form.
TEST(PublicKeyStream, RoundTripThroughSavedKeys) {
    YMemoryStream sink;
    YPublicKeyStream generator(&sink, 1024);
    generator.GenerateKey(false);
    YBigInteger e65537(1);
    e65537.Assign(65537);
    EXPECT_TRUE(generator.EncryptionExponent() == e65537);
    EXPECT_NE(generator.Modulus().Words()[31] & 0x80000000u, 0u);  // primes with their top bits set fill the modulus

    YMemoryStream publicKey, privateKey;
    generator.SaveKey(publicKey, false);
    generator.SaveKey(privateKey, true);
    EXPECT_EQ(publicKey.GetSize(), 256);
    // Saving leaves both streams at their ends; without the rewind LoadKey would find no data.
    publicKey.Seek(0, 0);
    privateKey.Seek(0, 0);

    YMemoryStream cipherText;
    YPublicKeyStream encoder(&cipherText, 1024);
    encoder.LoadKey(publicKey, false);
    const Bytes plain = PlainPattern(100);
    const Bytes encrypted = EncryptThrough(encoder, cipherText, plain);
    ASSERT_EQ(encrypted.size(), 256u);  // two blocks of 128 bytes

    cipherText.Seek(0, 0);
    YPublicKeyStream decoder(&cipherText, 1024);
    decoder.LoadKey(privateKey, true);
    Bytes expected = plain;
    expected.resize(128, 0);  // the zero filling of the last block comes back as data
    EXPECT_EQ(DecryptAll(decoder), expected);
}

TEST(PublicKeyStream, RoundTripsWithEveryTailLengthAndRandomExponent) {
    YMemoryStream sink;
    YPublicKeyStream keys(&sink, 128);  // 8-byte plaintext blocks
    keys.GenerateKey(true);
    YMemoryStream privateKey, publicKey;
    keys.SaveKey(privateKey, true);
    keys.SaveKey(publicKey, false);
    for (size_t length = 0; length <= 23; ++length) {
        publicKey.Seek(0, 0);
        privateKey.Seek(0, 0);
        YMemoryStream cipherText;
        YPublicKeyStream encoder(&cipherText, 128);
        encoder.LoadKey(publicKey, false);
        const Bytes plain = PlainPattern(length);
        // Each started 8-byte block gives 16 bytes of ciphertext: 9 bytes make (9 + 7) / 8 = 2
        // blocks, hence 32 bytes, and an empty text gives none.
        EXPECT_EQ(EncryptThrough(encoder, cipherText, plain).size(), (length + 7) / 8 * 16);
        cipherText.Seek(0, 0);
        YPublicKeyStream decoder(&cipherText, 128);
        decoder.LoadKey(privateKey, true);
        Bytes expected = plain;
        expected.resize((length + 7) / 8 * 8, 0);
        EXPECT_EQ(DecryptAll(decoder), expected) << length;
    }
}

TEST(PublicKeyStream, ShortKeyIsRefused) {
    YMemoryStream sink;
    YPublicKeyStream keys(&sink, 1024);
    keys.GenerateKey(false);
    YMemoryStream saved;
    keys.SaveKey(saved, false);
    YMemoryStream shortKey;
    // Leaves out the last 4 bytes, a single word of the key.
    shortKey.Write(saved.Data(), saved.GetSize() - 4);
    shortKey.Seek(0, 0);
    YPublicKeyStream other(&sink, 1024);
    ExpectYException([&] { other.LoadKey(shortKey, false); }, "Could not read the required data from stream.", 256);
    // The failed load must not leave part of a key behind, so the modulus is still zero.
    EXPECT_TRUE(other.Modulus().IsZero());
}
