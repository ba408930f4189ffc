// The hex colour reader on arbitrary text (colours come from GUI definitions, window state and
// presets a user can write): no crash, no sanitizer report; a text of any length other than 8
// reads as opaque, and the text the writer makes of the result reads back to the same colour.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/base/ystring.h"
#include "graphics/colour/colour.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes as UTF-16 text when the first byte is odd, else as Latin-1.
    if (size < 1) return 0;
    const bool wide = (data[0] & 1) != 0;
    const uint8_t* body = data + 1;
    const size_t bytes = size - 1;
    YString text;
    if (wide) {
        // Copied out first: the input bytes need not be aligned for UTF-16 units.
        std::u16string units(bytes / 2, u'\0');
        std::memcpy(units.data(), body, units.size() * 2);
        text = YString(units.data(), static_cast<int32_t>(units.size()));
    } else {
        text = YString::FromLatin1({reinterpret_cast<const char*>(body), bytes});
    }

    uint8_t colour[4] = {1, 2, 3, 4};
    ColorFromHexText(colour, text);
    if (text.Length() != 8 && colour[3] != 255) __builtin_trap();

    YString written;
    ColorToHexText(colour, written);
    if (written.Length() != 8) __builtin_trap();
    uint8_t again[4] = {0, 0, 0, 0};
    ColorFromHexText(again, written);
    if (std::memcmp(colour, again, 4) != 0) __builtin_trap();
    return 0;
}
