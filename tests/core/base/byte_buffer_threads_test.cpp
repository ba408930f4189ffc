/*
 * Lets several threads take records from the shared pool, fill them and give them back, and counts
 * bytes that another holder changed meanwhile.
 */
#include "core/base/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace veltrane;

namespace {

// Records taken from the pool on several threads at once are never handed out twice.
TEST(ByteBufferPoolThreads, RecordsAreExclusiveWhileHeld) {
    constexpr int kThreads = 4;
    // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
    // needed.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                YByteBuffer* b = ByteBufferPool::Allocate();
                b->Resize(16);
                std::memset(b->data, t, 16);
                // Gives the other threads a chance to run between the write and the check.
                std::this_thread::yield();
                for (int k = 0; k < 16; ++k) failures[t] += b->data[k] != t;
                ByteBufferPool::Free(b);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0);
}

}  // namespace
