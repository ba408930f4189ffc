/*
 * Feeds small hand-built byte buffers to ConvertPcmToFloat and compares the resulting channel data
 * with values worked out by hand. Integer depths are divided by their largest positive value, so
 * full positive scale is exactly 1 and full negative scale falls slightly below -1. The remaining
 * tests cover frame layout, the stereo float route and the refusal of depths outside the supported
 * set.
 */
#include "audio/files/pcm_convert.h"

#include <gtest/gtest.h>

#include "audio/buffer/audio_sample.h"
#include "tests/audio/files/audio_fixtures.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using veltrane::test::Bytes;
using veltrane::test::ByteWriter;

// Converts a buffer holding exactly one mono frame. A byte count that does not match the depth
// shows up as a wrong frame count before the sample is read.
float ConvertOne(const Bytes& bytes, int32_t bits, bool isFloat) {
    audio::AudioSample s;
    audio::ConvertPcmToFloat(s, bytes.data(), static_cast<int32_t>(bytes.size()), bits, 1, isFloat, 0, 0);
    EXPECT_EQ(s.Frames(), 1);
    return s.Data(0)[0];
}

TEST(ConvertPcmToFloat, OneSampleOfEachDepth) {
    struct Case {
        Bytes bytes;
        int32_t bits;
        bool isFloat;
        float expected;
    };
    // The third row sets isFloat on 8-bit data and still expects the integer result, so the flag
    // has no effect at that depth. The 64-bit integer row is little-endian: the high word
    // 0x40000000 alone yields 0.5.
    const Case cases[] = {
        {{128}, 8, false, 0.0f},  // unsigned bytes are centred on 128
        {{255}, 8, false, 1.0f},
        {{0}, 8, true, -128.0f / 127.0f},
        {{0xFF, 0x7F}, 16, false, 1.0f},
        {{0x00, 0x80}, 16, false, -32768.0f / 32767.0f},
        {{0x00, 0x00, 0x80}, 24, false, -1.0000001f},  // 0x800000
        {{0xFF, 0xFF, 0x7F}, 24, false, 1.0f},
        {ByteWriter().LE32(0x7FFFFFFF).bytes, 32, false, 1.0f},
        {ByteWriter().F32(-0.375f).bytes, 32, true, -0.375f},
        {ByteWriter().LE32(0).LE32(0x40000000).bytes, 64, false, 0.5f},
        {ByteWriter().F64(1e6).bytes, 64, true, 100.0f},  // clamped to -100..100
        {ByteWriter().F64(-0.125).bytes, 64, true, -0.125f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ConvertOne(c.bytes, c.bits, c.isFloat), c.expected) << c.bits;
}

TEST(ConvertPcmToFloat, SkippedChannelsAndPartialFrames) {
    // Three channels of 16-bit samples, two kept: the third of each frame is passed over and the
    // last, incomplete frame is dropped.
    ByteWriter w;
    // Each frame takes 6 bytes, so four frames and the stray sample make 26 bytes, and 26 / 6
    // gives 4 whole frames.
    for (int f = 0; f < 4; ++f) w.LE16(100 + f).LE16(200 + f).LE16(300 + f);
    w.LE16(7);
    audio::AudioSample s;
    audio::ConvertPcmToFloat(s, w.bytes.data(), static_cast<int32_t>(w.bytes.size()), 16, 2, false, 1, 0);
    ASSERT_EQ(s.Frames(), 4);
    ASSERT_EQ(s.Channels(), 2);
    for (int f = 0; f < 4; ++f) {
        EXPECT_FLOAT_EQ(s.Data(0)[f], (100 + f) / 32767.0f);
        EXPECT_FLOAT_EQ(s.Data(1)[f], (200 + f) / 32767.0f);
    }
}

TEST(ConvertPcmToFloat, FloatStereoTakesTheDeinterleavePath) {
    ByteWriter w;
    // 37 is odd and no multiple of a block size such as 4 or 8, so a loop working in blocks has a
    // remainder to finish. Floats are not rescaled, hence the exact comparisons below.
    for (int f = 0; f < 37; ++f) w.F32(f * 0.01f).F32(-f * 0.02f);
    audio::AudioSample s;
    audio::ConvertPcmToFloat(s, w.bytes.data(), static_cast<int32_t>(w.bytes.size()), 32, 2, true, 0, 0);
    ASSERT_EQ(s.Frames(), 37);
    for (int f = 0; f < 37; ++f) {
        EXPECT_EQ(s.Data(0)[f], f * 0.01f);
        EXPECT_EQ(s.Data(1)[f], -f * 0.02f);
    }
}

TEST(ConvertPcmToFloat, UnknownDepthIsRefused) {
    const uint8_t bytes[4] = {};
    audio::AudioSample s;
    for (int32_t bits : {0, 4, 12, 20, 48})
        veltrane::test::ExpectYException([&] { audio::ConvertPcmToFloat(s, bytes, 4, bits, 1, false, 0, 0); },
                                         "Invalid source bitrate.", 0);
}

}  // namespace
