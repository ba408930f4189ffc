/*
 * Tests the helpers that add a row of standard buttons or a knob to a window. For the buttons it
 * checks the place of the new layout, the order, captions and icons, the default button and the
 * result that a press leaves in the window. For the knob it checks which layout receives it: the
 * last one present, or a new grid when there is none.
 */
#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "gui/control/layout.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/knob.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace {

using widgettest::CaptionText;
using widgettest::WidgetTest;

// What one button must show, and the result its press gives to a modal run. Icon 26 is the entry
// "close" in the list of standard icon names.
struct Expected {
    const char* text;
    int32_t icon;
    int32_t modal;
};

void ExpectButton(YButton* button, const Expected& e) {
    // A control that is not a button arrives here as null from the caller's dynamic_cast, and the
    // assertion ends this helper before the pointer is used.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(CaptionText(*button->GetCaptionRef()), YString(e.text));
    EXPECT_EQ(AsCaption(*button->GetCaptionRef())->StdIcon(), e.icon);
    EXPECT_EQ(button->modalValue, e.modal);
}

// Gives null both for another kind of layout and for a side layout on another edge, so one
// assertion in the caller covers both.
YSideLayout* BottomRow(YLayout* layout) {
    auto* side = dynamic_cast<YSideLayout*>(layout);
    return side != nullptr && side->direction == YSideLayout::kBottom ? side : nullptr;
}

TEST_F(WidgetTest, ButtonRowsOrderIconsValuesAndDefault) {
    struct Case {
        int32_t kind;  // 0 Ok, 1 Ok+Cancel, 2 Ok+Cancel with Cancel default, 3 Close
        const char* okCaption;
        bool first;  // the row becomes the first layout (else the last)
        Expected buttons[2];
        int32_t count;
        int32_t defaultIndex;  // -1: no default button
    } cases[] = {
        {0, "", false, {{"Ok", 45, 1}}, 1, -1},
        {0, "Apply", false, {{"Apply", 45, 1}}, 1, -1},
        {1, "", true, {{"Ok", 45, 1}, {"Cancel", 46, 2}}, 2, 0},
        {2, "Save", true, {{"Save", 45, 1}, {"Cancel", 46, 2}}, 2, 1},
        {3, "", true, {{"Close", 26, 1}}, 1, 0},
        {3, "Done", true, {{"Done", 26, 1}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        YControl* window = MakeWindow(300, 200);
        // With one layout already there, first and last are different places, so the test can tell
        // whether the row was put before or after it.
        AppendLayout<YSideLayout>(*window, YSideLayout::kTop);  // a layout the window already has
        YButton* ok = nullptr;
        YButton* returned = nullptr;
        switch (c.kind) {
            case 0: returned = window->AddOkButton(YString(c.okCaption)); break;
            case 1:
            // The first argument makes Cancel the default button. ok receives the first button,
            // since the call itself returns Cancel.
            case 2: returned = window->AddOkCancelButtons(c.kind == 2, &ok, YString(c.okCaption)); break;
            default: returned = window->AddCloseButton(YString(c.okCaption)); break;
        }
        ASSERT_EQ(window->Layouts().size(), 2u);
        YSideLayout* row = BottomRow((c.first ? window->Layouts().front() : window->Layouts().back()).get());
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->Controls().size(), static_cast<size_t>(c.count));
        for (int32_t i = 0; i < c.count; ++i) ExpectButton(dynamic_cast<YButton*>(row->Controls()[i]), c.buttons[i]);
        EXPECT_EQ(returned, row->Controls().back());  // Cancel for the pair
        if (c.kind == 1 || c.kind == 2) {
            EXPECT_EQ(ok, row->Controls().front());
        }
        // defaultIndex counts within the row: for the pair, 0 is Ok and 1 is Cancel. A lone Ok
        // button leaves the window without a default.
        EXPECT_EQ(window->defaultButton, c.defaultIndex < 0 ? nullptr : row->Controls()[c.defaultIndex]);
        // A press ends the modal run with the button's value.
        window->ShowModalAsync();
        // The returned button is the last in the row, so the pair ends with Cancel's value 2 and
        // the single buttons with 1.
        returned->Click({0, 0});
        EXPECT_EQ(window->modalResult, c.buttons[c.count - 1].modal);
    }
}

TEST_F(WidgetTest, AddKnobUsesTheLastLayoutOrANewGrid) {
    YControl* window = MakeWindow(300, 200);
    YValueInt32 value(0, 10, 5);
    // The first text becomes the label and the second the control's name; the knob shows the
    // caller's value object and not a copy.
    auto* knob = dynamic_cast<YKnob*>(window->AddKnob("Gain", "GainKnob", &value, false));
    ASSERT_NE(knob, nullptr);
    ASSERT_EQ(window->Layouts().size(), 1u);
    auto* grid = dynamic_cast<YGridLayout*>(window->Layouts().back().get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Controls(), std::vector<YControl*>{knob});
    EXPECT_EQ(knob->Name(), YString("GainKnob"));
    EXPECT_EQ(knob->Value(), &value);
    EXPECT_EQ(CaptionText(knob->GetLabelCaption()), YString("Gain"));

    // This layout is now the last one, so the second knob must go here, leaving the grid as it is
    // and adding no third layout.
    YLayout& side = AppendLayout<YSideLayout>(*window, YSideLayout::kLeft);
    YControl* second = window->AddKnob("Pan", "PanKnob", &value, false);
    EXPECT_EQ(side.Controls(), std::vector<YControl*>{second});
    EXPECT_EQ(window->Layouts().size(), 2u);
    delete window;  // before the value its knobs show
}

}  // namespace
