/*
 * Puts Blowfish under the chained block stream and manages its key. Random, loaded and text keys
 * go through SetKey, while a cipher keyed elsewhere is copied whole; both ways set keyed_. The
 * block methods throw until that has happened.
 */
#include "io/crypto/blowfish_stream.h"

#include <algorithm>
#include <cstring>

#include "core/base/exception.h"
#include "platform/secure_random.h"

namespace veltrane::inline io {

YBlowfishStream::YBlowfishStream(YStream* inner) : YCryptoStream(inner) {
    SetBlockSizes(8, 8, std::make_unique<YChainedBlockMode>());
}

void YBlowfishStream::SetKey(const uint8_t key[YBlowfishCipher::kKeyBytes]) {
    cipher_.SetKey(key);
    keyed_ = true;
}

void YBlowfishStream::EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) {
    if (!keyed_) ThrowStreamNotInitialised();
    // The cipher works in place, so the block is copied to the output and enciphered there.
    std::memcpy(cipherBlock, plainBlock, 8);
    cipher_.EncryptBlock(cipherBlock);
}

void YBlowfishStream::DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) {
    if (!keyed_) ThrowStreamNotInitialised();
    std::memcpy(plainBlock, cipherBlock, 8);
    cipher_.DecryptBlock(plainBlock);
}

void YBlowfishStream::GenerateKey(bool) {
    uint8_t key[YBlowfishCipher::kKeyBytes];
    if (!veltrane::platform::SecureRandomBytes(key, sizeof key))
        throw YException("Could not draw random numbers from the system.", YException::kGeneral);
    SetKey(key);
}

void YBlowfishStream::SaveKey(YStream& stream, bool) { stream.Write(cipher_.Key(), YBlowfishCipher::kKeyBytes); }

void YBlowfishStream::LoadKey(YStream& stream, bool) {
    uint8_t key[YBlowfishCipher::kKeyBytes];
    int64_t have = 0;
    // Read may deliver fewer bytes than asked for, so the loop gathers all 56 in a local buffer;
    // cipher_ is not touched until they are complete.
    while (have < YBlowfishCipher::kKeyBytes) {
        const int64_t got = stream.Read(key + have, YBlowfishCipher::kKeyBytes - have);
        if (got <= 0) YStream::ThrowIncompleteRead();
        have += got;
    }
    SetKey(key);
}

void YBlowfishStream::KeyFromText(const YString& text, uint8_t key[YBlowfishCipher::kKeyBytes]) {
    std::fill(key, key + YBlowfishCipher::kKeyBytes, uint8_t{0});
    const int32_t n = std::min<int32_t>(text.Length(), YBlowfishCipher::kKeyBytes);
    // The text "AB" gives 0x41, 0x42 and 54 zero bytes.
    for (int32_t i = 0; i < n; ++i) key[i] = static_cast<uint8_t>(text.CharAt(i));
}

void YBlowfishStream::SetKeyText(const YString& text) {
    uint8_t key[YBlowfishCipher::kKeyBytes];
    KeyFromText(text, key);
    SetKey(key);
}

void YBlowfishStream::SetKeyedCipher(const YBlowfishCipher& keyed) {
    // The copy includes the key bytes, so a later SaveKey writes the key of the copied cipher.
    cipher_ = keyed;
    keyed_ = true;
}

}  // namespace veltrane::inline io
