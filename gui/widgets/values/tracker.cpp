/*
 * Turns mouse, wheel and key input on a slider into changes of one bound value or, for an
 * interval, of a lower and an upper one. A press saves the current position and starts either a
 * position drag, where the value follows the pointer's x, or a fine drag, which steps it by
 * vertical movement from an anchor. Moves then act on the mode kept in dragState, a release ends
 * it, and Escape or Backspace puts the saved position back. The style supplies the geometry: the
 * text rectangle and the mapping from pixels to values. The vertical tracker adds only its setup,
 * help text and text area to the drag control it derives from.
 */
#include "gui/widgets/values/tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gui/control/style.h"
#include "gui/values/value.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kTrackerType = 11;   // "tracker"
constexpr int32_t kVTrackerType = 12;  // "vtracker"
constexpr int32_t kUnitAlphaTracker = 45;
constexpr int32_t kUnitColorizeTracker = 49;
constexpr int32_t kTrackerCursorArrow = 0;
constexpr int32_t kTrackerCursorLink = 4;
constexpr int32_t kCursorHollow = 13;

const char kTrackerDescription[] =
    "Slider is an alternative to knob control, which is used by dragging the handle horizontally. This way it is "
    "quicker to set the value roughly, but fine tuning is needed to get higher accuracy.";
const char kVTrackerDescription[] =
    "Vertical slider is used in special cases, where the value has vertical meaning. It's operated the same way as "
    "knobs and value buttons, mainly using vertical dragging.";

/// A usage line; `textEntry` lines show only while text entry is allowed.
struct HelpLine {
    const char* text;
    bool textEntry;
};

const HelpLine kTrackerHelp[] = {
    {"<control>Click and drag using the left mouse button</control> to change the value.", false},
    {"<control>Right mouse button</control> shows a menu with additional options. Hold <control>ctrl/cmd</control> to "
     "select the default value.",
     false},
    {"<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
     "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the value more "
     "precisely.",
     false},
    {"<control>Home key</control> configures the minimal possible value, conversely <control>end key</control> setups "
     "the maximal one.",
     false},
    {"<control>Esc or Backspace keys</control> restore the original value when either one is pressed during dragging.",
     false},
    {"<control>Shift + left mouse button or double-click</control> lets you edit the value as text. You can use the "
     "virtual keyboard or type on your computer keyboard.",
     true},
    {"<control>Alt + press then release</control> measures the time between the press and the release and applies it "
     "as a time/frequency tap. Usable only for certain values of course.",
     false},
};

const HelpLine kIntervalHelp[] = {
    {"<control>Click and drag using the left mouse button</control> to change the bottom limit.", false},
    {"<control>Shift + left mouse button or double-click</control> lets you edit the bottom value as text. You can use "
     "the virtual keyboard or type on your computer keyboard.",
     true},
    {"<control>Click and drag using the right mouse button</control> to change the top limit.", false},
    {"<control>Shift + right mouse button or double-click</control> lets you edit the top value as text. You can use "
     "the virtual keyboard or type on your computer keyboard.",
     true},
    {"<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle mouse "
     "button</control> or using <control>left mouse button while holding Ctrl</control> modifies the bottom limit "
     "more precisely.",
     false},
    {"<control>Esc or Backspace keys</control> restore the original value when either one is pressed during dragging.",
     false},
    {"<control>Home key</control> configures the minimal possible value, conversely <control>End key</control> sets "
     "the maximal one to the bottom limit. Hold <control>Alt key</control> to apply remarked tasks to the top limit.",
     false},
    {"<control>Alt + press then release</control> measures the time between the press and the release and applies it "
     "as time/frequency tap. Usable only for certain values of course.",
     false},
};

bool Held(uint8_t modifiers, uint8_t key) { return (modifiers & key) != 0; }

/// Alt without Ctrl and Shift.
bool AltAlone(uint8_t modifiers) {
    return (modifiers & (InputEvent::kAlt | InputEvent::kCtrl | InputEvent::kShift)) == InputEvent::kAlt;
}

/// The style the control's window paints with, when it answers the tracker geometry.
YStyle* TrackerStyle(const YControl& control) { return dynamic_cast<YStyle*>(&control.StyleInstance()); }

// Edges are inclusive on all sides, so a rectangle with right below left contains no point.
bool TrackerContains(const YPixelRect& rect, YPixelPoint point) {
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

}  // namespace

// ---- YTracker

