#pragma once
// The longest input a fuzz target takes, given to libFuzzer as its default "-max_len": without
// it libFuzzer lets inputs grow to 4 KiB or its largest seed, while a target that builds windows
// or reads a package learns nothing more from a long input than from a short one and pays for
// every byte. A "-max_len" on the command line still wins (it comes later); a single input run
// alone is cut to the same length, so a fault found by the fuzzer reproduces from its file.
// Usage, at file scope in the target: VELTRANE_FUZZ_MAX_LEN(512)

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace fuzzlimit {

/// Puts "-max_len=<length>" just after the program's name unless the command line sets it.
inline void DefaultMaxLen(int* argc, char*** argv, size_t length) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
    static std::string flag;
    static std::vector<char*> args;
    flag = "-max_len=" + std::to_string(length);
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, flag.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}

}  // namespace fuzzlimit

#define VELTRANE_FUZZ_MAX_LEN(length)                              \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { \
        fuzzlimit::DefaultMaxLen(argc, argv, length);              \
        return 0;                                                  \
    }
