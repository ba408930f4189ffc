#pragma once
// YTabSet ("tabset"): a row of tabs of which exactly one is selected; the selected tab's page is
// shown and the other pages are hidden. In fit-all mode every tab is visible and the tabs share
// the control's width; in scrolling mode the tabs keep their natural widths and the strip
// scrolls under two repeater buttons "Left" and "Right" at the borders. With pop-out pages a
// tab's page can be shown in a window of its own and docked back.
// YTabbedView is the manager's tabbed view: a fit-all tab set with pop-out pages above a page
// panel whose pages share one overlay layout. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/caption_ref.h"
#include "gui/control/control.h"
#include "gui/control/docking.h"
#include "gui/widgets/basic/state_cell.h"

namespace veltrane::inline gui {

class YRepeaterButton;

class YTabSet : public YControl {
public:
    static constexpr int32_t kContentType = 22;  // "tabset"
    /// Mode bits.
    enum Mode : uint8_t { kFitAll = 1, kPopOut = 4 };
    /// Named sizes of the style: the insets of one tab and the overlap of neighbouring tabs.
    static constexpr int32_t kLeftSizeMetric = 12;     // "TabSetLeftSize"
    static constexpr int32_t kRightSizeMetric = 13;    // "TabSetRightSize"
    static constexpr int32_t kOverlapSizeMetric = 14;  // "TabSetOverlapSize"

    /// One tab. Destroying it docks a popped-out page back and releases the caption handle.
    struct TabItem {
        virtual ~TabItem();
        YControl* page = nullptr;   // borrowed; null for a tab read from a definition
        YCaptionRef caption;        // shared with whoever made the tab
        int32_t measuredWidth = 0;  // the caption's natural width (GetContentSize writes it)
        DockRecord dock;            // dock.window is the page while it is popped out
    };

    /// Content type "tabset", selection 0, no hot tab; the "Left" (icon 9) and "Right" (icon 8)
    /// repeater buttons, each in a side layout of its own, scroll the strip.
    YTabSet(YControl* parent, const YString& name, bool fitAll);
    /// Destroys the tab items (docking popped-out pages back), then the control.
    ~YTabSet() override;

    /// Appends a tab sharing the caption; the page (may be null) is shown for the first tab and
    /// hidden otherwise.
    TabItem& AddTab(const YCaptionRef& caption, YControl* page);
    int32_t TabCount() const { return static_cast<int32_t>(tabs_.size()); }
    /// The tab at the index, null outside the tabs.
    TabItem* Tab(int32_t index) const;
    /// The selection clamped to the tabs (0 without tabs).
    int32_t Selected() const;

    /// Selects the cell's tab: a linked cell makes the selection follow its variable, a set cell
    /// gives a value, an unset cell returns the selection to its own storage. A tab whose page is
    /// popped out is not selected: its window comes to the front. Nothing without tabs.
    void SetSelected(const YStateCell<int32_t>& cell, bool notify);
    void SetSelected(int32_t index, bool notify) { SetSelected(YStateCell<int32_t>(index), notify); }

    // ---- geometry ----
    /// The tab's rectangle in the control's coordinates (the control's rectangle without tabs or
    /// for an index outside them).
    YPixelRect GetTabRect(int32_t index);
    /// The first tab whose rectangle holds the point, -1 for none.
    int32_t TabAt(YPixelPoint point);
    /// Scrolls (scrolling mode) so that the tab is inside the control and no space is left
    /// right of the last tab; repaints when the offset changed.
    void ScrollIntoView(int32_t index);
    /// Hides both scroll buttons in fit-all mode or without tabs; else shows them, each enabled
    /// while there are tabs beyond its border.
    void UpdateTabButtons();
    void OnScrollLeft(YEventArgs32B& args);
    void OnScrollRight(YEventArgs32B& args);

    // ---- pop-out pages ----
    /// Shows the tab's page in a window of its own owned by the tab set's window (or brings that
    /// window forward); false without pop-out pages or without a page. Throws what the window's
    /// creation throws (the page then stays docked).
    bool PopOutTab(int32_t index);
    /// Docks a popped-out tab's page back.
    void DockTab(int32_t index);
    /// The popped-out window closed: docks its page back (the sender's attachment tag 0 names
    /// the tab).
    void OnPopOutClosed(YEventArgs24& args);
    /// A tab chosen in the tab menu (the record's value): selects it, then posts OnChange.
    void OnMenuChoice(YEventArgs24& args);

    // ---- virtual operations ----
    /// The control's attributes, "fitallbuttons", then one tab without a page per child "item"
    /// (its caption attributes).
    void ReadXml(YXmlNode& element) override;
    /// Docks every popped-out page back first.
    void BeforeDestroy() override;
    /// Width and height of the tabs (0 x 0 without tabs); the incoming height is the height
    /// available, to which wrapping captions may fit.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// None in fit-all mode, both axes in scrolling mode.
    uint8_t GetPlasticAxes() override;
    /// Scrolling mode stretches: the other axis keeps the content size.
    int32_t ComputePlasticSize(int32_t axis, int32_t extent) override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    /// Hides the pages of the other tabs (unless popped out), shows the selected one's and
    /// scrolls it into view. A call during a call returns at once; faults are reported.
    void Actualise() override;
    void GetHelp(YXmlNode& node) override;
    bool HasOwnHelp() override { return true; }
    /// Key-downs go to the selected page's keyboard shortcuts first.
    bool PreviewEvent(InputEvent& event) override;
    bool OnEvent(InputEvent& event) override;
    /// 4 ("link") over a tab that is not selected.
    int32_t HitTestFrame(YPixelPoint point) override;
    /// "selected": the clamped selection.
    bool SaveState(YXmlNode& node) override;
    /// Selects "selected" (clamped; the current selection when missing) without notification.
    void LoadState(YXmlNode& node) override;
    /// Paints the caption with the state flags set on the drawer.
    virtual void PaintTabCaption(YDrawer& drawer, TabItem& tab, const YPixelRect& rect, uint8_t stateFlags);
    /// A popup menu "Menu" with one row per tab at the mouse; the choice selects the tab.
    virtual void ShowTabMenu(InputEvent& event);

    YStateCell<int32_t> selection{0, true};
    int32_t hotTab = -1;
    int32_t scrollOffset = 0;
    uint8_t mode = 0;
    YRepeaterButton* leftButton = nullptr;  // children
    YRepeaterButton* rightButton = nullptr;

private:
    struct Insets {
        int32_t left, right, overlap;
    };
    Insets TabInsets();
    bool PoppedOut(int32_t index) const;
    void PostChange();
    void RelayoutAfterSelection();

    std::vector<std::unique_ptr<TabItem>> tabs_;
    int32_t actualiseDepth_ = 0;
};

/// The manager's tabbed view: a panel without background holding a fit-all tab set with pop-out
/// pages in a top side layout and, as client control, the page panel whose pages share one
/// overlay layout. Both tell a child's change with PostOnChange.
class YTabbedView : public YControl {
public:
    YTabbedView(YControl* parent, const YString& name);
    /// Adds the page (a child of PagePanel()) to the overlay layout and a tab for it.
    void AddPage(const YCaptionRef& caption, YControl* page);
    YTabSet& Tabs() const { return *tabs_; }
    YControl& PagePanel() const { return *pages_; }
    void NotifyChange(YControl*) override { PostOnChange(); }

private:
    YTabSet* tabs_;
    YControl* pages_;
};

}  // namespace veltrane::inline gui
