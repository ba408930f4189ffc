/*
 * Tests a pool of scratch buffers that serves requests up to 65536 bytes from five size classes
 * and larger ones from a separate list. Released blocks wait on free lists that are shared by the
 * whole process and outlast a single test. The tests therefore compare free counts relatively or
 * empty a list first, and they return each block they take.
 */
#include "core/containers/scratch_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace veltrane;

namespace {

// A sizeClass of -1 marks a request above 65536 bytes; size is then only a lower bound.
struct SizeCase {
    int32_t request;
    int32_t sizeClass;
    int32_t size;
};

TEST(ScratchPoolTest, PicksTheSmallestClassThatHolds) {
    const SizeCase cases[] = {
        {0, 0, 256},       {1, 0, 256},       {256, 0, 256},     {257, 1, 1024},     {1024, 1, 1024},      {1025, 2, 4096},
        {16384, 3, 16384}, {16385, 4, 65536}, {65536, 4, 65536}, {65537, -1, 65537}, {100000, -1, 100000},
    };
    // Blocks are held until the end, so that no later request is served with one already checked.
    std::vector<ScratchBlock*> held;
    for (const SizeCase& c : cases) {
        ScratchBlock* block = ScratchPool::Acquire(c.request);
        held.push_back(block);
        EXPECT_EQ(block->sizeClass, c.sizeClass) << c.request;
        // A large request may be met by a bigger block left over from earlier use, so its size
        // need not be exact.
        if (c.sizeClass >= 0) EXPECT_EQ(block->size, c.size) << c.request;
        else EXPECT_GE(block->size, c.size) << c.request;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->data) % 32, 0u) << c.request;
        // A block handed out must be unlinked from its free list.
        EXPECT_EQ(block->prev, nullptr);
        EXPECT_EQ(block->next, nullptr);
        static_cast<char*>(block->data)[block->size - 1] = 1;  // the whole buffer is writable
    }
    for (ScratchBlock* block : held) ScratchPool::ReleaseBlock(block);
}

TEST(ScratchPoolTest, LastReleasedBlockComesBackFirst) {
    // Both requests lie between 1025 and 4096 and so share class 2.
    ScratchBlock* a = ScratchPool::Acquire(2000);
    ScratchBlock* b = ScratchPool::Acquire(4000);
    ASSERT_NE(a, b);
    ScratchPool::ReleaseBlock(a);
    ScratchPool::ReleaseBlock(b);
    // Other blocks may already wait in this class, so only the difference of two is checked below.
    int32_t waiting = ScratchPool::FreeCount(2);
    EXPECT_EQ(ScratchPool::Acquire(3000), b);
    EXPECT_EQ(ScratchPool::Acquire(1025), a);
    EXPECT_EQ(ScratchPool::FreeCount(2), waiting - 2);
    ScratchPool::ReleaseBlock(a);
    ScratchPool::ReleaseBlock(b);
    ScratchPool::ReleaseBlock(nullptr);  // nothing happens
}

TEST(ScratchPoolTest, LargeBlocksAreReusedOrGrown) {
    // Empty the large list so that only this test's blocks are on it.
    std::vector<ScratchBlock*> others;
    while (ScratchPool::FreeCount(ScratchPool::kLargeClass) > 0) others.push_back(ScratchPool::Acquire(65537));

    ScratchBlock* small = ScratchPool::Acquire(100000);
    ScratchBlock* big = ScratchPool::Acquire(200000);
    EXPECT_EQ(small->size, 100000);
    EXPECT_EQ(big->size, 200000);
    ScratchPool::ReleaseBlock(big);
    ScratchPool::ReleaseBlock(small);

    // The first block that fits, not the best fit.
    ScratchBlock* taken = ScratchPool::Acquire(150000);
    EXPECT_EQ(taken, big);
    EXPECT_EQ(taken->size, 200000);
    ScratchPool::ReleaseBlock(taken);

    // Nothing fits: the largest block grows instead of a third being made.
    ScratchBlock* grown = ScratchPool::Acquire(300000);
    EXPECT_EQ(grown, big);
    EXPECT_EQ(grown->size, 300000);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown->data) % 32, 0u);
    static_cast<char*>(grown->data)[299999] = 1;
    // Only small is left waiting, which shows that the request was met by growing big and not by
    // adding a block.
    EXPECT_EQ(ScratchPool::FreeCount(ScratchPool::kLargeClass), 1);
    ScratchPool::ReleaseBlock(grown);

    for (ScratchBlock* block : others) ScratchPool::ReleaseBlock(block);
}

}  // namespace
