/*
 * Checks that a scroll bar keeps position and page within an inclusive range, signals when there
 * is nothing to scroll, and raises its change event only on request. The tests build bars on a
 * fixture window and read their fields directly, without running the event queue.
 */
#include "gui/widgets/scroll_bar.h"

#include <gtest/gtest.h>

#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using widgettest::ChangeCounter;

namespace {
class ScrollBarTest : public widgettest::WidgetTest {};
}  // namespace

TEST_F(ScrollBarTest, Construction) {
    YControl* window = MakeWindow(200, 100);
    // The last page starts at max - page + 1, here 99 - 10 + 1 = 90, so the requested 95 becomes
    // 90.
    YScrollBar horizontal(window, "h", 1, 0, 99, 95, 10);
    EXPECT_EQ(horizontal.ContentType(), YScrollBar::kHorizontalContent);
    EXPECT_EQ(horizontal.layoutRatioX, 100);
    EXPECT_EQ(horizontal.layoutRatioY, 0);
    EXPECT_EQ(horizontal.position, 90);  // pulled back to the last page
    EXPECT_FALSE(horizontal.tabStop);
    EXPECT_TRUE(horizontal.hoverHighlight);
    EXPECT_TRUE(horizontal.useParentHelp);
    EXPECT_EQ(horizontal.layoutPlacement, 0);
    EXPECT_FALSE(horizontal.hideWhenUseless);
    EXPECT_EQ(horizontal.dragOffset, -1);

    // The page exceeds the five units of 5..9, so the minimum wins for the position, while the
    // constructor leaves the page uncut.
    YScrollBar vertical(window, "v", 2, 5, 9, -3, 20);
    EXPECT_EQ(vertical.ContentType(), YScrollBar::kVerticalContent);
    EXPECT_EQ(vertical.layoutRatioX, 0);
    EXPECT_EQ(vertical.layoutRatioY, 100);
    EXPECT_EQ(vertical.position, 5);
    EXPECT_EQ(vertical.page, 20);  // kept until the first SetRange
    vertical.SetRange(5, 9, 0, 20, false);
    EXPECT_EQ(vertical.page, 5);
}

TEST_F(ScrollBarTest, SetRangeClampsAndShowsWhetherThereIsSomethingToScroll) {
    YControl* window = MakeWindow(200, 100);
    const struct {
        int32_t min, max, position, page;
        int32_t expectedPosition, expectedPage;
        bool scrolls;
    } cases[] = {
        {10, 5, 7, 3, 10, 1, false},    // maximum below minimum
        {0, 9, 5, 20, 0, 10, false},    // a page above the range is cut
        {0, 99, 95, 10, 90, 10, true},  // past the end
        {0, 99, -5, 10, 0, 10, true},
        {0, 99, 20, 10, 20, 10, true},
        {0, 99, 0, 0, 0, 1, true},      // at least one unit a page
    };
    // hideWhenUseless selects which state carries the signal, visibility or enabling; the other
    // must stay true.
    for (bool hide : {false, true}) {
        for (const auto& c : cases) {
            YScrollBar bar(window, "bar", 2, 0, 100, 0, 10);
            bar.hideWhenUseless = hide;
            bar.SetRange(c.min, c.max, c.position, c.page, false);
            EXPECT_EQ(bar.position, c.expectedPosition) << c.min << ".." << c.max;
            EXPECT_EQ(bar.page, c.expectedPage);
            EXPECT_EQ(hide ? bar.IsVisible() : bar.IsEnabled(), c.scrolls);
            EXPECT_TRUE(hide ? bar.IsEnabled() : bar.IsVisible());
        }
    }
}

TEST_F(ScrollBarTest, NotifyRaisesTheChangeAtOnce) {
    YControl* window = MakeWindow(200, 100);
    YScrollBar bar(window, "bar", 1, 0, 100, 0, 10);
    ChangeCounter changes(bar);
    EXPECT_FALSE(bar.SetRange(0, 50, 10, 5, false));
    EXPECT_EQ(changes.count, 0);
    // The values equal those of the previous call, so the event and the true result come from the
    // notify argument, not from a difference.
    EXPECT_TRUE(bar.SetRange(0, 50, 10, 5, true));
    EXPECT_EQ(changes.count, 1);
}
