#include "app/catalogue/request_resolution.h"

#include <vector>

#include "app/catalogue/install_plan.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/catalogue/record_fields.h"
#include "app/run/manager_download.h"
#include "app/run/manager_log.h"
#include "core/file_type_filter.h"
#include "core/text/text_compare.h"
#include "core/base/lock.h"
#include "io/files/file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

bool FlagsAre(const YString& flags, const char* value) { return CompareTextNoCase(flags, YString(value)) == 0; }

// ASCII case ignored.
bool Contains(const YString& text, const YString& part) { return text.FindNoCase(part, 0) >= 0; }

bool InSilentList(const RunOptions& options, const YString& name) {
    for (const YString& listed : options.SilentPluginList)
        if (CompareTextNoCase(listed, name) == 0) return true;
    return false;
}

// A package of the listed plug-ins alone: flagless (shared packages carry flags) and named after
// a listed plug-in and after no other.
bool OnlyForListedPlugins(const RunOptions& options, const PackageItem& package, const YArray<PluginItem*>& plugins) {
    if (!package.flags.IsEmpty()) return false;
    bool listed = false;
    for (PluginItem* plugin : plugins) {
        if (!Contains(package.name, plugin->name)) continue;
        if (!InSilentList(options, plugin->name)) return false;
        listed = true;
    }
    return listed;
}

// A package of this plug-in alone: flagless, named after it and after no other plug-in (a name
// that is part of its own, "Echo" in "EchoPro", is no other plug-in's mark).
bool OwnPackage(const PackageItem& package, const PluginItem& plugin, const YArray<PluginItem*>& plugins) {
    if (!package.flags.IsEmpty() || !Contains(package.name, plugin.name)) return false;
    for (PluginItem* other : plugins) {
        if (other == &plugin || !Contains(package.name, other->name)) continue;
        if (!Contains(plugin.name, other->name)) return false;
    }
    return true;
}

// The run's options of the model a record belongs to; a record without one counts as in a run
// with the window.
bool CloudHost(const ManagerModel* model) { return model != nullptr && model->options.CloudMode; }

bool TileSelected(const PluginItem& plugin) { return plugin.hasTile && plugin.selected.load(); }

bool IsMacPackage(const PackageItem& package) { return IntAttribute(package.productNode, "mac", 0) != 0; }

void MarkForInstall(PackageItem& package) {
    package.download = 1;
    package.install = 1;
    package.StoreState();
}

void RaiseTransferAbort() {
    ScopedLock lock(g_managerDownload.lock);
    g_managerDownload.abortRequested = true;
}

}  // namespace

namespace {

// What a package's "flags" ask of a request.
enum class PackageFlags : uint8_t { kShared, kByPlugin, kOptional, kOther };

// The facts of a package that every plug-in's test reads, taken once: a plan tests each package
// for each plug-in and changes none of them meanwhile.
struct PackageFacts {
    PackageFlags flags = PackageFlags::kOther;
    bool mac = false;
};

PackageFacts FactsOf(const PackageItem& package) {
    PackageFacts facts;
    if (FlagsAre(package.flags, "global") || FlagsAre(package.flags, "uglobal")) facts.flags = PackageFlags::kShared;
    else if (FlagsAre(package.flags, "gbypluginname") || FlagsAre(package.flags, "ubypluginname"))
        facts.flags = PackageFlags::kByPlugin;
    else if (FlagsAre(package.flags, "tnloptional")) facts.flags = PackageFlags::kOptional;
    facts.mac = IsMacPackage(package);
    return facts;
}

bool Wants(const PluginItem& plugin, PackageItem& package, const PackageFacts& facts, bool wantsAll, bool option,
           bool cloudHost, YArray<YString>& names) {
    const YString& packageName = package.name;
    if (facts.flags == PackageFlags::kShared) {
        if (!package.IsArchitectureEnabled()) return false;
        if (package.IsBinaryPackage()) {
            names.AppendAll_Strings(plugin.SelectionNames());
            return true;
        }
        if (package.installed) {
            YString definitionName;
            if (package.productNode)
                package.productNode->GetAttributeText(definitionName, YHashedName::FromLiteral("name"), YString());
            return !(Contains(definitionName, "Global data") || Contains(definitionName, "Kernel") ||
                     Contains(packageName, "REDIST") || Contains(packageName, "USER_PRESETS"));
        }
        return !(Contains(packageName, "REDIST") && cloudHost);
    }
    if (facts.flags == PackageFlags::kByPlugin) {
        if (!wantsAll) names.AppendAll_Strings(plugin.SelectionNames());
        return true;
    }
    if (facts.flags == PackageFlags::kOptional && option) {
        if (package.installed) return false;
        if (Contains(plugin.name, kPairedProductWord)) return true;
        return !cloudHost;
    }
    // A plug-in without flags names no flag: it does not want every flagless package.
    if (!plugin.flags.IsEmpty() && CompareTextNoCase(plugin.flags, package.flags) == 0) return !package.installed;
    if (wantsAll) {
        if (package.installed) return false;
        if (!Contains(packageName, kPairedProductWord)) return true;
        return Contains(packageName, plugin.name);
    }
    return Contains(packageName, plugin.name);
}

}  // namespace

