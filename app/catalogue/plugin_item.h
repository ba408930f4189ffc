#pragma once
// PluginItem: the manager's record of one plug-in tile on the "Plugins" page, built from one
// "item" of the definition's plug-in grid and one "item" of "SettingsPlugins.xml".
//
// Threads: built and destroyed on the GUI thread; request resolution and the version actions
// change it under the manager's item-list lock, the worker reads it while it installs. The record
// keeps the user's selection itself; its tile belongs to the page (app/manager's RecordTiles),
// which the record tells through its model's views when the state is stored or the selection
// set, and which brings the tile up to date on the tile's own thread.

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline app {

class ManagerModel;
class PackageItem;
class RecordViews;

class PluginItem {
public:
    /// Reads "Install", "Installed" and "Uninstall" from the settings element, "all" and the
    /// package names (the element's text split at ";") from the definition element. Neither
    /// element is owned.
    PluginItem(ManagerModel* window, YXmlNode* definitionNode, YXmlNode* settingsNode, const YString& categoryName,
               int32_t categoryIndex, const YString& bundles, bool hasCustomGui, const YString& name,
               const YString& flags);
    /// Tells the views the record is gone (a later record may take its address).
    ~PluginItem();
    PluginItem(const PluginItem&) = delete;
    PluginItem& operator=(const PluginItem&) = delete;

    /// "minkernel", "17.00.00" when absent.
    YString GetMinKernelVersion();
    /// Whether the model's KernelVersion (set to "17.00.00" when empty; "17.00.00" without a
    /// model) meets the minimum kernel, compared part by part over the parts both have; the first
    /// unequal part also sets tileSelectable (and tells the views). Equal versions leave it as it
    /// is.
    bool IsKernelVersionSufficient();
    /// Appends the names that select this plug-in's files (`packageNames`, or `name` when there
    /// are none) to the package's names: for the binaries package when the plug-in is
    /// installed; for a package flagged "gbypluginname" or "ubypluginname" outside a version
    /// change.
    void AddToPackageNames(PackageItem& package, bool versionChange);
    /// packageNames, or the plug-in's own name when the definition gives none.
    YArray<YString> SelectionNames() const;
    /// Whether the package belongs to this plug-in's request (`wantsAll`: a chosen plug-in wants
    /// every package; `option`: the sound-design instrument option is on). The binaries package
    /// and, without `wantsAll`, the by-plug-in packages receive the plug-in's selection names.
    bool IsPackageWanted(PackageItem& package, bool wantsAll, bool option);
    /// IsPackageWanted for a run on a cloud host or not (`cloudHost`, the run's CloudMode), with
    /// the names going to `names` (a plan's list for the package) instead of the package's own;
    /// changes nothing else.
    bool WantsPackage(PackageItem& package, bool wantsAll, bool option, bool cloudHost, YArray<YString>& names) const;
    /// Writes "Install", "Installed" and "Uninstall" into the settings element, selects the
    /// record for install or installed and deselects it for uninstall (uninstall wins; with no
    /// flag the selection stays), and hands the selection and the status ("         Installed",
    /// "Processor not supported" or blank) to the views, whose tile follows on its own thread.
    /// Callers that change the flags hold the item-list lock.
    void StoreState();
    /// Sets the selection and hands it to the views (the tile follows on its own thread).
    void Select(bool value);

    ManagerModel* window;
    YXmlNode* definitionNode;
    YXmlNode* settingsNode;
    YString name;
    YArray<YString> packageNames;
    YString flags;
    uint8_t installed = 0;
    uint8_t install = 0;
    uint8_t uninstall = 0;
    uint8_t wantsAllPackages = 0;
    uint8_t isInstrument = 0;
    uint8_t hasCustomGui = 0;
    YString categoryName;
    YString bundles;
    int32_t categoryIndex;
    YBitmap picture;
    /// The user's choice of the plug-in, shown by its tile: the tile's clicks and the page's
    /// select-all, select-none and bundle buttons set it, as do StoreState and Select; request
    /// resolution reads it. Any thread.
    std::atomic<bool> selected{false};
    /// The page built a tile for the plug-in; request resolution and the run's end pass over a
    /// plug-in without one.
    bool hasTile = false;
    /// The packages the run's request for the plug-in rests on (PluginRequest, install_plan.h):
    /// set when a plan is carried out, emptied by the run's end and whenever the package records
    /// are read anew. Not owned; under the item-list lock like the flags.
    std::vector<PackageItem*> runPackages;
    /// Whether the tile may be selected; a tile that may not is refused on a click (the page
    /// then shows the incompatibility message). Tiles start selectable. The tile's own flag
    /// (hoverSensitive) follows it.
    bool tileSelectable = true;
    /// The maker's site followed by the percent-encoded name.
    YString webPage;
    /// The category carries "hidden": its tiles show only through the hidden key of "Select all".
    bool hiddenCategory = false;
    /// Index in the window's plug-in array, counted over all categories.
    int32_t position = 0;

private:
    /// The model's views, null without a model or views.
    RecordViews* Views() const;
};

}  // namespace veltrane::inline app
