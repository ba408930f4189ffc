/*
 * Drives a YSwitcher with injected window input and with events sent straight to it, and checks
 * how its value, its change event and the menus it opens respond. The fixture hands recording
 * doubles to the popup and menu services, so an opened menu is seen as a recorded call. Make
 * builds a focused switcher, Input and Key send events through the window and then run the queue,
 * and At turns the normalised value back into a choice number. Tests attach a ChangeCounter after
 * Make, so setting the start value is not counted.
 */
#include "gui/widgets/containers/switcher.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "gui/definitions/side_layout.h"
#include "core/text/utf8_codec.h"
#include "gui/values/numeric_value.h"
#include "gui/definitions/type_registry.h"
#include "gui/widgets/basic/button.h"
#include "gui/window/gpu_settings.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using widgettest::ChangeCounter;

namespace {

// The popup and menu services are global and get pointers to members of this fixture. The
// destructor body clears them while those members still exist, so no service is left pointing at a
// destroyed recorder.
class SwitcherTest : public widgettest::WidgetTest {
protected:
    SwitcherTest() {
        SetChoicePopupService(&popups);
        SetWidgetMenuService(&menus);
        window = MakeWindow(300, 100);
    }
    ~SwitcherTest() override {
        SetChoicePopupService(nullptr);
        SetWidgetMenuService(nullptr);
        // The right-click test ends with this global set to true; without the reset, that would
        // carry over into whichever test runs next.
        GlobalGuiSettings().rightClickDefault = false;
    }

    /// A focused switcher at (10, 10) of 120 x 20 over an owned integer 0..4 starting at `start`
    /// (or without a value).
    YSwitcher* Make(int32_t start = 2, bool withValue = true) {
        // The third argument, 1, is the default value: the reset cases below expect the switcher
        // to return to it.
        auto* switcher = new YSwitcher(window, "switch", withValue ? new YValueInt32(0, 4, 1) : nullptr, true);
        // The start is mapped onto 0..1 over the four steps of the range, so start 3 is stored as
        // 0.75.
        if (withValue) switcher->Value()->SetNormalised(start / 4.0);
        switcher->SetPosition(10, 10);
        switcher->SetSize(120, 20);
        // The flat style's icons have no size: the buttons get one, and the side layouts place
        // them at window x 114..129 (right) and 94..109 (left); the client area is x 10..89.
        for (YControl* button : std::initializer_list<YControl*>{switcher->rightButton, switcher->leftButton}) {
            button->minClientSizeX = 16;
            button->minClientSizeY = 20;
        }
        // Position, size and the buttons' minimum sizes must be set by now, because this pass and
        // ArrangeTree place the buttons that the tests click by window coordinates.
        window->LayoutWindow();
        switcher->ArrangeTree();
        switcher->SetFocus();
        return switcher;
    }
    static int32_t At(const YSwitcher* switcher) {
        // Adding 0.5 before the cast rounds to the nearest choice, so a normalised 0.75 gives 3.5
        // and then 3. The truncating cast rounds correctly here because the value is not negative.
        return static_cast<int32_t>(switcher->Value()->GetNormalised() * 4 + 0.5);
    }

    // Wheel comes before key in this parameter list, while Inject takes the key first and the
    // wheel last.
    void Input(int32_t kind, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0, int32_t key = 0) {
        Inject(window, kind, x, y, key, modifiers, wheel);
        GlobalEventQueue().ExecutePending();  // the buttons' clicks are queued
    }
    // The point (0, 0) lies outside the switcher, so the keys reach it through the focus that Make
    // sets.
    void Key(int32_t key, uint8_t modifiers = 0) {
        Input(InputEvent::kKeyDown, 0, 0, modifiers, 0, key);
        Input(InputEvent::kKeyUp, 0, 0, modifiers, 0, key);
    }
    /// Sends the event at window point (20, 15), inside the switcher's client area.
    static bool Send(YControl* control, int32_t kind, int32_t key = 0, int32_t wheel = 0) {
        InputEvent event;
        event.kind = kind;
        event.x = 20;
        event.y = 15;
        event.key = key;
        event.wheelDelta = wheel;
        return YControl::SendEvent(control, event);
    }

