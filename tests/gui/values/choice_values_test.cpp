/*
 * Checks the values that hold one choice out of a list of names, whether created from attributes
 * or directly in code. The same index is driven through text, normalised positions, wheel units,
 * steps and settings nodes, and each route has to end inside the list. Several tests bind the
 * value to a local integer, which shows that the value works on its owner's variable and corrects
 * it in place.
 */
#include "gui/values/choice_values.h"

#include <gtest/gtest.h>

#include "tests/gui/values/value_test_util.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using valuetest::As;
using valuetest::Create;
using veltrane::test::Ascii;

// The value must not be null. Casting to a reference makes a value of another kind throw
// std::bad_cast instead of yielding a null pointer.
int32_t IndexOf(const std::unique_ptr<YValue>& value) { return dynamic_cast<YValueEnum&>(*value).Index(); }

TEST(ChoiceValues, NamesFromDefinitions) {
    struct Case {
        valuetest::Attributes attributes;
        int32_t index, defaultIndex;
        const char* text;
    };
    // Names match without regard to case, so "BOLD" gives entry 1, and ToText returns the list's
    // own spelling. An unknown name such as "Turbo" falls back to an entry of its type: 3 for
    // threadpriority, 0 for stdcursor. A "value" without a "default" also sets the default index;
    // with both given they stay apart, as Norway at 161 and Peru at 169 show.
    const Case cases[] = {
        {{{"type", "stdfont"}, {"value", "BOLD"}}, 1, 1, "bold"},
        {{{"type", "stdicon"}, {"value", "Rotate-Left"}}, 18, 18, "rotate-left"},
        {{{"type", "threadpriority"}, {"value", "Turbo"}}, 3, 3, "Normal"},
        {{{"type", "stdcursor"}, {"value", "Turbo"}}, 0, 0, "arrow"},
        {{{"type", "language"}, {"value", ""}}, 31, 31, "English"},
        {{{"type", "modalvalue"}, {"value", "cancel"}}, 2, 2, "cancel"},
        {{{"type", "modalvalue"}, {"default", "yes"}}, 3, 3, "yes"},
        {{{"type", "horizontalobjectlayout"}}, 0, 1, "Left"},  // not at its default
        {{{"type", "controltype"}, {"value", "value"}}, 19, 19, "value"},
        {{{"type", "country"}, {"default", "Norway"}, {"value", "Peru"}}, 169, 161, "Peru"},
        {{{"type", "checkboxstate"}, {"id", "Check"}, {"value", "grayed"}}, 2, 2, "grayed"},
    };
    for (const Case& c : cases) {
        auto value = Create(c.attributes);
        ASSERT_TRUE(value);
        EXPECT_EQ(IndexOf(value), c.index) << c.text;
        EXPECT_EQ(dynamic_cast<YValueEnum&>(*value).defaultIndex, c.defaultIndex) << c.text;
        EXPECT_EQ(Ascii(value->ToText()), c.text);
        EXPECT_TRUE(value->IsDiscrete());
    }
}

TEST(ChoiceValues, PositionsAndSteps) {
    YValueModalValue five;  // five entries
    const struct {
        double position;
        // The results fit position times five, rounded down and limited to 0 to 4: 0.19 gives 0.95
        // and so entry 0, 0.2 gives entry 1, and 1.0 would give 5 but stops at 4.
        int32_t index;
    } positions[] = {{1.0, 4}, {0.2, 1}, {0.19, 0}, {0.0, 0}, {0.5, 2}, {7.0, 4}, {-1.0, 0}};
    for (const auto& p : positions) {
        five.SetNormalised(p.position);
        EXPECT_EQ(five.Index(), p.index) << p.position;
        EXPECT_EQ(Ascii(five.NormalisedToText(p.position)), ModalValueNames().Name(p.index));
    }
    five.SetItemIndex(2);
    // The way back divides by the count less one: 2 / 4 = 0.5. The first entry therefore sits at 0
    // and the last at 1.
    EXPECT_EQ(five.GetNormalised(), 0.5);
    EXPECT_EQ(YValueVerticalObjectLayout().TextToNormalised(YString("Center")), 0.5);

    // The rows build on one another, starting from entry 2. Three units already move one entry, 8
    // run into the last entry, -9 go back two, and 0 leaves the index alone.
    const struct { int32_t units, index; } wheel[] = {{3, 3}, {8, 4}, {-9, 2}, {0, 2}};
    for (const auto& w : wheel) {
        five.StepWheel(w.units);
        EXPECT_EQ(five.Index(), w.index) << w.units;
    }
    five.SetItemIndex(3);
    // From entry 3 a step of 5 is cut short at 4 and still counts as a change. The next step finds
    // the index at the end already and returns false.
    EXPECT_TRUE(five.Step(5, 0));
    EXPECT_EQ(five.Index(), 4);
    EXPECT_FALSE(five.Step(1, 0));
    EXPECT_EQ(five.GetItemCount(), 5);
    EXPECT_EQ(five.GetMenuColumns(), 0);
}

