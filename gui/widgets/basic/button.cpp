/*
 * Turns mouse and key input into clicks, and keeps and draws the on state of push, toggle and
 * radio buttons. OnEvent tracks the held flags and calls the virtual press and release hooks; in a
 * plain button the release leads to Click, which switches the state and then notifies. A radio
 * button has no state of its own: it is on while the shared group integer equals its
 * switchedValue. The repeater overrides the hooks so that the press clicks and a timer repeats it
 * until release or a new layout.
 */
#include "gui/widgets/basic/button.h"

#include <algorithm>

#include "core/events/event_queue.h"
#include "graphics/drawer/drawer.h"
#include "gui/caption/caption.h"
#include "gui/control/style_services.h"
#include "gui/values/keyword_lists.h"
#include "xml/dom/widget_xml.h"

namespace veltrane::inline gui {

namespace {

// Inside the rectangle and, for a circular control, inside the circle.
bool OnShape(const YControl& control, bool circular, YPixelPoint local) {
    const int32_t w = control.Width(), h = control.Height();
    if (local.x < 0 || local.y < 0 || local.x >= w || local.y >= h) return false;
    if (!circular) return true;
    // The circle has half the shorter side as radius. For 40 x 24 the centre is (20, 12) and r is
    // 12: (30, 18) gives 100 + 36 = 136, within 144, but (31, 18) gives 157 and misses. The 64-bit
    // type keeps the squares from overflowing.
    const int64_t dx = local.x - w / 2, dy = local.y - h / 2, r = std::min(w, h) / 2;
    return dx * dx + dy * dy <= r * r;
}

}  // namespace

YButtonBase::YButtonBase(YControl* parent, const YString& name) : YStatic(parent, name, YCaptionRef()) {}

void YButtonBase::OnResetState() {
    YControl::ResetState();
    YEventArgs24 args;
    args.sender = this;
    resetEvent.ExecuteImmediately(args);
}

void YButtonBase::RaiseStateEvent(int64_t value) {
    YEventArgs32B args;
    args.sender = this;
    args.value = value;
    stateEvent.ExecuteImmediately(args);
}

YButton::YButton(YControl* parent, const YString& name, const YCaptionRef& caption, const YListenerRecord& handler)
    : YButtonBase(parent, name) {
    switchedCaption.Detach();
    flaggedCaption.Detach();
    wideCaption.Detach();
    // The share of the given caption replaces the empty one the base was built with.
    if (caption.Get() != nullptr) caption_ = caption;
    SetContentType(8);
    showFocus = true;
    hoverHighlight = true;
    SetDerivedLayoutLine(&buttonFlags);
    if (handler.receiver != nullptr) clickEvent.ConnectRecord(handler);
}

YButton::~YButton() = default;

YButton* YButton::YButton_Standard(YControl* parent, const YString& name, int32_t kind) {
    struct Kind {
        const char* text;
        int32_t icon;
        int32_t modal;
    };
    // The last column becomes modalValue. "Close" shares 2 with "Cancel", so both end a modal
    // window with the same result; "Process" has 0 and leaves the window open.
    static const Kind kKinds[] = {{"Ok", 45, 1},  {"Cancel", 46, 2}, {"Close", 26, 2},
                                  {"Yes", 45, 3}, {"No", 46, 4},     {"Process", 113, 0}};
    YCaptionRef caption;
    int32_t modal = 0;
    // A kind outside 0..5 still yields a button, with no standard caption and modal value 0.
    if (kind >= 0 && kind < 6) {
        caption = YCaptionRef::FromTextAndStdIcon(YString(kKinds[kind].text), kKinds[kind].icon, 1);
        modal = kKinds[kind].modal;
    }
    auto* button = new YButton(parent, name, caption);
    button->modalValue = modal;
    button->minClientSizeY = std::max(button->minClientSizeY, 24);
    return button;
}

// With a group, switchedState is ignored; the shared integer alone decides.
bool YButton::IsOn() const {
    if (group != nullptr) return *group == switchedValue;
    return switchedState.Get() != 0;
}

void YButton::SetSwitchedState(bool on) {
    if ((switchedState.Get() != 0) == on) return;
    switchedState.Set(on ? 1 : 0);
    Invalidate();
}

// Needs a non-null group. Returns true when it wrote the group value, and leaves redrawing this
// button to the caller.
bool YButton::SwitchRadio() {
    if (*group == switchedValue) {
        if ((buttonFlags & kUnswitchable) == 0) return false;
        *group = unswitchedValue;
        return true;
    }
    // This must run before the group value is overwritten, since the old value identifies the
    // button that goes off. With the group at 1, clicking the button of value 2 redraws the one of
    // value 1. The walk ends at null or back at this button, so the links may form a ring.
    for (YButton* other = nextInGroup; other != nullptr && other != this; other = other->nextInGroup) {
        if (other->switchedValue == *group) other->Invalidate();
    }
    *group = switchedValue;
    return true;
}

void YButton::SetSwitched(bool on) {
    if (group != nullptr) {
        // Past this line, a request for off reaches a button that is on; SwitchRadio then releases
        // it only with kUnswitchable, and the group takes unswitchedValue.
        if (!on && *group != switchedValue) return;  // an off radio button stays off
        if (SwitchRadio()) Invalidate();
        return;
    }
    SetSwitchedState(on);
}

void YButton::SetSwitchedValue(int32_t value) {
    switchedValue = value;
    Invalidate();
}

void YButton::SetUnswitchedValue(int32_t value) {
    unswitchedValue = value;
    Invalidate();
}

// The integer is borrowed and read at each state query, so it must outlive its use here. Null
// returns the button to its own switchedState.
void YButton::SetGroup(int32_t* groupValue) {
    group = groupValue;
    Invalidate();
}

void YButton::SetShowBackground(bool show) { SetContentType(show ? 8 : kNoBackground); }

void YButton::ReplaceExtraCaption(YCaptionRef& field, const YCaptionRef& caption) {
    ScopedLock hold(ControlLock());
    // The local copy takes its share before the field is overwritten, so the argument may be the
    // very field being replaced. The lock is the one GetCaption holds while it chooses.
    YCaptionRef keep(caption);
    field = keep;
    OnCaptionChanged(field);
    InvalidateMinimalSize();
}

void YButton::SetSwitchedCaption(const YCaptionRef& caption) {
    ReplaceExtraCaption(switchedCaption, caption);
    buttonFlags |= kHasSwitchedCaption;
    Invalidate();
}

void YButton::SetFlaggedCaption(const YCaptionRef& caption) {
    ReplaceExtraCaption(flaggedCaption, caption);
    Invalidate();
}

void YButton::SetWideCaption(const YCaptionRef& caption) {
    ReplaceExtraCaption(wideCaption, caption);
    Invalidate();
}

// Only the flag goes; the caption itself stays stored but GetCaption no longer picks it.
void YButton::ClearSwitchedCaption() {
    buttonFlags &= ~kHasSwitchedCaption;
    Invalidate();
}

void YButton::OnCaptionChanged(YCaptionRef& caption) { caption.Detach().textLayout = 0; }

void YButton::SetDefaultButton() {
    buttonFlags2 |= kDefaultButton;
    SetFont(1);
    // Without a top window, only the flag and the font are set and no window learns of the button.
    if (YControl* window = TopWindow()) {
        window->defaultButton = this;
        window->AddWindowObserver(this);
    }
}

// Picks by priority: the wide caption if enabled and it fits in both directions, then the flagged,
// the switched and the normal one. A wide caption of 120 x 20 in a space of 100 x 24 is passed
// over. Radio buttons do not use the switched caption, even when on.
YCaptionRef YButton::GetCaption(YDrawer* drawer, int32_t availableWidth, int32_t availableHeight) {
    ScopedLock hold(ControlLock());
    if (availableWidth > 0 && drawer != nullptr && (buttonFlags & kWideCaption) != 0) {
        if (const YCaption* wide = AsCaption(wideCaption)) {
            const YPixelSize size = wide->GetNaturalSize(*drawer);
            if (size.width <= availableWidth && size.height <= availableHeight) return wideCaption;
        }
    }
    if (flagState.Get() != 0) return flaggedCaption;
    if ((buttonFlags & kHasSwitchedCaption) != 0 && group == nullptr && switchedState.Get() != 0) return switchedCaption;
    return caption_;
}

void YButton::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    {
        ScopedLock hold(ControlLock());
        LoadCaptionXml(caption_, element);
    }
    using widgetxml::Find;
    if (YVariant* v = Find(element, "defaultbutton"); v != nullptr && v->ToInt() != 0) SetDefaultButton();
    // An absent attribute leaves the bit as it was; only a present one sets or clears it.
    const auto flag = [&](const char* name, uint8_t& flags, uint8_t bit) {
        if (YVariant* v = Find(element, name)) flags = v->ToBool() ? (flags | bit) : (flags & ~bit);
    };
    flag("switchable", buttonFlags, kSwitchable);
    flag("unswitchable", buttonFlags, kUnswitchable);
    flag("buttoncolored", buttonFlags2, kButtonColored);
    if (YVariant* v = Find(element, "switched")) {
        const int32_t on = v->ToInt();
        if (group != nullptr) {
            // A 0 is ignored in a group, where being off just means that the shared integer holds
            // another value.
            if (on != 0) SetSwitched(true);
        } else {
            SetSwitchedState(on != 0);
        }
    }
    if (YVariant* v = Find(element, "switchedvalue")) SetSwitchedValue(v->ToInt());
    if (YVariant* v = Find(element, "unswitchedvalue")) SetUnswitchedValue(v->ToInt());
    if (YVariant* v = Find(element, "modalvalue")) {
        const YString text = v->ToString();
        const int32_t index = text.IsEmpty() ? 0 : ModalValueNames().Find(text);
        // Both "not found" and the first name of the list end as 0, the value with which Click
        // leaves the window open.
        modalValue = index < 1 ? 0 : index;
    }
    if (YVariant* v = Find(element, "showbackground")) SetShowBackground(v->ToBool());
}

