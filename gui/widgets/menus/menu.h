#pragma once
// The framework's menu: YPopupMenu is the popup list (popup_list.h) whose rows are menu items,
// opened beside the mouse, under a menu-bar item or beside a row of another menu; YMenu, the kind
// every menu is, adds reading its rows from a GUI definition and the separator row. GUI thread.

#include <cstdint>

#include "gui/widgets/lists/popup_list.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YPopupMenu : public YPopupList {
public:
    /// A hidden popup owned by the opener's window (see YPopupList).
    YPopupMenu(YControl* opener, const YString& name) : YPopupList(opener, name) {}
};

class YMenu : public YPopupMenu {
public:
    YMenu(YControl* opener, const YString& name) : YPopupMenu(opener, name) {}

    /// The list box's attributes, then one row per child "item": "text", "icon" (a standard icon
    /// name, any case; absent: none; empty or unknown: icon 0), "id" (the value). An item with
    /// "item" children of its own gets a submenu, a YMenu read the same way that starts with this
    /// menu's list settings and arrow gap; the row owns it. XML errors propagate as YException.
    void ReadXml(YXmlNode& element) override;
    /// Appends a disabled horizontal-line row; nothing on an empty menu.
    void AddSeparator();
};

}  // namespace veltrane::inline gui