    widgettest::RecordingPopups popups;
    widgettest::RecordingMenus menus;
    YControl* window = nullptr;
};

}  // namespace

TEST_F(SwitcherTest, ConstructionWithAndWithoutButtons) {
    auto* switcher = new YSwitcher(window, "s", new YValueInt32(0, 4, 1), true);
    EXPECT_EQ(switcher->ContentType(), YSwitcher::kContentType);
    EXPECT_TRUE(switcher->tabStop);
    EXPECT_EQ(switcher->layoutRatioY, 0);
    EXPECT_EQ(switcher->captionAlphaMetric, 44);
    EXPECT_EQ(switcher->captionTintMetric, 48);
    EXPECT_EQ(switcher->GetPlasticAxes(), 1);
    ASSERT_EQ(switcher->Children().size(), 2u);
    // The right button comes first in both the child list and the layout list. Both layouts dock
    // to the right, so the first one takes the outer strip and the left button ends up inside it.
    EXPECT_EQ(switcher->Children()[0], switcher->rightButton);
    EXPECT_EQ(switcher->Children()[1], switcher->leftButton);
    EXPECT_EQ(switcher->rightButton->Name(), YString("Right"));
    EXPECT_EQ(switcher->leftButton->Name(), YString("Left"));
    ASSERT_EQ(switcher->Layouts().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        YRepeaterButton* button = i == 0 ? switcher->rightButton : switcher->leftButton;
        EXPECT_EQ(button->ContentType(), YControl::kNoBackground);
        EXPECT_TRUE(button->useParentHelp);
        EXPECT_EQ(button->clickEvent.ListenerCount(), 1);
        auto* side = dynamic_cast<YSideLayout*>(switcher->Layouts()[i].get());
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->direction, YSideLayout::kRight);
        EXPECT_EQ(side->Controls(), std::vector<YControl*>{button});
    }

    // With both trailing flags false there are no buttons, and the two pointers stay null, so code
    // that uses them has to check first.
    auto* bare = new YSwitcher(window, "bare", nullptr, false, false);
    EXPECT_TRUE(bare->Children().empty());
    EXPECT_TRUE(bare->Layouts().empty());
    EXPECT_EQ(bare->rightButton, nullptr);
    EXPECT_EQ(bare->leftButton, nullptr);
}

TEST_F(SwitcherTest, WheelStepsOneIncrementPerNotchAtLeastOne) {
    // Every case starts at 2. A delta of 240 is two notches and reaches 4; 60 and -1 are less than
    // a notch but still move one step; -121 is cut to one notch and gives 1. Zero moves nothing,
    // and any of the three modifiers blocks the step.
    const struct {
        int32_t delta;
        uint8_t modifiers;
        int32_t after;
    } cases[] = {
        {240, 0, 4},
        {60, 0, 3},
        {120, 0, 3},
        {-121, 0, 1},
        {-240, 0, 0},
        {-1, 0, 1},
        {0, 0, 2},
        {240, InputEvent::kCtrl, 2},
        {240, InputEvent::kAlt, 2},
        {240, InputEvent::kShift, 2},
    };
    for (const auto& c : cases) {
        YSwitcher* switcher = Make(2);
        ChangeCounter changes(*switcher);
        Input(InputEvent::kWheel, 20, 15, c.modifiers, c.delta);
        EXPECT_EQ(At(switcher), c.after) << c.delta << " " << int(c.modifiers);
        // One wheel event raises one change, even when it moves two steps from 2 to 4.
        EXPECT_EQ(changes.count, c.after != 2 ? 1 : 0) << c.delta;
        // Make puts each switcher in the same place, so the old one is removed before the next
        // case injects wheel input at that point.
        delete switcher;
    }
}

