// The manager window's plug-in actions: each member hands over to the window's one
// PluginActionControls (an owned attachment of the window), which keeps the version choice; the
// window's own copies of the choice follow it after every call, for the settings written at the
// close.

#include <memory>

#include "app/manager/manager_window.h"
#include "app/manager/plugin_actions_controls.h"
#include "gui/control/attachment_table.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/switcher.h"

namespace {

constexpr int32_t kActionsTag = YAttachmentTable::MakeTag("PLAC");

// The window's actions, made on first use (before the page is built they have no controls).
PluginActionControls& ActionsOf(ManagerWindow& window) {
    if (auto* made = window.Attachments().FindObject<PluginActionControls>(kActionsTag)) return *made;
    auto owned = std::make_unique<PluginActionControls>(window, window);
    PluginActionControls& made = *owned;
    made.manualPluginVersion = window.manualPluginVersion;
    made.confirmedPluginVersion = window.confirmedPluginVersion;
    window.Attachments().InsertObject(kActionsTag, std::move(owned));
    return made;
}

// The window's values into the actions before a call.
PluginActionControls& Prepared(ManagerWindow& window) {
    PluginActionControls& actions = ActionsOf(window);
    actions.autoPackageUpdateCheck = window.autoPackageUpdateCheck;
    if (window.allowBetaCheck) actions.allowBeta = window.allowBetaCheck->State() == 1;
    return actions;
}

// The actions' choice back into the window after a call.
void TakeBack(ManagerWindow& window, const PluginActionControls& actions) {
    window.manualPluginVersion = actions.manualPluginVersion;
    window.confirmedPluginVersion = actions.confirmedPluginVersion;
    if (actions.exitAtStart) window.exitAtStart = 1;
}

}  // namespace

void ManagerWindow::BuildVersionPanel(YControl* parent) {
    PluginActionControls& actions = Prepared(*this);
    actions.Build(*parent, pluginsPage ? *static_cast<YControl*>(pluginsPage) : *parent);
    pluginVersionLabel = actions.pluginVersionLabel;
    installerVersionLabel = actions.installerVersionLabel;
    versionSelector = actions.versionSelector;
    allowBetaCheck = actions.allowBetaCheck;
    installChangeButton = actions.installChangeButton;
    repairButton = actions.repairButton;
    uninstallAllButton = actions.uninstallAllButton;
    TakeBack(*this, actions);
}

void ManagerWindow::OnVersionSelected() {
    PluginActionControls& actions = Prepared(*this);
    actions.manualPluginVersion = manualPluginVersion;
    actions.OnVersionSelected();
    TakeBack(*this, actions);
}

void ManagerWindow::OnAllowBetasChanged() {
    PluginActionControls& actions = Prepared(*this);
    actions.OnAllowBetasChanged();
    TakeBack(*this, actions);
}

void ManagerWindow::RepairInstallation() {
    PluginActionControls& actions = Prepared(*this);
    actions.RepairInstallation();
    TakeBack(*this, actions);
}

void ManagerWindow::InstallChange(bool repair, bool redownload) {
    PluginActionControls& actions = Prepared(*this);
    actions.InstallChange(repair, redownload);
    TakeBack(*this, actions);
}

void ManagerWindow::UninstallAll() {
    PluginActionControls& actions = Prepared(*this);
    actions.UninstallAll();
    TakeBack(*this, actions);
}

bool ManagerWindow::CheckForUpdates(bool newDataLoaded) {
    PluginActionControls& actions = Prepared(*this);
    const bool started = actions.CheckForUpdates(newDataLoaded);
    TakeBack(*this, actions);
    return started;
}

void ManagerWindow::ClearOldPackageFiles() { ::ClearOldPackageFiles(*this); }
