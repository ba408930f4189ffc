#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "xml/dom/locked_pool.h"

using namespace veltrane;

namespace {

// (4096 - 64) / 64 = 63 items a block.
constexpr size_t kItem = 64;
constexpr size_t kBlock = 4096;
constexpr size_t kOffset = 64;
constexpr int kPerBlock = static_cast<int>((kBlock - kOffset) / kItem);

// Two threads filling a block each at once: neither gets an item from the other's block, so each
// thread's run lies in one piece of memory, in order.
TEST(LockedPoolThreads, ThreadsBuildingAtOnceCarveBlocksOfTheirOwn) {
    LockedPool pool(kItem, kBlock, kOffset);
    std::vector<char*> runs[2];
    std::atomic<int> ready{0};
    auto fill = [&](int t) {
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        for (int i = 0; i < kPerBlock; ++i) runs[t].push_back(static_cast<char*>(pool.Allocate()));
    };
    std::thread a(fill, 0), b(fill, 1);
    a.join();
    b.join();
    for (const std::vector<char*>& run : runs)
        for (size_t i = 1; i < run.size(); ++i) EXPECT_EQ(run[i] - run[i - 1], static_cast<ptrdiff_t>(kItem));
    EXPECT_EQ(pool.BlockCount(), 2u);
    for (const std::vector<char*>& run : runs)
        for (char* item : run) pool.Free(item);
}

// What an ended thread freed, and what its block had left, is handed out again before another
// block is taken.
TEST(LockedPoolThreads, AnEndedThreadsItemsAreTakenBeforeANewBlock) {
    LockedPool pool(kItem, kBlock, kOffset);
    std::thread([&] {
        std::vector<void*> items;
        for (int i = 0; i < 10; ++i) items.push_back(pool.Allocate());
        for (void* item : items) pool.Free(item);
    }).join();
    ASSERT_EQ(pool.BlockCount(), 1u);
    std::vector<void*> items;
    for (int i = 0; i < 2 * kPerBlock; ++i) items.push_back(pool.Allocate());
    EXPECT_EQ(pool.BlockCount(), 2u);  // this thread's block, then the ended thread's items
    std::sort(items.begin(), items.end());
    EXPECT_EQ(std::adjacent_find(items.begin(), items.end()), items.end());
    for (void* item : items) pool.Free(item);
}

// Items freed on other threads than the ones that took them, more than a thread keeps, while
// threads start and end: every item is handed out to one holder at a time, and what was written
// into it stays.
TEST(LockedPoolThreads, ItemsPassedBetweenThreadsStayWhole) {
    LockedPool pool(kItem, kBlock, kOffset);
    std::mutex lock;
    std::vector<uint64_t*> passed;
    constexpr int kRounds = 3;
    constexpr int kThreads = 4;
    constexpr int kItems = static_cast<int>(LockedPool::kThreadFreeLimit) + 1000;
    std::atomic<int> damaged{0};
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                const uint64_t mark = static_cast<uint64_t>(round * kThreads + t + 1);
                std::vector<uint64_t*> mine;
                for (int i = 0; i < kItems; ++i) {
                    auto* item = static_cast<uint64_t*>(pool.Allocate());
                    for (size_t w = 1; w < kItem / sizeof(uint64_t); ++w) item[w] = mark;
                    mine.push_back(item);
                }
                std::vector<uint64_t*> taken;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    taken.swap(passed);
                    passed = mine;
                }
                // The others' items, checked and freed here; this thread's own go to the next.
                for (uint64_t* item : taken) {
                    const uint64_t owner = item[1];
                    for (size_t w = 2; w < kItem / sizeof(uint64_t); ++w)
                        if (item[w] != owner) damaged.fetch_add(1);
                    pool.Free(item);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(damaged.load(), 0);
    for (uint64_t* item : passed) pool.Free(item);
}

}  // namespace
