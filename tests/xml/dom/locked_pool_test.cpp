#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "xml/dom/locked_pool.h"

using namespace veltrane;

namespace {

TEST(LockedPool, CarvesWholeItemsAndReusesFreedOnesFirst) {
    LockedPool pool(48, 4096, 192);
    // (4096 - 192) / 48 = 81.3: 81 whole items fit in a block.
    std::vector<char*> items;
    for (int i = 0; i < 81; ++i) items.push_back(static_cast<char*>(pool.Allocate()));
    EXPECT_EQ(pool.BlockCount(), 1u);
    for (int i = 1; i < 81; ++i) EXPECT_EQ(items[i] - items[i - 1], 48);
    char* blockStart = items[0] - 192;
    EXPECT_LE(items[80] + 48, blockStart + 4096);

    char* fromNewBlock = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(pool.BlockCount(), 2u);
    EXPECT_TRUE(fromNewBlock < blockStart || fromNewBlock >= blockStart + 4096);

    // Freed items come back most recent first, before anything new is carved.
    pool.Free(items[3]);
    pool.Free(items[7]);
    EXPECT_EQ(pool.Allocate(), items[7]);
    EXPECT_EQ(pool.Allocate(), items[3]);
    EXPECT_EQ(static_cast<char*>(pool.Allocate()), fromNewBlock + 48);
    EXPECT_EQ(pool.BlockCount(), 2u);
}

// Only so many pools have a cache in each thread; the others take the lock for every call and hand
// out what was freed, most recent first, just the same.
TEST(LockedPool, PoolsBeyondTheCachedOnesWorkAlike) {
    std::vector<std::unique_ptr<LockedPool>> pools;
    for (int i = 0; i < 12; ++i) pools.push_back(std::make_unique<LockedPool>(48, 4096, 192));
    for (const std::unique_ptr<LockedPool>& pool : pools) {
        std::vector<void*> items;
        for (int i = 0; i < 100; ++i) items.push_back(pool->Allocate());
        pool->Free(items[5]);
        pool->Free(items[9]);
        EXPECT_EQ(pool->Allocate(), items[9]);
        EXPECT_EQ(pool->Allocate(), items[5]);
        std::vector<void*> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        EXPECT_EQ(pool->BlockCount(), 2u);  // 81 items a block
        for (void* item : items) pool->Free(item);
    }
}

}  // namespace
