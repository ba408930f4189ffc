/*
 * Lays out, measures and paints the rows of a list box and saves and restores their state, reading
 * them through an item source. Actualise is the hub: it refreshes the source, corrects the current
 * row, lets UpdateMetrics set the row height, then derives the columns and the scroll range.
 * GetItemRect, ItemAtPoint, ScrollToIndex and Paint work from those stored results, so a change of
 * rows needs another Actualise before they agree with it. Scroll positions are pixels, not rows.
 * Check and move events are queued, while a reorder is raised at once.
 */
#include "gui/widgets/lists/list_box.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/base/merge_sort.h"
#include "core/base/exception.h"
#include "core/base/saturate.h"
#include "core/events/event_queue.h"
#include "core/text/base_letter.h"
#include "core/text/text_compare.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/pixel_rects.h"
#include "gui/control/repaint_strategy.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/control/style.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

/// Compares two texts without regard to ASCII case and accents, whichever way each is stored.
int32_t CompareNoCaseNoAccent(const YString& a, const YString& b) {
    const char16_t* wa = a.Units();
    const char16_t* wb = b.Units();
    const char* na = a.BorrowedBytes();
    const char* nb = b.BorrowedBytes();
    // A text stored neither way is compared as an empty byte string, so no null pointer reaches
    // the comparers.
    if (wa == nullptr && na == nullptr) na = "";
    if (wb == nullptr && nb == nullptr) nb = "";
    if (wa != nullptr)
        return wb != nullptr ? CompareTextNoCase_WW(wa, wb, kWholeText) : CompareTextNoCase_WA(wa, nb, kWholeText);
    return wb != nullptr ? CompareTextNoCase_AW(na, wb, kWholeText) : CompareTextNoCase_AA(na, nb, kWholeText);
}

}  // namespace

YListItemArray::~YListItemArray() {
    if (ownsItems_) {
        for (YListItemBase* item : items_) delete item;
    }
}

void YListItemArray::Clear() {
    std::vector<YListItemBase*> rows;
    // The array is emptied before the first delete, so a row's destructor that looks at this array
    // finds no row that is already gone.
    rows.swap(items_);
    if (ownsItems_) {
        for (YListItemBase* item : rows) delete item;
    }
}

YListItemBase* YListItemArray::GetItem(int32_t index) const {
    // A bad index throws rather than giving null, which is why callers such as GetItemState and
    // PaintItem test the range first.
    if (index < 0 || static_cast<size_t>(index) >= items_.size())
        throw YException("Index out of range.", YException::kGeneral);
    return items_[static_cast<size_t>(index)];
}

