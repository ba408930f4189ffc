// The tree's row geometry, painting, mouse and keys, cursor, content size and help.

#include <algorithm>

#include "core/base/saturate.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "gui/caption/caption.h"
#include "gui/control/pixel_rects.h"
#include "gui/control/style.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/lists/tree_control.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

/// Painted rows keep this far inside the client's left and right edges.
constexpr int32_t kRowInset = 2;

// Null when the style instance is not a YStyle; PaintRow then leaves out the background, lines and
// boxes but still paints the caption.
YStyle* TreeStyle(const YControl& control) { return dynamic_cast<YStyle*>(&control.StyleInstance()); }

// Half-open test: from 10 with length 16 accepts 10 to 25. The end is added in 64 bits so that a
// large scrolled or indented position cannot wrap.
bool InsideSpan(int32_t x, int32_t from, int32_t length) {
    return x >= from && static_cast<int64_t>(x) < static_cast<int64_t>(from) + length;
}

}  // namespace

// A shown root takes column 0 for itself, which pushes the other items one column to the right.
int32_t YTreeControlBase::ColumnOf(const YTreeItem& item) const { return item.level + (ShowRoot() ? 1 : 0); }

// Works from the row rectangle already inset by kRowInset. MousePress and HitTestFrame repeat the
// same horizontal sums from the client edge, so a change to margin, indent or column here has to
// be made there too.
YTreeControlBase::RowGeometry YTreeControlBase::GetRowGeometry(const YTreeItem& item, const YPixelRect& row) const {
    RowGeometry g;
    const int32_t c = ColumnOf(item);
    const int32_t x0 = row.left + leftMargin;
    const int32_t start = x0 + c * indent;
    // Right and bottom below left and top make the rectangle empty, which is how PaintRow learns
    // that there is no check box.
    g.checkBox = {0, 0, -1, -1};
    int32_t captionLeft = start;
    if (itemChecks && item.HasCheckBox()) {
        // Centres the box in the row: top 20, row height 18 and box size 12 give 20 - 6 + 9 = 23,
        // so the box covers 23 to 34 in a row of 20 to 37.
        const int32_t top = Clamp32(static_cast<int64_t>(row.top) - checkBoxSize / 2 + rowHeight / 2);
        g.checkBox = {start, top, Clamp32(static_cast<int64_t>(start) + checkBoxSize - 1),
                      Clamp32(static_cast<int64_t>(top) + checkBoxSize - 1)};
        captionLeft = g.checkBox.right + checkBoxSpacing;
    }
    g.caption = {captionLeft, row.top, row.right, row.bottom};
    // The connecting line stands one column left of the item's own start, so an item in column 2
    // has its vertical line in column 1.
    g.lineX = x0 + (c - 1) * indent + lineOffset;
    g.middle = Clamp32((static_cast<int64_t>(row.top) + row.bottom) / 2);
    g.expandBox = {0, 0, -1, -1};
    // The expand box is centred on the crossing of the two lines. With size 8 and lineX 20 it runs
    // from 16 to 24, both edges included.
    if (!IsLeaf(item)) {
        const int32_t left = g.lineX - expandBoxSize / 2;
        const int32_t top = g.middle - expandBoxSize / 2;
        g.expandBox = {left, top, left + expandBoxSize, top + expandBoxSize};
    }
    return g;
}

// Takes y in the control's coordinates and undoes the scrolling: client top 0, position 30, row
// height 20 and y 15 give 45 / 20, row 2. The result is -1 above the first row and below the last,
// so callers must test it before indexing rows.
int32_t YTreeControlBase::RowAt(int32_t y) const {
    if (rowHeight < 1) return -1;  // no metrics yet: no row to divide into
    const int64_t offset = static_cast<int64_t>(y) - ClientRect().top + scrollBar->position;
    // Tested before dividing, because integer division rounds toward zero and would turn an offset
    // of -5 into row 0.
    if (offset < 0) return -1;
    const int64_t row = offset / rowHeight;
    return row < RowCount() ? static_cast<int32_t>(row) : -1;
}

// The wanted height follows minVisibleRows, not the number of rows present; a longer tree is
// reached by scrolling.
void YTreeControlBase::GetContentSize(int32_t& width, int32_t& height) {
    UpdateMetrics();
    width = 0;
    height = Clamp32(static_cast<int64_t>(minVisibleRows) * rowHeight);
}

void YTreeControlBase::Arrange() {
    YControl::Arrange();
    RebuildRows();
}

void YTreeControlBase::Actualise() {
    RebuildRows();
    Invalidate();
}

