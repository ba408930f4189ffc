/*
 * Keeps the vertical scroll bar, row metrics, check-box geometry and events that list controls
 * build on. UpdateMetrics turns the font and style into pixel sizes; until it has run,
 * ScrollToItem can only pass the index on as a pending row. Scroll positions are plain pixels, a
 * row's top being its index times rowHeight. Both events go out through the global event queue
 * with the control as sender.
 */
#include "gui/widgets/lists/list_view.h"

#include <algorithm>

#include "core/base/saturate.h"
#include "core/events/event_queue.h"
#include "gui/control/pixel_rects.h"
#include "gui/definitions/layouts.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/widgets/values/scroll_bar.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kDefaultTreeItemHeight = 10;
constexpr int32_t kTreeItemCheckBoxSize = 11;

bool Post(YControl& sender, YEvent24& event) {
    YEventArgs24 record;
    record.sender = &sender;
    return event.Post(&GlobalEventQueue(), record);
}

}  // namespace

YListView::YListView(YControl* parent, const YString& name) : YControl(parent, name) {
    showFocus = true;
    scrollBar = new YScrollBar(this, YString("VScrollBar"), 0, 0, 100, 0, 10);
    AppendLayout<YSideLayout>(*this, YSideLayout::kRight).AddControl(*scrollBar);
}

// The events go with the members, before the control base deletes the scroll bar.
YListView::~YListView() = default;

void YListView::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    if (YVariant* v = widgetxml::Find(element, "itemchecks")) itemChecks = v->ToBool();
    if (YVariant* v = widgetxml::Find(element, "itemheight")) itemHeight = v->ToInt();
    if (YVariant* v = widgetxml::Find(element, "minvisiblerows")) minVisibleRows = v->ToInt();
}

void YListView::UpdateMetrics() {
    // The tallest of three heights wins. With a 14 pixel font, an itemHeight scaled to 30 and a
    // standard metric scaled to 15, rowHeight becomes 30.
    YStyleInstance& style = StyleInstance();
    const int32_t fontHeight = stml::LineHeight(GetFont());
    const int32_t setting = itemHeightInPixels ? itemHeight : style.ScaleY(itemHeight);
    rowHeight = std::max(fontHeight, setting);
    rowHeight = std::max(rowHeight, style.ScaleY(style.GetStdMetric(kDefaultTreeItemHeight)));
    checkBoxSize = style.ScaleX(style.GetStdMetric(kTreeItemCheckBoxSize));
}

void YListView::ScrollToItem(int32_t index) {
    const int32_t count = VisibleRowCount();
    if (count < 1) return;
    index = std::clamp(index, 0, count - 1);
    if (rowHeight > 0) {
        // Multiplied in 64 bits so that a very large index saturates instead of overflowing. Row 7
        // at 20 pixels covers 140 to 159.
        const int64_t top = static_cast<int64_t>(index) * rowHeight;
        scrollBar->ScrollIntoView(Clamp32(top), Clamp32(top + rowHeight - 1), true);
        Invalidate();
    } else {
        SetPendingCurrentRow(index);
    }
}

YPixelRect YListView::CheckBoxRect(const YPixelRect& row) const {
    if (row.IsEmpty()) return {};
    YPixelRect box;
    box.left = row.left + checkBoxSpacing;
    box.right = box.left + checkBoxSize - 1;
    // Centred by rowHeight, not by the rectangle's own height: top 100, rowHeight 20 and box size
    // 11 give 105 to 115.
    box.top = row.top + rowHeight / 2 - checkBoxSize / 2;
    box.bottom = box.top + checkBoxSize - 1;
    return box;
}

bool YListView::PostSelectionChanged() { return Post(*this, OnSelectionChanged); }

bool YListView::PostActivate() { return Post(*this, OnActivate); }

}  // namespace veltrane::inline gui
