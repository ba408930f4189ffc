/*
 * Checks how a YZoomer keeps a visible page and position within a range, and how it mirrors them
 * in its scroll bar's integer units. The tests change the view through zoom calls, button clicks,
 * scrolling, injected input, links, saved state and definitions, then compare the zoomer with its
 * bar. Scrolling and direct zoom calls take effect at once, while button clicks need RunPosted
 * before their result can be seen. The zoomers made by Make belong to the fixture's window, so
 * local variables bound to them need care about lifetime.
 */
#include "gui/widgets/values/zoomer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/scroll_bar.h"
#include "tests/gui/widgets/geometry_style.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using veltrane::platform::display::ServerEvent;
using widgettest::ChangeCounter;

namespace {

constexpr int32_t kAll = YZoomer::kZoomInButton | YZoomer::kZoomOutButton | YZoomer::kZoomDefaultButton |
                         YZoomer::kLockButton;

class ZoomerTest : public widgettest::WidgetTest {
protected:
    ZoomerTest() {
        window = MakeWindow(300, 200);
        window->SetStyle(&style);
    }
    // The window uses style, a member of this class, which is destroyed before the base class gets
    // to its own members. Resetting root here deletes the controls while style still exists.
    ~ZoomerTest() override { root.reset(); }

    /// A horizontal zoomer over 0..1 with all buttons.
    YZoomer* Make(double minimum = 0, double maximum = 1, double minimalPage = 0.1) {
        // The 1 selects the horizontal form; 2, used for the partial zoomer below, gives a
        // vertical bar.
        return new YZoomer(window, "zoomer", 1, minimum, maximum, kAll, minimalPage);
    }
    static void RunPosted() { GlobalEventQueue().ExecutePending(); }
    // Takes window coordinates and only injects the event. It does not run the queue, so a test
    // that depends on posted events calls RunPosted itself.
    void Input(int32_t kind, int32_t x, int32_t y, int32_t wheel = 0) {
        ServerEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.wheel = wheel;
        InjectInput(window, e);
    }

    widgettest::GeometryStyle style;
    YControl* window = nullptr;
};

// Keeps the order of the node's attribute list, so comparing the result checks the order of
// writing as well as the names.
std::vector<std::string> AttributeNames(const YXmlNode& node) {
    std::vector<std::string> names;
    for (YXmlAttribute* a = node.Attributes().First(); a != nullptr; a = a->next) {
        names.push_back(ToNative(YString(a->name.Name())));
    }
    return names;
}

}  // namespace

TEST_F(ZoomerTest, ConstructionFromCode) {
    YZoomer* zoomer = Make();
    EXPECT_EQ(zoomer->ContentType(), YControl::kEmpty);
    EXPECT_FALSE(zoomer->tabStop);
    YScrollBar* bar = zoomer->ScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Name(), YString("ScrollBar"));
    EXPECT_EQ(bar->ContentType(), YScrollBar::kHorizontalContent);
    EXPECT_EQ(zoomer->ClientControl(), bar);
    // Children in the order of the set: ZoomDefault, ZoomOut, ZoomIn, ZoomLock.
    const char* names[] = {"ScrollBar", "ZoomDefault", "ZoomOut", "ZoomIn", "ZoomLock"};
    ASSERT_EQ(zoomer->Children().size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(zoomer->Children()[i]->Name(), YString(names[i]));
    EXPECT_EQ(zoomer->Layouts().size(), 4u);
    // The casts give the braced list a single element type, which the range loop needs.
    for (YControl* button :
         {static_cast<YControl*>(zoomer->ZoomInButton()), static_cast<YControl*>(zoomer->LockButton())}) {
        EXPECT_EQ(button->ContentType(), YControl::kNoBackground);
        EXPECT_TRUE(button->useParentHelp);
        EXPECT_FALSE(button->tabStop);
    }
    EXPECT_NE(zoomer->LockButton()->buttonFlags & YButton::kSwitchable, 0);
    EXPECT_NE(zoomer->LockButton()->buttonFlags & YButton::kHasSwitchedCaption, 0);

    // An automatic object, so it is destroyed at the end of the body, before the fixture resets
    // root and deletes its parent window.
    YZoomer partial(window, "partial", 2, 0, 1, YZoomer::kZoomInButton, 0.1);
    EXPECT_EQ(partial.ScrollBar()->ContentType(), YScrollBar::kVerticalContent);
    EXPECT_EQ(partial.Children().size(), 2u);
    // The getter of a button that was not asked for gives null, so callers must check it when the
    // set of buttons is not complete.
    EXPECT_EQ(partial.LockButton(), nullptr);
}

