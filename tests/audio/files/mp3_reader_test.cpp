/*
 * Encodes sines with LAME, reads them back and judges the result by length and peak level, since
 * MP3 is lossy and exact samples can't be compared. Frames walks the encoded bytes on its own,
 * which gives the tests an independent frame count and the place of a frame to damage. Failed
 * loads are expected to leave the sample empty, unlike the FLAC reader, which keeps the old
 * contents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/buffer/audio_sample.h"
#include "tests/audio/files/audio_fixtures.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

// The MPEG-1 layer III frames of a constant-rate stream: (offset, length) of each.
std::vector<std::pair<size_t, size_t>> Frames(const Bytes& mp3) {
    // In kbit/s, indexed by the top four bits of the third header byte.
    static const int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[] = {44100, 48000, 32000, 0};
    std::vector<std::pair<size_t, size_t>> frames;
    size_t at = 0;
    // The mask ignores the bit that says whether a checksum follows; 0xFA is the rest of the sync
    // with MPEG-1 layer III. The walk ends at the first bytes that don't match.
    while (at + 4 <= mp3.size() && mp3[at] == 0xFF && (mp3[at + 1] & 0xFE) == 0xFA) {
        const int bitrate = kBitrates[mp3[at + 2] >> 4] * 1000;
        const int rate = kRates[(mp3[at + 2] >> 2) & 3];
        // 1152 samples are 144 bytes per bit of rate ratio: 144 * 128000 / 44100 gives 417, or 418
        // with the padding bit.
        const size_t length = static_cast<size_t>(144 * bitrate / rate + ((mp3[at + 2] >> 1) & 1));
        frames.emplace_back(at, length);
        at += length;
    }
    return frames;
}

float Peak(const float* data, int32_t from, int32_t to) {
    float peak = 0;
    for (int32_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(data[i]));
    return peak;
}

TEST(Mp3Reader, StereoStreamDecodesEveryFrame) {
    const Bytes mp3 = EncodeMp3(2, 44100, 44100, 440.0);
    const auto frames = Frames(mp3);
    ASSERT_GT(frames.size(), 30u);
    // Shows that the walk reached the end; otherwise the count below would be too small.
    ASSERT_EQ(frames.back().first + frames.back().second, mp3.size());
    audio::AudioSample s;
    ReadMp3Bytes(s, mp3);
    ASSERT_EQ(s.Channels(), 2);
    EXPECT_EQ(s.SampleRate(), 44100.0);
    // The last frame too: the decoder is given the zeros it needs after it.
    EXPECT_EQ(s.Frames(), static_cast<int32_t>(frames.size() * 1152));
    // The window leaves out the start and end of the sound, where the codec's delay and padding
    // distort the level.
    EXPECT_NEAR(Peak(s.Data(0), 5000, 40000), 16000 / 32768.0, 0.05);
    EXPECT_NEAR(Peak(s.Data(1), 5000, 40000), 8000 / 32768.0, 0.05);
    for (int32_t c = 0; c < 2; ++c) EXPECT_LE(Peak(s.Data(c), 0, s.Frames()), 1.0f);
}

TEST(Mp3Reader, MonoStreamAtItsRate) {
    audio::AudioSample s;
    ReadMp3Bytes(s, EncodeMp3(1, 32000, 16000, 300.0));
    EXPECT_EQ(s.Channels(), 1);
    EXPECT_EQ(s.SampleRate(), 32000.0);
    // The encoder pads to whole frames, so more frames than went in are fine.
    EXPECT_GE(s.Frames(), 16000);
}

TEST(Mp3Reader, ADamagedFrameInTheMiddleIsSkipped) {
    Bytes mp3 = EncodeMp3(2, 44100, 44100, 440.0);
    const auto frames = Frames(mp3);
    const auto [at, length] = frames[frames.size() / 2];
    // Overwrites the sync and header as well, so the decoder has to search for the next frame.
    std::fill(mp3.begin() + static_cast<std::ptrdiff_t>(at), mp3.begin() + static_cast<std::ptrdiff_t>(at + length), 0x5A);
    audio::AudioSample s;
    ReadMp3Bytes(s, mp3);
    ASSERT_EQ(s.Channels(), 2);
    // Neighbours may be lost too, because layer III frames can borrow data space from earlier
    // ones.
    EXPECT_GE(s.Frames(), static_cast<int32_t>((frames.size() - 4) * 1152));
    EXPECT_LT(s.Frames(), static_cast<int32_t>(frames.size() * 1152));
    // The damage lies around sample 22000. The second window counts from the end, as lost frames
    // shift everything after them.
    EXPECT_NEAR(Peak(s.Data(0), 2000, 15000), 0.49, 0.05);                            // before it
    EXPECT_NEAR(Peak(s.Data(0), s.Frames() - 12000, s.Frames() - 2000), 0.49, 0.05);  // after it
}

TEST(Mp3Reader, NothingDecodableFails) {
    audio::AudioSample s;
    s.Create(1, 8000.0, 4, true);
    const Bytes junk(5000, 0x33);
    for (const Bytes& file : {Bytes(), junk}) {
        ExpectYException([&] { ReadMp3Bytes(s, file); }, "Empty or incompatible mp3 file.", 0);
        EXPECT_EQ(s.Frames(), 0);
    }
}

TEST(Mp3Reader, TheDecodeLimitStopsWithTheReadersError) {
    const Bytes mp3 = EncodeMp3(2, 44100, 44100, 440.0);
    audio::AudioSample s;
    // Room for 20000 stereo frames, fewer than the 44100 encoded. The part decoded before the stop
    // isn't kept.
    DecodeBudgetScope budget(20000 * 2 * 4);
    ExpectYException([&] { ReadMp3Bytes(s, mp3); }, "Empty or incompatible mp3 file.", 0);
    EXPECT_EQ(s.Frames(), 0);
}

}  // namespace
