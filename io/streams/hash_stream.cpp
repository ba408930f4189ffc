/*
 * Feeds written bytes through a digest in 64-byte blocks. YRipemd160Stream lets the base Write cut
 * the input into blocks and hand each to ProcessBlock, while YMd5Stream passes block size 0,
 * overrides Write and collects bytes in its own input_. Their Finish methods append the padding
 * and the message length and change the state, so Finish runs once per message, before
 * WriteDigest, and Reset must come before the next message.
 */
#include "io/streams/hash_stream.h"

#include <algorithm>
#include <cstring>

#include "core/base/exception.h"
#include "io/streams/md5_transform.h"

namespace veltrane::inline io {

YHashStream::YHashStream(int64_t blockSize) : blockSize_(blockSize) {
    if (blockSize_ > 0) block_.reset(new uint8_t[static_cast<size_t>(blockSize_)]);
}

void YHashStream::Write(const void* data, int64_t length) {
    if (blockSize_ <= 0) throw YException("Cryptographic hash stream has not been initialized.", YException::kGeneral);
    if (length <= 0) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // pending_ stays below blockSize_ between calls, so room is at least 1. With block size 64 and
    // 60 bytes pending, a write of 70 fills 4, processes that block, then processes 64 more and
    // leaves 2 pending.
    const int64_t room = blockSize_ - pending_;
    if (length < room) {
        std::memcpy(block_.get() + pending_, bytes, static_cast<size_t>(length));
        pending_ += length;
        return;
    }
    std::memcpy(block_.get() + pending_, bytes, static_cast<size_t>(room));
    ProcessBlock(block_.get());
    bytes += room;
    length -= room;
    while (length >= blockSize_) {
        std::memcpy(block_.get(), bytes, static_cast<size_t>(blockSize_));
        ProcessBlock(block_.get());
        bytes += blockSize_;
        length -= blockSize_;
    }
    std::memcpy(block_.get(), bytes, static_cast<size_t>(length));
    pending_ = length;
}

void YHashStream::Finish() {
    // A message of whole blocks gets no extra block here, and a stream without a block buffer
    // stops here too.
    if (pending_ <= 0) return;
    std::memset(block_.get() + pending_, 0, static_cast<size_t>(blockSize_ - pending_));
    ProcessBlock(block_.get());
    pending_ = 0;
}

namespace {

void WriteWordsLe(YStream& target, const uint32_t* words, int count) {
    // Holds five words, so count must not exceed 5.
    uint8_t bytes[20];
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < 4; ++j) bytes[4 * i + j] = static_cast<uint8_t>(words[i] >> (8 * j));
    target.Write(bytes, 4 * count);
}

}  // namespace

void YMd5Stream::Reset() {
    YHashStream::Reset();
    bitCount_[0] = bitCount_[1] = 0;
    state_[0] = 0x67452301;
    state_[1] = 0xEFCDAB89;
    state_[2] = 0x98BADCFE;
    state_[3] = 0x10325476;
}

void YMd5Stream::Write(const void* data, int64_t length) {
    // The bit counter adds 32-bit byte counts, so a larger write goes in pieces.
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    constexpr int64_t kPiece = int64_t{1} << 30;
    while (length > 0) {
        const int64_t piece = std::min(length, kPiece);
        WritePiece(bytes, static_cast<uint32_t>(piece));
        bytes += piece;
        length -= piece;
    }
}

void YMd5Stream::WritePiece(const uint8_t* bytes, uint32_t n) {
    size_t index = (bitCount_[0] >> 3) & 63;
    // The shift drops the top three bits of n, which n >> 29 adds to the high word below; a sum
    // smaller than the old low word means it wrapped. A piece of 2^30 bytes is 2^33 bits: low
    // gains 0 and high gains 2.
    const uint32_t low = bitCount_[0] + (n << 3);
    if (low < bitCount_[0]) ++bitCount_[1];
    bitCount_[0] = low;
    bitCount_[1] += n >> 29;

    size_t left = n;
    if (index > 0) {
        const size_t take = std::min<size_t>(64 - index, left);
        std::memcpy(input_ + index, bytes, take);
        index += take;
        bytes += take;
        left -= take;
        if (index < 64) return;
        veltrane::io::detail::Md5Transform(state_, input_, 1);
    }
    // Whole blocks straight from the caller's bytes.
    const size_t blocks = left / 64;
    if (blocks > 0) veltrane::io::detail::Md5Transform(state_, bytes, blocks);
    bytes += blocks * 64;
    left -= blocks * 64;
    std::memcpy(input_, bytes, left);
}

void YMd5Stream::Finish() {
    // Saved first, because the padding goes through Write and is counted there too.
    const uint32_t bits[2] = {bitCount_[0], bitCount_[1]};
    static const uint8_t padding[64] = {0x80};
    const uint32_t index = (bits[0] >> 3) & 63;
    // Fills up to byte 56 of a block, leaving 8 for the length. Index 55 takes 1 byte; index 56
    // takes 64 and so runs on into another block.
    Write(padding, index < 56 ? 56 - index : 120 - index);
    for (int i = 0; i < 8; ++i) input_[56 + i] = static_cast<uint8_t>(bits[i / 4] >> (8 * (i % 4)));
    veltrane::io::detail::Md5Transform(state_, input_, 1);
}

void YMd5Stream::WriteDigest(YStream& target) { WriteWordsLe(target, state_, 4); }

void YMd5Stream::GetDigest(uint8_t digest[16]) const {
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(state_[i / 4] >> (8 * (i % 4)));
}

void YRipemd160Stream::Reset() {
    YHashStream::Reset();
    state_[0] = 0x67452301;
    state_[1] = 0xEFCDAB89;
    state_[2] = 0x98BADCFE;
    state_[3] = 0x10325476;
    state_[4] = 0xC3D2E1F0;
    byteCount_[0] = byteCount_[1] = 0;
}

void YRipemd160Stream::ProcessBlock(const uint8_t* block) {
    veltrane::io::detail::Ripemd160Transform(state_, block);
    byteCount_[0] += 64;
    // After adding 64, a low word below 64 means it wrapped past 2^32.
    if (byteCount_[0] < 64) ++byteCount_[1];
}

void YRipemd160Stream::Finish() {
    // ProcessBlock counts whole blocks, so the pending bytes are added here.
    uint32_t low = byteCount_[0] + static_cast<uint32_t>(pending_);
    uint32_t high = byteCount_[1] + (low < byteCount_[0] ? 1 : 0);
    uint8_t last[64] = {};
    std::memcpy(last, block_.get(), static_cast<size_t>(pending_));
    last[pending_] = 0x80;
    // With 56 or more bytes pending, the 0x80 mark lies where the length belongs, so this block is
    // processed first and the length goes into a zeroed one.
    if (pending_ >= 56) {
        veltrane::io::detail::Ripemd160Transform(state_, last);
        std::memset(last, 0, sizeof last);
    }
    // Total bits, little-endian.
    const uint64_t bits = ((static_cast<uint64_t>(high) << 32) | low) << 3;
    for (int i = 0; i < 8; ++i) last[56 + i] = static_cast<uint8_t>(bits >> (8 * i));
    veltrane::io::detail::Ripemd160Transform(state_, last);
    pending_ = 0;
}

void YRipemd160Stream::WriteDigest(YStream& target) { WriteWordsLe(target, state_, 5); }

}  // namespace veltrane::inline io
