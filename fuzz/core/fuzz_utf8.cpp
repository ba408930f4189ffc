// UTF-8 decoding of arbitrary bytes, and encoding of what came out: no crash, no sanitizer
// report, and a decoded text survives encoding and decoding again unchanged. Arbitrary UTF-16
// units encode to ASCII bytes only where they hold those very characters: no escape or
// surrogate turns into '.', '/', a line break or NUL. Native names come back byte for byte.
#include "core/text/utf8_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const YString text = YUtf8Codec::Decode(data, static_cast<int64_t>(size));
    bool rawEscape = false;  // U+10FE01..U+10FEFF encode as a raw byte or U+FFFD and do not round-trip
    for (int32_t i = 0; i + 1 < text.Length(); ++i) {
        if (text[i] == 0xDBFF && text[i + 1] >= 0xDE01 && text[i + 1] <= 0xDEFF) rawEscape = true;
    }
    const YByteBuffer bytes = YUtf8Codec::Encode(text, (size & 1) != 0);
    if (!rawEscape && !(YUtf8Codec::Decode(bytes) == text)) __builtin_trap();

    const std::string native(reinterpret_cast<const char*>(data), size);
    if (ToNative(FromNative(native)) != native) __builtin_trap();

    // The same bytes read as UTF-16 units, encoded.
    YString units(reinterpret_cast<const char16_t*>(data), static_cast<int32_t>(size / 2));
    const YByteBuffer wide = YUtf8Codec::Encode(units, false);
    if (wide.size > static_cast<int64_t>(size / 2) * 3) __builtin_trap();
    int64_t ascii[128] = {};
    for (int32_t i = 0; i < units.Length(); ++i)
        if (units[i] < 0x80) ++ascii[units[i]];
    for (int64_t i = 0; i < wide.size; ++i)
        if (wide.data[i] < 0x80) --ascii[wide.data[i]];
    for (int64_t count : ascii)
        if (count != 0) __builtin_trap();
    return 0;
}
