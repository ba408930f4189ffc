#pragma once
// YListView: the scrolling row area under the list box and the tree control. It docks a vertical
// scroll bar at its right edge (whose position counts the pixels scrolled from the top of the
// first row), keeps the row metrics and the check-box switch, and carries the two events its
// derived controls post. It paints nothing and takes no input itself. GUI thread.

#include <cstdint>

#include "core/events/event.h"
#include "gui/control/control.h"

namespace veltrane::inline gui {

class YScrollBar;

class YListView : public YControl {
public:
    /// The control, then a child scroll bar "VScrollBar" (vertical, 0..100, page 10, position 0)
    /// docked right by a side layout.
    YListView(YControl* parent, const YString& name);
    /// Destroys the two events, then the control (the scroll bar goes with the children).
    ~YListView() override;

    /// The control's attributes, then "itemchecks" (bool), "itemheight" and "minvisiblerows"
    /// (int); missing attributes keep the fields.
    void ReadXml(YXmlNode& element) override;

    /// The tree's metrics: rowHeight = max(font line height, itemHeight (scaled unless
    /// itemHeightInPixels), scaled "DefaultTreeItemHeight"); checkBoxSize = scaled
    /// "TreeItemCheckBoxSize".
    void UpdateMetrics() override;
    /// Brings the tree's visible row `index` (clamped to the rows) into view; before the first
    /// metrics update it only records the row as the pending current row. Nothing without rows.
    void ScrollToItem(int32_t index);

    /// The check box of a row rectangle: checkBoxSpacing in from the left, centred on the row
    /// height; empty for an empty row rectangle.
    YPixelRect CheckBoxRect(const YPixelRect& row) const;

    /// Posts OnSelectionChanged / OnActivate with (global queue, this, 0); false when the event
    /// has no listeners.
    bool PostSelectionChanged();
    bool PostActivate();

    int32_t rowHeight = 0;            // 0 until the first metrics update
    YScrollBar* scrollBar = nullptr;  // a child, owned as children are
    YEvent24 OnSelectionChanged;
    YEvent24 OnActivate;
    bool itemChecks = false;          // rows carry a check box
    bool itemHeightInPixels = false;  // itemHeight is used unscaled
    int32_t checkBoxSize = 0;
    int32_t checkBoxSpacing = 4;
    int32_t minVisibleRows = 2;
    int32_t itemHeight = 0;  // 0 or less: the list box measures its rows

protected:
    /// The tree's view of its rows: how many rows it shows, and where a row to be made current
    /// waits until the tree has laid out its rows. A plain list view has no tree rows.
    virtual int32_t VisibleRowCount() const { return 0; }
    virtual void SetPendingCurrentRow(int32_t index) { (void)index; }
};

}  // namespace veltrane::inline gui
