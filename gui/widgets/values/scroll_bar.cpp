/*
 * Keeps a scroll position inside a range and translates pointer, wheel and key input into moves of
 * it. The style takes part in geometry: the thumb layout and the mouse handling receive the arrow
 * length as an argument, and mouse events are handed to the style first. The thumb edges from the
 * last layout decide what a press means, so the layout has to be current before the mouse handling
 * runs. Most moves go through one clamping step that repaints and notifies only when the position
 * really changes. Sums are made in 64 bits so that extreme ranges do not wrap.
 */
#include "gui/widgets/values/scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/base/saturate.h"
#include "gui/control/style.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorLink = 4;
constexpr int32_t kCursorMove = 9;

/// A double truncated toward zero into 64 bits; out of range (or not a number) saturates.
int64_t TruncToInt64(double v) {
    if (std::isnan(v)) return 0;
    // Casting a double outside the int64 range is undefined, so such values are cut off first.
    // Half the limit is returned so that callers can still add an arrow length or the minimum
    // without overflow.
    if (v >= 9.2e18) return INT64_MAX / 2;
    if (v <= -9.2e18) return INT64_MIN / 2;
    return static_cast<int64_t>(v);
}

/// Rounds half away from zero.
int32_t RoundAway(double v) { return Clamp32(TruncToInt64(v < 0 ? v - 0.5 : v + 0.5)); }

/// The style's operations beyond what the control base sees, when the control's style has them.
YStyle* ScrollBarStyleOf(const YControl& control) { return dynamic_cast<YStyle*>(&control.StyleInstance()); }

}  // namespace

YScrollBar::YScrollBar(YControl* parent, const YString& name, int32_t orientation, int32_t min, int32_t max, int32_t pos,
                       int32_t pageSize)
    : YControl(parent, name), page(pageSize), minimum(min), maximum(max) {
    tabStop = false;
    hoverHighlight = true;
    useParentHelp = true;
    layoutPlacement = 0;
    // Orientation 1 is horizontal; every other value makes a vertical bar.
    const bool horizontal = orientation == 1;
    SetContentType(horizontal ? kHorizontalContent : kVerticalContent);
    layoutRatioX = horizontal ? 100 : 0;
    layoutRatioY = horizontal ? 0 : 100;
    // Clamp reads the range and the page, so it can run only once those are set.
    position = Clamp(pos);
    Invalidate();
}

void YScrollBar::AdjustMinimalSize(int32_t& width, int32_t& height) {
    YControl::AdjustMinimalSize(width, height);
    auto* style = dynamic_cast<YStyle*>(&StyleInstance());
    if (style == nullptr) return;
    const YPixelSize outer = style->GetOuterSize(*this, {0, 0}, false);
    width = std::max(width, outer.width);
    height = std::max(height, outer.height);
}

int32_t YScrollBar::Clamp(int64_t v) const {
    // Computed in 64 bits: a page or range near the int32 limits must not wrap.
    if (v < minimum) return minimum;
    // The maximum is the last unit, not one past it, so the last position is maximum - page + 1:
    // with a range of 0 to 99 and a page of 10, 95 becomes 90.
    if (v + page - 1 > maximum) return Clamp32(static_cast<int64_t>(maximum) - page + 1);
    return static_cast<int32_t>(v);
}

int32_t YScrollBar::Length() const {
    if (!IsCollapsed()) return IsHorizontal() ? Width() : Height();
    return IsHorizontal() ? std::max(Width(), CollapsedSize().width) : CollapsedSize().height;
}

void YScrollBar::ShowUsable(bool usable) {
    if (hideWhenUseless) SetVisible(usable);
    else SetEnabled(usable);
}

void YScrollBar::Changed(bool notify) {
    Invalidate();
    if (notify) gui::ExecuteOnChange(*this);
}

// The page is fitted to the range before the position is fitted to the page. A range of 0 to 99
// with a page of 500 gives page 100 and position 0. A maximum below the minimum gives page 1 and
// the position at the minimum, because the lower limit is applied last.
bool YScrollBar::SetRange(int32_t min, int32_t max, int32_t pos, int32_t pageSize, bool notify) {
    minimum = min;
    maximum = max;
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    page = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(pageSize, span)));
    const int64_t last = static_cast<int64_t>(max) - page + 1;
    position = static_cast<int32_t>(std::max<int64_t>(min, std::min<int64_t>(pos, last)));
    ShowUsable(CanScroll());
    Invalidate();
    return notify && gui::ExecuteOnChange(*this);
}

// The comparison uses the clamped value, so pushing further against an end neither repaints nor
// notifies.
bool YScrollBar::MoveTo(int64_t candidate, bool notify) {
    const int32_t moved = Clamp(candidate);
    if (moved == position) return false;
    position = moved;
    Changed(notify);
    return true;
}