TEST_F(ZoomerTest, MapsTheRangeOntoTheScrollBarAndBack) {
    YZoomer* zoomer = Make();
    YScrollBar* bar = zoomer->ScrollBar();
    const struct {
        double minimum, maximum, position, page;
        // Expected values in units of the bar's 1073741823. A position is cut down: 0.25 gives
        // 268435455.75 and is stored as 268435455. The pages here go up: 0.5 gives 536870911.5 and
        // is stored as 536870912, and 2 of 10 gives 214748364.6, stored as 214748365.
        int32_t barPage, barPosition;
    } cases[] = {
        {0, 1, 0, 1, 1073741823, 0},
        {0, 1, 0.25, 0.5, 536870912, 268435455},
        {10, 20, 15, 2, 214748365, 536870911},
        {0, 1, 0.9, 0.5, 536870912, 536870911},  // the position pulled back to maximum - page
    };
    for (const auto& c : cases) {
        zoomer->SetRange(c.minimum, c.maximum, c.position, c.page, false);
        EXPECT_EQ(bar->minimum, 0);
        EXPECT_EQ(bar->maximum, (1 << 30) - 1);
        EXPECT_EQ(bar->page, c.barPage) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(bar->position, c.barPosition) << c.minimum << ".." << c.maximum;
        EXPECT_TRUE(bar->IsEnabled());  // 2^30 - 1 units still scroll
    }
    // The full view: nothing to zoom out to.
    zoomer->SetRange(0, 1, 0, 1, false);
    EXPECT_FALSE(zoomer->ZoomOutButton()->IsEnabled());
    EXPECT_FALSE(zoomer->ZoomDefaultButton()->IsEnabled());
    // At the full view the only way left is inwards, so this button must stay usable while the
    // other two are off.
    EXPECT_TRUE(zoomer->ZoomInButton()->IsEnabled());

    // Back from the scroll bar.
    zoomer->SetRange(10, 20, 15, 2, false);
    ChangeCounter changes(*zoomer);
    // SetRange has already put the bar at 536870911. Moving it away silently makes the next call a
    // real move, and the count of 1 shows that this silent one did not reach the zoomer.
    bar->SetPosition(0, false);
    bar->SetPosition(536870911, true);
    // The tolerance is one bar unit expressed in the range: the position was cut to a whole unit,
    // so 15 comes back slightly too small.
    EXPECT_NEAR(zoomer->Position(), 15, 10 / YZoomer::kScale);
    EXPECT_EQ(changes.count, 1);

    // An empty or reversed range does not break the mapping.
    zoomer->SetRange(5, 5, 7, 3, false);
    EXPECT_EQ(zoomer->Position(), 5);
    zoomer->SetRange(5, 1, 0, 3, false);
    // The page keeps at least one unit even when the range has no usable width.
    EXPECT_EQ(bar->page, 1);
    EXPECT_EQ(bar->position, 0);
}

