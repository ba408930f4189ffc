/*
 * Drives a YValueDragControl through a headless window server and checks what reaches the value
 * behind it. Pointer input is injected in window coordinates and travels through the window to the
 * control, while keys are sent to the control directly. The control turns pixels into units,
 * divides them for short lists, and calls StepWheel on the value, where the Recorded wrapper notes
 * the result. Popups, text entry and menus go to recording services, and tap times come from the
 * server's virtual clock, so no test waits or shows anything. The fixture installs these global
 * hooks and takes them out again.
 */
#include "gui/widgets/values/value_drag_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/values/numeric_value.h"
#include "gui/values/unit_values.h"
#include "gui/window/gpu_settings.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using widgettest::ChangeCounter;
using widgettest::RecordingPopups;
using widgettest::RecordingTextEntry;

namespace {

/// A value that notes the units of every wheel step it is given.
template <typename Base>
class Recorded : public Base {
public:
    using Base::Base;
    // Notes the units before passing them on, so a step is recorded even if the value is already
    // at its limit and does not move.
    bool StepWheel(int32_t n) override {
        units.push_back(n);
        return Base::StepWheel(n);
    }
    std::vector<int32_t> units;
};
using RecordedReal = Recorded<YValueDouble>;
using RecordedList = Recorded<YValueInt32>;

// The tap clock is a plain function with no object attached, so it reaches the fixture's server
// through this pointer. The constructor sets it before installing the clock.
controltest::HeadlessServer* g_dragClock = nullptr;
int64_t DragVirtualMs() { return g_dragClock->NowMs(); }

class DragTest : public widgettest::WidgetTest {
protected:
    DragTest() {
        SetChoicePopupService(&popups);
        SetTextEntryService(&entry);
        SetWidgetMenuService(&menus);
        g_dragClock = headless;
        YValueControl::SetTapClock(&DragVirtualMs);
        window = MakeWindow(200, 200);
    }
    // Undoes the global state: the services point at members of this fixture, and a tap start left
    // over from one test would be taken for a running tap in the next.
    ~DragTest() override {
        YValueControl::SetTapClock(nullptr);
        YValueControl::TapStartTime() = 0;
        SetChoicePopupService(nullptr);
        SetTextEntryService(nullptr);
        SetWidgetMenuService(nullptr);
        GlobalGuiSettings().tabletMode = false;
    }

    /// A drag control at (20, 20) of 100 x 100 in the window.
    YValueDragControl* Make(YValue* value) {
        // The last argument gives the value to the control. Tests keep their raw pointer only to
        // look at it and must not delete it.
        auto* control = new YValueDragControl(window, "drag", value, true);
        control->SetPosition(20, 20);
        control->SetSize(100, 100);
        return control;
    }

    /// Injects an input event at window coordinates and handles it.
    void Input(int32_t kind, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0) {
        Inject(window, kind, x, y, 0, modifiers, wheel);
    }

    // Hands an event straight to the control, past the window's routing, and returns whether it
    // was handled. That allows keys without focus handling and a release whose press never reached
    // the control.
    static bool Send(YControl* control, int32_t kind, int32_t key = 0, uint8_t modifiers = 0) {
        InputEvent event;
        event.kind = kind;
        event.key = key;
        event.modifiers = modifiers;
        return YControl::SendEvent(control, event);
    }

    RecordingPopups popups;
    RecordingTextEntry entry;
    widgettest::RecordingMenus menus;
    YControl* window = nullptr;
};

}  // namespace

