/*
 * Checks a process-wide pool that lends scratch buffers and takes them back. One test follows two
 * holders through the pool to see the order of reuse, the other lets eight threads borrow and
 * return at the same time.
 */
#include "audio/dsp/scratch_holder_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/support/run_together.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

TEST(ScratchHolderPool, HoldersComeBackLastInFirstOut) {
    ScratchHolder* a = ScratchHolderPool::Take();
    ScratchHolder* b = ScratchHolderPool::Take();
    ASSERT_NE(a, b);
    // GiveBack sets the caller's pointer to null, so copies are kept for the comparisons below.
    ScratchHolder* const first = a;
    ScratchHolder* const second = b;
    float* buffer = a->Ensure(100);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 32, 0u);
    EXPECT_EQ(a->Ensure(50), buffer);  // big enough already
    ScratchHolderPool::GiveBack(a);
    ScratchHolderPool::GiveBack(b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    ScratchHolder* c = ScratchHolderPool::Take();
    EXPECT_EQ(c, second);
    ScratchHolder* d = ScratchHolderPool::Take();
    EXPECT_EQ(d, first);
    EXPECT_EQ(d->buffer, buffer);  // buffers live on with their holders
    ScratchHolderPool::GiveBack(c);
    ScratchHolderPool::GiveBack(d);
}

TEST(ScratchHolderPool, ThreadsNeverShareAHolder) {
    constexpr int kThreads = 8;
    std::vector<std::vector<ScratchHolder*>> seen(kThreads);
    veltrane::test::RunTogether(kThreads, [&](int t) {
        for (int round = 0; round < 200; ++round) {
            ScratchHolderScope scope;
            float* p = scope.Ensure(64 + round % 7);
            // Each thread fills the buffer with its own number and reads it back, so a foreign
            // value would reveal sharing.
            for (int i = 0; i < 64; ++i) p[i] = static_cast<float>(t);  // a shared holder would race here
            for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], static_cast<float>(t));
        }
    });
    // At most eight holders are out at once here, and the pool may already hold the two from the
    // test above. Once all scopes have ended, each holder must be free again.
    EXPECT_LE(ScratchHolderPool::HolderCount(), kThreads + 2);
    EXPECT_EQ(ScratchHolderPool::FreeCount(), ScratchHolderPool::HolderCount());
}

}  // namespace
}  // namespace veltrane::audio
