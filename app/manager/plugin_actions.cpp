#include "app/manager/plugin_actions.h"

#include <vector>

#include "app/catalogue/install_plan.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/run/manager_download.h"
#include "app/download/server_access.h"
#include "app/install/run_finish.h"
#include "app/install/run_progress.h"
#include "app/install/run_window.h"
#include "app/run/manager_log.h"
#include "app/manager/previous_installation.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/lock.h"
#include "gui/widgets/basic/static_texts.h"
#include "io/files/file.h"
#include "xml/dom/save_xml_file.h"

namespace veltrane::inline app {

namespace {

// The worker drops the transfer in progress and plans again (under the download lock).
void AbortTransfer() {
    ScopedLock lock(g_managerDownload.lock);
    g_managerDownload.abortRequested = true;
}

bool PluginTileSelected(const PluginItem& plugin) { return plugin.hasTile && plugin.selected.load(); }

bool AnyPackageMarked(const ManagerModel& model) {
    for (const PackageItem* package : model.packages)
        if (package->install || package->uninstall) return true;
    return false;
}

// The request flags of every record, so that a failed plan can be taken back whole.
class MarkSnapshot {
public:
    explicit MarkSnapshot(ManagerModel& model) : model_(model) {
        for (AddonItem* record : model.addons) records_.push_back(Take(*record));
        for (PackageItem* record : model.packages) records_.push_back(Take(*record));
        for (PluginItem* plugin : model.plugins) plugins_.push_back({plugin->install, plugin->uninstall});
    }
    void Restore() {
        size_t index = 0;
        for (AddonItem* record : model_.addons) {
            Put(*record, records_[index++]);
            record->StoreState();
        }
        for (PackageItem* record : model_.packages) {
            Put(*record, records_[index]);
            record->uninstall = records_[index++].uninstall;
            record->StoreState();
        }
        index = 0;
        for (PluginItem* plugin : model_.plugins) {
            if (plugin->install != plugins_[index].install || plugin->uninstall != plugins_[index].uninstall) {
                plugin->install = plugins_[index].install;
                plugin->uninstall = plugins_[index].uninstall;
                plugin->StoreState();
            }
            ++index;
        }
    }

private:
    struct Flags {
        uint8_t download, install, redownload, downloaded, uninstall;
    };
    struct PluginFlags {
        uint8_t install, uninstall;
    };
    static Flags Take(AddonItem& record) {
        uint8_t uninstall = 0;
        if (record.IsPackage()) uninstall = static_cast<PackageItem&>(record).uninstall;
        return {record.download, record.install, record.redownload, record.downloaded, uninstall};
    }
    static void Put(AddonItem& record, const Flags& flags) {
        record.download = flags.download;
        record.install = flags.install;
        record.redownload = flags.redownload;
        record.downloaded = flags.downloaded;
    }