bool PluginItem::IsPackageWanted(PackageItem& package, bool wantsAll, bool option) {
    return WantsPackage(package, wantsAll, option, CloudHost(window), package.names);
}

bool PluginItem::WantsPackage(PackageItem& package, bool wantsAll, bool option, bool cloudHost,
                              YArray<YString>& names) const {
    return Wants(*this, package, FactsOf(package), wantsAll, option, cloudHost, names);
}

const PackagePlan* InstallPlan::Of(const PackageItem& package) const {
    for (const PackagePlan& step : packages)
        if (step.package == &package) return &step;
    return nullptr;
}

InstallPlan PlanInstallRequests(const ManagerModel& catalogue, const RunOptions& options, bool repair, bool redownload) {
    InstallPlan plan;
    // The formats the run applies. AAX has no host here, so no run applies it.
    const bool boxes[3] = {catalogue.formatBoxes[0] && *catalogue.formatBoxes[0],
                           catalogue.formatBoxes[1] && *catalogue.formatBoxes[1], false};
    if (options.SilentMode) {
        plan.selectedFormats[0] = options.CloudMode ? 0 : 1;
        plan.selectedFormats[1] = 1;
        plan.selectedFormats[2] = 0;
    } else {
        for (int i = 0; i < 3; ++i) plan.selectedFormats[i] = boxes[i] ? 1 : 0;
    }

    const YArray<PluginItem*>& plugins = catalogue.plugins;
    bool wantsAll = false;
    for (PluginItem* plugin : plugins) {
        if (!plugin->hasTile || !plugin->wantsAllPackages) continue;
        if (TileSelected(*plugin) || InSilentList(options, plugin->name)) wantsAll = true;
    }

    PackagePlan* installedBinaries = nullptr;
    plan.packages.resize(static_cast<size_t>(catalogue.packages.Count()));
    std::vector<PackageFacts> facts(plan.packages.size());
    for (int32_t i = 0; i < catalogue.packages.Count(); ++i) {
        PackageItem* package = catalogue.packages[i];
        PackagePlan& step = plan.packages[static_cast<size_t>(i)];
        step.package = package;
        facts[static_cast<size_t>(i)] = FactsOf(*package);
        if (installedBinaries == nullptr && package->IsBinaryPackage() && package->installed) installedBinaries = &step;
    }

    const bool option = catalogue.instrumentOptionBox && *catalogue.instrumentOptionBox;
    bool result = false;
    std::vector<size_t> leaving;  // the requests of deselected installed plug-ins without a binaries package
    for (PluginItem* plugin : plugins) {
        if (!plugin->hasTile) continue;
        const bool byTile = !options.SilentMode && TileSelected(*plugin);
        const bool byList = !byTile && InSilentList(options, plugin->name);
        if (byTile || byList) {
            if (plugin->installed && !repair && !(options.SilentMode && byList)) continue;
            plan.install.push_back(plugin);
            PluginRequest& request = plan.requests.emplace_back();
            request.plugin = plugin;
            for (size_t i = 0; i < plan.packages.size(); ++i) {
                PackagePlan& step = plan.packages[i];
                PackageItem& package = *step.package;
                if (facts[i].mac) continue;
                // Installed by this run's update a moment ago: once is enough.
                if (options.SilentMode && package.updatedThisRun && package.installed) continue;
                const bool wanted = Wants(*plugin, package, facts[i], wantsAll, option, options.CloudMode, step.names) ||
                                    (repair && package.installed);
                if (!wanted || !package.IsArchitectureEnabled()) continue;
                if (redownload) step.redownload = true;
                step.install = true;
                request.packages.push_back(&package);
                result = true;
            }
            // A package the catalogue left out that the request wants cannot be installed: the
            // run names it, and the plug-in is not recorded installed without it.
            for (const ManagerModel::RefusedPackage& left : catalogue.refusedPackages) {
                PackageItem& package = *left.record;
                YArray<YString> unused;
                if (IsMacPackage(package) || !package.IsArchitectureEnabled() ||
                    !plugin->WantsPackage(package, wantsAll, option, options.CloudMode, unused))
                    continue;
                request.packages.push_back(&package);
                bool known = false;
                for (PackageItem* refused : plan.refused) known = known || refused == &package;
                if (!known) plan.refused.push_back(&package);
            }
        } else if (!options.SilentMode && plugin->installed && !TileSelected(*plugin)) {
            plan.uninstall.push_back(plugin);
            PluginRequest& request = plan.requests.emplace_back();
            request.plugin = plugin;
            // The binaries package is installed again and the plug-in's files are then removed
            // from it (the installation phase); without one its own packages go, after the loop.
            if (installedBinaries) {
                installedBinaries->install = true;
                request.packages.push_back(installedBinaries->package);
            } else {
                leaving.push_back(plan.requests.size() - 1);
            }
            result = true;
        }
    }

    for (const size_t index : leaving) {
        PluginRequest* request = &plan.requests[index];
        PluginItem* plugin = request->plugin;
        for (PackagePlan& step : plan.packages) {
            PackageItem& package = *step.package;
            if (!package.installed || !OwnPackage(package, *plugin, plugins)) continue;
            // Removed, not installed again: a repair's mark of it is taken back, and no other
            // plug-in's request rests on it any more.
            step.install = false;
            for (PluginRequest& other : plan.requests) {
                if (other.plugin == plugin) continue;
                std::erase(other.packages, &package);
            }
            step.names.AppendAll_Strings(plugin->SelectionNames());
            step.uninstall = true;
            request->packages.push_back(&package);
        }
        if (request->packages.empty()) plan.unresolved.push_back(plugin);
    }

    bool formatsChanged = false;
    if (!options.SilentMode) {
        for (int i = 0; i < 3; ++i) formatsChanged = formatsChanged || (boxes[i] ? 1 : 0) != catalogue.appliedFormats[i];
    }
    if (formatsChanged && installedBinaries) {
        // The installed binaries package is installed again in the formats now chosen, for
        // every installed plug-in that stays (as a version change hands it their names): with
        // no names it would enable no file.
        installedBinaries->install = true;
        for (PluginItem* plugin : plugins) {
            if (plugin->hasTile && plugin->installed && TileSelected(*plugin))
                installedBinaries->names.AppendAll_Strings(plugin->SelectionNames());
        }
    }
    if (repair && result) {
        plan.deleteSecurityInfoFiles = true;
    } else if (!result && formatsChanged) {  // a silent run counts no format change
        result = true;
    }
    plan.result = result;
    return plan;
}