TEST_F(ZoomerTest, ZoomInAndOut) {
    YZoomer* zoomer = Make();
    ChangeCounter changes(*zoomer);
    // The page shrinks by the factor 0.8, from 1 to 0.8, and the position moves by half the
    // difference, 0.1, so the centre stays at 0.5. The first argument asks for the change event,
    // the second overrides a lock.
    zoomer->ZoomIn(true, false);
    EXPECT_NEAR(zoomer->PageSize(), 0.8, 1e-12);
    EXPECT_NEAR(zoomer->Position(), 0.1, 1e-12);
    EXPECT_TRUE(zoomer->ZoomOutButton()->IsEnabled());
    // Divides by the same factor, 0.8 / 0.8 = 1, so one step out undoes one step in.
    zoomer->ZoomOut(true, false);
    EXPECT_NEAR(zoomer->PageSize(), 1, 1e-12);
    EXPECT_NEAR(zoomer->Position(), 0, 1e-12);
    EXPECT_EQ(changes.count, 2);
    zoomer->ZoomIn(false, false);
    EXPECT_EQ(changes.count, 2);

    // Around a point: the value 0.5 keeps its place in the window.
    zoomer->SetRange(0, 1, 0.25, 0.5, false);
    // The value 0.5 lies halfway through the window 0.25..0.75. The page becomes 0.4, and 0.5 -
    // 0.5 * 0.4 puts the position at 0.3.
    zoomer->ZoomInAt(0.5, true, false);
    EXPECT_NEAR(zoomer->PageSize(), 0.4, 1e-12);
    EXPECT_NEAR(zoomer->Position(), 0.3, 1e-12);
    zoomer->ZoomOutAt(0.5, true, false);
    EXPECT_NEAR(zoomer->PageSize(), 0.5, 1e-12);
    EXPECT_NEAR(zoomer->Position(), 0.25, 1e-12);

    // Zooming in stops at the minimal page, which moves the centre slightly (as specified: the
    // position moved for the smaller page before the page was pulled back up).
    zoomer->SetRange(0, 1, 0.4, 0.11, false);
    // The factor asks for 0.11 * 0.8 = 0.088, so the position moves by 0.011 to 0.411. Only then
    // is the page raised to the minimum of 0.1.
    zoomer->ZoomIn(true, false);
    EXPECT_DOUBLE_EQ(zoomer->PageSize(), 0.1);
    EXPECT_NEAR(zoomer->Position(), 0.411, 1e-12);
    EXPECT_NEAR(zoomer->Position() + 0.05, 0.461, 1e-12);  // the centre was 0.455
    // With the page at its minimum another step could not change it, so the button is switched
    // off.
    EXPECT_FALSE(zoomer->ZoomInButton()->IsEnabled());

    // The buttons: their clicks are queued for the next frame.
    zoomer->SetRange(0, 1, 0, 1, false);
    zoomer->ZoomInButton()->Click({0, 0});
    RunPosted();
    EXPECT_NEAR(zoomer->PageSize(), 0.8, 1e-12);
    zoomer->ZoomDefaultButton()->Click({0, 0});
    RunPosted();
    EXPECT_EQ(zoomer->PageSize(), 1);
    EXPECT_EQ(zoomer->Position(), 0);
}

TEST_F(ZoomerTest, LockAndForcedZoom) {
    YZoomer* zoomer = Make();
    // No pointer but a value of 1: this sets the zoomer's own lock, which is still on when the
    // last BindLock returns to it.
    zoomer->BindLock({nullptr, true, 1}, false);
    EXPECT_TRUE(zoomer->IsLocked());
    EXPECT_FALSE(zoomer->ZoomInButton()->IsEnabled());
    YEventArgs32B click;
    zoomer->ZoomIn(true, false);
    zoomer->ZoomInAt(0.5, true, false);
    // The button's handler is called directly, since the disabled button could not show that the
    // handler itself respects the lock.
    zoomer->OnZoomIn(click);
    EXPECT_EQ(zoomer->PageSize(), 1);
    // The second argument gets past the lock for this call only; the ZoomOut after it is blocked
    // again.
    zoomer->ZoomIn(true, true);
    EXPECT_NEAR(zoomer->PageSize(), 0.8, 1e-12);
    zoomer->ZoomOut(true, false);
    EXPECT_NEAR(zoomer->PageSize(), 0.8, 1e-12);
    zoomer->OnZoomDefault(click);
    EXPECT_NEAR(zoomer->PageSize(), 0.8, 1e-12);

    // The lock button switches the lock in use: an owner's byte.
    uint8_t owned = 0;
    // No value is given, so the byte keeps its 0 and the zoomer is unlocked at once.
    zoomer->BindLock({&owned, false, 0}, false);
    EXPECT_FALSE(zoomer->IsLocked());
    EXPECT_TRUE(zoomer->ZoomInButton()->IsEnabled());
    zoomer->LockButton()->Click({0, 0});
    // The byte changes during the click, before the queue runs; only the refresh of the other
    // buttons waits for RunPosted.
    EXPECT_EQ(owned, 1);
    RunPosted();  // the lock change refreshes the buttons
    EXPECT_FALSE(zoomer->ZoomInButton()->IsEnabled());
    // This also lets go of owned, a local that ends before the window deletes the zoomer.
    zoomer->BindLock({}, false);  // back to the zoomer's own lock, which is still on
    EXPECT_TRUE(zoomer->IsLocked());
    // Button and zoomer must point at the same lock; otherwise the button could show a state that
    // is not the one in use.
    EXPECT_EQ(zoomer->LockButton()->switchedState.Target(), zoomer->lock.Target());
}

