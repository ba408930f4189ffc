#include "gui/widgets/lists/list_view.h"

#include <gtest/gtest.h>

#include "gui/definitions/side_layout.h"
#include "gui/widgets/values/scroll_bar.h"
#include "tests/gui/widgets/list_fixture.h"

using namespace veltrane;

namespace {

/// A tree's view of its rows: a row count and the pending current row.
class TreeDouble : public YListView {
public:
    using YListView::YListView;
    int32_t rows = 0;
    int32_t pending = -1;

protected:
    int32_t VisibleRowCount() const override { return rows; }
    void SetPendingCurrentRow(int32_t index) override { pending = index; }
};

class ListViewTest : public listtest::ListTest {
protected:
    void UseScale(double resize) {
        style.UseScale(resize);
        window->Invalidate();
    }
    static void Read(YListView& view, std::initializer_list<std::pair<const char*, const char*>> attributes) {
        YXmlNode node{YString("listview")};
        listtest::SetAttributes(node, attributes);
        view.ReadXml(node);
    }
};

TEST_F(ListViewTest, ConstructionDocksAVerticalBarAndReadsOnlyTheAttributesGiven) {
    auto* view = new YListView(window, YString("list"));
    ASSERT_NE(view->scrollBar, nullptr);
    EXPECT_TRUE(view->scrollBar->Name() == YString("VScrollBar"));
    EXPECT_EQ(view->scrollBar->Parent(), view);
    EXPECT_EQ(view->scrollBar->ContentType(), YScrollBar::kVerticalContent);
    EXPECT_EQ(view->scrollBar->minimum, 0);
    EXPECT_EQ(view->scrollBar->maximum, 100);
    EXPECT_EQ(view->scrollBar->page, 10);
    EXPECT_EQ(view->scrollBar->position, 0);
    EXPECT_FALSE(view->scrollBar->hideWhenUseless);
    ASSERT_EQ(view->Layouts().size(), 1u);
    auto* side = dynamic_cast<YSideLayout*>(view->Layouts()[0].get());
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->direction, YSideLayout::kRight);
    EXPECT_EQ(side->Controls(), std::vector<YControl*>{view->scrollBar});
    EXPECT_EQ(view->rowHeight, 0);
    EXPECT_EQ(view->checkBoxSpacing, 4);

    Read(*view, {});
    EXPECT_EQ(view->itemHeight, 0);
    EXPECT_EQ(view->minVisibleRows, 2);
    EXPECT_FALSE(view->itemChecks);

    Read(*view, {{"itemchecks", "1"}, {"itemheight", "20"}, {"minvisiblerows", "5"}});
    EXPECT_TRUE(view->itemChecks);
    EXPECT_EQ(view->itemHeight, 20);
    EXPECT_EQ(view->minVisibleRows, 5);
    Read(*view, {{"minvisiblerows", "3"}});  // the others stay
    EXPECT_TRUE(view->itemChecks);
    EXPECT_EQ(view->itemHeight, 20);
    EXPECT_EQ(view->minVisibleRows, 3);
    Read(*view, {{"itemchecks", "0"}});
    EXPECT_FALSE(view->itemChecks);
}

TEST_F(ListViewTest, TreeRowMetricsScaleTheSettingUnlessItIsInPixels) {
    struct Case {
        double scale;
        int32_t itemHeight;
        bool inPixels;
        int32_t treeRow;  // "DefaultTreeItemHeight"
        int32_t rowHeight, checkBox;
    };
    const Case cases[] = {
        {1.5, 20, false, 10, 30, 17},    // 20 scaled; the check box 11 * 1.5 = 16.5 rounds away from zero
        {1.5, 20, true, 10, 20, 17},     // in pixels: unscaled
        {1.5, 20, true, 16, 24, 17},     // the scaled tree row height is larger
        {1.5, 0, false, 0, 0, 17},       // nothing asks for room
        {1.005, 20, false, 10, 20, 11},  // within 0.01 of 1: unscaled
        {1.005, 20, false, 21, 21, 11},
    };
    for (const Case& c : cases) {
        UseScale(c.scale);
        style.sizes[2] = c.treeRow;
        style.sizes[3] = 11;
        style.sizes[0] = 99;  // the list box's sizes are not the tree's
        style.sizes[1] = 99;
        auto* view = new YListView(window, YString("list"));
        view->itemHeight = c.itemHeight;
        view->itemHeightInPixels = c.inPixels;
        view->UpdateMetrics();
        EXPECT_EQ(view->rowHeight, c.rowHeight) << c.scale << " " << c.itemHeight << " " << c.inPixels;
        EXPECT_EQ(view->checkBoxSize, c.checkBox) << c.scale;
        delete view;
    }
}

TEST_F(ListViewTest, ScrollToItemClampsToTheRowsAndWaitsForTheMetrics) {
    auto* tree = new TreeDouble(window, YString("tree"));
    tree->scrollBar->SetRange(0, 20 * 10 - 1, 0, 50, false);  // ten rows of 20 pixels, a 50-pixel page

    tree->ScrollToItem(3);  // no rows: nothing
    EXPECT_EQ(tree->scrollBar->position, 0);
    EXPECT_EQ(tree->pending, -1);

    tree->rows = 10;
    tree->ScrollToItem(7);  // before the first metrics update: only recorded
    EXPECT_EQ(tree->pending, 7);
    EXPECT_EQ(tree->scrollBar->position, 0);
    tree->ScrollToItem(25);
    EXPECT_EQ(tree->pending, 9);  // clamped to the last row
    tree->ScrollToItem(-4);
    EXPECT_EQ(tree->pending, 0);

    tree->rowHeight = 20;
    tree->pending = -1;
    int changes = 0;
    struct Counter : YEventReceiver {
        int* count;
        void On(YEventArgs24&) { ++*count; }
    } counter;
    counter.count = &changes;
    tree->scrollBar->OnChange.Connect(&counter, &Counter::On);
    struct Step {
        int32_t index, position;
    };
    const Step steps[] = {
        {1, 0},     // in view: nothing moves
        {25, 149},  // beyond the last row: the last row (180..199) is brought to the page end as the
                    // bar's half-open range counts it, its last pixel just past the page
        {5, 100},   // above the page: its top starts the page
        {-3, 0},    // negative: the first row
    };
    for (const Step& s : steps) {
        tree->ScrollToItem(s.index);
        EXPECT_EQ(tree->scrollBar->position, s.position) << s.index;
    }
    EXPECT_EQ(changes, 3);  // each move ran the bar's change event
    EXPECT_EQ(tree->pending, -1);
}

TEST_F(ListViewTest, CheckBoxRectangleSitsAfterTheSpacingCentredOnTheRow) {
    auto* view = new YListView(window, YString("list"));
    view->rowHeight = 20;
    view->checkBoxSize = 11;
    EXPECT_EQ(view->CheckBoxRect({10, 30, 109, 49}), (YPixelRect{14, 35, 24, 45}));  // 30 + 10 - 5
    view->checkBoxSpacing = 0;
    view->rowHeight = 15;
    view->checkBoxSize = 8;
    EXPECT_EQ(view->CheckBoxRect({0, 0, 50, 14}), (YPixelRect{0, 3, 7, 10}));  // 15 / 2 - 8 / 2 = 3
    EXPECT_TRUE(view->CheckBoxRect({0, 0, -1, -1}).IsEmpty());
    EXPECT_TRUE(view->CheckBoxRect({5, 5, 4, 20}).IsEmpty());
}

}  // namespace
