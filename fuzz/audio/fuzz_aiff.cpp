// Arbitrary bytes as an AIFF or AIFC file.
#include "fuzz/audio/read_audio.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAudio(data, size, 0, [](audio::AudioSample& sample, YStream& stream) { sample.ReadAiff(stream); });
    return 0;
}
