#pragma once
#include <cstdint>

namespace veltrane::inline core {

/// The base letter of an accented character (U+00C9 gives 'E', U+00E9 'e'); case is kept.
/// Characters without a multi-character canonical decomposition come back unchanged.
/// Pure; any thread.
char16_t FoldToBaseLetter(char16_t c) noexcept;

/// Value 0..15 of one hexadecimal digit, either case.
/// Throws YException ("Invalid character to be converted to a number.", code 0) for anything else.
int32_t HexDigitValue(char16_t c);

}  // namespace veltrane::inline core