YTracker::YTracker(YControl* parent, const YString& name, YValue* value, bool ownsValue, YValue* maxValue,
                   bool ownsMaxValue)
    : YValueControl(parent, name, value, ownsValue, maxValue, ownsMaxValue) {
    SetContentType(kTrackerType);
    captionAlphaMetric = kUnitAlphaTracker;
    captionTintMetric = kUnitColorizeTracker;
    hoverHighlight = true;
    layoutRatioY = 0;
    dragState = 0;
}

void YTracker::GetHelp(YXmlNode& node) {
    // The base writes its help first, and the tracker's own texts are then set on the same node.
    YControl::GetHelp(node);
    widgetxml::SetText(node, "control", YString(kTrackerDescription));
    const bool interval = IsInterval();
    widgetxml::SetText(node, "controlname", YString(interval ? "Interval tracker" : "Tracker"));
    const bool textEntry = (valueFlags & kTextEntry) != 0;
    // The parameter is generic because the two tables are arrays of different lengths and so of
    // different types. Passing them by reference keeps the length for the range loop.
    const auto add = [&](const auto& lines) {
        for (const HelpLine& line : lines) {
            if (!line.textEntry || textEntry) node.AddChild(YString("controlitem"))->Value().SetText(YString(line.text));
        }
    };
    if (interval) {
        add(kIntervalHelp);
    } else {
        add(kTrackerHelp);
    }
}

// Alt redirects an action to the upper limit only when there is one. On a plain tracker it is
// ignored here and the single value is used.
bool YTracker::TargetsMaximum(uint8_t modifiers) const { return Held(modifiers, InputEvent::kAlt) && IsInterval(); }

bool YTracker::InsideText(YPixelPoint at) {
    YStyle* style = TrackerStyle(*this);
    // Without a YStyle there is no known text rectangle, so no point counts as inside it and only
    // Shift can ask for text entry.
    return style != nullptr && TrackerContains(style->GetTrackerRect(*this), at);
}

bool YTracker::TextEditWanted(uint8_t modifiers, YPixelPoint at) {
    // The flag is tested first: with text entry off, neither Shift nor a press on the text holds
    // back a drag.
    return (valueFlags & kTextEntry) != 0 && (Held(modifiers, InputEvent::kShift) || InsideText(at));
}

// Must run before the press changes anything, because a position drag moves the value at once and
// Escape needs the position from before that.
void YTracker::SavePosition(bool onMaximum) {
    YValue* value = onMaximum ? MaxValue() : Value();
    savedOnMaximum = onMaximum;
    savedPosition = value != nullptr ? value->GetNormalised() : 0.0;
}

void YTracker::RestoreSavedPosition() {
    // The limit noted at the press decides which value is restored, so holding or releasing Alt
    // afterwards makes no difference.
    if (YValue* value = savedOnMaximum ? MaxValue() : Value()) value->SetNormalised(savedPosition);
    // The value is written before the change event runs, so listeners already see the restored
    // position.
    gui::ExecuteOnChange(*this);
    Actualise();
}

void YTracker::SetFromPosition(int32_t x, bool onMaximum) {
    YStyle* style = TrackerStyle(*this);
    if (style == nullptr) return;
    const double position = style->TrackerPositionToValue(*this, x);
    // A non-finite result from the style's mapping is dropped, leaving the value as it was.
    if (std::isfinite(position)) SetNormalisedValue(position, onMaximum);
}

bool YTracker::OnLeftPress(const InputEvent& event, YPixelPoint at) {
    // A fine drag left over from another button ends here, so that the new press alone decides the
    // mode.
    dragState &= ~kFineDrag;
    // Alt is tested first and wins over Ctrl and Shift. A tap saves no position and starts no
    // drag.
    if (Held(event.modifiers, InputEvent::kAlt)) {
        Tap(true, false);
        return true;
    }
    SavePosition(false);
    if (Held(event.modifiers, InputEvent::kCtrl)) {
        // A fine drag changes nothing on the press itself; the value moves only once the pointer
        // leaves the anchor.
        dragState |= kFineDrag;
        anchor = at;
    } else if (!TextEditWanted(event.modifiers, at)) {  // a press for text entry waits for its release
        dragState |= kPositionDrag;
        // The value jumps to the pointer right away, so a click without any movement also sets it.
        SetFromPosition(at.x, false);
    }
    return true;
}