// Visits just the rows that can show. With scroll position 45 and row height 20 it starts at row
// 2, whose top lies 5 pixels above the client, and stops at the first row that begins below the
// client.
void YTreeControlBase::Paint(YDrawer& drawer) {
    if (root == nullptr || rowHeight < 1) return;
    const YPixelRect client = ClientRect();
    DrawerClipScope scope(drawer, client, true);
    if (scope.Empty()) return;
    const YPixelRect saved = scope.Saved();
    const int32_t scroll = scrollBar->position;
    for (int64_t i = std::max(scroll, 0) / rowHeight; i < RowCount(); ++i) {
        const int64_t top = client.top + i * rowHeight - scroll;
        if (top > client.bottom) break;
        const auto y = static_cast<int32_t>(top);
        const YPixelRect row{client.left, y, client.right, Clamp32(top + rowHeight - 1)};
        // Each row is clipped to itself, the client and the clip that was set before painting, so
        // a long caption or a half-scrolled row cannot draw over its neighbours.
        const YPixelRect visible = pixelrects::Intersect(pixelrects::Intersect(row, client), saved);
        if (visible.IsEmpty()) continue;
        scope.Set(visible, false);
        PaintRow(drawer, {client.left + kRowInset, row.top, client.right - kRowInset, row.bottom}, client,
                 static_cast<int32_t>(i));
    }
}

void YTreeControlBase::GetItemCaption(YCaptionRef& out, YTreeItem& item, uint8_t) { out = item.caption; }

// Paints from back to front: background, lines and expand box, caption, check box. The drawer's
// state flags are replaced for the row and put back at the end, so no early return may be added
// between the two calls.
void YTreeControlBase::PaintRow(YDrawer& drawer, const YPixelRect& rect, const YPixelRect&, int32_t index) {
    if (index < 0 || index >= RowCount()) return;
    YTreeItem& item = *rows[static_cast<size_t>(index)];
    YStyle* style = TreeStyle(*this);
    uint8_t drawState = GetDrawState();
    // A disabled item loses the enabled bit even when the control as a whole is enabled.
    if (!item.IsEnabled()) drawState = static_cast<uint8_t>(drawState & ~kEnabled);
    const uint8_t oldFlags = drawer.GetStateFlags();
    drawer.SetStateFlags(drawState);
    const bool isCurrent = &item == current;
    uint8_t itemState = item.flags;
    // The bit is added to a local copy; the item's stored flags stay as they are.
    if (isCurrent && item.IsEnabled()) itemState |= 0x08;
    if (style != nullptr) style->PaintItemBackground(*this, drawer, rect, itemState, isCurrent);
    const RowGeometry g = GetRowGeometry(item, rect);
    if (drawLines != 0 && style != nullptr) {
        const int32_t c = ColumnOf(item);
        const int32_t x0 = rect.left + leftMargin;
        // With a following sibling the vertical line runs through the row to meet it; the last
        // child's line stops at the middle and forms a corner.
        style->PaintTreeLine(*this, drawer, {g.lineX, rect.top}, {g.lineX, item.next != nullptr ? rect.bottom : g.middle});
        style->PaintTreeLine(*this, drawer, {g.lineX, g.middle}, {x0 + c * indent - lineGap, g.middle});
        if (!IsLeaf(item)) style->PaintExpandBox(*this, drawer, g.expandBox, g.lineX, g.middle, item.IsOpen());
        int32_t lx = g.lineX;
        // Steps one indent left per ancestor and draws a line through the row only where that
        // ancestor has a sibling further down. A hidden root ends the walk, since it has no
        // column.
        for (YTreeItem* ancestor = item.parent; ancestor != nullptr; ancestor = ancestor->parent) {
            if (ancestor == root && !ShowRoot()) break;
            lx -= indent;
            if (ancestor->next != nullptr) style->PaintTreeLine(*this, drawer, {lx, rect.top}, {lx, rect.bottom});
        }
    }
    YCaptionRef shown;
    GetItemCaption(shown, item, itemState);
    if (const auto* full = dynamic_cast<const YCaption*>(shown.Get()))
        YCaption::Paint(*full, drawer, g.caption, nullptr, 255);
    if (!g.checkBox.IsEmpty() && style != nullptr) style->PaintItemCheckBox(*this, drawer, item.CheckState(), g.checkBox);
    drawer.SetStateFlags(oldFlags);
}

// Outside the client the base control gets the press. Inside it the press is always consumed, even
// on empty space below the rows.
bool YTreeControlBase::MousePress(InputEvent& event, bool doubleClick) {
    const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
    const YPixelRect& client = ClientRect();
    if (at.x < client.left || at.x > client.right || at.y < client.top || at.y > client.bottom) {
        return YControl::OnEvent(event);
    }
    const int32_t n = RowCount();
    if (n < 1) return true;
    const int32_t r = RowAt(at.y);
    YTreeItem* item = r >= 0 ? rows[static_cast<size_t>(r)] : nullptr;
    // The boxes answer where they are painted: rows start kRowInset inside the client.
    const int32_t x0 = client.left + kRowInset + leftMargin;
    if (item != nullptr) {
        const int32_t c = ColumnOf(*item);
        // Only x is compared, so the whole row height above and below the painted check box
        // toggles it too.
        if (itemChecks && item->HasCheckBox() && InsideSpan(at.x, x0 + c * indent, checkBoxSize)) {
            ToggleCheck(item);
            return true;
        }
        // The full indent column answers, not just the small box: with x0 6, indent 16 and column
        // 2, x from 22 to 37 opens or closes the item.
        if (!IsLeaf(*item) && InsideSpan(at.x, x0 + (c - 1) * indent, indent)) {
            ToggleOpen(item);
            return true;
        }
    }
    if (item == nullptr) return true;
    if ((treeFlags & kSinglePath) != 0) {
        if ((treeFlags & kCloseOthers) != 0) CloseOtherBranches(*item);
        for (YTreeItem* p = item; p != nullptr; p = p->parent) p->SetFlag(YTreeItem::kOpen, true);
        // The index r belongs to the rows as they were when the press came, so the selection is
        // made before Actualise rebuilds them. RowOf then looks up the item's new index for
        // scrolling.
        SelectRow(r, true);
        Actualise();
        ScrollToItem(RowOf(item));
        return true;
    }
    SelectRow(r, true);
    if (doubleClick) ToggleOpen(item);
    return true;
}

