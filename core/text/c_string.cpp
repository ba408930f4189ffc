/*
 * Builds a YString from zero-terminated bytes by widening each byte to one unit, so bytes 128 to
 * 255 become U+0080 to U+00FF and nothing is decoded as UTF-8.
 */
#include <cstring>
#include <new>

#include "core/base/ystring.h"

namespace veltrane::inline core {

YString YString::AssignCString(const char* text) {
    constexpr size_t kMaxCharacters = (size_t{1} << 29) - 5;  // the block size stays within int32
    const size_t n = std::strlen(text);
    // Checked first, so that the cast to int32_t below cannot truncate.
    if (n > kMaxCharacters) throw std::bad_alloc();
    const int32_t count = static_cast<int32_t>(n);
    YString result;
    result.Reserve(count);
    char16_t* units = result.Data();
    for (int32_t i = 0; i < count; ++i) units[i] = static_cast<unsigned char>(text[i]);
    result.SetLength(count);
    return result;
}

}  // namespace veltrane::inline core
