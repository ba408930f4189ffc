#include "gui/widgets/lists/choice_popup.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/values/choice_values.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/values/value_control.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using widgettest::ChangeCounter;
using widgettest::RecordingPopups;

namespace {

YString Owned(const std::string& text) {
    const std::u16string units(text.begin(), text.end());
    return YString::FromUtf16(units);
}

class ChoicePopupTest : public widgettest::WidgetTest {
protected:
    ChoicePopupTest() { SetChoicePopupService(&popups); }
    ~ChoicePopupTest() override { SetChoicePopupService(nullptr); }

    /// A value control over the texts, owning its value.
    YValueControl* Control(std::vector<YString> texts, int32_t selected = 0) {
        YControl* window = MakeWindow(300, 200);
        index = selected;
        auto* value = new YValueStringList(YString("Choice"), &index, std::move(texts));
        return new YValueControl(window, "v", value, true);
    }
    static std::vector<YString> Numbered(int32_t count, const char* prefix) {
        std::vector<YString> texts;
        for (int32_t i = 0; i < count; ++i) texts.push_back(Owned(prefix + std::to_string(i)));
        return texts;
    }
    static std::string Text(const ChoiceEntry& e) {
        const YString t = ChoiceEntryText(e.caption);
        std::string out;
        for (int32_t i = 0; i < t.Length(); ++i) out += static_cast<char>(t[i]);
        return out;
    }
    static std::string Header(const ChoiceSection& s) {
        std::string out;
        for (int32_t i = 0; i < s.header.Length(); ++i) out += static_cast<char>(s.header[i]);
        return out;
    }

    RecordingPopups popups;
    int32_t index = 0;
};

}  // namespace

TEST_F(ChoicePopupTest, MenuOrSectionsByListShape) {
    struct Case {
        const char* name;
        std::vector<YString> texts;
        const char* kind;
        int32_t columns;
    };
    std::vector<YString> fiveShared = Numbered(25, "W");
    for (int i = 5; i < 10; ++i) fiveShared[i] = Owned("Bass X" + std::to_string(i));
    std::vector<YString> fourShared = fiveShared;
    fourShared[9] = YString("Other");
    const Case cases[] = {
        {"8 entries", Numbered(8, "E"), "menu", 0},
        {"25 distinct first words", Numbered(25, "W"), "menu", 0},
        {"five sharing a word", fiveShared, "sections", -1},
        {"only four sharing", fourShared, "menu", 0},
        {"70 entries", Numbered(70, "E"), "menu", 2},
        {"100 entries", Numbered(100, "E"), "menu", 3},
        {"hash form", {YString("Filters # Low pass"), YString("Filters # High pass")}, "sections", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups = RecordingPopups();
        YValueControl* control = Control(c.texts);
        control->ShowChoicePopup();
        EXPECT_EQ(popups.kind, c.kind);
        if (c.columns >= 0) {
            EXPECT_EQ(popups.menuColumns, c.columns);
        }
    }
}

TEST_F(ChoicePopupTest, HashFormMakesOneSectionPerGroup) {
    YValueControl* control = Control({YString("Filters # Low pass"), YString("filters # High pass")}, 1);
    control->ShowChoicePopup();
    ASSERT_EQ(popups.sections.size(), 1u);  // group names compare without case
    EXPECT_EQ(Header(popups.sections[0]), "Filters");
    ASSERT_EQ(popups.sections[0].entries.size(), 2u);
    EXPECT_EQ(Text(popups.sections[0].entries[0]), "Low pass");
    EXPECT_EQ(Text(popups.sections[0].entries[1]), "High pass");
    EXPECT_EQ(popups.sections[0].entries[1].index, 1);
    EXPECT_EQ(AsCaption(popups.sections[0].entries[1].caption)->fontIndex, 1);  // the current entry
}

TEST_F(ChoicePopupTest, FirstWordSectionsRunOnBetweenGroups) {
    std::vector<YString> texts = Numbered(25, "W");
    for (int i = 3; i <= 9; ++i) texts[i] = Owned("Bass Boost" + std::to_string(i));
    YValueControl* control = Control(texts);
    control->ShowChoicePopup();
    ASSERT_EQ(popups.sections.size(), 3u);
    EXPECT_EQ(Header(popups.sections[0]), "");
    EXPECT_EQ(popups.sections[0].entries.size(), 3u);
    EXPECT_EQ(Header(popups.sections[1]), "Bass");
    ASSERT_EQ(popups.sections[1].entries.size(), 7u);
    EXPECT_EQ(Text(popups.sections[1].entries[0]), "Boost3");
    EXPECT_EQ(Header(popups.sections[2]), "");
    EXPECT_EQ(popups.sections[2].entries.size(), 15u);
    int32_t expected = 0;  // every entry exactly once, in order
    for (const ChoiceSection& s : popups.sections)
        for (const ChoiceEntry& e : s.entries) EXPECT_EQ(e.index, expected++);
}

TEST_F(ChoicePopupTest, StepAndChoiceRunTheChangeEvent) {
    YValueControl* control = Control(Numbered(4, "E"), 3);
    ChangeCounter changes(*control);
    control->StepChoice(+1);
    EXPECT_EQ(index, 0);
    control->StepChoice(-1);
    EXPECT_EQ(index, 3);
    control->OnChoiceSelected(3);  // the current entry again
    EXPECT_EQ(index, 3);
    control->OnChoiceSelected(-1);  // dismissed
    EXPECT_EQ(changes.count, 3);
}

TEST_F(ChoicePopupTest, RejectedTextStillRaisesTheChangeOnce) {
    YControl* window = MakeWindow(300, 200);
    auto* control = new YValueControl(window, "v", new YValueNumber<double>(0.0, 10.0, 5.0), true);
    ChangeCounter changes(*control);
    const YString before = control->Value()->GetText();
    control->OnValueText(YString("not a number"));
    EXPECT_EQ(control->Value()->GetText(), before);
    EXPECT_EQ(changes.count, 1);
    control->OnMaxValueText(YString("1"));  // no maximum value: nothing
    EXPECT_EQ(changes.count, 1);
}
