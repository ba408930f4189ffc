/*
 * Turns mouse, wheel, key and button input into changes of the attached value. The two buttons,
 * the wheel and the Up and Down keys all end in StepBy, which refreshes the control and raises the
 * change event once the value reports that it moved. Left clicks and Enter open the choice menu
 * instead, and a right click goes to the reset path. OnEvent first turns window coordinates into
 * control coordinates, and whatever it does not consume goes on to YValueControl.
 */
#include "gui/widgets/containers/switcher.h"

#include <cstdlib>

#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/values/value.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kRightTriangleIcon = 8;
constexpr int32_t kLeftTriangleIcon = 9;
constexpr int32_t kUnitAlphaSwitcher = 44;
constexpr int32_t kUnitColorizeSwitcher = 48;
constexpr int32_t kSwitcherCursorLink = 4;

// Adjacent literals join, so a comma ends an entry; GetHelp writes one "controlitem" child for
// each entry.
const char* const kHelpItems[] = {
    "<control>Left mouse button</control> shows a menu with list of all possible values. This function might be "
    "unavailable in certain cases when the number of possible values is too high.",
    "<control>Right mouse button</control> shows a menu with additional options. Hold <control>ctrl/cmd</control> to "
    "select the default value.",
    "<control>Up</control> and <control>Down</control> arrow keys, <control>buttons</control> in the control and "
    "<control>mouse-wheel</control> increase or decrease the value.",
};

// All four edges count as inside: with left 0 and right 9, x = 9 still hits and x = 10 misses.
bool SwitcherInside(const YPixelRect& r, YPixelPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

YSwitcher::YSwitcher(YControl* parent, const YString& name, YValue* value, bool ownsValue, bool withButtons)
    : YValueControl(parent, name, value, ownsValue) {
    tabStop = true;
    SetContentType(kContentType);
    captionAlphaMetric = kUnitAlphaSwitcher;
    captionTintMetric = kUnitColorizeSwitcher;
    if (withButtons) {
        // Builds one docked repeater button whose listener calls the given member on this
        // switcher. It takes its help from the parent, so pointing at an arrow explains the
        // switcher.
        const auto make = [&](const char* buttonName, int32_t icon, void (YSwitcher::*handler)(YEventArgs32B&)) {
            auto* button = new YRepeaterButton(this, YString(buttonName), YCaptionRef::FromStdIcon(icon, 0),
                                               YEvent::MakeListener(this, handler));
            button->SetContentType(kNoBackground);
            button->useParentHelp = true;
            AppendLayout<YSideLayout>(*this, YSideLayout::kRight).AddControl(*button);
            return button;
        };
        rightButton = make("Right", kRightTriangleIcon, &YSwitcher::OnStepForward);
        leftButton = make("Left", kLeftTriangleIcon, &YSwitcher::OnStepBack);
    }
    layoutRatioY = 0;
}

// n is signed: +1 is one step forward, -3 three steps back. No value, n = 0, or a step that
// changes nothing ends here without a refresh or an event.
void YSwitcher::StepBy(int32_t n) {
    YValue* value = Value();
    if (value == nullptr || n == 0) return;
    // Shift 0: n times the increment, each step at most the largest increment.
    if (!value->Step(n, 0)) return;
    // The control is refreshed before the change event, so handlers already find it showing the
    // new value.
    Actualise();
    gui::ExecuteOnChange(*this);
}

void YSwitcher::OnStepForward(YEventArgs32B&) { StepBy(+1); }
void YSwitcher::OnStepBack(YEventArgs32B&) { StepBy(-1); }

bool YSwitcher::ClickGoesToBase() const {
    return Value() == nullptr && rightButton != nullptr && rightButton->IsVisible();
}

bool YSwitcher::OnEvent(InputEvent& event) {
    const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
    // Keeps just Ctrl, Alt and Shift, so other modifier bits in the event cannot block the wheel
    // below.
    const uint8_t mods = event.modifiers & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift);
    switch (event.kind) {
        case InputEvent::kLeftDown:
        case InputEvent::kLeftDoubleClick:
            // The press is consumed without any action; the menu opens on the release.
            if (!SwitcherInside(ClientRect(), at) || ClickGoesToBase()) break;
            return true;
        case InputEvent::kLeftUp:
            if (!SwitcherInside(ClientRect(), at) || ClickGoesToBase()) break;
            ShowChoiceMenu();
            return true;
        case InputEvent::kRightUp:
            if (!SwitcherInside(ClientRect(), at)) break;
            ResetToDefault(&event);
            return true;
        case InputEvent::kWheel: {
            // A switcher without a value leaves the wheel to the control base.
            if (mods != 0 || Value() == nullptr) break;
            const int32_t d = event.wheelDelta;
            // One wheel notch is 120 units. A delta of 240 gives 2 steps and -150 gives -1, while
            // smaller deltas from touchpads still count as one step by their sign, so 30 gives +1.
            // A delta of 0 steps nothing but is consumed.
            StepBy(std::abs(d) > 119 ? d / 120 : (d > 0) - (d < 0));
            return true;
        }
        case InputEvent::kKeyDown:
            if (event.key == VKey::kUp || event.key == VKey::kDown) {
                if (Value() == nullptr) break;
                StepBy(event.key == VKey::kUp ? +1 : -1);
                return true;
            }
            if (event.key == VKey::kEnter && Value() != nullptr) {
                ShowChoiceMenu();
                return true;
            }
            break;
        case InputEvent::kKeyUp:
            if (event.key == VKey::kUp || event.key == VKey::kDown) return true;
            // Follows the Enter press: without a value both halves of the keystroke go to the
            // base.
            if (event.key == VKey::kEnter && Value() != nullptr) return true;
            break;
        default: break;
    }
    return YValueControl::OnEvent(event);
}

int32_t YSwitcher::HitTestFrame(YPixelPoint point) {
    // The point is not examined; with a value the whole control shows the same cursor.
    return Value() != nullptr ? kSwitcherCursorLink : YValueControl::HitTestFrame(point);
}

void YSwitcher::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("Switcher"));
    widgetxml::SetText(node, "control",
                       YString("Switcher is an alternative to a tracker or knob control, but it has a limited set "
                               "of values."));
    for (const char* item : kHelpItems) node.AddChild(YString("controlitem"))->Value().SetText(YString(item));
}

}  // namespace veltrane::inline gui
