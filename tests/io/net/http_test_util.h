#pragma once
// Small helpers shared by the HTTP client tests.
#include <gtest/gtest.h>

#include <string>

#include "core/base/exception.h"
#include "core/base/ystring.h"

using namespace veltrane;

namespace veltrane::test {

/// The text as UTF-8 bytes, for comparisons in test messages.
inline std::string Narrow(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = text.CharAt(i);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += "\\u";
            static const char* hex = "0123456789ABCDEF";
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 15];
        }
    }
    return out;
}

inline YString Wide(const std::string& utf8Ascii) { return YString::FromLatin1(utf8Ascii); }

/// Runs the call, expects a YException and returns "<code>: <message>".
template <typename Call>
std::string ThrownBy(Call&& call) {
    try {
        call();
    } catch (const YException& e) {
        return std::to_string(e.Code()) + ": " + Narrow(e.Message());
    }
    return "no exception";
}

}  // namespace veltrane::test
