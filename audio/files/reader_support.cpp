/*
 * Builds the error texts and runs the checks that audio readers apply to values from a file's
 * header before they size buffers or divide by them.
 */
#include "audio/files/reader_support.h"

#include "audio/buffer/audio_sample.h"
#include "core/base/exception.h"
#include "io/streams/stream.h"

namespace veltrane::audio {

void ThrowInvalidContents(const char* text) {
    YString message("Invalid file contents. ");
    message.Append(YString(text));
    throw YException(message, YException::kIo);
}

void CheckPcmBits(int32_t bits) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
        throw YException("Invalid source bitrate.", YException::kGeneral);
}

void CheckFrameCount(int64_t frames) {
    if (frames < 0 || frames > kMaxAudioFrames) ThrowInvalidContents("Too many sample frames.");
}

int64_t BytesLeft(YStream& stream) {
    // Negative after a seek beyond the end; callers compare the result with chunk lengths, so it
    // stops at 0.
    const int64_t left = stream.GetSize() - stream.GetPosition();
    return left > 0 ? left : 0;
}

}  // namespace veltrane::audio
