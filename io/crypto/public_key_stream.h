#pragma once
// The public-key stream: RSA on YBigInteger. Each plaintext block of half the modulus size is
// raised to the encryption exponent modulo the modulus; the last block is filled with zero bytes
// (which a reader receives as data) and there is no other padding. Keys are raw words.
// One thread at a time.

#include <cstdint>

#include "io/crypto/big_integer.h"
#include "io/crypto/block_cipher_stream.h"

namespace veltrane::inline io {

class YPublicKeyStream : public YCryptoStream {
public:
    /// Key lengths above this would exceed the fixed scratch space of the modular arithmetic.
    static constexpr int32_t kMaxKeyBits = 6400;

    /// The inner stream is borrowed. With keyBits 0 the stream has no block sizes and refuses to
    /// read or write until SetKeyLength; otherwise as SetKeyLength(keyBits).
    YPublicKeyStream(YStream* inner, int32_t keyBits);

    void EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) override;
    void DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) override;

    /// Rounds up to whole 64-bit units w: cipher blocks of 8w bytes, plaintext blocks of 4w
    /// bytes, numbers of 2w words (low words kept). A key length that is not positive or above
    /// kMaxKeyBits throws YException (code 2). The key must be generated or loaded again.
    void SetKeyLength(int32_t keyBits) override;
    /// A key pair from two random primes of w words (system random source); exponent 65537, or
    /// a random prime when `randomExponent`. Throws "Buffering stream has not been initialized."
    /// before SetKeyLength.
    void GenerateKey(bool randomExponent) override;
    /// The modulus, then the decryption (private) or encryption exponent: 2w little-endian words
    /// each, 16w bytes, no header.
    void SaveKey(YStream& stream, bool privatePart) override;
    /// Reads what SaveKey wrote for the same key length; a shorter stream throws "Could not read
    /// the required data from stream." and keeps the old key.
    void LoadKey(YStream& stream, bool privatePart) override;

    int32_t ModulusSize() const noexcept { return modulusSize_; }
    const YBigInteger& Modulus() const noexcept { return modulus_; }
    const YBigInteger& EncryptionExponent() const noexcept { return encryptionExponent_; }
    const YBigInteger& DecryptionExponent() const noexcept { return decryptionExponent_; }

private:
    int32_t Units() const noexcept { return modulusSize_ / 8; }

    int32_t modulusSize_ = 0;
    YBigInteger encryptionExponent_;
    YBigInteger decryptionExponent_;
    YBigInteger modulus_;
    YBigInteger blockInput_;
    YBigInteger blockOutput_;
};

}  // namespace veltrane::inline io
