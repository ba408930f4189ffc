#include "gui/widgets/basic/bindable_cell.h"

#include <gtest/gtest.h>

using namespace veltrane;

TEST(BindableCell, RecordsBindStoreOrReturnToOwnStorage) {
    YBindableCell<int> cell(5);
    int outside = 9;

    EXPECT_TRUE(cell.Apply(YValueRecord<int>::Bound(&outside)));
    EXPECT_TRUE(cell.IsLinked());
    EXPECT_EQ(cell.Get(), 9);
    cell.changed = false;
    EXPECT_FALSE(cell.Apply(YValueRecord<int>::Bound(&outside)));  // already bound
    EXPECT_FALSE(cell.changed);

    EXPECT_TRUE(cell.Apply(YValueRecord<int>::Of(3)));  // stores into the bound variable
    EXPECT_EQ(outside, 3);
    EXPECT_TRUE(cell.changed);
    cell.changed = false;
    EXPECT_FALSE(cell.Apply(YValueRecord<int>::Of(3)));  // unchanged value: no write
    EXPECT_FALSE(cell.changed);

    EXPECT_TRUE(cell.Apply(YValueRecord<int>{}));  // back to the own storage
    EXPECT_FALSE(cell.IsLinked());
    EXPECT_EQ(cell.Get(), 5);
    EXPECT_FALSE(cell.Apply(YValueRecord<int>{}));

    // A record bound to the cell's own storage keeps the own storage.
    EXPECT_FALSE(cell.Apply(cell.Binding()));
    EXPECT_FALSE(cell.IsLinked());
}
