// YAF, the framework's own uncompressed format: a 60-byte little-endian header ("YAF1", 32
// reserved bytes, rate, channels, frames as int32, a float scale, 8 reserved bytes), then
// channels x frames int32 samples channel after channel; value = integer * (scale / 2147483647).
// Failures: "Invalid file contents. " followed by "No YAF header found.", "Invalid YAF header."
// or "Could not load samples.".
#include <cstring>

#include "audio/buffer/audio_sample.h"
#include "audio/files/reader_support.h"
#include "io/streams/file_stream.h"

namespace veltrane::audio {

void AudioSample::ReadYaf(YStream& stream) {
    Clear();
    uint8_t header[60];
    if (stream.Read(header, 60) < 60) ThrowInvalidContents("No YAF header found.");
    const int32_t rate = static_cast<int32_t>(LoadLE32(header + 36));
    const int32_t channels = static_cast<int32_t>(LoadLE32(header + 40));
    const int32_t frames = static_cast<int32_t>(LoadLE32(header + 44));
    if (!SameTag(header, "YAF1") || channels <= 0 || frames <= 0 || rate <= 0 || frames > kMaxAudioFrames)
        ThrowInvalidContents("Invalid YAF header.");
    // The counts are checked against the stream before anything is allocated for them.
    const int64_t bytesPerChannel = static_cast<int64_t>(frames) * 4;
    if (bytesPerChannel * channels > BytesLeft(stream)) ThrowInvalidContents("Could not load samples.");
    float scaleValue;
    std::memcpy(&scaleValue, header + 48, 4);
    const double factor = static_cast<double>(scaleValue) / 2147483647.0;

    sampleRate_ = rate;
    bitsPerSample_ = 32;
    SetSize(channels, frames);
    for (int32_t c = 0; c < channels; ++c) {
        // The channel's integers are read in one block into its own memory, then converted in place.
        float* out = Data(c);
        const int64_t got = stream.Read(out, bytesPerChannel);
        const int32_t whole = static_cast<int32_t>(got / 4);
        for (int32_t f = 0; f < whole; ++f) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(out + f);
            out[f] = static_cast<float>(static_cast<int32_t>(LoadLE32(bytes)) * factor);
        }
        if (got < bytesPerChannel) ThrowInvalidContents("Could not load samples.");
    }
}

void AudioSample::LoadYafFile(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    ReadYaf(file);
}

}  // namespace veltrane::audio
