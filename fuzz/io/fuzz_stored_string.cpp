// Decodes arbitrary stored texts with an arbitrary key: any result or a YException, never a crash.

#include <cstdint>
#include <vector>

#include "core/base/exception.h"
#include "io/crypto/stored_string.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // First byte: key length in characters; the rest read as 16-bit units (key first).
    const size_t keyUnits = data[0] % 64;
    std::vector<char16_t> units;
    for (size_t i = 1; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    const size_t k = std::min(keyUnits, units.size());
    const YString key(units.data(), static_cast<int32_t>(k));
    const YString stored(units.data() + k, static_cast<int32_t>(units.size() - k));
    // Also the byte form, which reaches the base64 decoder with plain ASCII.
    std::vector<char16_t> ascii(data + 1, data + size);
    try {
        StoredStringDecode(stored, key);
    } catch (const YException&) {
    }
    try {
        StoredStringDecode(YString(ascii.data(), static_cast<int32_t>(ascii.size())), key);
    } catch (const YException&) {
    }
    return 0;
}
