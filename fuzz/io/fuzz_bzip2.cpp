// Arbitrary bytes through the bzip2 decompression stream: data or YException, never a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/io/decompress_all.h"
#include "io/compression/bzip2_stream.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecompressAll<YBzip2Stream>(data, size, [](YBzip2Stream&) {});
    return 0;
}
