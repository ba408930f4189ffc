/*
 * Drives push buttons, switch buttons and repeater buttons in a window made by the fixture, and
 * checks what they tell their listeners and what they store. A test connects a small receiver to
 * the button's events, then acts through Click, OnEvent or the window's DispatchEvent. An ordinary
 * click is only posted, so the count is read after GlobalEventQueue().ExecutePending(); a modal
 * click, a reset and a state event are expected at once, with no queue run. Radio buttons share
 * one integer owned by the test, which therefore has to outlive them.
 */
#include "gui/widgets/basic/button.h"

#include <gtest/gtest.h>

#include "core/events/event_queue.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/widgets/basic/static_texts.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using widgettest::CaptionText;
using widgettest::WidgetTest;

namespace {

// Counts deliveries, not calls to Click: the count stays at zero while a click waits in the queue.
// The connection belongs to the receiver as well as to the button, so a counter that goes out of
// scope before its button leaves no listener behind.
class ClickCounter : public YEventReceiver {
public:
    explicit ClickCounter(YButton& button) { button.clickEvent.Connect(this, &ClickCounter::Count); }
    void Count(YEventArgs32B&) { ++count; }
    int count = 0;
};

// Builds an event in window coordinates from an offset inside the control, so the cases don't
// depend on where the button sits. On a button 40 wide, dx = 60 gives a point 20 past its right
// edge.
InputEvent Mouse(int32_t kind, YControl& control, int32_t dx, int32_t dy, uint8_t modifiers = 0) {
    InputEvent event;
    event.kind = kind;
    event.x = control.WindowPosition().x + dx;
    event.y = control.WindowPosition().y + dy;
    event.modifiers = modifiers;
    return event;
}

}  // namespace

TEST_F(WidgetTest, StandardButtons) {
    struct Case {
        // The position of a row is the kind number handed to YButton_Standard, so rows can't be
        // reordered: row 1 is "Cancel" and must carry modal value 2.
        const char* caption;
        int32_t icon, modal;
    } cases[] = {{"Ok", 45, 1}, {"Cancel", 46, 2}, {"Close", 26, 2}, {"Yes", 45, 3}, {"No", 46, 4}, {"Process", 113, 0}};
    YControl* window = MakeWindow(300, 100);
    for (int kind = 0; kind < 6; ++kind) {
        YButton* button = YButton::YButton_Standard(window, "b", kind);
        EXPECT_EQ(CaptionText(*button->GetCaptionRef()), YString(cases[kind].caption));
        EXPECT_EQ(AsCaption(*button->GetCaptionRef())->StdIcon(), cases[kind].icon);
        EXPECT_EQ(button->modalValue, cases[kind].modal);
        EXPECT_EQ(button->minClientSizeY, 24);
    }
    // Kind 9 is beyond the six known ones. A button still comes back and may be dereferenced, but
    // its caption is empty.
    EXPECT_EQ(CaptionText(*YButton::YButton_Standard(window, "b", 9)->GetCaptionRef()), YString());
}

// The modal value decides the path of a click. Cancel has 2, so the click runs its listeners
// directly and writes 2 into the window's modalResult; Process has 0, so its click goes through
// the global queue.
TEST_F(WidgetTest, ModalButtonsEndTheRunAndOthersPostTheirClick) {
    YControl* window = MakeWindow(300, 100);
    YButton* cancel = YButton::YButton_Standard(window, "cancel", 1);
    ClickCounter cancelClicks(*cancel);
    cancel->Click({0, 0});
    EXPECT_EQ(cancelClicks.count, 1);  // at once
    EXPECT_EQ(window->modalResult, 2);

    // A fresh window is used here, as the cancel click has already set a modal result on the first
    // one.
    YControl* other = MakeWindow(300, 100);
    YButton* process = YButton::YButton_Standard(other, "process", 5);
    ClickCounter processClicks(*process);
    process->Click({0, 0});
    EXPECT_EQ(processClicks.count, 0);  // queued for the frame tick
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(processClicks.count, 1);
}

