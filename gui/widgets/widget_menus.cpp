/*
 * Holds the process-wide pointer to the menu service and the small helpers widgets use for
 * parameter menus, change events and loaded state.
 */
#include "gui/widgets/widget_menus.h"

#include <atomic>

#include "core/exception.h"
#include "gui/control/control.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/input_event.h"

namespace {
std::atomic<WidgetMenuService*> menuService{nullptr};
}

// Stores the pointer only, so the service must stay alive until it is replaced or removed; callers
// of the getter must expect null.
void SetWidgetMenuService(WidgetMenuService* service) { menuService.store(service); }
WidgetMenuService* GetWidgetMenuService() { return menuService.load(); }

std::vector<WidgetMenuItem> ParameterMenuItems(const YControl& control) {
    std::vector<WidgetMenuItem> items;
    items.push_back({YString("Default value"), YString("Resets the parameter to its default value."), 116, 1});
    if (!control.HelpText().IsEmpty()) {
        items.push_back({YString("Help"), YString("Displays information about the parameter."), 30, 2});
    }
    return items;
}

bool ExecuteOnChange(YControl& control) {
    return ExceptionGuard("ExecuteOnChange", [&] { control.ExecuteOnChange(); });
}

// With RightClickDefault off, a plain right click gives the menu and Ctrl alone the reset;
// switched on, they trade places. Ctrl+Shift is not Ctrl alone, so it acts like a plain click.
bool IsMenuGesture(uint8_t modifiers) {
    const uint8_t mods = modifiers & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift);
    const bool ctrlOnly = mods == InputEvent::kCtrl;
    return ctrlOnly == GlobalGuiSettings().rightClickDefault.load();
}

void ChildrenStateLoaded(YControl& control) {
    for (YControl* child : control.Children()) {
        if (child->enableSaveState && !child->Name().IsEmpty()) child->OnStateLoaded();
    }
}
