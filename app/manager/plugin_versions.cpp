// The version and beta switches, and the controls of the plug-in page that start the actions.

#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/catalogue/record_fields.h"
#include "app/download/server_access.h"
#include "app/download/enable_actions.h"
#include "app/manager/plugin_actions.h"
#include "app/manager/plugin_actions_controls.h"
#include "core/containers/hashed_name.h"
#include "core/base/lock.h"
#include "gui/caption/caption.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/values/choice_values.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/cell.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/labelled_control.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/switcher.h"

namespace veltrane::inline app {

namespace {

constexpr int32_t kVersionsFontNormal = 0;
constexpr int32_t kVersionsFontLarge1 = 4;
constexpr int32_t kVersionsFontLarge2 = 5;

YSideLayout& AddRow(YControl& owner) { return AppendLayout<YSideLayout>(owner, YSideLayout::kTop); }

YControl& AddSpacer(YControl& owner, YSideLayout& row) {
    auto* spacer = new YPlainControl(&owner, YString());
    spacer->SetContentType(YControl::kEmpty);
    spacer->minClientSizeX = spacer->minClientSizeY = 8;
    spacer->layoutRatioX = spacer->layoutRatioY = 0;
    row.AddControl(*spacer);
    return *spacer;
}

YCaptionRef Centred(const YString& text) {
    YCaptionRef caption(text, 25);
    if (auto* shown = dynamic_cast<YCaption*>(&caption.Detach())) shown->alignment = 0;
    return caption;
}

YStaticText& AddLabel(YControl& owner, const YString& text, int32_t font, const char* help) {
    auto* label = new YStaticText(&owner, YString(), Centred(text));
    label->SetFont(font);
    label->layoutRatioX = 100;
    label->SetHelp(YString(help));
    AddRow(owner).AddControl(*label);
    return *label;
}

YButton& AddActionButton(YControl& owner, YSideLayout& row, const char* caption, int32_t ratio, const char* help) {
    auto* button = new YButton(&owner, YString(), YCaptionRef(YString(caption), 25));
    button->layoutRatioX = ratio;
    button->layoutBorderX = button->layoutBorderY = 8;
    button->SetHelp(YString(help));
    row.AddControl(*button);
    return *button;
}

}  // namespace

int32_t PluginActions::ClampVersionIndex(int32_t stored, int32_t count) {
    const int32_t clamped = stored < count - 1 ? stored : count - 1;
    return clamped < 1 ? 0 : clamped;
}

void PluginActions::LoadVersionSettings() {
    model_.CollectVersionNames();
    const int32_t count = model_.versionNames.Count();
    YXmlNode* settings = &model_.packageSettings;
    // The selector clamps the stored index; the confirmed one follows, so that an index beyond
    // the list cannot pass for a choice the user has yet to confirm.
    manualPluginVersion = ClampVersionIndex(IntAttribute(settings, "ManualPluginVersion", count), count);
    confirmedPluginVersion = manualPluginVersion;
    allowBeta = IntAttribute(settings, "CheckBeta", 1) != 0;
}

void PluginActions::OnVersionSelected() {
    if (manualPluginVersion == confirmedPluginVersion) return;
    const int32_t count = model_.versionNames.Count();
    // While an action runs the choice is refused, as every other action is.
    if (model_.runningAction != 0 || manualPluginVersion < 0 || manualPluginVersion >= count) {
        manualPluginVersion = confirmedPluginVersion;
        ShowVersionIndex();
        return;
    }
    const YString version = model_.versionNames[manualPluginVersion];
    YString question("You are about to change the version of installed plugins to ");
    question.Append(version);
    question.Append(
        ".\nThis will download any missing packages and re - install all installed packages. Are you sure you want to "
        "proceed?");
    if (!(model_.messages && model_.messages->AskQuestion(question, true))) {
        manualPluginVersion = confirmedPluginVersion;
        ShowVersionIndex();
        return;
    }
    confirmedPluginVersion = manualPluginVersion;
    // The folder check may show its box: before the lock is taken.
    const bool vstAllowed = CheckVstForSwitch();

    ScopedLock lock(model_.itemListLock);
    DeselectUninstalledPlugins();
    SetRunFormats(vstAllowed);
    AddPluginNamesToInstalledPackages();
    for (PackageItem* package : model_.packages) package->SelectVersion(version);
    StartPackageRun(3);
}

void PluginActions::OnAllowBetasChanged() {
    const bool beta = allowBeta;
    YString question("You are about to change the packages ");
    question.Append(beta ? "from the stable to the beta version" : "from the beta to the stable version");
    question.Append(
        ".\nThis will download any missing packages and re - install all installed packages. Are you sure you want to "
        "proceed?");
    if (!(model_.messages && model_.messages->AskQuestion(question, true))) {
        SetAllowBetaChecked(!beta);
        return;
    }

    bool anyInstalled = false;
    for (PackageItem* package : model_.packages) anyInstalled = anyInstalled || package->installed;
    // The folder check may show its box: before the lock is taken.
    const bool vstAllowed = anyInstalled && CheckVstForSwitch();

    ScopedLock lock(model_.itemListLock);
    if (anyInstalled) {
        DeselectUninstalledPlugins();
        SetRunFormats(vstAllowed);
        AddPluginNamesToInstalledPackages();
    }
    for (PackageItem* package : model_.packages) package->SelectNewestVersion(beta);
    if (anyInstalled) StartPackageRun(3);
}

void PluginActionControls::Build(YControl& bundles, YControl& page) {
    LoadVersionSettings();

    YString installed("Plugin v");
    YString stored;
    model_.packageSettings.GetAttributeText(stored, YHashedName::FromLiteral("InstalledVersion"), YString());
    installed.Append(stored);
    pluginVersionLabel =
        &AddLabel(bundles, installed, kVersionsFontLarge2,
                  "<name>Plugin version number</name> refers to installed Corvanta plugin version number. "
                  "If nothing is installed, v17 is shown.");
    AddSpacer(bundles, AddRow(bundles));
    YString own("Installer v");
    own.Append(kInstallerVersion);
    installerVersionLabel = &AddLabel(bundles, own, kVersionsFontNormal,
                                      "<name>Veltrane version number</name> refers to version number of this installer.");

    YSideLayout& selectorRow = AddRow(bundles);
    AddSpacer(bundles, selectorRow);
    std::vector<YString> names;
    for (const YString& name : model_.versionNames) names.push_back(name);
    versionSelector = new YSwitcher(&bundles, YString(),
                                    new YValueStringList(YString("value"), &manualPluginVersion, std::move(names)), true,
                                    false);
    versionSelector->SetFont(kVersionsFontNormal);
    YLabel* selectorLabel = AddWithLabel(bundles, YCaptionRef(YString("Other versions"), 24), *versionSelector);
    versionSelector->OnChange.Connect(this, &PluginActionControls::OnVersionChange);
    if (model_.state.OfflineMode) versionSelector->SetEnabled(false);
    versionSelector->SetVisible(false);
    if (selectorLabel) selectorLabel->SetVisible(false);
    AddSpacer(bundles, AddRow(bundles));

    allowBetaCheck = new YCheckBox(&bundles, YString("AllowBeta"), Centred(YString("Allow betas")),
                                   YCell::Given(allowBeta ? 1 : 0));
    allowBetaCheck->SetFont(kVersionsFontLarge1);
    allowBetaCheck->layoutRatioX = 100;
    allowBetaCheck->SetHelp(YString(
        "<name>Allow betas</name> lets you choose, whether to install also newest beta installation packages, if they are "
        "available.\nIf this checkbox is unchecked, YVeltrane will use just the stable installation packages. "));
    if (model_.state.OfflineMode) allowBetaCheck->SetEnabled(false);
    allowBetaCheck->OnChange.Connect(this, &PluginActionControls::OnAllowBetaChange);
    AddRow(bundles).AddControl(*allowBetaCheck);

    YSideLayout& actionRow = AppendLayout<YSideLayout>(page, YSideLayout::kBottom);
    installChangeButton = &AddActionButton(
        page, actionRow, "INSTALL / CHANGE", 76,
        "<name>Install / Change</name> installs all selected plugins or instruments.<p>If you de-select some plugin or "
        "instrument and click on this button, such item will be uninstalled.<p>Installing and uninstalling can be "
        "combined in one run: select what you want to add, de-select what you want to remove and click once. On macOS "
        "the AU plugins need a restart of the system to be registered.");
    installChangeButton->SetFont(kVersionsFontLarge2);
    installChangeButton->minClientSizeY = 40;
    installChangeButton->clickEvent.Connect(this, &PluginActionControls::OnInstallChangeClick);
    repairButton = &AddActionButton(
        page, actionRow, "Repair installation", 12,
        "<name>Repair install</name> reinstalls (repairs) all installed plugin and instrument packages.<p>Use it when an "
        "installed plugin or instrument does not work as it should, or when some of its files were deleted or damaged. "
        "You can choose between the packages downloaded before, which is faster, and a new download of all packages, "
        "which is slower but recommended for a malfunctioning installation.<p>Plugins or instruments that you have newly "
        "selected are installed and the de-selected ones uninstalled in the same run. On macOS the AU plugins need a "
        "restart of the system to be registered.");
    repairButton->minClientSizeY = 40;
    repairButton->clickEvent.Connect(this, &PluginActionControls::OnRepairClick);
    uninstallAllButton = &AddActionButton(
        page, actionRow, "Uninstall all", 12,
        "<name>Uninstall all</name> unistalls all installed plugins or instruments.<p>If you want to uninstall just one "
        "plugin or instrument, de-select it and use the <reference>Install / change button</reference> instead.");
    uninstallAllButton->clickEvent.Connect(this, &PluginActionControls::OnUninstallAllClick);
}

void PluginActionControls::ShareControls(ActionControls& controls) const {
    controls.installChangeButton = installChangeButton;
    controls.repairButton = repairButton;
    controls.uninstallAllButton = uninstallAllButton;
    controls.allowBetaCheck = allowBetaCheck;
    controls.versionSelector = versionSelector;
}

bool PluginActionControls::AutoPackageUpdates() const {
    return autoPackageUpdateCheck ? autoPackageUpdateCheck->State() == 1 : PluginActions::AutoPackageUpdates();
}

void PluginActionControls::SetAllowBetaChecked(bool checked) {
    allowBeta = checked;
    if (allowBetaCheck) allowBetaCheck->SetChecked(YCell::Given(checked ? 1 : 0));
}

void PluginActionControls::ShowVersionIndex() {
    if (versionSelector) versionSelector->Invalidate();
}

void PluginActionControls::OnVersionChange(YEventArgs24&) { OnVersionSelected(); }

void PluginActionControls::OnAllowBetaChange(YEventArgs24&) {
    allowBeta = allowBetaCheck->State() != 0;
    OnAllowBetasChanged();
}

void PluginActionControls::OnInstallChangeClick(YEventArgs32B&) { InstallChange(false, false); }
void PluginActionControls::OnRepairClick(YEventArgs32B&) { RepairInstallation(); }
void PluginActionControls::OnUninstallAllClick(YEventArgs32B&) { UninstallAll(); }

}  // namespace veltrane::inline app
