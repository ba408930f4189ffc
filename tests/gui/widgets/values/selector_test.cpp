/*
 * Checks how a selector lays out its items, keeps its selected index inside them and reports
 * changes, using a real selector inside a test window. The fixture builds and places the control,
 * so item rectangles exist before a test reads them. Mouse and key input enters at the window in
 * window coordinates, and the event queue is then run, so counters hold their final number when
 * they are compared. Selections made by code or loaded from state skip that helper, and those
 * tests run the queue themselves before counting.
 */
#include "gui/widgets/values/selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/events/event_queue.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/values/numeric_value.h"
#include "gui/window/input_event.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using widgettest::ChangeCounter;

namespace {

class SelectorTest : public widgettest::WidgetTest {
protected:
    SelectorTest() { window = MakeWindow(300, 200); }

    // Captions are the item numbers as text, so item 2 reads "2". The window is the parent, and
    // placing comes last because the layout has to see the items.
    YSelector* Make(int32_t items, int32_t x = 10, int32_t y = 10, int32_t w = 150, int32_t h = 60) {
        auto* selector = new YSelector(window, "selector");
        for (int32_t i = 0; i < items; ++i) selector->AddItem(YCaptionRef(YString::FromInt(i), 24));
        Place(selector, x, y, w, h);
        return selector;
    }
    // The order matters: position and size first, then the window's layout, then the selector's
    // own arranging, which leaves the item rectangles ready for tests that compute click points
    // from them.
    void Place(YSelector* selector, int32_t x, int32_t y, int32_t w, int32_t h) {
        selector->SetPosition(x, y);
        selector->SetSize(w, h);
        window->LayoutWindow();
        selector->ArrangeTree();
    }
    // The selector's paint into a bitmap of the window's size cleared to `background`.
    std::vector<uint32_t> Painted(YSelector* selector, uint32_t background = 0xFF102030) {
        YBitmap bitmap;
        bitmap.CreateSystemBitmap({300, 200});
        // Every pixel gets the same known colour first, so any pixel that differs afterwards was
        // painted by the selector.
        std::fill(bitmap.Pixels(), bitmap.Pixels() + 300 * 200, background);
        YDrawerToYBitmap drawer(*selector);
        drawer.SetTarget(&bitmap);
        selector->Paint(drawer);
        return std::vector<uint32_t>(bitmap.Pixels(), bitmap.Pixels() + 300 * 200);
    }
    // Takes window coordinates, so callers add the selector's WindowPosition to an item rectangle.
    // Running the queue here delivers the change events that the input posted, before the caller
    // looks at its counter.
    void Input(int32_t kind, int32_t x, int32_t y, int32_t key = 0) {
        Inject(window, kind, x, y, key);
        GlobalEventQueue().ExecutePending();
    }

    YControl* window = nullptr;
};

}  // namespace

