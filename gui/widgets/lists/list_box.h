#pragma once
// The rows of list boxes and where they come from: YListItemSource, the interface through which
// a list box reads its rows; YListItemArray, the source over an array of row pointers that may
// own them; YListItem, the plain row with a shared caption; YListBox, the list of rows with a
// current row, single or multiple selection, check boxes, columns and rows moved by dragging;
// YStringListBox ("listbox"), the list box over its own array of plain rows. GUI thread.

#include <cstdint>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/events/event.h"
#include "core/base/ystring.h"
#include "gui/widgets/lists/list_item_base.h"
#include "gui/widgets/lists/list_view.h"
#include "gui/widgets/basic/state_cell.h"

namespace veltrane::inline gui {

/// Where a list box reads its rows. Indices passed in must lie inside the rows unless said.
class YListItemSource {
public:
    virtual ~YListItemSource() = default;
    /// Brings the rows up to date; called before every layout and paint.
    virtual void Refresh() {}
    virtual int32_t GetCount() const = 0;
    virtual YListItemBase* GetItem(int32_t index) const = 0;
    /// The first index holding the item, -1 when absent.
    virtual int32_t IndexOf(const YListItemBase* item) const = 0;
    virtual bool IsItemMovable(int32_t index) const { return GetItem(index)->IsMovable(); }
    virtual bool IsItemDraggable(int32_t index) const { return GetItem(index)->IsDraggable(); }
    /// Moves a row; returns `to` as passed.
    virtual int32_t MoveItem(int32_t from, int32_t to) = 0;

protected:
    YListItemSource() = default;
    YListItemSource(const YListItemSource&) = delete;
    YListItemSource& operator=(const YListItemSource&) = delete;
};

/// The rows as an array of pointers; with `ownsItems` it deletes them when destroyed.
class YListItemArray : public YListItemSource {
public:
    explicit YListItemArray(bool ownsItems = true) : ownsItems_(ownsItems) {}
    ~YListItemArray() override;

    int32_t GetCount() const override { return static_cast<int32_t>(items_.size()); }
    /// Throws YException ("Index out of range.") outside 0 .. count - 1.
    YListItemBase* GetItem(int32_t index) const override;
    int32_t IndexOf(const YListItemBase* item) const override;
    /// Clamps both indices to the rows, moves the row from `from` to `to` and shifts the rows
    /// between by one place. Returns `to` unclamped; nothing moves when the two are equal.
    int32_t MoveItem(int32_t from, int32_t to) override;

    /// Appends a row (taken over when the array owns its rows).
    void Add(YListItemBase* item) { items_.push_back(item); }
    /// Removes every row (deleting them when the array owns its rows).
    void Clear();
    /// Orders the rows by their own Compare (a row goes after another when it answers > 0);
    /// rows that compare equal keep their order.
    void Sort();
    bool OwnsItems() const { return ownsItems_; }

private:
    std::vector<YListItemBase*> items_;
    bool ownsItems_;
};

/// The caption's height measured with the list's measuring drawer: single-line below a width
/// of 1, else the height needed at the width; 0 without a style or a mark-up caption.
int32_t MeasureCaptionHeight(YControl& list, const YCaptionRef& caption, int32_t width);

/// The plain row: a shared caption and the state bytes; its text is the caption's text.
class YListItem : public YListItemBase {
public:
    YListItem() = default;
    /// A row showing the text.
    explicit YListItem(const YString& text);

    /// Single-line height below a width of 1, else the height needed at the width, measured
    /// with the list's measuring drawer; 0 without a style or caption.
    int32_t Measure(YControl& list, int32_t width, bool isCurrent) override;
    void GetCaption(YCaptionRef& out, YControl& list, uint8_t state) override { (void)list, (void)state, out = caption; }
    bool HasName() const override { return true; }
    void GetText(YString& out) const override;
    /// Texts compared without regard to ASCII case and accents.
    int32_t Compare(const YListItemBase& other) const override;
    int32_t CompareText(const YString& text) const override;
    /// The caption's attributes ("text" and the other caption keys), then "check", "hascheckbox",
    /// "enabled" and "selected"; missing attributes keep the current values.
    void ReadXml(YXmlNode& node);

