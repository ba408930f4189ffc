// Arbitrary bytes as a FLAC stream: each ends in a sample or a YException, never a crash, a hang or
// an allocation the data merely claims. The decode limit is lowered so that small inputs of encoded
// silence stay cheap.
#include <cstddef>
#include <cstdint>

#include "audio/buffer/audio_sample.h"
#include "core/exception.h"
#include "io/streams/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetAudioDecodeLimit(1 << 18);
    YMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, 0);
    AudioSample sample;
    try {
        sample.ReadFlac(stream, INT32_MAX);
    } catch (const YException&) {
    }
    return 0;
}
