// Arbitrary bytes as a YAF file.
#include "fuzz/audio/read_audio.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAudio(data, size, 0, [](audio::AudioSample& sample, YStream& stream) { sample.ReadYaf(stream); });
    return 0;
}
