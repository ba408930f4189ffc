/*
 * Turns mouse, wheel and keyboard events into changes of the bound value. OnEvent sorts the
 * events; a drag runs through StartDrag, DragTo and EndDrag, which share dragFlags, lastPos,
 * residual and startValue, and each move ends in the base's StepValue. Single left clicks that
 * open text entry, open the list or cycle entries act on the release: their press leaves kDragging
 * clear, and the release tells a click from a drag by that flag. The divisor has to match the
 * bound value, so the constructor, SetValue and ReadXml each compute it again.
 */
#include "gui/widgets/values/value_drag_control.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "gui/values/value.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kDragCursorLink = 4;
constexpr int32_t kDragCursorArrowUpDown = 11;
constexpr int32_t kDragCursorArrowLeftRight = 12;
constexpr int32_t kDragCursorHollow = 13;

const char* const kHelpLines[] = {
    "<control>Click and drag using the left mouse button</control> to change the value.",
    "<control>Right mouse button</control> shows a menu with additional options. Hold <control>ctrl/cmd</control> to "
    "select the default value.",
    "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
    "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the value more "
    "precisely.",
    "<control>Home key</control> configures the minimal possible value, conversely <control>end key</control> setups "
    "the maximal one.",
    "<control>Esc or Backspace keys</control> restore the original value when either one is pressed during dragging.",
    "<control>Shift + left mouse button</control> or <control>double-click using left mouse button</control> lets you "
    "edit the value as text. You can use the virtual keyboard or type on your computer keyboard. In some cases this "
    "shows a menu with all possible values instead.",
    "<control>Alt + press then release</control> measures the time between the press and the release and applies it "
    "as time/frequency tap. Usable only for certain values of course.",
};
// Index in kHelpLines, counted from 0, of the line about editing the value as text. HelpText skips
// that line without kTextEntry, so lines added or moved above it change this number.
constexpr int32_t kTextEntryHelpLine = 5;

bool ModifierKeyHeld(const InputEvent& event, uint8_t key) { return (event.modifiers & key) != 0; }

}  // namespace

