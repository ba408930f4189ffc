/*
 * Feeds WAV images assembled chunk by chunk to the reader and checks the floats, frame counts,
 * sample rates and exception texts that come out. The WavReader tests pass bytes through
 * ReadWavBytes, while the WavChunks tests write a real file and call LoadWavFile, then look at the
 * chunk list kept beside the audio. Damage is graded: a cut data chunk keeps its whole frames, a
 * missing one loads as empty, and a malformed structure throws. Trouble met while collecting the
 * extra chunks never costs the audio.
 */
#include "audio/files/wav_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "audio/buffer/audio_sample.h"
#include "tests/audio/files/audio_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

// The extensible tag does not describe the samples itself; the sub-format in the longer format
// body does, which is why the cases below carry a second tag.
constexpr uint16_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;

TEST(WavReader, SixteenBitStereo) {
    audio::AudioSample s;
    ReadWavBytes(s, SimpleWav(kFormatPcm, 2, 44100, 16, Samples16(kStereoFrames16)));
    ExpectStereoFrames16(s);
}

TEST(WavReader, EightBitIsCentredOn128) {
    audio::AudioSample s;
    // The divisor is 127 on both sides of the centre, so 255 gives (255 - 128) / 127 = 1 while 0
    // gives -128 / 127, a little below -1.
    ReadWavBytes(s, SimpleWav(kFormatPcm, 1, 8000, 8, {128, 255, 0}));
    ASSERT_EQ(s.Frames(), 3);
    EXPECT_EQ(s.Data(0)[0], 0.0f);
    EXPECT_FLOAT_EQ(s.Data(0)[1], 1.0f);
    EXPECT_FLOAT_EQ(s.Data(0)[2], -128.0f / 127.0f);
}

TEST(WavReader, DepthsAndFormats) {
    struct Case {
        uint16_t tag;
        int16_t bits;
        uint16_t subTag;
        Bytes data;
        float expected;
    };
    // subTag matters only in the extensible rows and is 0 elsewhere. In the last row the bit
    // pattern of 0.25f, 0x3E800000, is read as the integer 1048576000, which gives about 0.488
    // instead of 0.25.
    const Case cases[] = {
        {kFormatPcm, 24, 0, ByteWriter().LE24(0x800000).bytes, -1.0000001f},
        {kFormatPcm, 32, 0, ByteWriter().LE32(0x40000000).bytes, 0.5f},
        {kFormatFloat, 32, 0, ByteWriter().F32(0.625f).bytes, 0.625f},
        {kFormatFloat, 64, 0, ByteWriter().F64(1e6).bytes, 100.0f},
        {kFormatExtensible, 16, kFormatPcm, Samples16({-16384}), -16384 / 32767.0f},
        // The sub-format decides: the same bytes as float and as integer.
        {kFormatExtensible, 32, kFormatFloat, ByteWriter().F32(0.25f).bytes, 0.25f},
        {kFormatExtensible, 32, kFormatPcm, ByteWriter().F32(0.25f).bytes, 0x3E800000 / 2147483647.0f},
    };
    // Each case becomes a mono file with a single frame, so the one expected value covers the
    // whole of its audio.
    for (const Case& c : cases) {
        audio::AudioSample s;
        ReadWavBytes(s, WavFile({RiffChunk("fmt ", WavFormatBody(c.tag, 1, 48000, c.bits, c.subTag)),
                                 RiffChunk("data", c.data)}));
        ASSERT_EQ(s.Frames(), 1) << c.tag << "/" << c.bits;
        EXPECT_FLOAT_EQ(s.Data(0)[0], c.expected) << c.tag << "/" << c.bits;
    }
}

