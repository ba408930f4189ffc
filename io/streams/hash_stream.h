#pragma once
#include <cstdint>
#include <memory>

#include "io/streams/stream.h"

namespace veltrane::inline io {

/// A write-only stream that computes a message digest of everything written to it. Use:
/// construct (or Reset), Write any number of times (texts go in as UTF-8), Finish once, then
/// WriteDigest once or more. Every reading and positioning service throws the stream base's
/// "not implemented" errors. One thread at a time.
class YHashStream : public YStream {
public:
    ~YHashStream() override = default;

    /// Buffers whole blocks for ProcessBlock. Throws "Cryptographic hash stream has not been
    /// initialized." (code 0) when the stream has no block size.
    void Write(const void* data, int64_t length) override;
    bool IsOpen() override { return true; }

    /// Starts a new message.
    virtual void Reset() { pending_ = 0; }
    /// Completes the digest. The base zero-fills a partial block and processes it.
    virtual void Finish();
    /// Writes the digest bytes through the target's Write.
    virtual void WriteDigest(YStream& target) = 0;
    virtual int32_t GetDigestSize() = 0;

protected:
    /// A hash that buffers by itself passes 0 (no block buffer).
    explicit YHashStream(int64_t blockSize);
    virtual void ProcessBlock(const uint8_t* block) { (void)block; }

    int64_t blockSize_;
    int64_t pending_ = 0;
    std::unique_ptr<uint8_t[]> block_;
};

/// MD5 (RFC 1321), 16-byte digest; the system's integrity check.
class YMd5Stream : public YHashStream {
public:
    YMd5Stream() : YHashStream(0) { Reset(); }

    void Write(const void* data, int64_t length) override;
    void Reset() override;
    void Finish() override;
    /// A, B, C, D as little-endian words.
    void WriteDigest(YStream& target) override;
    int32_t GetDigestSize() override { return 16; }

    /// The 16 digest bytes after Finish.
    void GetDigest(uint8_t digest[16]) const;

private:
    void WritePiece(const uint8_t* bytes, uint32_t n);

    uint32_t bitCount_[2];  // low word first
    uint8_t input_[64];
    uint32_t state_[4];
};

/// RIPEMD-160, 20-byte digest.
class YRipemd160Stream : public YHashStream {
public:
    YRipemd160Stream() : YHashStream(64) { Reset(); }

    void Reset() override;
    void Finish() override;
    /// h0 to h4 as little-endian words.
    void WriteDigest(YStream& target) override;
    int32_t GetDigestSize() override { return 20; }

protected:
    void ProcessBlock(const uint8_t* block) override;

private:
    uint32_t state_[5];
    uint32_t byteCount_[2];  // bytes processed in whole blocks, low word first
};

}  // namespace veltrane::inline io
