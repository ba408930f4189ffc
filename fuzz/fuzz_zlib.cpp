// Arbitrary bytes through the zlib decompression stream, plain and scrambled: it returns data or
// throws YException, never crashes or hangs.
#include <cstddef>
#include <cstdint>

#include "core/exception.h"
#include "io/memory_stream.h"
#include "io/zlib_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool scrambled : {false, true}) {
        YMemoryStream in;
        in.Write(data, static_cast<int64_t>(size));
        in.Seek(0, 0);
        YZlibStream s;
        s.scrambled = scrambled;
        try {
            s.Init(&in, false, 100);
            uint8_t buffer[1000];
            int64_t total = 0;
            while (total < (int64_t{64} << 20)) {
                const int64_t got = s.Read(buffer, sizeof buffer);
                total += got;
                if (got < static_cast<int64_t>(sizeof buffer)) break;
            }
        } catch (const YException&) {
        }
    }
    return 0;
}
