#pragma once
// PluginActionControls: the lower rows of the plug-in page's "Bundles" panel (the plug-in and
// installer version labels, the hidden "Other versions" selector and "Allow betas") and the
// action row at the bottom of the page ("INSTALL / CHANGE", "Repair installation",
// "Uninstall all"), each wired to its PluginActions handler. GUI objects: built and used on the
// GUI thread; the controls belong to the control tree.

#include "app/manager/plugin_actions.h"
#include "core/events/event.h"

namespace veltrane::inline gui {
class YButton;
class YCheckBox;
class YControl;
class YStaticText;
class YSwitcher;
}  // namespace veltrane::inline gui

namespace veltrane::inline app {

struct ActionControls;

class PluginActionControls : public PluginActions, public YEventReceiver {
public:
    using PluginActions::PluginActions;

    /// Reads the version settings (LoadVersionSettings), then builds the version rows into
    /// `bundles` after its rows and the action row docked at the bottom of `page`. The selector is
    /// hidden at once; in OFFLINE mode it and "Allow betas" are disabled.
    void Build(YControl& bundles, YControl& page);
    /// Hands the buttons, the selector and "Allow betas" to the action rule.
    void ShareControls(ActionControls& controls) const;

    YStaticText* pluginVersionLabel = nullptr;
    YStaticText* installerVersionLabel = nullptr;
    YSwitcher* versionSelector = nullptr;
    YCheckBox* allowBetaCheck = nullptr;
    YButton* installChangeButton = nullptr;
    YButton* repairButton = nullptr;
    YButton* uninstallAllButton = nullptr;
    /// "Auto plugin updates" of the Settings page (borrowed; null: autoPackageUpdateBox decides).
    YCheckBox* autoPackageUpdateCheck = nullptr;

protected:
    bool AutoPackageUpdates() const override;
    void SetAllowBetaChecked(bool checked) override;
    void ShowVersionIndex() override;

private:
    void OnVersionChange(YEventArgs24& args);
    void OnAllowBetaChange(YEventArgs24& args);
    void OnInstallChangeClick(YEventArgs32B& args);
    void OnRepairClick(YEventArgs32B& args);
    void OnUninstallAllClick(YEventArgs32B& args);
};

/// The program's own version, shown after "Installer v".
inline constexpr const char* kInstallerVersion = "02.09";

}  // namespace veltrane::inline app
