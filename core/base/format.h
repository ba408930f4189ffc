#pragma once
#include "core/base/ystring.h"

#include <array>
#include <cstdint>

namespace veltrane::inline core {

/// Where and how one argument goes into a YFormat's text.
struct FormatPlaceholder {
    int32_t position;  // index in `text` before which the argument goes; -1 when unused
    uint8_t flags;     // kHex, kPlusSign
    int8_t width;      // minimum digits of an integer argument
    uint8_t fill;      // pads integer arguments up to `width`
    int8_t precision;  // decimals of a floating-point argument
    int8_t order;      // placeholders that stood earlier at the same position

    static constexpr uint8_t kHex = 1;
    static constexpr uint8_t kPlusSign = 2;
};

/// A record before its placeholder is seen: no position, no flags, width 0, fill ' ', precision 4.
inline constexpr FormatPlaceholder kDefaultPlaceholder{-1, 0, 0, ' ', 4, 0};

/// Builds a text from a format with numbered placeholders ("{0}", "{1:02}", "{2.2}", "{0x;02}")
/// and arguments added in index order: YFormat("{0} of {1}").AddInt(3).AddInt(5).text.
/// The format is parsed once, on construction. A placeholder whose index lies outside 0..31,
/// whose width exceeds 62 or whose precision is negative is left in the text as written.
/// Arguments beyond the placeholders of the format are ignored. One thread at a time.
class YFormat {
public:
    static constexpr int kMaxPlaceholders = 32;
    static constexpr int kMaxWidth = 62;

    /// Throws YException ("Formatting string ends in an argument specification.", code 0)
    /// when the format ends inside a placeholder.
    explicit YFormat(YString format);
    static YFormat FromText(const YString& format) { return YFormat(format); }

    /// Insert the next argument; each returns the formatter so that calls chain.
    YFormat& AddText(const YString& value);
    YFormat& AddInt(int64_t value);
    YFormat& AddUInt64(uint64_t value);
    YFormat& AddDouble(double value);

    std::array<FormatPlaceholder, kMaxPlaceholders> placeholders;  // all kDefaultPlaceholder at first
    YString text;                                                  // the finished text once every argument is added
    int32_t placeholderCount = 0;
    int32_t nextArgument = 0;

private:
    void Insert(const char16_t* units, int32_t count);
    void AddNumber(uint64_t magnitude, bool negative, bool positive);
};

}  // namespace veltrane::inline core
