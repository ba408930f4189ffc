/*
 * Exercises a hash map whose buckets are sorted arrays, through YHashMap with owned objects under
 * 64-bit keys and YCodeUnitMap with plain values under 16-bit keys. The low bits of a key, cut out
 * by the mask, choose the bucket, and a search by key order then finds the entry inside it. The
 * table comes into being with the first insertion or an explicit SetBucketCount, and goes again
 * with Clear. Ownership is followed by counting destructor runs in an int that belongs to each
 * test.
 */
#include "core/containers/hash_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/base/exception.h"

using namespace veltrane;

namespace {

// The destructor writes through the pointer, so the int must outlive the object. The tests declare
// deaths before the map, which is therefore destroyed first.
struct Counted {
    explicit Counted(int* deaths) : deaths(deaths) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};

TEST(HashMap, SetBucketCountRoundsUpToPowersOfTwo) {
    // The mask is the bucket count minus one, which selects low bits only because the count is a
    // power of two: 20 becomes 32 with mask 31, while 32 stays as it is. One bucket gives mask 0,
    // so every key lands in bucket 0.
    struct {
        int32_t asked, buckets, mask;
    } cases[] = {{20, 32, 31}, {32, 32, 31}, {3, 4, 3}, {2, 2, 1}, {1, 1, 0}};
    for (auto c : cases) {
        YHashMap<Counted> map;
        map.SetBucketCount(c.asked);
        EXPECT_EQ(map.BucketCount(), c.buckets) << c.asked;
        EXPECT_EQ(map.Mask(), c.mask) << c.asked;
    }
}

TEST(HashMap, KeysWithEqualLow32BitsShareABucketInSignedOrder) {
    int deaths = 0;
    YHashMap<Counted> map;
    const int64_t big = 5 + (int64_t{1} << 32);
    map.Insert(big, std::make_unique<Counted>(&deaths));
    map.Insert(5, std::make_unique<Counted>(&deaths));
    map.Insert(-(int64_t{1} << 40) + 5, std::make_unique<Counted>(&deaths));  // low bits 5 as well
    int32_t b = map.BucketOf(5);
    ASSERT_EQ(map.BucketOf(big), b);
    const auto& bucket = map.BucketAt(b);
    ASSERT_EQ(bucket.Count(), 3);
    // Signed order puts the negative key first; compared as unsigned, it would come last.
    EXPECT_EQ(bucket[0].key, -(int64_t{1} << 40) + 5);
    EXPECT_EQ(bucket[1].key, 5);
    EXPECT_EQ(bucket[2].key, big);
    EXPECT_NE(map.Find(big), nullptr);
    EXPECT_EQ(map.Find(6), nullptr);
    // Clear has to delete the owned objects itself, since the count is checked while the map is
    // still alive.
    map.Clear();
    EXPECT_EQ(deaths, 3);
}

TEST(HashMap, FortyKeysInOneBucketStaySortedWhileTheStorageGrows) {
    int deaths = 0;
    YHashMap<Counted> map;
    std::vector<int64_t> keys;
    // The keys are 7, 2^32 + 7, 2 * 2^32 + 7 and so on. They differ only above bit 31, so they all
    // share a bucket.
    for (int64_t i = 0; i < 40; ++i) keys.push_back((i << 32) | 7);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
    std::vector<int32_t> capacities;
    for (int64_t k : keys) {
        map.Insert(k, std::make_unique<Counted>(&deaths));
        int32_t c = map.BucketAt(map.BucketOf(7)).Capacity();
        if (capacities.empty() || capacities.back() != c) capacities.push_back(c);
    }
    // Storage grows by one up to four entries and then doubles: the 5th insertion takes it from 4
    // to 8, the 33rd from 32 to 64.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 8, 16, 32, 64}));
    const auto& bucket = map.BucketAt(map.BucketOf(7));
    for (int32_t i = 1; i < bucket.Count(); ++i) EXPECT_LT(bucket[i - 1].key, bucket[i].key);
    for (int64_t k : keys) EXPECT_NE(map.Find(k), nullptr);
    EXPECT_EQ(map.EntryCount(), 40);
}

TEST(HashMap, DuplicatesAreStoredTwiceAndEitherIsFound) {
    YCodeUnitMap map;
    for (uint16_t u : {0x41, 0x61, 0x41, 0x21, 0x41}) map.Insert(u, static_cast<uint8_t>(u));
    // 0x41 and 0x61 and 0x21 all share bucket 1.
    const auto& bucket = map.BucketAt(1);
    ASSERT_EQ(bucket.Count(), 5);
    std::vector<uint16_t> order;
    for (auto& e : bucket) order.push_back(e.key);
    EXPECT_EQ(order, (std::vector<uint16_t>{0x21, 0x41, 0x41, 0x41, 0x61}));
    int32_t i = map.SearchBucket(1, 0x41);
    // The three copies of 0x41 sit at indices 1 to 3, and the search may stop at any of them.
    EXPECT_TRUE(i >= 1 && i <= 3);
    // 0x01 belongs to bucket 1 too, so this miss comes from searching a filled bucket.
    EXPECT_EQ(map.SearchBucket(1, 0x01), -1);
    EXPECT_EQ(map.SearchBucket(2, 0x41), -1);  // an empty bucket
}

TEST(HashMap, InsertIntoLargeBucketsMatchesAStableOrder) {
    // Above 7 entries the position comes from the bisection; equal keys go before the existing
    // ones except behind an equal last key.
    YCodeUnitMap map;
    std::mt19937 rng(3);
    std::vector<uint16_t> inserted;
    for (int i = 0; i < 300; ++i) {
        // A multiple of 32 plus 5 lands in bucket 5 of 32. Only 40 values are possible, so 300
        // insertions bring many duplicates, and the largest, 39 * 32 + 5 = 1253, fits 16 bits.
        uint16_t unit = static_cast<uint16_t>((rng() % 40) * 32 + 5);
        map.Insert(unit, 0);
        inserted.push_back(unit);
    }
    std::sort(inserted.begin(), inserted.end());
    std::vector<uint16_t> stored;
    for (auto& e : map.BucketAt(5)) stored.push_back(e.key);
    EXPECT_EQ(stored, inserted);
    for (uint16_t u : inserted) EXPECT_NE(map.FindValue(u), nullptr);
    EXPECT_EQ(map.FindValue(6 * 32 + 6), nullptr);
}

TEST(HashMap, LookupsBeforeTheFirstInsertionCreateNoTable) {
    YCodeUnitMap map;
    EXPECT_FALSE(map.Contains(65));
    EXPECT_EQ(map.FindValue(65), nullptr);
    EXPECT_EQ(map.BucketCount(), 0);
    EXPECT_EQ(map.AllocatedBuckets(), 0);
    map.Insert(65, 1);
    EXPECT_EQ(map.BucketCount(), 32);
    EXPECT_EQ(map.Mask(), 31);
    // Clear gives up the table as well as the entries, so the next insertion starts again from 32
    // buckets.
    map.Clear();
    EXPECT_EQ(map.EntryCount(), 0);
    EXPECT_EQ(map.AllocatedBuckets(), 0);
    EXPECT_FALSE(map.Contains(65));
    map.Insert(66, 2);
    EXPECT_EQ(map.BucketCount(), 32);
    EXPECT_EQ(*map.FindValue(66), 2);
}

TEST(HashMap, RemoveAtDeletesOrHandsOverTheOwnedObject) {
    int deaths = 0;
    YHashMap<Counted> map;
    map.Insert(1, std::make_unique<Counted>(&deaths));
    map.Insert(33, std::make_unique<Counted>(&deaths));
    // The pointer is fetched before the removal, because afterwards the map can no longer find the
    // object.
    Counted* kept = map.Find(33);
    int32_t b = map.BucketOf(1);
    map.RemoveAt(b, 1, true, true);  // 33 sorts second; the caller takes it over
    EXPECT_EQ(deaths, 0);
    delete kept;
    // With false as the third argument the map deletes the object itself, which brings the count
    // to 2 along with the delete above.
    map.RemoveAt(b, 0, false, true);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(map.EntryCount(), 2);  // the bucket-level removal leaves the count to Clear
    try {
        map.RemoveAt(b, 0, false, false);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Index out of range."));
    }
}

TEST(HashMap, ShrinkingTheBucketCountDeletesTheDroppedBuckets) {
    int deaths = 0;
    YHashMap<Counted> map;
    map.SetBucketCount(32);
    map.Insert(3, std::make_unique<Counted>(&deaths));
    map.Insert(20, std::make_unique<Counted>(&deaths));
    // Entries stay in their buckets and are not spread again. Key 3 is still found because 3 & 7
    // is 3, the same bucket as under mask 31.
    map.SetBucketCount(8);  // bucket 20 goes away with its object
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(map.BucketCount(), 8);
    EXPECT_NE(map.Find(3), nullptr);
    map.SetBucketCount(0);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(map.AllocatedBuckets(), 0);
}

}  // namespace
