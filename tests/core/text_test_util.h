#pragma once
#include "core/base/ystring.h"

#include <string>

using namespace veltrane;

// The characters of a text as a std::u16string, for comparisons in tests.
inline std::u16string U16(const YString& s) {
    std::u16string out;
    for (int32_t i = 0; i < s.Length(); ++i) out.push_back(s[i]);
    return out;
}

// A text holding these UTF-16 units (inline or heap, never borrowed).
inline YString Wide(const std::u16string& s) { return YString(s.data(), static_cast<int32_t>(s.size())); }
