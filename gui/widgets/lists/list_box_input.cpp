// The list box's selection, check marks and input: mouse, wheel, keys and rows moved by dragging.

#include <algorithm>
#include <vector>

#include "gui/widgets/lists/list_box.h"
#include "gui/widgets/values/scroll_bar.h"

namespace veltrane::inline gui {

namespace {

// Turns mouse, wheel and key events into changes of the current row, the selection, the check
// marks and the row order. OnEvent sorts events by kind to PressRow, DragRows, KeyDown and KeyUp;
// clicks and navigation keys meet in OnItemClicked, which runs the hooks and then selects. A left
// press opens a gesture in buttonHeld, grabOffset and the drag indices, moves advance it, and a
// release, an activation event or DragFinished closes it. dragStartIndex stays -1 until a row has
// moved. Selection and check marks live in the items, currentIndex and anchorIndex in the list
// box.
int32_t ClampRow(int64_t index, int32_t count) {
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, std::max(count - 1, 0)));
}

// Both edges are inclusive, so a rectangle with left 0 and right 9 holds x = 9, and the (0, 0, -1,
// -1) of a missing row holds no point.
bool Contains(const YPixelRect& rect, YPixelPoint p) {
    return !rect.IsEmpty() && p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

// With one of these held the wheel is not the list's.
constexpr uint8_t kWheelModifiers = InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift;

bool IsRow(const YListBox& box, int32_t index) { return index >= 0 && index < box.ItemCount(); }

// Writes to the items directly and posts nothing, so callers report the whole change once, after
// the new marks are set.
void ClearSelection(YListBox& box) {
    const int32_t n = box.ItemCount();
    for (int32_t i = 0; i < n; ++i) box.itemSource->GetItem(i)->SetSelected(0);
    box.Invalidate();
}

}  // namespace

// ---- The current row and the multiple selection

void YListBox::SetSelected(const YStateCell<int32_t>& cell, bool notify) {
    const int32_t n = ItemCount();
    const int32_t value = cell.Get();
    if (itemSource == nullptr || value < 0 || value >= n) return;
    // Choosing the row that is already current ends here: no scroll and no event.
    if (!currentIndex.Assign(cell)) return;
    // The anchor follows the current row on this path. Code that must keep the anchor, such as a
    // Shift range, sets currentIndex directly instead.
    anchorIndex = currentIndex.Get();
    Invalidate();
    ScrollToIndex(currentIndex.Get());
    if (notify) PostSelectionChanged();
}

void YListBox::SelectIndex(int32_t index, bool notify) {
    if (!multiSelect) {
        SetSelected(YStateCell<int32_t>(index, true), notify);
        return;
    }
    if (!IsRow(*this, index)) return;
    // Notification is held back here and in SetItemSelected below, so listeners get one event,
    // when the current row and its mark agree. With multiple selection that event comes even if
    // the row was already current.
    SetSelected(YStateCell<int32_t>(index, true), false);
    ClearSelection(*this);
    SetItemSelected(currentIndex.Get(), true, false);
    if (notify) PostSelectionChanged();
}

void YListBox::SetItemSelected(int32_t index, bool selected, bool notify) {
    if (!multiSelect || index < 0 || index >= ItemCount()) return;
    // Asking for the mark the row already has neither repaints nor posts.
    if (((GetItemState(index) & YListItemBase::kStateSelected) != 0) == selected) return;
    itemSource->GetItem(index)->SetSelected(selected ? 1 : 0);
    InvalidateItem(index);
    if (notify) PostSelectionChanged();
}

// Marks disabled rows as well, and posts a single event for the whole list, even when no mark
// changed.
void YListBox::SelectAll(bool value, bool notify) {
    if (!multiSelect) return;
    const int32_t n = ItemCount();
    for (int32_t i = 0; i < n; ++i) itemSource->GetItem(i)->SetSelected(value ? 1 : 0);
    if (notify) PostSelectionChanged();
    Invalidate();
}

// An empty list answers true.
bool YListBox::AreAllSelected() {
    const int32_t n = ItemCount();
    for (int32_t i = 0; i < n; ++i) {
        if ((GetItemState(i) & YListItemBase::kStateSelected) == 0) return false;
    }
    return true;
}

// ---- Check marks

