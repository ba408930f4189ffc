// The trackers in a headless window: presses, drags, the wheel and keys injected through the
// window; values, change events, pointer warps and cursors checked. The style answers the
// geometry with fixed rectangles.

#include "gui/widgets/values/tracker.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "gui/definitions/control_creators.h"
#include "gui/values/numeric_value.h"
#include "gui/values/unit_values.h"
#include "gui/window/gpu_settings.h"
#include "tests/gui/definitions/definition_fixture.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using veltrane::platform::display::ServerEvent;
using widgettest::ChangeCounter;

namespace {

// The tap clock is a plain function pointer and cannot capture the fixture, so the server it reads
// is reached through this global. It must be set before the clock is first called.
controltest::HeadlessServer* g_trackerClock = nullptr;
int64_t TrackerVirtualMs() { return g_trackerClock->NowMs(); }

constexpr int32_t kLeft = 20;  // where the trackers stand in the window
constexpr int32_t kTop = 20;

// Replaces the process-wide text entry, menu and tap clock services with recording or virtual ones
// for the length of a test. Whatever is installed globally in the constructor has to be undone in
// the destructor, or the next test would call into a destroyed fixture.
class TrackerTest : public widgettest::WidgetTest {
protected:
    TrackerTest() {
        SetTextEntryService(&entry);
        SetWidgetMenuService(&menus);
        // The server pointer is set before the clock that dereferences it is installed.
        g_trackerClock = headless;
        YValueControl::SetTapClock(&TrackerVirtualMs);
        window = MakeWindow(300, 200);
        window->SetStyle(&style);
        // Some tests send Escape through the window, which must stay open for the checks that
        // follow.
        window->closeOnEscape = false;
    }
    ~TrackerTest() override {
        // Members of this class are destroyed before those of the base class, so without this
        // reset the windows held by the base would outlive the style they point to.
        root.reset();  // the windows go before the style they use
        YValueControl::SetTapClock(nullptr);
        // The tap start is shared by all value controls, so a tap left unfinished in one test
        // would otherwise be seen by the next.
        YValueControl::TapStartTime() = 0;
        SetTextEntryService(nullptr);
        SetWidgetMenuService(nullptr);
        GlobalGuiSettings().tabletMode = false;
    }

    /// A tracker of 200 x 40 at (kLeft, kTop) owning its values.
    YTracker* Make(YValue* value, YValue* maxValue = nullptr) {
        // Without a maximum value this is a plain tracker; with one it is an interval tracker. The
        // width of 200 sets the arithmetic of the position tests: a press at x gives x / 200, so
        // 50 gives 0.25 and 150 gives 0.75.
        auto* tracker = new YTracker(window, "tracker", value, true, maxValue, true);
        tracker->SetPosition(kLeft, kTop);
        tracker->SetSize(200, 40);
        return tracker;
    }

    /// Injects input at control coordinates (x, y) of a control at (kLeft, kTop).
    void Input(int32_t kind, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0, int32_t pointer = 0) {
        // The event carries window coordinates, so the control's corner is added. Points outside
        // the control, such as x = -30, are allowed and serve to test clamping during a drag.
        // Pointer 0 is the mouse; the touch test passes 1.
        ServerEvent e;
        e.kind = kind;
        e.x = kLeft + x;
        e.y = kTop + y;
        e.modifiers = modifiers;
        e.wheel = wheel;
        e.pointer = pointer;
        InjectInput(window, e);
    }
    /// A key through the window to the focused control.
    void Key(int32_t kind, int32_t key, uint8_t modifiers = 0) { Inject(window, kind, 0, 0, key, modifiers); }

    // Goes straight to the control, past the window and its focus handling, and returns whether
    // the control took the event.
    static bool Send(YControl* control, int32_t kind, int32_t key = 0) {
        InputEvent event;
        event.kind = kind;
        event.key = key;
        return YControl::SendEvent(control, event);
    }
    /// The pointer in control coordinates.
    YPixelPoint Pointer() {
        // The server reports the pointer on the screen, so the window's frame and then the
        // control's corner are subtracted. The result can be compared directly with the tracker's
        // anchor.
        int32_t x = 0, y = 0;
        headless->PointerPosition(x, y);
        // The frame is asked for on each call, so the result holds wherever the window stands.
        const auto frame = headless->Frame(window->Native()->handle);
        return {x - frame.left - kLeft, y - frame.top - kTop};
    }

