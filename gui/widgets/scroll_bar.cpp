/*
 * Builds a scroll bar and keeps its page and position consistent when the range changes. The
 * constructor stores page and range as given and only fits the position, while SetRange corrects
 * page and position, shows or enables the bar through CanScroll and can raise the change event at
 * once.
 */
#include "gui/widgets/scroll_bar.h"

#include <algorithm>
#include <cstdint>

#include "gui/widgets/widget_menus.h"

YScrollBar::YScrollBar(YControl* parent, const YString& name, int32_t orientation, int32_t min, int32_t max,
                       int32_t pos, int32_t pageSize)
    : YControl(parent, name), page(pageSize), minimum(min), maximum(max) {
    tabStop = false;
    hoverHighlight = true;
    useParentHelp = true;
    layoutPlacement = 0;
    const bool horizontal = orientation == 1;
    SetContentType(horizontal ? kHorizontalContent : kVerticalContent);
    layoutRatioX = horizontal ? 100 : 0;
    layoutRatioY = horizontal ? 0 : 100;
    // Computed in 64 bits: a page or range near the int32 limits must not wrap.
    const int64_t last = static_cast<int64_t>(max) - pageSize + 1;
    if (pos < min) position = min;
    else if (static_cast<int64_t>(pos) + pageSize - 1 > max) position = static_cast<int32_t>(std::clamp<int64_t>(last, INT32_MIN, INT32_MAX));
    else position = pos;
    Invalidate();
}

bool YScrollBar::SetRange(int32_t min, int32_t max, int32_t pos, int32_t pageSize, bool notify) {
    minimum = min;
    maximum = max;
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    // The page is fitted first because the last position depends on it: range 0 to 99 with page 10
    // gives 90, so pos 95 becomes 90. With max below min, page becomes 1 and position min.
    page = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(pageSize, span)));
    const int64_t last = static_cast<int64_t>(max) - page + 1;
    position = static_cast<int32_t>(std::max<int64_t>(min, std::min<int64_t>(pos, last)));
    if (hideWhenUseless) SetVisible(CanScroll());
    else SetEnabled(CanScroll());
    Invalidate();
    return notify && ::ExecuteOnChange(*this);
}
