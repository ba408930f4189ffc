/*
 * Reads RIFF/WAVE files in two independent walks over their chunks: one for the audio, one for the
 * chunks kept beside it. WavReader::ReadHeader walks until it stands on the first byte of the data
 * chunk, CheckedFrames validates the format and counts the whole frames, and ReadSamples fills a
 * sample that the caller has already sized. AudioSample::ReadWav runs these in that order.
 * AudioChunkList::Load starts again from the RIFF header and copies the chunks other than format
 * and data.
 */
#include "audio/files/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "audio/files/pcm_convert.h"
#include "audio/files/reader_support.h"
#include "core/base/exception.h"
#include "io/streams/file_stream.h"
#include "kernels/kernels.h"

namespace veltrane::audio {

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// A larger chunk ends the walk in AudioChunkList::Load, which bounds what a length field can make
// it allocate.
constexpr int64_t kMaxKeptChunk = 1048576;
constexpr int32_t kStereoFloatBlock = 512;        // frames per read of 32-bit float stereo data
constexpr int32_t kWavConversionBlock = 1 << 16;  // bytes per read of data that is converted

int32_t LoadLE32Signed(const uint8_t* p) { return static_cast<int32_t>(LoadLE32(p)); }

// A RIFF length made even; lengths below 0 count as 0.
int64_t EvenLength(int32_t length) { return length <= 0 ? 0 : static_cast<int64_t>(length) + (length & 1); }

}  // namespace

// Leaves the stream at byte 12, on the first chunk identifier. The RIFF length in bytes 4 to 7 is
// not examined; the chunk walks rely on the stream's own end.
void ReadRiffWaveHeader(YStream& stream) {
    uint8_t header[12];
    if (stream.Read(header, 12) < 12) ThrowInvalidContents("No WAVe header found.");
    if (!SameTag(header, "RIFF")) ThrowInvalidContents("The stream is not a RIFF standard file.");
    if (!SameTag(header + 8, "WAVE")) ThrowInvalidContents("Note a WAVe file.");
}

// Expects the stream just after the "fmt " identifier and leaves it at the next chunk. Offsets
// into the buffer are 4 higher than in the chunk body, because the length comes first.
void WavReader::ReadFormat(YStream& stream) {
    uint8_t format[20];  // the chunk length and the first 16 body bytes
    if (stream.Read(format, 20) < 20) ThrowInvalidContents("No format chunk found.");
    const int32_t length = LoadLE32Signed(format);
    // A shorter chunk would send the walk backwards, possibly in a circle.
    if (length < 16) ThrowInvalidContents("Invalid format chunk length.");
    const uint16_t tag = LoadLE16(format + 4);
    int64_t consumed = 16;
    if (tag == kTagPcm || tag == kTagFloat) {
        isFloat_ = tag == kTagFloat;
    } else if (tag == kTagExtensible) {
        // An extensible chunk too short to hold a sub-format counts as integer PCM.
        isFloat_ = false;
        if (length >= 40) {  // the extension holds the sub-format, whose first two bytes are a tag
            uint8_t extension[24];
            if (stream.Read(extension, 24) < 24) ThrowInvalidContents("No format chunk found.");
            consumed = 40;
            // Byte 8 of the extension is byte 24 of the chunk body, where the sub-format
            // identifier begins.
            const uint16_t subTag = LoadLE16(extension + 8);
            if (subTag != kTagPcm && subTag != kTagFloat) ThrowInvalidContents("Invalid WAVe file format tag contents.");
            isFloat_ = subTag == kTagFloat;
        }
    } else {
        ThrowInvalidContents("Invalid WAVe file format tag contents.");
    }
    // Counts above 32767 turn negative here and are refused later by CheckedFrames.
    channels_ = static_cast<int16_t>(LoadLE16(format + 6));
    sampleRate_ = LoadLE32Signed(format + 8);
    bitsPerSample_ = static_cast<int16_t>(LoadLE16(format + 18));
    haveFormat_ = true;
    const int64_t rest = EvenLength(length) - consumed;
    // A missing pad byte does not count as cut short. For a length of 17, rest is 2 but one real
    // byte remains, so one byte left in the stream is enough.
    if (rest - (length & 1) > BytesLeft(stream)) cutShort_ = true;
    stream.Seek(rest, 1);
}

