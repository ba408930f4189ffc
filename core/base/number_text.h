#pragma once
// Number text: YString::FromInt, YString::ToInt64 and YString::FromDouble are members of
// YString (core/text/ystring.h); this header holds the digit writer they share with the formatter.
#include <cstdint>

namespace veltrane::inline core {

/// The most digits and fill characters an integer text gets; larger minimums are cut to it.
inline constexpr int kMaxNumberDigits = 127;

/// Writes the digits of `magnitude` in `base` (2..16, upper-case letters), padded on the left
/// with `fill` up to `minimum` characters, so that they end just before `end`. The caller
/// provides room for kMaxNumberDigits characters before `end`. Returns the number written.
int32_t FormatUnsignedDigits(char16_t* end, uint64_t magnitude, int base, int minimum, char16_t fill);
/// The same for a signed value, a '-' before a negative one's digits (which the minimum does
/// not count), as YString::FromInt writes it; room for kMaxNumberDigits + 1 characters.
int32_t FormatSignedDigits(char16_t* end, int64_t value, int base, int minimum, char16_t fill);

}  // namespace veltrane::inline core
