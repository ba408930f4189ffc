#pragma once
// The sliders. YTracker ("tracker") is the horizontal slider: its handle is dragged along the
// track, a press outside the value text jumps there, Ctrl with the left button or the middle
// button drags finely (vertically, the pointer held in place), the wheel and the keys step, Home
// and End jump to the ends, Escape or Backspace undo the running drag. Given a maximum value it is
// the interval tracker: the left button moves the bottom limit, the right button the top one, and
// Alt sends the keys and the fine drag to the top limit. YVerticalTracker ("vtracker") is the
// narrow vertical slider, edited like a knob by vertical dragging.
//
// Where the value text lies and which value a pixel means are the style's answers
// (YStyle::GetTrackerRect, TrackerPositionToValue, GetVTrackerRect), asked of the style instance
// of the control's window on every use; the look is the style's too. GUI thread.

#include <cstdint>

#include "gui/widgets/values/value_drag_control.h"

namespace veltrane::inline gui {

class YTracker : public YValueControl {
public:
    enum DragState : uint8_t {
        kFineDrag = 0x01,      // a vertical fine drag (Ctrl with the left button, or the middle button)
        kPositionDrag = 0x02,  // the handle follows the pointer (left button; right on an interval)
    };

    /// Content type "tracker", the unit sizes "UnitAlphaTracker" and "UnitColorizeTracker", hover
    /// highlight, layoutratioy 0. With a maximum value it is an interval tracker. Owned values are
    /// deleted with the control.
    YTracker(YControl* parent, const YString& name, YValue* value = nullptr, bool ownsValue = false,
             YValue* maxValue = nullptr, bool ownsMaxValue = false);

    /// Stretches horizontally only.
    /// The control's help, then "control", "controlname" ("Tracker" or "Interval tracker") and one
    /// "controlitem" per usage line (the text-entry lines only while text entry is allowed).
    void GetHelp(YXmlNode& node) override;
    bool HasOwnHelp() override { return true; }
    /// Presses, releases, drags, the wheel and the keys; what it leaves goes to the control base.
    bool OnEvent(InputEvent& event) override;
    /// 4 (link) where a click edits the value as text (or while Shift is held), 13 (hollow)
    /// during a fine drag, 0 (arrow) during a position drag, else the control base's answer.
    int32_t HitTestFrame(YPixelPoint point) override;

    bool IsInterval() const { return MaxValue() != nullptr; }
    bool IsDragging() const { return (dragState & (kFineDrag | kPositionDrag)) != 0; }

    uint8_t dragState = 0;
    YPixelPoint anchor;           // control coordinates where the fine drag holds the pointer
    double savedPosition = 0;     // normalised value when the running drag began
    bool savedOnMaximum = false;  // the saved position belongs to the maximum value

private:
    bool OnLeftPress(const InputEvent& event, YPixelPoint at);
    bool OnRightPress(InputEvent& event, YPixelPoint at);
    /// Alt taps, text entry edits the value (left) or the maximum (right), else a press.
    bool OnDoubleClick(InputEvent& event, YPixelPoint at, bool right);
    /// A pointer move during a fine drag: steps by the vertical distance from the anchor.
    void FineDragTo(const InputEvent& event, YPixelPoint at);
    /// Remembers where the value (or the maximum) stands, for Escape during the drag that starts.
    void SavePosition(bool onMaximum);
    /// Escape or Backspace during a drag: the saved position back on the value it came from.
    void RestoreSavedPosition();
    /// Sets the value (or the maximum) to what the style says the x position means.
    void SetFromPosition(int32_t x, bool onMaximum);
    /// Text entry is allowed and Shift is held or the point lies in the value text.
    bool TextEditWanted(uint8_t modifiers, YPixelPoint at);
    bool InsideText(YPixelPoint at);
    /// Alt sends the fine drag and the keys to the maximum when there is one.
    bool TargetsMaximum(uint8_t modifiers) const;
};

class YVerticalTracker : public YValueDragControl {
public:
    /// Content type "vtracker", hover highlight, layoutratiox 0, a minimal client height of 80.
    YVerticalTracker(YControl* parent, const YString& name, YValue* value = nullptr, bool ownsValue = false);

    /// The drag control's help, then "control" and "controlname" ("Vertical tracker").
    void GetHelp(YXmlNode& node) override;
    /// A click in the value text edits it as text.
    bool IsTextEntryPoint(YPixelPoint position) override { return IsInTextArea(position); }
    /// The point (control coordinates) lies in the style's vertical-tracker text rectangle.
    bool IsInTextArea(YPixelPoint point);
};

}  // namespace veltrane::inline gui
