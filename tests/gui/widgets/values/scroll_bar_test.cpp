#include "gui/widgets/values/scroll_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text/utf8_codec.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using veltrane::platform::display::ServerEvent;
using widgettest::ChangeCounter;

namespace {
class ScrollBarTest : public widgettest::WidgetTest {};
}  // namespace

TEST_F(ScrollBarTest, Construction) {
    YControl* window = MakeWindow(200, 100);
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
        {0, 99, -5, 10, 0, 10, true},  {0, 99, 20, 10, 20, 10, true},
        {0, 99, 0, 0, 0, 1, true},  // at least one unit a page
    };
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
    EXPECT_TRUE(bar.SetRange(0, 50, 10, 5, true));
    EXPECT_EQ(changes.count, 1);
}

// ---- Range logic

TEST_F(ScrollBarTest, LineStepsAndClamps) {
    YControl* window = MakeWindow(200, 100);
    YScrollBar bar(window, "bar", 2, 0, 100, 0, 10);
    for (auto [pageSize, step] : {std::pair{10, 1}, {32, 2}, {100, 6}, {15, 1}, {0, 1}}) {
        bar.page = pageSize;
        EXPECT_EQ(bar.LineStep(), step) << pageSize;
    }
    bar.SetRange(0, 99, 0, 10, false);
    EXPECT_EQ(bar.Clamp(95), 90);
    EXPECT_EQ(bar.Clamp(-5), 0);
    EXPECT_EQ(bar.Clamp(50), 50);
    EXPECT_EQ(bar.Clamp(int64_t{INT32_MAX} + 10), 90);
    // A range shorter than the page (as a definition may store it): the minimum test comes
    // first, so a position inside the range goes below the minimum.
    bar.minimum = 0, bar.maximum = 5, bar.page = 10;
    EXPECT_EQ(bar.Clamp(3), -4);
    EXPECT_EQ(bar.Clamp(-1), 0);

    for (bool hide : {false, true}) {
        YScrollBar shortBar(window, "short", 2, 0, 100, 0, 10);
        shortBar.hideWhenUseless = hide;
        shortBar.SetRange(0, 5, 0, 10, false);
        EXPECT_EQ(shortBar.page, 6);
        EXPECT_EQ(hide ? shortBar.IsVisible() : shortBar.IsEnabled(), false);
    }
}

TEST_F(ScrollBarTest, SettersScrollIntoViewAndReset) {
    YControl* window = MakeWindow(200, 100);
    YScrollBar bar(window, "bar", 2, 0, 99, 0, 10);
    ChangeCounter changes(bar);
    const struct {
        int32_t from, a, b, expected;
    } views[] = {
        {0, 20, 25, 15},   // shorter than a page, after the position: its end at the page's end
        {0, 5, 8, 0},      // already visible
        {0, 30, 60, 30},   // longer than a page: its start
        {50, 10, 12, 10},  // before the position: its start
        {0, 95, 120, 90},  // clamped
    };
    for (const auto& v : views) {
        bar.position = v.from;
        bar.ScrollIntoView(v.a, v.b, false);
        EXPECT_EQ(bar.position, v.expected) << v.a << ".." << v.b;
    }
    EXPECT_EQ(changes.count, 0);
    bar.position = 0;
    bar.ScrollIntoView(20, 25, true);
    EXPECT_EQ(changes.count, 1);
    bar.ScrollIntoView(20, 25, true);  // no move, no event
    EXPECT_EQ(changes.count, 1);

    EXPECT_TRUE(bar.SetPosition(40, false));
    EXPECT_FALSE(bar.SetPosition(40, true));
    EXPECT_TRUE(bar.PageForward(true));
    EXPECT_EQ(bar.position, 50);
    EXPECT_TRUE(bar.PageBack(false));
    EXPECT_TRUE(bar.ScrollToEnd(false));
    EXPECT_EQ(bar.position, 90);
    EXPECT_TRUE(bar.ScrollToStart(false));
    EXPECT_EQ(bar.position, 0);
    EXPECT_EQ(changes.count, 2);
    bar.maximum = -10;  // maximum below minimum: the end is the minimum
    bar.position = 7;
    bar.ScrollToEnd(false);
    EXPECT_EQ(bar.position, 0);

    for (bool notify : {false, true}) {
        const int before = changes.count;
        bar.Reset(notify);
        EXPECT_EQ(bar.minimum, 0);
        EXPECT_EQ(bar.maximum, 100);
        EXPECT_EQ(bar.page, 100);
        EXPECT_FALSE(bar.IsEnabled());
        EXPECT_EQ(changes.count, before + (notify ? 1 : 0));
    }
}