TEST_F(ZoomerTest, RequestModeLeavesTheZoomToTheOwnerAndKeepsTheCentre) {
    struct Owner : YEventReceiver {
        void Halve(YEventArgs24& args) {
            ++requests;
            // The sender is the zoomer itself, and the handler changes only its page, leaving the
            // position to the zoomer.
            auto* z = static_cast<YZoomer*>(args.sender);
            z->page.Set(z->PageSize() / 2);
        }
        int requests = 0;
    } owner;
    YZoomer* zoomer = Make();
    zoomer->requestMode = true;
    zoomer->zoomInRequest.Connect(&owner, &Owner::Halve);
    zoomer->SetRange(0, 1, 0.25, 0.5, false);
    zoomer->ZoomIn(true, false);
    EXPECT_EQ(owner.requests, 1);
    EXPECT_NEAR(zoomer->PageSize(), 0.25, 1e-12);
    // The window 0.25..0.75 has its centre at 0.5. After the owner halves the page to 0.25, the
    // position becomes 0.5 - 0.125 = 0.375.
    EXPECT_NEAR(zoomer->Position(), 0.375, 1e-12);
    zoomer->ZoomInAt(0.9, true, false);  // the request only
    EXPECT_EQ(owner.requests, 2);
    EXPECT_NEAR(zoomer->PageSize(), 0.125, 1e-12);
    // ZoomInAt does not move the position in this mode, neither to keep the centre nor to hold the
    // point 0.9.
    EXPECT_NEAR(zoomer->Position(), 0.375, 1e-12);
}

TEST_F(ZoomerTest, ScrollLinesAndInjectedDragAndWheel) {
    YZoomer* zoomer = Make();
    zoomer->SetRange(0, 1, 0, 0.5, false);
    YScrollBar* bar = zoomer->ScrollBar();
    ChangeCounter changes(*zoomer);
    // Negative counts scroll forward. Each step is 33554432 units, so two make 67108864, or 0.0625
    // of the range, and each step raises its own change event.
    zoomer->ScrollLines(-2, true);  // two line steps of 2^29 / 16 forward
    EXPECT_NEAR(bar->position, 67108864, 1);
    EXPECT_NEAR(zoomer->Position(), 0.0625, 1e-9);
    EXPECT_EQ(changes.count, 2);
    zoomer->ScrollLines(5, true);  // back, stopping at the start
    EXPECT_EQ(zoomer->Position(), 0);
    // INT32_MIN has no positive counterpart in 32 bits, so it cannot simply be negated to get a
    // number of steps.
    zoomer->ScrollLines(INT32_MIN, false);  // to the end at once, the zoomer not told
    // The last position counts both ends of the bar's range: 1073741823 - 536870912 + 1 =
    // 536870912.
    EXPECT_EQ(bar->position, 536870912);
    EXPECT_EQ(zoomer->Position(), 0);
    // Brings the bar back in line with the zoomer, which the silent scroll left apart.
    zoomer->SetRange(0, 1, 0, 0.5, false);

    // The bar laid out at (10, 10) in the window, 200 pixels long.
    zoomer->SetPosition(10, 10);
    zoomer->SetSize(280, 20);
    bar->SetPosition(0, 0);
    bar->SetSize(200, 20);
    changes.count = 0;
    // The thumb's 10..100 is measured inside the bar, which itself starts at window x = 10.
    // Pressing at 15 inside the bar grabs the thumb 5 pixels from its edge, and the drag keeps
    // that distance.
    Input(InputEvent::kLeftDown, 10 + 15, 20);  // on the thumb (10..100), 5 pixels in
    EXPECT_TRUE(bar->dragging);
    Input(InputEvent::kMove, 10 + 15 + 45, 20);  // a quarter of the 180-pixel track
    EXPECT_NEAR(zoomer->Position(), 0.25, 1e-8);
    // The thumb is now at 55..145, so 150 lies beside it; the result shows the drag state rather
    // than the part under the point.
    EXPECT_EQ(bar->HitTestFrame({150, 5}), 9);  // dragging
    Input(InputEvent::kMove, 10 + 190, 20);     // past the end: the last page
    // Exactly maximum - page, although the pointer went further.
    EXPECT_EQ(zoomer->Position(), 0.5);
    Input(InputEvent::kLeftUp, 10 + 190, 20);
    EXPECT_FALSE(bar->dragging);
    EXPECT_EQ(window->CaptureControl(), nullptr);
    // One event for each of the two moves; the press and the release raise none.
    EXPECT_EQ(changes.count, 2);
    Input(InputEvent::kWheel, 10 + 50, 20, -120);  // a horizontal bar: one line step back
    EXPECT_NEAR(zoomer->Position(), 0.5 - 1.0 / 32, 1e-8);
    EXPECT_EQ(changes.count, 3);
}

