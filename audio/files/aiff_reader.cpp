// AIFF and AIFC: big-endian chunks, "COMM" with the format, "SSND" with the samples. Failures:
// a short read throws the stream's incomplete-read error; otherwise "Invalid file contents. "
// followed by "The stream is not an AIFF standard file.", "Invalid sample rate.", "Unsupported
// AIFC compression type.", "Sound data chunk before the COMM chunk.", "Invalid channel count.",
// "Too many sample frames." or "Could not load AIFF samples."; bits the converter does not know
// throw "Invalid source bitrate." (code 0).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "audio/files/pcm_convert.h"
#include "audio/files/reader_support.h"
#include "io/streams/file_stream.h"

namespace veltrane::audio {

namespace {

void ReadExact(YStream& stream, void* buffer, int64_t length) {
    if (stream.Read(buffer, length) < length) YStream::ThrowIncompleteRead();
}

// The COMM rate: an IEEE 754 80-bit extended value (sign, 15-bit exponent biased by 16383,
// 64-bit mantissa with an explicit integer bit), taken to the nearest integer. Infinities,
// not-a-numbers and rates that round to 0 or below are refused.
double ReadExtendedRate(const uint8_t* p) {
    const uint16_t head = LoadBE16(p);
    const int32_t exponent = head & 0x7FFF;
    const uint64_t mantissa = static_cast<uint64_t>(LoadBE32(p + 2)) << 32 | LoadBE32(p + 6);
    if (exponent == 0x7FFF) ThrowInvalidContents("Invalid sample rate.");
    double value = exponent == 0 && mantissa == 0 ? 0.0 : std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    if (head & 0x8000) value = -value;
    const double rate = std::round(value);
    if (!std::isfinite(rate) || rate <= 0.0) ThrowInvalidContents("Invalid sample rate.");
    return rate;
}

struct AiffFormat {
    bool haveComm = false;
    bool bigEndian = true;
    bool isFloat = false;
    int32_t channels = 0;
    int32_t bits = 0;
    double rate = 0.0;
};

// The AIFC compression types this reader knows: integers in either byte order, and floats.
void ReadCompression(const uint8_t* type, AiffFormat& format) {
    if (SameTag(type, "NONE") || SameTag(type, "twos")) {
    } else if (SameTag(type, "sowt")) {
        format.bigEndian = false;
    } else if (SameTag(type, "fl32") || SameTag(type, "fl64")) {
        format.isFloat = true;
    } else {
        ThrowInvalidContents("Unsupported AIFC compression type.");
    }
}

constexpr int32_t kConversionBlock = 1 << 16;  // bytes per read of the sound data

// The whole frames of the sound data, converted from the stream in blocks straight into the
// channels (the data is never held a second time): big-endian unless "sowt", 8-bit samples signed.
void ReadSoundData(AudioSample& sample, YStream& stream, const AiffFormat& format, int64_t length) {
    const int32_t width = format.bits / 8;
    const int32_t frameBytes = format.channels * width;
    const int32_t frames = static_cast<int32_t>(length / frameBytes);
    sample.SetSize(format.channels, frames);
    PcmLayout layout;
    layout.bits = format.bits;
    layout.isFloat = format.isFloat;
    layout.bigEndian = format.bigEndian && width > 1;
    layout.signed8 = true;
    layout.stride = frameBytes;
    const int32_t blockFrames = std::max(1, kConversionBlock / frameBytes);
    std::vector<uint8_t> block(static_cast<size_t>(blockFrames) * static_cast<size_t>(frameBytes) + kPcmBlockSlack);
    std::vector<float*> out(static_cast<size_t>(format.channels));
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(blockFrames, frames - done);
        const int64_t bytes = static_cast<int64_t>(n) * frameBytes;
        if (stream.Read(block.data(), bytes) < bytes) {
            sample.Clear();
            ThrowInvalidContents("Could not load AIFF samples.");
        }
        for (int32_t c = 0; c < format.channels; ++c) out[static_cast<size_t>(c)] = sample.Data(c) + done;
        ConvertPcmBlock(out.data(), format.channels, block.data(), n, layout);
        done += n;
    }
}

}  // namespace

void AudioSample::ReadAiff(YStream& stream) {
    Clear();
    uint8_t form[12];
    ReadExact(stream, form, 4);
    if (!SameTag(form, "FORM")) ThrowInvalidContents("The stream is not an AIFF standard file.");
    ReadExact(stream, form + 4, 8);
    const bool aifc = SameTag(form + 8, "AIFC");
    if (!aifc && !SameTag(form + 8, "AIFF")) ThrowInvalidContents("The stream is not an AIFF standard file.");

    AiffFormat format;
    for (;;) {
        uint8_t chunk[8];
        ReadExact(stream, chunk, 8);
        const int64_t size = LoadBE32(chunk + 4);  // unsigned: every chunk moves the walk forward
        if (SameTag(chunk, "COMM")) {
            uint8_t comm[18];
            ReadExact(stream, comm, 18);
            format.channels = static_cast<int16_t>(LoadBE16(comm));
            format.bits = static_cast<int16_t>(LoadBE16(comm + 6));
            format.rate = ReadExtendedRate(comm + 8);
            format.bigEndian = true;
            format.isFloat = false;
            if (aifc) {
                uint8_t type[4];
                ReadExact(stream, type, 4);
                ReadCompression(type, format);
                stream.Seek(size - 22, 1);
            } else {
                stream.Seek(size - 18, 1);
            }
            format.haveComm = true;
        } else if (SameTag(chunk, "SSND")) {
            if (!format.haveComm) ThrowInvalidContents("Sound data chunk before the COMM chunk.");
            if (format.channels < 1) ThrowInvalidContents("Invalid channel count.");
            CheckPcmBits(format.bits);
            uint8_t head[8];
            ReadExact(stream, head, 8);
            const int64_t offset = LoadBE32(head);
            stream.Seek(offset, 1);
            const int64_t length = size - offset - 8;
            if (length < 0 || length > BytesLeft(stream)) ThrowInvalidContents("Could not load AIFF samples.");
            const int32_t width = format.bits / 8;
            CheckFrameCount(length / (static_cast<int64_t>(format.channels) * width));
            if (length > INT32_MAX) ThrowInvalidContents("Too many sample frames.");
            sampleRate_ = format.rate;
            bitsPerSample_ = format.bits;
            if (length == 0) return;
            ReadSoundData(*this, stream, format, length);
            return;
        } else {
            stream.Seek(size + (size & 1), 1);
        }
    }
}

void AudioSample::LoadAiffFile(const YString& path) {
    YFileStream file(path, YFileStream::kRead);
    ReadAiff(file);
}

}  // namespace veltrane::audio