int32_t YListItemArray::IndexOf(const YListItemBase* item) const {
    const auto found = std::find(items_.begin(), items_.end(), item);
    return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

// The sort is stable, so rows with equal texts keep their order. Only the pointers move: a list
// box's current index keeps its number and may then stand for another row.
void YListItemArray::Sort() {
    StableMergeSort(items_.data(), static_cast<int32_t>(items_.size()),
                    [](const YListItemBase* a, const YListItemBase* b) { return a->Compare(*b); });
}

int32_t YListItemArray::MoveItem(int32_t from, int32_t to) {
    if (from == to || items_.empty()) return to;
    const int32_t last = GetCount() - 1;
    // Clamping can make the two places equal: with four rows, moving 3 to 9 leaves everything in
    // place and still returns 9.
    const auto source = static_cast<size_t>(std::clamp(from, 0, last));
    const auto target = static_cast<size_t>(std::clamp(to, 0, last));
    if (source < target) {
        // Moving down from 0 to 2 turns A B C D into B C A D: the rows passed over each go up one
        // place.
        std::rotate(items_.begin() + static_cast<std::ptrdiff_t>(source),
                    items_.begin() + static_cast<std::ptrdiff_t>(source) + 1,
                    items_.begin() + static_cast<std::ptrdiff_t>(target) + 1);
    } else if (target < source) {
        // Moving up from 3 to 1 turns A B C D into A D B C.
        std::rotate(items_.begin() + static_cast<std::ptrdiff_t>(target),
                    items_.begin() + static_cast<std::ptrdiff_t>(source),
                    items_.begin() + static_cast<std::ptrdiff_t>(source) + 1);
    }
    return to;
}

YListItem::YListItem(const YString& text) : caption(text, 24) {}

// A result of 0 does not collapse the list, because UpdateMetrics takes the largest of all rows
// and then applies the style's standard height as a floor.
int32_t MeasureCaptionHeight(YControl& list, const YCaptionRef& caption, int32_t width) {
    const YCaption* shown = dynamic_cast<const YCaption*>(caption.Get());
    if (shown == nullptr) return 0;
    const MeasureDrawerScope measure(list);
    YDrawer* drawer = measure.Drawer();
    if (drawer == nullptr) return 0;
    return width < 1 ? shown->GetHeight(*drawer) : shown->GetHeightForWidth(*drawer, width, nullptr);
}

int32_t YListItem::Measure(YControl& list, int32_t width, bool) { return MeasureCaptionHeight(list, caption, width); }

// Feeds the automatic column count in Actualise; a row whose caption is not a YCaption counts as 0
// wide there.
int32_t YListItemBase::NaturalWidth(YControl& list, YDrawer& drawer) {
    YCaptionRef shown;
    GetCaption(shown, list, GetState());
    const auto* caption = dynamic_cast<const YCaption*>(shown.Get());
    return caption != nullptr ? caption->GetNaturalSize(drawer).width : 0;
}

void YListItem::GetText(YString& out) const { out = ItemText::Get(caption.Get()); }

int32_t YListItem::Compare(const YListItemBase& other) const {
    YString mine;
    YString theirs;
    GetText(mine);
    // The other row is asked through the interface, so rows of different classes can be sorted
    // together by text.
    other.GetText(theirs);
    return CompareNoCaseNoAccent(mine, theirs);
}

int32_t YListItem::CompareText(const YString& text) const {
    YString mine;
    GetText(mine);
    return CompareNoCaseNoAccent(mine, text);
}

// An attribute that is absent leaves its state alone, so the row's defaults stand for whatever the
// element does not mention.
void YListItem::ReadXml(YXmlNode& node) {
    if (auto* shown = dynamic_cast<YCaption*>(&caption.Detach())) shown->ReadXml(node);
    if (YVariant* v = widgetxml::Find(node, "check")) SetCheck(static_cast<uint8_t>(v->ToInt()));
    if (YVariant* v = widgetxml::Find(node, "hascheckbox")) SetHasCheckBox(v->ToBool() ? 1 : 0);
    if (YVariant* v = widgetxml::Find(node, "enabled")) SetEnabled(v->ToBool() ? 1 : 0);
    if (YVariant* v = widgetxml::Find(node, "selected")) SetSelected(v->ToBool() ? 1 : 0);
}

// ---- YListBox ----

namespace {

constexpr int32_t kDefaultListBoxItemHeight = 8;
constexpr int32_t kListBoxItemCheckBoxSize = 9;
constexpr int32_t kColumnGap = 20;

/// The style's painting operations, when the control's style has them.
YStyle* StyleOf(YControl& control) { return dynamic_cast<YStyle*>(&control.StyleInstance()); }

/// Puts a drawer's state-flag byte back at the end of a scope.
class StateFlagsScope {
public:
    // The old flags are read in the initialiser list, before the body overwrites them. Scopes
    // nest, as PaintItem and PaintItemText do, and unwind in reverse order.
    StateFlagsScope(YDrawer& drawer, uint8_t flags) : drawer_(drawer), saved_(drawer.GetStateFlags()) {
        drawer.SetStateFlags(flags);
    }
    ~StateFlagsScope() { drawer_.SetStateFlags(saved_); }
    StateFlagsScope(const StateFlagsScope&) = delete;
    StateFlagsScope& operator=(const StateFlagsScope&) = delete;

private:
    YDrawer& drawer_;
    uint8_t saved_;
};

/// A text folded as the saved-state comparison folds it (accents to base letters, A to Z to
/// lower case), up to its first NUL: equal keys are exactly the texts that compare equal.
std::u16string FoldedKey(const YString& text) {
    std::u16string key;
    key.reserve(static_cast<size_t>(text.Length()));
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = text.CharAt(i);
        if (c == 0) break;
        // Accents are folded before the case, so that a capital coming out of the first step is
        // lowered by the second.
        if (c >= 192) c = FoldToBaseLetter(c);
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        key.push_back(c);
    }
    return key;
}

// Matches the element name in any case; reading definitions and restoring saved state share this
// test.
bool IsItemElement(const YXmlNode& node) { return CompareTextNoCase(node.Name(), YString("item")) == 0; }

void* PackIndices(int32_t first, int32_t second) {
    // The first index takes the low 32 bits and the second the high ones: 2 and 5 give
    // 0x0000000500000002. Going through uint32_t keeps the sign bits of a -1 out of the other
    // half. Both halves fit only where pointers have 64 bits.
    const uint64_t packed = static_cast<uint64_t>(static_cast<uint32_t>(first)) |
                            (static_cast<uint64_t>(static_cast<uint32_t>(second)) << 32);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(packed));
}

}  // namespace