bool YTracker::OnRightPress(InputEvent& event, YPixelPoint at) {
    dragState &= ~kFineDrag;
    // Stricter than the left button: Alt together with Ctrl or Shift is not a tap here and goes on
    // to the checks below.
    if (AltAlone(event.modifiers)) {
        Tap(true, true);
        return true;
    }
    if (TextEditWanted(event.modifiers, at)) return true;
    if (!IsInterval()) {
        // Without an upper limit there is nothing for the right button to drag, so it serves the
        // reset to the default instead.
        ResetToDefault(&event);
        return true;
    }
    SavePosition(true);
    // A plain assignment, so the position drag becomes the sole mode. The move handler then uses
    // pressedRight to send it to the upper limit.
    dragState = kPositionDrag;
    SetFromPosition(at.x, true);
    return true;
}

bool YTracker::OnDoubleClick(InputEvent& event, YPixelPoint at, bool right) {
    dragState &= ~kFineDrag;
    // The same Alt rules as for single presses: any Alt for the left button, Alt alone for the
    // right.
    if (right ? AltAlone(event.modifiers) : Held(event.modifiers, InputEvent::kAlt)) {
        Tap(true, right);
        return true;
    }
    if (valueFlags & kTextEntry) {
        // Opens the editor wherever the double-click falls, without needing Shift or the text
        // rectangle.
        EditAsText(right);
        return true;
    }
    // With text entry off, the second click of a quick pair acts like an ordinary press and can
    // start a drag.
    return right ? OnRightPress(event, at) : OnLeftPress(event, at);
}

void YTracker::FineDragTo(const InputEvent& event, YPixelPoint at) {
    double scale = WindowScale();
    // The negated comparison also catches NaN. A zero, negative or non-finite scale is replaced by
    // 1 so that the division below stays meaningful.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
    // Four steps per unscaled pixel, with upward movement positive: 10 pixels up at scale 2 give 4
    // * 10 / 2 = 20 steps. Horizontal movement adds nothing to the value.
    const double steps = std::round(4.0 * (anchor.y - at.y) / scale);
    // The clamp comes before the cast because converting a double outside the int32 range is
    // undefined.
    StepValue(static_cast<int32_t>(std::clamp(steps, -2147483647.0, 2147483647.0)), TargetsMaximum(event.modifiers));
    // Each event counts the distance from the anchor, so pointer and anchor must be brought
    // together again after it. Otherwise the next move would add the same distance a second time.
    if (at.x != anchor.x || at.y != anchor.y) {
        // The pointer goes back to the anchor so that a fine drag never runs out of the screen;
        // where it cannot (touch, tablet mode, a refused warp) the anchor follows the pointer.
        anchor = SetCursorPos(anchor, at, event.pointer > 0);
    }
}

