/*
 * Checks two helpers: the sorted insertion into a string list and the pairing of a control with a
 * label in a two-column grid. Insertion is tried on fixed cases first and then against a plain
 * linear search on random lists. The label test follows the grid from the first call, which
 * creates it, through the second, which adds a row to it, to a finished layout of the window.
 */
#include "gui/widgets/basic/labelled_control.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gui/definitions/grid_layout.h"
#include "gui/widgets/basic/static_texts.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

using widgettest::CaptionText;
using widgettest::WidgetTest;

namespace {

YArray<YString> List(std::initializer_list<const char*> texts) {
    YArray<YString> list;
    for (const char* text : texts) list.Append_String(YString(text));
    return list;
}

std::vector<std::string> Texts(const YArray<YString>& list) {
    std::vector<std::string> out;
    for (const YString& s : list) out.push_back(veltrane::test::Ascii(s));
    return out;
}

// Passes the longer of the two lengths so that both names are compared to their ends. With the
// shorter one, "a" and "ab" could count as equal.
int32_t Compare(const YString& a, const YString& b) { return a.CompareNoCase(0, b, 0, std::max(a.Length(), b.Length())); }

}  // namespace

TEST(StringList, InsertSorted) {
    struct Case {
        // The list is filled in the order given, so each row has to be sorted already, ignoring
        // case and accents; bisection relies on that.
        std::vector<const char*> list;
        const char* name;
        int32_t index;
    } cases[] = {
        {{}, "x", 0},
        {{"a", "c"}, "b", 1},
        {{"a", "b", "c"}, "B", 1},  // before the equal entry
        {{"a", "c"}, "z", 2},
        {{"b", "c"}, "A", 0},
        {{"a", "b", "c", "d", "e", "f", "g", "h"}, "z", 8},  // appended without a search
        {{"a", "b", "c", "d", "e", "f", "g", "h"}, "H", 8},  // not below the last: appended
        {{"a", "b", "c", "d", "e", "f", "g", "h"}, "0", 0},
        {{"a", "b", "c", "d", "f", "g", "h", "i"}, "e", 4},
        {{"a", "b", "c", "d", "e", "f", "g", "h"}, "D", 3},
        {{"\xE9t\xE9", "z"}, "Ete", 0},  // accents ignored
    };
    for (const Case& c : cases) {
        YArray<YString> list;
        for (const char* text : c.list) list.Append_String(YString::FromLatin1(text));
        EXPECT_EQ(YStringList::InsertSorted(list, YString(c.name)), c.index) << c.name;
        ASSERT_EQ(list.Count(), static_cast<int32_t>(c.list.size()) + 1);
        EXPECT_EQ(list[c.index], YString(c.name));
    }
    YArray<YString> grown = List({"a", "b", "c", "d", "e", "f", "g", "h"});
    // "bb" belongs between "b" and "c", so six entries have to move up. It is also the ninth
    // entry, one more than the eight there were, which makes the array grow.
    YStringList::InsertSorted(grown, YString("bb"));
    EXPECT_EQ(Texts(grown), (std::vector<std::string>{"a", "b", "bb", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(grown.capacity, 16);  // the next power of two
}

// Bisection gives the position a linear search gives, up to which of several equal entries the
// name lands beside; the list stays sorted either way.
TEST(StringList, BisectionAgreesWithLinearInsertion) {
    // The fixed seed gives the same lists on each run, so a failing round number can be
    // reproduced.
    std::mt19937 random(1234);
    const char* letters[] = {"a", "B", "c", "D", "e", "A", "b"};
    for (int round = 0; round < 300; ++round) {
        YArray<YString> list;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            YString name;
            // Names have one to three letters, and the seven choices are only five different
            // letters once case is ignored. That makes equal names frequent, which is the hard
            // case for the search.
            for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n; ++k) name.Append(letters[random() % 7]);
            YStringList::InsertSorted(list, name);
        }
        for (int32_t i = 1; i < list.Count(); ++i) ASSERT_LE(Compare(list[i - 1], list[i]), 0) << round;
        YString name;
        for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n; ++k) name.Append(letters[random() % 7]);
        // Stays at the count, meaning append, when no entry is equal to or greater than the name.
        int32_t linear = list.Count();
        bool equal = false;
        // Worked out before the insertion, because afterwards the name itself is in the list and
        // would always be found.
        for (int32_t i = 0; i < list.Count(); ++i) equal = equal || Compare(list[i], name) == 0;
        for (int32_t i = 0; i < list.Count(); ++i) {
            if (Compare(list[i], name) >= 0) {
                linear = i;
                break;
            }
        }
        const int32_t index = YStringList::InsertSorted(list, name);
        if (equal) {  // beside an equal entry (appended after an equal last one)
            // Where equal entries exist the index may differ from the linear one, so only a
            // neighbour is checked. With "a" and "A" in the list, a new "a" may land at 0, 1 or 2,
            // and each has an equal entry beside it.
            const bool before = index + 1 < list.Count() && Compare(list[index + 1], name) == 0;
            const bool after = index > 0 && Compare(list[index - 1], name) == 0;
            ASSERT_TRUE(before || after) << round;
        } else {
            ASSERT_EQ(index, linear) << round;
        }
        for (int32_t i = 1; i < list.Count(); ++i) ASSERT_LE(Compare(list[i - 1], list[i]), 0) << round;
    }
}

