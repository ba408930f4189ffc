/*
 * Checks FLAC reading and writing against libFLAC itself: files for the reader come from
 * EncodeFlac, and what the writer makes goes through DecodeFlac, so a mistake shared by reader and
 * writer can't cancel out. Only the round trip joins the two. The scales differ: the reader widens
 * every depth to the int32 range, while the writer's full scale lies two codes below the largest.
 * Other tests pin down which failures leave the sample alone, how the decode budget is counted,
 * and that a stream's own exception passes through the codec unchanged. The budget is shared
 * state, set through DecodeBudgetScope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "io/streams/memory_stream.h"
#include "tests/audio/files/audio_fixtures.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

// Divides by 2^31 - 1, so the lowest int32 lands a hair beyond -1 and rounds to -1.0f.
constexpr double kFromInt32 = 1.0 / 2147483647.0;

// Copies the whole stream wherever its position is.
Bytes ToBytes(YMemoryStream& stream) { return Bytes(stream.Data(), stream.Data() + stream.GetSize()); }

Bytes WriteToBytes(const audio::AudioSample& sample) {
    YMemoryStream stream;
    sample.WriteFlac(stream);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());  // left after the encoded data
    return ToBytes(stream);
}

TEST(FlacReader, SixteenBitSamplesAreWidenedToTheInt32Range) {
    audio::AudioSample s;
    // Interleaved pairs: the left channel is 32767, 0, 2 and the right is -32768, 1, 3.
    ReadFlacBytes(s, EncodeFlac({32767, -32768, 0, 1, 2, 3}, 2, 16, 44100));
    ASSERT_EQ(s.Channels(), 2);
    ASSERT_EQ(s.Frames(), 3);
    EXPECT_EQ(s.SampleRate(), 44100.0);
    EXPECT_EQ(s.BitsPerSample(), 16);
    EXPECT_NEAR(s.Data(0)[0], 0.99997, 1e-5);
    // Equality holds only if the product is formed in double and rounded to float once; 32767 *
    // 65536 / (2^31 - 1) is about 0.99997.
    EXPECT_EQ(s.Data(0)[0], static_cast<float>(32767.0 * 65536 * kFromInt32));
    EXPECT_FLOAT_EQ(s.Data(1)[0], -1.0f);
    EXPECT_EQ(s.Data(1)[2], static_cast<float>(3.0 * 65536 * kFromInt32));
}

TEST(FlacReader, EveryDepthReachesFullScale) {
    for (int32_t bits : {8, 12, 16, 20, 24, 32}) {
        // At 8 bits half is 64 and the lowest code -128. The 64-bit shift matters at 32 bits,
        // where 1 << 31 doesn't fit an int32 until it is negated.
        const int32_t half = static_cast<int32_t>(int64_t{1} << (bits - 2));
        const int32_t lowest = static_cast<int32_t>(-(int64_t{1} << (bits - 1)));
        audio::AudioSample s;
        ReadFlacBytes(s, EncodeFlac({half, lowest, -half, 0}, 1, bits, 48000));
        ASSERT_EQ(s.Frames(), 4) << bits;
        EXPECT_EQ(s.BitsPerSample(), bits);
        EXPECT_NEAR(s.Data(0)[0], 0.5, 1e-6) << bits;
        EXPECT_NEAR(s.Data(0)[1], -1.0, 1e-6) << bits;
        EXPECT_NEAR(s.Data(0)[2], -0.5, 1e-6) << bits;
    }
}

TEST(FlacReader, RefusedStreamsLeaveTheSampleAsItWas) {
    audio::AudioSample s;
    s.Create(1, 22050.0, 5, true);
    s.Data(0)[2] = 0.5f;
    const Bytes lowRate = EncodeFlac(std::vector<int32_t>(64, 100), 1, 24, 8000);
    const Bytes notFlac = SimpleWav(1, 1, 8000, 16, Bytes(20, 1));
    // A valid FLAC at 8000 Hz, a WAV, and a null pointer that stands for the empty file. The
    // checks after each one show that a refusal touches neither length, rate nor data.
    for (const Bytes* file : {&lowRate, &notFlac, static_cast<const Bytes*>(nullptr)}) {
        const Bytes empty;
        ExpectYException([&] { ReadFlacBytes(s, file ? *file : empty); }, "Could not load FLAC file.", 0);
        EXPECT_EQ(s.Frames(), 5);
        EXPECT_EQ(s.SampleRate(), 22050.0);
        EXPECT_EQ(s.Data(0)[2], 0.5f);
    }
}

TEST(FlacReader, SampleLimitAndDecodeBudgetFailTheLoad) {
    const Bytes file = EncodeFlac(std::vector<int32_t>(2 * 10000, 7), 2, 16, 44100);
    audio::AudioSample s;
    ExpectYException([&] { ReadFlacBytes(s, file, 5000); }, "Could not load FLAC file.", 0);
    {
        // 10000 stereo frames of 4-byte floats are 80000 bytes. One byte less fails and exactly
        // that many passes, so the budget is inclusive.
        DecodeBudgetScope budget(2 * 10000 * 4 - 1);  // both channels count
        ExpectYException([&] { ReadFlacBytes(s, file); }, "Could not load FLAC file.", 0);
    }
    {
        DecodeBudgetScope budget(2 * 10000 * 4);
        ReadFlacBytes(s, file);
        EXPECT_EQ(s.Frames(), 10000);
        EXPECT_EQ(s.Data(1)[9999], static_cast<float>(7.0 * 65536 * kFromInt32));
        EXPECT_EQ(s.Data(1)[10000], 0.0f);  // the guard after the last frame
    }
}

// Eight channels of encoded silence: a few kilobytes that decode to far more. The length the
// stream information states is judged before one frame is decoded; a stream stating none is
// stopped at the frame that passes the budget.
TEST(FlacReader, TheBudgetCoversEveryChannelBeforeDecoding) {
    const int32_t frames = 200000;
    Bytes silence = EncodeFlac(std::vector<int32_t>(static_cast<size_t>(frames) * 8, 0), 8, 16, 48000);
    ASSERT_LT(silence.size(), 20000u);
    // The 36-bit total in the stream information (after "fLaC" and the block header): the
    // encoder wrote to a stream it could not seek back on, so the length is stated here.
    auto stateTotal = [](Bytes& bytes, uint64_t total) {
        // The 36-bit total starts in the low half of byte 21, whose high half belongs to the bit
        // depth and must survive. The other 32 bits follow big-endian: 200000 is 0x00030D40,
        // stored as 00 03 0D 40 in bytes 22 to 25.
        bytes[21] = static_cast<uint8_t>((bytes[21] & 0xF0) | ((total >> 32) & 0x0F));
        for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<uint8_t>(total >> (24 - 8 * i));
    };
    stateTotal(silence, frames);
    audio::AudioSample s;
    {
        // One float short of the 6400000 bytes that the eight channels need.
        DecodeBudgetScope budget(int64_t{frames} * 8 * 4 - 4);
        // The count runs on across reads, so only the difference over this call means anything.
        const uint64_t before = audio::FlacFramesDecoded();
        ExpectYException([&] { ReadFlacBytes(s, silence); }, "Could not load FLAC file.", 0);
        EXPECT_EQ(s.Frames(), 0);
        // Not even the frames already read into the decoder's buffer are decoded.
        EXPECT_EQ(audio::FlacFramesDecoded(), before);
    }
    Bytes unstated = silence;
    // A total of 0 means "unknown" in FLAC, so the reader can't judge the length in advance.
    stateTotal(unstated, 0);
    {
        DecodeBudgetScope budget(int64_t{frames} * 8 * 4 - 4);
        ExpectYException([&] { ReadFlacBytes(s, unstated); }, "Could not load FLAC file.", 0);
    }
    // The scope's destructor sets the budget to 0 rather than to its earlier value, so scopes
    // mustn't nest; the two above have closed by now.
    DecodeBudgetScope budget(int64_t{frames} * 8 * 4);
    for (const Bytes* file : {&silence, &unstated}) {
        audio::AudioSample whole;
        ReadFlacBytes(whole, *file);
        EXPECT_EQ(whole.Channels(), 8);
        EXPECT_EQ(whole.Frames(), frames);
    }
}

TEST(FlacReader, ASampleOfTheSameShapeKeepsItsBuffers) {
    const Bytes file = EncodeFlac({1, 2, 3, 4}, 2, 16, 44100);
    audio::AudioSample s;
    // Channels, rate and frame count all match the file, which is what lets the reader fill the
    // buffers in place. The pointer comparison below proves it.
    s.Create(2, 44100.0, 2, false);
    float* left = s.Data(0);
    ReadFlacBytes(s, file);
    EXPECT_EQ(s.Data(0), left);
    EXPECT_EQ(s.Data(1)[1], static_cast<float>(4.0 * 65536 * kFromInt32));
}

TEST(FlacWriter, DepthAndFullScaleCodes) {
    // Depths below 24 are written as 16 bits, the others as 24.
    for (int32_t bits : {8, 16, 24, 32}) {
        audio::AudioSample s;
        s.Create(2, 44100.4, 4, true);
        s.SetBitsPerSample(bits);
        const float values[4] = {1.0f, -1.0f, 1.5f, -3.0f};  // beyond -1..1: clamped first
        for (int i = 0; i < 4; ++i) s.Data(0)[i] = values[i];
        s.Data(1)[0] = 0.5f;
        const DecodedFlac decoded = DecodeFlac(WriteToBytes(s));
        const bool wide = bits >= 24;
        EXPECT_EQ(decoded.bits, wide ? 24 : 16);
        EXPECT_EQ(decoded.rate, 44100u);
        ASSERT_EQ(decoded.interleaved.size(), 8u);
        // Two below the largest code of each depth. Half scale is 16382.5 or 4194302.5 and is
        // stored as the lower integer. Even indexes are the left channel, odd ones the right.
        const int32_t full = wide ? 8388605 : 32765;
        EXPECT_EQ(decoded.interleaved[0], full);
        EXPECT_EQ(decoded.interleaved[2], -full);
        EXPECT_EQ(decoded.interleaved[4], full);
        EXPECT_EQ(decoded.interleaved[6], -full);
        EXPECT_EQ(decoded.interleaved[1], wide ? 4194302 : 16382);
    }
}

TEST(FlacWriter, NonFiniteSamplesAreClampedToo) {
    audio::AudioSample s;
    // No depth is set, and the codes come out on the 24-bit scale.
    s.Create(1, 48000.0, 3, true);
    s.Data(0)[0] = std::nanf("");
    s.Data(0)[1] = INFINITY;
    s.Data(0)[2] = -INFINITY;
    const DecodedFlac decoded = DecodeFlac(WriteToBytes(s));
    ASSERT_EQ(decoded.interleaved.size(), 3u);
    EXPECT_EQ(decoded.interleaved[0], 8388605);  // the clamp's upper limit wins over not-a-number
    EXPECT_EQ(decoded.interleaved[1], 8388605);
    EXPECT_EQ(decoded.interleaved[2], -8388605);
}

TEST(FlacWriter, RoundTripsWithinTheTwentyFourBitStep) {
    for (int32_t channels : {1, 2, 3}) {
        audio::AudioSample s;
        // Three channels give blocks of 1365 frames, so 4000 frames are two full blocks and 1270
        // over; mono never fills one.
        const int32_t frames = 4000;  // not a multiple of the writer's blocks (4096 / channels frames)
        s.Create(channels, 48000.0, frames, false);
        s.SetBitsPerSample(24);
        // Each channel has its own frequency, so swapped channels would fail the comparison.
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < frames; ++i)
                s.Data(c)[i] = static_cast<float>(std::sin(0.01 * i * (c + 1)) * (c == 0 ? 1.0 : 0.7));
        s.Data(0)[0] = 1.0f;
        const Bytes file = WriteToBytes(s);
        audio::AudioSample back;
        ReadFlacBytes(back, file);
        ASSERT_EQ(back.Channels(), channels);
        ASSERT_EQ(back.Frames(), frames);
        EXPECT_EQ(back.BitsPerSample(), 24);
        EXPECT_NEAR(back.Data(0)[0], 0.99999964, 1e-7);
        // The tolerance covers the full-scale loss of 3 / 2^23, about 3.6e-7, plus one 24-bit step
        // of 1.2e-7.
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 0; i < frames; ++i) ASSERT_NEAR(back.Data(c)[i], s.Data(c)[i], 5e-7) << c << ":" << i;
    }
}

TEST(FlacWriter, SettingsTheEncoderRefusesAreReported) {
    // No channels here and nine below, on either side of FLAC's range of 1 to 8. The encoder's
    // status name is appended to the message.
    audio::AudioSample none;
    YMemoryStream stream;
    ExpectYException([&] { none.WriteFlac(stream); },
                     "Error initializing FLAC encoder.FLAC__STREAM_ENCODER_INIT_STATUS_INVALID_NUMBER_OF_CHANNELS", 0);
    audio::AudioSample nine;
    nine.Create(9, 48000.0, 10, true);
    ExpectYException([&] { nine.WriteFlac(stream); },
                     "Error initializing FLAC encoder.FLAC__STREAM_ENCODER_INIT_STATUS_INVALID_NUMBER_OF_CHANNELS", 0);
}

// A stream whose writes or reads fail after a number of bytes.
class FailingStream : public YMemoryStream {
public:
    // Bytes still allowed, shared by reads and writes.
    int64_t budget = 0;
    void Write(const void* data, int64_t length) override {
        // Charged before anything is stored, so the failing call writes nothing. The budget stays
        // negative, and later calls fail as well.
        if ((budget -= length) < 0) throw YException("Disk full.", 256);
        YMemoryStream::Write(data, length);
    }
    int64_t Read(void* buffer, int64_t length) override {
        // Charges the length asked for, not the length delivered, so one large request can use up
        // the budget.
        if ((budget -= length) < 0) throw YException("Device gone.", 256);
        return YMemoryStream::Read(buffer, length);
    }
};

TEST(FlacCallbacks, AStreamFaultComesOutOfTheCallAsItWas) {
    audio::AudioSample s;
    s.Create(1, 48000.0, 20000, false);
    for (int32_t i = 0; i < 20000; ++i) s.Data(0)[i] = static_cast<float>(std::sin(i * 0.3));
    FailingStream target;
    target.budget = 1000;
    // The message and the code 256 must be the stream's own, not the codec's general error with
    // code 0.
    ExpectYException([&] { s.WriteFlac(target); }, "Disk full.", 256);

    YMemoryStream good;
    s.WriteFlac(good);
    FailingStream source;
    // Ample while the source is being filled; the small budget is set only once reading is about
    // to start.
    source.budget = INT64_MAX / 2;
    source.Write(good.Data(), good.GetSize());
    source.Seek(0, 0);
    source.budget = 2000;
    ExpectYException([&] { s.ReadFlac(source, INT32_MAX); }, "Device gone.", 256);
    // The failed read leaves the earlier 20000 frames in place.
    EXPECT_EQ(s.Frames(), 20000);
}

}  // namespace
