#pragma once
// YPopupList: a small top-level list window of menu rows with a "Close" button at its bottom,
// placed at the pointer inside the monitor's work area, that goes away when a row is chosen or
// the window loses activation. It carries the whole popup behaviour once: its size over the row
// captions and columns, the keys, the cursor, the submenu arrow, choosing a row, the cascade of
// child popups shown beside their rows and the way a chain of open popups ends with a result.
// YPopupMenu and YMenu (menu.h) and YComboList, the combo edit's drop-down, are its kinds; they
// differ only in their rows. GUI thread only.

#include <cstdint>

#include "core/events/event.h"
#include "gui/widgets/lists/list_box.h"
#include "gui/widgets/menus/menu_item.h"

namespace veltrane::inline gui {

/// The rows of a popup list: menu items (YMenuItem or YComboListItem), always owned; deleting
/// the array deletes every item and, through it, every child popup the item owns.
class YMenuItemArray : public YListItemArray {
public:
    YMenuItemArray() : YListItemArray(true) {}

    /// Appends the item and takes it over.
    void Add(YMenuItem* item) { YListItemArray::Add(item); }
    /// The item at the index, or null outside the rows.
    YMenuItem* ItemAt(int32_t index) const {
        return index >= 0 && index < GetCount() ? static_cast<YMenuItem*>(GetItem(index)) : nullptr;
    }
};

class YPopupList : public YListBox {
public:
    /// A hidden top-level window (a child of the module's root container) owned by the opener's
    /// window, with an empty owned row array, content type "menu", no caption, no scroll bar,
    /// hover selection, no resize border, a "Close" button docked at the bottom and an 8-pixel
    /// bottom inset. Throws what the native window's creation throws.
    YPopupList(YControl* opener, const YString& name);
    /// Deletes the rows (and the child popups they own) with the list box.
    ~YPopupList() override;

    /// Places the popup at the pointer ((0, 0) without a native window) inside that monitor's
    /// work area, never beyond its left and top edges; computes the minimal size and places it
    /// again with the grown size. Does not show it. Resets the choice and the chain links.
    /// `styleSource`, when given, lends its window's style first.
    void ShowAt(YControl* styleSource);

    /// The owned rows.
    YMenuItemArray& Items() const { return *items_; }
    /// The row at the index, null outside the rows.
    YMenuItem* ItemAt(int32_t index) const { return items_->ItemAt(index); }
    /// Appends a row (taken over).
    void AddItem(YMenuItem* item);

    // ---- virtual operations ----
    /// The list box's size as lower bounds; then every caption on one line (or wrapped to the
    /// work area when one is wider than it), plus the submenu-arrow and check-box columns; rows
    /// flow over as many columns as the work area's height asks, never fewer than before.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// Enter and Space choose, Escape cancels the chain, Left closes a submenu (or goes to the
    /// owner), Right opens the current row's submenu and moves into it; an activation loss ends
    /// an ownerless chain. Everything else is the list box's.
    bool OnEvent(InputEvent& event) override;
    /// 4 ("link") over a row, 5 ("no") elsewhere.
    int32_t HitTestFrame(YPixelPoint point) override;
    /// The submenu arrow in its column (when any row has a submenu), then the caption left of it.
    void PaintItemText(YDrawer& drawer, const YCaptionRef& caption, const YPixelRect& rect, uint8_t drawState,
                       int32_t index) override;
    /// The list box's click; a left release then chooses the current row.
    void OnItemClicked(InputEvent& event, int32_t index) override;
    /// No resize border.
    int32_t GetResizeBorderSize() override { return 0; }

    // ---- the chain ----
    /// Shows `child` beside the row (closing what was open below this popup), or only closes
    /// the open one for null. Nothing when `child` is already open.
    void OpenChild(YPopupList* child, int32_t index);
    /// OpenChild with the row's child popup when the row is enabled, with null otherwise; nothing
    /// for an index outside the rows.
    void OpenChildOf(int32_t index);
    /// The current-row listener: opens or closes child popups as the current row moves.
    void OnCurrentChanged(YEventArgs24& args);
    /// Chooses the current row: a row with a child popup only opens it; a disabled row does
    /// nothing; else the root records the row and its value, the row's OnChosen and the root's
    /// OnItemChosen are posted and the chain ends with 1.
    void ChooseCurrent();
    /// The window became inactive and `window` active (null: none of ours). Ends the chain with 2
    /// unless the root has an owner or `window` belongs to the chain.
    void OnDeactivated(YControl* window);
    /// Run on the root: closes the chain below it, then sends the owner a kind-21 event with
    /// (root, result) or, without an owner, ends the root's modal run with the result.
    void EndChain(int32_t result);
    /// The first popup of the chain (following parentMenu).
    YPopupList* Root();
    /// Hides every popup below this one and clears their links.
    void CloseChainBelow();

    YMenuItem* chosenItem = nullptr;   // chosen last in the chain whose root this is; not owned
    int64_t chosenValue = -1;          // -1: nothing chosen
    uint8_t hasSubmenus = 0;           // some row has a child popup (set by GetContentSize)
    YPopupList* openChild = nullptr;   // the child popup open beside a row; owned by its row
    YPopupList* parentMenu = nullptr;  // null for the root of a chain
    YControl* owner = nullptr;         // told when the chain ends (a menu bar); only the root's
    int32_t arrowGap = 12;             // added to the arrow icon's width for the arrow column
    /// Posted once per choice with (null sender, the chosen value).
    YEvent24 OnItemChosen;

    /// The standard icon of the submenu arrow.
    static constexpr int32_t kArrowIcon = 1;

private:
    YMenuItemArray* items_;
};

/// The combo edit's drop-down list; its rows are YComboListItem.
class YComboList : public YPopupList {
public:
    YComboList(YControl* opener, const YString& name) : YPopupList(opener, name) {}
    /// The chosen row (null when none or not a combo row).
    YComboListItem* ChosenRow() const { return dynamic_cast<YComboListItem*>(chosenItem); }
};

}  // namespace veltrane::inline gui
