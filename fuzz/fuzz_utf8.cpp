// UTF-8 decoding of arbitrary bytes, and encoding of what came out: no crash, no sanitizer
// report, and a decoded text survives encoding and decoding again unchanged.
#include "core/text/utf8_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const YString text = YUtf8Codec::Decode(data, static_cast<int64_t>(size));
    bool rawEscape = false;  // U+10FE01..U+10FEFF encode as single raw bytes and do not round-trip
    for (int32_t i = 0; i + 1 < text.Length(); ++i) {
        if (text[i] == 0xDBFF && text[i + 1] >= 0xDE01 && text[i + 1] <= 0xDEFF) rawEscape = true;
    }
    const YByteBuffer bytes = YUtf8Codec::Encode(text, (size & 1) != 0);
    if (!rawEscape && !(YUtf8Codec::Decode(bytes) == text)) __builtin_trap();

    // The same bytes read as UTF-16 units, encoded.
    YString units(reinterpret_cast<const char16_t*>(data), static_cast<int32_t>(size / 2));
    const YByteBuffer wide = YUtf8Codec::Encode(units, false);
    if (wide.size > static_cast<int64_t>(size / 2) * 3) __builtin_trap();
    return 0;
}