    widgettest::GeometryStyle style;
    widgettest::RecordingTextEntry entry;
    widgettest::RecordingMenus menus;
    YControl* window = nullptr;
};

// A double from 0 to 1000: its increment is 0.25, and every step unit adds one.
YValueDouble* Thousand(double value = 500) { return new YValueDouble(0.0, 1000.0, value); }

}  // namespace

TEST_F(TrackerTest, ConstructionAndTheCreatorsByTypeName) {
    YTracker* tracker = Make(Thousand());
    EXPECT_EQ(tracker->ContentType(), 11);
    EXPECT_TRUE(tracker->hoverHighlight);
    EXPECT_EQ(tracker->layoutRatioY, 0);
    EXPECT_EQ(tracker->captionAlphaMetric, 45);
    EXPECT_EQ(tracker->captionTintMetric, 49);
    EXPECT_EQ(tracker->GetPlasticAxes(), 1);
    EXPECT_EQ(tracker->dragState, 0);
    EXPECT_FALSE(tracker->IsInterval());

    YXmlNode element;
    definitiontest::Parse(element, R"(<panel><vertical>
        <tracker><value type="double" min="0" max="10" value="2"/><maxvalue type="double" min="0" max="10" value="8"/></tracker>
        <vtracker><value type="int" min="0" max="4"/></vtracker></vertical></panel>)");
    window->ReadXml(element);
    // Controls come in the order of the definition: the tracker first, the vertical tracker
    // second.
    const std::vector<YControl*> built = window->Layouts().back()->Controls();
    ASSERT_EQ(built.size(), 2u);
    auto* interval = dynamic_cast<YTracker*>(built[0]);
    ASSERT_NE(interval, nullptr);
    EXPECT_TRUE(interval->IsInterval());
    // 8 on a range of 0 to 10 is 0.8, so the maximum was read from its own element and not from
    // the value's 2.
    EXPECT_DOUBLE_EQ(interval->MaxValue()->GetNormalised(), 0.8);
    EXPECT_EQ(interval->ContentType(), 11);

    auto* vertical = dynamic_cast<YVerticalTracker*>(built[1]);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->ContentType(), 12);
    EXPECT_TRUE(vertical->hoverHighlight);
    EXPECT_EQ(vertical->layoutRatioX, 0);
    EXPECT_EQ(vertical->minClientSizeY, 80);
    EXPECT_EQ(vertical->GetPlasticAxes(), 1);
    EXPECT_EQ(vertical->dragFlags, 0);
    EXPECT_EQ(vertical->residual, 0);
    ASSERT_NE(vertical->Value(), nullptr);
    EXPECT_EQ(vertical->divisor, 200);  // five entries, from the value read
    // ReadXml built both types from these names, yet neither name has an entry in this lookup.
    EXPECT_EQ(ControlClassName(YString("tracker")), nullptr);
    EXPECT_EQ(ControlClassName(YString("vtracker")), nullptr);
}

TEST_F(TrackerTest, WheelSteps) {
    // A notch is a delta of 120 and is worth 4 units, so 240 makes 8 units and adds 2. However
    // many units an event brings, it counts as one change. Ctrl and Shift turn the wheel off for
    // the tracker.
    const struct {
        int32_t wheel;
        uint8_t modifiers;
        double expected;
        int changes;
    } cases[] = {
        {120, 0, 501, 1},  // a notch: 4 units of 0.25
        {30, 0, 501, 1},   // a fine wheel's small delta: still 4
        {240, 0, 502, 1},
        {-121, 0, 499, 1},  // truncated to one notch
        {0, 0, 500, 0},     // taken without effect
        {120, InputEvent::kCtrl, 500, 0},
        {120, InputEvent::kShift, 500, 0},
    };
    for (const auto& c : cases) {
        // Each row gets a fresh tracker, so the expected values all start from 500 and do not add
        // up.
        YTracker* tracker = Make(Thousand(), Thousand(900));
        ChangeCounter changes(*tracker);
        Input(InputEvent::kWheel, 10, 10, c.modifiers, c.wheel);
        EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised() * 1000, c.expected) << c.wheel;
        EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 0.9);  // never the maximum
        EXPECT_EQ(changes.count, c.changes) << c.wheel;
        // The old tracker must go before the next one is made at the same place, or two controls
        // would compete for the injected input.
        delete tracker;
    }
    YTracker* tracker = Make(Thousand());
    InputEvent zero;
    zero.kind = InputEvent::kWheel;
    // Sent directly to see the return value: a wheel event without movement is still taken, which
    // the unchanged value in the table cannot show.
    EXPECT_TRUE(YControl::SendEvent(tracker, zero));
}

