/*
 * Exercises YInlineArray, which keeps a few entries inside itself and moves to a heap block when
 * they no longer fit, AlignedArray, whose block is aligned to 32 bytes, and SortByFirstInt. The
 * array tests follow capacity and storage as entries come and go, and check that the entries
 * survive each move. The sort tests compare pointer order with a stable sort.
 */
#include "core/base/inline_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/base/exception.h"
#include "core/base/ystring.h"

using namespace veltrane;

namespace {

struct Entry {  // a text-map entry: text key and an 8-byte value
    YString key;
    void* value;
};
// The pointer takes the last 8 bytes, so the key fills the first 128.
static_assert(sizeof(Entry) == 136);

YString EntryText(int i) { return YString::FromLatin1("entry number " + std::to_string(i)); }

TEST(InlineArray, GrowsFromInlineAreaToDoublingHeapBlocks) {
    YInlineArray<Entry, 4> a;
    std::vector<int32_t> capacities;
    // Capacity grows by one while the entries fit inline. The fifth entry moves them to a heap
    // block of 8 and the ninth to one of 16.
    for (int i = 0; i < 9; ++i) {
        a.Append(Entry{EntryText(i), nullptr});
        capacities.push_back(a.Capacity());
        EXPECT_EQ(a.IsInline(), i < 4) << i;
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 8, 8, 8, 8, 16}));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i].key, EntryText(i));
}

TEST(InlineArray, CapacityRunsForOtherInlineSizes) {
    auto run = [](auto& a, int n) {
        std::vector<int32_t> caps;
        for (int i = 0; i < n; ++i) {
            a.Append(static_cast<void*>(nullptr));
            // Notes a capacity only when it changes, so the result lists the growth steps and not
            // one value per entry.
            if (caps.empty() || caps.back() != a.Capacity()) caps.push_back(a.Capacity());
        }
        return caps;
    };
    YInlineArray<void*, 5> five;
    // The sixth entry leads to 8, the next power of two, and not to twice the inline size.
    EXPECT_EQ(run(five, 17), (std::vector<int32_t>{1, 2, 3, 4, 5, 8, 16, 32}));
    YInlineArray<void*, 32> many;
    EXPECT_EQ(run(many, 65), (std::vector<int32_t>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                                   18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 64, 128}));
}

TEST(InlineArray, SetCapacityBringsEntriesBackInline) {
    YInlineArray<Entry, 4> a;
    a.SetCapacity(8);
    a.Append(Entry{EntryText(1), nullptr});
    a.Append(Entry{EntryText(2), nullptr});
    ASSERT_FALSE(a.IsInline());
    // Two entries fit the inline area again, so they are moved back out of the heap block.
    a.SetCapacity(2);
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a.Capacity(), 2);
    EXPECT_EQ(a[0].key, EntryText(1));
    EXPECT_EQ(a[1].key, EntryText(2));
    a.Clear();
    EXPECT_EQ(a.Items(), nullptr);
    EXPECT_EQ(a.Capacity(), 0);
}

// An array with inline entries points into itself. After its bytes are copied elsewhere that
// pointer still names the old place until RepointInline sets it; a heap block, as in the second
// array, stays where it is.
TEST(InlineArray, ArraysKeptInAMovedBlockReadTheirEntriesAfterRepointing) {
    using Bucket = YInlineArray<Entry, 4>;
    void* block = std::malloc(sizeof(Bucket) * 2);
    auto* table = new (block) Bucket[2];
    for (int i = 0; i < 3; ++i) table[0].Append(Entry{EntryText(i), nullptr});
    for (int i = 0; i < 6; ++i) table[1].Append(Entry{EntryText(10 + i), nullptr});

    void* moved = std::malloc(sizeof(Bucket) * 2);
    std::memcpy(moved, block, sizeof(Bucket) * 2);
    std::memset(block, 0xCD, sizeof(Bucket) * 2);  // the old place is gone
    std::free(block);
    auto* now = static_cast<Bucket*>(moved);
    // Called for the heap array too, whose pointer must come through unchanged.
    for (int i = 0; i < 2; ++i) now[i].RepointInline();

    EXPECT_TRUE(now[0].IsInline());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(now[0][i].key, EntryText(i));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(now[1][i].key, EntryText(10 + i));
    // Placement new needs explicit destructor calls, once per array and only at the new place,
    // because the copied bytes took the entries' ownership along.
    now[0].~Bucket();
    now[1].~Bucket();
    std::free(moved);
}