// ---- The thumb and the pointer

TEST_F(ScrollBarTest, ThumbIsWidenedAndPushedBackAtBothEnds) {
    YControl* window = MakeWindow(300, 100);
    YScrollBar bar(window, "bar", 1, 0, 999, 0, 10);
    bar.SetSize(200, 20);  // track: 200 - 2 * 10 - 1 = 179 pixels
    const struct {
        int32_t position, start, end;
    } cases[] = {
        {0, 10, 49},      // grown by 18.6 on both sides, then shifted right into the track
        {500, 81, 120},   // grown symmetrically
        {990, 150, 189},  // grown, then shifted back left to the track's end
    };
    for (const auto& c : cases) {
        bar.position = c.position;
        bar.LayoutThumb(10, 40);
        EXPECT_EQ(bar.thumbStart, c.start) << c.position;
        EXPECT_EQ(bar.thumbEnd, c.end) << c.position;
    }
    bar.position = 0;
    bar.LayoutThumb(10, 1);  // long enough: 1.79 pixels of 179
    EXPECT_EQ(bar.thumbStart, 10);
    EXPECT_EQ(bar.thumbEnd, 12);
    bar.maximum = -1;  // nothing to show: the whole track
    bar.LayoutThumb(10, 1);
    EXPECT_EQ(bar.thumbStart, 10);
    EXPECT_EQ(bar.thumbEnd, 189);
}

namespace {
class ScrollBarInputTest : public ScrollBarTest {
protected:
    ScrollBarInputTest() {
        window = MakeWindow(300, 200);
        window->SetStyle(&style);
    }
    ~ScrollBarInputTest() override { root.reset(); }

    /// A bar at (20, 20) in the window, 200 pixels long and 20 thick.
    YScrollBar* Make(int32_t orientation) {
        auto* bar = new YScrollBar(window, "bar", orientation, 0, 99, 0, 10);
        bar->SetPosition(20, 20);
        bar->SetSize(orientation == 1 ? 200 : 20, orientation == 1 ? 20 : 200);
        bar->SetRange(0, 99, 0, 10, false);
        return bar;
    }
    void Input(int32_t kind, int32_t x, int32_t y, int32_t wheel = 0, int32_t key = 0) {
        ServerEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.wheel = wheel;
        e.key = key;
        InjectInput(window, e);
    }
    /// Left press and release at a point along a horizontal bar.
    void Click(int32_t along) {
        Input(InputEvent::kLeftDown, 20 + along, 30);
        Input(InputEvent::kLeftUp, 20 + along, 30);
    }

    widgettest::GeometryStyle style;  // arrows of 10, thumbs of at least 8
    YControl* window = nullptr;
};
}  // namespace

