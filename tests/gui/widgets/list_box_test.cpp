#include "gui/widgets/list_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/gui/widgets/widget_fixture.h"

namespace {

class ListItemTest : public widgettest::WidgetTest {};

/// A row that counts its own destruction.
class CountedItem : public YListItem {
public:
    CountedItem(const YString& text, int* deaths) : YListItem(text), deaths_(deaths) {}
    ~CountedItem() override { ++*deaths_; }

private:
    int* deaths_;
};

std::string Order(const YListItemArray& array) {
    std::string order;
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        YString text;
        array.GetItem(i)->GetText(text);
        for (int32_t c = 0; c < text.Length(); ++c) order += static_cast<char>(text.CharAt(c));
    }
    return order;
}

TEST_F(ListItemTest, MoveItemShiftsTheRowsBetweenAndReturnsToUnclamped) {
    struct Case {
        int32_t from, to;
        const char* expected;
    };
    const Case cases[] = {
        {5, 2, "ABFCDEG"},   // the sixth row to the third place
        {9, 0, "GABCDEF"},   // from clamped to the last row
        {1, 4, "ACDEBFG"},   // downwards
        {-3, 99, "BCDEFGA"}, // both clamped
        {3, 3, "ABCDEFG"},   // equal: nothing moves
    };
    for (const Case& c : cases) {
        YListItemArray array;
        for (const char* text : {"A", "B", "C", "D", "E", "F", "G"}) array.Add(new YListItem(YString(text)));
        EXPECT_EQ(array.MoveItem(c.from, c.to), c.to);
        EXPECT_EQ(Order(array), c.expected) << c.from << " to " << c.to;
    }
    YListItemArray empty;
    EXPECT_EQ(empty.MoveItem(2, 5), 5);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(ListItemTest, AnArrayDeletesOnlyTheRowsItOwns) {
    int deaths = 0;
    std::vector<std::unique_ptr<CountedItem>> kept;
    kept.push_back(std::make_unique<CountedItem>(YString("a"), &deaths));
    kept.push_back(std::make_unique<CountedItem>(YString("b"), &deaths));
    {
        YListItemArray borrowed(false);
        for (auto& item : kept) borrowed.Add(item.get());
        EXPECT_EQ(borrowed.IndexOf(kept[1].get()), 1);
        EXPECT_EQ(borrowed.IndexOf(nullptr), -1);
    }
    EXPECT_EQ(deaths, 0);
    {
        YListItemArray owning;
        owning.Add(new CountedItem(YString("c"), &deaths));
        owning.Add(new CountedItem(YString("d"), &deaths));
    }
    EXPECT_EQ(deaths, 2);
}

TEST_F(ListItemTest, ARowsDefaultsAndTextComparisonIgnoreCaseAndAccents) {
    YListItem item(YString::FromUtf16(u"\u00C9t\u00E9"));  // "Été"
    EXPECT_EQ(item.GetState(), YListItemBase::kStateEnabled | YListItemBase::kStateCheckBox);
    EXPECT_TRUE(item.HasName());
    EXPECT_TRUE(item.IsMovable());
    EXPECT_EQ(item.CompareText(YString("ete")), 0);
    EXPECT_LT(item.CompareText(YString("f")), 0);
    EXPECT_GT(YListItem(YString("b")).Compare(YListItem(YString("A"))), 0);
    YString text;
    item.GetText(text);
    EXPECT_TRUE(text == YString::FromUtf16(u"\u00C9t\u00E9"));
}

}  // namespace
