/*
 * Checks SHA-512 and Ed25519 verification against known vectors, then against inputs a strict
 * verifier has to turn down. Hex literals become byte vectors, and Verify hands them on as a
 * 64-byte signature (R, then S), a message and a 32-byte key, with 1 for accepted and 0 for
 * refused. The negative tests mostly alter copies of table entries that the positive test expects
 * to pass, so a refusal can be put down to the alteration. The hash and big integer code also help
 * to build a signature that satisfies the group equation yet must be refused.
 */
#include "io/crypto/ed25519.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/crypto/big_integer.h"
#include "io/crypto/sha512.h"

using namespace veltrane;

namespace {

// Two digits make one byte, so "af82" gives {0xaf, 0x82}. An odd last digit is dropped, and
// std::stoi throws where a pair starts with no hex digit.
std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    // Written as i + 1 < size() because size() - 1 would wrap around for empty text.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

struct SignatureVector {
    const char* name;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032, section 7.1.
const SignatureVector kSignatureVectors[] = {
    {"test1", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46b"
     "d25bf5f0595bbe24655141438e7a100b"},
    {"test2", "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c"
     "387b2eaeb4302aeeb00d291612bb0c00"},
    {"test3", "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc659"
     "4a7c15e9716ed28dc027beceea1ec40a"},
    {"sha_abc", "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
     "454d4423643ce80e2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e030"
     "3dca179c138ac17ad9bef1177331a704"},
};

// The verifier takes no length for the signature or the key, so sig must hold 64 bytes and key 32.
// An empty message is passed explicitly as null with length 0, since data() of an empty vector may
// or may not be null.
int Verify(const std::vector<uint8_t>& sig, const std::vector<uint8_t>& msg, const std::vector<uint8_t>& key) {
    return Ed25519Verifier(sig.data(), msg.empty() ? nullptr : msg.data(), msg.size(), key.data());
}

// Little-endian 256-bit addition, used to build S + L.
std::vector<uint8_t> AddLE(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    unsigned carry = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The sum is at most 1 + 255 + 255 = 511, so the carry left after the shift is 0 or 1. For
        // 0xff + 0x01 the byte becomes 0x00 and 1 moves on.
        carry += a[i] + b[i];
        a[i] = static_cast<uint8_t>(carry);
        carry >>= 8;
    }
    // A carry out of the last byte is lost, so the sum is taken modulo 256 to the length of a; b
    // must be at least as long as a.
    return a;
}

// L is the order of the base point, stored lowest byte first: the final 0x10 has weight 2^248 and
// gives the leading term 2^252.
const std::vector<uint8_t> kOrderL = Hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");

}  // namespace

TEST(Sha512, KnownDigestsInOneCallAndInPieces) {
    uint8_t digest[64];
    ASSERT_EQ(Sha512(nullptr, 0, digest), 1);  // missing data
    const uint8_t abc[] = {'a', 'b', 'c'};
    ASSERT_EQ(Sha512(abc, 3, digest), 0);
    // The message of the fourth vector is itself the SHA-512 digest of "abc", so the table
    // supplies the expected value. Reordering the table breaks this index.
    EXPECT_EQ(std::vector<uint8_t>(digest, digest + 64), Hex(kSignatureVectors[3].message));

    std::vector<uint8_t> data(1000);
    // The pattern repeats every 251 bytes, out of step with the 128-byte blocks, so a block that
    // is skipped, repeated or swapped changes the digest. The 1000 bytes make 7 full blocks and a
    // tail of 104.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 % 251);
    const auto expected = Hex(
        "7e658e1b50b8375e8ffe4c26591de6ea5c387436a5169172ea07649fc85e7bc989471fad8307cb20b5bf2785bbfad2ef"
        "47945e5558c3be23aa8a08d7bae3e7d0");
    // Piece sizes that cross the 128-byte block and the 112-byte padding boundary in every way.
    for (size_t piece : {1u, 17u, 111u, 112u, 127u, 128u, 129u, 1000u}) {
        Sha512Context context;
        ASSERT_EQ(Sha512Init(&context), 0);
        // The last piece is cut to what is left: pieces of 17 bytes cover 986 bytes in 58 calls,
        // and the last call adds 14.
        for (size_t at = 0; at < data.size(); at += piece)
            ASSERT_EQ(Sha512Update(&context, data.data() + at, std::min(piece, data.size() - at)), 0);
        ASSERT_EQ(Sha512Final(&context, digest), 0);
        EXPECT_EQ(std::vector<uint8_t>(digest, digest + 64), expected) << "piece " << piece;
    }
}