TEST_F(ScrollBarInputTest, ArrowsTrackAndThumbDrag) {
    YScrollBar* bar = Make(1);
    ChangeCounter changes(*bar);
    bar->position = 50;
    Click(5);  // the first arrow
    EXPECT_EQ(bar->position, 49);
    // The second arrow starts at L - a + 1 = 191; 190 is still track, beyond the thumb: a page.
    Click(190);
    EXPECT_EQ(bar->position, 59);
    Click(191);
    EXPECT_EQ(bar->position, 60);
    Click(20);  // the track before the thumb
    EXPECT_EQ(bar->position, 50);
    EXPECT_EQ(changes.count, 4);
    bar->position = 0;
    Click(5);  // already at the start: no change, no event
    EXPECT_EQ(changes.count, 4);

    // The thumb lies at 10..28: grabbed 5 pixels in, moved by 90 pixels of the 180 of the track.
    Input(InputEvent::kLeftDown, 20 + 15, 30);
    EXPECT_TRUE(bar->dragging);
    EXPECT_EQ(bar->dragOffset, 5);
    EXPECT_EQ(bar->HitTestFrame({150, 10}), 9);  // dragging: "move" everywhere
    Input(InputEvent::kMove, 20 + 105, 30);
    EXPECT_EQ(bar->position, 50);
    Input(InputEvent::kMove, 20 + 105, 150);  // off the bar: only the axis counts
    EXPECT_EQ(bar->position, 50);
    Input(InputEvent::kMove, 20 + 500, 30);  // past the end: clamped
    EXPECT_EQ(bar->position, 90);
    Input(InputEvent::kLeftUp, 20 + 500, 30);
    EXPECT_FALSE(bar->dragging);
    EXPECT_EQ(bar->dragOffset, -1);
    EXPECT_EQ(changes.count, 6);
    EXPECT_EQ(window->CaptureControl(), nullptr);
    Input(InputEvent::kMove, 20 + 30, 30);  // no button held: no drag
    EXPECT_EQ(bar->position, 90);
}

TEST_F(ScrollBarInputTest, Cursors) {
    YScrollBar* bar = Make(2);  // vertical: the thumb at 10..28 along y
    bar->LayoutThumb(10, 8);
    EXPECT_EQ(bar->HitTestFrame({10, 15}), 9);
    EXPECT_EQ(bar->HitTestFrame({10, 5}), 4);
    EXPECT_EQ(bar->HitTestFrame({10, 191}), 4);
    EXPECT_EQ(bar->HitTestFrame({10, 190}), 0);
    EXPECT_EQ(bar->HitTestFrame({10, 100}), 0);
    // Through the window: the pointer over the track, the arrow, the thumb and the track.
    Input(InputEvent::kMove, 30, 20 + 120);
    EXPECT_EQ(headless->Cursor(), 0);
    Input(InputEvent::kMove, 30, 20 + 3);
    EXPECT_EQ(headless->Cursor(), 4);
    Input(InputEvent::kMove, 30, 20 + 15);
    EXPECT_EQ(headless->Cursor(), 9);
    Input(InputEvent::kMove, 30, 20 + 100);
    EXPECT_EQ(headless->Cursor(), 0);
}

TEST_F(ScrollBarInputTest, WheelAndKeys) {
    YScrollBar* vertical = Make(2);
    YScrollBar* horizontal = Make(1);
    horizontal->SetPosition(60, 100);
    vertical->SetRange(0, 999, 100, 40, false);  // a line step of 2
    horizontal->SetRange(0, 999, 100, 40, false);
    ChangeCounter changes(*vertical);
    const struct {
        int32_t wheel, vertical, horizontal;
    } turns[] = {{120, 98, 102},  {-120, 100, 100}, {60, 98, 102},
                 {-240, 102, 98}, {180, 99, 101},   {0, 99, 101}};  // 1.5 notches: 3 units
    for (const auto& t : turns) {
        Input(InputEvent::kWheel, 30, 100, t.wheel);
        Input(InputEvent::kWheel, 100, 110, t.wheel);
        EXPECT_EQ(vertical->position, t.vertical) << t.wheel;
        EXPECT_EQ(horizontal->position, t.horizontal) << t.wheel;
    }
    EXPECT_EQ(changes.count, 5);

    // Keys on a horizontal bar: Left adds a line step, Right takes one away.
    horizontal->SetFocus();
    const struct {
        int32_t key, expected;
    } keys[] = {{VKey::kLeft, 103},     {VKey::kRight, 101},  {VKey::kDown, 103}, {VKey::kUp, 101},
                {VKey::kPageDown, 141}, {VKey::kPageUp, 101}, {VKey::kEnd, 960},  {VKey::kHome, 0}};
    ChangeCounter keyChanges(*horizontal);
    for (const auto& k : keys) {
        Input(InputEvent::kKeyDown, 0, 0, 0, k.key);
        EXPECT_EQ(horizontal->position, k.expected) << k.key;
    }
    EXPECT_EQ(keyChanges.count, 8);
    InputEvent release;
    release.kind = InputEvent::kKeyUp;
    release.key = VKey::kDown;
    EXPECT_TRUE(horizontal->OnEvent(release));
}

