// Splits the input at the first NUL byte into a format and an input text (UTF-16 from byte
// pairs) and runs the scanner with every kind of read over them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/exception.h"
#include "core/text/format_scanner.h"

using namespace veltrane;

namespace {

YString Units(const uint8_t* data, size_t size) {
    std::vector<char16_t> units;
    for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return YString(units.data(), static_cast<int32_t>(units.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t split = 0;
    while (split < size && data[split] != 0) ++split;
    // The format as Latin-1 bytes (a borrowed-style text), the input as UTF-16.
    YString format = YString::FromLatin1(std::string_view(reinterpret_cast<const char*>(data), split));
    YString input = split < size ? Units(data + split + 1, size - split - 1) : YString();
    try {
        FormatScanner scanner(format, input);
        int64_t a = 0;
        int32_t b = 0;
        int16_t c = 0;
        int8_t d = 0;
        double e = 0;
        float f = 0;
        for (int round = 0; round < 8; ++round)
            scanner.ReadInt64(a).ReadDouble(e).ReadFloat(f).ReadInt(b).ReadInt16(c).ReadInt8(d);
    } catch (const YException&) {
    }
    return 0;
}