TEST(Sha512, RefusesMissingContextAndCorruptCount) {
    uint8_t digest[64];
    const uint8_t byte = 0;
    EXPECT_EQ(Sha512Init(nullptr), 1);
    EXPECT_EQ(Sha512Update(nullptr, &byte, 1), 1);
    EXPECT_EQ(Sha512Final(nullptr, digest), 1);
    Sha512Context context;
    Sha512Init(&context);
    EXPECT_EQ(Sha512Update(&context, nullptr, 1), 1);
    // A block has 128 bytes, so an unfinished one holds at most 127. Both Update and Final must
    // report the impossible count with 1.
    context.buffered = 128;
    EXPECT_EQ(Sha512Update(&context, &byte, 1), 1);
    EXPECT_EQ(Sha512Final(&context, digest), 1);
}

// The messages have 0, 1, 2 and 64 bytes. Verification hashes R, key and message together, so the
// last vector hashes 64 + 64 = 128 bytes, exactly one block, and the padding needs a second one.
TEST(Ed25519, RfcVectorsVerify) {
    for (const SignatureVector& v : kSignatureVectors)
        EXPECT_EQ(Verify(Hex(v.signature), Hex(v.message), Hex(v.publicKey)), 1) << v.name;
}

TEST(Ed25519, AnyChangedByteIsRefused) {
    for (const SignatureVector& v : kSignatureVectors) {
        const auto sig = Hex(v.signature), msg = Hex(v.message), key = Hex(v.publicKey);
        for (size_t i = 0; i < sig.size(); ++i) {
            // The lowest and the highest bit are tried in turn. In byte 31 the highest bit is the
            // sign of R's x coordinate, and in byte 63 it lifts S far above L.
            for (uint8_t flip : {0x01, 0x80}) {
                auto bad = sig;
                bad[i] ^= flip;
                EXPECT_EQ(Verify(bad, msg, key), 0) << v.name << " signature byte " << i;
            }
        }
        for (size_t i = 0; i < key.size(); ++i) {
            auto bad = key;
            bad[i] ^= 0x01;
            EXPECT_EQ(Verify(sig, msg, bad), 0) << v.name << " key byte " << i;
        }
        for (size_t i = 0; i < msg.size(); ++i) {
            auto bad = msg;
            bad[i] ^= 0x01;
            EXPECT_EQ(Verify(sig, bad, key), 0) << v.name << " message byte " << i;
        }
        auto longer = msg;
        // The first vector has an empty message, so the loop above does nothing for it; the added
        // byte still tests its message.
        longer.push_back(0);
        EXPECT_EQ(Verify(sig, longer, key), 0) << v.name << " extra byte";
    }
}

// Multiples of the base point repeat with period L, so a signature has one accepted form only if S
// is required to be below L.
TEST(Ed25519, MalleableScalarsAreRefused) {
    for (const SignatureVector& v : kSignatureVectors) {
        const auto sig = Hex(v.signature), msg = Hex(v.message), key = Hex(v.publicKey);
        // S + L satisfies the group equation just as S does and stays below 2^253 for these S.
        auto plusL = sig;
        // S occupies bytes 32 to 63. R stays as it was, and since the hash covers R, key and
        // message but not S, the equation is otherwise unchanged.
        const auto s = AddLE(std::vector<uint8_t>(sig.begin() + 32, sig.end()), kOrderL);
        std::copy(s.begin(), s.end(), plusL.begin() + 32);
        // With the top three bits clear, a mere test of those bits would let S + L through; only a
        // comparison with L refuses it. In the first vector the last byte goes from 0x0b to 0x1b.
        ASSERT_EQ(plusL[63] & 0xE0, 0) << v.name;
        EXPECT_EQ(Verify(plusL, msg, key), 0) << v.name << " S + L";
        // Byte 63 is the top byte of S, so these masks set bits 253, 254 and 255.
        for (uint8_t high : {0x20, 0x40, 0x80}) {
            auto bad = sig;
            bad[63] |= high;
            EXPECT_EQ(Verify(bad, msg, key), 0) << v.name << " high bit " << int(high);
        }
    }
    auto sig = Hex(kSignatureVectors[0].signature);
    std::copy(kOrderL.begin(), kOrderL.end(), sig.begin() + 32);  // S = L exactly
    EXPECT_EQ(Verify(sig, {}, Hex(kSignatureVectors[0].publicKey)), 0);
}