TEST_F(TrackerTest, FineDragStepsByPhysicalPixelsAndHoldsThePointer) {
    // A pixel is worth fewer units on a scaled window. At scale 2 it is worth 2, while the tests
    // that leave the scale alone get 4 for the same pixel.
    headless->SetWindowScale(window->Native()->handle, 2.0);
    for (const int32_t button : {InputEvent::kLeftDown, InputEvent::kMiddleDown}) {
        YTracker* tracker = Make(Thousand());
        // A fine drag starts either with Ctrl and the left button or with the middle button alone,
        // and both must behave the same from here on.
        const uint8_t ctrl = button == InputEvent::kLeftDown ? InputEvent::kCtrl : 0;
        Input(button, 50, 20, ctrl);
        EXPECT_EQ(tracker->dragState, YTracker::kFineDrag);
        EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.5);  // a fine press does not jump
        EXPECT_EQ(tracker->HitTestFrame({50, 20}), 13);
        ChangeCounter changes(*tracker);
        Input(InputEvent::kMove, 50, 17, ctrl);  // 3 pixels up at scale 2: round(6.0) units
        // 6 units of 0.25 are 1.5, added to the 500 that the press left alone.
        EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised() * 1000, 501.5);
        EXPECT_EQ(Pointer(), (YPixelPoint{50, 20}));  // warped back to the anchor
        EXPECT_EQ(tracker->anchor, (YPixelPoint{50, 20}));
        // The distance is taken from the anchor at 20, where the pointer was put back, and not
        // from the last position at 17. That makes it one pixel up and 0.5 more.
        Input(InputEvent::kMove, 50, 19, ctrl);  // 1 pixel: 2 units
        EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised() * 1000, 502.0);
        EXPECT_EQ(changes.count, 2);
        Input(InputEvent::kMove, 49, 20, ctrl);  // sideways: no step, the pointer still goes back
        EXPECT_EQ(changes.count, 2);
        EXPECT_EQ(Pointer(), (YPixelPoint{50, 20}));
        // Relies on the numbering of the event kinds: for the left and the middle button alike,
        // the release is the press plus 3.
        Input(button + 3, 50, 20);  // the matching release
        EXPECT_EQ(tracker->dragState, 0);
        delete tracker;
    }
}

TEST_F(TrackerTest, TouchTabletModeAndARefusedWarpLetTheAnchorFollow) {
    enum Road { kTouch, kTablet, kRefused };
    for (const Road road : {kTouch, kTablet, kRefused}) {
        // Both settings are written on every pass, so the road tried before leaves nothing behind.
        GlobalGuiSettings().tabletMode = road == kTablet;
        headless->SetWarpRefused(road == kRefused);
        const int32_t finger = road == kTouch ? 1 : 0;
        YTracker* tracker = Make(Thousand());
        Input(InputEvent::kMiddleDown, 50, 30, 0, 0, finger);
        Input(InputEvent::kMove, 50, 28, 0, 0, finger);
        // The pointer cannot be held here, so the anchor moves to it instead. If it stayed at 30,
        // the next move to 27 would count three pixels again instead of one, and the value would
        // end at 505 instead of 503.
        EXPECT_EQ(tracker->anchor, (YPixelPoint{50, 28})) << road;
        EXPECT_EQ(Pointer(), (YPixelPoint{50, 28})) << road;  // never warped
        Input(InputEvent::kMove, 50, 27, 0, 0, finger);
        EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised() * 1000, 503.0) << road;  // 8 then 4 units
        Input(InputEvent::kMiddleUp, 50, 27, 0, 0, finger);
        delete tracker;
    }
    // Turned off again so that later warps in this window work.
    headless->SetWarpRefused(false);
}