YValueDragControl::YValueDragControl(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YValueControl(parent, name, value, ownsValue) {
    valueFlags |= kHorizontal;
    // The base constructor bound the value without reaching this class's SetValue, since virtual
    // calls during base construction stay in the base, so the divisor is set here.
    divisor = DivisorFor(value);
}

int32_t YValueDragControl::DivisorFor(const YValue* value) {
    if (value == nullptr || !value->IsDiscrete()) return 1;
    const int32_t n = value->GetItemCount();
    // With 4 entries a step takes 1000 / 4 = 250 units; DragTo counts 4 units per pixel at scale
    // 1, so an entry passes about every 63 pixels. Above 1000 entries the quotient would be 0, and
    // DragTo divides by it, hence the 1.
    return n > 0 && n <= 1000 ? 1000 / n : 1;
}

void YValueDragControl::SetValue(YValue* value, bool owns) {
    YValueControl::SetValue(value, owns);
    divisor = DivisorFor(Value());
    // Units left over from the old divisor have no meaning under the new one: 200 units are less
    // than one step at divisor 250 but 200 steps at divisor 1.
    residual = 0;
}

void YValueDragControl::ReadXml(YXmlNode& element) {
    YValueControl::ReadXml(element);
    // The base may just have built another value from the element's children, so the divisor is
    // taken from Value() only after it returns.
    divisor = DivisorFor(Value());
    residual = 0;
}

bool YValueDragControl::IsTextEntryPoint(YPixelPoint) { return false; }

void YValueDragControl::HelpText(YXmlNode& node) {
    YControl::GetHelp(node);
    const int32_t count = static_cast<int32_t>(std::size(kHelpLines));
    for (int32_t i = 0; i < count; ++i) {
        if (i == kTextEntryHelpLine && (valueFlags & kTextEntry) == 0) continue;
        node.AddChild(YString("controlitem"))->Value().SetText(YString(kHelpLines[i]));
    }
}

bool YValueDragControl::WantsTextEntry(uint8_t modifiers, YPixelPoint at) {
    // Shift asks for text entry anywhere on the control, IsTextEntryPoint only in a subclass's
    // zone. Without kTextEntry neither counts, and a press with Shift starts an ordinary drag.
    return (valueFlags & kTextEntry) != 0 && ((modifiers & InputEvent::kShift) != 0 || IsTextEntryPoint(at));
}

int32_t YValueDragControl::GetCursor(YPixelPoint position) {
    // The click modes come first, so their link cursor stays even while a middle-button drag runs.
    if (dragFlags & (kClickOpensList | kClickCycles)) return kDragCursorLink;
    if (WantsTextEntry(GetKeyModifiers(), position)) return kDragCursorLink;
    if (dragFlags & kDragging) return kDragCursorHollow;
    return (dragFlags & kHorizontalDrag) ? kDragCursorArrowLeftRight : kDragCursorArrowUpDown;
}

void YValueDragControl::StartDrag(YPixelPoint at, bool storePress) {
    dragFlags |= kDragging;
    // Middle-button and double-click drags pass false and leave pressPos as it was.
    if (storePress) pressPos = at;
    lastPos = at;
    residual = 0;
    // Escape and Backspace go back to this normalised value.
    startValue = Value() != nullptr ? Value()->GetNormalised() : 0.0;
}

void YValueDragControl::OpenValueEntry() {
    YValue* value = Value();
    // With the divisor from DivisorFor, two or more units per step means a list of 1 to 500
    // entries: 1000 / 500 = 2, but 1000 / 501 = 1. Longer lists, continuous values and controls
    // with a maximum value get text entry.
    if (divisor >= 2 && value != nullptr && MaxValue() == nullptr && (valueFlags & kChoicePopup) != 0 &&
        value->IsDiscrete()) {
        ShowChoicePopup();
    } else {
        EditAsText(false);
    }
}

void YValueDragControl::DragTo(const InputEvent& event, YPixelPoint at) {
    // Right or up counts as positive; y grows downwards, so the vertical difference is taken the
    // other way round.
    const int32_t d = (dragFlags & kHorizontalDrag) ? at.x - lastPos.x : lastPos.y - at.y;
    const double scale = std::max(1.0, WindowScale());
    // A pixel is 4 units at scale 1 and 2 at scale 2. With scale 1, divisor 250 and residual 200,
    // a move of 20 pixels gives 80 + 200 = 280: one step, and 30 units stay for the next move.
    const int64_t u = static_cast<int64_t>(std::round(d * 4.0 / scale)) + residual;
    int64_t steps = u / divisor;
    // Division truncates towards zero and the remainder keeps the sign, so -280 gives -1 and -30,
    // and both directions behave alike.
    residual = static_cast<int32_t>(u % divisor);
    // The coarse factor applies only at one unit per step, without Ctrl and without the middle
    // button. At scale 1 a pixel is then 16 steps, or 8 with kHalfCoarse, against 4 in a fine
    // drag.
    if (!ModifierKeyHeld(event, InputEvent::kCtrl) && divisor < 2 && !pressedMiddle)
        steps *= (dragFlags & kHalfCoarse) ? 2 : 4;
    if (at.x != lastPos.x || at.y != lastPos.y) {
        // The pointer goes back to where the step was measured, so a drag never runs out of
        // screen; where it cannot (touch, tablet mode, a refused warp) the step follows it.
        lastPos = SetCursorPos(lastPos, at, event.pointer != 0);
    }
    StepValue(static_cast<int32_t>(std::clamp<int64_t>(steps, INT32_MIN, INT32_MAX)), false);
}

bool YValueDragControl::OnEvent(InputEvent& event) {
    const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
    const bool ctrl = ModifierKeyHeld(event, InputEvent::kCtrl);
    const bool alt = ModifierKeyHeld(event, InputEvent::kAlt);
    const bool shift = ModifierKeyHeld(event, InputEvent::kShift);
    switch (event.kind) {
        case InputEvent::kLeftDown:
            // The release below reads this flag to choose between ending a drag and acting as a
            // click, so a drag left from before must not carry over.
            dragFlags &= ~kDragging;
            if (alt) {
                Tap(true, false);
                return true;
            }
            if (dragFlags & (kClickOpensList | kClickCycles)) return true;  // acts on release
            if (WantsTextEntry(event.modifiers, at)) return true;           // opens on release
            StartDrag(at, true);
            return true;
        case InputEvent::kMiddleDown:  // a drag of its own: Esc goes back to where this one began
            StartDrag(at, false);
            return true;
        case InputEvent::kMiddleUp: EndDrag(); return true;
        case InputEvent::kLeftUp:
            if (!pressedLeft) return true;  // the press began elsewhere
            // Tested before Alt, so a press that began a drag ends it even if Alt went down
            // meanwhile, and no tap is sent.
            if (dragFlags & kDragging) {
                EndDrag();
                return true;
            }
            if (alt) {
                Tap(false, false);
                return true;
            }
            // With both click flags set, a plain release cycles and one with Ctrl opens the list.
            // With kClickCycles alone, a Ctrl release falls through to the text-entry test.
            if ((dragFlags & kClickCycles) && !ctrl) {
                StepChoice(+1);
                return true;
            }
            if (dragFlags & kClickOpensList) {
                if (Value() != nullptr && MaxValue() == nullptr && Value()->IsDiscrete()) ShowChoicePopup();
                return true;
            }
            if (WantsTextEntry(event.modifiers, at)) OpenValueEntry();
            return true;
        case InputEvent::kLeftDoubleClick:
            EndDrag();
            if (alt) {
                Tap(true, false);
                return true;
            }
            if (dragFlags & kClickOpensList) return true;
            if (valueFlags & kTextEntry) {
                OpenValueEntry();
                return true;
            }
            StartDrag(at, false);
            return true;
        case InputEvent::kRightDown:
        case InputEvent::kRightDoubleClick:
            EndDrag();
            if (ctrl) {
                if (!alt && !shift && (dragFlags & kClickCycles)) {
                    StepChoice(-1);
                    return true;
                }
                return YValueControl::OnEvent(event);
            }
            // The right button taps the maximum value, the left button the value itself.
            if (alt && !shift) {
                Tap(true, true);
                return true;
            }
            return YValueControl::OnEvent(event);
        case InputEvent::kRightUp:
            if (alt) {
                Tap(false, true);
                return true;
            }
            ResetToDefault(&event);
            return true;
        case InputEvent::kLeave:  // the capture was lost
        case InputEvent::kFocusLost: EndDrag(); return YValueControl::OnEvent(event);
        case InputEvent::kMove:
            if ((dragFlags & kDragging) == 0) return YValueControl::OnEvent(event);
            DragTo(event, at);
            return true;
        case InputEvent::kWheel: {
            if (ctrl || alt || shift) return YValueControl::OnEvent(event);
            const int32_t w = event.wheelDelta;
            // A delta of 120 gives 4 units, 240 gives 8, and 300 also 8, as the division drops the
            // rest. Smaller deltas count by sign alone, so 30 gives 4 and -30 gives -4.
            const int32_t units = std::abs(w) >= 120 ? 4 * (w / 120) : w > 0 ? 4 : w < 0 ? -4 : 0;
            StepValue(units, false);
            return true;
        }
        case InputEvent::kKeyDown:
            switch (event.key) {
                case VKey::kBackspace:
                case VKey::kEscape:
                    if ((dragFlags & kDragging) == 0) return YValueControl::OnEvent(event);
                    // kDragging stays set, so the drag goes on and the next move steps from the
                    // restored value.
                    if (Value() != nullptr) Value()->SetNormalised(startValue);
                    gui::ExecuteOnChange(*this);
                    Actualise();
                    return true;
                case VKey::kEnd: SetNormalisedValue(1, false); return true;
                case VKey::kHome: SetNormalisedValue(0, false); return true;
                case VKey::kLeft:
                case VKey::kDown: StepValue(ctrl ? -1 : -10, false); return true;
                case VKey::kUp:
                case VKey::kRight: StepValue(ctrl ? 1 : 10, false); return true;
                default: return YValueControl::OnEvent(event);
            }
        case InputEvent::kKeyUp:
            // Relies on Home and the arrows lying between kEnd and kDown, as in the Windows
            // virtual-key codes. The presses were handled above, so their releases are consumed
            // too.
            if (event.key >= VKey::kEnd && event.key <= VKey::kDown) return true;
            if ((event.key == VKey::kBackspace || event.key == VKey::kEscape) && (dragFlags & kDragging)) return true;
            return YValueControl::OnEvent(event);
        default: return YValueControl::OnEvent(event);
    }
}

}  // namespace veltrane::inline gui