TEST(Ed25519, NonCanonicalPointsAreRefused) {
    const auto identity = Hex("0100000000000000000000000000000000000000000000000000000000000000");
    // An encoding is y in little-endian order with the sign of x in the top bit. With p = 2^255 -
    // 19, y = 1 + p still fits in 255 bits and names the same point as y = 1.
    const auto identityPlusP = Hex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    // At y = 1 the x coordinate is 0, which has no negative, so a set sign bit is a second
    // spelling of the identity.
    const auto negativeZeroX = Hex("0100000000000000000000000000000000000000000000000000000000000080");
    const auto threePlusP = Hex(
        "f0ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");  // y = 3 is on the curve
    const auto notOnCurve = Hex("0200000000000000000000000000000000000000000000000000000000000000");  // y = 2
    const std::vector<uint8_t> zeroS(32, 0);
    auto signature = [&](const std::vector<uint8_t>& r) {
        auto sig = r;
        sig.insert(sig.end(), zeroS.begin(), zeroS.end());
        return sig;
    };
    const std::vector<uint8_t> msg = {'x'};
    // With A and R the identity and S = 0 the group equation holds; besides the small-order check
    // the encoding checks refuse these.
    EXPECT_EQ(Verify(signature(identity), msg, identityPlusP), 0);
    // Each odd spelling is tried both as key and as R, because both points have to be checked.
    EXPECT_EQ(Verify(signature(identityPlusP), msg, identity), 0);
    EXPECT_EQ(Verify(signature(identity), msg, negativeZeroX), 0);
    EXPECT_EQ(Verify(signature(negativeZeroX), msg, identity), 0);

    const auto v = kSignatureVectors[1];
    EXPECT_EQ(Verify(Hex(v.signature), Hex(v.message), threePlusP), 0);
    EXPECT_EQ(Verify(Hex(v.signature), Hex(v.message), notOnCurve), 0);
    EXPECT_EQ(Verify(signature(identity), msg, notOnCurve), 0);
}

// The eight points whose order divides 8, in their canonical encodings.
const char* const kSmallOrderPoints[] = {
    "0100000000000000000000000000000000000000000000000000000000000000",  // the identity
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // order 2
    "0000000000000000000000000000000000000000000000000000000000000000",  // order 4
    "0000000000000000000000000000000000000000000000000000000000000080",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",  // order 8
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
};

TEST(Ed25519, SmallOrderKeysVerifyNothing) {
    // Under a key A of small order [h]A is one of at most eight points whatever the message, so
    // with S = 0 and R = -[h]A the equation holds; under the identity R = identity fits every
    // message. Every (key, R, message) below must still be refused.
    const std::vector<uint8_t> zeroS(32, 0);
    for (const char* key : kSmallOrderPoints) {
        for (const char* r : kSmallOrderPoints) {
            auto sig = Hex(r);
            sig.insert(sig.end(), zeroS.begin(), zeroS.end());
            // For each key and message, -[h]A is itself one of the eight points, so one R in the
            // table fits. Of the 8 * 8 * 16 = 1024 cases, 128 would pass on the equation alone.
            for (int m = 0; m < 16; ++m) {
                const std::vector<uint8_t> msg = {static_cast<uint8_t>(m)};
                EXPECT_EQ(Verify(sig, msg, Hex(key)), 0) << "key " << key << " R " << r << " message " << m;
            }
        }
    }
}

TEST(Ed25519, SmallOrderRIsRefused) {
    // The key is the base point B (secret scalar 1). With R the identity and S = h mod L the
    // equation [S]B = R + [h]B holds for any message, yet such an R is refused.
    const auto key = Hex("5866666666666666666666666666666666666666666666666666666666666666");
    const auto identity = Hex(kSmallOrderPoints[0]);
    for (const std::string text : {"", "update", "another message"}) {
        const std::vector<uint8_t> msg(text.begin(), text.end());
        Sha512Context context;
        uint8_t digest[64];
        // This rebuilds the verifier's h, which is the hash of R, key and message in exactly this
        // order; another order would give an S that does not fit.
        Sha512Init(&context);
        Sha512Update(&context, identity.data(), 32);
        Sha512Update(&context, key.data(), 32);
        Sha512Update(&context, msg.data(), msg.size());
        Sha512Final(&context, digest);
        // The sizes count 32-bit words: 16 hold the 64-byte digest and 8 hold L. The raw copies
        // rely on words stored lowest first on a little-endian machine.
        YBigInteger h(16), order(8), quotient, remainder;
        std::memcpy(h.Words(), digest, 64);
        std::memcpy(order.Words(), kOrderL.data(), 32);
        YBigInteger::DivMod(quotient, h, order, remainder);
        auto sig = identity;
        sig.resize(64);
        // A signer computes S = r + h * a. Here r = 0 and a = 1, which leaves S = h mod L, and as
        // this is below L the range check cannot be what refuses it.
        std::memcpy(sig.data() + 32, remainder.Words(), 32);
        EXPECT_EQ(Verify(sig, msg, key), 0) << text;
    }
}

TEST(Ed25519, NullArgumentsGiveZero) {
    const auto sig = Hex(kSignatureVectors[0].signature), key = Hex(kSignatureVectors[0].publicKey);
    EXPECT_EQ(Ed25519Verifier(nullptr, nullptr, 0, key.data()), 0);
    EXPECT_EQ(Ed25519Verifier(sig.data(), nullptr, 0, nullptr), 0);
    // A null message is acceptable only with length 0, as Verify passes it for the first vector;
    // with length 5 it is an error.
    EXPECT_EQ(Ed25519Verifier(sig.data(), nullptr, 5, key.data()), 0);
    const uint8_t empty = 0;
    EXPECT_EQ(Ed25519Verifier(sig.data(), &empty, 0, key.data()), 1);  // a pointer with length 0 is the empty message
}