TEST_F(TrackerTest, PositionDragFollowsThePointer) {
    YTracker* tracker = Make(Thousand());
    ChangeCounter changes(*tracker);
    // The press itself sets the value to 50 / 200 and counts as the first of the three changes;
    // the two moves are the others.
    Input(InputEvent::kLeftDown, 50, 35);  // outside the text: jumps at once
    EXPECT_EQ(tracker->dragState, YTracker::kPositionDrag);
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.25);
    EXPECT_EQ(tracker->HitTestFrame({150, 35}), 0);
    Input(InputEvent::kMove, 150, 35);
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.75);
    // The drag goes on outside the control. -30 / 200 would be negative, so the value stops at 0.
    Input(InputEvent::kMove, -30, 35);  // clamped
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.0);
    EXPECT_EQ(changes.count, 3);
    Input(InputEvent::kLeftUp, -30, 35);
    EXPECT_EQ(tracker->dragState, 0);
    EXPECT_TRUE(entry.titles.empty());
    Input(InputEvent::kMove, 150, 35);  // no drag: nothing
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.0);
}

TEST_F(TrackerTest, IntervalRightDragAndAltKeysMoveTheMaximum) {
    YTracker* tracker = Make(Thousand(0), Thousand(500));
    // On an interval tracker the right button drags the maximum, in the same way as the left
    // button drags the value. That is why no menu may have opened by the time it is released.
    Input(InputEvent::kRightDown, 150, 35);
    EXPECT_EQ(tracker->dragState, YTracker::kPositionDrag);
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 0.75);
    Input(InputEvent::kMove, 180, 35);
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 0.9);
    Input(InputEvent::kRightUp, 180, 35);
    EXPECT_EQ(tracker->dragState, 0);
    EXPECT_TRUE(menus.opened.empty());
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.0);

    // The keys below go to the focused control.
    tracker->SetFocus();
    Key(InputEvent::kKeyDown, VKey::kHome, InputEvent::kAlt);
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 0.0);
    Key(InputEvent::kKeyDown, VKey::kEnd, InputEvent::kAlt);
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 1.0);
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.0);
    Key(InputEvent::kKeyDown, VKey::kEnd);  // without Alt: the value
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 1.0);
    Key(InputEvent::kKeyDown, VKey::kHome);
    // The value went to its top and back without taking the maximum along, so each end moves on
    // its own.
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.0);
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 1.0);
    // Ctrl reduces an arrow key to a single unit: 1000 - 0.25 = 999.75.
    Key(InputEvent::kKeyDown, VKey::kLeft, InputEvent::kAlt | InputEvent::kCtrl);  // 1 unit of the maximum
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised() * 1000, 999.75);
}

TEST_F(TrackerTest, ArrowKeysStepAndNavigationKeyUpsAreTaken) {
    YTracker* tracker = Make(Thousand());
    tracker->SetFocus();
    // The rows build on each other. A plain arrow is 10 units, or 2.5, and Ctrl makes it one unit,
    // or 0.25: 500, 502.5, 502.75, 500.25 and back to 500. Up and Right add, Down and Left
    // subtract.
    const struct {
        int32_t key;
        uint8_t modifiers;
        double expected;
    } cases[] = {{VKey::kUp, 0, 502.5},
                 {VKey::kRight, InputEvent::kCtrl, 502.75},
                 {VKey::kDown, 0, 500.25},
                 {VKey::kLeft, InputEvent::kCtrl, 500.0}};
    for (const auto& c : cases) {
        Key(InputEvent::kKeyDown, c.key, c.modifiers);
        EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised() * 1000, c.expected) << c.key;
        Key(InputEvent::kKeyUp, c.key);
    }
    EXPECT_EQ(window->FocusControl(), tracker);  // the arrows never moved the focus
    // The tracker also takes the releases of the keys it handles, so they do not travel on to
    // another handler. A key it has no use for is refused, as the last check shows.
    for (int32_t key : {VKey::kEnd, VKey::kHome, VKey::kLeft, VKey::kUp, VKey::kRight, VKey::kDown}) {
        EXPECT_TRUE(Send(tracker, InputEvent::kKeyUp, key)) << key;
    }
    EXPECT_FALSE(Send(tracker, InputEvent::kKeyDown, VKey::kA));
}

