#pragma once
// Internal to the text code: typed access to a text's characters in either storage.
#include "core/base/ystring.h"

namespace veltrane::inline core {

/// Calls f with a pointer to the text's characters: `const unsigned char*` for a borrowed
/// Latin-1 text (byte b is the character b), `const char16_t*` otherwise. Both are followed
/// by a zero terminator.
template <typename F>
decltype(auto) VisitUnits(const YString& text, F&& f) {
    if (text.StorageMode() == 0) return f(reinterpret_cast<const unsigned char*>(text.BorrowedBytes()));
    return f(text.Units());
}

inline char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

}  // namespace veltrane::inline core