// ---- Definitions and state

TEST_F(ScrollBarTest, ReadXmlStoresTheRangeUnclamped) {
    YControl* window = MakeWindow(200, 100);
    YScrollBar bar(window, "bar", 1, 0, 100, 0, 10);
    YXmlNode element("scrollbar");
    widgettest::SetAttr(element, "vertical", "false");
    widgettest::SetAttr(element, "mmin", "10");
    widgettest::SetAttr(element, "mmax", "5");
    widgettest::SetAttr(element, "pagesize", "50");
    widgettest::SetAttr(element, "position", "-7");
    bar.ReadXml(element);
    EXPECT_EQ(bar.ContentType(), YScrollBar::kHorizontalContent);
    EXPECT_EQ(bar.layoutRatioX, 100);
    EXPECT_EQ(bar.layoutRatioY, 0);
    EXPECT_EQ(bar.minimum, 10);
    EXPECT_EQ(bar.maximum, 5);
    EXPECT_EQ(bar.page, 50);
    EXPECT_EQ(bar.position, -7);

    YXmlNode bare("scrollbar");  // no "vertical": a vertical bar
    bar.ReadXml(bare);
    EXPECT_EQ(bar.ContentType(), YScrollBar::kVerticalContent);
    EXPECT_EQ(bar.layoutRatioX, 0);
    EXPECT_EQ(bar.layoutRatioY, 100);
    EXPECT_EQ(bar.minimum, 10);
}

TEST_F(ScrollBarTest, StateKeysInOrderAndLoadedBySetRangeRules) {
    YControl* window = MakeWindow(200, 100);
    YScrollBar bar(window, "bar", 1, 0, 100, 0, 10);
    bar.SetRange(5, 80, 30, 20, false);
    YXmlNode state("state");
    EXPECT_TRUE(bar.SaveState(state));
    std::vector<std::string> names;
    std::vector<int32_t> values;
    for (YXmlAttribute* a = state.Attributes().First(); a != nullptr; a = a->next) {
        names.push_back(ToNative(YString(a->name.Name())));
        values.push_back(a->value.ToInt());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"mmin", "mmax", "pos", "pagesize"}));
    EXPECT_EQ(values, (std::vector<int32_t>{5, 80, 30, 20}));

    YScrollBar other(window, "other", 1, 0, 100, 0, 10);
    ChangeCounter changes(other);
    other.LoadState(state);
    EXPECT_EQ(other.minimum, 5);
    EXPECT_EQ(other.maximum, 80);
    EXPECT_EQ(other.position, 30);
    EXPECT_EQ(other.page, 20);
    EXPECT_EQ(changes.count, 0);

    YXmlNode partial("state");
    widgettest::SetAttr(partial, "pos", "500");
    widgettest::SetAttr(partial, "pagesize", "500");
    other.LoadState(partial);  // clamped as SetRange: the page to the range, the position into it
    EXPECT_EQ(other.page, 76);
    EXPECT_EQ(other.position, 5);
    EXPECT_FALSE(other.IsEnabled());
}
