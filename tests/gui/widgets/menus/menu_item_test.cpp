/*
 * Checks menu rows at three levels: the mark-up string built for a row, the caption document
 * parsed from it, and the live item driven through its YListItemBase part. OnlyRow digs the table
 * row out of an item's caption, and CellRuns then counts what a cell shows. The ownership tests
 * use small helpers that hold a reference to a counter or log declared in the test and write to it
 * on destruction, so the number and order of deletions can be compared afterwards.
 */
#include "gui/widgets/menus/menu_item.h"

#include <gtest/gtest.h>

#include "gui/caption/caption.h"
#include "gui/markup/stml_document.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/markup/stml_table.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace {

class MenuItemTest : public widgettest::WidgetTest {};

/// The runs in the cell's paragraphs that show an image or a text.
size_t CellRuns(const StmlCell& cell) {
    // A run with both an object and text adds one, since the condition is a bool; an empty run
    // adds nothing, and blocks that are not paragraphs are skipped.
    size_t runs = 0;
    for (const auto& block : cell.children) {
        if (const auto* paragraph = dynamic_cast<const StmlParagraph*>(block.get())) {
            for (const auto& run : paragraph->runs) runs += run->object != nullptr || !run->text.IsEmpty();
        }
    }
    return runs;
}

// The returned row is part of the document behind the item's caption, so the item must outlive the
// reference. The cast to a reference throws std::bad_cast if the first block is not a table row.
const StmlRow& OnlyRow(const YMenuItem& item) {
    const auto* caption = dynamic_cast<const YCaption*>(item.caption.Get());
    EXPECT_NE(caption, nullptr);
    const StmlDocument& document = *caption->Document();
    EXPECT_EQ(document.children.size(), 1u);
    return dynamic_cast<const StmlRow&>(*document.children[0]);
}

}  // namespace

TEST_F(MenuItemTest, RowMarkup) {
    const struct {
        const char* text;
        int32_t icon;
        bool emphasised;
        const char* cells;  // what stands between the template's two "{n}" places
    } cases[] = {
        {"Copy", 30, false, "<img icon=help align=center valign=center>|Copy"},
        {"Paste", -1, false, "|Paste"},
        {"a<b & \"c\"", -1, false, "|a&lt;b &amp; &quot;c&quot;"},
        {"Bold", -1, true, "|<b>Bold"},
    };
    for (const auto& c : cases) {
        const std::string cells(c.cells);
        // The first bar splits icon cell from text cell. For "|Paste" it is at 0, so the icon cell
        // is empty and "Paste" follows; a case whose text held a bar before the separator would
        // split in the wrong place.
        const size_t bar = cells.find('|');
        std::string expected =
            "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
            "fillalpha=50 padding=3><center>" +
            cells.substr(0, bar) + "</center></td><td valign=center><left>" + cells.substr(bar + 1) + "</td></tr>";
        // Widening char by char gives correct UTF-16 only while the expected mark-up is plain
        // ASCII.
        const std::u16string units(expected.begin(), expected.end());
        EXPECT_EQ(MenuItemMarkup(YString(c.text), c.icon, c.emphasised), YString::FromUtf16(units)) << c.text;
    }
    // The titled row: the title escaped and bold (a second bold tag when emphasised), the help as mark-up.
    EXPECT_EQ(MenuItemMarkupWithHelp(YString("A&B"), YString("Shows <b>more</b>."), 116, true),
              YString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
                      "padding=3><center><img icon=reset align=center valign=center></center></td><td valign=center "
                      "autosize=1><left><b><b>A&amp;B</b></b><p><alpha value=128>Shows <b>more</b>.</td></tr>"));
    YMenuItem titled(YString("Default value"), YString("Resets the parameter to its default value."), 116, 1);
    EXPECT_EQ(titled.value, 1);
    EXPECT_GE(CellRuns(OnlyRow(titled).Cell(1)), 2u);  // the title and the help line
}

