/*
 * Builds audio files byte by byte or with libFLAC and LAME, and runs them through AudioSample's
 * readers from memory or disk. ByteWriter is the base: the chunk functions wrap bodies with tags
 * and sizes, and the file functions join chunks under a container header. The builders write the
 * header values they are given without checking them, which lets tests produce inconsistent files.
 * The FLAC callbacks share state through the client data pointer, either the output vector or a
 * DecodeSource.
 */
#include "tests/audio/files/audio_fixtures.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <lame/lame.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace veltrane::test {

// Copies exactly four characters, so shorter identifiers need their padding spelled out, as in
// "fmt ".
ByteWriter& ByteWriter::Tag(const char* tag) {
    bytes.insert(bytes.end(), tag, tag + 4);
    return *this;
}
// Pushes the lowest byte first and ignores bits above the width: 0x1234 becomes 34 12. LE24 and
// LE32 work the same way with more bytes.
ByteWriter& ByteWriter::LE16(uint32_t v) {
    for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}
ByteWriter& ByteWriter::LE24(uint32_t v) {
    for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}
ByteWriter& ByteWriter::LE32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}
// Counts the shift down so that the highest byte goes first: 0x1234 becomes 12 34.
ByteWriter& ByteWriter::BE16(uint32_t v) {
    for (int i = 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}
ByteWriter& ByteWriter::BE32(uint32_t v) {
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}
ByteWriter& ByteWriter::F32(float v) {
    uint32_t u;
    // Copying the bits keeps the float's exact representation, where a cast would convert the
    // value: 1.0f is 0x3F800000 and is written as 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    return LE32(u);
}
ByteWriter& ByteWriter::F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    // The low half goes first so that the eight bytes together are little-endian.
    LE32(static_cast<uint32_t>(u));
    return LE32(static_cast<uint32_t>(u >> 32));
}
ByteWriter& ByteWriter::Raw(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}
ByteWriter& ByteWriter::Zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
}

Bytes Samples16(std::initializer_list<int> values, bool bigEndian) {
    ByteWriter w;
    // The cast keeps the two's-complement bits of negative values: -16384 becomes 0xC000, written
    // as C0 00 when big-endian.
    for (int v : values) bigEndian ? w.BE16(static_cast<uint16_t>(v)) : w.LE16(static_cast<uint16_t>(v));
    return w.bytes;
}