TEST(WavReader, CutDataChunksKeepTheirWholeFrames) {
    // 16-bit stereo claiming 10 frames, holding 4 and a half.
    Bytes file = SimpleWav(kFormatPcm, 2, 44100, 16,
                           Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    // Ten frames take 40 bytes. Removing 11 samples of 2 bytes leaves 18, which is four frames of
    // 4 bytes and half of a fifth. The chunk header still claims 40, so the reader has to count
    // what is really there.
    file.resize(file.size() - 11 * 2);
    audio::AudioSample s;
    ReadWavBytes(s, file);
    ASSERT_EQ(s.Frames(), 4);
    // The right channel of frame 3 is the eighth sample in file order, so it holds 8.
    EXPECT_FLOAT_EQ(s.Data(1)[3], 8 / 32767.0f);

    // 32-bit float stereo claiming 1000 frames, cut after 700 and a half.
    ByteWriter floats;
    for (int f = 0; f < 1000; ++f) floats.F32(f / 1000.0f).F32(-f / 1000.0f);
    Bytes stereo = SimpleWav(kFormatFloat, 2, 48000, 32, floats.bytes);
    // 8000 bytes less 299 * 8 + 4 leaves 5604, which is 700 frames of 8 bytes and the left sample
    // of frame 700.
    stereo.resize(stereo.size() - 299 * 8 - 4);
    ReadWavBytes(s, stereo);
    ASSERT_EQ(s.Frames(), 700);
    EXPECT_EQ(s.Data(0)[699], 699 / 1000.0f);
    EXPECT_EQ(s.Data(1)[699], -699 / 1000.0f);
    // The left sample of frame 700 is still in the file and would be 0.7. Reading 0 just past the
    // last frame shows that the half frame was not written there.
    EXPECT_EQ(s.Data(0)[700], 0.0f);  // guard

    // 32-bit float mono reads straight into the channel.
    ByteWriter mono;
    for (int f = 0; f < 9; ++f) mono.F32(f * 0.125f);
    Bytes monoFile = SimpleWav(kFormatFloat, 1, 48000, 32, mono.bytes);
    // 36 bytes less 6 leaves 30: seven whole floats and two stray bytes, which must not become an
    // eighth frame.
    monoFile.resize(monoFile.size() - 6);
    ReadWavBytes(s, monoFile);
    ASSERT_EQ(s.Frames(), 7);
    EXPECT_EQ(s.Data(0)[6], 0.75f);
}

TEST(WavReader, OddChunksBeforeDataAreSkippedWithTheirPad) {
    audio::AudioSample s;
    // The LIST body has 5 bytes and the junk body 3, so each is followed by a pad byte that its
    // length does not count. Missing either pad would put the next identifier one byte off, and
    // the data chunk would not be found.
    ReadWavBytes(s, WavFile({RiffChunk("LIST", {'I', 'N', 'F', 'O', 'x'}),
                             RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 22050, 16, 0)), RiffChunk("junk", {1, 2, 3}),
                             RiffChunk("data", Samples16({-32767, 32767}))}));
    ASSERT_EQ(s.Frames(), 2);
    EXPECT_FLOAT_EQ(s.Data(0)[0], -1.0f);
    EXPECT_EQ(s.SampleRate(), 22050.0);
}

// A file that ends properly at a chunk boundary without any data chunk is accepted with zero
// frames. It throws nothing, unlike the files in the next test whose chunks run past the end.
TEST(WavReader, NoDataChunkLoadsEmpty) {
    audio::AudioSample s;
    ReadWavBytes(s, WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 22050, 16, 0))}));
    EXPECT_EQ(s.Frames(), 0);
    ReadWavBytes(s, WavFile({}));
    EXPECT_EQ(s.Frames(), 0);
    // An odd last chunk without its pad byte ends with the file all the same.
    Bytes noPad = WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 22050, 16, 0)), RiffChunk("LIST", {'a'})});
    noPad.pop_back();
    ReadWavBytes(s, noPad);
    EXPECT_EQ(s.Frames(), 0);
}