void YListBox::SetItemCheck(int32_t index, uint8_t state, bool notify) {
    // The enabled state is not tested here, so code can set the mark of a disabled row;
    // ToggleCheck is where clicks and keys are held off.
    if (index < 0 || index >= ItemCount()) return;
    if ((GetItemState(index) & YListItemBase::kCheckMask) == state) return;
    YListItemBase* item = itemSource->GetItem(index);
    item->SetCheck(state);
    InvalidateItem(index);
    if (notify) PostCheckChanged(item);
}

void YListBox::SetCheckOfSelected(uint8_t state, bool notify) {
    if (!multiSelect) return;
    const int32_t n = ItemCount();
    constexpr uint8_t kSelectedEnabled = YListItemBase::kStateSelected | YListItemBase::kStateEnabled;
    for (int32_t i = 0; i < n; ++i) {
        // SetItemCheck skips rows already in the wanted state and posts for each row it changes,
        // so three selected rows of which one is already checked give two OnCheckChanged events.
        if ((GetItemState(i) & kSelectedEnabled) == kSelectedEnabled) SetItemCheck(i, state, notify);
    }
    Invalidate();
}

void YListBox::ToggleCheck(int32_t index, bool notify) {
    if (index < 0 || index >= ItemCount()) return;
    const uint8_t state = GetItemState(index);
    // A disabled row's check box takes no click, and lends none to the rows selected with it.
    if ((state & YListItemBase::kStateEnabled) == 0) return;
    // Any non-zero check state turns to 0, and 0 turns to 1.
    const uint8_t toggled = (state & YListItemBase::kCheckMask) == 0 ? 1 : 0;
    // The toggled row decides for the whole selection: the others take its new value instead of
    // flipping their own. Toggling an unchecked row in a mixed selection checks all the enabled
    // selected rows.
    if (multiSelect && (state & YListItemBase::kStateSelected) != 0) {
        SetCheckOfSelected(toggled, notify);
    } else {
        SetItemCheck(index, toggled, notify);
    }
}

// ---- Cursors

int32_t YListBox::HitTestFrame(YPixelPoint point) {
    // A grabOffset.x of 0 or more means a movable row was grabbed by the press; -1 means none.
    if (itemMovable && buttonHeld && grabOffset.x >= 0) return 9;
    if (itemChecks) {
        const int32_t i = ItemAtPoint(point);
        if (i >= 0 && i < ItemCount() && itemSource->GetItem(i)->HasCheckBox() != 0 &&
            Contains(CheckBoxRect(GetItemRect(i)), point)) {
            // 4 over the box of an enabled row, 5 over that of a disabled one.
            return (GetItemState(i) & YListItemBase::kStateEnabled) != 0 ? 4 : 5;
        }
    }
    return YListView::HitTestFrame(point);
}

// ---- Input

namespace {

// Reports the whole move of a drag that ended: OnItemMoved, then the selection.
void EndRowDrag(YListBox& box) {
    // Posted before dragStartIndex is reset, since the pair is built from it. The -1 then keeps a
    // later release or activation from reporting the same drag again.
    box.PostItemMoved(box.dragStartIndex, box.dragCurrentIndex);
    box.dragStartIndex = -1;
    box.PostSelectionChanged();
    box.Invalidate();
}

// Moves every selected row by d places, keeping their order; they pile up at the ends. Each
// move leaves the rows still to visit where they were, so the indices are taken once.
void MoveSelectedRows(YListBox& box, int32_t d) {
    const int32_t n = box.ItemCount();
    std::vector<int32_t> selected;
    for (int32_t i = 0; i < n; ++i) {
        if ((box.GetItemState(i) & YListItemBase::kStateSelected) != 0) selected.push_back(i);
    }
    if (d < 0) {
        // Going up, rows are visited from the top and bound is the first place still free. With
        // rows 1 and 2 selected and d = -2, row 1 aims at -1 and lands on 0, bound becomes 1, and
        // row 2 aims at 0 but lands on 1.
        int64_t bound = 0;
        for (const int32_t j : selected) {
            const int64_t t = std::max<int64_t>(int64_t{j} + d, bound);
            box.itemSource->MoveItem(j, ClampRow(t, n));
            bound = t + 1;
        }
    } else if (d > 0) {
        // Going down is the mirror image, visited from the bottom. With 5 rows, 2 and 3 selected
        // and d = 2, row 3 aims at 5 and lands on 4, then row 2 aims at 4 and lands on 3.
        int64_t bound = n - 1;
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            const int64_t t = std::min<int64_t>(int64_t{*it} + d, bound);
            box.itemSource->MoveItem(*it, ClampRow(t, n));
            bound = t - 1;
        }
    }
}

