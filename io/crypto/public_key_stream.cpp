/*
 * Enciphers and deciphers fixed-size blocks by modular exponentiation and makes, saves and loads
 * the numbers this needs. SetKeyLength comes first: it fixes the block sizes and the word count
 * from which the other methods size their loops and buffers. GenerateKey or LoadKey then fills the
 * modulus and the exponents, and the block methods turn bytes into little-endian words, raise them
 * to a power and turn the result back. Both directions share two scratch numbers, so one object
 * handles one block at a time.
 */
#include "io/crypto/public_key_stream.h"

#include <cstring>
#include <vector>

#include "core/base/exception.h"

namespace veltrane::inline io {

namespace {

void WordsFromBytes(YBigInteger& n, int32_t count, const uint8_t* bytes) {
    n.Resize(count);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* b = bytes + 4 * i;
        n.Words()[i] = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    }
}

// A number with fewer than count words is filled up with zero words, so the output has 4 * count
// bytes whatever its size; words from count upwards are dropped.
void WordsToBytes(const YBigInteger& n, int32_t count, uint8_t* bytes) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t w = i < n.Count() ? n.Words()[i] : 0;
        for (int b = 0; b < 4; ++b, w >>= 8) bytes[4 * i + b] = static_cast<uint8_t>(w);
    }
}

// The borrow moves on only past words that were zero: {0, 1} becomes {0xFFFFFFFF, 0}. A number
// that is zero wraps to all ones.
void SubtractOne(YBigInteger& n) {
    for (int32_t i = 0; i < n.Count(); ++i)
        if (n.Words()[i]-- != 0) break;
}

}  // namespace

YPublicKeyStream::YPublicKeyStream(YStream* inner, int32_t keyBits) : YCryptoStream(inner) {
    if (keyBits != 0) SetKeyLength(keyBits);
}

void YPublicKeyStream::SetKeyLength(int32_t keyBits) {
    if (keyBits <= 0 || keyBits > kMaxKeyBits) throw YException("Invalid key length.", YException::kInvalidArgument);
    // 1000 bits give w = 16: a modulus of 128 bytes, plaintext blocks of 64 and cipher blocks of
    // 128.
    const int32_t w = (keyBits + 63) / 64;
    modulusSize_ = 8 * w;
    SetBlockSizes(4 * w, 8 * w, std::make_unique<YPlainBlockMode>());
    encryptionExponent_.Resize(2 * w);
    decryptionExponent_.Resize(2 * w);
    modulus_.Resize(2 * w);
}

void YPublicKeyStream::EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) {
    const int32_t w = Units();
    WordsFromBytes(blockInput_, w, plainBlock);
    blockOutput_.ModPow(blockInput_, encryptionExponent_, modulus_);
    WordsToBytes(blockOutput_, 2 * w, cipherBlock);
}

void YPublicKeyStream::DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) {
    const int32_t w = Units();
    WordsFromBytes(blockInput_, 2 * w, cipherBlock);
    blockOutput_.ModPow(blockInput_, decryptionExponent_, modulus_);
    WordsToBytes(blockOutput_, w, plainBlock);
}

void YPublicKeyStream::GenerateKey(bool randomExponent) {
    const int32_t w = Units();
    if (w <= 0) ThrowStreamNotInitialised();
    for (;;) {
        YBigInteger p(w), q(w);
        p.RandomPrime(50);
        do q.RandomPrime(50);
        while (q == p);
        YBigInteger modulus, phi;
        modulus.Multiply(p, q);
        // From here p and q hold p - 1 and q - 1, so the modulus has to be computed before this
        // and phi after it.
        SubtractOne(p);
        SubtractOne(q);
        phi.Multiply(p, q);
        YBigInteger e(2 * w), d(2 * w);
        if (randomExponent) e.RandomPrime(2 * w + 50);
        else e.Assign(65537);
        d.ModInverse(e, phi);
        // e * d = 1 (mod phi) fails when e and phi share a factor: draw again.
        YBigInteger product, quotient, remainder;
        product.Multiply(e, d);
        // Taking one from a zero product would wrap, so it is rejected before the division test.
        if (product.IsZero()) continue;
        SubtractOne(product);
        YBigInteger::DivMod(quotient, product, phi, remainder);
        if (!remainder.IsZero()) continue;
        modulus.Resize(2 * w);
        e.Resize(2 * w);
        d.Resize(2 * w);
        modulus_ = modulus;
        encryptionExponent_ = e;
        decryptionExponent_ = d;
        return;
    }
}

void YPublicKeyStream::SaveKey(YStream& stream, bool privatePart) {
    const int32_t words = 2 * Units();
    std::vector<uint8_t> bytes(8 * static_cast<size_t>(words));
    WordsToBytes(modulus_, words, bytes.data());
    WordsToBytes(privatePart ? decryptionExponent_ : encryptionExponent_, words, bytes.data() + 4 * words);
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void YPublicKeyStream::LoadKey(YStream& stream, bool privatePart) {
    const int32_t words = 2 * Units();
    if (words <= 0) ThrowStreamNotInitialised();
    std::vector<uint8_t> bytes(8 * static_cast<size_t>(words));
    int64_t have = 0;
    // One Read may deliver fewer bytes than asked for, so the loop collects both numbers before a
    // member changes.
    while (have < static_cast<int64_t>(bytes.size())) {
        const int64_t got = stream.Read(bytes.data() + have, static_cast<int64_t>(bytes.size()) - have);
        if (got <= 0) YStream::ThrowIncompleteRead();
        have += got;
    }
    WordsFromBytes(modulus_, words, bytes.data());
    // The other exponent keeps its former value; a stream that is to work in both directions needs
    // both parts of the same pair.
    WordsFromBytes(privatePart ? decryptionExponent_ : encryptionExponent_, words, bytes.data() + 4 * words);
}

}  // namespace veltrane::inline io