TEST(InlineArray, InsertClampsAndRemoveShrinks) {
    YInlineArray<int, 4> a;
    EXPECT_EQ(a.InsertAt(-3, 1), 0);
    EXPECT_EQ(a.InsertAt(99, 3), 1);
    EXPECT_EQ(a.InsertAt(1, 2), 1);
    for (int i = 4; i <= 9; ++i) a.Append(i);
    EXPECT_EQ(a.Count(), 9);
    EXPECT_EQ(a.Capacity(), 16);
    // Moving the entries up puts 8 into the slot the argument came from, so 9 reaches the front
    // only if its value is taken first.
    a.InsertAt(0, a[8]);  // an element of the array itself survives the growth
    EXPECT_EQ(a[0], 9);
    a.RemoveAt(0, false);

    a.RemoveAt(8, true);  // 8 left: a power of two
    EXPECT_EQ(a.Capacity(), 8);
    // Removing 1 to 4 from the front leaves 5 to 8, and at four entries the array returns inline.
    for (int i = 0; i < 4; ++i) a.RemoveAt(0, true);
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a.Capacity(), 4);
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a[3], 8);

    try {
        a.RemoveAt(4, false);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Index out of range."));
        EXPECT_EQ(e.Code(), 0);
    }
    // Unlike InsertAt, RemoveAt does not clamp: -1 and an index equal to the count both throw and
    // leave the entries alone.
    EXPECT_THROW(a.RemoveAt(-1, false), YException);
    EXPECT_EQ(a.Count(), 4);
}

TEST(InlineArray, HeapBlocksHonourTheRequestedAlignment) {
    YInlineArray<int64_t, 2, 32> a;
    for (int i = 0; i < 40; ++i) {
        a.Append(i);
        // Only heap blocks are held to 32 bytes; the inline area is not checked.
        if (!a.IsInline()) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(a.Items()) % 32, 0u);
        }
    }
    EXPECT_EQ(a[39], 39);
}

TEST(AlignedArray, BlockIsAlignedAndFreeEmptiesIt) {
    AlignedArray<float> a;
    for (int i = 0; i < 100; ++i) a.Append(static_cast<float>(i));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.Items()) % 32, 0u);
    EXPECT_EQ(a[99], 99.0f);
    a.Free();
    EXPECT_EQ(a.Items(), nullptr);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Count(), 0);
    a.Free();  // nothing to free: still fine
}

struct Record {
    // The sort gets no key accessor, so the key has to stay the first member.
    int32_t key;
    int32_t order;
};

TEST(SortByFirstInt, IsStable) {
    Record r[] = {{3, 0}, {1, 1}, {3, 2}, {2, 3}};
    YArray<Record*> p;
    for (Record& x : r) p.Append_String(&x);
    SortByFirstInt(p);
    EXPECT_EQ(p[0], &r[1]);
    EXPECT_EQ(p[1], &r[3]);
    EXPECT_EQ(p[2], &r[0]);
    EXPECT_EQ(p[3], &r[2]);
}

TEST(SortByFirstInt, MatchesAStableSortOnBothSidesOfTheStackLimit) {
    for (int n : {0, 1, 2, 7, 1000, 25599, 25600, 40000}) {
        std::mt19937 rng(n);
        std::vector<Record> records(static_cast<size_t>(n));
        // Only 50 different keys, -25 to 24, so larger arrays are full of ties. The cast comes
        // before the subtraction because unsigned arithmetic would wrap below zero.
        for (int i = 0; i < n; ++i) records[i] = {static_cast<int32_t>(rng() % 50) - 25, i};
        std::vector<Record*> p, expected;
        for (auto& r : records) p.push_back(&r);
        expected = p;
        std::stable_sort(expected.begin(), expected.end(), [](Record* a, Record* b) { return a->key < b->key; });
        SortByFirstInt(p.data(), n);
        EXPECT_EQ(p, expected) << n;
    }
}

}  // namespace

namespace {

TEST(AlignedArray, ResizeGrowsToPowersOfTwoAndKeepsTheEntries) {
    AlignedArray<float> a;
    a.Resize(2);
    EXPECT_EQ(a.Capacity(), 2);
    a[0] = 1;
    a[1] = 2;
    a.Resize(5);
    EXPECT_EQ(a.Count(), 5);
    EXPECT_EQ(a.Capacity(), 8);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.Items()) % 32, 0u);
    a.Resize(3);  // never shrinks the block
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Capacity(), 8);
    // A negative size counts as zero.
    a.Resize(-4);
    EXPECT_EQ(a.Count(), 0);
}

}  // namespace
