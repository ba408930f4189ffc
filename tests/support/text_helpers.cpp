/*
 * Converts texts and moves whole files between disk and std::string.
 */
#include "tests/support/text_helpers.h"

#include <fstream>
#include <iterator>

using namespace veltrane;

namespace veltrane::test {

std::string Ascii(const YString& text) {
    std::string s;
    // The cast drops the high byte, so U+0141 would come back as 'A'.
    for (int32_t i = 0; i < text.Length(); ++i) s.push_back(static_cast<char>(text[i]));
    return s;
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    // A bare file name has no parent folder to make.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace veltrane::test
