#pragma once
#include "core/byte_buffer.h"
#include "core/ystring.h"

#include <cstdint>

/// UTF-8 conversions between bytes and YString. Stateless; any thread.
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
