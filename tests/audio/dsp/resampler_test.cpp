/*
 * Checks three layers of resampling: the tabulated kernel, the change of a whole sample to a new
 * length, and RenderSample, which mixes a source into a destination from a fractional position at
 * a given step. Most sources are ramps or constants, so an output value tells which source
 * position was read and with what gain. Destinations are often filled with a marker first, to tell
 * written zeros from untouched frames.
 */
#include "audio/dsp/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "audio/envelope/envelope.h"
#include "audio/envelope/envelope_curve.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

// The sample must have its size before this call, as the loop runs over its frames. The callback
// is a plain function pointer, so only lambdas without captures fit.
void FillChannel(AudioSample& s, int32_t channel, float (*f)(int32_t)) {
    for (int32_t i = 0; i < s.Frames(); ++i) s.Data(channel)[i] = f(i);
}

TEST(ResampleKernel, ReproducesTheTellingRows) {
    struct Row {
        int32_t n;
        double h;
    };
    // The table has 128 entries per source frame: row 64 is offset 0.5, row 128 is offset 1 and
    // row 2432 is offset 19.
    const Row rows[] = {{0, 0.8314723729548406},       {64, 0.6124609274882937},      {128, 0.1586992324220288},
                        {256, -0.13174368939679199},   {384, 0.09437042038205042},    {1280, 0.006634270236629583},
                        {2304, 4.721331043794107e-06}, {2432, -5.614079862114045e-06}};
    const double* h = ResampleKernel();
    for (const Row& r : rows) EXPECT_NEAR(h[r.n], r.h, 5e-5) << "n " << r.n;
    // The kernel is even, so each whole offset from 1 to 18 counts twice. The sum is the gain for
    // a constant signal read exactly on a frame, which should be 1.
    double sum = h[0];
    for (int32_t k = 1; k <= 18; ++k) sum += 2 * h[128 * k];
    EXPECT_NEAR(sum, 1.0, 2e-5);
    EXPECT_NEAR(ResampleKernelAt(-0.5), h[64], 1e-15);
    // An offset of 1/256 falls on table position 0.5, so the result is the mean of the first two
    // entries. The negative offset above uses the mirrored entry, and 19.5 lies past the table's
    // reach.
    EXPECT_NEAR(ResampleKernelAt(1.0 / 256), (h[0] + h[1]) / 2, 1e-15);
    EXPECT_EQ(ResampleKernelAt(19.5), 0.0);
}

TEST(ResampleToLength, SameLengthChangesAndAllocatesNothing) {
    AudioSample s;
    s.Create(1, 44100, 100, true);
    s.SetName("kept");
    const float* before = s.Data(0);
    s.ResampleToLength(100, true, false);
    // The same pointer shows that the old block is still in use, not a copy with equal content.
    EXPECT_EQ(s.Data(0), before);
    EXPECT_EQ(s.Frames(), 100);
}

TEST(ResampleToLength, ConstantStaysNearOneAwayFromTheEnds) {
    AudioSample s;
    s.Create(2, 48000, 8192, false);
    FillChannel(s, 0, [](int32_t) { return 1.0f; });
    FillChannel(s, 1, [](int32_t) { return -0.5f; });
    s.SetName("tone");
    s.ResampleToLength(16384, true, false);
    ASSERT_EQ(s.Frames(), 16384);
    ASSERT_EQ(s.Channels(), 2);
    // Only the length changes: the rate stays at 48000 although there are twice as many frames.
    EXPECT_EQ(s.SampleRate(), 48000);
    EXPECT_EQ(s.Name(), YString("tone"));  // the resampled sample keeps its name
    // The kernel's DC error between integer offsets stays below 2e-5.
    for (int32_t j = 2 * 18; j < 16384 - 2 * 19; ++j) {
        ASSERT_NEAR(s.Data(0)[j], 1.0, 2e-5) << j;
        ASSERT_NEAR(s.Data(1)[j], -0.5, 1e-5) << j;
    }
    EXPECT_GT(std::fabs(s.Data(0)[0] - 1.0f), 1e-3);  // the zeros before the start show
}

