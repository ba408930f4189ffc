#include "core/random.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

constexpr uint64_t kA = 0x5DEECE66Dull;
constexpr uint64_t kMask48 = (uint64_t{1} << 48) - 1;

// Inverse of the multiplier modulo 2^48 (Newton's iteration; the multiplier is odd).
uint64_t InverseOfA() {
    uint64_t x = kA;
    for (int i = 0; i < 6; ++i) x *= 2 - kA * x;
    return x & kMask48;
}

class RandomTest : public testing::Test {
protected:
    void SetUp() override { saved_ = GetRandomState(); }
    void TearDown() override { SetRandomState(saved_); }
    uint64_t saved_ = 0;
};

TEST_F(RandomTest, FollowsTheDrand48Sequence) {
    SetRandomState(0);
    EXPECT_EQ(NextRandom32(), 0u);
    EXPECT_EQ(GetRandomState(), 11u);

    // The same step as the C library's jrand48, which returns bits 16 to 47 as well.
    uint64_t seed = 0x1234ABCD5678ull;
    SetRandomState(seed);
    unsigned short xsubi[3] = {static_cast<unsigned short>(seed), static_cast<unsigned short>(seed >> 16),
                               static_cast<unsigned short>(seed >> 32)};
    for (int i = 0; i < 100; ++i) {
        uint32_t expected = static_cast<uint32_t>(jrand48(xsubi));
        if (expected == 0xFFFFFFFFu) expected = 0;
        ASSERT_EQ(NextRandom32(), expected) << "draw " << i;
    }
}

TEST_F(RandomTest, StateStaysBelow2To48) {
    SetRandomState(kMask48);
    for (int i = 0; i < 1000; ++i) {
        NextRandom32();
        ASSERT_LE(GetRandomState(), kMask48);
    }
}

TEST_F(RandomTest, AllOnesResultBecomesZero) {
    // Choose the state whose successor has bits 16 to 47 all set.
    uint64_t wanted = (uint64_t{0xFFFFFFFF} << 16) | 0x1234;
    SetRandomState(((wanted - 11) * InverseOfA()) & kMask48);
    EXPECT_EQ(NextRandom32(), 0u);
    EXPECT_EQ(GetRandomState(), wanted);
}

}  // namespace
