#pragma once
// The install plan: what a run is to do, as a value. Request resolution is a function from the
// catalogue (its records, with the plug-ins' selection, and the window values the planning
// reads), the run's options and the action's flags to a plan; ManagerModel carries the plan out
// (ApplyInstallPlan, ApplyUninstallPlan) by marking the records the worker then works through.
// Planning changes nothing: two plans of one catalogue are equal, and a test compares a plan
// with what it expects without a window.

#include <cstdint>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

class ManagerModel;
class PackageItem;
class PluginItem;
struct RunOptions;

/// What one package is to do.
struct PackagePlan {
    PackageItem* package = nullptr;
    /// The plug-in names the package is to install or uninstall (an install plan's replace what
    /// the package held; an uninstall plan's are added to it).
    YArray<YString> names;
    /// Fetched when not downloaded, then installed: its `download` and `install` are set.
    bool install = false;
    /// Fetched again although downloaded: its `downloaded` is cleared and, unless it is
    /// uninstalled instead, its `redownload` set.
    bool redownload = false;
    /// Removed; an install plan takes back any mark to fetch or install it.
    bool uninstall = false;
};

/// What one plug-in's request rests on: its record changes only when each of these packages did
/// its part in the run (OnInstallationFinished).
struct PluginRequest {
    PluginItem* plugin = nullptr;
    /// Installing: every package the run installs for the plug-in, a package the catalogue left
    /// out (ManagerModel::refusedPackages) too. Removing: the packages that take its files out
    /// (the installed binaries package, or its own packages).
    std::vector<PackageItem*> packages;
};

struct InstallPlan {
    /// Every package of the catalogue, in its order.
    std::vector<PackagePlan> packages;
    /// The plug-ins whose `install` is set, and those whose `uninstall` is set, in catalogue order.
    std::vector<PluginItem*> install;
    std::vector<PluginItem*> uninstall;
    /// Plug-ins to be uninstalled that no package can remove (no installed binaries package and
    /// no package of their own): "Database corrupt".
    std::vector<PluginItem*> unresolved;
    /// For each plug-in of `install` and `uninstall`, what its request rests on.
    std::vector<PluginRequest> requests;
    /// The packages the catalogue left out (ManagerModel::refusedPackages) that a chosen plug-in
    /// wants, each once: the run cannot install them.
    std::vector<PackageItem*> refused;
    /// VST, VST3, AAX: the formats the run applies.
    uint8_t selectedFormats[3] = {0, 0, 0};
    /// The uninstall plan's count of packages to remove (its progress total).
    float progressTotal = 0.0f;
    /// The downloaded ".md5" side files are deleted (a repair that plans anything).
    bool deleteSecurityInfoFiles = false;
    /// Anything was planned, or only the formats changed: ResolveInstallRequests' result.
    bool result = false;

    /// The package's part of the plan; null for a package the catalogue does not hold.
    const PackagePlan* Of(const PackageItem& package) const;
};

/// The plan of the INSTALL / CHANGE and repair actions (and of a silent run): the chosen
/// plug-ins (a selected tile outside a silent run, else a name of the run's plug-in list) with the
/// packages each wants, installed plug-ins no longer selected to be uninstalled, and the formats.
InstallPlan PlanInstallRequests(const ManagerModel& catalogue, const RunOptions& options, bool repair, bool redownload);

/// The plan of uninstalling everything: every installed package with the names of every plug-in
/// (under UninstallMode with a plug-in list: the binaries package and the packages of the listed
/// plug-ins alone, with the listed plug-ins' names).
InstallPlan PlanUninstall(const ManagerModel& catalogue, const RunOptions& options);

/// Whether an uninstallation takes everything: the uninstall-all action, and "/uninstall" without
/// a plug-in list (a run with the window has none; a silent run without names lists every plug-in).
bool UninstallsEverything(const RunOptions& options);

}  // namespace veltrane::inline app