TEST_F(MenuItemTest, IconCellStaysEmptyWithoutAnIcon) {
    YMenuItem plain(YString("Paste"), -1, 7);
    const StmlRow& row = OnlyRow(plain);
    // Asserted rather than expected, because cells 0 and 1 are read next.
    ASSERT_EQ(row.children.size(), 2u);
    EXPECT_EQ(CellRuns(row.Cell(0)), 0u);
    EXPECT_EQ(CellRuns(row.Cell(1)), 1u);

    YMenuItem withIcon(YString("Help"), 30, 2);
    EXPECT_EQ(CellRuns(OnlyRow(withIcon).Cell(0)), 1u);
}

TEST_F(MenuItemTest, RowOperations) {
    YControl* window = MakeWindow(200, 100);
    YMenuItem item(YString("Cut"), 13, 42);
    YListItemBase& row = item;
    EXPECT_EQ(item.value, 42);
    EXPECT_EQ(row.GetState(), 0x24);  // enabled, has check box
    row.SetEnabled(0);
    row.SetCheck(2);
    row.SetSelected(1);
    // From 0x24, the three setters together clear 0x04 and add 0x08 and 0x02, while 0x20 stays:
    // 0x20 + 0x08 + 0x02 = 0x2A.
    EXPECT_EQ(row.GetState(), 0x2A);
    EXPECT_TRUE(row.IsMovable());
    EXPECT_TRUE(row.IsDraggable());
    YCaptionRef shared;
    row.GetCaption(shared, *window, 0);
    // The same pointer comes back, so the row hands out its own caption and not a copy.
    EXPECT_EQ(shared.Get(), item.caption.Get());
    uint32_t fill = 0, frame = 0;
    YDrawer* drawer = window->WindowDrawer();
    // The drawer is dereferenced below, so a null one must end the test here.
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(row.GetColors(*window, 0, {0, 0, 9, 9}, fill, frame));
    EXPECT_FALSE(row.CustomPaint(*window, *drawer, {0, 0, 9, 9}, 0, 0));
    EXPECT_FALSE(row.HasName());
    YString text("x");
    row.GetText(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(row.OnPress(*window));
    EXPECT_FALSE(row.OnDoubleClick(*window));
    EXPECT_FALSE(row.OnRightPress(*window));
    EXPECT_EQ(row.Compare(row), 0);
    EXPECT_EQ(row.CompareText(YString("Cut")), 0);
    EXPECT_GT(row.Measure(*window, 5, false), 0);  // one caption line, however narrow
}

namespace {

/// Counts its own destruction.
struct Counted : YEventReceiver {
    // The counter is held by reference and written in the destructor, so it must be declared
    // before the object and outlive it.
    explicit Counted(int& deaths) : deaths(deaths) {}
    ~Counted() override { ++deaths; }
    int& deaths;
};

// The control counterpart of Counted, created without a parent so that no parent window takes part
// in its deletion.
struct CountedControl : YControl {
    CountedControl(int& deaths) : YControl(nullptr, YString("Submenu")), deaths(deaths) {}
    ~CountedControl() override { ++deaths; }
    int& deaths;
};

}  // namespace

TEST_F(MenuItemTest, DeletingTheRowPartDeletesOwnedObjectsOnce) {
    // Declaration order matters: locals die in reverse, so the item made further down goes first,
    // then the borrowed objects it points to, and the counters they increment go last.
    int popupDeaths = 0, objectDeaths = 0;
    CountedControl borrowedPopup(popupDeaths);
    Counted borrowedObject(objectDeaths);
    {
        auto* item = new YMenuItem(YString("Open"), -1, 3);
        item->SetChildPopup(new CountedControl(popupDeaths), true);
        // Replacing an owned popup deletes the old one; a borrowed one is never deleted.
        item->SetChildPopup(new CountedControl(popupDeaths), true);
        EXPECT_EQ(popupDeaths, 1);
        EXPECT_TRUE(item->Attach(1, new Counted(objectDeaths), true));
        EXPECT_TRUE(item->Attach(2, &borrowedObject, false));
        EXPECT_EQ(item->Attached(2), &borrowedObject);
        EXPECT_EQ(item->Attached(9), nullptr);
        YListItemBase* row = item;
        // Deleting through the base relies on its virtual destructor. The replaced popup already
        // counted 1, so the second brings 2; the borrowed object under key 2 adds nothing to
        // objectDeaths.
        delete row;  // the whole item goes, through its row part
        EXPECT_EQ(popupDeaths, 2);
        EXPECT_EQ(objectDeaths, 1);
    }
    YMenuItem item(YString("Open"), -1, 3);
    item.SetChildPopup(&borrowedPopup, false);
    for (int32_t key = 0; key < YMenuItem::kAttachmentCount; ++key) {
        // Only key 0 gets an owned object; the other keys share the borrowed one, which fills the
        // table without adding anything to delete.
        EXPECT_TRUE(item.Attach(key, key == 0 ? new Counted(objectDeaths) : &borrowedObject, key == 0));
    }
    EXPECT_FALSE(item.Attach(100, &borrowedObject, false));  // the table is full
    EXPECT_FALSE(item.Attach(-1, &borrowedObject, false));   // -1 marks a free entry
    item.Detach(0);
    EXPECT_EQ(objectDeaths, 2);
    item.Detach(0);  // released once only
    EXPECT_EQ(objectDeaths, 2);
    EXPECT_TRUE(item.Attach(100, &borrowedObject, false));  // the freed entry is reused
    // An entry used on its own, outside any item: the first Release deletes the object and takes
    // the count from 2 to 3, the second must find nothing left to delete.
    YMenuItem::Attachment entry{5, YMenuItem::kObject, new Counted(objectDeaths), true};
    entry.Release();
    entry.Release();
    EXPECT_EQ(objectDeaths, 3);
}

namespace {

/// Writes its number into a shared log when destroyed.
struct Logged : YControl {
    Logged(std::vector<int>& log, int number) : YControl(nullptr, YString("logged")), log(log), number(number) {}
    ~Logged() override { log.push_back(number); }
    std::vector<int>& log;
    int number;
};

struct LoggedObject : YEventReceiver {
    LoggedObject(std::vector<int>& log, int number) : log(log), number(number) {}
    ~LoggedObject() override { log.push_back(number); }
    std::vector<int>& log;
    int number;
};

}  // namespace

TEST_F(MenuItemTest, DestructionOrderChildPopupThenEntriesWithTheEighthLast) {
    std::vector<int> log;
    {
        // The inner block ends the item's life before the log is compared, while the log itself
        // lives on.
        YMenuItem item(YString("Open"), -1, 3);
        item.SetChildPopup(new Logged(log, 100), true);
        // Every entry owns an object, attached under descending keys so that keys and slots differ.
        for (int32_t slot = 0; slot < YMenuItem::kAttachmentCount; ++slot) {
            // Slot 0 gets key 50 and slot 7 key 43. Release in ascending key order would log 7
            // down to 0, so the expected 0 to 7 shows that slots set the order.
            EXPECT_TRUE(item.Attach(50 - slot, new LoggedObject(log, slot), true));
        }
    }
    EXPECT_EQ(log, (std::vector<int>{100, 0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(MenuItemTest, ComboRowIsAMenuRowWithItsText) {
    auto* combo = new YComboListItem(YString("a<b"));
    EXPECT_EQ(combo->text, YString("a<b"));
    EXPECT_EQ(combo->value, 0);
    // The same text in a menu row's mark-up would read "a&lt;b"; here it is neither escaped nor
    // parsed.
    EXPECT_EQ(widgettest::CaptionText(combo->caption), YString("a<b"));  // plain text, not mark-up
    EXPECT_EQ(combo->GetState(), 0x24);
    EXPECT_FALSE(combo->HasName());
    YListItemBase* row = combo;
    // As with YMenuItem, the whole object is released through its base part.
    delete row;
}