TEST(ResampleToLength, KeepLevelAndShortSources) {
    AudioSample s;
    s.Create(1, 48000, 100, false);
    FillChannel(s, 0, [](int32_t i) { return static_cast<float>(std::sin(i * 0.05)); });
    AudioSample plain;
    plain.Create(1, 48000, 100, false);
    FillChannel(plain, 0, [](int32_t i) { return static_cast<float>(std::sin(i * 0.05)); });
    s.ResampleToLength(50, true, true);
    plain.ResampleToLength(50, true, false);
    // With the last argument true, going from 100 to 50 frames gives twice the plain result.
    for (int32_t j = 0; j < 50; ++j) ASSERT_FLOAT_EQ(s.Data(0)[j], 2.0f * plain.Data(0)[j]) << j;

    AudioSample tiny;
    tiny.Create(1, 48000, 10, false);
    FillChannel(tiny, 0, [](int32_t) { return 0.5f; });
    tiny.ResampleToLength(8192, true, false);
    ASSERT_EQ(tiny.Frames(), 8192);
    // Every output frame is written: the last ones lie within the source's ten frames.
    int32_t nonZero = 0;
    // The step is 10 / 8192, so the last output frame reads near position 9.999, still inside the
    // source. The limit below allows at most 41 exact zeros.
    for (int32_t j = 0; j < 8192; ++j) nonZero += tiny.Data(0)[j] != 0.0f;
    EXPECT_GT(nonZero, 8150);
    EXPECT_NE(tiny.Data(0)[8191], 0.0f);
}

TEST(ResampleToLength, FastModePlaysThroughRenderSample) {
    AudioSample s;
    s.Create(1, 48000, 200, false);
    FillChannel(s, 0, [](int32_t i) { return static_cast<float>(i); });
    s.ResampleToLength(100, false, false);
    ASSERT_EQ(s.Frames(), 100);
    // Halving the length reads every second source frame, so output j is 2j on this ramp. The last
    // ten frames, close to the source's end, are not compared.
    for (int32_t j = 0; j < 90; ++j) ASSERT_NEAR(s.Data(0)[j], 2.0f * j, 1e-3) << j;
}

class RenderSampleTest : public ::testing::Test {
protected:
    // The channels hold i, i and -2i, so a value shows both the position and the channel it was
    // read from.
    void SetUp() override {
        mono.Create(1, 48000, 100, false);
        FillChannel(mono, 0, [](int32_t i) { return static_cast<float>(i); });
        stereo.Create(2, 48000, 100, false);
        FillChannel(stereo, 0, [](int32_t i) { return static_cast<float>(i); });
        FillChannel(stereo, 1, [](int32_t i) { return static_cast<float>(-2 * i); });
    }
    AudioSample mono, stereo;
};

