#pragma once
// The popup menus the widgets open (the parameter menu of value controls and check boxes with
// "Default value" and "Help", the help menu, the edit's context menu) and the help window they
// reach, through WidgetMenuService: real popup menus (YMenu) and the help window unless another
// service is installed (tests install recording doubles). GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/ystring.h"

namespace veltrane::inline gui {

class YControl;
class YMenu;
class YMenuItem;

struct WidgetMenuItem {
    YString caption;
    YString help;
    int32_t icon = 0;     // standard icon number
    int32_t command = 0;  // what the choice hands back
    bool enabled = true;
};

class WidgetMenuService {
public:
    virtual ~WidgetMenuService() = default;
    /// A popup menu named `name` with the control as parent, made the module's current popup and
    /// shown at the mouse position with no item selected; a choice calls `chosen` with its
    /// command.
    virtual void OpenMenu(YControl& owner, const YString& name, std::vector<WidgetMenuItem> items,
                          std::function<void(int32_t command)> chosen) = 0;
    /// Opens the help window for the control.
    virtual void ShowHelpWindow(YControl& control) = 0;
};

/// Borrowed; null puts the real menus and help window back.
void SetWidgetMenuService(WidgetMenuService* service);
/// The installed service, else the real one (never null).
WidgetMenuService* GetWidgetMenuService();

/// Shows a popup menu named `name` opened by `owner`, with the rows (taken over) in at least
/// `columns` columns, at the pointer, without a modal loop; it becomes the
/// GUI's current popup (which deletes the previous one), else it stays with the root container.
/// A choice calls `chosen` with the row's value at the next frame tick, unless the owner was
/// deleted by then. Throws what the popup window's creation throws (nothing is left behind).
YMenu* ShowPopupMenu(YControl& owner, const YString& name, std::vector<std::unique_ptr<YMenuItem>> rows, int32_t columns,
                     std::function<void(int32_t value)> chosen);
/// The rows of the items: a title and a help line where `help` is set, disabled where asked,
/// each with its command as value.
std::vector<std::unique_ptr<YMenuItem>> WidgetMenuRows(const std::vector<WidgetMenuItem>& items);

/// The help menu of a control (the control slots' help menu): one item "Help" (icon 30), whose
/// choice opens the control's help window (ShowHelpFor).
void OpenControlHelpMenu(YControl& control);

/// The parameter menu: "Default value" (command 1) and, when the control has a help text,
/// "Help" (command 2).
std::vector<WidgetMenuItem> ParameterMenuItems(const YControl& control);

/// Raises the control's change event at once. A YException of a listener is swallowed, any other
/// fault reported ("SYSTEM EXCEPTION! ExecuteOnChange"); nothing reaches the caller. False when a
/// listener failed.
bool ExecuteOnChange(YControl& control);

/// The menu gesture of a right click: Ctrl alone compared with "RightClickDefault" (true: the
/// menu; false: reset to the default).
bool IsMenuGesture(uint8_t modifiers);

/// A control without saved state: each child that keeps state (named, saving enabled) is told.
void ChildrenStateLoaded(YControl& control);

}  // namespace veltrane::inline gui
