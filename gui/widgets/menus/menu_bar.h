#pragma once
// YMenuBar: the row of captioned items along the top of a window. An item owns a menu that drops
// down below it, or is a plain command reported when it is clicked. A click on an item with a
// menu enters menu mode and opens the menu; while it lasts, hovering another item or Left and
// Right switch menus; a choice, Escape or a second click leaves it. Every choice is reported
// through OnItemChosen. GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/events/event.h"
#include "gui/control/control.h"

namespace veltrane::inline gui {

class YMenu;
class YMenuBarItemLink;

/// The record of YMenuBar::OnItemChosen: sender the bar, value 0; after a choice in a menu,
/// `menu` is that menu and `item` its chosen YMenuItem; after a click on an item without a menu,
/// `menu` is null and `item` that YMenuBarItem.
struct YMenuBarChoiceArgs : YEventArgs {
    int64_t value = 0;
    YMenu* menu = nullptr;
    YEventReceiver* item = nullptr;
};
using YMenuBarChoiceEvent = YEventOf<YMenuBarChoiceArgs>;

/// One item of the bar: a shared caption and a menu, owned or borrowed, or none.
class YMenuBarItem : public YEventReceiver {
public:
    /// Shares the caption. With a menu, a link back to the item is attached to the menu under
    /// "MbIC" (owned by the menu), so a menu deleted first leaves the item without a menu. Throws
    /// YException ("The attachment table of the control is full.") when the menu has no free
    /// attachment slot; the caller then keeps the menu.
    YMenuBarItem(const YCaptionRef& caption, YMenu* menu, bool ownsMenu, bool enabled);
    /// Deletes an owned menu; a borrowed one outlives the item and forgets it.
    ~YMenuBarItem() override;

    YMenu* Menu() const { return menu_; }
    bool OwnsMenu() const { return (flags_ & kOwnsMenu) != 0; }
    bool IsEnabled() const { return (flags_ & kEnabled) != 0; }
    void SetEnabled(bool enabled) { flags_ = enabled ? (flags_ | kEnabled) : (flags_ & ~kEnabled); }

    /// An object hung on the item by its user; an owned one is deleted with the item.
    void SetUserData(YEventReceiver* object, bool owned);
    YEventReceiver* UserData() const { return userData_; }

    /// The lookup tag of the link in the menu's attachment table.
    static constexpr int32_t kLinkTag = YAttachmentTable::MakeTag("MbIC");

    YCaptionRef caption;
    int32_t width = 0;  // the caption size YMenuBar::MeasureItems found
    int32_t height = 0;
    /// Posted with (the item, 0) when the item, having no menu, is clicked.
    YEvent24 OnChosen;

private:
    friend class YMenuBarItemLink;
    static constexpr uint8_t kOwnsMenu = 1;
    static constexpr uint8_t kEnabled = 2;

    YMenu* menu_ = nullptr;
    YMenuBarItemLink* link_ = nullptr;  // owned by the menu
    uint8_t flags_ = 0;
    YEventReceiver* userData_ = nullptr;
    std::unique_ptr<YEventReceiver> ownedUserData_;
};

class YMenuBar : public YControl {
public:
    /// No items, nothing highlighted, not in menu mode; content type "menubar"; the draw state
    /// shows the mouse-over highlight.
    YMenuBar(YControl* parent, const YString& name);
    /// Deletes the items (each with the menu it owns).
    ~YMenuBar() override;

    /// The control's attributes, then one item per child "item": with "item" children of its own
    /// it gets a menu (a YMenu reading that element), and its caption attributes make the
    /// caption. Throws what the readers throw.
    void ReadXml(YXmlNode& element) override;
    /// 0 x 0 without items; else the items measured at the incoming height, side by side.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// The control base's arrangement, then the items measured at the client height.
    void Arrange() override;
    /// Every item but the highlighted one from left to right, then the highlighted one on top.
    void Paint(YDrawer& drawer) override;
    bool OnEvent(InputEvent& event) override;
    /// "link" (4) over the box of an enabled item, else the control base's answer.
    int32_t HitTestFrame(YPixelPoint point) override;
    /// Paints the item's caption into the rectangle with the draw state as the drawer's flags.
    virtual void PaintItem(YDrawer& drawer, int32_t index, const YPixelRect& captionRect, uint8_t drawState);

    /// Appends an item (taken over); returns it.
    YMenuBarItem& AddItem(std::unique_ptr<YMenuBarItem> item);
    int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
    YMenuBarItem& Item(int32_t index) const { return *items_[static_cast<size_t>(index)]; }
    int32_t Current() const { return current_; }
    bool IsArmed() const { return armed_; }

    /// Gives every item a private caption centred both ways and its size: the natural size, or
    /// for a wrapping caption lower than `height` the width that fits the height.
    void MeasureItems(int32_t height);
    /// Highlights the item (-1: none), closing the menu of the item highlighted before; in menu
    /// mode the new item's menu opens.
    void SetCurrent(int32_t index);
    /// In menu mode, opens the menu of an enabled item below its box.
    void OpenMenu(int32_t index);
    /// The item whose box holds the point (control coordinates); the left one in an overlap; -1.
    int32_t ItemAt(int32_t x, int32_t y);
    /// The item's box, from the left edge of the client area, the bar's full height.
    YPixelRect ItemBox(int32_t index);
    /// The item's caption rectangle inside its box, the client rows.
    YPixelRect CaptionRect(int32_t index);

    YMenuBarChoiceEvent OnItemChosen;

private:
    /// L, R and O: "MenuBarLeftSize", "MenuBarRightSize", "MenuBarOverlapSize" of the style.
    struct Spacing {
        int32_t left, right, overlap;
    };
    Spacing ItemSpacing();
    /// Hides the item's open menu and what is open below it.
    void CloseMenu(int32_t index);
    void PostChoice(YMenu* menu, YEventReceiver* item);
    void SetMenuOpen(bool open);

    std::vector<std::unique_ptr<YMenuBarItem>> items_;
    int32_t current_ = -1;
    bool armed_ = false;
    bool menuOpen_ = false;
    bool windowNoActivate_ = false;  // the window's own setting while a menu keeps it from activating
};

}  // namespace veltrane::inline gui