YListBox::YListBox(YControl* parent, const YString& name) : YListView(parent, name) {
    SetContentType(kControl);
    scrollBar->OnChange.Connect(this, &YListBox::OnScrolled);
}

YListBox::~YListBox() {
    // The source is deleted only when the flag says it is owned; otherwise whoever set it must
    // free it, and keep it alive for as long as the list box uses it.
    if (ownsItemSource) delete itemSource;
    itemSource = nullptr;
}

// Calls the base version by name, so a scroll does not measure all rows again or set the scroll
// range from within the scroll bar's own notification.
void YListBox::OnScrolled(YEventArgs24&) { YControl::Actualise(); }

// ---- geometry ----

YPixelRect YListBox::GetItemRect(int32_t index) {
    // An index outside the rows gives an empty rectangle, which InvalidateItem tests for before it
    // repaints anything.
    if (index < 0 || index >= ItemCount()) return {0, 0, -1, -1};
    const int32_t h = rowHeight;
    const int32_t c = columnCount;
    const YPixelRect& client = ClientRect();
    const int32_t column = c < 2 ? 0 : index % c;
    const int32_t line = c < 2 ? index : index / c;
    YPixelRect rect;
    rect.left = Clamp32(client.left + static_cast<int64_t>(column) * columnWidth);
    // Right and bottom are the last pixels inside the row, hence the - 1: a row of height 20 with
    // its top at 40 ends at 59.
    rect.right = Clamp32(static_cast<int64_t>(rect.left) + columnWidth - 1);
    rect.top = Clamp32(client.top + static_cast<int64_t>(line) * h - scrollBar->position);
    rect.bottom = Clamp32(static_cast<int64_t>(rect.top) + h - 1);
    // The row being dragged leaves its slot and follows the mouse, held at the point where it was
    // grabbed. A negative grabOffset.x means that no row has been grabbed. With a single column it
    // moves up and down only.
    if (index == currentIndex.Get() && itemMovable && buttonHeld && grabOffset.x >= 0) {
        const YControl* window = TopWindow();
        const YPixelPoint mouse = window != nullptr && window->IsVisible() ? GetCursorPosRelative() : YPixelPoint{};
        rect.top = mouse.y - grabOffset.y;
        rect.bottom = Clamp32(static_cast<int64_t>(rect.top) + h - 1);
        if (c > 1) {
            rect.left = mouse.x - grabOffset.x;
            rect.right = Clamp32(static_cast<int64_t>(rect.left) + columnWidth - 1);
        }
    }
    return rect;
}

// Works from the slots alone and ignores the displaced rectangle GetItemRect gives a dragged row,
// so during a drag it still tells which slot the mouse is over.
int32_t YListBox::ItemAtPoint(YPixelPoint point) {
    const int32_t n = ItemCount();
    // Without a row height (before the first metrics update, or a zero metric) there is no row
    // to divide by, so no row is under any point.
    if (n <= 0 || columnWidth <= 0 || rowHeight <= 0) return -1;
    const int32_t c = std::max(columnCount, 1);
    const YPixelRect& client = ClientRect();
    // Clamped because the division can leave pixels over at the right: at a width of 100 with 3
    // columns of 33, x = 99 would give column 3 and is counted as column 2.
    const int64_t column = std::clamp<int64_t>((static_cast<int64_t>(point.x) - client.left) / columnWidth, 0, c - 1);
    const int64_t line = (static_cast<int64_t>(point.y) - client.top + scrollBar->position) / rowHeight;
    const int64_t index = line * c + column;
    return index < 0 || index >= n ? -1 : static_cast<int32_t>(index);
}

// ---- metrics and refresh ----

