#pragma once
#include <cstdint>
#include <vector>

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::audio {

class AudioSample;

/// The state of one WAV stream between its header and its samples (a local of
/// AudioSample::ReadWav). Every failure is a YException with code 256 and the text
/// "Invalid file contents. " followed by one of: "No WAVe header found.", "The stream is not a
/// RIFF standard file.", "Note a WAVe file.", "No chunk identifier found.", "No format chunk
/// found.", "Invalid format chunk length.", "Invalid WAVe file format tag contents.", "No data
/// chunk length found.", "Invalid data chunk length.", "No unknown chunk length found.",
/// "Invalid unknown chunk length.", "Data chunk before the format chunk.", "Invalid channel
/// count.", "Invalid sample rate.", "Too many sample frames."; bits per sample other than 8, 16,
/// 24, 32 or 64 throw "Invalid source bitrate." (code 0). A file in which no data chunk is found
/// because a chunk runs past the end, or whose data chunk runs past the end without one whole
/// frame, throws "Empty audio file." (code 0).
class WavReader {
public:
    /// Walks the chunks up to the data chunk and leaves the stream at its first byte; returns
    /// without a data chunk (Stream() stays null) when the stream ends first.
    void ReadHeader(YStream& stream);
    /// True when a chunk ran past the end of the stream (a missing last pad byte aside): the file
    /// is damaged, and finding no data chunk in it is no empty file.
    bool ChunkRanPastTheEnd() const { return cutShort_; }
    /// True when the data chunk found claims more bytes than the stream still holds.
    bool DataRunsPastTheEnd() const;
    /// Checks the format for the data chunk found; the frames to allocate for it, no more than
    /// the stream still holds.
    int32_t CheckedFrames();
    /// Reads the data chunk into a sample sized for it; a short read keeps the whole frames read.
    void ReadSamples(AudioSample& sample);

    YStream* Stream() const { return stream_; }
    int32_t Channels() const { return channels_; }
    int32_t BitsPerSample() const { return bitsPerSample_; }
    int32_t SampleRate() const { return sampleRate_; }

private:
    bool isFloat_ = false;
    bool haveFormat_ = false;
    bool cutShort_ = false;
    YStream* stream_ = nullptr;
    int32_t channels_ = 0;
    int32_t bitsPerSample_ = 0;
    int32_t dataLength_ = 0;
    int32_t remaining_ = 0;
    int32_t sampleRate_ = 0;
    std::vector<uint8_t> conversion_;

    void ReadFormat(YStream& stream);
};

/// The RIFF and WAVE check of the first 12 bytes, with the reader's messages.
void ReadRiffWaveHeader(YStream& stream);

}  // namespace veltrane::audio
