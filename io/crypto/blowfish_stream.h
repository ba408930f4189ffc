#pragma once
// The symmetric cipher stream: Blowfish on 8-byte blocks in the chained mode with a zero initial
// vector, so the cipher text is exactly as long as the plaintext. The stored format hides data
// from a casual look; it carries no check value and protects nothing against a determined reader.

#include <cstdint>

#include "core/base/ystring.h"
#include "io/crypto/blowfish_cipher.h"
#include "io/crypto/block_cipher_stream.h"

namespace veltrane::inline io {

class YBlowfishStream : public YCryptoStream {
public:
    /// The inner stream is borrowed. No key is set: one of SetKeyText, GenerateKey or LoadKey
    /// must run before the first block, else reading and writing throw "Buffering stream has not
    /// been initialized." (code 258).
    explicit YBlowfishStream(YStream* inner);

    void EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) override;
    void DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) override;

    /// 56 random key bytes from the operating system; the option is ignored. Throws YException
    /// when the random source fails.
    void GenerateKey(bool option) override;
    /// Writes the 56 key bytes; the flag is ignored.
    void SaveKey(YStream& stream, bool privatePart) override;
    /// Reads 56 key bytes; a shorter stream throws "Could not read the required data from
    /// stream." and keeps the old key.
    void LoadKey(YStream& stream, bool privatePart) override;
    /// Key byte i is the low 8 bits of character i; characters from the 57th on are ignored and
    /// missing ones are zero bytes. The chain registers are not reset by a new key.
    virtual void SetKeyText(const YString& text);
    /// The key bytes of a key text as SetKeyText takes them.
    static void KeyFromText(const YString& text, uint8_t key[YBlowfishCipher::kKeyBytes]);
    /// Takes the key of a cipher keyed already: its tables are copied, the key schedule does
    /// not run again. The chain registers are not reset.
    void SetKeyedCipher(const YBlowfishCipher& keyed);

private:
    void SetKey(const uint8_t key[YBlowfishCipher::kKeyBytes]);

    YBlowfishCipher cipher_;
    bool keyed_ = false;
};

}  // namespace veltrane::inline io