bool YTracker::OnEvent(InputEvent& event) {
    // Events carry window coordinates, while the anchor, the text rectangle and the position
    // mapping work relative to the control.
    const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
    const uint8_t modifiers = event.modifiers;
    const bool ctrl = Held(modifiers, InputEvent::kCtrl);
    switch (event.kind) {
        case InputEvent::kLeftDown: return OnLeftPress(event, at);
        case InputEvent::kLeftDoubleClick: return OnDoubleClick(event, at, false);
        case InputEvent::kLeftUp: {
            if (!pressedLeft) break;  // the press began elsewhere
            // A position drag ends here whatever keys are held, so letting go over the text does
            // not open the editor.
            if (dragState & kPositionDrag) {
                dragState = 0;
                return true;
            }
            // Read before the flag is cleared: a fine drag that ends on the text must not be taken
            // for a click asking for text entry.
            const bool fine = (dragState & kFineDrag) != 0;
            dragState &= ~kFineDrag;
            if (!fine && TextEditWanted(modifiers, at)) {
                EditAsText(false);
            } else if (Held(modifiers, InputEvent::kAlt)) {
                // Completes the tap begun by the press; the first argument is true for a press and
                // false for a release.
                Tap(false, false);
            }
            return true;
        }
        case InputEvent::kRightDown: return OnRightPress(event, at);
        case InputEvent::kRightDoubleClick: return OnDoubleClick(event, at, true);
        case InputEvent::kRightUp:
            // On a plain tracker the release is left to the base class.
            if (!pressedRight || !IsInterval()) break;
            dragState &= ~kFineDrag;
            if (dragState & kPositionDrag) {
                dragState = 0;
                return true;
            }
            if (AltAlone(modifiers)) {
                Tap(false, true);
            } else if (TextEditWanted(modifiers, at)) {
                EditAsText(true);
            }
            return true;
        case InputEvent::kMiddleDown:
            dragState |= kFineDrag;
            anchor = at;
            // Alt at the moment of the press picks which limit is saved. Nothing changes until the
            // pointer moves.
            SavePosition(TargetsMaximum(modifiers));
            return true;
        case InputEvent::kMiddleUp: dragState &= ~kFineDrag; return true;
        case InputEvent::kMove:
            // Tested before the position drag, so when both flags are set the fine drag gets the
            // move.
            if (dragState & kFineDrag) {
                FineDragTo(event, at);
                return true;
            }
            if (dragState & kPositionDrag) {
                // The mode does not record which button started it, so the held button selects the
                // limit: left for the lower, right for the upper. With neither held, the move goes
                // to the base class.
                if (pressedLeft) {
                    SetFromPosition(at.x, false);
                    return true;
                }
                if (pressedRight && IsInterval()) {
                    SetFromPosition(at.x, true);
                    return true;
                }
            }
            break;
        case InputEvent::kLeave:
            // Sent to a capture holder when the window took its buttons away: the drag is over.
            dragState = 0;
            break;
        case InputEvent::kWheel: {
            // With a modifier held the wheel is not handled here and passes to the base class.
            if (modifiers & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift)) break;
            const int32_t d = event.wheelDelta;
            // Each full notch of 120 counts 4 steps and the remainder is dropped: 240 gives 8 and
            // 200 gives 4. Smaller deltas, as from high-resolution wheels, still give 4 in their
            // direction, so a delta of 30 is not lost to the integer division.
            const int32_t units = d > 119 || d < -119 ? d / 120 * 4 : d > 0 ? 4 : d < 0 ? -4 : 0;
            StepValue(units, false);
            return true;
        }
        case InputEvent::kKeyDown: {
            const bool onMaximum = TargetsMaximum(modifiers);
            switch (event.key) {
                case VKey::kEscape:
                case VKey::kBackspace:
                    // Outside a drag there is nothing to restore, so the key leaves both switches
                    // and reaches the base class.
                    if (!IsDragging()) break;
                    RestoreSavedPosition();
                    return true;
                case VKey::kEnd: SetNormalisedValue(1.0, onMaximum); return true;
                case VKey::kHome: SetNormalisedValue(0.0, onMaximum); return true;
                case VKey::kLeft:
                // Ctrl makes the arrow keys ten times finer, one step instead of ten. Alt may be
                // combined with it to move the upper limit of an interval.
                case VKey::kDown: StepValue(ctrl ? -1 : -10, onMaximum); return true;
                case VKey::kUp:
                case VKey::kRight: StepValue(ctrl ? 1 : 10, onMaximum); return true;
                default: break;
            }
            break;
        }
        case InputEvent::kKeyUp:
            // Consumes the releases belonging to the keys handled above. This is a range test, so
            // it relies on the codes of Home and the arrow keys lying between End and Down.
            if (event.key >= VKey::kEnd && event.key <= VKey::kDown) return true;
            if ((event.key == VKey::kEscape || event.key == VKey::kBackspace) && (dragState & kFineDrag)) return true;
            break;
        default: break;
    }
    return YValueControl::OnEvent(event);
}

int32_t YTracker::HitTestFrame(YPixelPoint point) {
    if (valueFlags & kTextEntry) {
        // Without a native window GetKeyModifiers answers 0.
        if (Held(GetKeyModifiers(), InputEvent::kShift) || InsideText(point)) return kTrackerCursorLink;
    }
    if (dragState & kFineDrag) return kCursorHollow;
    if (dragState & kPositionDrag) return kTrackerCursorArrow;
    return YValueControl::HitTestFrame(point);
}

// ---- YVerticalTracker

YVerticalTracker::YVerticalTracker(YControl* parent, const YString& name, YValue* value, bool ownsValue)
    : YValueDragControl(parent, name, value, ownsValue) {
    // Starts with no drag flags and no residual, so nothing is carried into the first drag.
    dragFlags = 0;
    residual = 0;
    SetContentType(kVTrackerType);
    hoverHighlight = true;
    layoutRatioX = 0;
    // Gives the client area a minimum height of 80, since the slider runs vertically.
    minClientSizeY = 80;
}

void YVerticalTracker::GetHelp(YXmlNode& node) {
    // The shared help comes first, and then the description and name specific to this control are
    // set.
    HelpText(node);
    widgetxml::SetText(node, "control", YString(kVTrackerDescription));
    widgetxml::SetText(node, "controlname", YString("Vertical tracker"));
}

bool YVerticalTracker::IsInTextArea(YPixelPoint point) {
    YStyle* style = TrackerStyle(*this);
    // Uses the vertical tracker's own rectangle from the style. Without a YStyle the answer is
    // false for each point.
    return style != nullptr && TrackerContains(style->GetVTrackerRect(*this), point);
}

}  // namespace veltrane::inline gui