// A left press, a left double-click, or a move over the rows with selectOnMove (its own kind):
// check boxes and the items' press hooks answer only the left press.
bool PressRow(YListBox& box, InputEvent& event, YPixelPoint p) {
    box.doubleClickPress = event.kind == InputEvent::kLeftDoubleClick;
    // Forgets what an earlier press left behind, even when this one falls outside the rows.
    box.dragStartIndex = box.dragCurrentIndex = -1;
    box.grabOffset = {-1, -1};
    if (!Contains(box.ClientRect(), p)) return true;
    box.buttonHeld = true;
    const int32_t i = box.ItemAtPoint(p);
    if (!IsRow(box, i)) return true;
    const YPixelRect rect = box.GetItemRect(i);
    // A press on the check box toggles it and stops, so the row is neither selected nor grabbed.
    if (event.kind == InputEvent::kLeftDown && box.itemChecks && box.itemSource->GetItem(i)->HasCheckBox() != 0 &&
        Contains(box.CheckBoxRect(rect), p)) {
        box.ToggleCheck(i, true);
        return true;
    }
    // Must come before OnItemClicked, which drops the grab again when a hook takes the press. A
    // press at (30, 45) on a row whose corner is (0, 40) stores (30, 5).
    if (box.itemSource->IsItemMovable(i)) box.grabOffset = {p.x - rect.left, p.y - rect.top};
    if (box.skipDisabled && (box.GetItemState(i) & YListItemBase::kStateEnabled) == 0) return true;
    box.OnItemClicked(event, i);
    return true;
}

// A move with the left button held: a grabbed row (or the selection) follows the pointer.
void DragRows(YListBox& box, YPixelPoint p) {
    int32_t i = box.ItemAtPoint(p);
    const int32_t current = box.CurrentIndex();
    if (!IsRow(box, i) || i == current) return;
    if (!box.multiSelect) {
        if (box.grabOffset.x < 0) return;
        // A negative answer from the source ends the step with the current row and the drag
        // indices unchanged.
        i = box.itemSource->MoveItem(current, i);
        if (i < 0) return;
    } else {
        // The selection moves by the distance from the current row to the row under the pointer:
        // from current row 3 to row 5, d is 2.
        MoveSelectedRows(box, i - current);
    }
    // The drag starts with its first move, so a release after none reports nothing.
    if (box.dragStartIndex == -1) box.dragStartIndex = current;
    // Set directly, so no selection event is posted for each step; EndRowDrag posts one at the
    // end.
    box.currentIndex.Set(i);
    box.anchorIndex = box.dragCurrentIndex = i;
    box.ScrollToIndex(i);
    box.Invalidate();
    // Each step reports from the original start. Dragging row 2 over 3 and 4 to 5 runs (2, 3), (2,
    // 4) and (2, 5), and the release then posts one OnItemMoved with (2, 5).
    box.RaiseItemsReordered(box.dragStartIndex, box.dragCurrentIndex);
}

