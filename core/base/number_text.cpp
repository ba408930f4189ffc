// Conversions between numbers and text (YString::FromInt, ToInt64, FromDouble).
#include "core/base/number_text.h"
#include "core/base/ystring.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace veltrane::inline core {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

template <typename Unit>
int64_t ParseInt64(const Unit* p, int32_t length, int base, int32_t* read) {
    auto at = [&](int32_t i) -> uint32_t { return i < length ? static_cast<std::make_unsigned_t<Unit>>(p[i]) : 0u; };
    int32_t i = 0;
    bool negative = false;
    if (at(0) == '-') {
        negative = true;
        i = 1;
    }
    uint64_t value = 0;  // unsigned, so overflow wraps without undefined behaviour
    for (;; ++i) {
        uint32_t c = at(i);
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base != 10 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (base != 10 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            break;
        }
        if (base != 10 && digit >= static_cast<uint32_t>(base)) break;
        value = value * static_cast<uint64_t>(base) + digit;
    }
    if (read) *read = i;
    return static_cast<int64_t>(negative ? 0 - value : value);
}

}  // namespace

int32_t FormatUnsignedDigits(char16_t* end, uint64_t magnitude, int base, int minimum, char16_t fill) {
    if (base < 2 || base > 16) base = 10;
    if (minimum > kMaxNumberDigits) minimum = kMaxNumberDigits;
    char16_t* p = end;
    if (base == 10) {  // the common bases get constant divisors
        do {
            *--p = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
    } else if (base == 16) {
        do {
            *--p = static_cast<char16_t>(kDigits[magnitude & 15]);
            magnitude >>= 4;
        } while (magnitude);
    } else {
        do {
            *--p = static_cast<char16_t>(kDigits[magnitude % static_cast<uint64_t>(base)]);
            magnitude /= static_cast<uint64_t>(base);
        } while (magnitude);
    }
    while (end - p < minimum) *--p = fill;
    return static_cast<int32_t>(end - p);
}

int32_t FormatSignedDigits(char16_t* end, int64_t value, int base, int minimum, char16_t fill) {
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    int32_t n = FormatUnsignedDigits(end, magnitude, base, minimum, fill);
    if (value < 0) end[-++n] = u'-';
    return n;
}

YString YString::FromInt(int64_t value, int8_t base, int8_t minimumDigits, char16_t fill) {
    char16_t buffer[kMaxNumberDigits + 2];
    char16_t* end = buffer + sizeof(buffer) / sizeof(buffer[0]);
    const int32_t n = FormatSignedDigits(end, value, base, minimumDigits, fill);
    return YString(end - n, n);
}

int64_t YString::ToInt64(int8_t base, int32_t* charactersRead) const {
    if (StorageMode() == 0) return ParseInt64(BorrowedBytes(), Length(), base, charactersRead);
    return ParseInt64(Units(), Length(), base, charactersRead);
}

YString YString::FromDouble(double value, uint8_t decimals) {
    if (decimals == 0) {
        double rounded = std::round(value);  // halves away from zero
        if (rounded >= -9.2e18 && rounded <= 9.2e18) return FromInt(static_cast<int64_t>(rounded), 10, 0, ' ');
    }
    if (decimals >= 1 && decimals <= 9 && std::fabs(value) < 0.000001) value = 0.0;
    if (decimals <= 9) {
        // The exact fixed notation, as "%.*f" gives it, without printf's cost.
        char fixed[128];
        const std::to_chars_result r = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed,
                                                     decimals);
        if (r.ec == std::errc()) {
            YString text;
            text.AppendLatin1(fixed, static_cast<int32_t>(r.ptr - fixed));
            return text;
        }
    }
    char small[128];
    const char* conversion = decimals <= 9 ? "%.*f" : "%.*g";
    int precision = decimals;
    int n = std::snprintf(small, sizeof small, conversion, precision, value);
    if (n < 0) return YString();
    if (static_cast<size_t>(n) < sizeof small) {
        YString text;
        text.AppendLatin1(small, n);
        return text;
    }
    std::string large(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(large.data(), large.size(), conversion, precision, value);
    YString text;
    text.AppendLatin1(large.data(), n);
    return text;
}

}  // namespace veltrane::inline core
