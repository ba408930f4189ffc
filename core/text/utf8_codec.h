#pragma once
#include "core/containers/byte_buffer.h"
#include "core/text/ystring.h"

#include <cstdint>

/// UTF-8 conversions between bytes and YString. Stateless; any thread.
/// Steps the pairing of UTF-16 units: true when `codePoint` holds a whole character. `high` keeps a
/// pending high surrogate (0 when none); an unpaired surrogate, and the unit after a lone high
/// surrogate, are dropped.
inline bool NextUtf16CodePoint(uint32_t& high, uint32_t unit, uint32_t& codePoint) {
    if (high) {
        const uint32_t h = high;
        high = 0;
        if (unit < 0xDC00 || unit > 0xDFFF) return false;
        codePoint = 0x10000 + ((h - 0xD800) << 10) + (unit - 0xDC00);
        return true;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
        return false;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    codePoint = unit;
    return true;
}

class YUtf8Codec {
public:
    /// Decodes up to the first zero byte (or the end). Never fails on bad input: a sequence
    /// cut short by a non-continuation byte gives U+0001 and swallows that byte, stray bytes
    /// are skipped, an incomplete sequence at the end is dropped, and over-long forms,
    /// surrogates and values above U+10FFFF give U+FFFD. Byte-order marks are dropped.
    static YString Decode(const YByteBuffer& bytes);
    static YString Decode(const void* bytes, int64_t size);

    /// Encodes the text into a new owned buffer. Unpaired surrogates are dropped; the code
    /// points U+10FE01..U+10FEFF are written as the single raw byte of their low 8 bits.
    /// With `terminate` a zero byte follows and is counted in the size.
    static YByteBuffer Encode(const YString& text, bool terminate);
};

/// The decoding of YUtf8Codec::Decode one byte at a time, for readers that stop early (at a
/// line end, say). A zero byte outside a sequence comes out as U+0000; the caller decides
/// whether it ends the text.
class YUtf8Decoder {
public:
    /// True while a multi-byte sequence is waiting for its continuation bytes.
    bool InSequence() const { return remaining_ > 0; }

    /// Feeds one byte; writes the 0, 1 or 2 UTF-16 units it completes to `out` and returns
    /// their count.
    int Put(uint8_t byte, char16_t* out) {
        const uint32_t b = byte;
        if (remaining_ == 0) {
            if (b < 0x80) {
                out[0] = static_cast<char16_t>(b);
                return 1;
            }
            if ((b & 0xE0) == 0xC0) {
                value_ = b & 0x1F, remaining_ = 1, sequence_ = 2;
            } else if ((b & 0xF0) == 0xE0) {
                value_ = b & 0x0F, remaining_ = 2, sequence_ = 3;
            } else if ((b & 0xF8) == 0xF0) {
                value_ = b & 0x07, remaining_ = 3, sequence_ = 4;
            }
            return 0;  // any other byte is skipped
        }
        if ((b & 0xC0) != 0x80) {
            remaining_ = 0;
            out[0] = kInterrupted;  // the interrupting byte goes with it
            return 1;
        }
        value_ = (value_ << 6) | (b & 0x3F);
        if (--remaining_ > 0) return 0;
        const uint32_t v = value_;
        if (v < kMinimum[sequence_] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) {
            out[0] = kReplacement;
            return 1;
        }
        if (v >= 0x10000) {
            out[0] = static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
            out[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            return 2;
        }
        if (v == 0xFEFF) return 0;  // byte-order mark
        out[0] = static_cast<char16_t>(v);
        return 1;
    }

private:
    static constexpr char16_t kInterrupted = 0x0001;
    static constexpr char16_t kReplacement = 0xFFFD;
    static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};  // shortest form per length

    uint32_t value_ = 0;
    int remaining_ = 0;
    int sequence_ = 0;  // length of the sequence being read
};
