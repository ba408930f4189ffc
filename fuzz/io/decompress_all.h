#pragma once
// The loop of the decompression targets: arbitrary bytes through a decompressing stream, which
// returns data or throws YException, never crashes or hangs.
#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

/// Reads a new decompressing stream over the bytes to its end, or to 64 MiB of output; a
/// YException ends the reading. `setup` sets the stream's options before it starts.
template <typename DecompressionStream, typename Setup>
void DecompressAll(const uint8_t* data, size_t size, Setup setup) {
    YMemoryStream in;
    in.Write(data, static_cast<int64_t>(size));
    in.Seek(0, 0);
    DecompressionStream stream;  // after `in`, which it reads from
    setup(stream);
    try {
        stream.Init(&in, false, 100);
        uint8_t buffer[1000];
        int64_t total = 0;
        while (total < (int64_t{64} << 20)) {
            const int64_t got = stream.Read(buffer, sizeof buffer);
            total += got;
            if (got < static_cast<int64_t>(sizeof buffer)) break;
        }
    } catch (const YException&) {
    }
}
