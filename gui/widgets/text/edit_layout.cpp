// The edit's line table, its scroll bars, the character under a point, painting, the caret blink
// and the size operations.

#include <algorithm>

#include "core/base/saturate.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "gui/widgets/text/edit.h"

namespace veltrane::inline gui {

namespace {

constexpr uint8_t kEditSingleLine = 0x10;
constexpr uint8_t kCentre = 0x01;
constexpr uint8_t kMiddle = 0x08;
constexpr uint32_t kInvertColour = 0xFFFFFFFF;

// Character widths of one font, the first 256 codes cached: a wrap asks for each character once.
class WidthCache {
public:
    // Every slot starts at -1 because 0 is a valid width. The cache keeps a reference to the font
    // and its widths are never refreshed, so the functions here build one per call and drop it on
    // return.
    explicit WidthCache(const YFont& font) : font_(font) { std::fill(std::begin(widths_), std::end(widths_), -1); }
    int32_t operator()(char16_t c) {
        if (c >= 256) return font_.CharWidth(c);
        if (widths_[c] < 0) widths_[c] = font_.CharWidth(c);
        return widths_[c];
    }
    // Sums in 64 bits, so a very long line cannot overflow; callers narrow the total with Clamp32
    // where they need a coordinate. The range is not checked here: start and count must already
    // lie inside the text.
    int64_t Range(const YString& text, int32_t start, int32_t count) {
        int64_t w = 0;
        for (int32_t i = start; i < start + count; ++i) w += (*this)(text[i]);
        return w;
    }

private:
    const YFont& font_;
    int32_t widths_[256];
};

// The characters of one wrapped line from `start`: those that fit in `width`, broken after the last
// blank or tab when one no longer fits; a line feed ends the line and is counted. At least one.
int32_t FitLine(WidthCache& widths, const YString& text, int32_t start, int32_t width) {
    const int32_t length = text.Length();
    int64_t w = 0;
    int32_t breakAfter = -1;
    int32_t i = start;
    bool stopped = false;
    for (; i < length; ++i) {
        const char16_t c = text[i];
        // Control characters other than tab take no width, but the line may break after them.
        if (c <= 32 && c != 9 && c != 32) {
            breakAfter = i + 1;
            if (c == 10) {
                stopped = true;
                ++i;
                break;
            }
            continue;
        }
        // Recorded before the width test, so a blank that itself overflows stays at the end of
        // this line instead of opening the next one.
        if (c == 9 || c == 32) breakAfter = i + 1;
        w += widths(c);
        if (w > width) {
            stopped = true;
            break;
        }
    }
    // The break position counts only when the walk was stopped; a tail that fits is taken whole. A
    // word longer than the line has no break position and is cut at the character that overflowed.
    int32_t count = (stopped && breakAfter >= 0 ? breakAfter : i) - start;
    // The first character may already be wider than the line, giving 0. Returning at least 1 keeps
    // the loop in BuildEditLines advancing and its look at text[p + n - 1] valid.
    return std::max(count, 1);
}

}  // namespace

// Both branches leave the line feed out of a line's length but step over it, and give a text
// ending in a feed an empty last line: "ab\ncd\n" becomes {0,2}, {3,2}, {6,0}. The widest width is
// measured only without wrapping; a wrapped table reports 0.
std::vector<EditLine> BuildEditLines(const YFont& font, const YString& text, int32_t width, bool wrap, int32_t* widest) {
    std::vector<EditLine> lines;
    WidthCache widths(font);
    const int32_t length = text.Length();
    int64_t wide = 0;
    if (wrap) {
        int32_t p = 0;
        while (p < length) {
            const int32_t n = FitLine(widths, text, p, width);
            const bool feed = text[p + n - 1] == u'\n';
            lines.push_back({p, feed ? n - 1 : n});
            p += n;
            // The loop ends at the end of the text, so the empty line after a final feed, where
            // the cursor can stand, has to be added here.
            if (p == length && feed) lines.push_back({p, 0});
        }
    } else {
        int32_t p = 0;
        // The test is <= so that a final feed, which leaves p equal to length, still yields its
        // empty line.
        while (p <= length) {
            int32_t end = p;
            while (end < length && text[end] != u'\n') ++end;
            lines.push_back({p, end - p});
            wide = std::max(wide, widths.Range(text, p, end - p));
            if (end == length) break;
            p = end + 1;
        }
    }
    // Reached with an empty table only when wrapping an empty text. Callers index lines_ and clamp
    // to size() - 1, so they rely on at least one entry.
    if (lines.empty()) lines.push_back({0, 0});
    if (widest != nullptr) *widest = Clamp32(wide);
    return lines;
}

// The horizontal bar takes space from the bottom; any other visible child with a width takes it
// from the right. Reads the children's current positions, so they must have been arranged first.
YPixelRect YEdit::FreeClientRect() const {
    YPixelRect rect = ClientRect();
    for (YControl* child : Children()) {
        if (!child->IsVisible() || child->Width() <= 0) continue;
        const YPixelPoint at = child->ParentOffset();
        if (child == hBar_) rect.bottom = std::min(rect.bottom, at.y - 1);
        else rect.right = std::min(rect.right, at.x - 1);
    }
    return rect;
}

// Wrapping, scrolling, hit testing and painting all take their rectangle through this method, so
// an override moves them together.
YPixelRect YEdit::GetTextRect(const YPixelRect& rect) { return rect; }

YFont& YEdit::EditFont() { return GetFont(); }

// Rebuilds the line table for a multi-line edit, then brings the scroll state back into range.
// Must run after a change of text, size or wrap mode, since the cursor and painting code reads
// lines_ as it stands.
void YEdit::WrapLines() {
    if (IsMultiLine()) {
        const YPixelRect r = GetTextRect(FreeClientRect());
        // With no room at all the previous table and scroll position are kept.
        if (r.right < r.left) return;
        YFont& font = EditFont();
        lines_ = BuildEditLines(font, text_, r.right - r.left, (flags & kWrapLines) != 0, &widestLine_);
        // The new table may be shorter than the old one, so the first visible line is pulled back
        // inside it.
        firstLine_ = std::clamp(firstLine_, 0, static_cast<int32_t>(lines_.size()) - 1);
        const int32_t lineHeight = font.Face() != nullptr ? std::max(font.Face()->LineHeight(), 1) : 1;
        // Counts whole lines only, and can be 0 when the area is lower than one line.
        visibleLines_ = (r.bottom - r.top + 1) / lineHeight;
    }
    UpdateScrollBars();
}

// Pushes the edit's scroll state into the bars and reads the clamped positions back, so both
// agree. In a multi-line edit hScroll_ is in pixels; in a single-line edit it is the index of the
// first visible character, which is why that case returns without touching it.
void YEdit::UpdateScrollBars() {
    if (!IsMultiLine()) {
        if (vBar_->IsVisible()) vBar_->SetVisible(false);
        if (hBar_->IsVisible()) hBar_->SetVisible(false);
        return;
    }
    const YPixelRect r = GetTextRect(FreeClientRect());
    const bool horizontal = !(flags & kWrapLines);
    if (hBar_->IsVisible() != horizontal) hBar_->SetVisible(horizontal);
    if (horizontal) {
        const int32_t maximum = widestLine_;
        const int32_t page = std::max(1, std::min(maximum + 1, r.right - r.left));
        // The last position leaves a full page in view: a widest line of 500 and a page of 200
        // allow positions up to 301.
        const int32_t position = std::max(0, std::min(maximum + 1 - page, hScroll_));
        hBar_->SetRangeQuietly(0, maximum, page, position);
        hBar_->Invalidate();
        hScroll_ = hBar_->position;
    }
    if (!vBar_->IsVisible()) vBar_->SetVisible(true);
    const int32_t count = static_cast<int32_t>(lines_.size());
    // When everything fits, page equals count and exceeds the maximum of count - 1, which disables
    // the bar: 3 lines with room for 5 give page 3 and maximum 2. With 20 lines and 5 visible, the
    // position stops at 15.
    const int32_t page = std::max(1, std::min(count, visibleLines_));
    const int32_t position = std::max(0, std::min(count - page, firstLine_));
    vBar_->SetRangeQuietly(0, count - 1, page, position);
    vBar_->Invalidate();
    firstLine_ = vBar_->position;
}

// Takes both positions whichever bar moved. A repaint is enough, as the line table does not depend
// on scrolling.
void YEdit::OnScrollBar(YEventArgs24&) {
    firstLine_ = vBar_->position;
    hScroll_ = hBar_->position;
    Invalidate();
}

int32_t YEdit::GetCursorLine() const {
    const int32_t count = static_cast<int32_t>(lines_.size());
    for (int32_t i = 0; i < count; ++i) {
        if (lines_[i].start <= cursor_ && lines_[i].length >= cursor_ - lines_[i].start) return i;
    }
    return count - 1;
}

void YEdit::ScrollCursorIntoView() {
    if (!IsMultiLine() || lines_.empty()) return;
    const int32_t i = GetCursorLine();
    if (i < firstLine_ || i >= firstLine_ + visibleLines_) {
        firstLine_ = i < firstLine_ ? i : i - visibleLines_ + 1;
        UpdateScrollBars();
        Invalidate();
    }
    if (flags & kWrapLines) return;
    const YPixelRect r = GetTextRect(FreeClientRect());
    WidthCache widths(EditFont());
    const EditLine& line = lines_[std::max(i, 0)];
    const int32_t w = Clamp32(widths.Range(text_, line.start, std::clamp(cursor_ - line.start, 0, line.length)));
    const int32_t visible = r.right - r.left + 1;
    int32_t h = hScroll_;
    if (w < h) h = std::max(w, 0);
    else if (w >= h + visible) h = w - visible + 1;
    if (h == hScroll_) return;
    hScroll_ = h;
    UpdateScrollBars();
}

// Returns the character whose cell holds the point, without rounding to the nearer edge; past the
// end of a line it gives the position after its last character. Centred text is not measured, so
// the cursor stays where it is.
int32_t YEdit::CharIndexAt(int32_t x, int32_t y) {
    if (flags & kCenterText) return cursor_;
    const YPixelRect r = GetTextRect(FreeClientRect());
    YFont& font = EditFont();
    WidthCache widths(font);
    if (IsMultiLine()) {
        if (lines_.empty()) return 0;
        const int32_t lineHeight = font.Face() != nullptr ? std::max(font.Face()->LineHeight(), 1) : 1;
        const int64_t row = (static_cast<int64_t>(y) + static_cast<int64_t>(lineHeight) * firstLine_ - r.top) / lineHeight;
        const EditLine& line = lines_[std::clamp<int64_t>(row, 0, static_cast<int64_t>(lines_.size()) - 1)];
        int64_t room = std::max<int64_t>(static_cast<int64_t>(x) + hScroll_ - r.left, 0);
        const int32_t length = std::min(line.length, text_.Length() - line.start);
        int32_t n = 0;
        while (n < length) {
            const char16_t c = text_[line.start + n];
            const int32_t w = c < 32 && c != 9 ? 0 : widths(c);
            if (w > room) break;
            room -= w;
            ++n;
        }
        return line.start + n;
    }
    // Measures the displayed text, so with a mask the widths are those of the mask characters on
    // screen.
    const YString d = GetDisplayText();
    const int32_t first = std::clamp(hScroll_, 0, d.Length());
    int64_t px = static_cast<int64_t>(x) - r.left;
    if (px >= 0) {
        int32_t n = first;
        while (n < d.Length()) {
            const int32_t w = widths(d[n]);
            if (w > px) break;
            px -= w;
            ++n;
        }
        return n;
    }
    // Left of the area, walks back through the hidden characters. With 10-pixel characters, first
    // 5 and a point 15 pixels to the left, px goes -15, -5, 5 and the result is 3.
    for (int32_t i = first - 1; i >= 0; --i) {
        px += widths(d[i]);
        if (px >= 0) return i;
    }
    return 0;
}

// Besides drawing, this updates state: an empty text loses its selection, and a single-line edit
// settles its horizontal scroll here, which CharIndexAt then uses.
void YEdit::Paint(YDrawer& drawer) {
    const YString d = GetDisplayText();
    if (d.IsEmpty()) {
        if (HasSelection()) Invalidate();
        selectionEnd_ = kNoSelection;
        anchor_ = cursor_;
    }
    YFont& font = drawer.GetStdFont(FontIndex());
    const uint32_t colour = drawer.GetStdColor(textColorIndex);
    const YPixelRect r = GetTextRect(FreeClientRect());
    DrawerClipScope clip(drawer, r, true);
    if (clip.Empty()) return;
    YControl* window = TopWindow();
    if (d.IsEmpty() && (window == nullptr || window->FocusControl() != this)) return;
    // Painted as edited: an empty selection shows nothing, also at the very end.
    const auto [begin, end] = SelectedSpan();
    // The span is half-open, while the code below works with an inclusive last character.
    const int32_t first = begin, last = end - 1;
    const bool selection = begin < end;
    const bool caret = caretPhase_ && !IsReadOnly();
    const uint8_t centre = (flags & kCenterText) ? kCentre : 0;
    WidthCache widths(font);
    const LinePaint caretPaint{kInvertColour, 1, BlendMode::Invert};

    if (IsMultiLine()) {
        const int32_t lineHeight = font.Face() != nullptr ? std::max(font.Face()->LineHeight(), 1) : 1;
        const int32_t x0 = r.left - hScroll_;
        const int32_t cursorLine = GetCursorLine();
        int32_t t = r.top;
        // Runs while a line's top is inside the area, so a partly visible last line is drawn too
        // and cut by the clip.
        for (int32_t i = firstLine_; i < static_cast<int32_t>(lines_.size()) && t <= r.bottom; ++i, t += lineHeight) {
            const EditLine& line = lines_[i];
            YPixelRect textRect{x0, t, r.right, r.bottom};
            drawer.AlignedTextOut(font, textRect, text_.Substring(line.start, line.length), kEditSingleLine | centre,
                                  colour, BlendMode::AlphaBlend);
            if (selection) {
                // Cuts the selection to this line; from exceeds to on lines it misses and on empty
                // ones. Characters 3 to 7 over {0,5} and {5,5} give 3 to 4, then 0 to 2.
                const int32_t from = std::max(first - line.start, 0);
                const int32_t to = std::min(last - line.start, line.length - 1);
                if (from <= to) {
                    const int32_t left = x0 + Clamp32(widths.Range(text_, line.start, from));
                    const int32_t width = Clamp32(widths.Range(text_, line.start + from, to - from + 1));
                    YPixelRect box{left, t, left + width - 1, t + lineHeight - 1};
                    drawer.FillRectangle(box, kInvertColour, BlendMode::Invert);
                }
            }
            if (caret && i == cursorLine) {
                const int32_t x = x0 + Clamp32(widths.Range(text_, line.start,
                                                            std::clamp(cursor_ - line.start, 0, line.length)));
                drawer.Line({x, t}, {x, t + lineHeight - 1}, caretPaint);
            }
        }
        return;
    }

    // Single line: the first visible character follows the cursor.
    const int32_t length = d.Length();
    const int32_t room = r.right - r.left;
    const int32_t cursor = std::clamp(cursor_, 0, length);
    int32_t f = std::clamp(hScroll_, 0, length);
    const int32_t before = f;
    if (widths.Range(d, 0, length) < room) {
        f = 0;
    } else if (cursor < f) {
        f = cursor;
    } else {
        // Drops characters from the left until the cursor fits. With 20 characters of 10 pixels,
        // room 95 and the cursor at 12, 120 shrinks to 90 and f becomes 3.
        int64_t w = widths.Range(d, f, cursor - f);
        while (w > room && f < length) w -= widths(d[f++]);
    }
    if (f != before) {
        hScroll_ = f;
        UpdateScrollBars();
    }
    YPixelRect textRect = r;
    drawer.AlignedTextOut(font, textRect, d.Substring(f, length - f), kEditSingleLine | kMiddle | centre, colour,
                          BlendMode::AlphaBlend);
    if (selection) {
        const int32_t from = std::max(first - f, 0);
        const int32_t to = std::max(last - f, 0);
        const int32_t left = r.left + Clamp32(widths.Range(d, f, std::min(from, length - f)));
        const int32_t count = std::max(0, std::min(to, length - f - 1) - from + 1);
        const int32_t width = Clamp32(widths.Range(d, f + from, std::min(count, std::max(0, length - f - from))));
        if (width > 0) {
            YPixelRect box{left, r.top, left + width - 1, r.bottom};
            drawer.FillRectangle(box, kInvertColour, BlendMode::Invert);
        }
    }
    if (caret) {
        const int32_t x = r.left + Clamp32(widths.Range(d, f, std::max(cursor - f, 0)));
        drawer.Line({x, r.bottom}, {x, r.top}, caretPaint);
    }
}

void YEdit::OnTimer() {
    caretPhase_ = !caretPhase_;
    InvalidateRect(ClientRect());
    YControl* window = TopWindow();
    if (window != nullptr && window->Native() != nullptr && window->LayoutEnabled()) window->UpdateWindow();
}

// The phase is set before the timer starts, so the caret shows at once instead of after the first
// period.
void YEdit::StartCaret() {
    caretPhase_ = true;
    Invalidate();
    Start(kCaretPeriodMs);
}

// Sets only the height, from contentLines rather than the actual text; width keeps the caller's
// value. A font without a face gives 0.
void YEdit::GetContentSize(int32_t& width, int32_t& height) {
    (void)width;
    YFont& font = EditFont();
    const int32_t lineHeight = font.Face() != nullptr ? font.Face()->LineHeight() : 0;
    height = contentLines * lineHeight;
}

uint8_t YEdit::GetPlasticAxes() { return IsMultiLine() ? 3 : 1; }

// The base class goes first because wrapping measures the space its arranged children leave.
void YEdit::Arrange() {
    YControl::Arrange();
    WrapLines();
}

}  // namespace veltrane::inline gui