TEST_F(TrackerTest, EscapeWithoutADragIsPassedOn) {
    YTracker* tracker = Make(Thousand());
    ChangeCounter changes(*tracker);
    // Without a drag there is nothing to restore, so the tracker refuses the key and leaves it to
    // whoever handles it next.
    EXPECT_FALSE(Send(tracker, InputEvent::kKeyDown, VKey::kEscape));
    EXPECT_FALSE(Send(tracker, InputEvent::kKeyDown, VKey::kBackspace));
    EXPECT_FALSE(Send(tracker, InputEvent::kKeyUp, VKey::kEscape));
    EXPECT_EQ(changes.count, 0);

    Input(InputEvent::kLeftDown, 50, 35);  // a position drag takes Esc but not its key-up
    EXPECT_TRUE(Send(tracker, InputEvent::kKeyDown, VKey::kEscape));
    EXPECT_FALSE(Send(tracker, InputEvent::kKeyUp, VKey::kEscape));
    Input(InputEvent::kLeftUp, 50, 35);
    Input(InputEvent::kMiddleDown, 50, 35);  // a fine drag takes both
    EXPECT_TRUE(Send(tracker, InputEvent::kKeyDown, VKey::kBackspace));
    EXPECT_TRUE(Send(tracker, InputEvent::kKeyUp, VKey::kBackspace));
}

// Escape restores the position saved when the running drag began, on the value it came from,
// whichever button started it.
TEST_F(TrackerTest, EscapeRestoresWhereTheRunningDragBegan) {
    YTracker* tracker = Make(Thousand(200), Thousand(800));
    tracker->SetFocus();
    Input(InputEvent::kLeftDown, 60, 35);  // a left drag first: saves 0.2 of the value
    Input(InputEvent::kLeftUp, 60, 35);
    // 60 / 200 = 0.3. The drag is over, but its saved 0.2 must not come back when a later drag is
    // cancelled.
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.3);

    // The right button drags the maximum; Esc puts the maximum back, the value stays.
    Input(InputEvent::kRightDown, 180, 35);
    Input(InputEvent::kMove, 190, 35);
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 0.95);
    // Created after the drag has moved, so the single change it counts is the restoring itself.
    ChangeCounter changes(*tracker);
    Key(InputEvent::kKeyDown, VKey::kEscape);
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 0.8);
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.3);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(tracker->dragState, YTracker::kPositionDrag);  // the drag goes on
    Input(InputEvent::kRightUp, 190, 35);

    // A middle-button fine drag saves its own start; with Alt it drags the maximum.
    for (const uint8_t alt : {uint8_t{0}, InputEvent::kAlt}) {
        // The loop runs once for each end of the interval, and the start is read before the press
        // so that it can be compared after the key.
        YValue* dragged = alt ? tracker->MaxValue() : tracker->Value();
        const double start = dragged->GetNormalised();
        Input(InputEvent::kMiddleDown, 100, 20, alt);
        Input(InputEvent::kMove, 100, 10, alt);
        // Makes sure the drag really moved the value; otherwise the restore check below would pass
        // without anything having been restored.
        EXPECT_NE(dragged->GetNormalised(), start);
        // Backspace cancels a drag just as Escape does.
        Key(InputEvent::kKeyDown, VKey::kBackspace, alt);
        EXPECT_DOUBLE_EQ(dragged->GetNormalised(), start) << int(alt);
        Input(InputEvent::kMiddleUp, 100, 20);
    }
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.3);
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 0.8);

    // A left position drag restores the value.
    Input(InputEvent::kLeftDown, 20, 35);
    Input(InputEvent::kMove, 10, 35);
    Key(InputEvent::kKeyDown, VKey::kEscape);
    // The press at 20 had already jumped to 0.1. The restored 0.3 shows that the start is saved
    // before that jump.
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.3);
    Input(InputEvent::kLeftUp, 10, 35);
}

