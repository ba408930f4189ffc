// Arbitrary bytes as a WAV file, then the same bytes through the chunk collection: each ends in a
// sample or a YException, never a crash, a hang or an allocation the file merely claims.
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
        sample.ReadWav(stream);
    } catch (const YException&) {
    }
    stream.Seek(0, 0);
    AudioChunkList list;
    try {
        list.Load(stream);
    } catch (const YException&) {
    }
    return 0;
}
