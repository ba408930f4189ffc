/*
 * Checks the row array, the single row and the list box by setting their public fields, running a
 * layout or refresh, and comparing the numbers that come out. The list box tests share the
 * fixture's window and style. They mostly fill a list, lay it out with Place so that row height,
 * columns and scroll range exist, and then ask for rows, rectangles, scroll positions or painted
 * indexes. Changes made after that layout need Actualise, UpdateMetrics or another Place before
 * the derived values are read. Other tests follow who deletes rows and sources, and how a list is
 * read from a definition, described as help, and saved and loaded.
 */
#include "gui/widgets/lists/list_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "gui/definitions/control_creators.h"
#include "gui/definitions/type_registry.h"
#include "gui/widgets/values/scroll_bar.h"
#include "tests/gui/widgets/list_fixture.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

class ListItemTest : public widgettest::WidgetTest {};

/// A row that counts its own destruction.
class CountedItem : public YListItem {
public:
    // The counter is borrowed, so it must outlive the row; the tests declare it before whatever
    // holds the rows.
    CountedItem(const YString& text, int* deaths) : YListItem(text), deaths_(deaths) {}
    ~CountedItem() override { ++*deaths_; }

private:
    int* deaths_;
};

// Joins the captions in array order, so one string comparison checks a whole arrangement. Each
// character is narrowed to a char, so only plain ASCII captions come through unchanged.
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
    // With {5, 2}, F leaves index 5 and lands at index 2, while C, D and E each move one place on.
    // With {1, 4}, B lands at index 4 and C, D and E each move one place back.
    const Case cases[] = {
        {5, 2, "ABFCDEG"},    // the sixth row to the third place
        {9, 0, "GABCDEF"},    // from clamped to the last row
        {1, 4, "ACDEBFG"},    // downwards
        {-3, 99, "BCDEFGA"},  // both clamped
        {3, 3, "ABCDEFG"},    // equal: nothing moves
    };
    for (const Case& c : cases) {
        YListItemArray array;
        for (const char* text : {"A", "B", "C", "D", "E", "F", "G"}) array.Add(new YListItem(YString(text)));
        // The result is the requested target, not the place reached: {-3, 99} returns 99 although
        // A ends at index 6.
        EXPECT_EQ(array.MoveItem(c.from, c.to), c.to);
        EXPECT_EQ(Order(array), c.expected) << c.from << " to " << c.to;
    }
    // With no rows there is nothing to clamp to; the call must still return its target and leave
    // the array empty.
    YListItemArray empty;
    EXPECT_EQ(empty.MoveItem(2, 5), 5);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(ListItemTest, AnArrayDeletesOnlyTheRowsItOwns) {
    int deaths = 0;
    // The unique pointers own these two rows, so an array deleting them as well would destroy them
    // twice. The counter above is declared first and is still alive when they go at the end of the
    // test.
    std::vector<std::unique_ptr<CountedItem>> kept;
    kept.push_back(std::make_unique<CountedItem>(YString("a"), &deaths));
    kept.push_back(std::make_unique<CountedItem>(YString("b"), &deaths));
    {
        // Passing false makes the array a mere view of the rows; the default constructor used
        // further down gives an array that deletes them.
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
    // Only c and d are counted here; a and b are still held by the vector.
    EXPECT_EQ(deaths, 2);
}

TEST_F(ListItemTest, GetItemOutsideTheRowsThrows) {
    YListItemArray array;
    array.Add(new YListItem(YString("a")));
    array.Add(new YListItem(YString("b")));
    EXPECT_NE(array.GetItem(1), nullptr);
    // With two rows, 2 is the first index past the end. The two extreme values would expose a
    // bounds check whose arithmetic overflows.
    for (const int32_t index : {-1, 2, INT32_MIN, INT32_MAX}) {
        try {
            array.GetItem(index);
            // Reached only when GetItem returns normally, which is a failure for each of these
            // indexes.
            ADD_FAILURE() << index;
        } catch (const YException& e) {
            EXPECT_TRUE(e.Message() == YString("Index out of range.")) << index;
        }
    }
    EXPECT_THROW(YListItemArray().GetItem(0), YException);
}

TEST_F(ListItemTest, ARowsDefaultsAndTextComparisonIgnoreCaseAndAccents) {
    YListItem item(YString::FromUtf16(u"\u00C9t\u00E9"));  // "Été"
    // A new row starts enabled and with a check box; the state tests below see this pair as 4 |
    // 32.
    EXPECT_EQ(item.GetState(), YListItemBase::kStateEnabled | YListItemBase::kStateCheckBox);
    EXPECT_TRUE(item.HasName());
    EXPECT_TRUE(item.IsMovable());
    EXPECT_EQ(item.CompareText(YString("ete")), 0);
    // By raw character codes É (0xC9) would sort after f (0x66), so a result below zero shows that
    // the accent is ignored in ordering too, not just in equality.
    EXPECT_LT(item.CompareText(YString("f")), 0);
    EXPECT_GT(YListItem(YString("b")).Compare(YListItem(YString("A"))), 0);
    YString text;
    item.GetText(text);
    // Only the comparison ignores case and accents; the stored caption keeps them.
    EXPECT_TRUE(text == YString::FromUtf16(u"\u00C9t\u00E9"));
}

// ---- the list box ----

/// A string list box that records the rows it paints.
class RecordingList : public YStringListBox {
public:
    // The painted indexes pile up over all repaints, so a test that paints twice must clear the
    // vector before the second one. The base class still paints, which keeps the recorded run a
    // real one.
    RecordingList(YControl* parent) : YStringListBox(parent, YString("list")) {}
    void PaintItem(YDrawer& drawer, const YPixelRect& rect, int32_t index) override {
        painted.push_back(index);
        YStringListBox::PaintItem(drawer, rect, index);
    }
    std::vector<int32_t> painted;
};

/// A row whose caption is a picture `width` pixels wide and no text.
class PictureItem : public YListItem {
public:
    explicit PictureItem(const YBitmap* picture) { caption = YCaptionRef::FromBitmap(picture, 0); }
};

class ListBoxTest : public listtest::ListTest {
protected:
    // Both values come back in the measured rows test: 20 as the least row height and 11 as
    // checkBoxSize.
    ListBoxTest() { style.sizes[0] = 20, style.sizes[1] = 11; }
    /// A list of the rows with 20-pixel rows, `width` x `height` at the window's top-left, laid out.
    RecordingList* MakeList(std::initializer_list<const char*> texts, int32_t width = 200, int32_t height = 100) {
        auto* list = new RecordingList(window);
        for (const char* text : texts) list->Items().Add(new YListItem(YString(text)));
        // A fixed pixel height makes the expected positions plain multiples of 20. It is set
        // before Place because the layout derives rowHeight from it.
        list->itemHeight = 20;
        list->itemHeightInPixels = true;
        Place(list, width, height);
        return list;
    }
    static void Place(YListBox* list, int32_t width, int32_t height) {
        list->SetSize(width, height);
        // A new size alone is not enough: this layout run also brings the row height, columns and
        // scroll bar up to date, and carries out a pending scroll.
        list->ArrangeTree();
    }
    /// Sizes the list so that its client area is `width` wide.
    static void PlaceClientWidth(YListBox* list, int32_t width, int32_t height) {
        // The first layout only measures how much wider the list is than its client area; the
        // second adds that difference. If 410 gave a client area of 0 to 395, which is 396 pixels
        // with both edges included, the extra would be 14 and the final width 424. This holds as
        // long as the difference is the same in both layouts.
        Place(list, width, height);
        const int32_t extra = list->Width() - (list->ClientRect().right - list->ClientRect().left + 1);
        Place(list, width + extra, height);
    }
    static YString Text(YListBox& list, int32_t index) {
        YString text;
        list.itemSource->GetItem(index)->GetText(text);
        return text;
    }
};

TEST_F(ListBoxTest, AnEmptyBoxHasRowZeroPaintsNothingAndCannotScroll) {
    RecordingList* list = MakeList({});
    EXPECT_EQ(list->CurrentIndex(), 0);
    // There is no row 6, so the refresh has to bring the index back to 0.
    list->currentIndex.Set(6);
    list->Actualise();
    EXPECT_EQ(list->CurrentIndex(), 0);
    EXPECT_FALSE(list->scrollBar->IsEnabled());
    list->scrollBar->hideWhenUseless = true;
    list->Actualise();
    EXPECT_FALSE(list->scrollBar->IsVisible());
    Repaint(window);
    EXPECT_TRUE(list->painted.empty());
    EXPECT_EQ(list->ItemAtPoint({5, 5}), -1);
    // Rectangle edges are inclusive, so a right edge of -1 with a left edge of 0 means a width of
    // -1 - 0 + 1 = 0: an empty rectangle.
    EXPECT_EQ(list->GetItemRect(0), (YPixelRect{0, 0, -1, -1}));

    // Without any source: a disabled bar over 0..1, nothing painted, every state 4.
    auto* bare = new YListBox(window, YString("bare"));
    // These values differ from the ones expected below, so the results can only come from the
    // layout resetting the bar.
    bare->scrollBar->SetRange(0, 500, 30, 50, false);
    Place(bare, 100, 60);
    EXPECT_EQ(bare->scrollBar->minimum, 0);
    EXPECT_EQ(bare->scrollBar->maximum, 1);
    EXPECT_EQ(bare->scrollBar->page, 1);
    EXPECT_EQ(bare->scrollBar->position, 0);
    EXPECT_FALSE(bare->scrollBar->IsEnabled());
    bare->ScrollToIndex(3);
    // Without a source the request is dropped rather than kept for later, so the pending index
    // stays at -1.
    EXPECT_EQ(bare->pendingScrollIndex, -1);
    Repaint(window);
}

TEST_F(ListBoxTest, TheListDeletesOnlyASourceItOwns) {
    int deaths = 0;
    auto* owning = new YListBox(window, YString("owning"));
    auto* array = new YListItemArray(true);
    array->Add(new CountedItem(YString("a"), &deaths));
    owning->itemSource = array;  // owned by default
    // Ownership runs in a chain: the list deletes the array and the array deletes its row, which
    // gives the one death.
    delete owning;
    EXPECT_EQ(deaths, 1);
    {
        YListItemArray lent(true);
        lent.Add(new CountedItem(YString("b"), &deaths));
        auto* borrowing = new YListBox(window, YString("borrowing"));
        borrowing->itemSource = &lent;
        // The array lives on the stack, so this must be cleared before the list goes, or the list
        // would delete an object that was not made with new.
        borrowing->ownsItemSource = false;
        delete borrowing;
        EXPECT_EQ(deaths, 1);
    }
    // The second row goes when the lent array leaves its scope, not with the list.
    EXPECT_EQ(deaths, 2);
}

// A string list box with 100,000 rows inside a window goes with the window: every row, the
// shared captions and the array are released once (the sanitizer build checks for leaks).
TEST_F(ListBoxTest, AHundredThousandRowsGoWithTheirWindow) {
    constexpr int32_t kRows = 100000;
    int deaths = 0;
    auto* list = new YStringListBox(window, YString("big"));
    for (int32_t i = 0; i < kRows; ++i) list->Items().Add(new CountedItem(YString::FromInt(i), &deaths));
    list->SelectIndex(kRows - 1, false);
    EXPECT_EQ(list->ItemCount(), kRows);
    delete list;
    // An exact match catches both a row that was left behind and one that was destroyed twice.
    EXPECT_EQ(deaths, kRows);
}

TEST_F(ListBoxTest, StateQueryAnswersFourOutsideTheRows) {
    RecordingList* list = MakeList({"a", "b"});
    list->itemSource->GetItem(1)->SetCheck(2);
    list->itemSource->GetItem(1)->SetSelected(1);
    // 2 is the check value and 8 the selected mark, on top of the 4 | 32 of a new row: 46 in all.
    EXPECT_EQ(list->GetItemState(1), 2 | 4 | 8 | 32);
    EXPECT_EQ(list->GetItemState(0), 4 | 32);
    // Unlike the array's GetItem, this query does not throw outside the rows. The 4 it gives also
    // differs from the 36 of an untouched row.
    for (int32_t outside : {-1, 2, 1000}) EXPECT_EQ(list->GetItemState(outside), 4) << outside;
    auto* bare = new YListBox(window, YString("bare"));
    EXPECT_EQ(bare->GetItemState(0), 4);
}

TEST_F(ListBoxTest, TheRefreshKeepsTheCurrentRowInsideAndSkipsDisabledRows) {
    struct Case {
        int32_t rows;
        uint32_t disabled;  // bit i: row i disabled
        bool skip;
        int32_t current, expected;
    };
    // In the second case the search for an enabled row must end at row 4 even though that row is
    // disabled too. In the fourth, row 2 is disabled and the index moves on to row 3.
    const Case cases[] = {
        {5, 0b00011, true, 0, 2},                       // rows 0 and 1 disabled: on to row 2
        {5, 0b11111, true, 0, 4},                       // all disabled: the last row
        {5, 0b00011, false, 0, 0},                      // without skipDisabled a disabled row stays current
        {5, 0b00100, true, 2, 3},  {5, 0, true, 7, 4},  // past the end: the last row
        {5, 0, false, -3, 0},                           // below 0: the first row
    };
    for (const Case& c : cases) {
        RecordingList* list = MakeList({});
        for (int32_t i = 0; i < c.rows; ++i) {
            auto* item = new YListItem(YString("row"));
            // For 0b00011, shifting by 0 and by 1 leaves a low bit of 1, so rows 0 and 1 are
            // disabled and the rest enabled.
            item->SetEnabled((c.disabled >> i) & 1 ? 0 : 1);
            list->Items().Add(item);
        }
        list->skipDisabled = c.skip;
        // The whole cell is replaced, with its set flag off, so that the flag checked after the
        // refresh tells only whether the refresh changed the index.
        list->currentIndex = YStateCell<int32_t>(c.current, false);
        list->Actualise();
        EXPECT_EQ(list->CurrentIndex(), c.expected) << c.current << " " << c.disabled << " " << c.skip;
        EXPECT_EQ(list->currentIndex.set, c.expected != c.current);  // each correction marks the cell
        delete list;
    }
}

TEST_F(ListBoxTest, ComputedColumnsFitTheWidestCaptionWithItsGap) {
    YBitmap picture({80, 10});
    struct Case {
        int32_t rows, columns;
    };
    for (const Case& c : {Case{8, 4}, Case{3, 3}, Case{1, 1}}) {
        auto* list = new RecordingList(window);
        for (int32_t i = 0; i < c.rows; ++i) list->Items().Add(new PictureItem(&picture));
        list->itemHeight = 20;
        list->itemHeightInPixels = true;
        list->computeColumnCount = true;
        PlaceClientWidth(list, 410, 100);
        EXPECT_EQ(list->columnCount, c.columns) << c.rows;  // 410 / (80 + 20) = 4, at most the rows
        // The division drops the remainder: 102 for four columns, 136 for three and 410 for one.
        EXPECT_EQ(list->columnWidth, 410 / c.columns) << c.rows;
        delete list;
    }

    // Four columns: rows flow along the lines, and a point finds its row back.
    auto* list = new RecordingList(window);
    for (int32_t i = 0; i < 8; ++i) list->Items().Add(new PictureItem(&picture));
    list->itemHeight = 20;
    list->itemHeightInPixels = true;
    list->computeColumnCount = true;
    PlaceClientWidth(list, 410, 100);
    const YPixelRect client = list->ClientRect();
    EXPECT_EQ(list->GetItemRect(6), (YPixelRect{client.left + 204, client.top + 20, client.left + 305, client.top + 39}));
    // The way back: 205 / 102 = 2 and 25 / 20 = 1, so the row is 1 * 4 + 2 = 6.
    EXPECT_EQ(list->ItemAtPoint({client.left + 205, client.top + 25}), 6);
    // Four columns of 102 cover only 408 pixels, so x = 409 would fall in a fifth column; it
    // counts as the last one instead.
    EXPECT_EQ(list->ItemAtPoint({client.left + 409, client.top + 5}), 3);
    EXPECT_EQ(list->ItemAtPoint({client.left + 5000, client.top + 5}), 3);  // the column is clamped
    EXPECT_EQ(list->ItemAtPoint({client.left + 5, client.top + 45}), -1);   // no third line
    EXPECT_EQ(list->scrollBar->maximum, 39);                                // two lines of rows

    // A column count below 1 (a definition may give one) counts as one column: nothing divides
    // by it.
    list->computeColumnCount = false;
    list->columnCount = 0;
    list->Actualise();
    EXPECT_EQ(list->columnWidth, 410);
    // In a single column only the line matters: 25 / 20 = 1.
    EXPECT_EQ(list->ItemAtPoint({client.left + 300, client.top + 25}), 1);
    EXPECT_EQ(list->scrollBar->maximum, 8 * 20 - 1);
    // Earlier repaints may have left indexes here. After clearing, the 100-pixel page at position
    // 0 must give just its five lines of 20.
    list->painted.clear();
    window->Invalidate();
    Repaint(window);
    EXPECT_EQ(list->painted, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(ListBoxTest, MeasuredRowsTakeTheTallestRowAndTheContentSizeFollows) {
    YBitmap tall({30, 30});
    YBitmap small({30, 10});
    auto* list = new RecordingList(window);
    list->Items().Add(new PictureItem(&small));
    // No item height is set in this test, so the rows are measured: the 10-pixel picture is raised
    // to the style's 20, the 30-pixel one is not cut down to it.
    Place(list, 200, 100);
    EXPECT_EQ(list->rowHeight, 20);  // "DefaultListBoxItemHeight" is the least
    list->Items().Add(new PictureItem(&tall));
    list->UpdateMetrics();
    EXPECT_EQ(list->rowHeight, 30);
    EXPECT_EQ(list->checkBoxSize, 11);
    list->columnCount = 3;
    list->minVisibleRows = 4;
    int32_t width = 0, height = 0;
    list->GetContentSize(width, height);
    // 19 pixels per column make 57. The 30-pixel pictures do not widen the content size.
    EXPECT_EQ(width, (2 * 4 + 11) * 3);
    EXPECT_EQ(height, 4 * 30);
    EXPECT_EQ(list->GetPlasticAxes(), 3);

    // Sizes from a definition cannot overflow the content size.
    list->minVisibleRows = 100000000;
    list->GetContentSize(width, height);
    // 100000000 * 30 is 3000000000, above the 32-bit limit of 2147483647, so the result stops at
    // the limit instead of wrapping to a negative height. The negative case below stops at the
    // lower limit.
    EXPECT_EQ(height, INT32_MAX);
    list->minVisibleRows = INT32_MIN;
    list->GetContentSize(width, height);
    EXPECT_EQ(height, INT32_MIN);
}

TEST_F(ListBoxTest, TheRowUnderAPoint) {
    RecordingList* list = MakeList({"a", "b", "c", "d"});
    const YPixelRect client = list->ClientRect();
    struct Case {
        int32_t y, row;
    };
    // The row is y / 20 in integer division: 79 gives 3, and 80 gives 4, which is past the four
    // rows. -5 gives 0 and so still hits the first row, while -25 gives -1.
    const Case cases[] = {
        {5, 0},    {45, 2}, {79, 3}, {80, -1},  // below the last row: none
        {-5, 0},                                // above the rows: truncated toward zero, the first row
        {-25, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(list->ItemAtPoint({client.left + 5, client.top + c.y}), c.row) << c.y;
    // Without a row height (before the metrics, or a zero metric) no row is under any point.
    list->rowHeight = 0;
    EXPECT_EQ(list->ItemAtPoint({client.left + 5, client.top + 5}), -1);
    list->rowHeight = 20;
    list->columnWidth = 0;
    EXPECT_EQ(list->ItemAtPoint({client.left + 5, client.top + 5}), -1);
}

TEST_F(ListBoxTest, ScrollToIndexMovesAsLittleAsItMustAndWaitsForTheRowHeight) {
    RecordingList* list = MakeList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 200, 100);
    // The positions below are worked out from a 100-pixel page over ten rows of 20, so the test
    // stops here if the layout gives anything else.
    ASSERT_EQ(list->ClientRect().bottom - list->ClientRect().top + 1, 100);
    ASSERT_EQ(list->scrollBar->page, 100);
    ASSERT_EQ(list->scrollBar->maximum, 199);
    struct Step {
        int32_t index, position;
    };
    // The steps run in order on one list, each starting from the position the last one left. Row 5
    // ends at pixel 119, and 119 - 100 = 19. Index 99 becomes row 9, which ends at 199, giving 99.
    // Index -1 then scrolls back to 0.
    const Step steps[] = {
        {4, 0},             // rows 80..99 are in view
        {5, 19},            // rows 100..119: as specified, the row's last pixel lands at position + page
        {5, 19},            // and counts as in view from then on
        {0, 0},  {99, 99},  // clamped to the last row
        {-1, 0},
    };
    for (const Step& s : steps) {
        list->ScrollToIndex(s.index);
        EXPECT_EQ(list->scrollBar->position, s.position) << s.index;
    }

    // Before the first refresh the row is recorded and reached at the next one.
    auto* fresh = new RecordingList(window);
    for (int32_t i = 0; i < 10; ++i) fresh->Items().Add(new YListItem(YString("r")));
    fresh->itemHeight = 20;
    fresh->itemHeightInPixels = true;
    // The row height is not known before the first layout, so no position can be worked out yet;
    // the index is kept in pendingScrollIndex.
    fresh->ScrollToIndex(8);
    EXPECT_EQ(fresh->pendingScrollIndex, 8);
    EXPECT_EQ(fresh->scrollBar->position, 0);
    Place(fresh, 200, 100);
    EXPECT_EQ(fresh->pendingScrollIndex, -1);
    // Row 8 ends at pixel 179, so the position becomes 79, and the pending index is cleared so
    // that the scroll happens once.
    EXPECT_EQ(fresh->scrollBar->position, 8 * 20 + 19 - 100);
}

TEST_F(ListBoxTest, PaintingStartsAtTheFirstVisibleRow) {
    auto* list = new RecordingList(window);
    for (int32_t i = 0; i < 1000; ++i) list->Items().Add(new YListItem(YString("row")));
    list->itemHeight = 20;
    list->itemHeightInPixels = true;
    Place(list, 200, 100);
    window->Invalidate();
    Repaint(window);
    EXPECT_EQ(list->painted, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    list->painted.clear();
    list->scrollBar->SetPosition(10010, true);  // half of row 500 is above the page
    window->Invalidate();
    Repaint(window);
    // 10010 / 20 gives row 500 as the first. The page ends at pixel 10109, inside row 505, so a
    // half row at each end makes six rows instead of five.
    EXPECT_EQ(list->painted, (std::vector<int32_t>{500, 501, 502, 503, 504, 505}));
}

TEST_F(ListBoxTest, DefinitionsReadTheRowsTheirStatesAndTheSelectedRow) {
    YXmlNode node{YString("listbox")};
    // On the list box "selected" is a row index, while on an item below it is a flag, so Gamma is
    // both the current row and marked as selected.
    listtest::SetAttributes(node, {{"multiselect", "1"},
                                   {"itemmovable", "1"},
                                   {"columncount", "2"},
                                   {"selected", "2"},
                                   {"checkboxes", "1"},
                                   {"itemheight", "24"}});
    listtest::SetAttributes(*node.AddChild(YString("item")), {{"text", "Alpha"}, {"check", "1"}});
    listtest::SetAttributes(*node.AddChild(YString("item")), {{"text", "Beta"}, {"hascheckbox", "0"}, {"enabled", "0"}});
    listtest::SetAttributes(*node.AddChild(YString("item")), {{"text", "Gamma"}, {"selected", "1"}});
    // A child with another name must not become a row; the count below stays at 3.
    node.AddChild(YString("other"));
    auto* list = new YStringListBox(window, YString("list"));
    list->ReadXml(node);
    ASSERT_EQ(list->ItemCount(), 3);
    EXPECT_TRUE(Text(*list, 1) == YString("Beta"));
    EXPECT_EQ(list->GetItemState(0), 1 | 4 | 32);
    // Beta turns off both things a new row starts with, its check box and its enabled state, so no
    // bit is left.
    EXPECT_EQ(list->GetItemState(1), 0);
    EXPECT_EQ(list->GetItemState(2), 4 | 8 | 32);
    EXPECT_EQ(list->CurrentIndex(), 2);  // read again once the rows exist
    EXPECT_EQ(list->anchorIndex, 2);
    EXPECT_TRUE(list->multiSelect);
    EXPECT_TRUE(list->itemMovable);
    EXPECT_TRUE(list->itemChecks);
    EXPECT_FALSE(list->selectOnMove);
    EXPECT_EQ(list->columnCount, 2);
    EXPECT_EQ(list->itemHeight, 24);
    EXPECT_TRUE(list->ownsItemSource);

    // A "selected" outside the rows is ignored.
    YXmlNode outside{YString("listbox")};
    // With three rows, index 5 is not clamped to the last one; the current row stays where it was.
    listtest::SetAttributes(outside, {{"selected", "5"}});
    list->ReadXml(outside);
    EXPECT_EQ(list->CurrentIndex(), 2);

    // The GUI type "listbox" makes a string list box from its definition.
    YXmlNode made{YString("listbox")};
    listtest::SetAttributes(made, {{"name", "fromtype"}});
    listtest::SetAttributes(*made.AddChild(YString("item")), {{"text", "One"}});
    ControlCreator* creator = EnsureTypeRegistry().Find(made);
    ASSERT_NE(creator, nullptr);
    const size_t before = window->Children().size();
    creator->Create(*window, made, false);
    ASSERT_EQ(window->Children().size(), before + 1);
    // The cast gives null for any other kind of control, including a plain YListBox, so this
    // checks the created type and not just that a child was added at the end.
    auto* typed = dynamic_cast<YStringListBox*>(window->Children().back());
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(typed->ItemCount(), 1);
    EXPECT_TRUE(Text(*typed, 0) == YString("One"));
}

TEST_F(ListBoxTest, HelpNamesTheKindAndListsTheLinesThatApply) {
    RecordingList* list = MakeList({"a"});
    // Collects the help's name and the first 40 characters of each "controlitem" child, skipping
    // other children. The cut keeps the expected strings short, which is why some of them end in
    // the middle of a word.
    const auto help = [&]() {
        YXmlNode node{YString("help")};
        list->GetHelp(node);
        std::vector<std::string> lines;
        for (YXmlNode* c = node.FirstChild(); c != nullptr; c = c->NextSibling()) {
            if (!(c->Name() == YString("controlitem"))) continue;
            YString text = c->Value().ToString();
            std::string line;
            for (int32_t i = 0; i < text.Length() && i < 40; ++i) line += static_cast<char>(text.CharAt(i));
            lines.push_back(line);
        }
        return std::make_pair(listtest::Attribute(node, "controlname"), lines);
    };
    auto [name, lines] = help();
    EXPECT_TRUE(name == YString("Listbox"));
    EXPECT_EQ(lines, (std::vector<std::string>{"<control>Left mouse button</control> sel",
                                               "<control>Mouse-wheel</control> scrolls t",
                                               "<control>Arrow keys</control>, <control>",
                                               "<control>Space</control> checks or unche",
                                               "<control>Home</control> key selects the "}));
    list->multiSelect = true;
    list->itemMovable = true;
    std::tie(name, lines) = help();
    EXPECT_TRUE(name == YString("Multi-selection listbox"));
    // Three lines more than before: the drag line comes in at index 1 and the two click lines at 6
    // and 7. The assertion also guards those indexes.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "<control>Left mouse button drag</control");
    EXPECT_EQ(lines[6], "<control>Click with Ctrl</control> inver");
    EXPECT_EQ(lines[7], "<control>Click with Shift</control> sele");
    YXmlNode node{YString("help")};
    list->GetHelp(node);
    // The shortened lines cannot show how a text ends, so one line is compared in full.
    EXPECT_TRUE(
        node.LastChild()->Value().ToString() ==
        YString("<control>Click with Shift</control> selects all items from the clicked one to the selected one."));
}

TEST_F(ListBoxTest, SavedStateNamesRowsByTextAndComesBackAfterReordering) {
    RecordingList* list = MakeList({"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"});
    list->multiSelect = true;
    list->itemChecks = true;
    YListItemSource& rows = *list->itemSource;
    rows.GetItem(0)->SetCheck(1);     // Alpha checked
    rows.GetItem(1)->SetSelected(1);  // Beta selected
    rows.GetItem(3)->SetCheck(2);     // Delta grayed and selected
    rows.GetItem(3)->SetSelected(1);
    // 4 & 3 is 0, so this counts as unchecked and Epsilon must get no entry in the saved state.
    rows.GetItem(4)->SetCheck(4);  // Epsilon: a check byte with nothing in its two low bits
    list->currentIndex.Set(2);     // Gamma current
    YXmlNode state{YString("state")};
    list->SaveState(state);
    EXPECT_TRUE(listtest::Attribute(state, "selected") == YString("Gamma"));
    std::vector<std::string> items;
    for (YXmlNode* c = state.FirstChild(); c != nullptr; c = c->NextSibling()) {
        if (!(c->Name() == YString("item"))) continue;
        std::string entry;
        for (const char* key : {"id", "check", "selected"}) {
            const YString value = listtest::Attribute(*c, key);
            for (int32_t i = 0; i < value.Length(); ++i) entry += static_cast<char>(value.CharAt(i));
            entry += ';';
        }
        items.push_back(entry);
    }
    // Each entry reads id, check, selected, with "(none)" for an absent attribute. Only rows with
    // a check or a selection are written; Gamma is current but has neither, so it appears only in
    // the state's own "selected".
    EXPECT_EQ(items, (std::vector<std::string>{"Alpha;1;(none);", "Beta;(none);1;", "Delta;2;1;"}));

    // Loaded into a list whose rows were reordered (and whose texts differ in case and accents):
    // the marks follow the texts; the first row of a text wins; old marks are cleared.
    auto* other = new RecordingList(window);
    // Two rows here match the saved "Beta" once accents are ignored: index 3 and index 5's
    // neighbour at index 4. Only the first of them may take the mark.
    for (const char16_t* text : {u"zeta", u"DELTA", u"Gamma", u"b\u00E9ta", u"Beta", u"alpha"})
        other->Items().Add(new YListItem(YString::FromUtf16(text)));
    other->multiSelect = true;
    other->itemChecks = true;
    other->itemHeight = 20;
    other->itemHeightInPixels = true;
    Place(other, 200, 100);
    // The saved state has no entry for Zeta, so loading has to remove both of these marks.
    other->itemSource->GetItem(0)->SetCheck(1);
    other->itemSource->GetItem(0)->SetSelected(1);
    other->LoadState(state);
    EXPECT_EQ(other->CurrentIndex(), 2);
    // By index: zeta is cleared to 36, DELTA gets check 2 and the selection, Gamma is current but
    // unmarked, béta takes Beta's selection, the plain Beta stays at 36, and alpha gets check 1.
    const uint8_t expected[] = {4 | 32, 2 | 4 | 8 | 32, 4 | 32, 4 | 8 | 32, 4 | 32, 1 | 4 | 32};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(other->GetItemState(i), expected[i]) << i;
}

TEST_F(ListBoxTest, RowsWithoutNamesKeepNoState) {
    // A source whose rows have no names saves nothing of its rows and loads nothing.
    class Unnamed : public YListItem {
    public:
        using YListItem::YListItem;
        bool HasName() const override { return false; }
    };
    RecordingList* list = MakeList({});
    list->Items().Add(new Unnamed(YString("a")));
    list->itemChecks = true;
    // The row is checked so that there would be something to save if its missing name did not
    // prevent it.
    list->itemSource->GetItem(0)->SetCheck(1);
    YXmlNode state{YString("state")};
    list->SaveState(state);
    EXPECT_TRUE(listtest::Attribute(state, "selected") == YString("(none)"));
    EXPECT_EQ(state.FindSubItem("item"), nullptr);
    // The caption does match, but a row that reports no name is not found by its text either.
    EXPECT_EQ(list->FindItemByText(YString("a")), -1);
}

}  // namespace
