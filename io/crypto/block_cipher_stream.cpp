/*
 * Cuts a byte stream into blocks and encrypts them on the way to an inner stream, or decrypts them
 * on the way back. A full block passes through the mode's Prepare step, the cipher, then the
 * mode's Finish step; in Finish and Read, a false from Prepare skips the cipher and passes the
 * bytes on as Prepare left them. SetBlockSizes must come first, and Finish after the last Write,
 * or a partial block stays in the buffer. plainPosition_ counts pending bytes in Write but marks
 * the next undelivered byte in Read, so changing direction mid-block would mix the two.
 */
#include "io/crypto/block_cipher_stream.h"

#include <algorithm>
#include <cstring>

#include "core/base/exception.h"

namespace veltrane::inline io {

void ThrowStreamNotInitialised() {
    throw YException("Buffering stream has not been initialized.", YException::kNotInitialized);
}

// ---- plain blocks ----

void YPlainBlockMode::Init(int32_t plainBlockSize, int32_t cipherBlockSize) {
    plainSize_ = plainBlockSize;
    cipherSize_ = cipherBlockSize;
}

// The block must have room for plainSize_ bytes, since a short one is zero-filled in place. The
// original length is not recorded: with 16-byte blocks, 20 bytes written read back as 32.
bool YPlainBlockMode::PrepareEncrypt(uint8_t* block, int32_t& length) {
    if (length < plainSize_) std::memset(block + length, 0, static_cast<size_t>(plainSize_ - length));
    return true;
}

int32_t YPlainBlockMode::FinishEncrypt(uint8_t*) { return cipherSize_; }

bool YPlainBlockMode::PrepareDecrypt(uint8_t*, int32_t&) { return true; }

int32_t YPlainBlockMode::FinishDecrypt(uint8_t*) { return plainSize_; }

// ---- chained blocks ----

void YChainedBlockMode::Init(int32_t plainBlockSize, int32_t cipherBlockSize) {
    plainSize_ = plainBlockSize;
    cipherSize_ = cipherBlockSize;
    // Only bytes present in both block kinds can be chained. Sizes of 117 and 128 give a register
    // of 117, and block bytes past it are left out of the XOR.
    registerLength_ = std::max(0, std::min(plainBlockSize, cipherBlockSize));
    plainRegister_.Resize(registerLength_);
    cipherRegister_.Resize(registerLength_);
    if (registerLength_ > 0) {
        std::memset(plainRegister_.data, 0, static_cast<size_t>(registerLength_));
        std::memset(cipherRegister_.data, 0, static_cast<size_t>(registerLength_));
    }
}

bool YChainedBlockMode::PrepareEncrypt(uint8_t* block, int32_t& length) {
    uint8_t* p = plainRegister_.data;
    const uint8_t* c = cipherRegister_.data;
    if (length < plainSize_) {
        for (int32_t i = 0; i < std::min(length, registerLength_); ++i) block[i] ^= p[i];
        return false;
    }
    for (int32_t i = 0; i < registerLength_; ++i) {
        // The plaintext has to be saved before the next line overwrites it in place.
        p[i] = block[i];
        block[i] ^= c[i];
    }
    return true;
}

int32_t YChainedBlockMode::FinishEncrypt(uint8_t* cipherBlock) {
    if (registerLength_ > 0) std::memcpy(cipherRegister_.data, cipherBlock, static_cast<size_t>(registerLength_));
    return cipherSize_;
}

bool YChainedBlockMode::PrepareDecrypt(uint8_t* block, int32_t& length) {
    uint8_t* p = plainRegister_.data;
    if (length < cipherSize_) {
        for (int32_t i = 0; i < std::min(length, registerLength_); ++i) block[i] ^= p[i];
        return false;
    }
    // The register holds the incoming cipher block until FinishDecrypt.
    if (registerLength_ > 0) std::memcpy(p, block, static_cast<size_t>(registerLength_));
    return true;
}

// On entry p holds the cipher block saved by PrepareDecrypt and c the one before it. Each byte is
// unchained with c, then both registers move on, ending as encryption leaves them: last plaintext
// in p, last ciphertext in c. With c = 0x0F, p = 0xA0 and a decrypted byte 0x3C, the output and p
// become 0x33 and c becomes 0xA0.
int32_t YChainedBlockMode::FinishDecrypt(uint8_t* plainBlock) {
    uint8_t* p = plainRegister_.data;
    uint8_t* c = cipherRegister_.data;
    for (int32_t i = 0; i < registerLength_; ++i) {
        const uint8_t t = plainBlock[i] ^ c[i];
        plainBlock[i] = t;
        c[i] = p[i];
        p[i] = t;
    }
    return plainSize_;
}

// ---- the stream ----

YBlockCipherStream::~YBlockCipherStream() = default;

// Drops buffered bytes and restarts the mode, so pending output needs Finish beforehand. A mode
// that is already set is kept and defaultMode goes unused.
void YBlockCipherStream::SetBlockSizes(int32_t plainBlockSize, int32_t cipherBlockSize,
                                       std::unique_ptr<YBlockMode> defaultMode) {
    plain_.Resize(plainBlockSize);
    cipher_.Resize(cipherBlockSize);
    plainPosition_ = 0;
    tailPosition_ = 0;
    tailLength_ = 0;
    if (!mode_) mode_ = std::move(defaultMode);
    if (mode_) mode_->Init(plainBlockSize, cipherBlockSize);
}

void YBlockCipherStream::CheckInitialised() const {
    if (plain_.size <= 0 || cipher_.size <= 0 || !mode_) ThrowStreamNotInitialised();
}

void YBlockCipherStream::Write(const void* data, int64_t length) {
    CheckInitialised();
    if (length <= 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int32_t blockSize = PlainBlockSize();
    // A block is encrypted as soon as it fills, so fewer than blockSize bytes are pending
    // afterwards. With 16-byte blocks and 10 bytes pending, a write of 20 uses 6 to complete a
    // block and leaves 14.
    while (length >= blockSize - plainPosition_) {
        const int32_t room = blockSize - plainPosition_;
        std::memcpy(plain_.data + plainPosition_, bytes, static_cast<size_t>(room));
        int32_t full = blockSize;
        mode_->PrepareEncrypt(plain_.data, full);
        EncryptBlock(plain_.data, cipher_.data);
        mode_->FinishEncrypt(cipher_.data);
        plainPosition_ = 0;
        inner_->Write(cipher_.data, cipher_.size);
        bytes += room;
        length -= room;
    }
    std::memcpy(plain_.data + plainPosition_, bytes, static_cast<size_t>(length));
    plainPosition_ += static_cast<int32_t>(length);
}

void YBlockCipherStream::Finish() {
    // With nothing pending this does nothing, even on a stream that was never set up. A second
    // Finish is harmless too, as the position is cleared before the output is written.
    if (plainPosition_ == 0) return;
    CheckInitialised();
    int32_t length = plainPosition_;
    plainPosition_ = 0;
    tailPosition_ = 0;
    if (mode_->PrepareEncrypt(plain_.data, length)) {
        EncryptBlock(plain_.data, cipher_.data);
        mode_->FinishEncrypt(cipher_.data);
        inner_->Write(cipher_.data, cipher_.size);
    } else {
        inner_->Write(plain_.data, length);
    }
}

int64_t YBlockCipherStream::Read(void* buffer, int64_t length) {
    CheckInitialised();
    if (length <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t delivered = 0;
    auto deliver = [&](const uint8_t* from, int32_t available) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(available, length - delivered));
        std::memcpy(out + delivered, from, static_cast<size_t>(n));
        delivered += n;
        return n;
    };
    // Leftovers of the last decrypted block go out first. Zero can stand for "none left" because
    // the loop below delivers at least one byte of each block it fetches: after a 10-byte read of
    // a 16-byte block the position is 10, and the next read takes the other 6.
    if (plainPosition_ > 0) {
        plainPosition_ += deliver(plain_.data + plainPosition_, PlainBlockSize() - plainPosition_);
        if (plainPosition_ >= PlainBlockSize()) plainPosition_ = 0;
    }
    if (tailPosition_ > 0 && delivered < length) {
        tailPosition_ += deliver(cipher_.data + tailPosition_, tailLength_ - tailPosition_);
        if (tailPosition_ >= tailLength_) tailPosition_ = 0;
    }
    while (delivered < length) {
        // One inner read stands for one cipher block. A short count is handled as the final piece,
        // so the inner stream must fill the request until its data ends.
        const int64_t got = inner_->Read(cipher_.data, cipher_.size);
        if (got <= 0) return delivered;
        auto count = static_cast<int32_t>(std::min<int64_t>(got, cipher_.size));
        // A short last block of the plain mode has no defined plaintext; keep it deterministic.
        if (count < CipherBlockSize())
            std::memset(cipher_.data + count, 0, static_cast<size_t>(CipherBlockSize() - count));
        if (mode_->PrepareDecrypt(cipher_.data, count)) {
            DecryptBlock(cipher_.data, plain_.data);
            mode_->FinishDecrypt(plain_.data);
            const int32_t n = deliver(plain_.data, PlainBlockSize());
            plainPosition_ = n < PlainBlockSize() ? n : 0;
            tailPosition_ = 0;
        } else {
            const int32_t n = deliver(cipher_.data, count);
            tailLength_ = count;
            // An undelivered tail stays in cipher_, which is not refilled before the tail has been
            // used up.
            tailPosition_ = n < count ? n : 0;
            plainPosition_ = 0;
        }
    }
    return delivered;
}

// ---- key services ----

void YCryptoStream::SetKeyLength(int32_t) { YException::NotImplemented("set crypto key length"); }

void YCryptoStream::SetKeyInTextForm(const YString&) { YException::NotImplemented("set crypto-stream key in text form"); }

}  // namespace veltrane::inline io
