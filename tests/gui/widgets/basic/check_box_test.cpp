/*
 * Checks the state byte of a check box, which is 0, 1 or 2, through construction, toggling, radio
 * groups, mouse input and saved state. The byte lives in a cell that either holds a given value or
 * is linked to a caller's variable. Toggle runs the change event, while SetChecked and LoadState
 * change the state silently. The fixture installs a recording menu service, so opening a context
 * menu only adds an entry that a test can count.
 */
#include "gui/widgets/basic/check_box.h"

#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "gui/window/gpu_settings.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using widgettest::ChangeCounter;

namespace {

class CheckBoxTest : public widgettest::WidgetTest {
protected:
    CheckBoxTest() { SetWidgetMenuService(&menus); }
    // The service pointer and the right-click setting are global. The pointer must be cleared
    // before the menus member is destroyed, and the setting put back so that it doesn't leak into
    // later tests.
    ~CheckBoxTest() override {
        SetWidgetMenuService(nullptr);
        GlobalGuiSettings().rightClickDefault = false;
    }
    widgettest::RecordingMenus menus;
};

}  // namespace

TEST_F(CheckBoxTest, ConstructionNormalisesTheState) {
    YControl* window = MakeWindow(200, 100);
    struct Case {
        // Values above 2 become 2, so 7 gives 2, but 0xFF is a special case and gives 1.
        uint8_t in, out;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {0xFF, 1}, {7, 2}};
    for (const Case& c : cases) {
        // Declared before the box so that it outlives it, as the linked cell refers to this
        // variable. The corrected state is written back too: 7 in the variable turns into 2.
        uint8_t byte = c.in;
        YCheckBox box(window, "box", YCaptionRef(), YCell::Linked(&byte));
        EXPECT_EQ(box.State(), c.out);
        EXPECT_EQ(box.defaultState, c.out);
        EXPECT_EQ(byte, c.out);
        box.SetChecked(YCell::Given(c.in));  // mended: a byte above 2 never reaches painting
        EXPECT_EQ(box.State(), c.out);
    }
    YCheckBox own(window, "own", YCaptionRef());
    EXPECT_EQ(own.ContentType(), YControl::kCheckBox);
    EXPECT_EQ(own.captionAlpha, 230);
    EXPECT_EQ(own.layoutRatioY, 0);
}

TEST_F(CheckBoxTest, TwoAndThreeStateCyclesRunTheChangeEvent) {
    YControl* window = MakeWindow(200, 100);
    auto* box = new YCheckBox(window, "box", YCaptionRef());
    ChangeCounter changes(*box);
    for (uint8_t expected : {1, 0, 1}) {
        box->Toggle();
        EXPECT_EQ(box->State(), expected);
    }
    // The first loop leaves the state at 1, so it is set back to 0 for the next cycle to start
    // with 1.
    box->SetChecked(YCell::Given(0));
    box->options |= YCheckBox::kThreeState;
    for (uint8_t expected : {1, 2, 0}) {
        box->Toggle();
        EXPECT_EQ(box->State(), expected);
    }
    // Three toggles in each loop make six. The SetChecked call between them isn't counted.
    EXPECT_EQ(changes.count, 6);
}

TEST_F(CheckBoxTest, RadioGroupExclusivity) {
    YControl* window = MakeWindow(200, 100);
    YRadioGroup group;
    YCheckBox* boxes[3];
    for (int i = 0; i < 3; ++i) {
        boxes[i] = new YCheckBox(window, "radio", YCaptionRef(), YCell::Given(i == 1 ? 1 : 0));
        group.Add(*boxes[i]);
    }
    EXPECT_EQ(group.checked, boxes[1]);
    boxes[1]->SetChecked(YCell::Given(0));  // kept as specified: a change on a member checks it
    EXPECT_EQ(boxes[1]->State(), 1);
    boxes[2]->SetChecked(YCell::Given(1));
    EXPECT_EQ(boxes[2]->State(), 1);
    EXPECT_EQ(boxes[1]->State(), 0);
    EXPECT_EQ(group.checked, boxes[2]);

    ChangeCounter changes(*boxes[2]);
    boxes[2]->Toggle();  // a checked radio member stays checked, the event still runs
    EXPECT_EQ(boxes[2]->State(), 1);
    EXPECT_EQ(changes.count, 1);

    auto* late = new YCheckBox(window, "late", YCaptionRef(), YCell::Given(1));
    // The group already has boxes[2] checked, so a newcomer that arrives checked is the one to
    // give way.
    group.Add(*late);
    EXPECT_EQ(late->State(), 0);
}

TEST_F(CheckBoxTest, ClicksMenuAndDefault) {
    YControl* window = MakeWindow(200, 100);
    auto* box = new YCheckBox(window, "box", YCaptionRef(), YCell::Given(0));
    box->SetSize(40, 40);
    box->circularHitArea = true;
    InputEvent press;
    press.kind = InputEvent::kLeftDown;
    press.x = box->WindowPosition().x + 1;  // the corner, outside the circle
    press.y = box->WindowPosition().y + 1;
    box->OnEvent(press);
    EXPECT_EQ(box->State(), 0);
    // From (1, 1) to (20, 20), the centre of the 40 by 40 box. The press alone toggles it; no
    // release is needed.
    press.x += 19, press.y += 19;
    box->OnEvent(press);
    EXPECT_EQ(box->State(), 1);

    InputEvent right;
    right.kind = InputEvent::kRightUp;
    box->OnEvent(right);  // RightClickDefault 0: the menu, no reset
    EXPECT_EQ(menus.opened.size(), 1u);
    EXPECT_EQ(menus.opened[0].items.size(), 1u);  // no help text: no "Help"
    EXPECT_EQ(box->State(), 1);
    // Ctrl with a right click resets to the default 0 without opening a menu, as the count of one
    // further down confirms.
    right.modifiers = InputEvent::kCtrl;
    box->OnEvent(right);
    EXPECT_EQ(box->State(), 0);
    GlobalGuiSettings().rightClickDefault = true;
    box->SetChecked(YCell::Given(1));
    right.modifiers = 0;
    box->OnEvent(right);
    EXPECT_EQ(box->State(), 0);
    EXPECT_EQ(menus.opened.size(), 1u);

    EXPECT_EQ(box->GetStateImage(1), nullptr);
    // States 0 to 2 are valid. A valid state with no image gives null, whereas 3 is out of range
    // and throws.
    EXPECT_THROW(box->GetStateImage(3), YException);
}

TEST_F(CheckBoxTest, SavedState) {
    YControl* window = MakeWindow(200, 100);
    auto* box = new YCheckBox(window, "box", YCaptionRef(), YCell::Given(2));
    box->SetChecked(YCell::Given(1));
    YXmlNode node("box");
    box->SaveState(node);
    box->SetChecked(YCell::Given(0));
    box->LoadState(node);
    EXPECT_EQ(box->State(), 1);
    ChangeCounter changes(*box);
    YXmlNode empty("box");
    // A node without the attribute brings back the default 2 from construction, not the current
    // state, and runs no change event.
    box->LoadState(empty);
    EXPECT_EQ(box->State(), 2);
    EXPECT_EQ(changes.count, 0);
}
