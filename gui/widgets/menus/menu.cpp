/*
 * Fills a menu from its XML definition, one row per "item" child, and builds submenus by calling
 * the same reader on nested items. Each submenu is handed to the row that opens it, so deleting a
 * menu's rows takes the whole tree below with it. Separators are disabled rows that share one
 * parsed caption.
 */
#include "gui/widgets/menus/menu.h"

#include <algorithm>
#include <memory>

#include "gui/markup/stml_document.h"
#include "gui/values/standard_name_lists.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

const YString& ItemName() {
    static const YString name("item");
    return name;
}

// Case is ignored, so "Item" and "item" both make a row; elements with other names are skipped.
bool IsItem(const YXmlNode& node) { return node.Name().CompareNoCase(0, ItemName(), 0, 0x7fffffff) == 0; }

// Looks at direct children only, which is enough because ReadXml asks again at each level.
bool HasItems(const YXmlNode& node) {
    for (const YXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (IsItem(*child)) return true;
    }
    return false;
}

/// A separator row: a disabled horizontal line.
class SeparatorItem : public YMenuItem {
public:
    SeparatorItem() : YMenuItem(Line(), 0) { SetEnabled(0); }

private:
    // Parsed once for the process (and never destroyed): the separators share the caption, which
    // a change through one of them copies first.
    static YCaptionRef Line() {
        static const YCaptionRef& line = *new YCaptionRef([] {
            auto document = std::make_shared<StmlDocument>();
            document->Parse(YString("<hline>"));
            return YCaptionRef::FromDocument(std::move(document));
        }());
        return line;
    }
};

}  // namespace

void YMenu::ReadXml(YXmlNode& element) {
    YListBox::ReadXml(element);
    for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (!IsItem(*child)) continue;
        YString text;
        if (YVariant* value = widgetxml::Find(*child, "text")) text = value->ToString();
        int32_t icon = -1;
        if (YVariant* value = widgetxml::Find(*child, "icon")) {
            // An empty or unknown name gives the first standard icon, as definitions always had it.
            icon = std::max(StdIconNames().Find(value->ToString()), 0);
        }
        int64_t id = 0;
        if (YVariant* value = widgetxml::Find(*child, "id")) id = value->ToInt();
        auto* item = new YMenuItem(text, icon, id);
        AddItem(item);
        if (!HasItems(*child)) continue;
        auto* submenu = new YMenu(this, YString());
        // These are copied before the submenu reads its element, so they are starting values that
        // its own attributes can still replace.
        submenu->itemChecks = itemChecks;
        submenu->itemHeight = itemHeight;
        submenu->itemHeightInPixels = itemHeightInPixels;
        submenu->minVisibleRows = minVisibleRows;
        submenu->multiSelect = multiSelect;
        submenu->selectOnMove = selectOnMove;
        submenu->itemMovable = itemMovable;
        submenu->computeColumnCount = computeColumnCount;
        submenu->skipDisabled = skipDisabled;
        submenu->columnCount = columnCount;
        submenu->columnWidth = columnWidth;
        submenu->arrowGap = arrowGap;
        // The row takes ownership before the nested read, so a submenu whose XML throws halfway
        // still has an owner to delete it.
        item->SetChildPopup(submenu, true);
        submenu->ReadXml(*child);
    }
}

void YMenu::AddSeparator() {
    // Keeps a line from being the first row. Lines in succession are not merged: two calls give
    // two.
    if (Items().GetCount() == 0) return;
    AddItem(new SeparatorItem());
}

}  // namespace veltrane::inline gui
