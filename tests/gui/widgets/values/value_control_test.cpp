/*
 * Exercises a YValueControl by calling its methods directly and checking the value objects behind
 * it. Each test makes a window from the shared widget fixture, attaches a control to a numeric or
 * choice value, and keeps the raw value pointer to see what an operation did to it. Menus are not
 * shown but land in a recording service, where a test can read the entries and run the chosen
 * command itself. A ChangeCounter attached after the set-up counts change events, because whether
 * an operation notifies is as much a part of the behaviour as the value it leaves.
 */
#include "gui/widgets/values/value_control.h"

#include <gtest/gtest.h>

#include "gui/values/choice_values.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/menus/widget_menus.h"
#include "gui/window/gpu_settings.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using widgettest::ChangeCounter;
using widgettest::RecordingMenus;

namespace {

// Installs the recording menus for the length of one test. The service pointer and the right-click
// setting are global, so the destructor puts both back; otherwise the next test would reach a
// destroyed RecordingMenus or start with swapped right-click behaviour.
class ValueControlTest : public widgettest::WidgetTest {
protected:
    ValueControlTest() { SetWidgetMenuService(&menus); }
    ~ValueControlTest() override {
        SetWidgetMenuService(nullptr);
        GlobalGuiSettings().rightClickDefault = false;
    }
    RecordingMenus menus;
};

class BipolarValue : public YValueDouble {
public:
    BipolarValue() : YValueDouble(-1, 1, 0) {}
    double GetNormalisedOrigin() const override { return 0.5; }
};

// Counts its own destruction.
class CountedValue : public YValueDouble {
public:
    // Holds a reference to the caller's counter, which must therefore outlive the value.
    explicit CountedValue(int& deaths) : YValueDouble(0, 1, 0), deaths_(deaths) {}
    ~CountedValue() override { ++deaths_; }

private:
    int& deaths_;
};

}  // namespace

TEST_F(ValueControlTest, TeardownDeletesOnlyOwnedValues) {
    YControl* window = MakeWindow(200, 100);
    // The four combinations show that the two ownership flags work independently: the expected
    // deaths are 0, 1, 1 and 2.
    struct Case {
        bool ownsValue, ownsMax;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        int deaths = 0;
        auto* value = new CountedValue(deaths);
        auto* max = new CountedValue(deaths);
        delete new YValueControl(window, "v", value, c.ownsValue, max, c.ownsMax);
        EXPECT_EQ(deaths, int(c.ownsValue) + int(c.ownsMax));
        // A value the control does not own stays with the test, which first proves it is still
        // usable and then deletes it.
        if (!c.ownsValue) {
            value->SetNormalised(0.5);  // alive and usable
            EXPECT_NEAR(value->GetNormalised(), 0.5, 1e-12);
            delete value;
        }
        if (!c.ownsMax) delete max;
    }
}

TEST_F(ValueControlTest, IntervalEndsSwapUnlessKeepOrder) {
    YControl* window = MakeWindow(200, 100);
    for (bool keepOrder : {false, true}) {
        auto* lo = new YValueDouble(0, 1, 0);
        auto* hi = new YValueDouble(0, 1, 0);
        lo->SetNormalised(0.8);
        hi->SetNormalised(0.3);
        auto* control = new YValueControl(window, "range", lo, true, hi, true);
        if (keepOrder) control->valueFlags |= YValueControl::kKeepOrder;
        // The ends are set again because the flag can only be set once the control exists. This
        // way the check starts from 0.8 and 0.3 in both passes, whatever construction did to them.
        lo->SetNormalised(0.8);
        hi->SetNormalised(0.3);
        ChangeCounter counted(*control);
        // Refreshing the text is what puts reversed ends in order: 0.8 and 0.3 become 0.3 and 0.8,
        // with one change event. With kKeepOrder both ends stay put and no event is sent.
        control->UpdateValueText();
        EXPECT_EQ(counted.count, keepOrder ? 0 : 1);
        EXPECT_NEAR(lo->GetNormalised(), keepOrder ? 0.8 : 0.3, 1e-9);
        EXPECT_NEAR(hi->GetNormalised(), keepOrder ? 0.3 : 0.8, 1e-9);
        // Built from the values after the update, so the same expectation covers the swapped and
        // the unswapped caption.
        YString expected = lo->GetText();
        expected.Append(" .. ");
        expected.Append(hi->GetText());
        EXPECT_EQ(widgettest::CaptionText(*control->GetCaptionRef()), expected);
        delete control;
    }
}