// A key press; false passes it on to the control base.
bool KeyDown(YListBox& box, InputEvent& event) {
    const int32_t n = box.ItemCount();
    const int32_t current = box.CurrentIndex();
    // Navigation keys act as clicks on the target row, so with multiple selection Shift extends
    // the range and Ctrl flips the target's mark. Targets are 64-bit so that the sum cannot
    // overflow before it is clamped. OnEvent lets no key through without rows, so the result is a
    // real row.
    const auto click = [&](int64_t target) {
        box.OnItemClicked(event, ClampRow(target, n));
        return true;
    };
    switch (event.key) {
        case VKey::kEnter:
            if (box.multiSelect) {
                box.SetItemSelected(current, (box.GetItemState(current) & YListItemBase::kStateSelected) == 0, true);
                return true;
            }
            if (box.itemChecks && IsRow(box, current) && box.itemSource->GetItem(current)->HasCheckBox() != 0) {
                box.ToggleCheck(current, true);
                return true;
            }
            return box.PostActivate();
        case VKey::kEscape:
            if (!box.multiSelect) return false;
            box.SelectAll(false, false);
            return true;
        case VKey::kSpace:
            // Ticks the current row, and with it the other selected rows (as its help says).
            if (!box.itemChecks || !IsRow(box, current) || box.itemSource->GetItem(current)->HasCheckBox() == 0)
                return false;
            box.ToggleCheck(current, true);
            return true;
        case VKey::kPageUp:
        case VKey::kPageDown: {
            // Before the first metrics update (or with a zero metric) there is no page of rows.
            if (box.rowHeight <= 0) return true;
            // Whole rows only: a page of 105 with a row height of 20 and 2 columns steps by 5 * 2
            // = 10 items.
            const int64_t rows = int64_t{box.scrollBar->page / box.rowHeight} * box.columnCount;
            return click(event.key == VKey::kPageUp ? current - rows : current + rows);
        }
        case VKey::kEnd: return click(n - 1);
        case VKey::kHome: return click(0);
        case VKey::kLeft:
        case VKey::kRight:
            // With a single column the key is taken but moves nothing.
            if (box.columnCount >= 2) click(event.key == VKey::kLeft ? int64_t{current} - 1 : int64_t{current} + 1);
            return true;
        // Steps one line of columns and clamps to the ends: with 3 columns, Up from index 1 aims
        // at -2 and lands on 0.
        case VKey::kUp: return click(int64_t{current} - box.columnCount);
        case VKey::kDown: return click(int64_t{current} + box.columnCount);
        case VKey::kDelete: return box.OnDeleteKey(event);
        case VKey::kA:
            if ((event.modifiers & InputEvent::kCtrl) == 0 || !box.multiSelect) return false;
            box.SelectAll(true, true);
            return true;
        default: return false;
    }
}

// A key release: those of the keys the list box takes are taken too.
bool KeyUp(YListBox& box, const InputEvent& event) {
    const int32_t current = box.CurrentIndex();
    switch (event.key) {
        case VKey::kPageUp:
        case VKey::kPageDown:
        case VKey::kEnd:
        case VKey::kHome:
        case VKey::kLeft:
        case VKey::kUp:
        case VKey::kRight:
        case VKey::kDown:
        case VKey::kDelete: return true;
        case VKey::kEscape: return box.multiSelect;
        case VKey::kSpace:
            return box.itemChecks && IsRow(box, current) && box.itemSource->GetItem(current)->HasCheckBox() != 0;
        case VKey::kEnter:
            // Whether a listener exists is asked here instead of calling PostActivate, which would
            // activate a second time on release.
            return box.multiSelect ||
                   (box.itemChecks && IsRow(box, current) && box.itemSource->GetItem(current)->HasCheckBox() != 0) ||
                   box.OnActivate.ListenerCount() > 0;
        default: return false;
    }
}

}  // namespace

bool YListBox::OnEvent(InputEvent& event) {
    const int32_t n = ItemCount();
    // The handlers below may rely on at least one row.
    if (n <= 0) return YListView::OnEvent(event);
    const YPixelPoint p{event.x - WindowPosition().x, event.y - WindowPosition().y};
    const int32_t current = CurrentIndex();
    switch (event.kind) {
        case InputEvent::kLeftDown:
        case InputEvent::kLeftDoubleClick: return PressRow(*this, event, p);
        case InputEvent::kRightDown:
        case InputEvent::kRightUp: {
            grabOffset = {-1, -1};
            const int32_t i = ItemAtPoint(p);
            // A right release comes here too; OnItemClicked runs the hooks for the press alone but
            // selects for both.
            if (IsRow(*this, i)) OnItemClicked(event, i);
            return true;
        }
        case InputEvent::kLeftUp:
            doubleClickPress = false;
            grabOffset = {-1, -1};
            buttonHeld = false;
            if (dragStartIndex >= 0) EndRowDrag(*this);
            if (!Contains(ClientRect(), p)) return YListView::OnEvent(event);
            // OnItemClicked returns at once for a left release in this class; being virtual, it
            // lets an override react to one on the current row.
            if (ItemAtPoint(p) == current) OnItemClicked(event, current);
            return true;
        case InputEvent::kMove:
            // Hovering is handled like a press, so it selects the row under the pointer, and rows
            // are not dragged in this mode.
            if (selectOnMove) return PressRow(*this, event, p);
            if (!buttonHeld) return true;
            if (!doubleClickPress && itemMovable) DragRows(*this, p);
            if (itemMovable && grabOffset.x >= 0) Invalidate();  // the grabbed row follows the pointer
            return true;
        case InputEvent::kWheel:
            if ((event.modifiers & kWheelModifiers) != 0) return YListView::OnEvent(event);
            if (selectOnMove) return true;
            return SendEvent(scrollBar, event);
        case InputEvent::kActivation:
            buttonHeld = false;
            if (dragStartIndex >= 0) EndRowDrag(*this);
            return YListView::OnEvent(event);
        case InputEvent::kKeyDown: return KeyDown(*this, event) || YListView::OnEvent(event);
        case InputEvent::kKeyUp: return KeyUp(*this, event) || YListView::OnEvent(event);
        default: return YListView::OnEvent(event);
    }
}

