#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/kernels/kernel_test_support.h"

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Floats = std::vector<float>;

/// A source channel of `length` samples with readable guards at -1, length and length + 1, in
/// storage of exactly that size: the resampler may read source[-1 .. length + 2] when passed
/// length - 1 (renderers pass the channel length minus 2), and nothing else.
class Channel {
public:
    Channel(int32_t length, uint32_t seed) : storage_(RandomFloats(static_cast<size_t>(length) + 3, -1.0f, 1.0f, seed)) {}
    const float* data() const { return storage_.data() + 1; }
    float operator[](int32_t i) const { return storage_[static_cast<size_t>(i + 1)]; }
    int32_t SourceLength() const { return static_cast<int32_t>(storage_.size()) - 4; }  // reads up to +2

private:
    Floats storage_;
};

/// As the processor's truncating conversion: NaN and values out of range give INT64_MIN.
int64_t Position(double samples) {
    const double scaled = samples * 4294967296.0;
    return scaled >= -0x1p63 && scaled < 0x1p63 ? static_cast<int64_t>(scaled) : INT64_MIN;
}

Floats ResampleReference(const Channel& source, int32_t count, double start, double rate, bool fused,
                         int32_t* validOut = nullptr) {
    const int32_t last = source.SourceLength();
    Floats out(count > 0 ? count : 0, 0.0f);
    int64_t pos = Position(start);
    const int64_t step = Position(rate), limit = Position(last);
    int32_t valid = count;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t here = pos;
        pos = static_cast<int64_t>(static_cast<uint64_t>(pos) + static_cast<uint64_t>(step));
        if (pos > limit) {
            valid = i;
            break;
        }
        const int32_t k = static_cast<int32_t>(here >> 32);
        if (k < 0 || k > last) continue;
        const float t = static_cast<float>(static_cast<uint32_t>(here)) * 0x1p-32f;
        out[i] = CatmullRom(fused, source[k - 1], source[k], source[k + 1], source[k + 2], t);
    }
    if (validOut) *validOut = valid;
    return out;
}

TEST(ResampleCubic, MatchesTheReferenceAtManyRates) {
    const Channel source(5000, 1);
    const double rates[] = {1.0, 0.5, 1.37, 0.0, -0.8, 2.0 / 3.0, 1.0000001};
    const double starts[] = {5.3, 0.0, -3.25, 4990.5, 1200.75};
    ForEachCase([&](const TestBuild& build, int32_t count, int offset) {
        for (double rate : rates)
            for (double start : starts) {
                Guarded<float> out(count, offset);
                build.table->resampleCubic(out.data(), count, source.data(), source.SourceLength(), start, rate);
                EXPECT_TRUE(SameBits(ResampleReference(source, count, start, rate, build.fused), out.Values()))
                    << "start " << start << " rate " << rate;
                EXPECT_TRUE(out.GuardsIntact());
            }
    });
}

TEST(ResampleCubic, WorkedValues) {
    const Channel channel(102 + 1, 2);  // 102 samples and the guards
    for (const TestBuild& build : RunnableBuilds()) {
        SCOPED_TRACE(build.name);
        Floats out(120, -1.0f);
        build.table->resampleCubic(out.data(), 120, channel.data(), 100, 5.0, 1.0);
        for (int32_t i = 0; i < 95; ++i) ASSERT_EQ(out[i], channel[5 + i]) << i;
        for (int32_t i = 95; i < 120; ++i) ASSERT_EQ(out[i], 0.0f) << i;
        build.table->resampleCubic(out.data(), 120, channel.data(), 100, 150.0, 1.0);
        EXPECT_EQ(out, Floats(120, 0.0f)) << "a start beyond the limit is silence";
        build.table->resampleCubic(out.data(), 40, channel.data(), 100, 10.0, 0.5);
        for (int32_t i = 0; i < 40; i += 2) EXPECT_EQ(out[i], channel[10 + i / 2]);
        EXPECT_EQ(out[1], CatmullRom(build.fused, channel[9], channel[10], channel[11], channel[12], 0.5f));
        Floats untouched(3, 7.0f);
        build.table->resampleCubic(untouched.data(), 0, channel.data(), 100, 0.0, 1.0);
        EXPECT_EQ(untouched, Floats(3, 7.0f));
    }
}

// Above 1024 outputs the positions come from the heap; the output equals the same work done in
// pieces of at most 1024.
TEST(ResampleCubic, LongCallsEqualPiecesOf1024) {
    const Channel source(6000, 3);
    for (const TestBuild& build : RunnableBuilds()) {
        const double start = 2.5, rate = 1.75;
        Floats whole(3000), pieces(3000);
        build.table->resampleCubic(whole.data(), 3000, source.data(), source.SourceLength(), start, rate);
        for (int32_t done = 0; done < 3000; done += 1024) {
            const int32_t n = std::min(1024, 3000 - done);
            build.table->resampleCubic(pieces.data() + done, n, source.data(), source.SourceLength(), start + done * rate,
                                       rate);
        }
        EXPECT_TRUE(SameBits(whole, pieces)) << build.name;
    }
}

// Positions before the source (negative start or rate) or past it (a start beyond the limit with
// a negative rate) read nothing outside source[-1 .. sourceLength + 2] and give 0; NaN and huge
// arguments too. The channel's storage is exactly that range, so the sanitizer build sees any
// other read.
TEST(ResampleCubic, ReadsOnlyInsideTheGuards) {
    const Channel source(64, 4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double cases[][2] = {{-10.0, 1.0}, {3.0, -0.5},   {80.0, -1.0},  {61.0, 0.0}, {nan, 1.0},
                               {0.0, nan},   {1e300, -1.0}, {-1e300, 1.0}, {0.0, 1e12}};
    for (const TestBuild& build : RunnableBuilds())
        for (const auto& c : cases) {
            Floats out(50, -1.0f);
            build.table->resampleCubic(out.data(), 50, source.data(), source.SourceLength(), c[0], c[1]);
            EXPECT_TRUE(SameBits(ResampleReference(source, 50, c[0], c[1], build.fused), out))
                << build.name << " start " << c[0] << " rate " << c[1];
        }
}

TEST(FillPositionRamp, CountsPositionsWhoseNextStaysWithinTheLimit) {
    for (const TestBuild& build : RunnableBuilds()) {
        std::vector<int64_t> positions(120, -1);
        int32_t valid = -5;
        const int64_t next = build.table->fillPositionRamp(positions.data(), 120, Position(5), Position(1), Position(100),
                                                           &valid);
        EXPECT_EQ(valid, 95);
        EXPECT_EQ(positions[95], Position(100)) << "the stopping position is written";
        EXPECT_EQ(positions[96], -1);
        EXPECT_EQ(next, Position(101));
        EXPECT_EQ(build.table->fillPositionRamp(positions.data(), 0, 77, 1, 100, &valid), 77);
        EXPECT_EQ(valid, 0);
        EXPECT_EQ(build.table->fillPositionRamp(positions.data(), -3, 77, 1, 100, &valid), 77);
        EXPECT_EQ(valid, -3);
        build.table->fillPositionRamp(positions.data(), 10, 0, 0, 0, &valid);
        EXPECT_EQ(valid, 10) << "rate 0 reaches the limit itself";
    }
}

}  // namespace
}  // namespace veltrane::kernels::test