TEST_F(TrackerTest, ALostCaptureEndsTheDrag) {
    YTracker* tracker = Make(Thousand());
    Input(InputEvent::kMiddleDown, 50, 20);
    // The drag ends here without any button release, and the later move must be treated as plain
    // hovering.
    Input(InputEvent::kLeave, 0, 0);
    EXPECT_EQ(tracker->dragState, 0);
    Input(InputEvent::kMove, 50, 10);  // hovering afterwards changes nothing
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.5);
    EXPECT_FALSE(Send(tracker, InputEvent::kKeyDown, VKey::kEscape));
}

TEST_F(TrackerTest, RightPressOnAPlainTrackerResetsOrOpensTheMenu) {
    YTracker* tracker = Make(Thousand(500));
    tracker->menuFlags |= YValueControl::kParameterMenu;
    // Moves the value away from the 500 it was built with, so that a reset can be told from no
    // change.
    tracker->Value()->SetNormalised(0.9);
    Input(InputEvent::kRightDown, 50, 35);
    EXPECT_EQ(tracker->dragState, 0);
    // Stops the test when no menu was opened, since the next line reads the first entry.
    ASSERT_EQ(menus.opened.size(), 1u);
    EXPECT_EQ(menus.opened[0].name, YString("Menu"));
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.9);
    Input(InputEvent::kRightUp, 50, 35);
    Input(InputEvent::kMove, 150, 35);
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.9);  // no drag started

    Input(InputEvent::kRightDown, 50, 35, InputEvent::kCtrl);  // Ctrl: the default
    // The default is the value given at construction, 500 of 1000. The menu count stays at one
    // because Ctrl resets instead of opening it.
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.5);
    EXPECT_EQ(menus.opened.size(), 1u);
    Input(InputEvent::kRightUp, 50, 35, InputEvent::kCtrl);
}

TEST_F(TrackerTest, TextEntryByShiftTheTextOrADoubleClick) {
    YTracker* tracker = Make(Thousand(), Thousand(800));
    // The press neither starts a drag nor jumps to 30 / 200, so the value is still 0.5 when the
    // entry opens.
    Input(InputEvent::kLeftDown, 30, 35, InputEvent::kShift);  // waits for the release
    EXPECT_EQ(tracker->dragState, 0);
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.5);
    Input(InputEvent::kLeftUp, 30, 35, InputEvent::kShift);
    Input(InputEvent::kLeftDown, 100, 20);  // inside the text
    Input(InputEvent::kLeftUp, 100, 20);
    // A double-click opens the entry at once and needs no release, even outside the text.
    Input(InputEvent::kLeftDoubleClick, 30, 35);
    Input(InputEvent::kRightDown, 30, 35, InputEvent::kShift);
    EXPECT_DOUBLE_EQ(tracker->MaxValue()->GetNormalised(), 0.8);
    Input(InputEvent::kRightUp, 30, 35, InputEvent::kShift);
    Input(InputEvent::kRightDoubleClick, 30, 35);
    // The titles follow the order of the gestures: Shift with the left button, the text, the left
    // double-click, then Shift and double-click with the right button. The right button asks for
    // the maximum.
    const std::vector<YString> expected = {YString("Enter new value"), YString("Enter new value"),
                                           YString("Enter new value"), YString("Enter new maximum value"),
                                           YString("Enter new maximum value")};
    EXPECT_EQ(entry.titles, expected);

    // With text editing off, Shift and the text are ordinary places to press.
    tracker->valueFlags &= ~YValueControl::kTextEntry;
    Input(InputEvent::kLeftDown, 30, 35, InputEvent::kShift);
    EXPECT_EQ(tracker->dragState, YTracker::kPositionDrag);
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.15);
    Input(InputEvent::kLeftUp, 30, 35, InputEvent::kShift);
    // With text entry off a double-click is an ordinary press, so it starts a drag and jumps to
    // 100 / 200.
    Input(InputEvent::kLeftDoubleClick, 100, 20);
    EXPECT_EQ(tracker->dragState, YTracker::kPositionDrag);
    EXPECT_DOUBLE_EQ(tracker->Value()->GetNormalised(), 0.5);
    EXPECT_EQ(entry.titles.size(), expected.size());
}

