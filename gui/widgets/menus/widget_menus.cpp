/*
 * Opens popup menus for controls and hands the chosen command to a callback. OpenControlHelpMenu
 * asks GetWidgetMenuService for the service in force: an installed one, or the built-in one, which
 * turns the items into rows and shows them through ShowPopupMenu. There a relay attached to the
 * menu carries the choice to the callback. The remaining functions list a parameter's entries,
 * test whether a click asks for a menu and pass change and state notifications on to controls.
 */
#include "gui/widgets/menus/widget_menus.h"

#include <algorithm>
#include <atomic>

#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/control/control_help.h"
#include "gui/control/windows.h"
#include "gui/widgets/menus/menu.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/input_event.h"

namespace veltrane::inline gui {

namespace {

// Borrowed: nothing here deletes it, so an installed service must stay alive until it is replaced
// or reset to null, which brings back the built-in one.
std::atomic<WidgetMenuService*> g_menuService{nullptr};

constexpr int32_t kMenuHelpIcon = 30;
constexpr int32_t kHelpCommand = 2;

/// Real popup menus and the help window.
class PopupMenus final : public WidgetMenuService {
public:
    void OpenMenu(YControl& owner, const YString& name, std::vector<WidgetMenuItem> items,
                  std::function<void(int32_t command)> chosen) override {
        ShowPopupMenu(owner, name, WidgetMenuRows(items), 1, std::move(chosen));
    }
    void ShowHelpWindow(YControl& control) override { gui::ShowHelpWindow(control.TopWindow(), control); }
};

/// Owned by the menu: hands its choice to the opener's callback, which it drops when the opener
/// is deleted first.
class MenuChoiceRelay final : public YEventReceiver {
public:
    MenuChoiceRelay(YControl& opener, std::function<void(int32_t)> chosen) : chosen_(std::move(chosen)) {
        opener.OnDestroy.Connect(this, &MenuChoiceRelay::OpenerGone);
    }
    void Chosen(YEventArgs24& args) {
        // The menu's 64-bit value is narrowed here, so commands must fit 32 bits.
        if (chosen_) chosen_(static_cast<int32_t>(args.value));
    }
    // The callback may refer to the opener, as the one in OpenControlHelpMenu does; emptying it
    // keeps a later choice from reaching a deleted control.
    void OpenerGone(YEventArgs24&) { chosen_ = nullptr; }

    static constexpr int32_t kTag = YAttachmentTable::MakeTag("WMcr");

private:
    std::function<void(int32_t)> chosen_;
};

}  // namespace

void SetWidgetMenuService(WidgetMenuService* service) { g_menuService.store(service); }

WidgetMenuService* GetWidgetMenuService() {
    static PopupMenus real;
    WidgetMenuService* installed = g_menuService.load();
    return installed != nullptr ? installed : &real;
}

std::vector<std::unique_ptr<YMenuItem>> WidgetMenuRows(const std::vector<WidgetMenuItem>& items) {
    std::vector<std::unique_ptr<YMenuItem>> rows;
    rows.reserve(items.size());
    for (const WidgetMenuItem& item : items) {
        rows.push_back(item.help.IsEmpty()
                           ? std::make_unique<YMenuItem>(item.caption, item.icon, item.command)
                           : std::make_unique<YMenuItem>(item.caption, item.help, item.icon, item.command));
        rows.back()->SetEnabled(item.enabled ? 1 : 0);
    }
    return rows;
}

YMenu* ShowPopupMenu(YControl& owner, const YString& name, std::vector<std::unique_ptr<YMenuItem>> rows, int32_t columns,
                     std::function<void(int32_t)> chosen) {
    auto menu = std::make_unique<YMenu>(&owner, name);
    for (auto& row : rows) menu->AddItem(row.release());
    menu->columnCount = std::max(columns, 1);
    auto relay = std::make_unique<MenuChoiceRelay>(owner, std::move(chosen));
    // Connected before the move into the attachment table, which leaves `relay` null; from then on
    // the table owns the relay.
    menu->OnItemChosen.Connect(relay.get(), &MenuChoiceRelay::Chosen);
    menu->Attachments().InsertObject(MenuChoiceRelay::kTag, std::move(relay));
    menu->ShowAt(nullptr);
    // Up to here an exception deletes the menu through its unique_ptr; from here on this function
    // no longer owns it.
    YMenu* shown = menu.release();
    if (YWindows* gui = Gui()) gui->SetCurrentPopup(shown);
    shown->ShowModalAsync();
    return shown;
}

std::vector<WidgetMenuItem> ParameterMenuItems(const YControl& control) {
    std::vector<WidgetMenuItem> items;
    items.push_back({YString("Default value"), YString("Resets the parameter to its default value."), 116, 1});
    // Without a help text the list holds only command 1, so callers cannot count on two entries.
    if (!control.HelpText().IsEmpty()) {
        items.push_back({YString("Help"), YString("Displays information about the parameter."), 30, 2});
    }
    return items;
}

bool ExecuteOnChange(YControl& control) {
    return ExceptionGuard("ExecuteOnChange", [&] { control.ExecuteOnChange(); });
}

// Bits other than Ctrl, Alt and Shift are ignored. With rightClickDefault off, Ctrl alone gives
// false, while no modifier or Ctrl+Shift gives true. With it on, Ctrl alone gives true and every
// other combination false.
bool IsMenuGesture(uint8_t modifiers) {
    const uint8_t mods = modifiers & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift);
    const bool ctrlOnly = mods == InputEvent::kCtrl;
    return ctrlOnly == GlobalGuiSettings().rightClickDefault.load();
}

void ChildrenStateLoaded(YControl& control) {
    for (YControl* child : control.Children()) {
        // Reaches direct children only; going deeper is left to each child's OnStateLoaded.
        if (child->enableSaveState && !child->Name().IsEmpty()) child->OnStateLoaded();
    }
}

void OpenControlHelpMenu(YControl& control) {
    std::vector<WidgetMenuItem> items;
    items.push_back({YString("Help"), YString(), kMenuHelpIcon, kHelpCommand});
    GetWidgetMenuService()->OpenMenu(control, YString("Menu"), std::move(items), [&control](int32_t command) {
        if (command == kHelpCommand) control.ShowHelpFor();
    });
}

}  // namespace veltrane::inline gui
