/*
 * Implements the item array, the caption item and the list controls built on them. An array holds
 * bare item pointers and deletes them only if it owns them, and a list box treats its array the
 * same way, so teardown runs from list to array to items. Item texts are ordered by one comparison
 * that ignores case and accents. Listeners get event records whose object field holds either an
 * item pointer or two indices packed into one pointer-sized value.
 */
#include "gui/widgets/list_box.h"

#include <algorithm>

#include "core/text/text_compare.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/repaint_strategy.h"
#include "gui/widgets/scroll_bar.h"
#include "core/events/event_queue.h"
#include "xml/dom/xml_node.h"

namespace {

/// Compares two texts without regard to ASCII case and accents, whichever way each is stored.
int32_t CompareNoCaseNoAccent(const YString& a, const YString& b) {
    // A null pointer marks the storage form a text lacks. A text with neither form is compared as
    // empty, so no null pointer reaches the comparison routines.
    const char16_t* wa = a.Units();
    const char16_t* wb = b.Units();
    const char* na = a.BorrowedBytes();
    const char* nb = b.BorrowedBytes();
    if (wa == nullptr && na == nullptr) na = "";
    if (wb == nullptr && nb == nullptr) nb = "";
    if (wa != nullptr) return wb != nullptr ? CompareTextNoCase_WW(wa, wb, kWholeText) : CompareTextNoCase_WA(wa, nb, kWholeText);
    return wb != nullptr ? CompareTextNoCase_AW(na, wb, kWholeText) : CompareTextNoCase_AA(na, nb, kWholeText);
}

}  // namespace

YListItemArray::~YListItemArray() {
    if (ownsItems_) {
        for (YListItemBase* item : items_) delete item;
    }
}