// A right click either opens the menu or resets the value. With rightClickDefault off, a plain
// click opens the menu and Ctrl resets; with it on, the two change places. Ctrl with Shift does
// not count as Ctrl alone, so it opens the menu in the default setting.
TEST_F(ValueControlTest, ResetOrMenuGesture) {
    YControl* window = MakeWindow(200, 100);
    auto* value = new YValueDouble(0, 10, 2);
    auto* control = new YValueControl(window, "knob", value, true);
    control->menuFlags |= YValueControl::kParameterMenu;
    struct Case {
        bool rightClickDefault;
        uint8_t modifiers;
        bool menu;
    } cases[] = {
        {false, 0, true}, {false, InputEvent::kCtrl, false}, {false, InputEvent::kCtrl | InputEvent::kShift, true},
        {true, 0, false}, {true, InputEvent::kCtrl, true},
    };
    for (const Case& c : cases) {
        GlobalGuiSettings().rightClickDefault = c.rightClickDefault;
        // Moves the value off its default of 2, so the outcome can be read from it: 7 means only
        // the menu opened, 2 means the reset ran.
        value->SetFromText("7");
        menus.opened.clear();
        InputEvent click;
        click.kind = InputEvent::kRightUp;
        click.modifiers = c.modifiers;
        const bool result = control->ResetToDefault(&click);
        if (c.menu) {
            EXPECT_TRUE(result);
            // Has to stop the test on failure, since the next line indexes the first entry.
            ASSERT_EQ(menus.opened.size(), 1u);
            EXPECT_EQ(menus.opened[0].name, YString("Menu"));
            EXPECT_EQ(value->Get(), 7);
        } else {
            EXPECT_TRUE(result);
            EXPECT_TRUE(menus.opened.empty());
            EXPECT_EQ(value->Get(), 2);
        }
    }
    // Without a help text there is no "Help" entry; with one, command 2 opens the help window.
    GlobalGuiSettings().rightClickDefault = false;
    menus.opened.clear();
    control->ShowParameterMenu();
    ASSERT_EQ(menus.opened.back().items.size(), 1u);
    EXPECT_EQ(menus.opened.back().items[0].caption, YString("Default value"));
    control->SetHelp("Gain");
    control->ShowParameterMenu();
    ASSERT_EQ(menus.opened.back().items.size(), 2u);
    menus.opened.back().chosen(2);
    EXPECT_EQ(menus.helpShown, 1);

    // Without the parameter menu the gesture still answers true.
    control->menuFlags = 0;
    menus.opened.clear();
    InputEvent plain;
    EXPECT_TRUE(control->ResetToDefault(&plain));
    EXPECT_TRUE(menus.opened.empty());

    // At the default: false, the change event still runs.
    value->ResetToDefault();
    ChangeCounter changes(*control);
    EXPECT_FALSE(control->ResetToDefault(nullptr));
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ValueControlTest, EditingOperations) {
    YControl* window = MakeWindow(200, 100);
    auto* value = new YValueDouble(0, 10, 0);
    auto* control = new YValueControl(window, "knob", value, true);
    // The counter is never cleared in this test, so each expected count includes the events before
    // it.
    ChangeCounter changes(*control);
    control->StepValue(0, false);
    EXPECT_EQ(changes.count, 0);
    // The position is clamped to the range 0 to 1, so 1.7 gives the maximum of 10 and still one
    // change event.
    control->SetNormalisedValue(1.7, false);
    EXPECT_EQ(value->Get(), 10);
    EXPECT_EQ(changes.count, 1);
    control->Tap(false, false);  // a release without a press
    EXPECT_EQ(changes.count, 1);
    control->Tap(true, false);
    control->Tap(false, false);  // no period rule: still the change event
    EXPECT_EQ(changes.count, 2);
    // The second argument selects the maximum value of an interval. This control was built without
    // one, so the call must leave the count at 2.
    control->SetNormalisedValue(0.5, true);  // no maximum value: nothing
    EXPECT_EQ(changes.count, 2);
}

TEST_F(ValueControlTest, BipolarBar) {
    YControl* window = MakeWindow(200, 100);
    auto* value = new BipolarValue;
    auto* control = new YValueControl(window, "bar", value, true);
    control->SetSize(101, 20);
    control->Arrange();
    // The bar spans from the value to the origin, whichever is lower on the left: at 0.25 with the
    // origin at 0.5 it covers 25 to 50 pixels of the 101 wide control, over the full client
    // height.
    value->SetNormalised(0.25);
    const YPixelRect c = control->ClientRect();
    const YPixelRect bar = control->BarRect();
    EXPECT_EQ(bar.left, c.left + 25);
    EXPECT_EQ(bar.right, c.left + 50);
    EXPECT_EQ(bar.top, c.top);
    EXPECT_EQ(bar.bottom, c.bottom);
    // On the origin the bar has no width.
    value->SetNormalised(0.5);
    EXPECT_EQ(control->BarRect().left, control->BarRect().right);
}

TEST_F(ValueControlTest, SavedState) {
    YControl* window = MakeWindow(200, 100);
    auto* value = new YValueDouble(0, 10, 3);
    value->name = YTinyString("gain");
    auto* control = new YValueControl(window, "knob", value, true);
    YXmlNode state("knob");
    EXPECT_TRUE(control->SaveState(state));
    EXPECT_EQ(state.FindSubItem("Value"), nullptr);  // at the default: removed again
    value->SetFromText("4");
    control->SaveState(state);
    ASSERT_NE(state.FindSubItem("Value"), nullptr);
    // Changes the value after saving, so that reading 4 below can only come from the stored state.
    // Loading is silent: the counter stays at 0.
    value->SetFromText("9");
    ChangeCounter changes(*control);
    control->LoadState(state);
    EXPECT_EQ(value->Get(), 4);
    EXPECT_EQ(changes.count, 0);

    auto* choice = new YValueStdFont;
    auto* selector = new YValueControl(window, "font", choice, true);
    YXmlNode selected("font");
    // A choice value can also be restored from a "selected" attribute, which holds an index into
    // its list and not the text.
    widgettest::SetAttr(selected, "selected", "2");
    selector->LoadState(selected);
    EXPECT_EQ(choice->GetText(), FontNames().Text(2));
}