// Ends in one of two ways: stream_ is set and the stream stands on the first data byte, or the
// chunks ran out and stream_ stays null. Chunks after the data are not visited.
void WavReader::ReadHeader(YStream& stream) {
    conversion_ = {};
    stream_ = nullptr;
    cutShort_ = false;
    ReadRiffWaveHeader(stream);
    if (stream.IsEnd()) return;
    for (;;) {
        uint8_t id[4];
        if (stream.Read(id, 4) < 4) ThrowInvalidContents("No chunk identifier found.");
        if (SameTag(id, "fmt ")) {
            ReadFormat(stream);
        } else if (SameTag(id, "data")) {
            uint8_t length[4];
            if (stream.Read(length, 4) < 4) ThrowInvalidContents("No data chunk length found.");
            const int32_t n = LoadLE32Signed(length);
            // The length is read as signed, so chunks of 2 GiB and more appear negative and are
            // refused together with empty ones.
            if (n <= 0) ThrowInvalidContents("Invalid data chunk length.");
            if (!haveFormat_) ThrowInvalidContents("Data chunk before the format chunk.");
            dataLength_ = remaining_ = n;
            // Borrowed, not owned: the stream must outlive the calls that read samples from it.
            stream_ = &stream;
            return;
        } else {
            uint8_t length[4];
            if (stream.Read(length, 4) < 4) ThrowInvalidContents("No unknown chunk length found.");
            const int32_t n = LoadLE32Signed(length);
            // Lengths of -1 and -2 are let through and count as 0 in EvenLength, so the walk goes
            // on directly behind the length field.
            if (n < -2) ThrowInvalidContents("Invalid unknown chunk length.");
            if (EvenLength(n) - (n & 1) > BytesLeft(stream)) cutShort_ = true;
            stream.Seek(EvenLength(n), 1);
        }
        if (stream.IsEnd()) return;
    }
}

// Measures from the current position, so the answer holds while the stream still stands at the
// start of the data, before ReadSamples moves it.
bool WavReader::DataRunsPastTheEnd() const { return stream_ && dataLength_ > BytesLeft(*stream_); }

// Needs a data chunk, since it uses stream_ without a test. The channel and depth checks come
// first because they keep frameBytes above 0 for the division.
int32_t WavReader::CheckedFrames() {
    if (channels_ < 1) ThrowInvalidContents("Invalid channel count.");
    CheckPcmBits(bitsPerSample_);
    if (sampleRate_ <= 0) ThrowInvalidContents("Invalid sample rate.");
    const int64_t frameBytes = static_cast<int64_t>(channels_) * (bitsPerSample_ / 8);
    // A data chunk longer than the stream loads the whole frames the stream holds.
    const int64_t frames = std::min<int64_t>(dataLength_, BytesLeft(*stream_)) / frameBytes;
    CheckFrameCount(frames);
    return static_cast<int32_t>(frames);
}