bool UninstallsEverything(const RunOptions& options) {
    return !options.UninstallMode || options.SilentAllPlugins || options.SilentPluginList.Count() == 0;
}

InstallPlan PlanUninstall(const ManagerModel& catalogue, const RunOptions& options) {
    InstallPlan plan;
    plan.selectedFormats[0] = plan.selectedFormats[1] = 1;
    plan.selectedFormats[2] = 0;  // never applied here
    const YArray<PluginItem*>& plugins = catalogue.plugins;
    const bool everything = UninstallsEverything(options);
    for (PackageItem* package : catalogue.packages) {
        PackagePlan step;
        step.package = package;
        if (package->installed &&
            (everything || package->IsBinaryPackage() || OnlyForListedPlugins(options, *package, plugins))) {
            for (PluginItem* plugin : plugins) {
                if (!everything && !InSilentList(options, plugin->name)) continue;
                step.names.AppendAll_Strings(plugin->SelectionNames());
                if (plan.progressTotal == 0.0f) {
                    plan.uninstall.push_back(plugin);
                    plan.requests.push_back({plugin, {}});
                }
            }
            step.uninstall = true;
            plan.progressTotal += 1.0f;
        }
        plan.packages.push_back(std::move(step));
    }
    // A plug-in is gone when the packages that hold its files are: the binaries package and its
    // own packages (a shared package left behind, the kernel say, is named by the run's end but
    // holds none of its files).
    for (PluginRequest& request : plan.requests)
        for (const PackagePlan& step : plan.packages)
            if (step.uninstall && (step.package->IsBinaryPackage() || OwnPackage(*step.package, *request.plugin, plugins)))
                request.packages.push_back(step.package);
    plan.result = plan.progressTotal > 0.0f;
    return plan;
}

