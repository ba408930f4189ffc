#pragma once
// YScrollBar: the horizontal or vertical scroll bar ("scrollbar") over an integer range. It owns
// the range logic: clamping, line and page steps, the wheel, the keys, the thumb's pixels and
// the mapping of pointer positions to positions in the range. The style decides how long the
// arrow buttons at the ends are: it passes that length to HandleMouse and GetCursor (through
// YStyle::HandleScrollBarMouse and HitTestScrollBar) and lays the thumb out with LayoutThumb
// before painting it. GUI thread.
//
// Every position change made with the pointer, the wheel or the keys runs the change event at
// once (ExecuteOnChange); the setters run it only when asked to.

#include <cstdint>

#include "gui/control/control.h"

namespace veltrane::inline gui {

class YScrollBar : public YControl {
public:
    /// Orientation 1: horizontal ("hscrollbar", stretching along x); any other: vertical
    /// ("vscrollbar", stretching along y). Not a tab stop, hover states, help from the parent,
    /// placed "center,center". Minimum, maximum and page are kept as given (SetRange corrects
    /// them); the position is pulled into minimum .. maximum - page + 1.
    YScrollBar(YControl* parent, const YString& name, int32_t orientation, int32_t minimum, int32_t maximum,
               int32_t position, int32_t page);

    /// The control base's attributes, then "vertical" (true or absent: vertical), "mmin",
    /// "mmax", "pagesize" and "position", stored as read (not clamped).
    void ReadXml(YXmlNode& element) override;
    /// Left press and release go to the style's HandleScrollBarMouse, and pointer moves while
    /// the left button is held on the bar; the wheel moves by line steps (up on a vertical bar
    /// moves back, on a horizontal bar forward); PageUp/PageDown page, Home/End go to the ends,
    /// Left and Down step forward, Up and Right step back.
    bool OnEvent(InputEvent& event) override;
    /// At least the style's outer size of a bar (its thickness across, its images along): a bar
    /// docked at a side gets the room the style gives it rather than none.
    void AdjustMinimalSize(int32_t& width, int32_t& height) override;
    /// The style's HitTestScrollBar for the point; 0 when the style has none.
    int32_t HitTestFrame(YPixelPoint point) override;
    /// The base's state, then "mmin", "mmax", "pos" and "pagesize" in this order; true.
    bool SaveState(YXmlNode& node) override;
    /// The base's state, then "pagesize", "pos", "mmax", "mmin" (each defaulting to the current
    /// value) applied as SetRange without change event.
    void LoadState(YXmlNode& node) override;

    /// Page into 1 .. maximum - minimum + 1, position into minimum .. maximum - page + 1; the bar
    /// is shown (with hideWhenUseless) or enabled exactly when it has something to scroll, and
    /// repaints. With notify the change event runs at once: false when a listener failed, else
    /// true; without notify false.
    bool SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page, bool notify);
    /// Moves to Clamp(position); whether it changed. A change repaints and, with notify, runs the
    /// change event. (SetPosition(x, y) with two numbers still places the control.)
    bool SetPosition(int32_t to, bool notify) { return MoveTo(to, notify); }
    using YControl::SetPosition;
    /// Makes the half-open unit range [a, b) visible with as small a move as the rules allow.
    void ScrollIntoView(int32_t a, int32_t b, bool notify);
    /// Range 0..100, position 0, page 100: shown (or enabled), repainted, the change event with
    /// notify, then hidden (or disabled).
    void Reset(bool notify);
    bool PageBack(bool notify) { return MoveTo(static_cast<int64_t>(position) - page, notify); }
    bool PageForward(bool notify) { return MoveTo(static_cast<int64_t>(position) + page, notify); }
    bool ScrollToStart(bool notify) { return MoveTo(minimum, notify); }
    /// Moves by n line steps (negative n: back), clamped; whether it changed.
    bool StepLines(int32_t n, bool notify) {
        return MoveTo(static_cast<int64_t>(position) + static_cast<int64_t>(n) * LineStep(), notify);
    }
    /// To maximum - page + 1 (the minimum when maximum < minimum), not clamped further.
    bool ScrollToEnd(bool notify);

    /// Recomputes thumbStart and thumbEnd for arrow buttons of length `arrow` and a thumb at least
    /// `minimalThumb` pixels long. The style calls it before painting the bar.
    void LayoutThumb(int32_t arrow, int32_t minimalThumb);
    /// The pointer logic for arrow buttons of length `arrow` (the style's HandleScrollBarMouse
    /// calls it): arrows step a line, the track outside the thumb pages, the thumb drags. Uses
    /// the thumb of the last LayoutThumb.
    void HandleMouse(int32_t arrow, const InputEvent& event);
    /// 9 ("move") while dragging or over the thumb, 4 ("link") over an arrow button, else 0
    /// ("arrow"); the point in control coordinates.
    int32_t GetCursor(int32_t arrow, YPixelPoint point) const;

    /// Below the minimum: the minimum; a page running past the maximum: maximum - page + 1
    /// (which may lie below the minimum when the range is shorter than a page); else v.
    int32_t Clamp(int64_t v) const;
    /// max(page / 16, 1).
    int32_t LineStep() const { return page / 16 > 1 ? page / 16 : 1; }
    bool IsHorizontal() const { return ContentType() == kHorizontalContent; }
    /// Along the bar: the width of a horizontal bar (while collapsed, the larger of its two
    /// widths), the height of a vertical one (while collapsed, the collapsed height).
    int32_t Length() const;

    /// Shows (hideWhenUseless) or enables the bar; hides or disables it for false.
    void ShowUsable(bool usable);

    /// Something to scroll: maximum >= minimum + page.
    bool CanScroll() const { return static_cast<int64_t>(maximum) >= static_cast<int64_t>(minimum) + page; }

    int32_t position = 0;  // first visible unit
    int32_t page = 1;      // units visible at once
    int32_t minimum = 0;
    int32_t maximum = 0;  // last unit, inclusive
    bool hideWhenUseless = false;
    int32_t dragOffset = -1;  // the thumb drag: where it was grabbed from the thumb start, -1 when none
    bool dragging = false;
    int32_t thumbStart = 0;  // pixels along the bar, both inclusive (LayoutThumb)
    int32_t thumbEnd = 0;

    static constexpr int32_t kHorizontalContent = 15;  // "hscrollbar"
    static constexpr int32_t kVerticalContent = 16;    // "vscrollbar"

private:
    /// Moves to Clamp(candidate); a change repaints and, with notify, runs the change event.
    bool MoveTo(int64_t candidate, bool notify);
    /// Repaints after a position change and, with notify, runs the change event.
    void Changed(bool notify);
    /// The along-axis coordinate of a window point, relative to the bar.
    int32_t AlongAxis(int32_t x, int32_t y) const;
};

}  // namespace veltrane::inline gui