// Here b is one past the last unit. A stretch shorter than the page that sticks out at the far end
// is aligned to that end; otherwise its start becomes the position. At position 0 with a page of
// 10, units 12 to 15 move the bar to 5.
void YScrollBar::ScrollIntoView(int32_t a, int32_t b, bool notify) {
    const int64_t end = static_cast<int64_t>(position) + page;
    if (a >= position && b <= end) return;
    const bool shorter = static_cast<int64_t>(b) - a < page;
    MoveTo(shorter && a >= position ? static_cast<int64_t>(b) - page : a, notify);
}

void YScrollBar::Reset(bool notify) {
    minimum = 0;
    maximum = 100;
    position = 0;
    page = 100;
    // Listeners run while the bar is still shown or enabled; it is hidden or disabled only
    // afterwards, and a later SetRange decides again.
    ShowUsable(true);
    Invalidate();
    if (notify) gui::ExecuteOnChange(*this);
    ShowUsable(false);
}

bool YScrollBar::ScrollToEnd(bool notify) {
    // An empty range has no last page, so its end is the minimum.
    const int32_t end = maximum < minimum ? minimum : Clamp32(static_cast<int64_t>(maximum) - page + 1);
    if (end == position) return false;
    position = end;
    Changed(notify);
    return true;
}

// ---- Geometry and the pointer

void YScrollBar::LayoutThumb(int32_t arrow, int32_t minimalThumb) {
    double s = 0;
    double e = 1;
    if (maximum >= minimum) {
        const double k = 1.0 / (static_cast<double>(maximum) - minimum + 1);
        s = std::clamp((static_cast<double>(position) - minimum) * k, 0.0, 1.0);
        e = std::clamp((static_cast<double>(position) + page - minimum) * k, 0.0, 1.0);
    }
    const double track = static_cast<double>(Length()) - 2.0 * arrow - 1;
    s *= track;
    e *= track;
    if (minimalThumb > e - s + 1) {
        // A short thumb grows equally on both sides, and the part that leaves the track is moved
        // to the other side. With a minimum of 20, a thumb from 0 to 4 becomes -7.5 to 11.5 and
        // then 0 to 19, which is 20 pixels counting both ends.
        const double grow = (minimalThumb - (e - s + 1)) * 0.5;
        s -= grow;
        e += grow;
        if (s < 0) {
            e -= s;
            s = 0;
        }
        if (e > track) {
            // Stops at 0, so on a track shorter than the minimal thumb the thumb simply fills the
            // track.
            s = std::max(0.0, s - (e - track));
            e = track;
        }
    }
    thumbStart = Clamp32(static_cast<int64_t>(arrow) + RoundAway(s));
    thumbEnd = Clamp32(static_cast<int64_t>(arrow) + RoundAway(e));
}

int32_t YScrollBar::AlongAxis(int32_t x, int32_t y) const {
    const YPixelPoint at = WindowPosition();
    return Clamp32(IsHorizontal() ? static_cast<int64_t>(x) - at.x : static_cast<int64_t>(y) - at.y);
}

void YScrollBar::HandleMouse(int32_t arrow, const InputEvent& event) {
    const int32_t length = Length();
    // Keeps a pointer outside the bar at its nearest end, so a drag goes on when the pointer
    // leaves the control.
    const int32_t p = std::clamp(AlongAxis(event.x, event.y), 0, std::max(length - 1, 0));
    const bool press = event.kind == InputEvent::kLeftDown;
    if (dragging) {
        if (event.kind == InputEvent::kMove) {
            const int64_t track = static_cast<int64_t>(length) - 2 * static_cast<int64_t>(arrow);
            // A bar no longer than its two arrows has no track to map the pointer onto.
            if (track <= 0) return;
            const double units = static_cast<double>(maximum) - minimum + 1;
            // Subtracting the grab offset keeps the grabbed spot of the thumb under the pointer.
            // For a range of 0 to 99, length 120, arrows of 10 and a grab offset of 5, pointer 65
            // gives 50 on a track of 100, so position 50.
            const double offset = static_cast<double>(p) - (static_cast<double>(arrow) + dragOffset);
            MoveTo(TruncToInt64(offset * units / static_cast<double>(track)) + minimum, true);
        } else if (event.kind == InputEvent::kLeftUp) {
            dragOffset = -1;
            dragging = false;
        } else if (press) {
            // A press during a drag takes a new grab offset from the current thumb edge.
            dragOffset = p - thumbStart;
        }
        return;
    }
    if (p < arrow) {
        if (press) StepLines(-1, true);
        return;
    }
    if (p > length - arrow) {
        if (press) StepLines(1, true);
        return;
    }
    // A press on the track beside the thumb pages towards the pointer and starts no drag.
    if (p < thumbStart || p > thumbEnd) {
        dragOffset = -1;
        if (press) {
            if (p < thumbStart) PageBack(true);
            else PageForward(true);
        }
        return;
    }
    if (press) {
        dragging = true;
        dragOffset = p - thumbStart;
    }
}

