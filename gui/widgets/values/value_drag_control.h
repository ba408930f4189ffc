#pragma once
// YValueDragControl: the value control edited with the mouse and the keyboard alone. Dragging up
// (or sideways) changes the value continuously, the wheel and the arrow keys step it, Home and End
// jump to the ends, Escape or Backspace undo a drag, a right click opens the parameter menu or
// resets, Shift with a click or a double click opens text entry or the choice popup, and Alt with
// a press and a release taps a period. The base of the knob, the value button and the vertical
// tracker, which add their painting and their text-entry zone. GUI thread.

#include <cstdint>

#include "gui/widgets/values/value_control.h"

namespace veltrane::inline gui {

class YValueDragControl : public YValueControl {
public:
    enum DragFlags : uint8_t {
        kDragging = 0x01,
        kClickOpensList = 0x02,  // a left click opens the choice popup
        kClickCycles = 0x04,     // a left click steps to the next entry, Ctrl with a right press back
        kHalfCoarse = 0x08,      // the coarse drag factor is 2 instead of 4
        kHorizontalDrag = 0x10,  // drag along x instead of y
    };

    /// No maximum value; the value bar runs along x. Subclasses set the other flags.
    YValueDragControl(YControl* parent, const YString& name, YValue* value = nullptr, bool ownsValue = false);

    /// The control's help, then one "controlitem" per usage line (the text-entry line only with
    /// kTextEntry).
    void GetHelp(YXmlNode& node) override { HelpText(node); }
    bool HasOwnHelp() override { return true; }
    /// Drags, the wheel, the keys and the clicks; what it leaves goes to the control base.
    bool OnEvent(InputEvent& event) override;
    int32_t HitTestFrame(YPixelPoint point) override { return GetCursor(point); }
    /// A new value also gets the drag divisor that belongs to it.
    void SetValue(YValue* value, bool owns) override;
    void ReadXml(YXmlNode& element) override;

    /// Whether a press at the position (control coordinates) asks for text entry; the knob
    /// answers true over its label.
    virtual bool IsTextEntryPoint(YPixelPoint position);
    virtual void EndDrag() { dragFlags &= ~kDragging; }

    void HelpText(YXmlNode& node);
    /// The standard cursor over the position: 4 (link) for a click that opens or cycles or for
    /// text entry, 13 (hollow) while dragging, else 12 (arrowlr) or 11 (arrowud).
    int32_t GetCursor(YPixelPoint position);
    /// Drag units per value step: 1000 / n for n named entries (0 < n <= 1000), else 1.
    static int32_t DivisorFor(const YValue* value);

    YPixelPoint lastPos;   // control coordinates of the last drag step
    YPixelPoint pressPos;  // where the left press that started the drag was
    int32_t divisor = 1;
    int32_t residual = 0;  // drag units not yet turned into steps
    double startValue = 0;
    uint8_t dragFlags = 0;

private:
    void StartDrag(YPixelPoint at, bool storePress);
    void DragTo(const InputEvent& event, YPixelPoint at);
    /// The choice popup for a discrete list, else text entry of the value.
    void OpenValueEntry();
    bool WantsTextEntry(uint8_t modifiers, YPixelPoint at);
};

}  // namespace veltrane::inline gui