    ManagerModel& model_;
    std::vector<Flags> records_;
    std::vector<PluginFlags> plugins_;
};

}  // namespace

bool PluginActions::RemovePreviousInstallation(uint8_t& repair) { return app::RemovePreviousInstallation(model_, repair); }

void PluginActions::InstallChange(bool repair, bool redownload) {
    ScopedLock lock(model_.itemListLock);
    // An action in progress refuses the next one before anything is asked or removed.
    if (model_.runningAction != 0) return;
    MarkSnapshot before(model_);
    try {
        uint8_t repairFlag = repair ? 1 : 0;
        if (RemovePreviousInstallation(repairFlag)) return;
        PlanInstallChange(repairFlag != 0, redownload);
    } catch (const YException& error) {
        // Nothing of this action's plan stays behind.
        before.Restore();
        if (model_.runningAction != 0) {
            model_.runningAction = 0;
            model_.EnableActions(true);
        }
        if (model_.messages) model_.messages->ShowErrorMessage(error.Message());
    }
}

void PluginActions::PlanInstallChange(bool repair, bool redownload) {
    bool anySelected = false;
    bool anyInstalled = false;
    for (PluginItem* plugin : model_.plugins) {
        const bool selected = PluginTileSelected(*plugin);
        anySelected = anySelected || selected;
        anyInstalled = anyInstalled || plugin->installed;
        if (!model_.options.SilentMode && selected && (!plugin->installed || repair))
            model_.AskForRequiredPacks(plugin->name);
    }
    if (!anySelected && !anyInstalled && !model_.options.SilentMode) {
        if (model_.messages)
            model_.messages->ShowErrorMessage(
                "No plugin or instrument is selected for install!\nYou have to select some i.e. by clicking its image or "
                "using some bundle.");
        return;
    }
    if (!anySelected && !model_.options.SilentMode && anyInstalled) {
        // The selection is the wanted state: nothing selected uninstalls everything.
        RequestUninstallOrIdle();
        return;
    }
    if (!model_.options.SilentMode && model_.formatBoxes[0] && *model_.formatBoxes[0]) {
        if (!model_.CheckVstFolder()) return;
        WriteToLog("Install/change: VST64 folder OK");
    }
    if (model_.ResolveInstallRequests(repair, redownload) && !WithdrawEmptyPlan()) {
        InitializePkgsProgress(model_, run_, false);
        // A package the request needs that the catalogue refused is the run's failure from the
        // start: the others are installed, and the run's end names it.
        model_.runError = model_.plannedFailures;
        model_.runningAction = 1;
        AbortTransfer();
        model_.EnableActions(false);
        model_.WakeWorker();
        return;
    }
    if (!model_.plannedFailures.IsEmpty()) {
        // Nothing the catalogue offers is left to install, but what the request needs is not
        // there: the run fails, naming it.
        WithdrawEmptyPlan();
        model_.runError = model_.plannedFailures;
        WriteToLog("Install/change: a package the selection needs cannot be installed.");
        run_.SetDownloadStatus(model_.runError, true, 0);
        if (model_.options.SilentMode) {
            OnInstallationFinished(model_, run_);
        } else {
            if (model_.messages) model_.messages->ShowErrorMessage(model_.runError);
            model_.runError = YString();
        }
        return;
    }
    WriteToLog("Install/change: Nothing new to install / change.");
    if (model_.options.SilentMode) {
        OnInstallationFinished(model_, run_);
    } else if (model_.messages) {
        model_.messages->ShowInformation(
            "Nothing to install or uninstall.\nAll selected plugins are installed correctly.");
    }
}

bool PluginActions::WithdrawEmptyPlan() {
    if (AnyPackageMarked(model_)) return false;
    // No package to fetch, install or remove (a deselected plug-in whose packages the catalogue
    // does not show, a format change without a binaries package): no worker step would end a
    // run, so none starts, and the plug-ins keep the state their records have.
    for (PluginItem* plugin : model_.plugins) {
        if (!plugin->install && !plugin->uninstall) continue;
        plugin->install = 0;
        plugin->uninstall = 0;
        plugin->StoreState();
    }
    return true;
}

void PluginActions::RequestUninstallOrIdle() {
    model_.RequestUninstall();
    if (AnyPackageMarked(model_)) return;
    // The plug-ins claimed an installation the packages do not show: no run starts.
    for (PluginItem* plugin : model_.plugins) {
        if (!plugin->uninstall) continue;
        plugin->uninstall = 0;
        plugin->StoreState();
    }
    model_.runningAction = 0;
    model_.EnableActions(true);
}

void PluginActions::UninstallAll() {
    ScopedLock lock(model_.itemListLock);
    if (model_.runningAction != 0) return;
    if (!model_.options.UninstallMode) {
        uint8_t repair = 0;
        if (RemovePreviousInstallation(repair)) return;
    } else if (model_.packages.Count() == 0) {
        // Without the definition and the database (OFFLINE, and no earlier run left them in the
        // data folder) nothing says which files are the plug-ins': the run fails and says why.
        WriteToLog(
            "Uninstall: the list of packages is not available (no installer definition or database could be "
            "loaded); nothing was uninstalled.");
        model_.exitCode = 5;
        exitAtStart = true;
        return;
    }

    // Uninstalling everything takes every package the settings record as installed, also one the
    // definition no longer lists: it goes by its state file.
    const bool everything = UninstallsEverything(model_.options);
    bool anyPackageInstalled = everything && !model_.InstalledRecordsNotListed().empty();
    for (PackageItem* package : model_.packages) anyPackageInstalled = anyPackageInstalled || package->installed;
    if (anyPackageInstalled) {
        if (!model_.options.UninstallMode &&
            !(model_.messages && model_.messages->AskQuestion("Do you want to uninstall all plugins?", false)))
            return;
        std::vector<PackageItem*> recordedOnly;
        if (everything) {
            const int32_t listed = model_.packages.Count();
            model_.AddPackagesKnownOnlyByTheirRecord();
            for (int32_t i = listed; i < model_.packages.Count(); ++i) recordedOnly.push_back(model_.packages[i]);
        }
        model_.RequestUninstall();
        for (PackageItem* package : recordedOnly) {
            if (!package->installed || package->IsUninstallRequested()) continue;
            package->SetUninstall(true);
            model_.progressTotal += 1.0f;
        }
        if (model_.options.UninstallMode && !AnyPackageMarked(model_)) {
            // Nothing of the listed plug-ins is installed: no worker step would ever end the
            // silent run.
            WriteToLog("Uninstall: none of the listed plugins is installed. Exitting the app.");
            model_.runningAction = 0;
            model_.EnableActions(true);
            exitAtStart = true;
            return;
        }
        model_.runActive.exchange(1);
        model_.WakeWorker();
        return;
    }

    WriteToLog("Error: No pkg is installed and attempting to uninstall some plugin!");
    bool changed = false;
    for (PluginItem* plugin : model_.plugins) {
        if (!plugin->installed) continue;
        plugin->installed = plugin->install = plugin->uninstall = 0;
        plugin->StoreState();
        changed = true;
    }
    if (model_.options.UninstallMode) {
        WriteToLog(
            "Maybe the plugins have been completely uninstalled by Veltrane with GUI and later is someone attempting to "
            "uninstall plugin(s) silently, i.e. via VORuvid app. Exitting the app.");
        exitAtStart = true;
        return;
    }
    if (!changed) {
        const YString text("Nothing to uninstall, you have to install some plugin first!");
        if (!model_.options.SilentMode && model_.messages) model_.messages->ShowErrorMessage(text);
        WriteToLog(text);
        return;
    }
    SaveXmlFile(model_.pluginSettings, model_.pluginSettingsPath, false, model_.pluginSettingsSaved);
    model_.UpdateWindowLayout();
}

void PluginActions::RepairInstallation() {
    bool anyInstalled = false;
    for (PluginItem* plugin : model_.plugins) anyInstalled = anyInstalled || plugin->installed;
    ManagerMessages* messages = model_.messages;
    if (!anyInstalled) {
        if (messages)
            messages->ShowErrorMessage(
                "No plugins or instruments are installed; there is nothing to repair in this installation!");
        return;
    }
    if (YFile::Exists(JoinPath(model_.state.DataFolder, "PKG"))) {
        if (model_.state.OfflineMode) {
            InstallChange(true, false);
            return;
        }
        const int32_t answer = messages
                                   ? messages->AskYesNoCancel("Do you want to re-download all the installation packages?",
                                                              0)
                                   : 4;
        if (answer == 3) {
            InstallChange(true, true);
        } else if (answer == 4) {
            InstallChange(true, false);
        }
        return;
    }
    if (model_.state.OfflineMode) {
        if (messages)
            messages->ShowErrorMessage(
                "No installation packages were found, please load the offline installation data again!");
        return;
    }
    if (messages &&
        messages->AskQuestion("No installation packages were found. All packages must be re-downloaded. Do you want to "
                              "continue with the repair?",
                              true))
        InstallChange(true, true);
}

// ---- Shared by the version, beta and update steps ----

bool PluginActions::CheckVstForSwitch() {
    if (!(model_.formatBoxes[0] && *model_.formatBoxes[0])) return true;
    if (model_.CheckVstFolder()) {
        WriteToLog("Update: VST64 folder OK");
        return true;
    }
    // A stored folder that cannot take plug-ins is not the absence of one: the run keeps VST and
    // ends with the refusal that names the setting, rather than updating the other formats alone.
    if (!model_.vst64PluginsPath.IsEmpty()) return true;
    WriteToLog("Update: VST64 folder not set, disabling VST.");
    return false;
}

void PluginActions::SetRunFormats(bool vstAllowed) {
    model_.selectedFormats[0] = vstAllowed && model_.formatBoxes[0] && *model_.formatBoxes[0] ? 1 : 0;
    model_.selectedFormats[1] = model_.formatBoxes[1] && *model_.formatBoxes[1] ? 1 : 0;
    model_.selectedFormats[2] = 0;  // no host here takes AAX
}

void PluginActions::DeselectUninstalledPlugins() {
    for (PluginItem* plugin : model_.plugins) {
        if (!plugin->installed && plugin->hasTile) plugin->Select(false);
    }
}

void PluginActions::AddPluginNamesToInstalledPackages() {
    for (PackageItem* package : model_.packages) {
        if (!package->installed) continue;
        for (PluginItem* plugin : model_.plugins) plugin->AddToPackageNames(*package, true);
    }
}

bool PluginActions::StartPackageRun(int32_t actionState) {
    // Without a mark the worker would never end the run, and the state would block every action.
    if (!AnyPackageMarked(model_)) return false;
    InitializePkgsProgress(model_, run_, false);
    model_.runningAction = actionState;
    AbortTransfer();
    model_.EnableActions(false);
    model_.WakeWorker();
    return true;
}

}  // namespace veltrane::inline app