TEST_F(WidgetTest, PressAndRelease) {
    YControl* window = MakeWindow(300, 100);
    auto* button = new YButton(window, "b", YCaptionRef(YString("Go"), 24));
    button->SetSize(40, 40);
    ClickCounter clicks(*button);
    struct Case {
        // Held during the press only; the release event is built without modifiers. The third case
        // therefore shows that Ctrl+Alt at the press is enough to suppress the click, and the
        // fourth that adding Shift allows it again.
        uint8_t modifiers;
        int32_t releaseX, releaseY;
        // With a 40 by 40 button the circle has its centre at (20, 20) and radius 20. The press
        // lands on the centre, while a release at (1, 1) is about 27 away and so misses, though it
        // is inside the rectangle.
        bool circular;
        int clicks;
    } cases[] = {
        {0, 10, 10, false, 1},
        {0, 60, 10, false, 0},  // released off the button
        {InputEvent::kCtrl | InputEvent::kAlt, 10, 10, false, 0},
        {InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift, 10, 10, false, 1},
        {0, 1, 1, true, 0},  // a corner outside the circle
    };
    for (const Case& c : cases) {
        // One counter stays connected through the whole loop, so it has to start from zero for
        // each case.
        clicks.count = 0;
        button->circularShape = c.circular;
        InputEvent down = Mouse(InputEvent::kLeftDown, *button, 20, 20, c.modifiers);
        EXPECT_TRUE(button->OnEvent(down));
        InputEvent up = Mouse(InputEvent::kLeftUp, *button, c.releaseX, c.releaseY);
        button->OnEvent(up);
        // Without this run the cases expecting no click would pass even if one had been posted,
        // and a leftover click would be counted in the next case.
        GlobalEventQueue().ExecutePending();
        EXPECT_EQ(clicks.count, c.clicks) << int(c.modifiers) << " " << c.releaseX;
    }
    // A right click never clicks the button.
    clicks.count = 0;
    InputEvent right = Mouse(InputEvent::kRightUp, *button, 10, 10);
    button->OnEvent(right);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(clicks.count, 0);
}

// The buttons keep no separate on state: the one whose switched value equals the shared integer is
// on. Clicking ring[2] thus stores 2, which turns the others off in the same step, and -1 means
// that none is on.
TEST_F(WidgetTest, RadioRuleAndSwitching) {
    YControl* window = MakeWindow(300, 100);
    int32_t group = 0;
    YButton* ring[3];
    for (int i = 0; i < 3; ++i) {
        ring[i] = new YButton(window, "r", YCaptionRef());
        ring[i]->SetGroup(&group);
        ring[i]->SetSwitchedValue(i);
        ring[i]->buttonFlags |= YButton::kSwitchable;
    }
    // Closes the links into a circle, 0 to 1 to 2 and back to 0, so the whole group can be reached
    // from whichever member is changed.
    for (int i = 0; i < 3; ++i) ring[i]->nextInGroup = ring[(i + 1) % 3];
    ring[2]->Click({0, 0});
    EXPECT_EQ(group, 2);
    ring[1]->SetSwitched(false);  // mended: an off radio button stays off
    EXPECT_EQ(group, 2);
    ring[1]->SetSwitched(true);
    EXPECT_EQ(group, 1);
    ring[1]->Click({0, 0});  // on, not unswitchable: nothing changes
    EXPECT_EQ(group, 1);
    // With this flag a click on the button that is on switches it off. No other member takes over,
    // so the shared value falls to -1.
    ring[1]->buttonFlags |= YButton::kUnswitchable;
    ring[1]->Click({0, 0});
    EXPECT_EQ(group, -1);

    YXmlNode off("b");
    // Reading "switched" as 0 into a button that is already off must leave the group alone; it
    // must not store the button's own value 0.
    widgettest::SetAttr(off, "switched", "0");
    ring[0]->ReadXml(off);
    EXPECT_EQ(group, -1);

    // "switched" is saved only for radio and switchable buttons.
    YXmlNode saved("b");
    // The group is at -1 here, so ring[0] is off and the attribute is still written: saving
    // depends on the kind of button, not on its state.
    EXPECT_TRUE(ring[0]->SaveState(saved));
    EXPECT_TRUE(saved.HasAttribute(YHashedName::FromLiteral("switched")));
    auto* plain = new YButton(window, "p", YCaptionRef());
    YXmlNode plainState("p");
    plain->SaveState(plainState);
    EXPECT_FALSE(plainState.HasAttribute(YHashedName::FromLiteral("switched")));
    // A switchable button without a group holds its own state. The click changes it at once,
    // before the queue runs, and the draw state then shows it as pressed for as long as it is on.
    plain->buttonFlags |= YButton::kSwitchable;
    plain->Click({0, 0});
    EXPECT_TRUE(plain->IsOn());
    EXPECT_TRUE(plain->GetDrawState() & YControl::kPressed);
    delete window;  // closing it saves the buttons' state, which reads `group`
}

