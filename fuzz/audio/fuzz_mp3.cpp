// Arbitrary bytes as an MPEG audio stream.
#include "fuzz/audio/read_audio.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAudio(data, size, 1 << 21, [](audio::AudioSample& sample, YStream& stream) { sample.ReadMp3(stream); });
    return 0;
}