void YListBox::UpdateMetrics() {
    YStyleInstance& style = StyleInstance();
    // Without a set height the tallest row decides, and all rows share that height; the geometry
    // and scrolling code relies on rows being equally high.
    if (itemHeight < 1) {
        rowHeight = 0;
        if (itemSource != nullptr) {
            itemSource->Refresh();
            const int32_t n = itemSource->GetCount();
            const YPixelRect& client = ClientRect();
            // While the client area has no usable width, rows are measured as if there were
            // unlimited room; a width below 1 would ask for the single-line height instead.
            const int32_t clientWidth = client.right - client.left < 1 ? INT32_MAX : client.right - client.left + 1;
            const int32_t current = currentIndex.Get();
            for (int32_t i = 0; i < n; ++i) {
                YListItemBase* item = itemSource->GetItem(i);
                int32_t width = clientWidth;
                if (itemChecks && item->HasCheckBox() != 0) width -= 2 * checkBoxSpacing + checkBoxSize;
                rowHeight = std::max(rowHeight, item->Measure(*this, width, i == current));
            }
        }
    } else {
        const int32_t setting = itemHeightInPixels ? itemHeight : style.ScaleY(itemHeight);
        // The font's line height is a lower limit, so a small setting cannot make rows lower than
        // a line of text.
        rowHeight = std::max(stml::LineHeight(GetFont()), setting);
    }
    rowHeight = std::max(rowHeight, style.ScaleY(style.GetStdMetric(kDefaultListBoxItemHeight)));
    checkBoxSize = style.ScaleX(style.GetStdMetric(kListBoxItemCheckBoxSize));
}

void YListBox::GetContentSize(int32_t& width, int32_t& height) {
    // Must run first, since the check box size and the row height used below come from it. The
    // width covers the check box areas of the columns only, not the captions.
    UpdateMetrics();
    width = Clamp32((2 * static_cast<int64_t>(checkBoxSpacing) + checkBoxSize) * columnCount);
    height = Clamp32(static_cast<int64_t>(minVisibleRows) * rowHeight);
}

void YListBox::Arrange() {
    YControl::Arrange();
    // Forgets the start and current index of a drag, because the layout they were taken from is
    // being replaced.
    dragStartIndex = dragCurrentIndex = -1;
    Actualise();
}

void YListBox::Actualise() {
    if (itemSource == nullptr) {
        // Without a source the bar gets a minimal range that cannot be scrolled, and it is
        // disabled.
        scrollBar->minimum = 0;
        scrollBar->maximum = 1;
        scrollBar->page = 1;
        scrollBar->position = 0;
        scrollBar->ShowUsable(true);
        scrollBar->Invalidate();
        scrollBar->SetEnabled(false);
    } else {
        itemSource->Refresh();
        const int32_t n = itemSource->GetCount();
        int32_t current = currentIndex.Get();
        const int32_t before = current;
        // With a source the current index never stays negative. The search for an enabled row only
        // goes forward; when it finds none the last row becomes current, enabled or not, and an
        // empty list ends at 0.
        if (current < 0) current = 0;
        if (skipDisabled) {
            while (current < n && itemSource->GetItem(current)->IsEnabled() == 0) ++current;
        }
        if (current >= n) current = n - 1;
        if (current < 0) current = 0;
        // Set is called only on a real change, so an ordinary refresh does not write the same
        // index again.
        if (current != before) currentIndex.Set(current);

        // Comes after the current row is settled, because each row is told whether it is the
        // current one when it is measured.
        UpdateMetrics();
        const YPixelRect& client = ClientRect();
        const int32_t clientWidth = client.right - client.left + 1;
        if (computeColumnCount) {
            columnCount = 1;
            // Fewer than two rows always get one column. This also keeps the clamp below valid, as
            // its upper bound n must not be less than 1.
            if (n >= 2) {
                int32_t widest = 0;
                const MeasureDrawerScope measure(*this);
                if (YDrawer* drawer = measure.Drawer()) {
                    for (int32_t i = 0; i < n; ++i) {
                        widest = std::max(widest, itemSource->GetItem(i)->NaturalWidth(*this, *drawer));
                    }
                }
                // With a client width of 300 and a widest row of 80, each column needs 100 pixels,
                // which gives 3 columns, never more than there are rows.
                columnCount = std::clamp(clientWidth / (widest + kColumnGap), 1, n);
            }
        }
        // A column count below 1 (from a definition) counts as one column: it divides below.
        const int32_t columns = std::max(columnCount, 1);
        // Rounds down, so a few pixels at the right may belong to no column.
        columnWidth = clientWidth / columns;

        // Rounds up so that a partly filled last line counts: 7 rows in 3 columns need (7 + 2) / 3
        // = 3 lines.
        const int64_t lines = (static_cast<int64_t>(n) + columns - 1) / columns;
        const int32_t total = Clamp32(lines * rowHeight);
        const int32_t page = std::max(1, std::min(total, client.bottom - client.top + 1));
        // The maximum is the last pixel, not the count: 200 pixels of rows in a client area 60
        // high give the range 0 to 199 with a page of 60.
        scrollBar->SetRange(0, Clamp32(static_cast<int64_t>(total) - 1), scrollBar->position, page, false);

        if (multiSelect && keepOneSelected) {
            bool any = false;
            for (int32_t i = 0; i < n && !any; ++i) any = itemSource->GetItem(i)->IsSelected() != 0;
            if (!any) SetItemSelected(currentIndex.Get(), true, false);
        }
    }
    if (pendingScrollIndex >= 0) {
        const int32_t pending = pendingScrollIndex;
        // Cleared before the call, because ScrollToIndex stores the index again when there is
        // still no row height; clearing it afterwards would lose the request.
        pendingScrollIndex = -1;
        ScrollToIndex(pending);
    }
    Invalidate();
}