TEST_F(WidgetTest, DefinitionAttributes) {
    YControl* window = MakeWindow(300, 100);
    auto* button = new YButton(window, "b", YCaptionRef());
    YXmlNode element("button");
    widgettest::SetAttr(element, "switchable", "1");
    widgettest::SetAttr(element, "switched", "1");
    // The attribute takes a word and stores its number: "cancel" becomes 2, the value the standard
    // Cancel button has.
    widgettest::SetAttr(element, "modalvalue", "cancel");
    widgettest::SetAttr(element, "showbackground", "0");
    widgettest::SetAttr(element, "defaultbutton", "1");
    button->ReadXml(element);
    EXPECT_TRUE(button->buttonFlags & YButton::kSwitchable);
    EXPECT_TRUE(button->IsOn());
    EXPECT_EQ(button->modalValue, 2);
    EXPECT_EQ(button->ContentType(), YControl::kNoBackground);
    EXPECT_EQ(window->defaultButton, button);
    // An unknown word resets the value to 0 instead of keeping the 2 from the first reading, so
    // the button no longer ends a modal run.
    widgettest::SetAttr(element, "modalvalue", "bogus");
    button->ReadXml(element);
    EXPECT_EQ(button->modalValue, 0);
}

// The key events go to the window, not to the button, so the click can only come about through the
// window's defaultButton.
TEST_F(WidgetTest, DefaultButtonPressedByEnter) {
    YControl* window = MakeWindow(300, 100);
    auto* button = new YButton(window, "ok", YCaptionRef(YString("Ok"), 24));
    button->SetDefaultButton();
    ClickCounter clicks(*button);
    InputEvent key;
    key.kind = InputEvent::kKeyDown;
    key.key = 13;
    window->DispatchEvent(key);
    // The same event object is sent again with only its kind changed, so key 13 is still set.
    // Press and release together must give one click, not two.
    key.kind = InputEvent::kKeyUp;
    window->DispatchEvent(key);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(button->FontIndexValue(), 1);
}

TEST_F(WidgetTest, RepeaterIntervals) {
    YControl* window = MakeWindow(300, 100);
    auto* repeater = new YRepeaterButton(window, "r", YCaptionRef());
    ClickCounter clicks(*repeater);
    repeater->OnPress({0, 0});
    EXPECT_EQ(repeater->currentInterval, 500);
    EXPECT_TRUE(repeater->Running());
    // Each tick leaves nine tenths of the interval with the fraction dropped: 500 gives 450, then
    // 405, then 364 from 364.5, 327 from 327.6 and 294 from 294.3.
    const int32_t expected[] = {450, 405, 364, 327, 294};
    for (int32_t interval : expected) {
        repeater->OnTimer();
        EXPECT_EQ(repeater->currentInterval, interval);
    }
    // By the same rule 294 comes down to 40 after 18 more ticks, so 40 ticks also show that the
    // interval then stays at its lower limit.
    for (int i = 0; i < 40; ++i) repeater->OnTimer();
    EXPECT_EQ(repeater->currentInterval, 40);
    repeater->OnRelease({0, 0});
    EXPECT_FALSE(repeater->Running());
    GlobalEventQueue().ExecutePending();
    // One click from the press, five from the checked ticks and forty from the loop make 46. The
    // release adds none, and a single queue run delivers them, so repeated clicks aren't merged.
    EXPECT_EQ(clicks.count, 1 + 5 + 40);
}

TEST_F(WidgetTest, WideCaptionOnlyWhenItFits) {
    YControl* window = MakeWindow(300, 100);
    auto* button = new YButton(window, "b", YCaptionRef(YString("N"), 24));
    YCaptionRef wide(YString("Wide"), 24);
    dynamic_cast<YCaption&>(wide.Detach()).SetBorders(20, 5);  // a size even with faceless fonts
    button->SetWideCaption(wide);
    button->buttonFlags |= YButton::kWideCaption;
    // Nothing is painted here. The bitmap only gives the drawer a target while captions are
    // measured, so its size has no bearing on the result.
    YBitmap target;
    target.SetSize({4, 4});
    YDrawerToYBitmap measure(*button);
    measure.SetTarget(&target);
    YDrawer* drawer = &measure;
    const YPixelSize natural = AsCaption(button->wideCaption)->GetNaturalSize(*drawer);
    // The last check asks for natural.width - 1, which has to remain a positive width to mean
    // anything.
    ASSERT_GT(natural.width, 1);
    // The limit is inclusive: at exactly its natural width the wide caption is chosen, and one
    // pixel less brings back the normal one.
    EXPECT_EQ(CaptionText(button->GetCaption(drawer, natural.width, natural.height)), YString("Wide"));
    EXPECT_EQ(CaptionText(button->GetCaption(drawer, natural.width - 1, natural.height)), YString("N"));
}

namespace {

// Records the records of the button events it listens to.
class ButtonEventLog : public YEventReceiver {
public:
    void OnClick(YEventArgs32B& args) { clicks.push_back(args.sender); }
    void OnReset(YEventArgs24& args) {
        resets.push_back(args.sender);
        // The order of the reset steps can only be seen from inside the handler; after ResetState
        // returns, the control would be enabled in either order.
        enabledAtReset = static_cast<YControl*>(args.sender)->IsEnabled();
    }
    void OnState(YEventArgs32B& args) { states.push_back(args.value); }
    std::vector<void*> clicks, resets;
    std::vector<int64_t> states;
    bool enabledAtReset = false;
};

}  // namespace

