#pragma once
// For the benchmarks that compare with system tools on files: running a tool (the benchmark
// ends when it fails), emptying a folder, and a small pseudo-random sequence for test content.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/array.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"

using namespace veltrane;

namespace benchtools {

/// Runs the program with the arguments and waits; exits the benchmark when it fails.
inline void Run(const char* program, const std::vector<std::string>& arguments) {
    YArray<YString> list;
    for (const std::string& a : arguments) list.Append_String(FromNative(a));
    const int32_t code = YFile::Execute(YString(program), &list, YString(), true, false);
    if (code != 0) {
        std::fprintf(stderr, "%s failed with %d\n", program, code);
        std::exit(1);
    }
}

/// The folder removed with everything in it and made again, empty.
inline void Fresh(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

/// The next state of a xorshift sequence (never 0 from a non-zero state).
inline uint32_t Next(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace benchtools
