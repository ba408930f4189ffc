// The formatter on arbitrary formats and argument series: no crash, no sanitizer report; the
// only exception it may throw is the one for a format that ends inside a placeholder.
#include "core/base/exception.h"
#include "core/base/format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Input: one byte with the format's length, the format (Latin-1, or UTF-16 when the
    // length byte's top bit is set), then argument records: a kind byte and 8 value bytes.
    if (size < 1) return 0;
    const bool wide = (data[0] & 0x80) != 0;
    size_t formatBytes = (data[0] & 0x7F) * (wide ? 2u : 1u);
    if (formatBytes > size - 1) formatBytes = size - 1;
    const uint8_t* format = data + 1;
    const uint8_t* args = format + formatBytes;
    size_t argBytes = size - 1 - formatBytes;

    YString formatText = wide ? YString(reinterpret_cast<const char16_t*>(format), static_cast<int32_t>(formatBytes / 2))
                              : YString::FromLatin1({reinterpret_cast<const char*>(format), formatBytes});
    try {
        YFormat f(formatText);
        while (argBytes >= 9) {
            uint64_t bits;
            std::memcpy(&bits, args + 1, 8);
            switch (args[0] & 3) {
                case 0: f.AddInt(static_cast<int64_t>(bits)); break;
                case 1: f.AddUInt64(bits); break;
                case 2: {
                    double d;
                    std::memcpy(&d, &bits, 8);
                    f.AddDouble(d);
                    break;
                }
                default: f.AddText(YString::FromLatin1({reinterpret_cast<const char*>(args + 1), 8})); break;
            }
            args += 9;
            argBytes -= 9;
        }
        if (f.text.Length() < 0) __builtin_trap();
    } catch (const YException& e) {
        if (!(e.Message() == YString("Formatting string ends in an argument specification."))) __builtin_trap();
    }
    return 0;
}