TEST(WavReader, MalformedFilesFailWithTheirMessages) {
    const Bytes fmt16 = RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 8000, 16, 0));
    const Bytes data = RiffChunk("data", Samples16({1, 2}));
    Bytes notRiff = WavFile({fmt16, data});
    // The first four bytes are the container identifier and bytes 8 to 11 the form type.
    // Overwriting one at a time gives each check its own message.
    std::memcpy(notRiff.data(), "RIFX", 4);
    Bytes notWave = WavFile({fmt16, data});
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    Bytes trailing = WavFile({fmt16});
    // A single byte after the last chunk is too little for a four-byte identifier, yet it is not
    // the end of the file either, so it is an error and not an empty load.
    trailing.push_back('d');
    // Here the file itself ends after 8 bytes of format body. In smallFmt further down, 16 bytes
    // are present and only the stated length is too small, which gives a different message.
    Bytes shortFmt = WavFile({RiffChunk("fmt ", Bytes(8, 0))});
    ByteWriter cutData;
    // LE16 writes only two of the four length bytes, so the file ends inside the length field.
    cutData.Raw(WavFile({fmt16})).Tag("data").LE16(4);
    ByteWriter zeroData;
    // A data chunk that is present but states length 0 is refused, although a file with no data
    // chunk at all loads as empty.
    zeroData.Raw(WavFile({fmt16})).Tag("data").LE32(0);
    ByteWriter badUnknown;
    // Lengths are taken as signed here: -3 is refused as invalid and not treated as a skip of
    // nearly 4 GiB.
    badUnknown.Raw(WavFile({fmt16})).Tag("LIST").LE32(static_cast<uint32_t>(-3));
    ByteWriter cutUnknown;
    cutUnknown.Raw(WavFile({fmt16})).Tag("LIST").LE16(4);
    // Damaged: a chunk that runs past the end of the file leaves no audio to find.
    ByteWriter longUnknown;
    longUnknown.Raw(WavFile({fmt16})).Tag("LIST").LE32(1000).Raw(Bytes(10, 'x'));
    Bytes longFmt = WavFile({fmt16});
    // The RIFF header takes 12 bytes and the chunk identifier 4, so the length starts at offset
    // 16. Stored low byte first, A0 0F is 0x0FA0 = 4000.
    longFmt[16] = 0xA0, longFmt[17] = 0x0F;  // the format chunk says 4000 bytes
    ByteWriter longData;
    // The single byte present is less than one 2-byte frame, so no whole frame remains. That is
    // why this cut chunk fails where the longer cut ones above still load.
    longData.Raw(WavFile({fmt16})).Tag("data").LE32(1000).Raw(Bytes(1, 7));
    Bytes smallFmt = WavFile({RiffChunk("fmt ", Bytes(16, 0)), data});
    smallFmt[16] = 14;  // the chunk says 14 bytes
    // Offset 20 is the low byte of the format tag, the first field of the body. Setting it to PCM
    // leaves the stated length as the fault under test.
    smallFmt[20] = 1;

    // Structural faults carry code 256. An unsupported depth and a file left without audio carry
    // 0, so a caller can tell the two groups apart by code as well as by text.
    const struct {
        Bytes file;
        const char* message;
        int32_t code;
    } cases[] = {
        {Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, "Invalid file contents. No WAVe header found.", 256},
        {notRiff, "Invalid file contents. The stream is not a RIFF standard file.", 256},
        {notWave, "Invalid file contents. Note a WAVe file.", 256},
        {trailing, "Invalid file contents. No chunk identifier found.", 256},
        {shortFmt, "Invalid file contents. No format chunk found.", 256},
        {cutData.bytes, "Invalid file contents. No data chunk length found.", 256},
        {zeroData.bytes, "Invalid file contents. Invalid data chunk length.", 256},
        {badUnknown.bytes, "Invalid file contents. Invalid unknown chunk length.", 256},
        {cutUnknown.bytes, "Invalid file contents. No unknown chunk length found.", 256},
        {WavFile({RiffChunk("fmt ", WavFormatBody(2, 1, 8000, 4, 0)), data}),
         "Invalid file contents. Invalid WAVe file format tag contents.", 256},
        {WavFile({RiffChunk("fmt ", WavFormatBody(kFormatExtensible, 1, 8000, 16, 7)), data}),
         "Invalid file contents. Invalid WAVe file format tag contents.", 256},
        // What the format leaves open is refused before anything is allocated.
        {WavFile({data, fmt16}), "Invalid file contents. Data chunk before the format chunk.", 256},
        {WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 0, 8000, 16, 0)), data}),
         "Invalid file contents. Invalid channel count.", 256},
        {WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, -2, 8000, 16, 0)), data}),
         "Invalid file contents. Invalid channel count.", 256},
        {WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 0, 16, 0)), data}),
         "Invalid file contents. Invalid sample rate.", 256},
        {WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 8000, 4, 0)), data}), "Invalid source bitrate.", 0},
        {WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 8000, 12, 0)), data}), "Invalid source bitrate.", 0},
        {smallFmt, "Invalid file contents. Invalid format chunk length.", 256},
        {longUnknown.bytes, "Empty audio file.", 0},
        {longFmt, "Empty audio file.", 0},
        {longData.bytes, "Empty audio file.", 0},
    };
    for (const auto& c : cases) {
        // A fresh sample for each case means that zero frames after the exception shows the failed
        // read stored nothing.
        audio::AudioSample s;
        ExpectYException([&] { ReadWavBytes(s, c.file); }, c.message, c.code);
        EXPECT_EQ(s.Frames(), 0) << c.message;
    }
}

// Builds the body of a "smpl" chunk from 32-bit fields. Seven of them come first, which puts the
// loop count at byte 28, and one more follows it. Only one 24-byte loop record is ever written, so
// loops should be 0 or 1 for the count and the body to agree.
Bytes SamplerChunkBody(uint32_t loops) {
    ByteWriter w;
    for (uint32_t field : {1u, 2u, 22675u, 60u, 0u, 0u, 0u}) w.LE32(field);
    w.LE32(loops).LE32(0);
    if (loops) w.LE32(7).LE32(0).LE32(100).LE32(900).LE32(0).LE32(3);
    return w.bytes;
}