TEST_F(SwitcherTest, KeysAndButtonsStepAndStopAtTheLastChoice) {
    YSwitcher* switcher = Make(3);
    ChangeCounter changes(*switcher);
    Key(VKey::kUp);
    EXPECT_EQ(At(switcher), 4);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(window->FocusControl(), switcher);  // the key stayed with the switcher
    // At the last choice neither Up nor the right button change anything or raise the event.
    Key(VKey::kUp);
    Input(InputEvent::kLeftDown, 120, 15);
    Input(InputEvent::kLeftUp, 120, 15);
    EXPECT_EQ(At(switcher), 4);
    EXPECT_EQ(changes.count, 1);
    switcher->SetFocus();  // the click focused the button
    // Down takes 4 to 3 and the left button takes 3 to 2, which adds two change events to the one
    // counted so far.
    Key(VKey::kDown);
    Input(InputEvent::kLeftDown, 100, 15);  // the left button
    Input(InputEvent::kLeftUp, 100, 15);
    EXPECT_EQ(At(switcher), 2);
    EXPECT_EQ(changes.count, 3);
    Input(InputEvent::kLeftDown, 120, 15);  // the right button
    Input(InputEvent::kLeftUp, 120, 15);
    EXPECT_EQ(At(switcher), 3);
    EXPECT_EQ(changes.count, 4);
    // Key releases of the arrows are the switcher's; Enter opens the choice menu.
    EXPECT_TRUE(Send(switcher, InputEvent::kKeyUp, VKey::kDown));
    EXPECT_TRUE(Send(switcher, InputEvent::kKeyUp, VKey::kEnter));
    EXPECT_TRUE(Send(switcher, InputEvent::kKeyDown, VKey::kEnter));
    EXPECT_EQ(popups.kind, "menu");
    // The range 0..4 gives five entries.
    EXPECT_EQ(popups.shown.size(), 5u);
}

TEST_F(SwitcherTest, LeftClickListsTheChoicesAndCursorIsLink) {
    YSwitcher* switcher = Make(1);
    EXPECT_EQ(switcher->HitTestFrame({5, 5}), 4);
    Input(InputEvent::kLeftDown, 20, 15);
    EXPECT_TRUE(popups.kind.empty());  // the press alone does nothing
    Input(InputEvent::kLeftUp, 20, 15);
    EXPECT_EQ(popups.kind, "menu");
    EXPECT_EQ(At(switcher), 1);

    // Outside the client rectangle the control base has the release (nothing opens).
    popups.kind.clear();
    InputEvent outside;
    outside.kind = InputEvent::kLeftUp;
    // The switcher is 120 wide, so 200 to the right of its origin is outside. The event goes
    // directly to OnEvent, which leaves the decision to the switcher's own position check.
    outside.x = switcher->WindowPosition().x + 200;
    outside.y = switcher->WindowPosition().y;
    switcher->OnEvent(outside);
    EXPECT_TRUE(popups.kind.empty());

    YSwitcher* empty = Make(0, false);
    // The frame test returned 4 for a switcher with a value and returns 0 here, since there are no
    // choices to list.
    EXPECT_EQ(empty->HitTestFrame({5, 5}), 0);
}

TEST_F(SwitcherTest, CtrlRightReleaseFollowsRightClickDefault) {
    // The value resets when exactly one of the setting and Ctrl is on. When both or neither are
    // on, the release opens the parameter menu instead.
    const struct {
        bool rightClickDefault;
        uint8_t modifiers;
        bool resets;
    } cases[] = {
        {false, InputEvent::kCtrl, true},
        {false, 0, false},
        {true, InputEvent::kCtrl, false},
        {true, 0, true},
    };
    for (const auto& c : cases) {
        GlobalGuiSettings().rightClickDefault = c.rightClickDefault;
        menus.opened.clear();
        YSwitcher* switcher = Make(3);
        // Enables the parameter menu, so that the cases without a reset have something to open.
        switcher->menuFlags |= YValueControl::kParameterMenu;
        ChangeCounter changes(*switcher);
        Input(InputEvent::kRightDown, 20, 15, c.modifiers);
        Input(InputEvent::kRightUp, 20, 15, c.modifiers);
        EXPECT_EQ(At(switcher), c.resets ? 1 : 3) << c.rightClickDefault << " " << int(c.modifiers);
        EXPECT_EQ(changes.count, c.resets ? 1 : 0);
        EXPECT_EQ(menus.opened.size(), c.resets ? 0u : 1u);
        delete switcher;
    }
}