    YCaptionRef caption;
    YString extraText;
};

/// The list of rows. Rows come from `itemSource` (deleted with the list box while
/// `ownsItemSource` is set); every index is tested against the row count before use, and a state
/// query outside the rows answers 4 (enabled). The refresh (Actualise) keeps the current row
/// inside the rows. Selection, check and input operations live in list_box_input.cpp.
class YListBox : public YListView {
public:
    /// The list view, content type "control", and a listener on the scroll bar's change event
    /// that repaints the list box. No item source yet.
    YListBox(YControl* parent, const YString& name);
    /// Deletes an owned item source, then the events, then the list view.
    ~YListBox() override;

    // ---- virtual operations ----
    /// The list view's attributes, then "multiselect", "selectonmove", "itemmovable",
    /// "columncount", "columnwidth", "computecolumncount" and "selected" (a row index, applied
    /// only when it names a row).
    void ReadXml(YXmlNode& element) override;
    /// Width (2 * checkBoxSpacing + checkBoxSize) * columnCount, height minVisibleRows * rowHeight.
    void GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetPlasticAxes() override { return 3; }
    /// The control's arrangement, then no drag, then the refresh.
    void Arrange() override;
    /// Paints the visible rows only, from the first one the scroll position shows.
    void Paint(YDrawer& drawer) override;
    /// The refresh: current row inside the rows, metrics, columns, scroll bar, pending scroll.
    void Actualise() override;
    /// "controlname" and one "controlitem" per usage line.
    void GetHelp(YXmlNode& node) override;
    bool OnEvent(InputEvent& event) override;
    void DragFinished(YControl* target, void* data, YPixelPoint point, bool accepted) override;
    /// 9 ("move") while a grabbed row is dragged, 4 or 5 over a check box, else the control's.
    int32_t HitTestFrame(YPixelPoint point) override;
    /// The control's state, then "selected" (the current row's text) and an "item" per checked
    /// or selected row ("id", "check", "selected"); only for named rows.
    bool SaveState(YXmlNode& node) override;
    /// Clears every mark, then restores the current row and the marks of the rows found again by
    /// text (the first row with a text wins).
    void LoadState(YXmlNode& node) override;
    /// The row under a point (control coordinates), -1 when none; divisions truncate toward zero.
    virtual int32_t ItemAtPoint(YPixelPoint point);
    /// The row's rectangle (it follows the mouse while grabbed); (0, 0, -1, -1) outside the rows.
    virtual YPixelRect GetItemRect(int32_t index);
    /// The caption into the rectangle narrowed by 2 pixels each side, with the draw state.
    virtual void PaintItemText(YDrawer& drawer, const YCaptionRef& caption, const YPixelRect& rect, uint8_t drawState,
                               int32_t index);
    /// One row: its own painting, colours or the style's background, its check box and caption.
    virtual void PaintItem(YDrawer& drawer, const YPixelRect& rect, int32_t index);
    /// A click (or key) that lands on a row: the item's and the list box's hooks, then selection.
    virtual void OnItemClicked(InputEvent& event, int32_t index);
    /// Hooks for a left press, a double-click and a right press on a row the item did not take,
    /// and for the Delete key: true consumes the event. False here.
    virtual bool OnItemPress(InputEvent& event, int32_t index) { return (void)event, (void)index, false; }
    virtual bool OnItemDoubleClick(InputEvent& event, int32_t index) { return (void)event, (void)index, false; }
    virtual bool OnItemRightPress(InputEvent& event, int32_t index) { return (void)event, (void)index, false; }
    virtual bool OnDeleteKey(InputEvent& event) { return (void)event, false; }