TEST(WavChunks, SamplerInstrumentAndOtherChunksAreKept) {
    TempDir dir;
    const Bytes inst = {60, 0xFE, 3, 0, 127, 1, 127};
    // The extra chunks stand on both sides of the data chunk, so the collection must go on after
    // the audio has been found.
    const YString path = WriteBytes(dir.File("loop.wav"),
                                    WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 8000, 16, 0)),
                                             RiffChunk("smpl", SamplerChunkBody(1)),
                                             RiffChunk("data", Samples16({1, 2, 3})), RiffChunk("inst", inst),
                                             RiffChunk("LIST", {'a', 'b', 'c'})}));
    audio::AudioSample s;
    s.LoadWavFile(path);
    EXPECT_EQ(s.Frames(), 3);
    const audio::AudioChunkList* list = s.ChunkList();
    ASSERT_NE(list, nullptr);
    // The format and data chunks are not kept. The three entries are smpl, inst and LIST, in file
    // order.
    ASSERT_EQ(list->chunks.size(), 3u);
    EXPECT_TRUE(list->hasSampler);
    EXPECT_TRUE(list->hasLoop);
    EXPECT_TRUE(list->hasInstrument);
    EXPECT_EQ(std::memcmp(list->instrument, inst.data(), 7), 0);
    EXPECT_EQ(list->sampler[28], 1);  // the loop count
    // The loop record is stored as raw little-endian bytes. Its fields are 4 bytes each, so
    // offsets 0, 8 and 20 are the low bytes of the first, third and sixth: 7, 100 and 3.
    EXPECT_EQ(list->firstLoop[0], 7);
    EXPECT_EQ(list->firstLoop[8], 100);
    EXPECT_EQ(list->firstLoop[20], 3);
    // A kept chunk: identifier, even length, body with its pad byte.
    const YByteBuffer& odd = *list->chunks[2];
    // 8 bytes of header and 3 of body plus the pad make 12. The stored length is 4, not the 3
    // implied by the original body.
    ASSERT_EQ(odd.size, 12);
    EXPECT_EQ(std::memcmp(odd.data, "LIST\x04\0\0\0abc\0", 12), 0);
    s.Clear();
    EXPECT_EQ(s.ChunkList(), nullptr);

    // A sampler chunk without loops.
    const YString plain = WriteBytes(dir.File("plain.wav"),
                                     WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 8000, 16, 0)),
                                              RiffChunk("data", Samples16({1})), RiffChunk("smpl", SamplerChunkBody(0))}));
    s.LoadWavFile(plain);
    ASSERT_NE(s.ChunkList(), nullptr);
    EXPECT_TRUE(s.ChunkList()->hasSampler);
    EXPECT_FALSE(s.ChunkList()->hasLoop);
    EXPECT_FALSE(s.ChunkList()->hasInstrument);
}

TEST(WavChunks, AChunkOverOneMebibyteEndsTheCollection) {
    TempDir dir;
    // 1048577 is one byte over 1048576. Both "huge" and the small "last" behind it are left out,
    // so the oversized chunk stops the walk and is not merely skipped.
    const YString path = WriteBytes(dir.File("big.wav"),
                                    WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 8000, 16, 0)),
                                             RiffChunk("data", Samples16({5})), RiffChunk("note", {1, 2}),
                                             RiffChunk("huge", Bytes(1048577, 9)), RiffChunk("last", {3, 4})}));
    audio::AudioSample s;
    s.LoadWavFile(path);
    EXPECT_EQ(s.Frames(), 1);
    ASSERT_NE(s.ChunkList(), nullptr);
    ASSERT_EQ(s.ChunkList()->chunks.size(), 1u);
    EXPECT_EQ(std::memcmp(s.ChunkList()->chunks[0]->data, "note", 4), 0);
}

TEST(WavChunks, ABrokenChunkKeepsTheAudioAndTheChunksBeforeIt) {
    TempDir dir;
    ByteWriter w;
    // The negative length comes after a good data chunk and a good extra chunk, so the result
    // shows that what was gathered before the error survives it.
    w.Raw(WavFile({RiffChunk("fmt ", WavFormatBody(kFormatPcm, 1, 8000, 16, 0)), RiffChunk("data", Samples16({5, 6})),
                   RiffChunk("note", {1, 2})}))
        .Tag("bad ")
        .LE32(static_cast<uint32_t>(-8));
    const YString path = WriteBytes(dir.File("broken.wav"), w.bytes);
    audio::AudioSample s;
    s.LoadWavFile(path);  // the chunk walk's failure does not fail the load
    EXPECT_EQ(s.Frames(), 2);
    ASSERT_NE(s.ChunkList(), nullptr);
    EXPECT_EQ(s.ChunkList()->chunks.size(), 1u);
}

}  // namespace