void YButton::Arrange() {
    YControl::Arrange();
    // A new layout forgets a press in progress, so a mouse release that follows it does not click.
    buttonFlags &= ~(kMousePressed | kKeyPressed);
}

uint8_t YButton::GetDrawState() {
    // The base's pressed bit is dropped and worked out anew, so a button that is on looks pressed
    // even when nobody holds it.
    uint8_t state = YControl::GetDrawState() & ~kPressed;
    if (IsOn() || (buttonFlags & (kMousePressed | kKeyPressed)) != 0) state |= kPressed;
    return state;
}

bool YButton::PaintBackground(YDrawer& drawer) {
    if (ContentType() != kNoBackground) {
        if ((buttonFlags & kSwitchable) != 0 && (buttonFlags2 & kButtonColored) != 0) {
            SetColorizeColor(IsOn() ? 0xFF00FF00u : 0xFFFF0000u);
        }
        return YStatic::PaintBackground(drawer);
    }
    if (backgroundAlpha == 0) return true;
    const uint8_t state = GetDrawState();
    if (pressedAlpha == 255) highlightState = (state & kPressed) != 0;
    // A negative override means none; otherwise its lowest bit, flipped by invertedBackground,
    // replaces the highlight chosen above.
    if (highlightOverride >= 0) highlightState = ((highlightOverride ^ (invertedBackground ? 1 : 0)) & 1) != 0;
    const bool defaultColour = backgroundColourIndex == -1 && (backgroundColour >> 24) == 0;
    // A colour with zero alpha counts as unset and is taken from the style by index, where -1
    // stands for entry 1.
    uint32_t c = (backgroundColour >> 24) == 0
                     ? drawer.GetStdColor(backgroundColourIndex == -1 ? 1 : backgroundColourIndex)
                     : backgroundColour;
    const uint32_t A = c >> 24;
    uint32_t a = 0;
    if (state & kPressed) {
        if (pressedAlpha == 0) return true;
        // Adding 1 before the shift lets 255 act as a full factor. An opaque colour with
        // pressedAlpha 128 gives 128, which the 230 scaling below turns into 115; with
        // pressedAlpha 255 the result is 230.
        a = ((A + 1) * pressedAlpha) >> 8;
        if (defaultColour) c = StaticContrastColour(c);
        a = (a * 230 + 230) >> 8;
    } else if (state & kHighlighted) {
        // Under the pointer (draw-state value 4).
        a = (30 * (A + 1)) >> 8;
    }
    // Neither pressed nor highlighted leaves a at 0, and with backgroundAlpha up to 255 the shift
    // then gives 0, so an idle button without background draws nothing.
    const uint32_t alpha = ((a + 1) * backgroundAlpha) >> 8;
    if (alpha == 0) return true;
    YPixelRect all{0, 0, Width() - 1, Height() - 1};
    drawer.FillRectangle(all, (c & 0x00FFFFFFu) | (alpha << 24), BlendMode::AlphaBlend);
    return true;
}