bool ManagerModel::ResolveInstallRequests(bool repair, bool redownload) {
    const InstallPlan plan = PlanInstallRequests(*this, options, repair, redownload);
    ApplyInstallPlan(plan);
    return plan.result;
}

namespace {

// A new run starts from nothing done: what each plug-in's request rests on is the plan's.
void TakeRequests(ManagerModel& model, const InstallPlan& plan) {
    for (PackageItem* package : model.packages) {
        package->runInstalled = package->runRemoved = 0;
        package->runRemovedNames.Clear_Strings();
    }
    for (PluginItem* plugin : model.plugins) plugin->runPackages.clear();
    for (const PluginRequest& request : plan.requests) request.plugin->runPackages = request.packages;
}

}  // namespace

void ManagerModel::ApplyInstallPlan(const InstallPlan& plan) {
    for (int i = 0; i < 3; ++i) selectedFormats[i] = plan.selectedFormats[i];
    uninstallProgress = 0.0f;
    TakeRequests(*this, plan);
    plannedFailures = YString();
    for (PackageItem* package : plan.refused) {
        for (const RefusedPackage& left : refusedPackages) {
            if (left.record.get() != package) continue;
            if (!plannedFailures.IsEmpty()) plannedFailures.AppendChar(u'\n');
            plannedFailures.Append(package->GetName());
            plannedFailures.Append(": ");
            plannedFailures.Append(left.reason);
        }
    }
    for (PluginItem* plugin : plan.install) {
        plugin->install = 1;
        plugin->StoreState();
    }
    for (PluginItem* plugin : plan.uninstall) {
        plugin->uninstall = 1;
        plugin->StoreState();
        YString line("Install/change, Request uninstall for ");
        line.Append(plugin->name);
        WriteToLog(line);
    }
    for (const PackagePlan& step : plan.packages) {
        PackageItem& package = *step.package;
        package.names.Clear_Strings();
        package.names.AppendAll_Strings(step.names);
        package.redownload = 0;
        if (step.redownload) {
            package.downloaded = 0;
            if (!step.uninstall) package.redownload = 1;
        }
        if (step.install) MarkForInstall(package);
        if (step.uninstall) {
            package.download = 0;
            package.install = 0;
            package.redownload = 0;
            package.SetUninstall(true);
        }
    }
    for (PluginItem* plugin : plan.unresolved) {
        YString shown("Install / change, Request uninstall for ");
        shown.Append(plugin->name);
        shown.Append(" failed.Database corrupt.");
        if (messages) messages->ShowInformation(shown);
        YString logged("Install/change, Request uninstall for ");
        logged.Append(plugin->name);
        logged.Append(" failed. Database corrupt.");
        WriteToLog(logged);
    }
    if (plan.deleteSecurityInfoFiles) DeleteSecurityInfoFiles(state.DataFolder);
}

void ManagerModel::RequestUninstall() { ApplyUninstallPlan(PlanUninstall(*this, options)); }

void ManagerModel::ApplyUninstallPlan(const InstallPlan& plan) {
    runningAction = 2;
    RaiseTransferAbort();
    EnableActions(false);
    for (int i = 0; i < 3; ++i) selectedFormats[i] = plan.selectedFormats[i];
    progressTotal = plan.progressTotal;
    uninstallProgress = 0.0f;
    TakeRequests(*this, plan);
    plannedFailures = YString();
    for (PluginItem* plugin : plan.uninstall) {
        plugin->uninstall = 1;
        plugin->StoreState();
    }
    for (const PackagePlan& step : plan.packages) {
        if (!step.uninstall) continue;
        step.package->names.AppendAll_Strings(step.names);
        step.package->SetUninstall(true);
    }
}

void ManagerModel::EnableActions(bool) {}
void ManagerModel::RepaintWindow() {}

void DeleteSecurityInfoFiles(const YString& dataFolder) {
    FileTypeFilterList filter;
    filter.Add(YString(), YString("md5"));
    YArray<YString> files;
    YFile::AddToFileList(false, true, YString(), dataFolder, false, files, &filter);
    for (const YString& file : files) YFile::RemoveTree(file);
}

}  // namespace veltrane::inline app
