#include "app/install/run_finish.h"

#include <algorithm>
#include <unordered_set>

#include "app/catalogue/install_plan.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/catalogue/record_fields.h"
#include "app/catalogue/record_views.h"
#include "app/install/run_window.h"
#include "xml/dom/save_xml_file.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/text/text_compare.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

// Each file on its own: one that cannot be written does not keep the others from being saved.
void SaveSettingsFiles(ManagerModel& model) {
    ExceptionGuard("OnInstallationFinished",
                   [&] { SaveXmlFile(model.settings, model.settingsPath, false, model.settingsSaved); });
    ExceptionGuard("OnInstallationFinished", [&] {
        SaveXmlFile(model.packageSettings, model.packageSettingsPath, false, model.packageSettingsSaved);
    });
    ExceptionGuard("OnInstallationFinished",
                   [&] { SaveXmlFile(model.pluginSettings, model.pluginSettingsPath, false, model.pluginSettingsSaved); });
}

// Whether the run took the plug-in's files out of the package: it removed the package, or, a
// removal that left files of others in a package that finds its files by name, none of the
// plug-in's names' files stayed.
bool FilesRemoved(const PluginItem& plugin, const PackageItem& package) {
    if (package.runRemoved) return true;
    const YArray<YString>& gone = package.runRemovedNames;
    if (gone.Count() == 0) return false;
    const YArray<YString> names = plugin.SelectionNames();
    if (names.Count() == 0) return false;
    return std::all_of(names.begin(), names.end(), [&gone](const YString& name) {
        return std::any_of(gone.begin(), gone.end(),
                           [&name](const YString& g) { return CompareTextNoCase(g, name) == 0; });
    });
}

// Whether every package the plug-in's request rests on did its part in this run: installed it
// (or, for a plug-in installed before, is still installed: a failed update keeps the old files),
// or, removing the plug-in, took its files out. A request that rests on no package is carried
// when the run did not fail; after a failure nothing says what became of it.
bool RequestCarried(const PluginItem& plugin, bool failed) {
    if (plugin.runPackages.empty()) return !failed;
    for (const PackageItem* package : plugin.runPackages) {
        if (plugin.uninstall ? FilesRemoved(plugin, *package) : package->runInstalled) continue;
        if (!plugin.uninstall && plugin.installed && package->installed) continue;
        return false;
    }
    return true;
}

// The record follows what the run did: installed only when its whole request was installed,
// uninstalled only when its files went; otherwise it stays as it was, as the files are.
void TakeRequest(PluginItem& plugin, bool clearAll, bool failed) {
    const bool carried = RequestCarried(plugin, failed);
    const bool requested = !plugin.runPackages.empty();
    plugin.runPackages.clear();
    if (plugin.hasTile && plugin.install) {
        if (carried) plugin.installed = 1;
        else if (requested) plugin.installed = 0;  // a package it needs is not there
        plugin.install = 0;
        plugin.StoreState();
    } else if ((plugin.hasTile && plugin.uninstall) || clearAll) {
        if (plugin.uninstall && !carried) plugin.uninstall = 0;  // its files stay: so does the record
        else plugin.installed = plugin.install = plugin.uninstall = 0;
        plugin.StoreState();
    }
}

// Everything was uninstalled: a plug-in the definition no longer lists has no record to clear,
// so its settings item is told directly (its files went with the packages).
void ClearPluginItemsWithoutRecord(ManagerModel& model) {
    std::unordered_set<const YXmlNode*> recorded;
    for (const PluginItem* plugin : model.plugins) recorded.insert(plugin->settingsNode);
    YXmlChildIterator items;
    items.InitNamed(model.pluginSettings, YString("item"));
    while (items.Next()) {
        YXmlNode* item = items.Current();
        if (recorded.count(item) == 0 && FlagAttribute(item, "Installed") != 0) widgetxml::SetInt(*item, "Installed", 0);
    }
}

}  // namespace

void OnInstallationFinished(ManagerModel& model, RunWindow& window) {
    model.installFinished.exchange(0);
    const bool failed = !model.runError.IsEmpty();
    bool stopWorker = false;
    if (model.runningAction == 2 && !failed && UninstallsEverything(model.options)) {
        ScopedLock lock(model.itemListLock);
        ClearPluginItemsWithoutRecord(model);
    }
    if (model.options.SilentMode) {
        for (PluginItem* plugin : model.plugins) TakeRequest(*plugin, false, failed);
        SaveSettingsFiles(model);
        if (failed) model.exitCode = 5;
        if (model.runningAction == 4 && !failed) {
            // A silent update is followed by the silent installation.
            model.runningAction = 0;
            model.runActive.exchange(0);
            window.StartInstallChange();
        } else {
            stopWorker = true;
        }
    } else {
        ScopedLock lock(model.itemListLock);
        const bool uninstallRun = model.runningAction == 2;
        for (PluginItem* plugin : model.plugins) {
            TakeRequest(*plugin, uninstallRun, failed);
            if (plugin->hasTile) plugin->tileSelectable = plugin->IsKernelVersionSufficient();
        }
        if (uninstallRun) {
            for (PluginItem* plugin : model.plugins) {
                const bool enabled = model.views != nullptr && model.views->IsPluginTileEnabled(*plugin);
                // A plug-in whose files stayed keeps the look of an installed one.
                if (plugin->installed || !enabled || !plugin->IsKernelVersionSufficient()) continue;
                // The not-selected look goes with the flag.
                plugin->Select(false);
            }
            model.UpdateWindowLayout();
        }
        for (int i = 0; i < 3; ++i) model.appliedFormats[i] = model.formatBoxes[i] && *model.formatBoxes[i] ? 1 : 0;
        model.EnableActions(true);
        if (failed) {
            window.SetDownloadStatus(model.runError, true, 0);
            if (model.messages) model.messages->ShowErrorMessage(model.runError);
        } else if (model.runningAction == 1) {
            window.SetDownloadStatus(YString("Install/change of selected plugins finished successfully. "), true, 0);
            if (model.messages)
                model.messages->ShowInformationOk(YString("Install/change of selected plugins finished successfully."));
        }
        model.runningAction = 0;
        model.runActive.exchange(0);
        SaveSettingsFiles(model);
        model.UpdateWindowLayout();
    }
    // The failures have been told; the next run starts without them.
    model.runError = YString();

    bool anyInstalled = false;
    {
        ScopedLock lock(model.itemListLock);
        for (PluginItem* plugin : model.plugins) anyInstalled = anyInstalled || plugin->installed;
    }
    if (!anyInstalled) {
        window.SetVersionCaption(YString("Plugin v17"));
        model.installedVersion = YString("17");
    }
    if (stopWorker) window.RequestWorkerStop();
}

}  // namespace veltrane::inline app
