// Reads the input as a date-time text (UTF-16 from byte pairs) and writes the result back out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/time/date_time.h"
#include "core/base/exception.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> units;
    for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    YString text(units.data(), static_cast<int32_t>(units.size()));
    try {
        YDateTime value = YDateTime::Parse(text);
        value.ToString();
        value.TimeToString(true);
        value.ToMicroseconds();
        int64_t seconds = 0;
        if (value.ToFileTime(seconds)) YDateTime::FromFileTime(seconds);
    } catch (const YException&) {
    }
    YDateTime::ParseDate(text);
    YDateTime::ParseTime(text);
    return 0;
}
