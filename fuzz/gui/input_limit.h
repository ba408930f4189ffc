#pragma once
// Defaults of a fuzz target's own for libFuzzer's flags, put on the command line at start (a flag
// given there still wins: it comes later). The usual one is the longest input a target takes,
// its "-max_len": without it libFuzzer lets inputs grow to 4 KiB or its largest seed, while a
// target that builds windows learns nothing more from a long input than from a short one and
// pays for every byte. A single input run alone is cut to the same length, so a fault found by
// the fuzzer reproduces from its file.
// Usage, at file scope in the target: VELTRANE_FUZZ_MAX_LEN(512) (or ..._BY_SPEED, below)

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace fuzzlimit {

/// Puts "<flag><value>" (`flag` ends in '=') just after the program's name unless the command
/// line sets the flag.
inline void DefaultFlag(int* argc, char*** argv, const char* flag, const std::string& value) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], flag, std::strlen(flag)) == 0) return;
    static std::deque<std::string> flags;  // the arguments live as long as the process
    static std::vector<char*> args;
    flags.push_back(flag + value);
    std::vector<char*> next(*argv, *argv + *argc);  // *argv may be `args` itself
    next.insert(next.begin() + 1, flags.back().data());
    next.push_back(nullptr);
    args = std::move(next);
    *argc += 1;
    *argv = args.data();
}

}  // namespace fuzzlimit

#define VELTRANE_FUZZ_MAX_LEN(length)                                            \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {               \
        fuzzlimit::DefaultFlag(argc, argv, "-max_len=", std::to_string(length)); \
        return 0;                                                                \
    }

/// As VELTRANE_FUZZ_MAX_LEN, and libFuzzer shares its mutations out by the inputs' speed
/// ("-entropic_scale_per_exec_time=1"), for a target where some inputs cost many times what most
/// do (listing a big folder, building nested windows): else those fill the run.
#define VELTRANE_FUZZ_MAX_LEN_BY_SPEED(length)                                     \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                 \
        fuzzlimit::DefaultFlag(argc, argv, "-max_len=", std::to_string(length));   \
        fuzzlimit::DefaultFlag(argc, argv, "-entropic_scale_per_exec_time=", "1"); \
        return 0;                                                                  \
    }
