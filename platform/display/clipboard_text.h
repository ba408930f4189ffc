#pragma once
// The clipboard's text formats around UTF-8, for back ends whose clipboard holds only UTF-8 text:
// format 13 is UTF-16 (little-endian units, up to the first zero unit), format 1 is 8-bit text
// (each byte one character, up to the first zero byte). Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::platform::display {

constexpr uint32_t kClipboardText = 1;
constexpr uint32_t kClipboardUnicodeText = 13;

/// The format's bytes as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ClipboardBytesToUtf8(uint32_t format, const uint8_t* bytes, size_t size);
/// UTF-8 as the format's bytes with their terminating zero; characters above U+00FF become '?'
/// in format 1, and a damaged sequence becomes U+FFFD.
std::vector<uint8_t> Utf8ToClipboardBytes(uint32_t format, const std::string& text);

}  // namespace veltrane::platform::display
