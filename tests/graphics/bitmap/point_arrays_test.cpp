/*
 * Exercises the point containers as their capacity crosses between inline storage and an aligned
 * heap block, and as points are appended, grown and truncated. Some steps write through Items() up
 * to the capacity, which leaves the count alone; others use Append, which raises it.
 */
#include "graphics/bitmap/point_arrays.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace veltrane;

namespace {

bool Aligned32(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 32 == 0; }

// Writes straight into the storage, so the capacity must already cover count, and Count() stays as
// it was. Mirrored values make a lost or misplaced point show.
template <class Array>
void FillPoints(Array& array, int32_t count) {
    for (int32_t i = 0; i < count; ++i) array.Items()[i] = {i, -i};
}

template <class Array>
bool HoldsPoints(const Array& array, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (!(array.Items()[i] == YPixelPoint{i, -i})) return false;
    return true;
}

// Capacity changes move the points between the inline area and an aligned heap block and never
// change the count.
TEST(InlinePointArray, CapacityMovesThePoints) {
    InlinePointArray64 points;
    EXPECT_EQ(points.Items(), nullptr);
    points.SetCapacity(10);
    EXPECT_TRUE(points.IsInline());
    FillPoints(points, 10);
    points.SetCapacity(100);
    EXPECT_FALSE(points.IsInline());
    EXPECT_TRUE(Aligned32(points.Items()));
    EXPECT_EQ(points.Capacity(), 100);
    EXPECT_TRUE(HoldsPoints(points, 10));
    FillPoints(points, 100);
    points.SetCapacity(40);
    EXPECT_TRUE(points.IsInline());
    EXPECT_TRUE(HoldsPoints(points, 40));
    // 64 points still fit inside the object; 65, used below, is the first size that needs the
    // heap.
    points.SetCapacity(64);
    EXPECT_TRUE(points.IsInline());
    EXPECT_EQ(points.Count(), 0);

    InlinePointArray64 grown;
    grown.SetCapacity(65);
    EXPECT_FALSE(grown.IsInline());
    EXPECT_TRUE(Aligned32(grown.Items()));
    grown.SetCapacity(128);
    FillPoints(grown, 128);
    // Heap to heap: the new block has to be aligned as well and take over all 128 points.
    grown.SetCapacity(256);
    EXPECT_TRUE(Aligned32(grown.Items()));
    EXPECT_TRUE(HoldsPoints(grown, 128));
    grown.SetCapacity(0);
    EXPECT_EQ(grown.Items(), nullptr);
    EXPECT_EQ(grown.Capacity(), 0);
}

TEST(InlinePointArray, AppendsGrowByPowersOfTwo) {
    InlinePointArray32 points;
    for (int32_t i = 0; i < 32; ++i) points.Append({i, -i});
    EXPECT_TRUE(points.IsInline());
    points.Append({32, -32});
    EXPECT_EQ(points.Capacity(), 64);
    EXPECT_TRUE(HoldsPoints(points, 33));

    SmallArray16 curve;
    for (int32_t i = 0; i < 40; ++i) curve.Append({i * 0.5, 1.0});
    EXPECT_EQ(curve.Capacity(), 64);
    EXPECT_TRUE(Aligned32(curve.Items()));
    EXPECT_EQ(curve[39], (YPointF{19.5, 1.0}));
}

}  // namespace

namespace {

TEST(SmallArray16, GrowRoundsUpAndTruncateCutsTheCapacity) {
    SmallArray16 points;
    points.Grow(20);
    EXPECT_EQ(points.Capacity(), 20);
    points.Grow(10);  // never shrinks
    EXPECT_EQ(points.Capacity(), 20);
    // Growing from nothing took exactly 20; growing from 20 to 33 rounds up to the next power of
    // two, 64.
    points.Grow(33);
    EXPECT_EQ(points.Capacity(), 64);
    for (int i = 0; i < 5; ++i) points.Append(YPointF{static_cast<double>(i), 0});
    points.Truncate(10);  // more than the count: nothing changes
    EXPECT_EQ(points.Count(), 5);
    EXPECT_EQ(points.Capacity(), 64);
    points.Truncate(3);
    EXPECT_EQ(points.Count(), 3);
    EXPECT_EQ(points.Capacity(), 3);
    EXPECT_EQ(points[2].x, 2.0);
    // A negative length acts as 0 and empties the array.
    points.Truncate(-1);
    EXPECT_EQ(points.Count(), 0);
    EXPECT_EQ(points.Capacity(), 0);
}

}  // namespace