void YListBox::ScrollToIndex(int32_t index) {
    const int32_t n = ItemCount();
    if (n <= 0) return;
    index = std::clamp(index, 0, n - 1);
    const int32_t h = rowHeight;
    if (h <= 0) {
        // Without a row height the target pixel is unknown, so the index is kept and the next
        // Actualise carries the request out.
        pendingScrollIndex = index;
        return;
    }
    const int64_t line = columnCount > 1 ? index / columnCount : index;
    const int64_t top = line * h;
    const int64_t bottom = top + h - 1;
    const int64_t position = scrollBar->position;
    const int64_t page = scrollBar->page;
    // As the scroll bar has always counted it: a row whose last pixel lies just past the page
    // (at position + page) is in view, and scrolling down leaves it there.
    if (bottom > position + page || top < position) {
        // A row above the view, or one taller than the page, is aligned by its top; others scroll
        // just far enough. With rows of 20, a page of 60 and position 0, row 4 ends at pixel 99
        // and the position becomes 39.
        int64_t candidate = page < h || top < position ? top : bottom - page;
        // The highest useful position shows the last page in full: a maximum of 199 and a page of
        // 60 give 140.
        const int64_t last = static_cast<int64_t>(scrollBar->maximum) - page + 1;
        if (candidate < scrollBar->minimum) candidate = scrollBar->minimum;
        else if (candidate > last) candidate = last;
        if (candidate != position) {
            // The position is written straight into the bar, so the repaint and the change event
            // that reaches OnScrolled have to be triggered by hand.
            scrollBar->position = Clamp32(candidate);
            scrollBar->Invalidate();
            gui::ExecuteOnChange(*scrollBar);
        }
    }
    Invalidate();
}

void YListBox::InvalidateItem(int32_t index) {
    const YPixelRect rect = GetItemRect(index);
    if (!rect.IsEmpty()) InvalidateRect(rect);
}

// ---- painting ----

void YListBox::Paint(YDrawer& drawer) {
    if (itemSource == nullptr) return;
    itemSource->Refresh();
    const YPixelRect client = ClientRect();
    DrawerClipScope clip(drawer, client, true);
    if (clip.Empty() || rowHeight <= 0) return;
    const int32_t n = itemSource->GetCount();
    const int32_t columns = std::max(columnCount, 1);
    const int64_t first = static_cast<int64_t>(scrollBar->position / rowHeight) * columns;
    for (int64_t i = std::max<int64_t>(first, 0); i < n; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        const YPixelRect rect = GetItemRect(index);
        if (rect.top > client.bottom) break;
        // The clip is narrowed to each row in turn, so a long caption or a custom painter cannot
        // draw over the neighbours or outside the client area.
        clip.Set(pixelrects::Intersect(rect, client), true);
        if (!clip.Empty()) PaintItem(drawer, rect, index);
    }
}

