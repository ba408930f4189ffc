// Arbitrary bytes as a WAV file, then the same bytes through the chunk collection.
#include "fuzz/audio/read_audio.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAudio(data, size, 0, [](audio::AudioSample& sample, YStream& stream) {
        try {
            sample.ReadWav(stream);
        } catch (const YException&) {
        }
        stream.Seek(0, 0);
        audio::AudioChunkList list;
        list.Load(stream);
    });
    return 0;
}