// The caller must make sure that current is not null, as Enter and Space use it directly. True
// means the key was taken.
bool YTreeControlBase::KeyDown(int32_t key) {
    const int32_t n = RowCount();
    const int32_t i = RowOf(current);
    const int32_t pageRows = rowHeight > 0 ? scrollBar->page / rowHeight : 0;
    // Clamps the page keys to the list: with 10 rows, row 7 and 5 rows per page, Page Down asks
    // for 12 and gets 9.
    const auto select = [&](int64_t row) {
        SelectRow(static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(n - 1, row))), true);
    };
    switch (key) {
        case VKey::kEnter: ToggleOpen(current); return true;
        case 32:
            // Space falls back to opening or closing where the item has no check box to toggle.
            if (itemChecks && current->HasCheckBox()) ToggleCheck(current);
            else ToggleOpen(current);
            return true;
        case VKey::kPageUp: select(static_cast<int64_t>(i) - pageRows); return true;
        case VKey::kPageDown: select(static_cast<int64_t>(i) + pageRows); return true;
        case VKey::kEnd: SelectRow(n - 1, true); return true;
        case VKey::kHome: SelectRow(0, true); return true;
        case VKey::kUp:
            if (i >= 0) SelectRow(i - 1, true);
            return true;
        case VKey::kDown:
            SelectRow(i + 1, true);  // row 0 when the current item is not a row
            return true;
        default: return false;
    }
}

bool YTreeControlBase::OnEvent(InputEvent& event) {
    if (root == nullptr) return YControl::OnEvent(event);
    switch (event.kind) {
        case InputEvent::kLeftDown: return MousePress(event, false);
        case InputEvent::kLeftDoubleClick: return MousePress(event, true);
        case InputEvent::kWheel:
            if ((event.modifiers & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift)) == 0) {
                return scrollBar->OnEvent(event);
            }
            return YControl::OnEvent(event);
        case InputEvent::kKeyDown:
            if (current != nullptr && KeyDown(event.key)) return true;
            return YControl::OnEvent(event);
        case InputEvent::kKeyUp:
            // The releases of the keys KeyDown handles are swallowed as well, so the base does not
            // see a release without its press. The two key lists belong together.
            switch (event.key) {
                case VKey::kEnter:
                case 32:
                case VKey::kPageUp:
                case VKey::kPageDown:
                case VKey::kEnd:
                case VKey::kHome:
                case VKey::kUp:
                case VKey::kDown: return true;
                default: return YControl::OnEvent(event);
            }
        default: return YControl::OnEvent(event);
    }
}

// Gives 4 over the spots where MousePress would toggle a check box or a branch; everywhere else
// the base decides.
int32_t YTreeControlBase::HitTestFrame(YPixelPoint point) {
    const YPixelRect& client = ClientRect();
    if (root != nullptr && point.x >= client.left && point.x <= client.right) {
        const int32_t r = RowAt(point.y);
        // RowAt knows the rows but not the client's lower edge, and a row can reach past it, hence
        // the separate test.
        if (r >= 0 && point.y <= client.bottom) {
            const YTreeItem& item = *rows[static_cast<size_t>(r)];
            const int32_t x0 = client.left + kRowInset + leftMargin;
            const int32_t c = ColumnOf(item);
            if (itemChecks && item.HasCheckBox() && InsideSpan(point.x, x0 + c * indent, checkBoxSize)) return 4;
            if (!IsLeaf(item) && InsideSpan(point.x, x0 + (c - 1) * indent, indent)) return 4;
        }
    }
    return YControl::HitTestFrame(point);
}

void YTreeControlBase::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("Tree-control"));
    // Each string becomes its own "controlitem" child and may carry mark-up. The keys named here
    // are those KeyDown handles, so both change together.
    static const char* const kItems[] = {
        ("<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
         "checked/unchecked."),
        ("<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> arrow keys, "
         "<control>Page Up</control> and <control> Page Down</control> move the selection."),
        "<control>Enter</control> opens/closes the selected item.",
        "<control>Space</control> checks or unchecks the selected item.",
        "<control>Home</control> key selects the topmost item, <control>End</control> selects the last one.",
    };
    for (const char* item : kItems) node.AddChild(YString("controlitem"))->Value().SetText(YString(item));
}

}  // namespace veltrane::inline gui
