#pragma once
// UTF-8 conversions between bytes and YString. Every conversion of a text to UTF-8 (file names,
// program arguments, header lines, stored texts) goes through YUtf8Encoder, so one rule holds
// everywhere: a text puts '.', '/', '\', CR, LF or NUL into the bytes only as those characters
// themselves, never through an escape or a dropped unit.
#include "core/base/byte_buffer.h"
#include "core/base/ystring.h"

#include <cstdint>
#include <string>

namespace veltrane::inline core {

/// Turns UTF-16 units into the UTF-8 bytes of their characters, one unit at a time. A surrogate
/// pair is one character; an unpaired surrogate becomes U+FFFD (the unit after a lone high
/// surrogate is kept). The raw-byte escapes U+10FE80..U+10FEFF stand for the bytes 0x80..0xFF that
/// a decoder could not read and are written as that single byte; U+10FE01..U+10FE7F would stand
/// for plain ASCII, are no characters, and become U+FFFD like any other invalid one.
///
/// A stored text (a document the program reads back through the text decoder) must keep its
/// escapes instead: the raw byte, not being UTF-8, would come back as U+0001, so a path with a
/// byte that is not UTF-8 would name another folder after a save and a load. The storing encoder
/// writes an escape as its own code point (4 bytes, F4 8F BA 80..F4 8F BB BF), which the decoder
/// reads back as the same escape, and which ToNative then turns into the byte again.
class YUtf8Encoder {
public:
    static constexpr int kMostBytesPerUnit = 6;  // U+FFFD for a pending high surrogate, then the unit

    /// `storeEscapes`: the form of a stored text (see above); otherwise the form for the system.
    explicit YUtf8Encoder(bool storeEscapes = false) : storeEscapes_(storeEscapes) {}

    /// True while a high surrogate waits for its low half.
    bool Pending() const { return high_ != 0; }

    /// Feeds one unit; writes the 0 to 6 bytes it completes to `out` and returns their count.
    int Put(uint32_t unit, uint8_t* out) {
        int n = 0;
        if (high_) {
            const uint32_t high = high_;
            high_ = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                return PutCodePoint(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
            n = PutCodePoint(kReplacement, out);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_ = unit;
            return n;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) unit = kReplacement;
        return n + PutCodePoint(unit, out + n);
    }

    /// Writes what a high surrogate left at the end owes (U+FFFD, 3 bytes) and returns the count.
    int Finish(uint8_t* out) {
        if (!high_) return 0;
        high_ = 0;
        return PutCodePoint(kReplacement, out);
    }

private:
    static constexpr uint32_t kReplacement = 0xFFFD;

    int PutCodePoint(uint32_t c, uint8_t* out) const {
        if (c < 0x80) {
            out[0] = static_cast<uint8_t>(c);
            return 1;
        }
        if (c < 0x800) {
            out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
            out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            return 2;
        }
        if (c < 0x10000) {
            out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
            out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            return 3;
        }
        if (c >= 0x10FE80 && c <= 0x10FEFF && !storeEscapes_) {
            out[0] = static_cast<uint8_t>(c & 0xFF);  // a raw byte carried through a text
            return 1;
        }
        if (c >= 0x10FE01 && c < 0x10FE80) return PutCodePoint(kReplacement, out);
        out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 4;
    }

    uint32_t high_ = 0;  // pending high surrogate, 0 when none
    bool storeEscapes_ = false;
};

/// Whole texts to and from UTF-8. Stateless; any thread.
class YUtf8Codec {
public:
    /// Decodes up to the first zero byte (or the end). Never fails on bad input: a sequence
    /// cut short by a non-continuation byte gives U+0001 and that byte is then read on its own
    /// (a separator after a broken sequence stays), stray bytes are skipped, an incomplete
    /// sequence at the end is dropped, and over-long forms, surrogates and values above
    /// U+10FFFF give U+FFFD. Byte-order marks are dropped.
    static YString Decode(const YByteBuffer& bytes);
    static YString Decode(const void* bytes, int64_t size);

    /// Encodes the text into a new owned buffer by the rules of YUtf8Encoder (at most 3 bytes a
    /// unit). With `terminate` a zero byte follows and is counted in the size.
    static YByteBuffer Encode(const YString& text, bool terminate);
    /// The same in the form of a stored text: a raw-byte escape is written as its own code point,
    /// so that Decode gives the escape back (YUtf8Encoder). The stored documents (the XML text
    /// form, the texts of YBX) are written so.
    static YByteBuffer EncodeStored(const YString& text, bool terminate);
};

/// The edge to the platform layer, whose names, paths, arguments and header lines are UTF-8: every
/// text handed to the system goes out through ToNative, every name it reports comes in through
/// FromNative. Any thread.
///
/// FromNative loses nothing: ToNative(FromNative(bytes)) == bytes for any bytes. Shortest-form
/// sequences of characters (byte-order marks included) become those characters; every other
/// byte from 0x80 up (a stray or broken sequence, an over-long form, an encoded surrogate, a
/// value above U+10FFFF or one of the escapes themselves) becomes its raw-byte escape
/// U+10FE80..U+10FEFF on its own, so the bytes after it are read afresh and no separator is lost.
std::string ToNative(const YString& text);
YString FromNative(const std::string& text);

/// The decoding of YUtf8Codec::Decode one byte at a time, for readers that stop early (at a
/// line end, say). A zero byte outside a sequence comes out as U+0000; the caller decides
/// whether it ends the text.
class YUtf8Decoder {
public:
    /// True while a multi-byte sequence is waiting for its continuation bytes.
    bool InSequence() const { return remaining_ > 0; }

    /// Feeds one byte; writes the 0, 1 or 2 UTF-16 units it completes to `out` and returns
    /// their count (2 for a surrogate pair, or for U+0001 and the byte that interrupted).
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
            out[0] = kInterrupted;  // then the interrupting byte is read on its own
            return 1 + Put(byte, out + 1);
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

}  // namespace veltrane::inline core
