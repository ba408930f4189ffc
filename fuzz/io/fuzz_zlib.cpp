// Arbitrary bytes through the zlib decompression stream, plain and scrambled: it returns data or
// throws YException, never crashes or hangs.
#include <cstddef>
#include <cstdint>

#include "fuzz/io/decompress_all.h"
#include "io/compression/zlib_stream.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool scrambled : {false, true})
        DecompressAll<YZlibStream>(data, size, [scrambled](YZlibStream& s) { s.scrambled = scrambled; });
    return 0;
}
