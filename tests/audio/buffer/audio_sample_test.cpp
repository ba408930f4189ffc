/*
 * Checks how an audio sample manages its channel memory: blocks it owns, with zero guard samples
 * around the data, and buffers it only borrows from another sample or from the caller. Comparing
 * data pointers before and after a call shows whether blocks were kept or replaced. Borrowed
 * memory is written again after the view lets go of it, so a wrong free shows up in a sanitizer
 * build. The last tests cover refused sizes and the decode budget, which is shared by the whole
 * process.
 */
#include "audio/buffer/audio_sample.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using veltrane::test::ExpectYException;

// One guard sample lies before the data and three lie after it. The aligned address is that of the
// leading guard, so the data themselves start four bytes past a 32-byte boundary. With zero frames
// the three trailing guards start at d[0], which means that an empty channel still needs a block.
void ExpectGuardsZero(const audio::AudioSample& sample) {
    const int32_t n = sample.Frames();
    for (int32_t c = 0; c < sample.Channels(); ++c) {
        const float* d = sample.Data(c);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(d - 1) % 32, 0u) << "block alignment";
        EXPECT_EQ(d[-1], 0.0f);
        EXPECT_EQ(d[n], 0.0f);
        EXPECT_EQ(d[n + 1], 0.0f);
        EXPECT_EQ(d[n + 2], 0.0f);
    }
}

TEST(AudioSample, NewSampleDefaults) {
    audio::AudioSample s;
    EXPECT_EQ(s.Channels(), 0);
    EXPECT_EQ(s.Frames(), 0);
    EXPECT_EQ(s.SampleRate(), 48000.0);
    EXPECT_EQ(s.BitsPerSample(), 32);
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_EQ(s.ChunkList(), nullptr);
    EXPECT_TRUE(s.Name().IsEmpty());
}

TEST(AudioSample, SetSizeTwiceKeepsBlocksAndContent) {
    audio::AudioSample s;
    s.SetSize(2, 1000);
    ExpectGuardsZero(s);
    float* left = s.Data(0);
    float* right = s.Data(1);
    // The last frame of one channel and the first of the other are marked, so a second SetSize
    // that cleared or moved the data would be noticed.
    left[999] = 0.5f;
    right[0] = -0.25f;
    s.SetSize(2, 1000);
    EXPECT_EQ(s.Data(0), left);
    EXPECT_EQ(s.Data(1), right);
    EXPECT_EQ(s.Data(0)[999], 0.5f);
    EXPECT_EQ(s.Data(1)[0], -0.25f);
}

TEST(AudioSample, GuardSamplesForManyShapes) {
    audio::AudioSample s;
    // One sample goes through all the shapes, so it shrinks as well as grows. After 4096 frames
    // come 0 again, and the guards have to be zero at the new end, not only at the old one.
    for (int32_t channels : {1, 3, 5})
        for (int32_t frames : {0, 1, 7, 4096}) {
            s.SetSize(channels, frames);
            ASSERT_EQ(s.Channels(), channels);
            ASSERT_EQ(s.Frames(), frames);
            ExpectGuardsZero(s);
        }
}

TEST(AudioSample, ClearKeepsChannelsRateBitsAndName) {
    audio::AudioSample s;
    s.SetSampleRate(44100.0);
    s.SetBitsPerSample(16);
    s.SetName("take.wav");
    s.SetSize(2, 10);
    // Clear drops the frames but not the channel count, so a cleared sample is not the same as a
    // new one, which has no channels.
    s.Clear();
    EXPECT_EQ(s.Frames(), 0);
    EXPECT_EQ(s.Channels(), 2);
    EXPECT_EQ(s.SampleRate(), 44100.0);
    EXPECT_EQ(s.BitsPerSample(), 16);
    EXPECT_EQ(s.Name(), YString("take.wav"));
}

TEST(AudioSample, CreateWithAlmostTheSameRateKeepsBuffers) {
    audio::AudioSample s;
    s.Create(2, 44100.0, 64, false);
    float* left = s.Data(0);
    left[3] = 0.75f;
    // Doubles near 44100 are about 7.3e-12 apart, so adding 1e-11 really gives a different number.
    // An exact comparison of the rates would allocate new blocks here.
    s.Create(2, 44100.0 + 1e-11, 64, false);
    EXPECT_EQ(s.Data(0), left);
    EXPECT_EQ(left[3], 0.75f);
    // The last argument asks for silence: the block stays the same, but the 0.75 written above
    // must be gone.
    s.Create(2, 44100.0 - 1e-11, 64, true);
    EXPECT_EQ(s.Data(0), left);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(s.Data(c)[i], 0.0f);
    s.Create(2, 48000.0, 64, false);  // another rate: new blocks, the new rate
    EXPECT_EQ(s.SampleRate(), 48000.0);
    ExpectGuardsZero(s);
}

