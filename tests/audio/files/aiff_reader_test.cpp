/*
 * Feeds AIFF and AIFC files built in memory to the reader and checks the decoded samples, the
 * rate, or the exact failure. Files are assembled from COMM and SSND chunks by the fixture
 * builders, then passed to ReadAiffBytes. The malformed ones either combine valid chunks wrongly
 * or patch and extend finished bytes, so that a single defect decides the expected message.
 */
#include <gtest/gtest.h>

#include "audio/buffer/audio_sample.h"
#include "tests/audio/files/audio_fixtures.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

// The three-byte NAME body is followed by a pad byte that its size does not count; a reader that
// failed to skip it would look for COMM one byte early. The SSND offset of 4 also puts four filler
// bytes before the samples.
TEST(AiffReader, SixteenBitStereoWithAnOddChunkFirst) {
    audio::AudioSample s;
    ReadAiffBytes(s, AiffFile("AIFF", {AiffChunk("NAME", {'h', 'u', 'm'}), AiffChunk("COMM", CommBody(2, 2, 16, 44100.0)),
                                       AiffChunk("SSND", SsndBody(Samples16(kStereoFrames16, true), 4))}));
    ExpectStereoFrames16(s);
}

// Each case holds one mono frame. Integers are divided by the largest positive value of their
// depth, so the most negative one lands just below -1: 0x80 in 8 bits is -128 / 127. Float data is
// taken as it is, up to a limit of 100.
TEST(AiffReader, DepthsByteOrdersAndCompressionTypes) {
    struct Case {
        const char* form;
        const char* compression;
        int16_t bits;
        Bytes data;
        float expected;
    };
    const Case cases[] = {
        {"AIFF", nullptr, 8, {0x7F}, 1.0f},  // 8-bit AIFF data is signed
        {"AIFF", nullptr, 8, {0x00}, 0.0f},
        {"AIFF", nullptr, 8, {0x80}, -128.0f / 127.0f},
        {"AIFF", nullptr, 24, {0x80, 0x00, 0x00}, -1.0000001f},
        {"AIFF", nullptr, 32, ByteWriter().BE32(0x40000000).bytes, 0.5f},  // integers, not floats
        {"AIFF", nullptr, 64, ByteWriter().BE32(0xC0000000).BE32(0).bytes, -0.5f},
        {"AIFC", "NONE", 16, Samples16({-16384}, true), -16384 / 32767.0f},
        {"AIFC", "twos", 32, ByteWriter().BE32(0x40000000).bytes, 0.5f},
        {"AIFC", "sowt", 16, ByteWriter().LE16(16384).bytes, 16384 / 32767.0f},  // little-endian
        {"AIFC", "sowt", 8, {0x81}, -127.0f / 127.0f},
        {"AIFC", "fl32", 32, ByteWriter().BE32(0x3E800000).bytes, 0.25f},
        {"AIFC", "fl64", 64, ByteWriter().BE32(0x412E8480).BE32(0).bytes, 100.0f},  // 1e6, clamped
    };
    for (const Case& c : cases) {
        audio::AudioSample s;
        ReadAiffBytes(s, AiffFile(c.form, {AiffChunk("COMM", CommBody(1, 1, c.bits, 8000.0, c.compression)),
                                           AiffChunk("SSND", SsndBody(c.data))}));
        // The frame count must hold before sample 0 is read; the streamed text names the failing
        // case.
        ASSERT_EQ(s.Frames(), 1) << c.form << " " << c.bits;
        EXPECT_FLOAT_EQ(s.Data(0)[0], c.expected)
            << c.form << " " << (c.compression ? c.compression : "") << " " << c.bits;
    }
}

TEST(AiffReader, RatesAreRoundedAndEmptySoundDataGivesAnEmptySample) {
    audio::AudioSample s;
    // The rate 22049.6 is rounded to 22050, and an SSND chunk with no sample bytes is accepted
    // when COMM announces zero frames.
    ReadAiffBytes(s, AiffFile("AIFF", {AiffChunk("COMM", CommBody(1, 0, 16, 22049.6)), AiffChunk("SSND", SsndBody({}))}));
    EXPECT_EQ(s.Frames(), 0);
    EXPECT_EQ(s.SampleRate(), 22050.0);
}