    // ---- non-virtual operations ----
    /// Assigns the cell to currentIndex (a value outside the rows does nothing); a change moves
    /// the anchor, repaints, scrolls to the row and, with notify, posts OnSelectionChanged.
    void SetSelected(const YStateCell<int32_t>& cell, bool notify);
    void SelectIndex(int32_t index, bool notify);
    /// The row's state byte; 4 outside the rows or without a source.
    uint8_t GetItemState(int32_t index);
    void SetItemSelected(int32_t index, bool selected, bool notify);
    void SelectAll(bool value, bool notify);
    bool AreAllSelected();
    void SetItemCheck(int32_t index, uint8_t state, bool notify);
    void SetCheckOfSelected(uint8_t state, bool notify);
    void ToggleCheck(int32_t index, bool notify);
    /// Scrolls the row into view (a row's last pixel may end at the page end); before the row
    /// height is known it is remembered for the next refresh.
    void ScrollToIndex(int32_t index);
    void InvalidateItem(int32_t index);
    /// The first row whose text equals the text ignoring ASCII case and accents; -1 for an empty
    /// text, without rows, for unnamed rows or when none does.
    int32_t FindItemByText(const YString& text);
    /// The list box's row metrics: measured rows (itemHeight < 1) or the setting against the
    /// font, at least the scaled "DefaultListBoxItemHeight"; checkBoxSize from
    /// "ListBoxItemCheckBoxSize".
    void UpdateMetrics() override;

    /// Rows in the source; 0 without one.
    int32_t ItemCount() const { return itemSource != nullptr ? itemSource->GetCount() : 0; }
    int32_t CurrentIndex() const { return currentIndex.Get(); }
    /// Posts OnCheckChanged with the item, OnItemMoved with (from, to); runs OnItemsReordered at
    /// once with (start, current). The index pairs travel packed low and high in the pointer.
    bool PostCheckChanged(YListItemBase* item);
    bool PostItemMoved(int32_t from, int32_t to);
    void RaiseItemsReordered(int32_t start, int32_t current);
    /// The two indices of an OnItemMoved or OnItemsReordered record.
    static void UnpackIndices(const YEventArgs32B& args, int32_t& first, int32_t& second);

    YListItemSource* itemSource = nullptr;
    YStateCell<int32_t> currentIndex{0, true};
    int32_t anchorIndex = 0;        // the other end of a Shift range
    bool buttonHeld = false;        // a left press inside the rows is in progress
    bool doubleClickPress = false;  // that press came from a double-click
    int32_t dragStartIndex = -1;
    int32_t dragCurrentIndex = -1;
    int32_t pendingScrollIndex = -1;  // scrolled to once the row height is known
    YPixelPoint grabOffset{-1, -1};   // press point relative to the grabbed row; -1: none grabbed
    YEvent32B OnCheckChanged;         // posted with (queue, sender, 0, item)
    YEvent32B OnItemsReordered;       // run at once with the packed (drag start, drag current)
    YEvent32B OnItemMoved;            // posted with the packed (from, to) when a drag ends
    bool ownsItemSource = true;
    bool multiSelect = false;
    bool keepOneSelected = true;
    bool selectOnMove = false;
    bool itemMovable = false;
    bool computeColumnCount = false;
    bool skipDisabled = false;
    int32_t columnCount = 1;
    int32_t columnWidth = 10;

    static constexpr int32_t kOutsideState = 4;

protected:
    /// The scroll bar's change listener: repaints.
    void OnScrolled(YEventArgs24& args);
    /// Applies a "selected" row index read from a definition.
    void ApplySelectedAttribute(YXmlNode& element);
    /// The rows' part of LoadState (a source is there).
    void LoadRowState(YXmlNode& node);
};

/// The list box over its own array of plain rows (GUI type "listbox").
class YStringListBox : public YListBox {
public:
    YStringListBox(YControl* parent, const YString& name);
    /// The list box's attributes, then each child "item" as a new row, "selected" again now the
    /// rows exist, and "checkboxes".
    void ReadXml(YXmlNode& element) override;
    /// The owned rows.
    YListItemArray& Items() { return *items_; }

private:
    YListItemArray* items_;
};

}  // namespace veltrane::inline gui