TEST(ChoiceValues, OutOfRangeIndicesNeverReadPastTheNames) {
    YValueStdCursor cursor;
    EXPECT_TRUE(cursor.SetItemIndex(15));
    EXPECT_EQ(cursor.Index(), 15);
    EXPECT_EQ(Ascii(cursor.ToText()), "");    // a cursor kind without a name
    EXPECT_FALSE(cursor.SetItemIndex(1000));  // a tampered "selected": pulled into the list
    // The index was 15 before the call, so pulling 1000 back to 15 changes nothing, which is why
    // the setter returned false.
    EXPECT_EQ(cursor.Index(), 15);
    cursor.SetItemIndex(-3);
    EXPECT_EQ(cursor.Index(), 0);
    EXPECT_EQ(Ascii(static_cast<const YPlainCaption*>(cursor.GetItemCaption(99).Get())->Text()), "");

    int32_t owned = 77;  // an owner's variable out of range until the value clamps it
    cursor.Bind(&owned);
    EXPECT_EQ(Ascii(cursor.ToText()), "");
    cursor.Clamp();
    // Clamp writes through the bound pointer, so the owner's 77 itself becomes 15, the last index.
    EXPECT_EQ(owned, 15);
}

TEST(ChoiceValues, SettingsHoldNamesAndReadBackIgnoringCase) {
    auto font = Create({{"type", "stdfont"}, {"id", "Font"}, {"default", "small"}});
    YXmlNode settings(YString("settings"));
    // True writes the value into the node, false reads it from there. Nothing is written while the
    // value equals its default, so a missing attribute stands for the default.
    font->ExchangeSettings(true, settings);
    EXPECT_EQ(settings.Attributes().Count(), 0);  // at its default
    font->SetFromText(YString("large2"));
    font->ExchangeSettings(true, settings);
    YString stored;
    // The value was created with the id "Font" but is found under "font": attribute lookup does
    // not depend on the case of the id.
    settings.GetAttributeText(stored, YHashedName::FromLiteral("font"), YString());
    EXPECT_EQ(Ascii(stored), "large2");

    auto loaded = Create({{"type", "stdfont"}, {"id", "font"}});
    YXmlNode upper(YString("settings"));
    YVariant text;
    text.SetText(YString("LARGE2"));
    upper.SetAttribute(YHashedName::FromLiteral("font"), text);
    loaded->ExchangeSettings(false, upper);
    EXPECT_EQ(IndexOf(loaded), 5);
    YXmlNode empty(YString("settings"));
    loaded->SetFromText(YString("italic"));
    loaded->ExchangeSettings(false, empty);
    EXPECT_EQ(IndexOf(loaded), 0);  // reset to the default
}

TEST(ChoiceValues, ListsFromCode) {
    static const char* const names[] = {"Linear", "Exponential", "Logarithmic"};
    int32_t cell = 9;
    // The list has 3 entries, its default is entry 1, and it keeps its index in cell. The 9 found
    // there is cut to 2 by the constructor.
    YValueList list(YString("curve"), names, 3, 1, &cell);
    EXPECT_EQ(cell, 2);  // clamped on creation
    EXPECT_EQ(Ascii(list.ToText()), "Logarithmic");
    list.SetFromText(YString("EXPONENTIAL"));
    EXPECT_EQ(cell, 1);
    list.SetFromText(YString("Cubic"));  // unknown: the default entry
    EXPECT_EQ(cell, 1);
    EXPECT_EQ(Ascii(list.name.ToString()), "curve");

    int32_t bound = -4;
    YValueStringList strings(YString("device"), &bound, {YString("Speakers"), YString("Headphones")});
    EXPECT_EQ(bound, 0);
    strings.SetItemIndex(1);
    EXPECT_EQ(Ascii(strings.GetText()), "Headphones");
    // With two entries the position is 1 / (2 - 1) = 1.
    EXPECT_EQ(strings.GetNormalised(), 1);

    // One entry makes the count less one zero; the position must then be 0 and not the result of a
    // division by zero.
    int32_t single = 3;
    YValueStringList one(YString("only"), &single, {YString("One")});
    EXPECT_EQ(single, 0);
    EXPECT_EQ(one.GetNormalised(), 0);
    // An empty list still settles on index 0 although no entry has that index. Text and wheel have
    // to cope with that: the text is empty and the index stays put.
    int32_t none = 2;
    YValueStringList empty(YString("nothing"), &none, {});
    EXPECT_EQ(none, 0);
    EXPECT_EQ(Ascii(empty.ToText()), "");
    empty.StepWheel(8);
    EXPECT_EQ(none, 0);
}

}  // namespace