TEST_F(WidgetTest, AddWithLabelMakesOneGridAndReusesIt) {
    YControl* window = MakeWindow(300, 200);
    auto* panel = new YPlainControl(window, "panel");
    auto* first = new YStaticText(panel, "Volume", YCaptionRef());
    auto* second = new YStaticText(panel, "Pan", YCaptionRef());
    YLabel* label = AddWithLabel(*panel, YCaptionRef(YString("Volume:"), 24), *first);
    ASSERT_EQ(panel->Layouts().size(), 1u);
    auto* grid = dynamic_cast<YGridLayout*>(panel->Layouts()[0].get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Columns(), 2);
    YLabel* label2 = AddWithLabel(*panel, YCaptionRef(YString("Pan:"), 24), *second);
    ASSERT_EQ(panel->Layouts().size(), 1u);
    // The label takes the control's name with "Label" added, so "Volume" gives "VolumeLabel".
    EXPECT_EQ(label->Name(), YString("VolumeLabel"));
    EXPECT_EQ(CaptionText(*label->GetCaptionRef()), YString("Volume:"));
    EXPECT_EQ(label->Parent(), panel);
    // The label takes no share of spare width while the control has a ratio of 100, so extra space
    // goes to the control column.
    EXPECT_EQ(label->layoutRatioX, 0);
    EXPECT_EQ(label->layoutRatioY, 0);
    EXPECT_EQ(first->layoutRatioX, 100);
    EXPECT_EQ(first->LinkedControl(), label);
    EXPECT_EQ(second->LinkedControl(), label2);
    // Rows of label and control.
    EXPECT_EQ(grid->Cell(0, 0), label);
    EXPECT_EQ(grid->Cell(0, 1), first);
    EXPECT_EQ(grid->Cell(1, 0), label2);
    EXPECT_EQ(grid->Cell(1, 1), second);

    // Laid out, labels and controls nobody sized show at least at their minimal sizes (they
    // would vanish at their size of nothing); the controls take the rest of the width.
    first->minClientSizeY = second->minClientSizeY = 16;
    panel->SetSize(300, 100);
    window->LayoutWindow();
    EXPECT_GT(label->MinWidth(), 0);
    EXPECT_GE(label->Width(), label->MinWidth());
    // The control has to start at or beyond the right edge of its label, or the two would overlap.
    EXPECT_GE(first->ParentOffset().x, label->Width());
    EXPECT_GT(first->Width(), 0);
    EXPECT_EQ(first->Height(), 16);
    // The second row begins below the first, which is at least 16 high.
    EXPECT_GE(label2->ParentOffset().y, 16);
}
