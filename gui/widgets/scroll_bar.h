#pragma once
// YScrollBar: the scroll bar ("scrollbar"). Here its construction with a range and SetRange,
// through which every scrolling list, tree, selector and editor tells the bar how much there is
// to scroll; the bar's painting, dragging, wheel and its definition reader come with the
// composite widgets. GUI thread.

#include <cstdint>

#include "gui/control/control.h"

class YScrollBar : public YControl {
public:
    /// Orientation 1: horizontal ("hscrollbar", stretching along x); any other: vertical
    /// ("vscrollbar", stretching along y). Not a tab stop, hover states, help from the parent,
    /// placed "center,center". Minimum, maximum and page are kept as given (SetRange corrects
    /// them); the position is pulled into minimum .. maximum - page + 1.
    YScrollBar(YControl* parent, const YString& name, int32_t orientation, int32_t minimum, int32_t maximum,
               int32_t position, int32_t page);

    /// Page into 1 .. maximum - minimum + 1, position into minimum .. maximum - page + 1; the bar
    /// is shown (with hideWhenUseless) or enabled exactly when it has something to scroll, and
    /// repaints. With notify the change event runs at once: false when a listener failed, else
    /// true; without notify false.
    bool SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t page, bool notify);

    /// Something to scroll: maximum >= minimum + page.
    bool CanScroll() const { return static_cast<int64_t>(maximum) >= static_cast<int64_t>(minimum) + page; }

    int32_t position = 0;  // first visible unit
    int32_t page = 1;      // units visible at once
    int32_t minimum = 0;
    int32_t maximum = 0;   // last unit, inclusive
    bool hideWhenUseless = false;
    int32_t dragOffset = -1;  // the thumb drag: where it was grabbed, -1 when none
    int32_t dragStart = 0;

    static constexpr int32_t kHorizontalContent = 15;  // "hscrollbar"
    static constexpr int32_t kVerticalContent = 16;    // "vscrollbar"
};
