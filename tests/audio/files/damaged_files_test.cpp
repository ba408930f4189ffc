// Every cut of each small fixture, and every header field set to 0, -1 and 0x7FFFFFFF: each read
// ends in a YException or a sample no longer than the file can hold, never in a crash or a hang
// (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <functional>

#include "audio/buffer/audio_sample.h"
#include "io/streams/memory_stream.h"
#include "tests/audio/files/audio_fixtures.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

using Reader = std::function<void(audio::AudioSample&, const Bytes&)>;

// Says where one header number sits, so that EveryFieldValue can overwrite exactly its bytes in a
// copy of the file.
struct Field {
    size_t offset;
    int width;  // bytes
    bool bigEndian;
};

// The sample reader goes first, so bytes it refuses with a YException never reach the chunk list;
// Survives catches that exception.
void ReadWavWithChunks(audio::AudioSample& s, const Bytes& bytes) {
    ReadWavBytes(s, bytes);
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so without the seek Load would start there.
    stream.Seek(0, 0);
    audio::AudioChunkList list;
    try {
        list.Load(stream);
    } catch (const YException&) {
    }
    // Runs after a failed Load too: whatever chunks the list holds by then still count. Their
    // stated sizes may exceed the file by no more than one byte per chunk, so a huge length field
    // can't pass as kept data.
    size_t kept = 0;
    for (const audio::AudioChunk& chunk : list.chunks) kept += static_cast<size_t>(chunk->size);
    EXPECT_LE(kept, bytes.size() + list.chunks.size());
}

// Reads, and checks that what came out is bounded; a YException is an acceptable end.
void Survives(const Reader& read, const Bytes& file, int64_t maxFrames, const std::string& what) {
    audio::AudioSample s;
    try {
        read(s, file);
    } catch (const YException&) {
        // After a refusal nothing is asked of the sample's contents.
        return;
    }
    EXPECT_LE(s.Frames(), maxFrames) << what;
    // The test for frames keeps the index Frames() - 1 from becoming -1 on an empty sample.
    for (int32_t c = 0; c < s.Channels() && s.Frames() > 0; ++c) {
        // The volatile read can't be optimised away, so a buffer shorter than Frames() claims
        // shows up in the sanitizer build.
        volatile float last = s.Data(c)[s.Frames() - 1];
        (void)last;
        EXPECT_EQ(s.Data(c)[s.Frames()], 0.0f) << what;  // the guard after the data
    }
}

void EveryCut(const Reader& read, const Bytes& file, int64_t maxFrames) {
    // Starts with the empty file and stops one byte short of the whole one.
    for (size_t n = 0; n < file.size(); ++n)
        Survives(read, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)), maxFrames,
                 "cut " + std::to_string(n));
}

