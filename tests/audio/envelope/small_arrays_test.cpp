/*
 * Checks the order SortDoubles produces and how the small arrays move their storage. The sort is
 * compared with std::stable_sort on repeatable data, and the array test grows and shrinks one
 * array while its contents must stay put.
 */
#include "audio/envelope/small_arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace veltrane;

namespace veltrane::audio {
namespace {

// Appends without clearing, so the array has to start empty to equal v.
void Fill(AlignedSmallArray8& a, const std::vector<double>& v) {
    for (double d : v) a.Append(d);
}

TEST(SortDoublesTest, SortsAndKeepsNearEqualOrder) {
    AlignedSmallArray8 a;
    Fill(a, {3, 1, 2});
    SortDoubles(a);
    EXPECT_EQ((std::vector<double>(a.begin(), a.end())), (std::vector<double>{1, 2, 3}));
    AlignedSmallArray8 b;
    // The values differ by 1e-11, which the sort treats as equal, so they keep their input order.
    Fill(b, {1.00000000001, 1});
    SortDoubles(b);
    EXPECT_EQ(b[0], 1.00000000001);
    EXPECT_EQ(b[1], 1.0);
}

TEST(SortDoublesTest, HeapScratchMatchesStackPath) {
    std::vector<double> v(30000);
    uint32_t s = 12345;
    for (double& d : v) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same values on each run. Reducing
        // to 5000 whole numbers yields many duplicates but no near-equal pairs.
        s = s * 1664525u + 1013904223u;
        d = static_cast<double>(s % 5000);
    }
    AlignedSmallArray8 a;
    Fill(a, v);
    SortDoubles(a);
    std::vector<double> expected = v;
    std::stable_sort(expected.begin(), expected.end());
    EXPECT_EQ((std::vector<double>(a.begin(), a.end())), expected);
    std::vector<double> part(v.begin(), v.begin() + 1000);
    SortDoubles(part.data(), 1000);
    EXPECT_TRUE(std::is_sorted(part.begin(), part.end()));
}

TEST(SmallArrayTest, ReserveMovesBetweenInlineAndHeap) {
    int values[8] = {};
    SmallArray8<int> a;
    for (int& v : values) a.Append(&v);
    EXPECT_TRUE(a.IsInline());
    a.SetCapacity(9);
    EXPECT_FALSE(a.IsInline());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], &values[i]);
    // Removing from the top down keeps the remaining indices valid and leaves four items, few
    // enough for the capacity set next.
    for (int i = 7; i >= 4; --i) a.RemoveAt(i, false);
    a.SetCapacity(4);
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a.Capacity(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], &values[i]);
    AlignedSmallArray8 d;
    for (int i = 0; i < 20; ++i) d.Append(i);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d.Items()) % 32, 0u);
}

}  // namespace
}  // namespace veltrane::audio