TEST_F(WidgetTest, ButtonSharesTheGivenCaptionAndLeavesItToTheOtherHolder) {
    YControl* window = MakeWindow(300, 100);
    auto* label = new YLabel(window, "l", YCaptionRef(YString("Shared"), 24));
    // A reference to the label's own handle, not a copy of it. A copy would hold a share itself
    // and raise each count below by one.
    const YCaptionRef& shown = *label->GetCaptionRef();
    ASSERT_EQ(shown.ShareCount(), 1);
    auto* button = new YButton(window, "b", shown);
    EXPECT_EQ(shown.ShareCount(), 2);
    EXPECT_EQ(button->GetCaptionRef()->Get(), shown.Get());  // one block, not a copy
    for (const YCaptionRef* state : {&button->switchedCaption, &button->flaggedCaption, &button->wideCaption}) {
        ASSERT_NE(state->Get(), nullptr);  // each a fresh empty caption of its own
        EXPECT_EQ(state->ShareCount(), 1);
        EXPECT_EQ(CaptionText(*state), YString());
    }
    // Deleting the button gives back only its own share. The label's caption must survive with its
    // text, so the count drops from 2 to 1.
    delete button;
    EXPECT_EQ(shown.ShareCount(), 1);
    EXPECT_EQ(CaptionText(shown), YString("Shared"));

    // An empty handle leaves the button a caption of its own.
    auto* blank = new YButton(window, "blank", YCaptionRef());
    ASSERT_NE(blank->GetCaptionRef()->Get(), nullptr);
    EXPECT_EQ(blank->GetCaptionRef()->ShareCount(), 1);
}

TEST_F(WidgetTest, ClickHandlerRecords) {
    YControl* window = MakeWindow(300, 100);
    ButtonEventLog log;
    struct Case {
        const char* name;
        YListenerRecord handler;
        int listeners;
    } cases[] = {
        {"empty", YListenerRecord{}, 0},
        {"named", YEvent::MakeListener(&log, &ButtonEventLog::OnClick), 1},
    };
    for (const Case& c : cases) {
        log.clicks.clear();
        auto* button = new YButton(window, c.name, YCaptionRef(), c.handler);
        EXPECT_EQ(button->clickEvent.ListenerCount(), c.listeners) << c.name;
        button->Click({1, 2});
        GlobalEventQueue().ExecutePending();
        EXPECT_EQ(log.clicks.size(), static_cast<size_t>(c.listeners)) << c.name;
        if (c.listeners == 1) {
            EXPECT_EQ(log.clicks[0], button);
        }
        // Deletion is checked from the receiver's side: its connection count must return to 0, or
        // the log would keep an entry for a button that is gone.
        delete button;  // the click event leaves the receiver
        EXPECT_EQ(log.ConnectionCount(), 0) << c.name;
    }
    // The repeater passes its handler on; a receiver that dies first leaves the button clean.
    auto* early = new ButtonEventLog;
    auto* repeater = new YRepeaterButton(window, "r", YCaptionRef(),
                                         YEvent::MakeListener(early, &ButtonEventLog::OnClick));
    EXPECT_EQ(repeater->clickEvent.ListenerCount(), 1);
    delete early;
    EXPECT_EQ(repeater->clickEvent.ListenerCount(), 0);
    // Clicks with the listener already deleted. There is no value to compare; the click and the
    // queue run just have to finish without reaching the dead receiver.
    repeater->Click({0, 0});
    GlobalEventQueue().ExecutePending();
}

TEST_F(WidgetTest, ResetAndStateEvents) {
    YControl* window = MakeWindow(300, 100);
    auto* button = new YButton(window, "b", YCaptionRef());
    ButtonEventLog log;
    button->resetEvent.Connect(&log, &ButtonEventLog::OnReset);
    button->stateEvent.Connect(&log, &ButtonEventLog::OnState);
    // Disabled first so that the handler can tell whether the base reset, which enables the
    // control again, has already run.
    button->SetEnabled(false);
    window->ResetState();  // the window's reset reaches the button
    ASSERT_EQ(log.resets.size(), 1u);
    EXPECT_EQ(log.resets[0], button);
    EXPECT_TRUE(log.enabledAtReset);  // the control base's reset ran first
    button->RaiseStateEvent(7);
    button->RaiseStateEvent(-1);
    EXPECT_EQ(log.states, (std::vector<int64_t>{7, -1}));  // at once, nothing queued
    EXPECT_EQ(button->stateEvent.PendingCount(), 0);
}