TEST_F(ZoomerTest, LinkedZoomerFollows) {
    YZoomer* leader = Make();
    YZoomer* follower = Make();
    // From here on, a change to either zoomer shows in both, including their scroll bars. The
    // scroll on the follower below checks the other direction.
    follower->LinkTo(*leader);
    leader->ZoomIn(true, false);
    EXPECT_EQ(follower->PageSize(), leader->PageSize());
    EXPECT_EQ(follower->Position(), leader->Position());
    EXPECT_EQ(follower->ScrollBar()->page, leader->ScrollBar()->page);
    EXPECT_EQ(follower->ScrollBar()->position, leader->ScrollBar()->position);
    follower->ScrollLines(-1, true);
    EXPECT_EQ(leader->Position(), follower->Position());
    EXPECT_EQ(leader->ScrollBar()->position, follower->ScrollBar()->position);
    // With true as the second argument the lock reaches the linked zoomer too.
    leader->BindLock({nullptr, true, 1}, true);
    EXPECT_TRUE(follower->IsLocked());
}

TEST_F(ZoomerTest, StateAndDefinitionDefaults) {
    YZoomer* zoomer = Make(10, 20, 0.5);
    zoomer->SetRange(10, 20, 12, 4, false);
    YXmlNode state("state");
    EXPECT_TRUE(zoomer->SaveState(state));
    // Only the range and the view are saved, in this order.
    EXPECT_EQ(AttributeNames(state), (std::vector<std::string>{"mmin", "mmax", "pos", "pagesize"}));

    YZoomer* other = Make();
    ChangeCounter changes(*other);
    other->LoadState(state);
    EXPECT_EQ(other->minimum, 10);
    EXPECT_EQ(other->maximum, 20);
    EXPECT_EQ(other->Position(), 12);
    EXPECT_EQ(other->PageSize(), 4);
    // Loading a state replaces all four values without raising a change event.
    EXPECT_EQ(changes.count, 0);
    YXmlNode partial("state");
    // Set as a double, so that the reader meets a real NaN rather than a text it fails to parse.
    YVariant notANumber;
    notANumber.SetDouble(std::nan(""));
    partial.SetAttribute(YHashedName::FromLiteral("pos"), notANumber);
    widgettest::SetAttr(partial, "pagesize", "2");
    other->LoadState(partial);  // the rest keeps its values; a value that is no number too
    EXPECT_EQ(other->Position(), 12);
    EXPECT_EQ(other->PageSize(), 2);
    EXPECT_EQ(other->maximum, 20);

    // From a definition: the bare control, then its reader adds the scroll bar and all buttons.
    YXmlNode definition("panel");
    // Has no attributes, so the checks on plain below show the reader's defaults.
    definition.AddChild(YString("zoomer"));
    YXmlNode* second = definition.AddChild(YString("zoomer"));
    widgettest::SetAttr(*second, "vertical", "false");
    widgettest::SetAttr(*second, "mmin", "10");
    widgettest::SetAttr(*second, "mmax", "20");
    widgettest::SetAttr(*second, "pagesize", "2");
    widgettest::SetAttr(*second, "position", "15");
    auto* panel = new YPlainControl(window, "panel");
    // The panel creates its children from the element names, which is why the results are cast
    // back to YZoomer and checked for null.
    panel->ReadXml(definition);
    ASSERT_EQ(panel->Children().size(), 2u);
    auto* plain = dynamic_cast<YZoomer*>(panel->Children()[0]);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->minimum, 0);
    EXPECT_EQ(plain->maximum, 1);
    EXPECT_EQ(plain->minimalPage, 0.1);
    EXPECT_EQ(plain->PageSize(), 1);
    EXPECT_EQ(plain->Position(), 0);
    EXPECT_EQ(plain->zoomFactor, 0.8);
    EXPECT_EQ(plain->ContentType(), YControl::kEmpty);
    EXPECT_EQ(plain->ScrollBar()->ContentType(), YScrollBar::kVerticalContent);
    EXPECT_EQ(plain->Children().size(), 5u);
    EXPECT_NE(plain->LockButton(), nullptr);
    auto* read = dynamic_cast<YZoomer*>(panel->Children()[1]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ScrollBar()->ContentType(), YScrollBar::kHorizontalContent);
    // 15 in 10..20 gives the same bar position as in the mapping test, so the definition's values
    // have reached the bar.
    EXPECT_EQ(read->ScrollBar()->position, 536870911);
    read->ReadXml(*second);  // read again: the parts stay as they are
    EXPECT_EQ(read->Children().size(), 5u);
}

