// Outside names joined to a base folder. Whatever JoinPathConfined accepts must reach the system,
// in its native form, as the base followed only by plain components: none empty, "." or "..",
// none holding a NUL or a '\', and in the strict form at least one, never a drive. The first byte
// chooses the form and the base; the rest are UTF-16 units, so that raw-byte escapes and lone
// surrogates come through as they would from a decoded archive or settings file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/base/exception.h"
#include "fuzz/plain_path.h"
#include "core/path.h"
#include "core/text/utf8_codec.h"
#include "platform/file_system.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool strict = (data[0] & 1) != 0;
    static const char* const kBases[] = {"/base", "base/", "", "/"};
    const YString base(kBases[(data[0] >> 1) & 3]);
    std::u16string units((size - 1) / 2, u'\0');
    std::memcpy(units.data(), data + 1, units.size() * 2);
    const YString name = YString::FromUtf16(units);

    YString joined;
    try {
        joined = JoinPathConfined(base, name, strict);
    } catch (const YException&) {
        return 0;
    }
    const std::string native = ToNative(joined);
    const std::string prefix = ToNative(base);
    if (native.compare(0, prefix.size(), prefix) != 0) __builtin_trap();
    std::string rest = native.substr(prefix.size());
    if (!rest.empty() && !prefix.empty() && prefix.back() != '/') {
        if (rest[0] != '/') __builtin_trap();  // "/basename" is not below "/base"
        rest.erase(0, 1);
    }
    if (strict && (rest.empty() || veltrane::platform::IsDrivePath(rest))) __builtin_trap();
    if (rest.empty()) return 0;
    TrapUnlessPlainComponents(rest);
    return 0;
}