// Uses the same zones as HandleMouse, so the cursor matches what a press would do; during a drag
// the move cursor stays wherever the pointer goes.
int32_t YScrollBar::GetCursor(int32_t arrow, YPixelPoint point) const {
    if (dragging) return kCursorMove;
    const int32_t c = IsHorizontal() ? point.x : point.y;
    if (c < arrow || c > Length() - arrow) return kCursorLink;
    if (c < thumbStart || c > thumbEnd) return kCursorArrow;
    return kCursorMove;
}

int32_t YScrollBar::HitTestFrame(YPixelPoint point) {
    YStyle* style = ScrollBarStyleOf(*this);
    return style != nullptr ? style->HitTestScrollBar(*this, point) : kCursorArrow;
}

bool YScrollBar::OnEvent(InputEvent& event) {
    switch (event.kind) {
        case InputEvent::kMove:
            // Moves matter only while the left button is held; others go to the base class.
            if (!pressedLeft) return YControl::OnEvent(event);
            [[fallthrough]];
        case InputEvent::kLeftDown:
        case InputEvent::kLeftUp:
            if (YStyle* style = ScrollBarStyleOf(*this)) style->HandleScrollBarMouse(*this, event);
            return true;
        case InputEvent::kWheel: {
            const int32_t d = event.wheelDelta;
            // Fractions of a notch are kept from 120 on, while smaller deltas count as a full one.
            // A delta of 180 with a line step of 3 gives 4.5, rounded to 5.
            double x = d > 119 || d < -119 ? d / 120.0 : (d > 0) - (d < 0);
            x *= LineStep();
            const int32_t n = RoundAway(x);
            // A positive wheel delta moves a vertical bar towards its minimum and a horizontal one
            // towards its maximum.
            MoveTo(IsHorizontal() ? static_cast<int64_t>(position) + n : static_cast<int64_t>(position) - n, true);
            return true;
        }
        case InputEvent::kKeyDown:
            switch (event.key) {
                case VKey::kPageUp: PageBack(true); return true;
                case VKey::kPageDown: PageForward(true); return true;
                case VKey::kHome: ScrollToStart(true); return true;
                case VKey::kEnd: ScrollToEnd(true); return true;
                case VKey::kLeft:
                case VKey::kDown: StepLines(1, true); return true;
                case VKey::kUp:
                case VKey::kRight: StepLines(-1, true); return true;
                default: return YControl::OnEvent(event);
            }
        case InputEvent::kKeyUp:
            // Takes the releases of the keys handled above as well, relying on their codes forming
            // one run from page up to down.
            if (event.key >= VKey::kPageUp && event.key <= VKey::kDown) return true;
            return YControl::OnEvent(event);
        default: return YControl::OnEvent(event);
    }
}

// ---- Definitions and state

void YScrollBar::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    YVariant* vertical = widgetxml::Find(element, "vertical");
    // A missing attribute means vertical; only an explicit false makes the bar horizontal.
    const bool horizontal = vertical != nullptr && !vertical->ToBool();
    SetContentType(horizontal ? kHorizontalContent : kVerticalContent);
    layoutRatioX = horizontal ? 100 : 0;
    layoutRatioY = horizontal ? 0 : 100;
    if (YVariant* v = widgetxml::Find(element, "mmin")) minimum = v->ToInt();
    if (YVariant* v = widgetxml::Find(element, "mmax")) maximum = v->ToInt();
    if (YVariant* v = widgetxml::Find(element, "pagesize")) page = v->ToInt();
    if (YVariant* v = widgetxml::Find(element, "position")) position = v->ToInt();
}

bool YScrollBar::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    widgetxml::SetInt(node, "mmin", minimum);
    widgetxml::SetInt(node, "mmax", maximum);
    // The state stores the position as "pos", while definitions use "position"; LoadState must
    // read the same name.
    widgetxml::SetInt(node, "pos", position);
    widgetxml::SetInt(node, "pagesize", page);
    return true;
}

void YScrollBar::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    const auto read = [&](const char* name, int32_t current) {
        YVariant* v = widgetxml::Find(node, name);
        return v != nullptr ? v->ToInt() : current;
    };
    // Missing entries fall back to the current fields, so all four are read before SetRange
    // overwrites them. Passing them together checks the page and position against the loaded range
    // and not the old one, and without a change notification.
    const int32_t pageSize = read("pagesize", page);
    const int32_t pos = read("pos", position);
    const int32_t max = read("mmax", maximum);
    const int32_t min = read("mmin", minimum);
    SetRange(min, max, pos, pageSize, false);
    RaiseStateLoaded();
}

}  // namespace veltrane::inline gui