TEST(AiffReader, MalformedFilesFail) {
    const Bytes comm = AiffChunk("COMM", CommBody(1, 2, 16, 8000.0));
    const Bytes ssnd = AiffChunk("SSND", SsndBody(Samples16({1, 2}, true)));
    Bytes notForm = AiffFile("AIFF", {comm, ssnd});
    notForm[0] = 'X';
    Bytes overlong = AiffFile("AIFF", {comm});
    ByteWriter w;
    // The chunk claims 100 bytes but only 10 follow: offset, block size and one sample. The FORM
    // size does not count this added chunk, yet the reader still gets to it and fails on the
    // samples.
    w.Raw(overlong).Tag("SSND").BE32(100).BE32(0).BE32(0).BE16(1);
    Bytes negative = AiffFile("AIFF", {comm});
    ByteWriter n;
    // Eight bytes of chunk hold only the two header fields, so an offset of 4 leaves 8 - 8 - 4 =
    // -4 bytes of samples.
    n.Raw(negative).Tag("SSND").BE32(8).BE32(4).BE32(0);
    Bytes infinite = AiffFile("AIFF", {AiffChunk("COMM", CommBody(1, 2, 16, 8000.0)), ssnd});
    // The index adds up the FORM header (8), the form type (4), the COMM chunk header (8) and the
    // fields before the rate (8). It is valid only while COMM is the first chunk.
    infinite[8 + 4 + 8 + 8] = 0x7F;  // the rate's exponent: all ones
    infinite[8 + 4 + 8 + 9] = 0xFF;

    // The code is compared along with the text: the bit depth error carries 0, the others 256. A
    // rate of 0.25 belongs to the invalid ones because it rounds to 0.
    const struct {
        Bytes file;
        const char* message;
        int32_t code;
    } cases[] = {
        {notForm, "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {AiffFile("WAVE", {comm, ssnd}), "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {Bytes{'F', 'O'}, "Could not read the required data from stream.", 256},
        {AiffFile("AIFF", {comm}), "Could not read the required data from stream.", 256},  // no sound data
        {AiffFile("AIFF", {ssnd, comm}), "Invalid file contents. Sound data chunk before the COMM chunk.", 256},
        {AiffFile("AIFF", {AiffChunk("COMM", CommBody(0, 2, 16, 8000.0)), ssnd}),
         "Invalid file contents. Invalid channel count.", 256},
        {AiffFile("AIFF", {AiffChunk("COMM", CommBody(1, 2, 12, 8000.0)), ssnd}), "Invalid source bitrate.", 0},
        {AiffFile("AIFF", {AiffChunk("COMM", CommBody(1, 2, 16, 0.0)), ssnd}),
         "Invalid file contents. Invalid sample rate.", 256},
        {AiffFile("AIFF", {AiffChunk("COMM", CommBody(1, 2, 16, -8000.0)), ssnd}),
         "Invalid file contents. Invalid sample rate.", 256},
        {AiffFile("AIFF", {AiffChunk("COMM", CommBody(1, 2, 16, 0.25)), ssnd}),
         "Invalid file contents. Invalid sample rate.", 256},
        {infinite, "Invalid file contents. Invalid sample rate.", 256},
        {AiffFile("AIFC", {AiffChunk("COMM", CommBody(1, 2, 16, 8000.0, "ulaw")), ssnd}),
         "Invalid file contents. Unsupported AIFC compression type.", 256},
        {w.bytes, "Invalid file contents. Could not load AIFF samples.", 256},  // larger than the stream
        {n.bytes, "Invalid file contents. Could not load AIFF samples.", 256},  // offset past the chunk
    };
    for (const auto& c : cases) {
        audio::AudioSample s;
        ExpectYException([&] { ReadAiffBytes(s, c.file); }, c.message, c.code);
        // A failed read must leave the sample empty, without half-loaded frames.
        EXPECT_EQ(s.Frames(), 0) << c.message;
    }
}

}  // namespace