TEST_F(ZoomerTest, Help) {
    YZoomer* zoomer = Make();
    YXmlNode help("help");
    zoomer->GetHelp(help);
    YString text;
    EXPECT_EQ(help.GetAttributeText(text, YHashedName::FromLiteral("controlname"), YString()), YString("Zoomer"));
    EXPECT_EQ(help.GetAttributeText(text, YHashedName::FromLiteral("control"), YString()),
              YString("Zoomer provides a simple way to zoom and move in an enlargeable view. "));
    std::vector<std::string> items;
    // Collects the texts in document order; the checks on the first and the last therefore depend
    // on the order in which the buttons are described.
    for (YXmlNode* item = help.FirstChild(); item != nullptr; item = item->NextSibling()) {
        items.push_back(ToNative(item->Value().ToString()));
    }
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "<control><img icon=zoomin> Plus button</control> zooms-in.");
    EXPECT_EQ(items[3], "<control><img icon=lock> Lock button</control> locks the zoom ratio.");
}

TEST_F(ZoomerTest, AssignedWindowAndPositionUpdateOnlyOnAChange) {
    YZoomer* zoomer = Make(0, 1, 1e-8);
    ChangeCounter changes(*zoomer);
    // The window comes first: with a page of 1 the range 0..1 leaves no room for any position but
    // 0.
    zoomer->SetWindowSize(0.5, true);
    zoomer->SetPosition(0.25, true);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(zoomer->ScrollBar()->position, static_cast<int32_t>(0.25 * YZoomer::kScale));
    zoomer->SetPosition(0.25, true);  // the same value: nothing
    zoomer->SetWindowSize(0.5, true);
    EXPECT_EQ(changes.count, 2);
    zoomer->lock.Set(1);  // locks are not consulted
    // False keeps the event back; the new size is stored all the same.
    zoomer->SetWindowSize(0.25, false);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(zoomer->PageSize(), 0.25);

    // Bound to an owner's variable, assignments write through it.
    double owned = 0.5;
    zoomer->position.Rebind(&owned);
    zoomer->SetPosition(0.125, false);
    EXPECT_EQ(owned, 0.125);
    // Rebind reports whether the target changed: the same pointer gives false, going back to null
    // gives true.
    EXPECT_FALSE(zoomer->position.Rebind(&owned));
    EXPECT_TRUE(zoomer->position.Rebind(nullptr));
    // The zoomer's own value was left at 0.25, because 0.125 went only into owned. The return to
    // it also frees the zoomer from a local about to end.
    EXPECT_EQ(zoomer->Position(), 0.25);
}