TEST_F(SelectorTest, WithoutItemsItMeasuresSixteenAndPaintsNothing) {
    YSelector* selector = Make(0);
    int32_t w = 0, h = 0;
    selector->GetContentSize(w, h);
    EXPECT_EQ(w, selector->StyleInstance().ScaleX(16));
    EXPECT_EQ(h, selector->StyleInstance().ScaleY(16));
    const std::vector<uint32_t> painted = Painted(selector);
    EXPECT_TRUE(std::all_of(painted.begin(), painted.end(), [](uint32_t p) { return p == 0xFF102030; }));
    ChangeCounter changes(*selector);
    selector->SetFocus();
    // With no items there is no index to move to: both arrows leave the selection at 0 and post
    // nothing, even though no item 0 exists.
    Input(InputEvent::kKeyDown, 0, 0, VKey::kRight);
    Input(InputEvent::kKeyDown, 0, 0, VKey::kLeft);
    EXPECT_EQ(selector->Selected(), 0);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(SelectorTest, StoredSelectionIsClampedIntoTheItemsWithoutChangeEvent) {
    YSelector* selector = Make(3);
    ChangeCounter changes(*selector);
    // With three items the valid indices are 0 to 2, so 99 ends at 2 and -5 at 0. The last row has
    // to select 2, because the state saved after the loop is expected to hold that index.
    const struct { int32_t stored, selected; } cases[] = {{99, 2}, {-5, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        YXmlNode state(YString("state"));
        widgetxml::SetInt(state, "selected", c.stored);
        selector->LoadState(state);
        // Running the queue gives a wrongly posted event the chance to reach the counter; without
        // it the zero count below would prove nothing.
        GlobalEventQueue().ExecutePending();
        EXPECT_EQ(selector->Selected(), c.selected) << c.stored;
    }
    EXPECT_EQ(changes.count, 0);
    YXmlNode saved(YString("state"));
    selector->SaveState(saved);
    EXPECT_EQ(widgetxml::Find(saved, "selected")->ToInt(), 2);
}

TEST_F(SelectorTest, GridCellsFollowTheRectangleFormula) {
    YSelector* selector = new YSelector(window, "grid");
    for (int32_t i = 0; i < 7; ++i) selector->AddItem(YCaptionRef(YString::FromInt(i), 24));
    // The grid flag and the column count are set before Place, since the rectangles are computed
    // during arranging.
    selector->selectorFlags |= YSelector::kGrid;
    selector->columns = 3;
    Place(selector, 10, 10, 151, 61);
    const YPixelRect c = selector->ClientRect();
    // Right and bottom are inclusive, hence the + 1 when turning them into a size.
    const int32_t width = c.right - c.left + 1, height = c.bottom - c.top + 1;
    for (int32_t i = 0; i < 7; ++i) {
        // Seven items in three columns need three rows, so the 3 dividing the height below is the
        // row count and merely equals the column count.
        const int32_t col = i % 3, row = i / 3;
        const YPixelRect& r = selector->ItemAt(i).rect;
        // Multiplying before dividing spreads the remainder over the cells. A client width of 151
        // gives offsets 0-49, 50-99 and 100-150: each cell ends one pixel before the next begins,
        // and the last reaches the client edge.
        EXPECT_EQ(r.left, c.left + width * col / 3) << i;
        EXPECT_EQ(r.top, c.top + height * row / 3) << i;
        EXPECT_EQ(r.right, c.left + width * (col + 1) / 3 - 1) << i;
        EXPECT_EQ(r.bottom, c.top + height * (row + 1) / 3 - 1) << i;
    }
    // Item 6 alone in the third row, first column; the grid measures columns x rows of cells.
    EXPECT_EQ(selector->ItemAt(6).rect.left, c.left);
    EXPECT_EQ(selector->ItemAt(6).rect.bottom, c.bottom);
    int32_t w = 0, h = 0;
    selector->GetContentSize(w, h);
    EXPECT_EQ(w % 3, 0);
    EXPECT_EQ(h % 3, 0);
    EXPECT_EQ(selector->GetPlasticAxes(), 3);
}

TEST_F(SelectorTest, AValueOfFiveChoicesAtTheMiddleSelectsItemTwo) {
    auto* value = new YValueInt32(0, 4, 1);
    // Half of the range 0 to 4 is 2, the index the selector must take over from the value when it
    // is built.
    value->SetNormalised(0.5);
    auto* selector = new YSelector(window, "value", value, true, true);
    EXPECT_EQ(selector->ItemCount(), 5);
    EXPECT_EQ(selector->Selected(), 2);
    // Selecting also writes back to the value: index 4 of 0 to 4 is 4 / 4 = 1.0.
    selector->Select(4, false);
    EXPECT_DOUBLE_EQ(value->GetNormalised(), 1.0);
}

TEST_F(SelectorTest, ClicksAndKeysSelectAndOnlyAChangePostsTheEvent) {
    YSelector* selector = Make(3);
    ChangeCounter changes(*selector);
    const YPixelRect& second = selector->ItemAt(1).rect;
    const YPixelPoint origin = selector->WindowPosition();
    // Item rectangles are relative to the selector, so its window position is added to the middle
    // of the item.
    const int32_t x = origin.x + (second.left + second.right) / 2, y = origin.y + (second.top + second.bottom) / 2;
    Input(InputEvent::kLeftDown, x, y);
    Input(InputEvent::kLeftUp, x, y);
    EXPECT_EQ(selector->Selected(), 1);
    EXPECT_EQ(changes.count, 1);
    // A click on the selected item posts nothing.
    Input(InputEvent::kLeftDown, x, y);
    Input(InputEvent::kLeftUp, x, y);
    EXPECT_EQ(changes.count, 1);
    // Neither does an index beyond the ends that clamps onto the selection.
    selector->Select(2, true);
    selector->Select(50, true);
    // Select was called directly, so the queue is run by hand. Moving from 1 to 2 adds one event,
    // and 50 clamps to the selected 2 and adds none, which makes two in total.
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(changes.count, 2);
    selector->SetFocus();
    Input(InputEvent::kKeyDown, 0, 0, VKey::kRight);  // at the end: handled, nothing more
    EXPECT_EQ(selector->Selected(), 2);
    Input(InputEvent::kKeyDown, 0, 0, VKey::kLeft);
    EXPECT_EQ(selector->Selected(), 1);
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(selector->HitTestFrame({0, 0}), 4);
}

TEST_F(SelectorTest, HoverFollowsTheMouseAndFillsWithAThinShareOfTheColour) {
    const struct {
        // The colour bytes stay and the alpha shrinks to about 12 percent: 255 becomes 30 and 127
        // becomes 15. A faint alpha of 8 still leaves 1, while 0 stays 0.
        uint32_t colour, hover;
    } cases[] = {{0xFF336699, 0x1E336699}, {0x7F336699, 0x0F336699}, {0x00336699, 0x00336699}, {0x08FFFFFF, 0x01FFFFFF}};
    for (const auto& c : cases) EXPECT_EQ(YSelector::HoverColour(c.colour), c.hover) << std::hex << c.colour;
    YSelector* selector = Make(3);
    const YPixelRect hovered = selector->ItemAt(2).rect;
    const YPixelPoint origin = selector->WindowPosition();
    Input(InputEvent::kMove, origin.x + hovered.left + 1, origin.y + hovered.top + 1);
    EXPECT_EQ(selector->Hover(), 2);
    Input(InputEvent::kMove, origin.x + 200, origin.y + 150);
    EXPECT_EQ(selector->Hover(), -1);
    // The item is hovered again so that the leave event has something to clear.
    Input(InputEvent::kMove, origin.x + hovered.left + 1, origin.y + hovered.top + 1);
    Input(InputEvent::kLeave, 0, 0);
    EXPECT_EQ(selector->Hover(), -1);
}

TEST_F(SelectorTest, DefinitionItemsAndTheCreator) {
    YXmlNode element(YString("selector"));
    for (const char* text : {"One", "Two", "Three"}) element.AddChild(YString("item"))->Value().SetText(YString(text));
    // A child with another name must not become an item, so the count below stays at three.
    element.AddChild(YString("other"))->Value().SetText(YString("x"));
    auto* selector = new YSelector(window, "xml");
    selector->ReadXml(element);
    ASSERT_EQ(selector->ItemCount(), 3);
    EXPECT_EQ(widgettest::CaptionText(selector->ItemAt(2).caption), YString("Three"));
    YSelector* made = CreateSelector(window, "made", nullptr);
    EXPECT_EQ(made->Name(), YString("made"));
    EXPECT_EQ(made->Value(), nullptr);
}