TEST_F(DragTest, DragStepsScaleWithPixelsModifiersAndButtons) {
    // A pixel is worth 16 units, divided by the window scale. Ctrl or the middle button quarters
    // that and kHalfCoarse halves it: ten pixels at scale 2 with Ctrl give 10 * 16 / 2 / 4 = 20.
    // Up and right are positive.
    struct Case {
        double scale;
        uint8_t modifiers;
        uint8_t dragFlags;
        bool middle;
        int32_t dx, dy;
        int32_t units;
    } cases[] = {
        {1, 0, 0, false, 0, -10, 160},                 // 16 units a pixel up
        {1, InputEvent::kCtrl, 0, false, 0, -10, 40},  // fine with Ctrl
        {2, 0, 0, false, 0, -10, 80},                  // half at scale 2
        {2, InputEvent::kCtrl, 0, false, 0, -10, 20},
        {1, 0, 0, false, 0, 10, -160},  // downwards negative
        {1, 0, YValueDragControl::kHalfCoarse, false, 0, -10, 80},
        {1, 0, YValueDragControl::kHorizontalDrag, false, 10, 0, 160},
        {1, 0, 0, true, 0, -10, 40},  // middle button: fine
    };
    for (const Case& c : cases) {
        // The start in the middle of a wide range leaves room for steps in both directions.
        auto* value = new RecordedReal(0.0, 1e6, 5e5);
        YValueDragControl* control = Make(value);
        control->dragFlags = c.dragFlags;
        headless->SetWindowScale(window->Native()->handle, c.scale);
        ChangeCounter changes(*control);
        Input(c.middle ? InputEvent::kMiddleDown : InputEvent::kLeftDown, 60, 60);
        EXPECT_TRUE(control->dragFlags & YValueDragControl::kDragging);
        // The modifiers come with the move, not with the press, so the fine factor is decided
        // while dragging.
        Input(InputEvent::kMove, 60 + c.dx, 60 + c.dy, c.modifiers);
        EXPECT_EQ(value->units, std::vector<int32_t>{c.units}) << c.scale << " " << int(c.modifiers);
        EXPECT_EQ(changes.count, 1);
        Input(c.middle ? InputEvent::kMiddleUp : InputEvent::kLeftUp, 60 + c.dx, 60 + c.dy);
        EXPECT_FALSE(control->dragFlags & YValueDragControl::kDragging);
        delete control;
    }
}

TEST_F(DragTest, ListDivisorCarriesTheResidual) {
    auto* value = new RecordedList(0, 3, 0);
    YValueDragControl* control = Make(value);
    // A list of up to 1000 entries spreads 1000 units over its entries: 0 to 3 has four, so 1000 /
    // 4 = 250 units make one step. Here a pixel counts 4 units and not 16.
    EXPECT_EQ(control->divisor, 250);
    Input(InputEvent::kLeftDown, 60, 100);
    Input(InputEvent::kMove, 60, 38);  // 62 px: 248 units, no step
    EXPECT_TRUE(value->units.empty());
    EXPECT_EQ(control->residual, 248);
    Input(InputEvent::kLeftUp, 60, 38);

    // The 248 units left from the first drag are not carried into this one. If they were, 248 +
    // 252 = 500 would make two steps instead of one with 2 left over.
    Input(InputEvent::kLeftDown, 60, 100);
    Input(InputEvent::kMove, 60, 37);  // 63 px: 252 units, one step, no coarse factor
    EXPECT_EQ(value->units, std::vector<int32_t>{1});
    EXPECT_EQ(control->residual, 2);
    EXPECT_EQ(value->Get(), 1);
    Input(InputEvent::kLeftUp, 60, 37);

    // The pointer is warped back after every move, so four moves of 16 pixels add up to 256.
    value->units.clear();
    Input(InputEvent::kLeftDown, 60, 100);
    // Each move is 16 pixels or 64 units, giving 64, 128, 192 and 256. Only the fourth passes 250,
    // which leaves 6. Without the warp, the last three moves would cover no distance.
    for (int i = 0; i < 4; ++i) Input(InputEvent::kMove, 60, 84);
    EXPECT_EQ(value->units, std::vector<int32_t>{1});
    EXPECT_EQ(control->residual, 6);
    int32_t x = 0, y = 0;
    headless->PointerPosition(x, y);
    // The server reports the pointer in screen coordinates, so the window's top is subtracted to
    // compare with the press.
    const auto frame = headless->Frame(window->Native()->handle);
    EXPECT_EQ(y - frame.top, 100);  // back at the press
    Input(InputEvent::kLeftUp, 60, 84);

    auto* many = new RecordedList(0, 1999, 0);  // more than 1000 entries: like a continuous value
    control->SetValue(many, true);
    EXPECT_EQ(control->divisor, 1);
    Input(InputEvent::kLeftDown, 60, 100);
    // With a divisor of 1 the coarse factor applies again: 10 pixels * 16 = 160 units in a single
    // step.
    Input(InputEvent::kMove, 60, 90);
    EXPECT_EQ(many->units, std::vector<int32_t>{160});
}

TEST_F(DragTest, DivisorFollowsAValueReadFromTheDefinition) {
    // Starts without a value, where the divisor is 1. Reading the definition creates an integer
    // value with five entries, and the divisor must be worked out again: 1000 / 5 = 200.
    YValueDragControl* control = Make(nullptr);
    EXPECT_EQ(control->divisor, 1);
    YXmlNode element("valuebutton");
    YXmlNode* child = element.AddChild(YString("value"));
    widgettest::SetAttr(*child, "type", "int");
    widgettest::SetAttr(*child, "min", "0");
    widgettest::SetAttr(*child, "max", "4");
    control->ReadXml(element);
    ASSERT_NE(control->Value(), nullptr);
    EXPECT_EQ(control->divisor, 200);
}

