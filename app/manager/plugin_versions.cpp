#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/catalogue/record_fields.h"
#include "app/manager/plugin_actions.h"
#include "core/threads/lock.h"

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

    ScopedLock lock(model_.itemListLock);
    bool anyInstalled = false;
    for (PackageItem* package : model_.packages) anyInstalled = anyInstalled || package->installed;
    if (anyInstalled) {
        DeselectUninstalledPlugins();
        SetRunFormats(CheckVstForSwitch());
        AddPluginNamesToInstalledPackages();
    }
    for (PackageItem* package : model_.packages) package->SelectNewestVersion(beta);
    if (anyInstalled) StartPackageRun(3);
}