bool YButton::OnEvent(InputEvent& event) {
    const YPixelPoint at{event.x, event.y};
    switch (event.kind) {
        case InputEvent::kLeftDown:
        case InputEvent::kLeftDoubleClick: {
            const uint8_t mods = event.modifiers & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift);
            // Exactly Ctrl+Alt, without Shift, is consumed without starting a press.
            if (mods == (InputEvent::kCtrl | InputEvent::kAlt)) return true;
            // The flag is set before the hook runs, so code called from OnPress already sees the
            // button as held; a false result takes it back.
            buttonFlags |= kMousePressed;
            if (!OnPress(at)) buttonFlags &= ~kMousePressed;
            Invalidate();
            return true;
        }
        case InputEvent::kLeftUp:
            if (buttonFlags & kMousePressed) {
                // Cleared before OnRelease, so the draw state no longer counts the mouse as
                // holding the button when the click is handled.
                buttonFlags &= ~kMousePressed;
                RequestRelayout();
                OnRelease(at);
            }
            return true;
        case InputEvent::kKeyDown:
            if (event.key != 13) break;
            buttonFlags |= kKeyPressed;
            RequestRelayout();
            OnKeyPress(at);
            return true;
        case InputEvent::kKeyUp:
            if (event.key != 13) break;
            if (buttonFlags & kKeyPressed) {
                buttonFlags &= ~kKeyPressed;
                RequestRelayout();
            }
            // Unlike the mouse release, this is passed on even if kKeyPressed is already gone, for
            // instance after Arrange.
            OnKeyRelease(at);
            return true;
        default: break;
    }
    return YControl::OnEvent(event);
}