TEST_F(TrackerTest, AltTapsTheValueOrTheMaximum) {
    auto* time = new YValueTimeMs();
    auto* maxTime = new YValueTimeMs();
    YTracker* tracker = Make(time, maxTime);
    // Time moves only when the test advances it, so the measured holds are exact: 250 ms between
    // press and release become 0.25, and 400 ms become 0.4.
    headless->AdvanceClock(1000);
    Input(InputEvent::kLeftDown, 50, 35, InputEvent::kAlt);
    EXPECT_EQ(tracker->dragState, 0);
    headless->AdvanceClock(250);
    Input(InputEvent::kLeftUp, 50, 35, InputEvent::kAlt);
    EXPECT_DOUBLE_EQ(time->Get(), 0.25);
    // The right button taps the maximum, and the value measured before must stay as it was.
    Input(InputEvent::kRightDown, 50, 35, InputEvent::kAlt);
    headless->AdvanceClock(400);
    Input(InputEvent::kRightUp, 50, 35, InputEvent::kAlt);
    EXPECT_DOUBLE_EQ(maxTime->Get(), 0.4);
    EXPECT_DOUBLE_EQ(time->Get(), 0.25);
}

TEST_F(TrackerTest, Cursors) {
    YTracker* tracker = Make(Thousand());
    EXPECT_EQ(tracker->HitTestFrame({100, 20}), 4);  // the value text
    EXPECT_EQ(tracker->HitTestFrame({10, 35}), 0);
    // HitTestFrame receives just a point, so the tracker learns about Shift from the server's
    // modifier state.
    headless->SetModifiers(InputEvent::kShift);
    EXPECT_EQ(tracker->HitTestFrame({10, 35}), 4);
    // Once text entry is off, neither Shift nor the text area may show the text cursor.
    tracker->valueFlags &= ~YValueControl::kTextEntry;
    EXPECT_EQ(tracker->HitTestFrame({10, 35}), 0);
    EXPECT_EQ(tracker->HitTestFrame({100, 20}), 0);
    headless->SetModifiers(0);
    tracker->valueFlags |= YValueControl::kTextEntry;

    Input(InputEvent::kMove, 100, 20);  // the window shows what the tracker answers
    EXPECT_EQ(headless->Cursor(), 4);
    Input(InputEvent::kMiddleDown, 10, 35);
    // The move after the press is what makes the window ask the tracker for its cursor again.
    Input(InputEvent::kMove, 11, 35);
    EXPECT_EQ(headless->Cursor(), 13);
    Input(InputEvent::kMiddleUp, 10, 35);
    Input(InputEvent::kLeftDown, 10, 35);
    Input(InputEvent::kMove, 12, 35);
    EXPECT_EQ(headless->Cursor(), 0);
    Input(InputEvent::kLeftUp, 12, 35);
}

namespace {

// Collects the text of the help lines in document order and skips children with another name.
std::vector<YString> HelpItems(YXmlNode& help) {
    std::vector<YString> lines;
    for (YXmlNode* line = help.FirstChild(); line != nullptr; line = line->NextSibling()) {
        if (line->Name() == YString("controlitem")) lines.push_back(line->Value().ToString());
    }
    return lines;
}

// A missing attribute gives a default string instead of a null access, so the comparison fails and
// the test can go on.
YString StateAttribute(YXmlNode& node, const char* name) {
    YVariant* v = widgetxml::Find(node, name);
    return v != nullptr ? v->ToString() : YString();
}

// A match further inside the text has another index and does not count.
bool StartsWith(const YString& text, const char* start) { return text.Find(YString(start), 0) == 0; }

}  // namespace