void YListBox::PaintItem(YDrawer& drawer, const YPixelRect& rect, int32_t index) {
    if (itemSource == nullptr || index < 0 || index >= itemSource->GetCount()) return;
    YListItemBase* item = itemSource->GetItem(index);
    const bool isCurrent = index == currentIndex.Get();
    uint8_t state = item->GetState();
    // In single selection the current row is drawn as selected through this local copy only; the
    // row's own state byte is not changed.
    if (isCurrent && !multiSelect) state |= YListItemBase::kStateSelected;
    uint8_t drawState = GetDrawState();
    // A disabled row loses the enabled flag inside an enabled list, but an enabled row never gains
    // it inside a disabled one.
    if ((state & YListItemBase::kStateEnabled) == 0) drawState &= static_cast<uint8_t>(~kEnabled);
    // A row that paints itself ends the work here, before the drawer's state flags are changed.
    if (item->CustomPaint(*this, drawer, rect, drawState, index)) return;

    const StateFlagsScope flags(drawer, drawState);
    YStyle* style = StyleOf(*this);
    uint32_t fill = 0;
    uint32_t frame = 0;
    const bool ownColours = item->GetColors(*this, state, rect, fill, frame);
    YPixelRect area = rect;
    // The top byte is the alpha. Both colours start at 0, so a row that sets neither draws no fill
    // and no frame.
    if ((fill >> 24) != 0) drawer.FillRectangle(area, fill, BlendMode::AlphaBlend);
    if ((frame >> 24) != 0) drawer.Rectangle(area, frame, BlendMode::AlphaBlend);
    // The style's background is used only when the row reports no colours of its own.
    if (!ownColours && style != nullptr) style->PaintItemBackground(*this, drawer, rect, state, isCurrent);

    int32_t textLeft = rect.left;
    if (itemChecks && item->HasCheckBox() != 0) {
        const YPixelRect box = CheckBoxRect(rect);
        if (style != nullptr) style->PaintItemCheckBox(*this, drawer, state, box);
        // The text moves right only for rows that have a check box, so in a mixed list the
        // captions start at different places.
        textLeft = box.right + checkBoxSpacing;
    }
    YCaptionRef caption;
    item->GetCaption(caption, *this, state);
    PaintItemText(drawer, caption, {textLeft, rect.top, rect.right, rect.bottom}, drawState, index);
}

// Draws nothing when the caption is not a YCaption. The text is inset by 2 pixels on either side,
// and the state flags are set again here, so a caller may pass a draw state other than the row's.
void YListBox::PaintItemText(YDrawer& drawer, const YCaptionRef& caption, const YPixelRect& rect, uint8_t drawState,
                             int32_t) {
    const auto* shown = dynamic_cast<const YCaption*>(caption.Get());
    if (shown == nullptr) return;
    const StateFlagsScope flags(drawer, drawState);
    YCaption::Paint(*shown, drawer, {rect.left + 2, rect.top, rect.right - 2, rect.bottom}, nullptr, 255);
}

// ---- rows ----

uint8_t YListBox::GetItemState(int32_t index) {
    if (itemSource == nullptr || index < 0 || index >= itemSource->GetCount()) return kOutsideState;
    return itemSource->GetItem(index)->GetState();
}

int32_t YListBox::FindItemByText(const YString& text) {
    const int32_t n = ItemCount();
    // Only the first row is asked whether it has a name, and its answer stands for all of them.
    // The count is tested before that row is touched.
    if (text.IsEmpty() || n <= 0 || !itemSource->GetItem(0)->HasName()) return -1;
    YString own;
    for (int32_t i = 0; i < n; ++i) {
        itemSource->GetItem(i)->GetText(own);
        if (CompareTextNoCase(own, text) == 0) return i;
    }
    return -1;
}

// ---- definitions, help and saved state ----

void YListBox::ReadXml(YXmlNode& element) {
    YListView::ReadXml(element);
    if (YVariant* v = widgetxml::Find(element, "multiselect")) multiSelect = v->ToBool();
    if (YVariant* v = widgetxml::Find(element, "selectonmove")) selectOnMove = v->ToBool();
    if (YVariant* v = widgetxml::Find(element, "itemmovable")) itemMovable = v->ToBool();
    if (YVariant* v = widgetxml::Find(element, "columncount")) columnCount = v->ToInt();
    if (YVariant* v = widgetxml::Find(element, "columnwidth")) columnWidth = v->ToInt();
    if (YVariant* v = widgetxml::Find(element, "computecolumncount")) computeColumnCount = v->ToBool();
    // Has an effect only when the rows are already there; YStringListBox calls it again once it
    // has read its own.
    ApplySelectedAttribute(element);
}

