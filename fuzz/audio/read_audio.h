#pragma once
// Arbitrary bytes through one of the audio readers on a memory stream: the read ends in a sample
// or a YException, never a crash, a hang or an allocation the data merely claims.
#include <cstddef>
#include <cstdint>

#include "audio/buffer/audio_sample.h"
#include "core/base/exception.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

/// Runs read(sample, stream) on the bytes; a decodeBudget above 0 (bytes over all channels)
/// lowers the FLAC and MP3 decode budget first, so that small inputs of encoded silence stay cheap.
template <class Read>
void ReadAudio(const uint8_t* data, size_t size, int64_t decodeBudget, Read&& read) {
    if (decodeBudget > 0) audio::SetAudioDecodeBudget(decodeBudget);
    YMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, 0);
    audio::AudioSample sample;
    try {
        read(sample, stream);
    } catch (const YException&) {
    }
}