TEST_F(DragTest, WithoutWarpingTheDragFollowsThePointer) {
    // Two ways to lose the warp: the first pass turns on tablet mode, the second has the server
    // refuse to move the pointer. Both must give the same steps.
    for (int road = 0; road < 2; ++road) {
        GlobalGuiSettings().tabletMode = road == 0;
        headless->SetWarpRefused(road == 1);
        auto* value = new RecordedReal(0.0, 1e6, 5e5);
        YValueDragControl* control = Make(value);
        Input(InputEvent::kLeftDown, 60, 100);
        Input(InputEvent::kMove, 60, 90);
        // Window y 90 less the control's top of 20.
        EXPECT_EQ(control->lastPos.y, 70);  // control coordinates of the pointer
        Input(InputEvent::kMove, 60, 85);
        // The second move is measured from the last position, not from the press: 90 to 85 is 5
        // pixels or 80 units, where the distance from the press would give 240.
        EXPECT_EQ(value->units, (std::vector<int32_t>{160, 80}));
        Input(InputEvent::kLeftUp, 60, 85);
        delete control;
    }
    headless->SetWarpRefused(false);
}

TEST_F(DragTest, WheelUnits) {
    const struct {
        int32_t wheel;
        uint8_t modifiers;
        std::vector<int32_t> units;
    } cases[] = {
        {60, 0, {4}}, {-60, 0, {-4}}, {120, 0, {4}}, {-240, 0, {-8}}, {0, 0, {}}, {120, InputEvent::kCtrl, {}},
    };
    // A wheel turn of 120 is worth 4 units, and -240 gives -8. A smaller turn of 60 still counts
    // as a full 4, while zero or a turn with Ctrl never reaches the value.
    for (const auto& c : cases) {
        auto* value = new RecordedReal(0.0, 1e6, 5e5);
        YValueDragControl* control = Make(value);
        Input(InputEvent::kWheel, 60, 60, c.modifiers, c.wheel);
        EXPECT_EQ(value->units, c.units) << c.wheel;
        delete control;
    }
}

TEST_F(DragTest, Cursors) {
    YValueDragControl* control = Make(new YValueDouble(0.0, 1.0, 0.5));
    EXPECT_EQ(control->GetCursor({5, 5}), 11);
    control->dragFlags = YValueDragControl::kHorizontalDrag;
    EXPECT_EQ(control->GetCursor({5, 5}), 12);
    control->dragFlags |= YValueDragControl::kDragging;
    EXPECT_EQ(control->GetCursor({5, 5}), 13);
    // GetCursor receives only a point, so the state of Shift comes from the server. It outranks a
    // running drag, but only while kTextEntry is set; clearing that flag below brings the drag
    // cursor back.
    headless->SetModifiers(InputEvent::kShift);
    EXPECT_EQ(control->GetCursor({5, 5}), 4);  // text entry
    control->valueFlags &= ~YValueControl::kTextEntry;
    EXPECT_EQ(control->GetCursor({5, 5}), 13);
    headless->SetModifiers(0);
    // Text entry is off by now and no modifier is held, so the 4 here comes from kClickCycles
    // alone.
    control->dragFlags = YValueDragControl::kClickCycles;
    EXPECT_EQ(control->GetCursor({5, 5}), 4);
    Input(InputEvent::kMove, 60, 60);  // the window shows the control's cursor
    EXPECT_EQ(headless->Cursor(), 4);
    system->SetCursor(0);  // set past the controls: the next move shows the control's again
    Input(InputEvent::kMove, 60, 61);
    EXPECT_EQ(headless->Cursor(), 4);
    // The pointer stays on the same control, yet the next move must pick up the cursor for the
    // changed flags.
    control->dragFlags = 0;
    Input(InputEvent::kMove, 61, 60);
    EXPECT_EQ(headless->Cursor(), 11);
}

