#pragma once
// Small helpers for the file tests: real files in temp folders, texts at the UTF-8 boundary.
#include <filesystem>
#include <string>

#include "core/base/exception.h"
#include "core/base/ystring.h"
#include "core/text/utf8_codec.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace filetest {

inline YString Y(const std::string& text) { return FromNative(text); }
inline YString Y(const std::filesystem::path& path) { return FromNative(path.string()); }
inline std::string S(const YString& text) { return ToNative(text); }

using veltrane::test::ReadFile;
using veltrane::test::WriteFile;

/// The message of the YException the action throws, or "(no exception)".
template <typename Action>
std::string MessageOf(Action action) {
    try {
        action();
    } catch (const YException& e) {
        return S(e.Message());
    }
    return "(no exception)";
}

}  // namespace filetest