int32_t YListItemArray::IndexOf(const YListItemBase* item) const {
    const auto found = std::find(items_.begin(), items_.end(), item);
    return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

// Rotates only the span between the two places, so items outside it keep their index. With A B C
// D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C. Indices out of range are
// clamped for the move, but the result is `to` as passed.
int32_t YListItemArray::MoveItem(int32_t from, int32_t to) {
    if (from == to || items_.empty()) return to;
    const int32_t last = GetCount() - 1;
    const auto source = static_cast<size_t>(std::clamp(from, 0, last));
    const auto target = static_cast<size_t>(std::clamp(to, 0, last));
    if (source < target) {
        std::rotate(items_.begin() + static_cast<std::ptrdiff_t>(source),
                    items_.begin() + static_cast<std::ptrdiff_t>(source) + 1,
                    items_.begin() + static_cast<std::ptrdiff_t>(target) + 1);
    } else if (target < source) {
        std::rotate(items_.begin() + static_cast<std::ptrdiff_t>(target),
                    items_.begin() + static_cast<std::ptrdiff_t>(source),
                    items_.begin() + static_cast<std::ptrdiff_t>(source) + 1);
    }
    return to;
}

YListItem::YListItem(const YString& text) : caption(text, 24) {}

// Gives 0 when the handle holds no YCaption or there is no drawer. A width below 1 means the
// height is measured without a width limit.
int32_t MeasureCaptionHeight(YControl& list, const YCaptionRef& caption, int32_t width) {
    const YCaption* shown = dynamic_cast<const YCaption*>(caption.Get());
    if (shown == nullptr) return 0;
    const MeasureDrawerScope measure(list);
    YDrawer* drawer = measure.drawer();
    if (drawer == nullptr) return 0;
    return width < 1 ? shown->GetHeight(*drawer) : shown->GetHeightForWidth(*drawer, width, nullptr);
}

int32_t YListItem::Measure(YControl& list, int32_t width, bool) { return MeasureCaptionHeight(list, caption, width); }

void YListItem::GetText(YString& out) const { out = ItemText::Get(caption.Get()); }

// The other text comes from that item's own GetText, so items of different types can be compared.
int32_t YListItem::Compare(const YListItemBase& other) const {
    YString mine;
    YString theirs;
    GetText(mine);
    other.GetText(theirs);
    return CompareNoCaseNoAccent(mine, theirs);
}

int32_t YListItem::CompareText(const YString& text) const {
    YString mine;
    GetText(mine);
    return CompareNoCaseNoAccent(mine, text);
}

// ---- YListBox ----

YListBox::YListBox(YControl* parent, const YString& name) : YListView(parent, name) {
    SetContentType(kControl);
    scrollBar->OnChange.Connect(this, &YListBox::OnScrolled);
}

YListBox::~YListBox() {
    // An array that is not owned is left alone and must be deleted by its owner.
    if (ownsItemSource) delete itemSource;
    itemSource = nullptr;
}

void YListBox::OnScrolled(YEventArgs24&) { YControl::Actualise(); }

void YListBox::ReadXml(YXmlNode& element) { YListView::ReadXml(element); }

void YListBox::ApplySelectedAttribute(YXmlNode&) {}

void YListBox::GetContentSize(int32_t& width, int32_t& height) { width = height = 0; }

void YListBox::Arrange() { YControl::Arrange(); }

void YListBox::Paint(YDrawer&) {}

void YListBox::Actualise() { YControl::Actualise(); }

void YListBox::GetHelp(YXmlNode& node) { YControl::GetHelp(node); }

bool YListBox::SaveState(YXmlNode& node) { return YControl::SaveState(node); }

void YListBox::LoadState(YXmlNode& node) { YControl::LoadState(node); }

int32_t YListBox::ItemAtPoint(YPixelPoint) { return -1; }

YPixelRect YListBox::GetItemRect(int32_t) { return {0, 0, -1, -1}; }

void YListBox::PaintItemText(YDrawer&, const YCaptionRef&, const YPixelRect&, uint8_t, int32_t) {}

void YListBox::PaintItem(YDrawer&, const YPixelRect&, int32_t) {}

uint8_t YListBox::GetItemState(int32_t) { return kOutsideState; }

void YListBox::ScrollToIndex(int32_t) {}

void YListBox::InvalidateItem(int32_t) {}

int32_t YListBox::FindItemByText(const YString&) { return -1; }

void YListBox::UpdateMetrics() {}

// The record carries the bare item pointer, so the item must still exist when a listener reads it.
bool YListBox::PostCheckChanged(YListItemBase* item) {
    YEventArgs32B record;
    record.sender = this;
    record.object = item;
    return OnCheckChanged.Post(&GlobalEventQueue(), record);
}

namespace {

// `first` takes the low 32 bits and `second` the high 32, so 2 and 5 give 0x0000000500000002.
// Going through uint32_t stops a negative `first` from filling the high half with sign bits.
// Pointers must be 64 bits wide to keep `second`, and the result is not an address to dereference.
void* PackIndices(int32_t first, int32_t second) {
    const uint64_t packed = static_cast<uint64_t>(static_cast<uint32_t>(first)) |
                            (static_cast<uint64_t>(static_cast<uint32_t>(second)) << 32);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(packed));
}

}  // namespace

bool YListBox::PostItemMoved(int32_t from, int32_t to) {
    YEventArgs32B record;
    record.sender = this;
    record.object = PackIndices(from, to);
    return OnItemMoved.Post(&GlobalEventQueue(), record);
}

// Unlike the posted events, this one runs its listeners before returning.
void YListBox::RaiseItemsReordered(int32_t start, int32_t current) {
    YEventArgs32B record;
    record.sender = this;
    record.object = PackIndices(start, current);
    OnItemsReordered.ExecuteImmediately(record);
}

// Reverses PackIndices, with -1 surviving the round trip. Use it only on records whose object was
// packed that way, not on those of OnCheckChanged.
void YListBox::UnpackIndices(const YEventArgs32B& args, int32_t& first, int32_t& second) {
    const auto packed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(args.object));
    first = static_cast<int32_t>(static_cast<uint32_t>(packed));
    second = static_cast<int32_t>(static_cast<uint32_t>(packed >> 32));
}

// ---- YStringListBox ----

YStringListBox::YStringListBox(YControl* parent, const YString& name)
    : YListBox(parent, name), items_(new YListItemArray(true)) {
    // Both pointers name the same array. The flag makes the YListBox destructor delete it, so
    // `items_` must not be deleted separately.
    itemSource = items_;
    ownsItemSource = true;
}

void YStringListBox::ReadXml(YXmlNode& element) { YListBox::ReadXml(element); }