int32_t YButton::HitTestFrame(YPixelPoint) { return 4; }

// The state switches first, so listeners see the new one. Clicking a radio button that stays on
// still raises the change and click events.
void YButton::Click(YPixelPoint position) {
    if ((buttonFlags & kSwitchable) != 0 && (buttonFlags & kToggleOnClick) != 0) {
        if (group != nullptr) SwitchRadio();
        else switchedState.Set(switchedState.Get() != 0 ? 0 : 1);
        Invalidate();
    }
    PostOnChange();
    YEventArgs32B args;
    args.sender = this;
    // y fills the upper and x the lower 32 bits: (5, 2) becomes 2 * 2^32 + 5. The unsigned casts
    // keep the sign bits of a negative x out of y.
    args.value = (int64_t{static_cast<uint32_t>(position.y)} << 32) | static_cast<uint32_t>(position.x);
    // Without a modal value, listeners are served later from the global queue. With one, they must
    // run at once, so that they finish before EndModal closes the window.
    if (modalValue == 0) {
        clickEvent.Post(&GlobalEventQueue(), args);
        return;
    }
    clickEvent.ExecuteImmediately(args);
    YControl* window = TopWindow();
    if (window != nullptr && window->Native() != nullptr) window->EndModal(modalValue);
}

bool YButton::OnPress(YPixelPoint) { return true; }

void YButton::OnRelease(YPixelPoint position) {
    const YPixelPoint window = WindowPosition();
    // The event position is relative to the window, hence the subtraction. Releasing outside the
    // shape gives no click, so a user can cancel by dragging off.
    if (!OnShape(*this, circularShape, {position.x - window.x, position.y - window.y})) return;
    Click(position);
}

void YButton::OnKeyPress(YPixelPoint) {}

void YButton::OnKeyRelease(YPixelPoint position) { Click(position); }

bool YButton::SaveState(YXmlNode& node) {
    const bool base = YControl::SaveState(node);
    // A plain push button has no state to keep and reports just what the base saved.
    if (group == nullptr && (buttonFlags & kSwitchable) == 0) return base;
    widgetxml::SetInt8(node, "switched", IsOn() ? 1 : 0);
    return true;
}

void YButton::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    YVariant* v = widgetxml::Find(node, "switched");
    if (group != nullptr) {
        // Only a saved 1 acts on the group; the zeros of its other buttons are skipped, so they
        // cannot disturb the shared value whatever the loading order.
        if (v != nullptr && v->ToInt() != 0) SetSwitched(true);
    } else if (buttonFlags & kSwitchable) {
        // A missing attribute keeps the current state.
        if (v != nullptr) SetSwitchedState(v->ToInt() != 0);
    }
    RaiseStateLoaded();
}

// ---- the repeater ----

YRepeaterButton::YRepeaterButton(YControl* parent, const YString& name, const YCaptionRef& caption,
                                 const YListenerRecord& handler)
    : YButton(parent, name, caption, handler) {}

void YRepeaterButton::Arrange() {
    YButton::Arrange();
    // The base has just forgotten the press, so the repetition must end with it.
    Stop();
}

// Clicks on the press itself and not on release, so a short tap gives one click; repeats begin
// after firstDelay.
bool YRepeaterButton::OnPress(YPixelPoint position) {
    Click(position);
    currentInterval = firstDelay;
    YTimer::Start(currentInterval);
    return true;
}

// Each further key-down clicks again and starts over at firstDelay.
void YRepeaterButton::OnKeyPress(YPixelPoint position) { OnPress(position); }
void YRepeaterButton::OnRelease(YPixelPoint) { Stop(); }
void YRepeaterButton::OnKeyRelease(YPixelPoint) { Stop(); }
void YRepeaterButton::Stop() { YTimer::Stop(); }

void YRepeaterButton::OnTimer() {
    YPixelPoint at{0, 0};
    if (YControl* window = TopWindow(); window != nullptr && window->Native() != nullptr) {
        at = window->GetCursorPosRelative();
    }
    Click(at);
    // Each wait is a tenth shorter, cut to a whole number and never below minimalInterval: 400,
    // 360, 324, 291. Starting again from firstDelay happens only in OnPress.
    currentInterval = std::max(static_cast<int32_t>(currentInterval * 0.9), minimalInterval);
    YTimer::Start(currentInterval);
}

}  // namespace veltrane::inline gui
