#pragma once
// Small helpers for the file tests: real files in temp folders, texts at the UTF-8 boundary.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ystring.h"
#include "io/native_path.h"

namespace filetest {

inline YString Y(const std::string& text) { return FromNative(text); }
inline YString Y(const std::filesystem::path& path) { return FromNative(path.string()); }
inline std::string S(const YString& text) { return ToNative(text); }

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace filetest
