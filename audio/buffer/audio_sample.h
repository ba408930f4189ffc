#pragma once
// The in-memory form of a piece of audio: planar 32-bit float channels, a frame count, a sample
// rate and the bit depth of the file it came from. Every audio file reader decodes into it and
// the FLAC writer encodes from it.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/byte_buffer.h"
#include "core/base/inline_array.h"
#include "core/base/ystring.h"

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::audio {

/// The most frames a channel can hold: a channel block of frames * 4 + 16 bytes stays within a
/// signed 32-bit size.
inline constexpr int32_t kMaxAudioFrames = (INT32_MAX - 16) / 4;

/// The most bytes of decoded samples (4 a sample, over all channels together) the FLAC and MP3
/// decoders produce before they fail with their reader's error: 1 GiB unless changed (46 minutes
/// of stereo at 48 kHz), so a small file of encoded silence cannot exhaust memory, however many
/// channels it claims. FLAC checks the length its stream information states before decoding
/// any frame (a stated length past the budget decodes none) and every frame before keeping it. Any thread.
int64_t AudioDecodeBudget();
/// For tests and fuzz targets: another budget; 0 or less restores the default.
void SetAudioDecodeBudget(int64_t bytes);
/// How many FLAC frames this thread's readers have decoded so far, so that a test can pin what a
/// refused stream costs instead of measuring it.
uint64_t FlacFramesDecoded() noexcept;

/// Pointers with two inline slots; from three entries on a 32-byte-aligned heap block whose
/// capacity is the next power of two at or above the count.
template <class T>
using SmallPtrArray = YInlineArray<T*, 2, 32>;

/// One RIFF chunk kept from a WAV file: the 4-byte identifier, the 4-byte little-endian length
/// (made even), then that many body bytes. The record comes from the byte-buffer pool.
struct AudioChunkDeleter {
    void operator()(YByteBuffer* buffer) const noexcept { ByteBufferPool::Free(buffer); }
};
using AudioChunk = std::unique_ptr<YByteBuffer, AudioChunkDeleter>;

/// The chunks of a WAV file other than "fmt " and "data", with the instrument and sampler data
/// copied out. Each copied block is valid only when its flag is set (it is zero otherwise).
struct AudioChunkList {
    std::vector<AudioChunk> chunks;  // in file order
    bool hasInstrument = false;      // an "inst" chunk was seen
    bool hasSampler = false;         // a "smpl" chunk was seen
    bool hasLoop = false;            // "smpl" declared a loop and its first loop was copied
    uint8_t instrument[7] = {};      // unshifted note, fine tune, gain, low/high note, low/high velocity
    uint8_t sampler[36] = {};        // nine 32-bit little-endian fields of "smpl"
    uint8_t firstLoop[24] = {};      // cue point id, type, start, end, fraction, play count

    /// Walks the RIFF chunks of the stream from its start again and collects them. Throws the
    /// WAV header messages ("Invalid file contents. ..." code 256) for a stream that is not a
    /// RIFF WAVE file, and "Invalid file contents. The file format seems to be broken." for a
    /// negative chunk length; the chunks collected before the failure stay in the list. A chunk
    /// above 1 MiB, or one whose body the stream cuts short, ends the walk.
    void Load(YStream& stream);
};

/// Owned by whoever declares it; not thread-safe. Several threads may read a sample while nobody
/// changes it. Channel and frame indices are the caller's responsibility: nothing is validated.
///
/// An owned channel of n frames is one 32-byte-aligned block of n * 4 + 16 bytes; its data starts
/// 4 bytes in, so one zero guard sample lies before sample 0 and three after the last one.
/// A borrowed view points into memory owned elsewhere, which must outlive the view.
class AudioSample {
public:
    AudioSample();
    ~AudioSample();
    AudioSample(const AudioSample&) = delete;
    AudioSample& operator=(const AudioSample&) = delete;

    int32_t Channels() const { return channels_; }
    int32_t Frames() const { return frames_; }
    double SampleRate() const { return sampleRate_; }
    int32_t BitsPerSample() const { return bitsPerSample_; }
    bool IsBorrowed() const { return borrowed_; }
    /// Sample 0 of a channel; only valid while Frames() > 0.
    float* Data(int32_t channel) { return data_[channel]; }
    const float* Data(int32_t channel) const { return data_[channel]; }
    /// The chunks kept from the last WAV file load, or null.
    const AudioChunkList* ChunkList() const { return chunks_.get(); }
    const YString& Name() const { return name_; }
    void SetName(const YString& name) { name_ = name; }
    void SetSampleRate(double rate) { sampleRate_ = rate; }
    void SetBitsPerSample(int32_t bits) { bitsPerSample_ = bits; }

    /// Frees the audio (unless borrowed) and the chunk list; keeps channels, rate, bits and name.
    void Clear();
    /// Nothing when both equal the current values (the content stays); otherwise Clear and one
    /// owned block per channel. Throws "Out of memory." (code 0) as AllocateChannel does.
    void SetSize(int32_t channels, int32_t frames);
    /// Allocates the channel's block and zeroes its guard samples; the frames are not
    /// initialised. Throws "Out of memory." (code 0) when no block can be had or frames lies
    /// outside 0..kMaxAudioFrames; channels allocated before stay until the next Clear.
    void AllocateChannel(int32_t channel, int32_t frames);
    /// Reallocates only when channels, frames or the rate (by 1e-10 or more) differ; with zero,
    /// every frame is set to 0.0 either way.
    void Create(int32_t channels, double sampleRate, int32_t frames, bool zero);
    /// A borrowed view of the caller's arrays: channel c starts at buffers[c] + offset.
    void AttachBuffers(float* const* buffers, int32_t count, int32_t frames, int32_t offset);
    /// A borrowed view of another sample from a frame offset, at most maxFrames long; takes its
    /// channels, rate and name. The other sample must outlive the view.
    void AttachView(const AudioSample& other, int32_t maxFrames, int32_t offset);
    /// Forgets the channel pointers without freeing any channel memory.
    void Detach();
    /// Frees this sample's audio and takes over the other's channel blocks and frame count;
    /// the other is left detached. Channels, rate, bits and name of this sample stay.
    void TakeChannelsFrom(AudioSample& other);

    /// Stretches or squeezes every channel to frames (0..kMaxAudioFrames) frames, keeping the
    /// content; nothing happens when the count is unchanged. High quality uses a 37-tap
    /// windowed sinc; otherwise RenderSample's cubic reads. keepLevel scales the result by
    /// old / new length. Throws "Out of memory." as SetSize does (the sample then stays).
    /// Defined in audio/dsp/resampler.cpp.
    void ResampleToLength(int32_t frames, bool highQuality, bool keepLevel);

    // ---- Audio files (audio/files/). The readers of outside input throw YException: the
    // messages are listed with each reader's source. ----

    /// A RIFF WAVE stream; clears the sample first. Without a data chunk the sample stays empty,
    /// unless a chunk ran past the end of the stream: that damaged file is "Empty audio file.".
    void ReadWav(YStream& stream);
    /// An AIFF or AIFC stream; clears the sample first.
    void ReadAiff(YStream& stream);
    /// A YAF stream from its current position; clears the sample first.
    void ReadYaf(YStream& stream);
    /// A whole FLAC stream. The sample changes only when decoding succeeded. Fails with "Could
    /// not load FLAC file." once channel 0 holds sampleLimit frames, or when the decoded samples
    /// would pass AudioDecodeBudget().
    void ReadFlac(YStream& stream, int32_t sampleLimit);
    /// Encodes the whole sample as FLAC (24-bit when BitsPerSample() >= 24, else 16-bit) into a
    /// stream that can seek back; samples are clamped to -1..1 first.
    void WriteFlac(YStream& stream) const;
    /// A whole MPEG audio stream; clears the sample first. Damaged frames are skipped.
    void ReadMp3(YStream& stream);

    /// The by-name wrappers open the file for reading and close it afterwards, also on failure.
    /// LoadWavFile also collects the file's other chunks into ChunkList(); a failure there
    /// keeps the audio and the chunks collected so far.
    void LoadWavFile(const YString& path);
    void LoadAiffFile(const YString& path);
    void LoadYafFile(const YString& path);
    void LoadFlacFile(const YString& path, int32_t sampleLimit);
    void LoadMp3File(const YString& path);

    /// For the readers: a new chunk list that replaces the old one.
    AudioChunkList& ReplaceChunkList();
    /// For the readers: fewer frames than allocated, after a short read; the guard samples after
    /// the new end are zeroed. Owned channels only.
    void ShortenTo(int32_t frames);

private:
    SmallPtrArray<float> data_;   // sample 0 of each channel
    SmallPtrArray<void> blocks_;  // start of each channel's block (or the borrowed base)
    int32_t frames_ = 0;
    double sampleRate_ = 48000.0;
    int32_t channels_ = 0;
    int32_t bitsPerSample_ = 32;
    bool borrowed_ = false;
    std::unique_ptr<AudioChunkList> chunks_;
    YString name_;

    void SizePointerArrays(int32_t count);
};

}  // namespace veltrane::audio
