#pragma once
// What the widgets ask of the popup menus and the help window, which come later: the parameter
// menu of value controls and check boxes ("Default value", "Help") and the help window. Until a
// service is installed, menus and help do nothing. GUI thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/text/ystring.h"

class YControl;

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

/// Borrowed; null removes it.
void SetWidgetMenuService(WidgetMenuService* service);
WidgetMenuService* GetWidgetMenuService();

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
