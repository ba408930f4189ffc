// Arbitrary bytes as an AIFF or AIFC file: each ends in a sample or a YException, never a crash, a
// hang or an allocation the data merely claims.
#include <cstddef>
#include <cstdint>

#include "audio/buffer/audio_sample.h"
#include "core/exception.h"
#include "io/streams/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, 0);
    AudioSample sample;
    try {
        sample.ReadAiff(stream);
    } catch (const YException&) {
    }
    return 0;
}