TEST_F(RenderSampleTest, StartsBeforeTheSourceWithZeros) {
    AudioSample dst;
    dst.Create(1, 48000, 10, false);
    for (int32_t i = 0; i < 10; ++i) dst.Data(0)[i] = 9.0f;
    // The first three positions, -2.5, -1.5 and -0.5, lie before the source and give zeros. The
    // returned position is -2.5 + 10 * 1 = 7.5, where a following call would go on.
    const double next = RenderSample(dst, 0, 10, mono, -2.5, 1.0, 1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_DOUBLE_EQ(next, 7.5);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(dst.Data(0)[i], 0.0f) << i;
    // From position 0.5 on; the first read mixes in the zero guard sample before the source.
    EXPECT_NEAR(dst.Data(0)[3], 0.4375f, 1e-6);
    // At position 0.5 the 0.4375 above fits midpoint weights of -1, 9, 9, -1 over 16 on the
    // samples 0, 0, 1, 2. From position 1.5 on the guard is no longer involved and the ramp comes
    // out exactly.
    for (int32_t i = 4; i < 10; ++i) EXPECT_NEAR(dst.Data(0)[i], 0.5f + (i - 3), 1e-5) << i;
}

TEST_F(RenderSampleTest, PastTheEndReplacesWithZerosOrLeavesAlone) {
    for (bool add : {false, true}) {
        AudioSample dst;
        dst.Create(1, 48000, 8, false);
        for (int32_t i = 0; i < 8; ++i) dst.Data(0)[i] = 3.0f;
        // Position 150 is past the 100 source frames. Replacing has to write silence, while adding
        // has nothing to add and keeps the 3.
        RenderSample(dst, 0, 8, mono, 150.0, 1.0, 1.0f, 0.0f, 1.0f, nullptr, add);
        for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(dst.Data(0)[i], add ? 3.0f : 0.0f);
    }
}

TEST_F(RenderSampleTest, StepsThatNeverAdvanceConvertNoInfinity) {
    AudioSample dst;
    dst.Create(1, 48000, 8, false);
    // From position -1 none of these steps ever reaches the source. Dividing the distance by a
    // step of 0 would give infinity, and converting that to an integer is undefined, so the whole
    // range has to become zeros without it.
    for (double step : {0.0, -1.0, double(NAN)}) {
        for (int32_t i = 0; i < 8; ++i) dst.Data(0)[i] = 3.0f;
        RenderSample(dst, 0, 8, mono, -1.0, step, 1.0f, 0.0f, 1.0f, nullptr, false);
        for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(dst.Data(0)[i], 0.0f) << step;
    }
    RenderSample(dst, 0, 8, mono, 10.0, 0.0, 1.0f, 0.0f, 1.0f, nullptr, false);  // holds position 10
    for (int32_t i = 0; i < 8; ++i) EXPECT_NEAR(dst.Data(0)[i], 10.0f, 1e-5);
}

TEST_F(RenderSampleTest, StereoCopiesEachChannelAndMonoFeedsBoth) {
    AudioSample dst;
    dst.Create(2, 48000, 2000, false);  // more than one piece of 1024
    // Gain 0.5 makes the channels 0.5i and -i. The mono source added below at gain 2 puts 2i on
    // both, giving 2.5i and i.
    const double next = RenderSample(dst, 0, 50, stereo, 0.0, 1.0, 0.5f, 0.0f, 1.0f, nullptr, false);
    EXPECT_DOUBLE_EQ(next, 50.0);
    for (int32_t i = 0; i < 50; ++i) {
        ASSERT_NEAR(dst.Data(0)[i], 0.5f * i, 1e-5);
        ASSERT_NEAR(dst.Data(1)[i], -1.0f * i, 1e-5);
    }
    RenderSample(dst, 0, 50, mono, 0.0, 1.0, 2.0f, 0.0f, 1.0f, nullptr, true);
    for (int32_t i = 0; i < 50; ++i) {
        ASSERT_NEAR(dst.Data(0)[i], 2.5f * i, 1e-4);
        ASSERT_NEAR(dst.Data(1)[i], 1.0f * i, 1e-4);
    }
    // A long render in pieces: the source is read on from where each piece ended.
    AudioSample slow;
    slow.Create(1, 48000, 2000, false);
    FillChannel(slow, 0, [](int32_t i) { return static_cast<float>(i) * 0.001f; });
    // 2000 frames at step 0.5 end at position 1000. Frame 1500 belongs to the second piece and
    // reads position 750, hence 0.75; a piece that started again from 0 would give a smaller
    // value.
    const double end = RenderSample(dst, 0, 2000, slow, 0.0, 0.5, 1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_DOUBLE_EQ(end, 1000.0);
    EXPECT_NEAR(dst.Data(1)[1500], 0.75f, 1e-5);
    // Pan moves the mono source to one side.
    RenderSample(dst, 0, 50, mono, 0.0, 1.0, 1.0f, 1.0f, 1.0f, nullptr, false);
    EXPECT_NEAR(dst.Data(0)[10], 0.0f, 1e-5);
    // The source holds 10 here, so full pan makes this side louder than the source rather than
    // just silencing the other.
    EXPECT_GT(dst.Data(1)[10], 10.0f);
}

TEST_F(RenderSampleTest, GainCurveScalesByItsValueAtTheSourcePosition) {
    YEnvelope e;
    e.MinX = 0;
    e.MaxX = 100;
    auto* a = new EnvelopePoint(0, 0, 0);
    auto* b = new EnvelopePoint(100, 1, 0);
    a->Type = b->Type = PointMode2;
    e.AppendPoint(a);
    e.AppendPoint(b);
    EnvelopeCurve curve(e);
    AudioSample dst;
    dst.Create(1, 48000, 40, false);
    // The curve rises from 0 to 1 over positions 0 to 100 and is looked up by source position, not
    // by output frame. Frame 30 reads position 60 and gives 60 * 0.6 * 0.5 = 18; a lookup at 30
    // would give only 9.
    RenderSample(dst, 0, 40, mono, 0.0, 2.0, 0.5f, 0.0f, 1.0f, &curve, false);
    for (int32_t i = 0; i < 40; ++i) {
        const double x = 2.0 * i;
        ASSERT_NEAR(dst.Data(0)[i], x * curve.ValueAt(x) * 0.5, 1e-3) << i;
    }
    EXPECT_NEAR(dst.Data(0)[30], 60 * 0.6 * 0.5, 0.05);
}

}  // namespace
}  // namespace veltrane::audio
