/*
 * Checks the YAF reader on images built by YafFile from a rate, channel count, frame count, scale
 * and 32-bit integer samples. A good file yields planar channels scaled to floats; a bad one
 * throws with code 256 and leaves the sample empty.
 */
#include <gtest/gtest.h>

#include "audio/buffer/audio_sample.h"
#include "tests/audio/files/audio_fixtures.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using namespace veltrane::test;

TEST(YafReader, PlanarSamplesTimesTheScale) {
    audio::AudioSample s;
    // The samples are planar: 1, 2, 3 belong to channel 0 and 4, 5, 1073741824 to channel 1. The
    // last is 2^30, so with the scale 0.5 it becomes 0.25.
    ReadYafBytes(s, YafFile(32000, 2, 3, 0.5f, {1, 2, 3, 4, 5, 1073741824}));
    ASSERT_EQ(s.Channels(), 2);
    ASSERT_EQ(s.Frames(), 3);
    EXPECT_EQ(s.SampleRate(), 32000.0);
    EXPECT_EQ(s.BitsPerSample(), 32);
    // The product is formed in double and narrowed once. The exact comparisons below depend on
    // that order of rounding.
    const double factor = 0.5 / 2147483647.0;
    EXPECT_EQ(s.Data(0)[0], static_cast<float>(1 * factor));
    EXPECT_EQ(s.Data(0)[2], static_cast<float>(3 * factor));
    EXPECT_EQ(s.Data(1)[0], static_cast<float>(4 * factor));
    EXPECT_FLOAT_EQ(s.Data(1)[2], 0.25f);

    ReadYafBytes(s, YafFile(8000, 1, 2, 1.0f, {2147483647, INT32_MIN}));
    EXPECT_EQ(s.Data(0)[0], 1.0f);
    // INT32_MIN / 2147483647 lies just below -1 by less than a float can show, so it rounds to
    // exactly -1.
    EXPECT_EQ(s.Data(0)[1], -1.0f);
}

TEST(YafReader, MalformedFilesFail) {
    Bytes magic = YafFile(8000, 1, 1, 1.0f, {1});
    magic[3] = '2';
    Bytes cut = YafFile(8000, 2, 3, 1.0f, {1, 2, 3, 4, 5, 6});
    cut.resize(cut.size() - 4);
    // The last row asks for about 2^31 channels times 2^28 frames times 4 bytes, or 2^61. That
    // overflows 32 bits but fits 64, so the size comparison must be done in the wider type.
    const struct {
        Bytes file;
        const char* message;
    } cases[] = {
        {Bytes(59, 0), "Invalid file contents. No YAF header found."},
        {magic, "Invalid file contents. Invalid YAF header."},
        {YafFile(8000, 1, 0, 1.0f, {}), "Invalid file contents. Invalid YAF header."},
        {YafFile(8000, 0, 1, 1.0f, {1}), "Invalid file contents. Invalid YAF header."},
        {YafFile(-1, 1, 1, 1.0f, {1}), "Invalid file contents. Invalid YAF header."},
        {YafFile(8000, 1, audio::kMaxAudioFrames + 1, 1.0f, {1}), "Invalid file contents. Invalid YAF header."},
        // Shorter than its counts: refused before anything is allocated.
        {cut, "Invalid file contents. Could not load samples."},
        {YafFile(8000, 0x7FFFFFFF, 0x7FFFFFFF / 8, 1.0f, {1}), "Invalid file contents. Could not load samples."},
    };
    for (const auto& c : cases) {
        audio::AudioSample s;
        ExpectYException([&] { ReadYafBytes(s, c.file); }, c.message, 256);
        EXPECT_EQ(s.Frames(), 0) << c.message;
    }
}

}  // namespace
