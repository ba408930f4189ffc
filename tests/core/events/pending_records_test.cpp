/*
 * Checks how YPendingRecords stores its elements when records are removed or the capacity is set,
 * including moves between a single inline slot and heap storage. Fill gives each record its own
 * position as text, so after a change the texts show which records survived and in what order.
 * Each test builds fresh containers, and no state is shared between them.
 */
#include "core/events/pending_records.h"

#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "core/base/ystring.h"

using namespace veltrane;

namespace {

// A text result as the edit dialogs post it.
struct Result {
    void* queue = nullptr;
    void* sender = nullptr;
    int64_t reserved = 0;
    YString text;
};

void Fill(YPendingRecords<Result>& records, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        Result r;
        r.text = YString::FromInt(i);
        records.Append(r);
    }
}

TEST(PendingRecords, RemoveWithShrinkFollowsTheCountRule) {
    YPendingRecords<Result> three;
    Fill(three, 3);
    // Removing slot 0 moves the later records down by one: texts "1" and "2" end up in slots 0 and
    // 1.
    three.RemovePendingAt(0, true);
    EXPECT_EQ(three.Count(), 2);
    EXPECT_EQ(three.Capacity(), 2);
    EXPECT_TRUE(three[0].text == YString("1"));
    EXPECT_TRUE(three[1].text == YString("2"));

    YPendingRecords<Result> two;
    Fill(two, 2);
    two.RemovePendingAt(0, true);
    EXPECT_EQ(two.Count(), 1);
    EXPECT_EQ(two.Capacity(), 1);
    EXPECT_TRUE(two.IsInline());
    EXPECT_TRUE(two[0].text == YString("1"));

    // Shrinking does not trim to the exact count: 5 records keep room for 8, whereas 2 records get
    // 2 and 1 record gets 1.
    YPendingRecords<Result> many;
    Fill(many, 6);
    many.RemovePendingAt(5, true);  // 5 records: room for 8
    EXPECT_EQ(many.Capacity(), 8);
    many.RemovePendingAt(0, false);  // without shrink the storage stays
    EXPECT_EQ(many.Capacity(), 8);
    EXPECT_TRUE(many[0].text == YString("1"));
}

TEST(PendingRecords, BadIndexThrowsAndChangesNothing) {
    YPendingRecords<Result> records;
    Fill(records, 2);
    // With two records the valid indexes are 0 and 1, so these are the nearest bad ones on either
    // side.
    for (int32_t index : {-1, 2}) {
        try {
            records.RemovePendingAt(index, true);
            ADD_FAILURE() << index;
        } catch (const YException& e) {
            EXPECT_TRUE(e.Message() == YString("Index out of range."));
            EXPECT_EQ(e.Code(), 0);
        }
    }
    EXPECT_EQ(records.Count(), 2);
}

TEST(PendingRecords, CapacityMovesRecordsBetweenInlineSlotAndHeap) {
    YPendingRecords<Result> records;
    Fill(records, 1);
    EXPECT_TRUE(records.IsInline());
    records.SetPendingCapacity(4);
    EXPECT_FALSE(records.IsInline());
    EXPECT_TRUE(records[0].text == YString("0"));
    records.SetPendingCapacity(1);
    EXPECT_TRUE(records.IsInline());
    EXPECT_TRUE(records[0].text == YString("0"));
    records.RemovePendingAt(0, false);
    // The container was emptied just before, so capacity 0 has no record to drop.
    records.SetPendingCapacity(0);
    EXPECT_EQ(records.Capacity(), 0);
}

}  // namespace