void YListBox::ApplySelectedAttribute(YXmlNode& element) {
    YVariant* v = widgetxml::Find(element, "selected");
    if (v == nullptr || itemSource == nullptr) return;
    const int32_t index = v->ToInt();
    if (index < 0 || index >= itemSource->GetCount()) return;
    currentIndex.Set(index);
    // The anchor moves along with the current row, so the two start out together after loading.
    anchorIndex = index;
    Invalidate();
    // Before the first layout there may be no row height yet; the index then waits in
    // pendingScrollIndex.
    ScrollToIndex(index);
}

// The text depends on multiSelect and itemMovable, so help fetched before the definition is read
// describes the defaults.
void YListBox::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString(multiSelect ? "Multi-selection listbox" : "Listbox"));
    const auto line = [&](const char* text) { node.AddChild(YString("controlitem"))->Value().SetText(YString(text)); };
    line(
        "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
        "checked/unchecked.");
    if (itemMovable) {
        line("<control>Left mouse button drag</control> changes the order of items by moving the selected item(s).");
    }
    line("<control>Mouse-wheel</control> scrolls the view.");
    line(
        "<control>Arrow keys</control>, <control>Page Up</control> and <control> Page Down</control> move the "
        "selection.");
    line("<control>Space</control> checks or unchecks the selected item(s).");
    line("<control>Home</control> key selects the first item, <control>End</control> selects the last one.");
    if (multiSelect) {
        line("<control>Click with Ctrl</control> inverts the items selection state.");
        line("<control>Click with Shift</control> selects all items from the clicked one to the selected one.");
    }
}

bool YListBox::SaveState(YXmlNode& node) {
    bool wrote = YControl::SaveState(node);
    const int32_t n = ItemCount();
    // Rows are saved by text rather than index, so the state survives a change of order; rows that
    // have no names cannot be saved.
    if (n <= 0 || !itemSource->GetItem(0)->HasName()) return wrote;
    YString text;
    const int32_t current = currentIndex.Get();
    if (current >= 0 && current < n) {
        itemSource->GetItem(current)->GetText(text);
        if (!text.IsEmpty()) {
            widgetxml::SetText(node, "selected", text);
            wrote = true;
        }
    }
    if (!multiSelect && !itemChecks) return wrote;
    for (int32_t i = 0; i < n; ++i) {
        YListItemBase* item = itemSource->GetItem(i);
        item->GetText(text);
        if (text.IsEmpty()) continue;
        const uint8_t state = item->GetState();
        const int32_t check = itemChecks ? state & YListItemBase::kCheckMask : 0;
        const bool selected = multiSelect && (state & YListItemBase::kStateSelected) != 0;
        // A row with neither a check nor a selection is not written; LoadRowState clears every row
        // first, so a missing entry reads as cleared.
        if (check == 0 && !selected) continue;
        YXmlNode* entry = node.AddChild(YString("item"));
        widgetxml::SetText(*entry, "id", text);
        if (check != 0) widgetxml::SetInt(*entry, "check", check);
        if (selected) widgetxml::SetInt(*entry, "selected", 1);
        wrote = true;
    }
    return wrote;
}

void YListBox::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    if (itemSource != nullptr) LoadRowState(node);
    // Raised last, so that handlers see the restored rows, and raised even when there is no
    // source.
    RaiseStateLoaded();
}