TEST_F(SwitcherTest, WithoutAValueWheelAndArrowsGoToTheControlBase) {
    YSwitcher* empty = Make(0, false);
    // A second control for the focus to move to; the Down key below is expected to take the focus
    // away from the empty switcher.
    auto* next = new controltest::SolidControl(window, "next");
    next->SetPosition(10, 50);
    next->SetSize(20, 20);
    EXPECT_FALSE(Send(empty, InputEvent::kWheel, 0, 120));
    EXPECT_FALSE(Send(empty, InputEvent::kKeyDown, VKey::kEnter));
    empty->SetFocus();
    Key(VKey::kDown);
    EXPECT_NE(window->FocusControl(), empty);  // the base moved the focus on
    // Clicks inside go to the control base while the right button is shown.
    EXPECT_FALSE(Send(empty, InputEvent::kLeftDown));
    empty->rightButton->SetVisible(false);
    EXPECT_TRUE(Send(empty, InputEvent::kLeftDown));
    // With a value the same keys stay with the switcher.
    YSwitcher* full = Make(1);
    EXPECT_TRUE(Send(full, InputEvent::kWheel, 0, 120));
    EXPECT_EQ(At(full), 2);
    Key(VKey::kDown);
    EXPECT_EQ(window->FocusControl(), full);
    EXPECT_EQ(At(full), 1);
}

TEST_F(SwitcherTest, CreatorReadsTheValueAndHelpDescribesTheSwitcher) {
    YXmlNode element(YString("switcher"));
    YXmlNode* value = element.AddChild(YString("value"));
    widgettest::SetAttr(*value, "type", "int");
    widgettest::SetAttr(*value, "min", "0");
    widgettest::SetAttr(*value, "max", "6");
    auto* panel = new YPlainControl(window, "panel");
    EnsureTypeRegistry().Find(element)->Create(*panel, element, false);
    ASSERT_EQ(panel->Children().size(), 1u);
    auto* switcher = dynamic_cast<YSwitcher*>(panel->Children()[0]);
    ASSERT_NE(switcher, nullptr);
    ASSERT_NE(switcher->Value(), nullptr);
    // Both ends of 0..6 count, which makes seven items.
    EXPECT_EQ(switcher->Value()->GetItemCount(), 7);
    EXPECT_NE(switcher->rightButton, nullptr);

    YXmlNode help(YString("help"));
    switcher->GetHelp(help);
    YString text;
    EXPECT_EQ(help.GetAttributeText(text, YHashedName::FromLiteral("controlname"), YString()), YString("Switcher"));
    EXPECT_EQ(help.GetAttributeText(text, YHashedName::FromLiteral("control"), YString()),
              YString("Switcher is an alternative to a tracker or knob control, but it has a limited set of values."));
    std::vector<std::string> items;
    for (YXmlNode* child = help.FirstChild(); child != nullptr; child = child->NextSibling()) {
        EXPECT_EQ(child->Name(), YString("controlitem"));
        items.push_back(ToNative(child->Value().ToString()));
    }
    ASSERT_EQ(items.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the rest of the text open.
    EXPECT_EQ(items[0].rfind("<control>Left mouse button</control> shows a menu with list of all possible values.", 0),
              0u);
    EXPECT_EQ(items[2],
              "<control>Up</control> and <control>Down</control> arrow keys, <control>buttons</control> in the "
              "control and <control>mouse-wheel</control> increase or decrease the value.");
}
