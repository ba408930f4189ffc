#pragma once
// Small writers for the audio file tests: RIFF/WAV, AIFF/AIFC and YAF byte builders, and FLAC
// and MP3 encoders on the real libFLAC and LAME.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "core/base/ystring.h"

using namespace veltrane;

namespace veltrane::test {

using Bytes = std::vector<uint8_t>;

/// Appends numbers and tags to a byte vector.
struct ByteWriter {
    Bytes bytes;
    ByteWriter& Tag(const char* tag);
    ByteWriter& LE16(uint32_t v);
    ByteWriter& LE24(uint32_t v);
    ByteWriter& LE32(uint32_t v);
    ByteWriter& BE16(uint32_t v);
    ByteWriter& BE32(uint32_t v);
    ByteWriter& F32(float v);
    ByteWriter& F64(double v);
    ByteWriter& Raw(const Bytes& more);
    ByteWriter& Zeros(size_t n);
};

/// 16-bit samples, little- or big-endian.
Bytes Samples16(std::initializer_list<int> values, bool bigEndian = false);

/// A "fmt " body of 16 bytes (or 40 for the extensible tag with a sub-format tag).
Bytes WavFormatBody(uint16_t tag, int16_t channels, int32_t rate, int16_t bits, uint16_t subTag = 0);
/// A RIFF chunk: identifier, length, body, and a pad byte after an odd body.
Bytes RiffChunk(const char* id, const Bytes& body);
/// "RIFF", the size, "WAVE", then the chunks as given.
Bytes WavFile(const std::vector<Bytes>& chunks);
/// A plain PCM or float WAV with a format and a data chunk.
Bytes SimpleWav(uint16_t tag, int16_t channels, int32_t rate, int16_t bits, const Bytes& data);

/// The 10-byte IEEE 754 extended form of a rate.
Bytes Extended80(double value);
/// An AIFF chunk (big-endian size, pad byte after an odd body).
Bytes AiffChunk(const char* id, const Bytes& body);
/// A COMM body; with a compression type for AIFC.
Bytes CommBody(int16_t channels, uint32_t frames, int16_t bits, double rate, const char* compression = nullptr);
/// An SSND body: offset, block size, then the data (after `offset` filler bytes).
Bytes SsndBody(const Bytes& data, uint32_t offset = 0);
/// "FORM", the size, the form type ("AIFF" or "AIFC"), then the chunks.
Bytes AiffFile(const char* formType, const std::vector<Bytes>& chunks);

/// A YAF file: the 60-byte header and the given planar integers.
Bytes YafFile(int32_t rate, int32_t channels, int32_t frames, float scale, const std::vector<int32_t>& samples);

/// Interleaved integer samples encoded by libFLAC at the given depth (MD5 on, verify on).
Bytes EncodeFlac(const std::vector<int32_t>& interleaved, int32_t channels, int32_t bits, uint32_t rate);
/// What libFLAC decodes from the bytes: interleaved integers, channels, bits and rate.
struct DecodedFlac {
    std::vector<int32_t> interleaved;
    int32_t channels = 0;
    int32_t bits = 0;
    uint32_t rate = 0;
    std::vector<uint32_t> blockSizes;
};
DecodedFlac DecodeFlac(const Bytes& bytes);

/// A sine of the given frequency encoded by LAME at 128 kbit/s (constant bit rate).
Bytes EncodeMp3(int32_t channels, int32_t rate, int32_t frames, double frequency);

/// Reads bytes through a memory stream with one of the sample's readers.
void ReadWavBytes(audio::AudioSample& sample, const Bytes& bytes);
void ReadAiffBytes(audio::AudioSample& sample, const Bytes& bytes);
void ReadYafBytes(audio::AudioSample& sample, const Bytes& bytes);
void ReadFlacBytes(audio::AudioSample& sample, const Bytes& bytes, int32_t limit = INT32_MAX);
void ReadMp3Bytes(audio::AudioSample& sample, const Bytes& bytes);

/// Writes bytes to a file; the path as a YString.
YString WriteBytes(const std::string& path, const Bytes& bytes);

/// The frames {32767, -32767} and {0, 16384} of 16-bit stereo at 44100 Hz, as the readers give them.
inline const std::initializer_list<int> kStereoFrames16 = {32767, -32767, 0, 16384};
void ExpectStereoFrames16(const audio::AudioSample& sample);

/// Another FLAC and MP3 decode budget (bytes over all channels) for a scope.
class DecodeBudgetScope {
public:
    explicit DecodeBudgetScope(int64_t bytes) { audio::SetAudioDecodeBudget(bytes); }
    ~DecodeBudgetScope() { audio::SetAudioDecodeBudget(0); }
};

}  // namespace veltrane::test