void YListBox::LoadRowState(YXmlNode& node) {
    const int32_t n = itemSource->GetCount();
    for (int32_t i = 0; i < n; ++i) {
        YListItemBase* item = itemSource->GetItem(i);
        // Clears the rows directly and without notification, even for rows without names, where
        // loading stops right afterwards.
        item->SetCheck(0);
        item->SetSelected(0);
    }
    if (n <= 0 || !itemSource->GetItem(0)->HasName()) return;

    // One index of the row texts per load, first row of a text winning, so that restoring many
    // rows does not search the rows once for each saved entry.
    std::unordered_map<std::u16string, int32_t> rows;
    rows.reserve(static_cast<size_t>(n));
    YString text;
    for (int32_t i = 0; i < n; ++i) {
        itemSource->GetItem(i)->GetText(text);
        // emplace keeps an entry that is already there, so among rows with equal texts the first
        // one is restored, the same row FindItemByText would return.
        if (!text.IsEmpty()) rows.emplace(FoldedKey(text), i);
    }
    const auto find = [&](const YString& name) {
        if (name.IsEmpty()) return -1;
        const auto found = rows.find(FoldedKey(name));
        return found == rows.end() ? -1 : found->second;
    };

    node.GetAttributeText(text, YHashedName::FromLiteral("selected"), YString());
    // A saved name that no longer matches a row gives -1 and leaves the current row as it is.
    const int32_t selected = find(text);
    if (selected >= 0) SetSelected(YStateCell<int32_t>(selected), true);

    if (!itemChecks && !multiSelect) return;
    for (int32_t i = 0; i < n; ++i) {
        if (itemChecks) SetItemCheck(i, 0, true);
        if (multiSelect) SetItemSelected(i, false, true);
    }
    for (YXmlNode* entry = node.FirstChild(); entry != nullptr; entry = entry->NextSibling()) {
        if (!IsItemElement(*entry)) continue;
        entry->GetAttributeText(text, YHashedName::FromLiteral("id"), YString());
        const int32_t row = find(text);
        if (row < 0) continue;
        // A saved check is applied only if the row has a check box now, since the rows may have
        // changed since saving.
        if (itemChecks && itemSource->GetItem(row)->HasCheckBox() != 0) {
            YVariant* check = widgetxml::Find(*entry, "check");
            SetItemCheck(row, static_cast<uint8_t>(check != nullptr ? check->ToInt() : 0), true);
        }
        if (multiSelect) {
            YVariant* mark = widgetxml::Find(*entry, "selected");
            SetItemSelected(row, mark != nullptr && mark->ToInt() != 0, true);
        }
    }
}

// ---- events ----

bool YListBox::PostCheckChanged(YListItemBase* item) {
    YEventArgs32B record;
    record.sender = this;
    // Carries the row's address and not a copy, so the row must still exist when the queued event
    // is handled.
    record.object = item;
    return OnCheckChanged.Post(&GlobalEventQueue(), record);
}

bool YListBox::PostItemMoved(int32_t from, int32_t to) {
    YEventArgs32B record;
    record.sender = this;
    // The indices travel by value inside the pointer field, so this event stays readable even if
    // the rows are gone by then.
    record.object = PackIndices(from, to);
    return OnItemMoved.Post(&GlobalEventQueue(), record);
}

void YListBox::RaiseItemsReordered(int32_t start, int32_t current) {
    YEventArgs32B record;
    record.sender = this;
    record.object = PackIndices(start, current);
    // Handlers run before this returns, unlike with the two posted events above.
    OnItemsReordered.ExecuteImmediately(record);
}

// Undoes PackIndices and fits only the moved and reordered events; in a check event the same field
// holds a row's address.
void YListBox::UnpackIndices(const YEventArgs32B& args, int32_t& first, int32_t& second) {
    const auto packed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(args.object));
    first = static_cast<int32_t>(static_cast<uint32_t>(packed));
    second = static_cast<int32_t>(static_cast<uint32_t>(packed >> 32));
}

// ---- YStringListBox ----

YStringListBox::YStringListBox(YControl* parent, const YString& name)
    : YListBox(parent, name), items_(new YListItemArray(true)) {
    // items_ and itemSource are the same object, the first keeping the concrete type so that rows
    // can be added. The flag makes the YListBox destructor delete it, so it must not be deleted
    // through items_ as well.
    itemSource = items_;
    ownsItemSource = true;
}

void YStringListBox::ReadXml(YXmlNode& element) {
    YListBox::ReadXml(element);
    // Set again after the base has read the element, so that the array is still freed whatever
    // that reading left in the flag.
    ownsItemSource = true;
    for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (!IsItemElement(*child)) continue;
        auto row = std::make_unique<YListItem>();
        row->ReadXml(*child);
        // Added before it is released: if growing the array throws, the unique_ptr still deletes
        // the row.
        items_->Add(row.get());
        row.release();
    }
    // Repeated because the call inside YListBox::ReadXml came before these rows existed and could
    // not select any of them.
    ApplySelectedAttribute(element);
    if (YVariant* v = widgetxml::Find(element, "checkboxes")) itemChecks = v->ToBool();
}

}  // namespace veltrane::inline gui
