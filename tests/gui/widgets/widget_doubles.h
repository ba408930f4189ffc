#pragma once
// Recording doubles for the widget tests: the menu and help service, and a change counter.

#include <vector>

#include "gui/control/control.h"
#include "gui/widgets/widget_menus.h"
#include "xml/dom/xml_node.h"

namespace widgettest {

class RecordingMenus : public WidgetMenuService {
public:
    struct Menu {
        YControl* owner;
        YString name;
        std::vector<WidgetMenuItem> items;
        std::function<void(int32_t)> chosen;
    };
    void OpenMenu(YControl& owner, const YString& name, std::vector<WidgetMenuItem> items,
                  std::function<void(int32_t)> chosen) override {
        opened.push_back({&owner, name, std::move(items), std::move(chosen)});
    }
    void ShowHelpWindow(YControl&) override { ++helpShown; }

    std::vector<Menu> opened;
    int helpShown = 0;
};

/// Counts the control's change events.
class ChangeCounter : public YEventReceiver {
public:
    explicit ChangeCounter(YControl& control) { control.OnChange.Connect(this, &ChangeCounter::Count); }
    void Count(YEventArgs24&) { ++count; }
    int count = 0;
};

inline void SetAttr(YXmlNode& node, const char* name, const char* text) {
    YVariant v;
    v.SetText(YString(text));
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

}  // namespace widgettest