// Fills the sample from frame 0 with as many frames as it is sized for, and may be called
// repeatedly to work through the data. With 1000 bytes of 16-bit mono and a 200-frame sample, the
// calls take 400, 400 and 200 bytes; the third shortens the sample to 100 frames, and a fourth
// clears it.
void WavReader::ReadSamples(AudioSample& sample) {
    if (remaining_ == 0) {
        sample.Clear();
        return;
    }
    const int32_t frames = sample.Frames();
    if (frames <= 0) {  // no whole frame: the sample stays empty
        remaining_ = 0;
        return;
    }
    const int32_t frameBytes = (bitsPerSample_ / 8) * channels_;
    const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(frames) * frameBytes, remaining_);
    int64_t got = 0;
    const bool floatData = bitsPerSample_ == 32 && isFloat_;
    if (floatData && channels_ == 1 && sample.Channels() == 1) {
        // Mono float data already has the channel's own layout, so it is read straight into place.
        got = stream_->Read(sample.Data(0), wanted);
        if (got < wanted) sample.ShortenTo(static_cast<int32_t>(got / frameBytes));
    } else if (floatData && channels_ == 2 && sample.Channels() == 2) {
        float block[2 * kStereoFloatBlock];
        int32_t done = 0;
        while (done < frames) {
            const int32_t n = std::min(kStereoFloatBlock, frames - done);
            const int64_t read = stream_->Read(block, static_cast<int64_t>(n) * 8);
            // A frame cut in the middle is dropped: 20 bytes read give 2 whole frames.
            const int32_t whole = static_cast<int32_t>(read / 8);
            veltrane::kernels::DeinterleaveStereo(sample.Data(0) + done, sample.Data(1) + done, block, whole * 2);
            done += whole;
            got += read;
            if (whole < n) {
                sample.ShortenTo(done);
                break;
            }
        }
    } else {
        // Converted from the file in blocks straight into the channels: the data chunk is never
        // held a second time. Frames of other channels than the sample's are passed over.
        PcmLayout layout;
        layout.bits = bitsPerSample_;
        layout.isFloat = isFloat_;
        layout.stride = frameBytes;
        // 16-bit stereo gets 16384 frames per block. With very many channels one frame can exceed
        // the block size, and the maximum then keeps the loop advancing by one frame.
        const int32_t blockFrames = std::max(1, kWavConversionBlock / frameBytes);
        // The slack lets ConvertPcmBlock load the last 24-bit sample as four bytes without leaving
        // the buffer.
        conversion_.resize(static_cast<size_t>(blockFrames) * static_cast<size_t>(frameBytes) + kPcmBlockSlack);
        const int32_t channels = sample.Channels();
        std::vector<float*> out(static_cast<size_t>(channels));
        const int32_t wantedFrames = static_cast<int32_t>(wanted / frameBytes);
        int32_t done = 0;
        while (done < wantedFrames) {
            const int32_t n = std::min(blockFrames, wantedFrames - done);
            const int64_t asked = static_cast<int64_t>(n) * frameBytes;
            const int64_t read = stream_->Read(conversion_.data(), asked);
            const int32_t whole = static_cast<int32_t>(std::max<int64_t>(read, 0) / frameBytes);
            // The targets move on with each block, because ConvertPcmBlock counts its frames from
            // 0.
            for (int32_t c = 0; c < channels; ++c) out[static_cast<size_t>(c)] = sample.Data(c) + done;
            ConvertPcmBlock(out.data(), channels, conversion_.data(), whole, layout);
            done += whole;
            got += std::max<int64_t>(read, 0);
            if (read < asked) break;
        }
        // Covers both a short read and a data chunk with fewer frames left than the sample has
        // room for.
        if (done < frames) sample.ShortenTo(done);
    }
    // A short read means the stream has ended, so nothing remains whatever the header promised,
    // and the next call clears the sample.
    remaining_ = got < wanted ? 0 : remaining_ - static_cast<int32_t>(wanted);
}