TEST(AudioSample, AttachViewTakesShapeNameAndOffset) {
    audio::AudioSample owner;
    owner.Create(2, 22050.0, 100, true);
    owner.SetName("source");
    for (int32_t i = 0; i < 100; ++i) owner.Data(1)[i] = static_cast<float>(i);
    audio::AudioSample view;
    view.AttachView(owner, 1000, 0);
    EXPECT_EQ(view.Frames(), 100);  // the maximum is larger than the other's frames
    EXPECT_EQ(view.Channels(), 2);
    EXPECT_EQ(view.SampleRate(), 22050.0);
    EXPECT_EQ(view.Name(), YString("source"));
    EXPECT_TRUE(view.IsBorrowed());
    // Attaching again replaces the first view. Channel 1 of the owner holds its own frame numbers,
    // so the view's frame 0 reads 40, the offset.
    view.AttachView(owner, 10, 40);
    EXPECT_EQ(view.Frames(), 10);
    EXPECT_EQ(view.Data(1)[0], 40.0f);
    view.Clear();  // frees nothing of the owner's
    EXPECT_FALSE(view.IsBorrowed());
    owner.Data(1)[40] = 1.0f;
    EXPECT_EQ(owner.Data(1)[40], 1.0f);
}

TEST(AudioSample, BorrowedBuffersAreNeverFreed) {
    std::vector<float> a(20, 1.0f), b(20, 2.0f);
    float* buffers[] = {a.data(), b.data()};
    {
        audio::AudioSample s;
        // Sixteen frames from offset 4 end at index 19, the last element of the vectors.
        s.AttachBuffers(buffers, 2, 16, 4);
        EXPECT_TRUE(s.IsBorrowed());
        EXPECT_EQ(s.Frames(), 16);
        EXPECT_EQ(s.Data(1), b.data() + 4);
        s.Clear();
        EXPECT_EQ(s.Frames(), 0);
        s.AttachBuffers(buffers, 2, 16, 0);
        // Detach ends the borrowing as Clear does, and leaves no frames behind.
        s.Detach();
        EXPECT_FALSE(s.IsBorrowed());
        EXPECT_EQ(s.Frames(), 0);
        s.AttachBuffers(buffers, 2, 16, 0);
    }  // the destructor of a view frees nothing either (the sanitizer build would see it)
    a[19] = 3.0f;
    EXPECT_EQ(a[19], 3.0f);
}

TEST(AudioSample, ManyChannelsUseTheHeapArrays) {
    audio::AudioSample s;
    s.SetSize(9, 5);
    // Each channel gets its own number in its last frame, so two channels sharing a block would
    // show a wrong value.
    for (int32_t c = 0; c < 9; ++c) s.Data(c)[4] = static_cast<float>(c);
    for (int32_t c = 0; c < 9; ++c) EXPECT_EQ(s.Data(c)[4], static_cast<float>(c));
    ExpectGuardsZero(s);
}

TEST(AudioSample, FrameCountsBeyondTheBufferLimitAreRefused) {
    audio::AudioSample s;
    // A refused size throws and leaves no frames. A negative count takes the same path as one that
    // is too large, and the sample can still be sized normally afterwards.
    ExpectYException([&] { s.SetSize(1, audio::kMaxAudioFrames + 1); }, "Out of memory.", 0);
    EXPECT_EQ(s.Frames(), 0);
    ExpectYException([&] { s.SetSize(2, -1); }, "Out of memory.", 0);
    EXPECT_EQ(s.Frames(), 0);
    s.SetSize(1, 3);
    EXPECT_EQ(s.Frames(), 3);
}

TEST(AudioSample, DecodeBudgetCanBeChangedAndRestored) {
    EXPECT_EQ(audio::AudioDecodeBudget(), int64_t{1} << 30);
    audio::SetAudioDecodeBudget(1000);
    EXPECT_EQ(audio::AudioDecodeBudget(), 1000);
    // Zero brings back the default of 2^30. The budget belongs to no sample, so a test that
    // changes it has to restore it for those that run later in the process.
    audio::SetAudioDecodeBudget(0);
    EXPECT_EQ(audio::AudioDecodeBudget(), int64_t{1} << 30);
}

}  // namespace