void YListBox::OnItemClicked(InputEvent& event, int32_t index) {
    const int32_t n = ItemCount();
    if (event.kind == InputEvent::kLeftUp || index < 0 || index >= n) return;
    if (event.kind == InputEvent::kLeftDown || event.kind == InputEvent::kLeftDoubleClick ||
        event.kind == InputEvent::kRightDown) {
        YListItemBase* item = itemSource->GetItem(index);
        bool taken = false;
        // The item is asked first, and the list box's own hook runs only if the item declines.
        if (event.kind == InputEvent::kLeftDown) taken = item->OnPress(*this) || OnItemPress(event, index);
        else if (event.kind == InputEvent::kLeftDoubleClick)
            taken = item->OnDoubleClick(*this) || OnItemDoubleClick(event, index);
        else taken = item->OnRightPress(*this) || OnItemRightPress(event, index);
        if (taken) {
            // Ending the gesture keeps later moves from dragging a row whose press was taken. The
            // selection stays as it was.
            buttonHeld = false;
            grabOffset = {-1, -1};
            Invalidate();
            return;
        }
    }
    if (!multiSelect) {
        SetSelected(YStateCell<int32_t>(index, true), true);
        return;
    }
    if ((event.modifiers & InputEvent::kShift) != 0) {
        // The range from the anchor, which stays where it is.
        ClearSelection(*this);
        // The range runs either way: anchor 6 and a click on 2 mark rows 2 to 6. The clamp covers
        // an anchor left outside the rows after their number shrank.
        const int32_t from = std::max(std::min(anchorIndex, index), 0);
        const int32_t to = std::min(std::max(anchorIndex, index), n - 1);
        for (int32_t i = from; i <= to; ++i) itemSource->GetItem(i)->SetSelected(1);
        InvalidateItem(index);
        // Repaints the old current row, so it has to run before currentIndex changes.
        InvalidateItem(CurrentIndex());
        currentIndex.Set(index);
    } else {
        const bool selected = (GetItemState(index) & YListItemBase::kStateSelected) != 0;
        if ((event.modifiers & InputEvent::kCtrl) != 0) {
            SetItemSelected(index, !selected, false);
        } else if (index != CurrentIndex() || !selected) {
            // A plain click leaves this row as the sole selected one. A click on the current row
            // while it is selected skips this, which keeps a multiple selection together for
            // dragging.
            ClearSelection(*this);
            SetItemSelected(index, true, false);
        } else if (AreAllSelected()) {
            // When every row is selected, a plain click on the current one clears them all; in a
            // list of one row, this unselects it.
            ClearSelection(*this);
        }
        InvalidateItem(index);
        SetSelected(YStateCell<int32_t>(index, true), false);
    }
    PostSelectionChanged();
}

void YListBox::DragFinished(YControl* target, void* data, YPixelPoint point, bool accepted) {
    (void)target, (void)data, (void)point;
    buttonHeld = false;
    // An accepted drop discards the row drag without posting OnItemMoved; a refused one is
    // reported like a release.
    if (accepted) {
        dragStartIndex = -1;
        return;
    }
    if (dragStartIndex >= 0) EndRowDrag(*this);
}

}  // namespace veltrane::inline gui
