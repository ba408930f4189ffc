/*
 * Keeps a check box's state, which may live in another object's byte, and changes it on clicks,
 * keys, resets and loading. Input reaches OnEvent, which toggles, resets or opens the menu; a
 * change is written through the cell, repainted, passed to the radio group and then reported by
 * the change event. SetChecked takes the same path without the event. Values from outside are
 * brought into 0 to 2 where they are bound, set or loaded. Group members are plain pointers, so
 * the boxes must outlive the group's use of them.
 */
#include "gui/widgets/basic/check_box.h"

#include <algorithm>

#include "core/base/exception.h"
#include "gui/window/input_event.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/widget_xml.h"

namespace veltrane::inline gui {

namespace {

// Folds any byte into 0 to 2: 200 has the top bit set and gives 1, 5 gives 2, and 0 to 2 stay as
// they are.
uint8_t Normalised(uint8_t v) {
    if (v & 0x80) return 1;
    return v > 2 ? 2 : v;
}

}  // namespace

// The first checked box to join wins. A later one is set to 0, through its link if it has one,
// with no repaint and no change event.
void YRadioGroup::Add(YCheckBox& box) {
    members.push_back(&box);
    box.group = this;
    if (checked != nullptr) {
        box.state.Set(0);
    } else if (box.state.Get() != 0) {
        checked = &box;
    }
}

YCheckBox::YCheckBox(YControl* parent, const YString& name, const YCaptionRef& caption, YCell cell)
    : YStatic(parent, name, caption) {
    if (cell.IsLinked()) state.linked = cell.linked;
    else if (cell.given) state.value = cell.value;
    // Must run before the default is taken, so that the default also lies in 0 to 2. For a linked
    // cell the default is the target's value at this moment.
    NormaliseState();
    defaultState = state.Get();
    state.given = true;
    for (YCaptionRef& ref : stateCaptions) ref.Detach();
    SetContentType(kCheckBox);
    layoutRatioY = 0;
    hoverHighlight = true;
    showFocus = true;
    captionAlpha = 230;  // subdued, yet 4.5:1 on every element of the style
}

// Writes only when the value is out of range, so binding to a valid byte leaves the other object
// untouched.
void YCheckBox::NormaliseState() {
    const uint8_t v = state.Get();
    if (Normalised(v) != v) *state.Target() = Normalised(v);
}

// Makes this box the checked one whatever state it has just been given, and repaints only members
// whose state differs. A checked member toggled to 0 is therefore set back to 1; without a group
// nothing happens.
void YCheckBox::ApplyRadio() {
    if (group == nullptr) return;
    for (YCheckBox* member : group->members) {
        const uint8_t want = member == this ? 1 : 0;
        if (member->state.Get() != want) {
            member->state.Set(want);
            member->Invalidate();
        }
    }
    group->checked = this;
}

// A linked cell rebinds the box, a given one stores its value, and an empty one drops the link so
// that the box shows its own value again. Repeating the current link or value returns early,
// without repaint or radio step.
void YCheckBox::SetChecked(YCell cell) {
    if (cell.IsLinked()) {
        state.given = true;
        if (state.linked == cell.linked) return;
        state.linked = cell.linked;
        NormaliseState();
    } else if (cell.given) {
        state.given = true;
        const uint8_t v = Normalised(cell.value);
        if (state.Get() == v) return;
        *state.Target() = v;
    } else {
        if (state.linked == nullptr) return;
        state.linked = nullptr;
    }
    Invalidate();
    ApplyRadio();
}

void YCheckBox::Toggle() {
    const uint8_t current = state.Get();
    // With three states 2 wraps to 0, as (2 + 1) % 3 is 0. With two states any non-zero value goes
    // to 0.
    const uint8_t next = (options & kThreeState) ? static_cast<uint8_t>((current + 1) % 3) : (current == 0 ? 1 : 0);
    state.given = true;
    if (next != current) {
        *state.Target() = next;
        Invalidate();
        ApplyRadio();
    } else {
        ApplyRadio();
    }
    gui::ExecuteOnChange(*this);
}

void YCheckBox::ResetToDefaultState() {
    const uint8_t target = static_cast<uint8_t>(defaultState);
    if (state.Get() == target) return;
    state.Set(target);
    Invalidate();
    ApplyRadio();
    gui::ExecuteOnChange(*this);
    Actualise();
}

bool YCheckBox::OnEvent(InputEvent& event) {
    switch (event.kind) {
        case InputEvent::kLeftDown: {
            const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
            const int32_t w = Width(), h = Height();
            // A press outside the box is still consumed and does not reach the base control.
            if (at.x < 0 || at.y < 0 || at.x >= w || at.y >= h) return true;
            if (circularHitArea) {
                // The radius is half the shorter side. In a 40 by 20 box the centre is (20, 10)
                // and r is 10: (28, 16) gives 64 + 36 = 100 and toggles, (29, 16) gives 117 and
                // does not.
                const int64_t dx = at.x - w / 2, dy = at.y - h / 2, r = std::min(w, h) / 2;
                if (dx * dx + dy * dy > r * r) return true;
            }
            Toggle();
            return true;
        }
        case InputEvent::kRightUp: OnRightClick(event); return true;
        case InputEvent::kKeyDown:
            if (event.key != 13) break;
            Toggle();
            return true;
        case InputEvent::kKeyUp:
            // Swallows the release that belongs to the key press handled above; other keys go on
            // to the base control.
            if (event.key != 13) break;
            return true;
        default: break;
    }
    return YControl::OnEvent(event);
}

void YCheckBox::OnRightClick(const InputEvent& event) {
    if (IsMenuGesture(event.modifiers)) OpenMenu();
    else ResetToDefaultState();
}

void YCheckBox::OpenMenu() {
    WidgetMenuService* service = GetWidgetMenuService();
    if (service == nullptr) return;
    // The callback holds a bare pointer to this box, so it must not run once the box is destroyed.
    service->OpenMenu(*this, YString("Menu"), ParameterMenuItems(*this), [this](int32_t command) { OnMenuItem(command); });
}

void YCheckBox::OnMenuItem(int32_t command) {
    if (command == 1) {
        ResetToDefaultState();
    } else if (command == 2) {
        if (WidgetMenuService* service = GetWidgetMenuService()) service->ShowHelpWindow(*this);
    }
}

const YCaptionRef* YCheckBox::GetStateImage(int32_t stateIndex) const {
    // The captions are kept for states 1, 0 and 2, in that order.
    static const int32_t kSlot[3] = {1, 0, 2};
    // A valid state without a custom caption yields a null pointer, which callers must test for.
    if (stateIndex < 0 || stateIndex > 2) throw YException(YString("Invalid checkbox state to get image to."), 0);
    const int32_t slot = kSlot[stateIndex];
    return captionSet[slot] ? &stateCaptions[slot] : nullptr;
}

void YCheckBox::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    {
        ScopedLock hold(ControlLock());
        LoadCaptionXml(caption_, element);
    }
    using widgetxml::Find;
    // Only the lowest bit counts, moved to the flag's place: 1 and 3 both set 0x02, 2 clears it.
    if (YVariant* v = Find(element, "threestate")) options = (options & ~kThreeState) | ((v->ToInt() & 1) << 1);
    if (YVariant* v = Find(element, "default")) defaultState = v->ToInt();
    if (YVariant* v = Find(element, "check")) SetChecked(YCell::Given(static_cast<uint8_t>(v->ToInt())));
    if (YVariant* v = Find(element, "radiobutton")) options = (options & ~kRadioButton) | (v->ToInt() & 1);
}

bool YCheckBox::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    widgetxml::SetInt(node, "check", state.Get());
    return true;
}

void YCheckBox::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    // Hashed once: a window-state file holds one of these per check box.
    static const YHashedName kCheck = YHashedName::FromLiteral("check");
    YVariant* v = widgetxml::Find(node, kCheck);
    state.Set(Normalised(static_cast<uint8_t>(v != nullptr ? v->ToInt() : defaultState)));
    RaiseStateLoaded();
}

// Children are handled first; then the box drops its current value for the default, also in a
// linked byte.
void YCheckBox::OnStateLoaded() {
    ChildrenStateLoaded(*this);
    state.Set(Normalised(static_cast<uint8_t>(defaultState)));
    RaiseStateLoaded();
}

}  // namespace veltrane::inline gui
