// Arbitrary bytes as a FLAC stream.
#include "fuzz/audio/read_audio.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAudio(data, size, 1 << 21,
              [](audio::AudioSample& sample, YStream& stream) { sample.ReadFlac(stream, INT32_MAX); });
    return 0;
}