TEST_F(DragTest, EscapeRestoresThePressValueAndKeepsDragging) {
    auto* value = new YValueDouble(0.0, 100.0, 50.0);
    YValueDragControl* control = Make(value);
    Input(InputEvent::kLeftDown, 60, 60);
    Input(InputEvent::kMove, 60, 50);
    EXPECT_GT(value->Get(), 50.0);
    // Attached after the move, so the one event counted is the restore made by Escape.
    ChangeCounter changes(*control);
    EXPECT_TRUE(Send(control, InputEvent::kKeyDown, 27));
    EXPECT_DOUBLE_EQ(value->Get(), 50.0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(control->dragFlags & YValueDragControl::kDragging);
    EXPECT_TRUE(Send(control, InputEvent::kKeyUp, 27));
    // The pointer was warped back to 60, so this is 5 pixels up and raises the value above 50
    // again.
    Input(InputEvent::kMove, 60, 55);  // the drag goes on from the restored value
    EXPECT_GT(value->Get(), 50.0);
    Input(InputEvent::kLeftUp, 60, 55);

    window->closeOnEscape = false;
    EXPECT_FALSE(Send(control, InputEvent::kKeyDown, 8));  // no drag: passed on
    EXPECT_FALSE(Send(control, InputEvent::kKeyUp, 27));
}

TEST_F(DragTest, EscapeAfterAMiddleDragRestoresWhereThatDragBegan) {
    auto* value = new YValueDouble(0.0, 100.0, 50.0);
    YValueDragControl* control = Make(value);
    // The left press remembers 50 as its restore value. The middle press has to remember its own,
    // or Escape would jump back past the result of this finished drag.
    Input(InputEvent::kLeftDown, 60, 60);  // an earlier left drag moves the value away from 50
    Input(InputEvent::kMove, 60, 50);
    Input(InputEvent::kLeftUp, 60, 50);
    const double beforeMiddle = value->Get();
    ASSERT_GT(beforeMiddle, 50.0);
    Input(InputEvent::kMiddleDown, 60, 60);
    Input(InputEvent::kMove, 60, 40);
    // Makes sure the middle drag moved the value; otherwise the restore check would pass without
    // Escape doing anything.
    ASSERT_NE(value->Get(), beforeMiddle);
    EXPECT_TRUE(Send(control, InputEvent::kKeyDown, 27));
    EXPECT_DOUBLE_EQ(value->Get(), beforeMiddle);  // not the left press's 50
    Input(InputEvent::kMiddleUp, 60, 40);
}

TEST_F(DragTest, Keys) {
    auto* value = new YValueInt32(0, 100, 50);  // an increment of 1
    YValueDragControl* control = Make(value);
    const struct {
        int32_t key;
        uint8_t modifiers;
        int32_t expected;
    } cases[] = {
        {38, 0, 52}, {39, InputEvent::kCtrl, 53}, {40, 0, 51}, {37, InputEvent::kCtrl, 50}, {35, 0, 100}, {36, 0, 0},
    };
    // The cases build on each other, as they share one value: 50 goes up 2 to 52, up 1 with Ctrl
    // to 53, down 2 to 51 and down 1 with Ctrl to 50. Keys 35 and 36 then jump to the ends of the
    // range. Changing the order changes the expected numbers.
    for (const auto& c : cases) {
        EXPECT_TRUE(Send(control, InputEvent::kKeyDown, c.key, c.modifiers));
        EXPECT_EQ(value->Get(), c.expected) << c.key;
        EXPECT_TRUE(Send(control, InputEvent::kKeyUp, c.key));
    }
}

TEST_F(DragTest, HelpLines) {
    YValueDragControl* control = Make(new YValueDouble(0.0, 1.0, 0.5));
    EXPECT_TRUE(control->HasOwnHelp());
    // The pass with text entry must come first, because the second clears the flag and nothing
    // sets it again.
    for (bool textEntry : {true, false}) {
        if (!textEntry) control->valueFlags &= ~YValueControl::kTextEntry;
        YXmlNode help("help");
        control->GetHelp(help);
        std::vector<YString> lines;
        for (YXmlNode* line = help.FirstChild(); line != nullptr; line = line->NextSibling()) {
            EXPECT_EQ(line->Name(), YString("controlitem"));
            lines.push_back(line->Value().ToString());
        }
        ASSERT_EQ(lines.size(), textEntry ? 7u : 6u);
        EXPECT_EQ(lines[0], YString("<control>Click and drag using the left mouse button</control> to change the value."));
        // Find returns 0 when the line begins with the text. Without text entry the Shift line is
        // missing, so index 5 holds the Alt line, which is last in both passes.
        EXPECT_EQ(lines[5].Find(YString("<control>Shift + left mouse button</control>"), 0) == 0, textEntry);
        EXPECT_EQ(lines.back().Find(YString("<control>Alt + press then release</control>"), 0), 0);
    }
}

TEST_F(DragTest, ShiftClickOpensTheChoicePopupOrTextEntry) {
    auto* list = new YValueInt32(0, 4, 0);  // five entries: divisor 200
    YValueDragControl* control = Make(list);
    Input(InputEvent::kLeftDown, 60, 60, InputEvent::kShift);
    EXPECT_FALSE(control->dragFlags & YValueDragControl::kDragging);
    EXPECT_TRUE(popups.kind.empty());  // opens on release
    Input(InputEvent::kLeftUp, 60, 60, InputEvent::kShift);
    EXPECT_EQ(popups.kind, "menu");
    EXPECT_TRUE(entry.titles.empty());

    // The same gesture on a continuous value has no list to offer and asks for text instead.
    control->SetValue(new YValueDouble(0.0, 1.0, 0.5), true);
    Input(InputEvent::kLeftDown, 60, 60, InputEvent::kShift);
    Input(InputEvent::kLeftUp, 60, 60, InputEvent::kShift);
    ASSERT_EQ(entry.titles.size(), 1u);
    EXPECT_EQ(entry.titles[0], YString("Enter new value"));

    Input(InputEvent::kLeftDoubleClick, 60, 60);  // a double click opens it too
    EXPECT_EQ(entry.titles.size(), 2u);
}

TEST_F(DragTest, ClicksThatCycleAndReleasesFromElsewhere) {
    auto* list = new YValueInt32(0, 3, 1);
    YValueDragControl* control = Make(list);
    control->dragFlags = YValueDragControl::kClickCycles;
    Input(InputEvent::kLeftDown, 60, 60);
    Input(InputEvent::kLeftUp, 60, 60);
    // A press and release without movement steps the list forward from 1 to 2.
    EXPECT_EQ(list->Get(), 2);
    // The release is reported as handled, but with no press of its own it must not step the list.
    EXPECT_TRUE(Send(control, InputEvent::kLeftUp));  // the press began on another control
    EXPECT_EQ(list->Get(), 2);
    // Ctrl with the right button steps back from 2 to 1. Adding Shift below makes it a different
    // gesture, which leaves the list alone.
    EXPECT_TRUE(Send(control, InputEvent::kRightDown, 0, InputEvent::kCtrl));
    EXPECT_EQ(list->Get(), 1);
    Send(control, InputEvent::kRightDown, 0, InputEvent::kCtrl | InputEvent::kShift);  // to the base
    EXPECT_EQ(list->Get(), 1);
}

TEST_F(DragTest, AltTapsAPeriodOnTheVirtualClock) {
    auto* time = new YValueTimeMs();
    YValueDragControl* control = Make(time);
    // The clock has to leave 0 before the press, or the start time stored for the tap would read
    // as no tap at all.
    headless->AdvanceClock(1000);  // 0 means that no tap runs
    Input(InputEvent::kLeftDown, 60, 60, InputEvent::kAlt);
    EXPECT_FALSE(control->dragFlags & YValueDragControl::kDragging);
    headless->AdvanceClock(250);
    Input(InputEvent::kLeftUp, 60, 60, InputEvent::kAlt);
    // The time between press and release becomes the period: 250 ms on the virtual clock reads as
    // 0.25.
    EXPECT_DOUBLE_EQ(time->Get(), 0.25);
}

TEST_F(DragTest, RightReleaseOpensTheValueMenuOrResets) {
    auto* value = new YValueDouble(0.0, 10.0, 2.0);
    YValueDragControl* control = Make(value);
    control->menuFlags |= YValueControl::kParameterMenu;
    // Away from the default of 2, so opening the menu (still 7) can be told from a reset (2).
    value->SetFromText(YString("7"));
    Input(InputEvent::kRightDown, 60, 60);
    Input(InputEvent::kRightUp, 60, 60);
    ASSERT_EQ(menus.opened.size(), 1u);
    EXPECT_EQ(menus.opened[0].name, YString("Menu"));
    EXPECT_EQ(menus.opened[0].items[0].caption, YString("Default value"));
    EXPECT_DOUBLE_EQ(value->Get(), 7.0);
    Input(InputEvent::kRightDown, 60, 60, InputEvent::kCtrl);
    Input(InputEvent::kRightUp, 60, 60, InputEvent::kCtrl);  // Ctrl alone resets
    EXPECT_DOUBLE_EQ(value->Get(), 2.0);
    // The count from the first click is unchanged, so the reset did not open a menu as well.
    EXPECT_EQ(menus.opened.size(), 1u);

    control->ShowValueMenu();  // the names the composite widgets call
    EXPECT_EQ(menus.opened.size(), 2u);
    control->SetValue(new YValueInt32(0, 7, 0), true);
    control->ShowChoiceMenu();
    EXPECT_EQ(popups.kind, "menu");
    // One popup entry for each number from 0 to 7.
    EXPECT_EQ(popups.shown.size(), 8u);
}