void EveryFieldValue(const Reader& read, const Bytes& file, const std::vector<Field>& fields, int64_t maxFrames) {
    for (const Field& f : fields)
        for (uint32_t value : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
            // Each value goes into a fresh copy, so just one field is wrong at a time. The offsets
            // aren't checked here: offset + width must lie inside the file.
            Bytes changed = file;
            for (int i = 0; i < f.width; ++i) {
                // For a 2-byte field and 0x7FFFFFFF the low byte is 0xFF and the top byte 0x7F,
                // which gives 32767, the largest int16. Plain shifting would give 0xFFFF, the same
                // as the second value, and the positive extreme would go untested.
                const int shift = 8 * (f.bigEndian ? f.width - 1 - i : i);
                // The top byte of a narrower field takes the top byte of the value (0x7F...).
                const uint32_t v = f.width < 4 && i == (f.bigEndian ? 0 : f.width - 1) ? value >> 24 : value >> shift;
                changed[f.offset + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
            }
            Survives(read, changed, maxFrames, "field at " + std::to_string(f.offset) + " = " + std::to_string(value));
        }
}

// Covers the bytes from `from` up to but not including `to`, or to the end of a shorter file. It
// suits encoded data, where fields don't fall on whole bytes.
void EveryByteValue(const Reader& read, const Bytes& file, size_t from, size_t to, int64_t maxFrames) {
    for (size_t at = from; at < to && at < file.size(); ++at)
        for (uint8_t value : {0x00, 0xFF, 0x7F}) {
            Bytes changed = file;
            changed[at] = value;
            Survives(read, changed, maxFrames, "byte " + std::to_string(at));
        }
}

Bytes SmplBody() {
    ByteWriter w;
    // 60 bytes: 28 of zeros, the loop count 1 at offset 28, a zero, then one 24-byte loop from 2
    // to 6. The Wav test relies on both the length and the place of the count.
    w.Zeros(28).LE32(1).LE32(0).LE32(1).LE32(0).LE32(2).LE32(6).LE32(0).LE32(0);
    return w.bytes;
}

TEST(DamagedFiles, Wav) {
    ByteWriter pcm;
    for (int i = 0; i < 12; ++i) pcm.LE16(static_cast<uint16_t>(i * 1000));
    // The LIST and inst bodies have odd lengths, 3 and 7, so the readers also have to step over
    // pad bytes.
    const Bytes wav = WavFile({RiffChunk("LIST", {'a', 'b', 'c'}), RiffChunk("fmt ", WavFormatBody(1, 2, 8000, 16)),
                               RiffChunk("smpl", SmplBody()), RiffChunk("data", pcm.bytes),
                               RiffChunk("inst", Bytes(7, 1))});
    // A frame takes at least one byte, so the file size in bytes is a ceiling for the frame count.
    const int64_t bound = static_cast<int64_t>(wav.size());
    EveryCut(ReadWavWithChunks, wav, bound);
    // RIFF size; LIST length; fmt length, tag, channels, rate, byte rate, alignment, bits; smpl
    // length and loop count; data length; inst length.
    const size_t fmt = 12 + 12, smpl = fmt + 24, data = smpl + 8 + 60, inst = data + 8 + 24;
    EveryFieldValue(ReadWavWithChunks, wav,
                    {{4, 4, false},
                     {16, 4, false},
                     {fmt + 4, 4, false},
                     {fmt + 8, 2, false},
                     {fmt + 10, 2, false},
                     {fmt + 12, 4, false},
                     {fmt + 16, 4, false},
                     {fmt + 20, 2, false},
                     {fmt + 22, 2, false},
                     {smpl + 4, 4, false},
                     {smpl + 8 + 28, 4, false},
                     {data + 4, 4, false},
                     {inst + 4, 4, false}},
                    bound);

    ByteWriter floats;
    for (int i = 0; i < 8; ++i) floats.F32(i * 0.1f);
    const Bytes floatWav = SimpleWav(3, 2, 48000, 32, floats.bytes);
    EveryCut(ReadWavWithChunks, floatWav, bound);
    // With no chunk before the format, the channels are at 22, the bits at 34 and the data length
    // at 40.
    EveryFieldValue(ReadWavWithChunks, floatWav, {{22, 2, false}, {34, 2, false}, {40, 4, false}}, bound);
}

TEST(DamagedFiles, Aiff) {
    ByteWriter pcm;
    for (int i = 0; i < 8; ++i) pcm.BE16(static_cast<uint16_t>(i * 1000));
    for (const char* form : {"AIFF", "AIFC"}) {
        const bool aifc = form[3] == 'C';
        // The samples are big-endian even under "sowt", which means little-endian; it doesn't
        // matter, as only sizes are checked here.
        const Bytes aiff = AiffFile(form, {AiffChunk("NAME", {'x'}),
                                           AiffChunk("COMM", CommBody(2, 4, 16, 44100.0, aifc ? "sowt" : nullptr)),
                                           AiffChunk("SSND", SsndBody(pcm.bytes, 2))});
        const int64_t bound = static_cast<int64_t>(aiff.size());
        EveryCut(ReadAiffBytes, aiff, bound);
        // NAME takes 10 bytes with its pad. The COMM body is 18 bytes, or 24 with the compression
        // type, and that moves SSND. The fields from comm + 16 to comm + 25 are the 10-byte rate
        // in three pieces.
        const size_t comm = 12 + 10, ssnd = comm + 8 + (aifc ? 24 : 18);
        EveryFieldValue(ReadAiffBytes, aiff,
                        {{4, 4, true},
                         {16, 4, true},
                         {comm + 4, 4, true},
                         {comm + 8, 2, true},
                         {comm + 10, 4, true},
                         {comm + 14, 2, true},
                         {comm + 16, 2, true},
                         {comm + 18, 4, true},
                         {comm + 22, 4, true},
                         {ssnd + 4, 4, true},
                         {ssnd + 8, 4, true},
                         {ssnd + 12, 4, true}},
                        bound);
    }
}

TEST(DamagedFiles, Yaf) {
    const Bytes yaf = YafFile(8000, 2, 3, 1.0f, {1, 2, 3, 4, 5, 6});
    // A cut leaves the stated frame count alone, so the bound is the true 3 frames; changed fields
    // get the looser bound of the file size.
    EveryCut(ReadYafBytes, yaf, 3);
    EveryFieldValue(ReadYafBytes, yaf, {{36, 4, false}, {40, 4, false}, {44, 4, false}, {48, 4, false}},
                    static_cast<int64_t>(yaf.size()));
}

TEST(DamagedFiles, Flac) {
    // 524288 bytes are 65536 stereo frames of 4-byte floats, the same number as the 1 << 16 bound
    // below.
    DecodeBudgetScope budget(1 << 19);
    std::vector<int32_t> values;
    // Spreads the values over -30000..29999, which fits both depths and leaves the encoder little
    // to compress.
    for (int i = 0; i < 2 * 300; ++i) values.push_back((i * 7919) % 60000 - 30000);
    for (int32_t bits : {16, 24}) {
        const Bytes flac = EncodeFlac(values, 2, bits, 44100);
        // ReadFlacBytes has a third parameter, and its default is lost through a function pointer,
        // so Reader can't hold it directly.
        const Reader read = [](audio::AudioSample& s, const Bytes& b) { ReadFlacBytes(s, b); };
        EveryCut(read, flac, 300);
        // 42 is the 4-byte marker, a 4-byte block header and 34 bytes of stream information.
        EveryByteValue(read, flac, 0, 42 + 40, 1 << 16);  // the marker, the stream information, the first frame
    }
}

TEST(DamagedFiles, Mp3) {
    DecodeBudgetScope budget(1 << 19);
    const Bytes mp3 = EncodeMp3(2, 44100, 2000, 440.0);
    const Reader read = [](audio::AudioSample& s, const Bytes& b) { ReadMp3Bytes(s, b); };
    EveryCut(read, mp3, 1 << 16);
    // 40 bytes reach past the first frame's 4-byte header and its 32 bytes of stereo side
    // information.
    EveryByteValue(read, mp3, 0, 40, 1 << 16);
}

}  // namespace