void AudioSample::ReadWav(YStream& stream) {
    Clear();
    WavReader reader;
    reader.ReadHeader(stream);
    // No data chunk: an empty sample when the chunks end with the file; when one ran past its
    // end, a damaged file whose audio is missing.
    if (!reader.Stream()) {
        if (reader.ChunkRanPastTheEnd()) throw YException("Empty audio file.", YException::kGeneral);
        return;
    }
    const int32_t frames = reader.CheckedFrames();
    // Zero frames are an error when the data chunk was cut off. A complete chunk smaller than one
    // frame, such as 3 bytes of 16-bit stereo, gives an empty sample instead.
    if (frames == 0 && reader.DataRunsPastTheEnd()) throw YException("Empty audio file.", YException::kGeneral);
    bitsPerSample_ = reader.BitsPerSample();
    const double rate = reader.SampleRate();
    // The negated comparison is also true when a rate is NaN, so such a sample is set up afresh.
    if (reader.Channels() != channels_ || frames != frames_ || !(std::fabs(rate - sampleRate_) < 1e-10)) {
        Clear();
        sampleRate_ = rate;
        SetSize(reader.Channels(), frames);
    }
    // Takes its frame count from the sample, so the sizing above has to come first.
    reader.ReadSamples(*this);
}

// Keeps each chunk as one block of identifier, length and body. An oversized or truncated chunk
// ends the walk quietly with the chunks gathered so far, while a missing identifier or length
// field throws.
void AudioChunkList::Load(YStream& stream) {
    chunks.clear();
    hasInstrument = hasSampler = hasLoop = false;
    ReadRiffWaveHeader(stream);
    while (!stream.IsEnd()) {
        uint8_t head[8];
        if (stream.Read(head, 4) < 4) ThrowInvalidContents("No chunk identifier found.");
        if (stream.Read(head + 4, 4) < 4) ThrowInvalidContents("No unknown chunk length found.");
        const int32_t length = LoadLE32Signed(head + 4);
        if (length < 0) ThrowInvalidContents("The file format seems to be broken.");
        const int64_t even = EvenLength(length);
        if (SameTag(head, "fmt ") || SameTag(head, "data")) {
            stream.Seek(even, 1);
            continue;
        }
        if (even > kMaxKeptChunk) return;
        // A body the stream cuts short is not kept; only a last pad byte may be missing.
        const int64_t left = BytesLeft(stream);
        if (even > left + (length & 1)) return;
        AudioChunk chunk(ByteBufferPool::Allocate());
        chunk->Resize(even + 8);
        uint8_t* bytes = chunk->data;
        std::memcpy(bytes, head, 4);
        // The even length is stored, so it matches the kept body with its pad byte: a 5-byte chunk
        // is written with length 6.
        const uint32_t stored = static_cast<uint32_t>(even);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(stored >> (8 * i));
        uint8_t* body = bytes + 8;
        const int64_t got = stream.Read(body, even);
        if (got < even - (length & 1)) return;
        // At most the pad byte is missing at this point; it is zeroed so that no stale buffer
        // content is kept.
        if (got < even) std::memset(body + got, 0, static_cast<size_t>(even - got));
        if (SameTag(head, "inst")) {
            std::memcpy(instrument, body, static_cast<size_t>(std::min<int64_t>(even, 7)));
            hasInstrument = true;
        } else if (SameTag(head, "smpl")) {
            std::memcpy(sampler, body, static_cast<size_t>(std::min<int64_t>(even, 36)));
            hasSampler = true;
            // The loop count sits at byte 28 of the body and the first 24-byte loop record at
            // bytes 36 to 59. The size tests keep both reads inside the body; a shorter record is
            // copied as far as it goes.
            if (even >= 32 && LoadLE32(body + 28) != 0 && even > 36) {
                std::memcpy(firstLoop, body + 36, static_cast<size_t>(std::min<int64_t>(even, 60) - 36));
                hasLoop = true;
            }
        }
        chunks.push_back(std::move(chunk));
    }
}

void AudioSample::LoadWavFile(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    ReadWav(file);
    // Reading the audio has moved the stream, and the chunk walk begins with the RIFF header
    // again.
    file.Seek(0, 0);
    AudioChunkList& list = ReplaceChunkList();
    ExceptionGuard("Load custom chunks", [&] { list.Load(file); });
}

}  // namespace veltrane::audio
