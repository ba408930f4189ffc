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

namespace veltrane::inline app {

namespace {

constexpr int32_t kActionsTag = YAttachmentTable::MakeTag("PLAC");

// The window's actions, made on first use (before the page is built they have no controls).
PluginActionControls& ActionsOf(ManagerWindow& window) {
    if (auto* made = window.Attachments().FindObject<PluginActionControls>(kActionsTag)) return *made;
    auto owned = std::make_unique<PluginActionControls>(window.model, window);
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

// Runs `call` on the prepared actions and takes the choice back, whatever the call returns.
template <class Call>
auto WithActions(ManagerWindow& window, Call call) {
    PluginActionControls& actions = Prepared(window);
    struct TakeBackAtEnd {
        ManagerWindow& window;
        PluginActionControls& actions;
        ~TakeBackAtEnd() { TakeBack(window, actions); }
    } end{window, actions};
    return call(actions);
}

}  // namespace

void ManagerWindow::BuildVersionPanel(YControl* parent) {
    WithActions(*this, [&](PluginActionControls& actions) {
        actions.Build(*parent, pluginsPage ? *static_cast<YControl*>(pluginsPage) : *parent);
        pluginVersionLabel = actions.pluginVersionLabel;
        installerVersionLabel = actions.installerVersionLabel;
        versionSelector = actions.versionSelector;
        allowBetaCheck = actions.allowBetaCheck;
        installChangeButton = actions.installChangeButton;
        repairButton = actions.repairButton;
        uninstallAllButton = actions.uninstallAllButton;
    });
}

void ManagerWindow::OnVersionSelected() {
    WithActions(*this, [this](PluginActionControls& actions) {
        actions.manualPluginVersion = manualPluginVersion;
        actions.OnVersionSelected();
    });
}

void ManagerWindow::OnAllowBetasChanged() {
    WithActions(*this, [](PluginActionControls& actions) { actions.OnAllowBetasChanged(); });
}

void ManagerWindow::RepairInstallation() {
    WithActions(*this, [](PluginActionControls& actions) { actions.RepairInstallation(); });
}

void ManagerWindow::InstallChange(bool repair, bool redownload) {
    WithActions(*this, [&](PluginActionControls& actions) { actions.InstallChange(repair, redownload); });
}

void ManagerWindow::UninstallAll() {
    WithActions(*this, [](PluginActionControls& actions) { actions.UninstallAll(); });
}

bool ManagerWindow::CheckForUpdates(bool newDataLoaded) {
    return WithActions(*this, [&](PluginActionControls& actions) { return actions.CheckForUpdates(newDataLoaded); });
}

void ManagerWindow::ClearOldPackageFiles() { app::ClearOldPackageFiles(model); }

}  // namespace veltrane::inline app