// Produces the 16-byte format body, or 40 bytes for the extensible tag 0xFFFE, where subTag then
// names the real encoding. For 2 channels of 16 bits, align is 4, and at 44100 Hz the byte rate is
// 176400.
Bytes WavFormatBody(uint16_t tag, int16_t channels, int32_t rate, int16_t bits, uint16_t subTag) {
    ByteWriter w;
    const int32_t align = channels * (bits / 8);
    w.LE16(tag).LE16(static_cast<uint16_t>(channels)).LE32(static_cast<uint32_t>(rate));
    w.LE32(static_cast<uint32_t>(rate * align)).LE16(static_cast<uint16_t>(align)).LE16(static_cast<uint16_t>(bits));
    if (tag == 0xFFFE) {
        // The extension size of 22 covers what follows it: 2 bytes of valid bits, 4 of channel
        // mask and 16 of sub-format.
        w.LE16(22).LE16(static_cast<uint16_t>(bits)).LE32(3);
        // The sub-format: its tag, then the rest of the media-subtype identifier.
        w.LE16(subTag).LE16(0).LE16(0x10).LE16(0).Raw({0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    }
    return w.bytes;
}

Bytes RiffChunk(const char* id, const Bytes& body) {
    ByteWriter w;
    w.Tag(id).LE32(static_cast<uint32_t>(body.size())).Raw(body);
    // RIFF chunks start at even offsets, so an odd body gets a pad byte that the size field leaves
    // out: a 3-byte body has size 3 but takes 8 + 3 + 1 = 12 bytes.
    if (body.size() & 1) w.Zeros(1);
    return w.bytes;
}

Bytes WavFile(const std::vector<Bytes>& chunks) {
    // The size starts at 4 for the "WAVE" tag and excludes the 8 bytes of tag and size before it.
    // A 24-byte format chunk with a 12-byte data chunk gives 40 in a 48-byte file.
    size_t size = 4;
    for (const Bytes& c : chunks) size += c.size();
    ByteWriter w;
    w.Tag("RIFF").LE32(static_cast<uint32_t>(size)).Tag("WAVE");
    for (const Bytes& c : chunks) w.Raw(c);
    return w.bytes;
}

Bytes SimpleWav(uint16_t tag, int16_t channels, int32_t rate, int16_t bits, const Bytes& data) {
    return WavFile({RiffChunk("fmt ", WavFormatBody(tag, channels, rate, bits)), RiffChunk("data", data)});
}

// Encodes a double as the big-endian 80-bit float AIFF uses for its rate: sign and 15-bit
// exponent, then a 64-bit mantissa with an explicit leading one. 44100 is 0.6729 * 2^16, so the
// exponent is 16 - 1 + 16383 = 0x400E and the bytes begin 40 0E AC 44.
Bytes Extended80(double value) {
    Bytes out(10, 0);
    // Zero has no leading one to normalize, and the bias below would give it a nonzero exponent,
    // so it is returned as all zeros.
    if (value == 0) return out;
    int exponent;
    const double fraction = std::frexp(std::fabs(value), &exponent);  // value = fraction * 2^exponent
    // The fraction lies in 0.5..1 with 1 excluded, so scaling by 2^64 sets the top bit and still
    // fits in 64 bits.
    const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
    const uint32_t biased = static_cast<uint32_t>(exponent - 1 + 16383) | (value < 0 ? 0x8000u : 0u);
    out[0] = static_cast<uint8_t>(biased >> 8);
    out[1] = static_cast<uint8_t>(biased);
    for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<uint8_t>(mantissa >> (56 - 8 * i));
    return out;
}

// Follows the same padding rule as RiffChunk, but with a big-endian size.
Bytes AiffChunk(const char* id, const Bytes& body) {
    ByteWriter w;
    w.Tag(id).BE32(static_cast<uint32_t>(body.size())).Raw(body);
    if (body.size() & 1) w.Zeros(1);
    return w.bytes;
}

// Gives 18 bytes for plain AIFF when compression is null, and 24 for AIFC with a four-character
// type.
Bytes CommBody(int16_t channels, uint32_t frames, int16_t bits, double rate, const char* compression) {
    ByteWriter w;
    w.BE16(static_cast<uint16_t>(channels)).BE32(frames).BE16(static_cast<uint16_t>(bits)).Raw(Extended80(rate));
    if (compression) w.Tag(compression).Raw({0, 0});  // an empty name, padded to an even length
    return w.bytes;
}

// The first field tells the reader how many filler bytes to skip before the samples, and Zeros
// supplies just that many. The second, the block size, stays 0.
Bytes SsndBody(const Bytes& data, uint32_t offset) {
    ByteWriter w;
    w.BE32(offset).BE32(0).Zeros(offset).Raw(data);
    return w.bytes;
}

Bytes AiffFile(const char* formType, const std::vector<Bytes>& chunks) {
    size_t size = 4;
    for (const Bytes& c : chunks) size += c.size();
    ByteWriter w;
    w.Tag("FORM").BE32(static_cast<uint32_t>(size)).Tag(formType);
    for (const Bytes& c : chunks) w.Raw(c);
    return w.bytes;
}

// Writes a 60-byte little-endian header followed by 32-bit samples. The frame count is stored as
// given, so a consistent file needs channels * frames values: 4 mono frames take 60 + 16 = 76
// bytes.
Bytes YafFile(int32_t rate, int32_t channels, int32_t frames, float scale, const std::vector<int32_t>& samples) {
    ByteWriter w;
    w.Tag("YAF1").Zeros(32).LE32(static_cast<uint32_t>(rate)).LE32(static_cast<uint32_t>(channels));
    w.LE32(static_cast<uint32_t>(frames)).F32(scale).Zeros(8);
    for (int32_t v : samples) w.LE32(static_cast<uint32_t>(v));
    return w.bytes;
}

namespace {

// libFLAC hands over the output in pieces and may reuse its buffer, so the bytes are copied out
// before returning.
FLAC__StreamEncoderWriteStatus AppendEncoded(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                             uint32_t, void* data) {
    auto* out = static_cast<Bytes*>(data);
    out->insert(out->end(), buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Carries the read position and the collected result between the decoder callbacks. The input
// bytes are borrowed and must outlive the decoding.
struct DecodeSource {
    const Bytes* bytes = nullptr;
    size_t position = 0;
    DecodedFlac result;
};

FLAC__StreamDecoderReadStatus ReadSource(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    auto* source = static_cast<DecodeSource*>(data);
    // On entry *bytes is the room in the buffer, and on return it must be the number delivered.
    // Taking the minimum stops at the end of the input, and a count of 0 is reported as end of
    // stream.
    const size_t n = std::min(*bytes, source->bytes->size() - source->position);
    std::memcpy(buffer, source->bytes->data() + source->position, n);
    source->position += n;
    *bytes = n;
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus CollectFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const buffer[], void* data) {
    auto* source = static_cast<DecodeSource*>(data);
    // Block sizes are kept per frame so that a test can see how the encoder split the audio.
    source->result.blockSizes.push_back(frame->header.blocksize);
    // The decoder delivers one array per channel; walking samples outside and channels inside
    // turns them into L0 R0 L1 R1 order.
    for (uint32_t i = 0; i < frame->header.blocksize; ++i)
        for (uint32_t c = 0; c < frame->header.channels; ++c) source->result.interleaved.push_back(buffer[c][i]);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void CollectInfo(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    auto* source = static_cast<DecodeSource*>(data);
    // Other metadata types use different members of the data union, so reading stream_info from
    // them would give nonsense.
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    source->result.channels = static_cast<int32_t>(metadata->data.stream_info.channels);
    source->result.bits = static_cast<int32_t>(metadata->data.stream_info.bits_per_sample);
    source->result.rate = metadata->data.stream_info.sample_rate;
}

// libFLAC refuses to start a decoder without an error callback, so one has to exist even though it
// does nothing.
void IgnoreDecodeError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

}  // namespace

Bytes EncodeFlac(const std::vector<int32_t>& interleaved, int32_t channels, int32_t bits, uint32_t rate) {
    FLAC__StreamEncoder* e = FLAC__stream_encoder_new();
    // Verification makes the encoder decode its own output and fail on any mismatch, so a returned
    // fixture matches its input samples.
    FLAC__stream_encoder_set_verify(e, true);
    FLAC__stream_encoder_set_compression_level(e, 5);
    FLAC__stream_encoder_set_channels(e, static_cast<uint32_t>(channels));
    FLAC__stream_encoder_set_bits_per_sample(e, static_cast<uint32_t>(bits));
    FLAC__stream_encoder_set_sample_rate(e, rate);
    Bytes out;
    // Without a seek callback the encoder can only append. It cannot go back to the stream header
    // at the end, so the total sample count there stays unset.
    if (FLAC__stream_encoder_init_stream(e, AppendEncoded, nullptr, nullptr, nullptr, &out) !=
        FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        throw std::runtime_error("libFLAC refused the fixture's settings");
    // The count is per channel, not per value: 6 stereo values are 3 samples. Finishing flushes
    // the last partial block into out, so the vector is complete only after it.
    const bool ok = FLAC__stream_encoder_process_interleaved(e, interleaved.data(),
                                                             static_cast<uint32_t>(interleaved.size() / channels)) &&
                    FLAC__stream_encoder_finish(e);
    FLAC__stream_encoder_delete(e);
    if (!ok) throw std::runtime_error("libFLAC could not encode the fixture");
    return out;
}

// The callbacks fill source while the decoder runs to the end of the stream; the result is read
// once decoding is over.
DecodedFlac DecodeFlac(const Bytes& bytes) {
    FLAC__StreamDecoder* d = FLAC__stream_decoder_new();
    DecodeSource source;
    source.bytes = &bytes;
    FLAC__stream_decoder_init_stream(d, ReadSource, nullptr, nullptr, nullptr, nullptr, CollectFrame, CollectInfo,
                                     IgnoreDecodeError, &source);
    FLAC__stream_decoder_process_until_end_of_stream(d);
    FLAC__stream_decoder_delete(d);
    return source.result;
}

Bytes EncodeMp3(int32_t channels, int32_t rate, int32_t frames, double frequency) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_brate(lame, 128);
    lame_set_mode(lame, channels == 1 ? MONO : STEREO);
    // Turning the tag off keeps LAME from putting an information frame ahead of the audio.
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_quality(lame, 7);
    // The settings take effect here, so they all have to be made before this call and the encoding
    // after it.
    if (lame_init_params(lame) < 0) throw std::runtime_error("LAME refused the fixture's settings");
    std::vector<short> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        left[static_cast<size_t>(i)] = static_cast<short>(16000 * std::sin(2 * M_PI * frequency * t));
        // The right channel has half the amplitude and 1.5 times the frequency, 660 Hz for 440, so
        // swapped or merged channels can be noticed.
        right[static_cast<size_t>(i)] = static_cast<short>(8000 * std::sin(2 * M_PI * frequency * 1.5 * t));
    }
    // LAME's worst case is 1.25 bytes per sample plus 7200, and the second 7200 leaves room for
    // the flush. For 4000 frames that is 5000 + 14400 = 19400 bytes.
    Bytes out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 7200);
    int n = lame_encode_buffer(lame, left.data(), right.data(), frames, out.data(), static_cast<int>(out.size()));
    if (n < 0) throw std::runtime_error("LAME could not encode the fixture");
    // The encoder holds back samples until a frame is full; flushing writes the rest behind the
    // first n bytes, within the space that remains.
    const int tail = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    if (tail < 0) throw std::runtime_error("LAME could not flush the fixture");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

namespace {

template <class Read>
void ThroughMemory(const Bytes& bytes, Read&& read) {
    YMemoryStream stream;
    // An empty vector may have a null data pointer, so nothing is written for it and the reader
    // meets an empty stream.
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, 0);
    read(stream);
}

}  // namespace

void ReadWavBytes(audio::AudioSample& sample, const Bytes& bytes) {
    ThroughMemory(bytes, [&](YStream& s) { sample.ReadWav(s); });
}
void ReadAiffBytes(audio::AudioSample& sample, const Bytes& bytes) {
    ThroughMemory(bytes, [&](YStream& s) { sample.ReadAiff(s); });
}
void ReadYafBytes(audio::AudioSample& sample, const Bytes& bytes) {
    ThroughMemory(bytes, [&](YStream& s) { sample.ReadYaf(s); });
}
void ReadFlacBytes(audio::AudioSample& sample, const Bytes& bytes, int32_t limit) {
    ThroughMemory(bytes, [&](YStream& s) { sample.ReadFlac(s, limit); });
}
void ReadMp3Bytes(audio::AudioSample& sample, const Bytes& bytes) {
    ThroughMemory(bytes, [&](YStream& s) { sample.ReadMp3(s); });
}

// Returns the path as a YString so that the call can be used directly as a loader argument. The
// file is closed when out goes out of scope, so it is complete once the caller has the path.
YString WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    YString text;
    for (unsigned char c : path) text.AppendChar(c);  // the test paths are ASCII
    return text;
}

// Compares a decoded sample with the shared two-frame stereo data. With 16-bit values divided by
// 32767, the expectations correspond to 32767 and -32767 in the first frame and 0 and 16384 in the
// second.
void ExpectStereoFrames16(const audio::AudioSample& s) {
    // Channel and frame counts are asserted first because the lines below index into the channel
    // data.
    ASSERT_EQ(s.Channels(), 2);
    ASSERT_EQ(s.Frames(), 2);
    EXPECT_EQ(s.SampleRate(), 44100.0);
    EXPECT_EQ(s.BitsPerSample(), 16);
    EXPECT_FLOAT_EQ(s.Data(0)[0], 1.0f);
    EXPECT_FLOAT_EQ(s.Data(1)[0], -1.0f);
    EXPECT_EQ(s.Data(0)[1], 0.0f);
    EXPECT_FLOAT_EQ(s.Data(1)[1], 16384 / 32767.0f);
    // Index 2 lies one past the last frame: the sample must keep a zero there after its audio.
    EXPECT_EQ(s.Data(1)[2], 0.0f);  // guard
}

}  // namespace veltrane::test