TEST_F(TrackerTest, HelpTexts) {
    YTracker* plain = Make(Thousand());
    YTracker* interval = Make(Thousand(), Thousand(900));
    EXPECT_TRUE(plain->HasOwnHelp());
    // The loop clears the text entry flag and does not set it back, so for each tracker the row
    // with text entry has to come before the one without. Turning it off removes one line from the
    // plain tracker and two from the interval tracker, which has an entry for each end.
    const struct {
        YTracker* tracker;
        bool textEntry;
        const char* title;
        size_t lines;
        const char* second;
    } cases[] = {
        {plain, true, "Tracker", 7, "<control>Right mouse button</control>"},
        {plain, false, "Tracker", 6, "<control>Right mouse button</control>"},
        {interval, true, "Interval tracker", 8, "<control>Shift + left mouse button or double-click</control>"},
        {interval, false, "Interval tracker", 6, "<control>Click and drag using the right mouse button</control>"},
    };
    for (const auto& c : cases) {
        if (!c.textEntry) c.tracker->valueFlags &= ~YValueControl::kTextEntry;
        YXmlNode help("help");
        c.tracker->GetHelp(help);
        EXPECT_EQ(StateAttribute(help, "controlname"), YString(c.title));
        EXPECT_TRUE(StartsWith(StateAttribute(help, "control"), "Slider is an alternative to knob control"));
        const std::vector<YString> lines = HelpItems(help);
        // The checks below index the first two lines and the last, so a wrong count has to stop
        // the test here.
        ASSERT_EQ(lines.size(), c.lines) << c.title;
        EXPECT_TRUE(StartsWith(lines[0], "<control>Click and drag using the left mouse button</control>"));
        EXPECT_TRUE(StartsWith(lines[1], c.second)) << c.title;
        EXPECT_TRUE(StartsWith(lines.back(), "<control>Alt + press then release</control>"));
    }
    YXmlNode help("help");
    // The table left the flag cleared. With it set again there are 8 lines, and index 6 is the one
    // just before the Alt line.
    interval->valueFlags |= YValueControl::kTextEntry;
    interval->GetHelp(help);
    EXPECT_EQ(HelpItems(help)[6],
              YString("<control>Home key</control> configures the minimal possible value, conversely <control>End "
                      "key</control> sets the maximal one to the bottom limit. Hold <control>Alt key</control> to "
                      "apply remarked tasks to the top limit."));
}

TEST_F(TrackerTest, VerticalTrackerEditsLikeAKnobWithItsTextArea) {
    auto* vertical = new YVerticalTracker(window, "vtracker", Thousand(), true);
    vertical->SetPosition(kLeft, kTop);
    vertical->SetSize(40, 120);
    // The area is 40 wide and its right edge is exclusive: x = 39 is inside and 40 is not.
    EXPECT_TRUE(vertical->IsInTextArea({39, 19}));
    EXPECT_FALSE(vertical->IsInTextArea({40, 19}));

    Input(InputEvent::kLeftDown, 20, 10);  // in the text: opens on release
    EXPECT_FALSE(vertical->dragFlags & YValueDragControl::kDragging);
    Input(InputEvent::kLeftUp, 20, 10);
    ASSERT_EQ(entry.titles.size(), 1u);
    EXPECT_EQ(vertical->GetCursor({20, 10}), 4);

    Input(InputEvent::kLeftDown, 20, 80);  // below it: a drag, 16 units a pixel
    Input(InputEvent::kMove, 20, 79);
    // One pixel up is 16 units of 0.25, which adds 4 to 500.
    EXPECT_DOUBLE_EQ(vertical->Value()->GetNormalised() * 1000, 504.0);
    Input(InputEvent::kLeftUp, 20, 79);

    YXmlNode help("help");
    vertical->GetHelp(help);
    EXPECT_EQ(StateAttribute(help, "controlname"), YString("Vertical tracker"));
    EXPECT_TRUE(StartsWith(StateAttribute(help, "control"), "Vertical slider is used in special cases"));
    EXPECT_EQ(HelpItems(help).size(), 7u);
}
