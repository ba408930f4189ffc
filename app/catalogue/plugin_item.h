#pragma once
// PluginItem: the manager's record of one plug-in tile on the "Plugins" page, built from one
// "item" of the definition's plug-in grid and one "item" of "SettingsPlugins.xml".
//
// Threads: built and destroyed on the GUI thread; request resolution and the version actions
// change it under the manager's item-list lock, the worker reads it while it installs. The tile
// belongs to the thread of the window that shows it: StoreState and SelectTile there change it at
// once; on any other thread (the worker ending a run) they only mark it, and the window's thread
// brings it up to date with RefreshStaleTile (its timer does). A silent run, whose window is never
// shown and never ticks, changes the tiles at once.

#include <atomic>
#include <cstdint>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline gui {
class YHighlightPanel;
class YStaticText;
}  // namespace veltrane::inline gui

namespace veltrane::inline app {

class ManagerModel;
class PackageItem;

/// Gives a plug-in tile the selected look (style colour 3 at `selectedAlpha`) or the plain one
/// (colour 1 at 16), sets its selected flag and calls its change handler. Any thread that may
/// change the tile (the caption and repaint are thread-safe).
void SetTileSelection(YHighlightPanel& tile, bool selected, uint8_t selectedAlpha = 55);

class PluginItem {
public:
    /// Reads "Install", "Installed" and "Uninstall" from the settings element, "all" and the
    /// package names (the element's text split at ";") from the definition element. Neither
    /// element is owned.
    PluginItem(ManagerModel* window, YXmlNode* definitionNode, YXmlNode* settingsNode, const YString& categoryName,
               int32_t categoryIndex, const YString& bundles, bool hasCustomGui, const YString& name,
               const YString& flags);
    PluginItem(const PluginItem&) = delete;
    PluginItem& operator=(const PluginItem&) = delete;

    /// "minkernel", "17.00.00" when absent.
    YString GetMinKernelVersion();
    /// Whether KernelVersion (set to "17.00.00" when empty) meets the minimum kernel, compared
    /// part by part over the parts both have; the first unequal part also makes the tile
    /// selectable or not. Equal versions leave the tile as it is.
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
    /// Writes "Install", "Installed" and "Uninstall" into the settings element, the status text
    /// ("         Installed" or eight blanks, style colour 4, centred) into the status control,
    /// and selects the tile for install or installed, deselects it for uninstall (uninstall
    /// wins); with no flag the tile keeps its selection. Off the tile's window's thread the tile
    /// is only marked (see Threads). Callers that change the flags hold the item-list lock.
    void StoreState();
    /// SetTileSelection on the tile with the default alpha; off the tile's window's thread the
    /// selection waits for RefreshStaleTile.
    void SelectTile(bool selected);
    /// Brings a tile that StoreState or SelectTile marked up to date: the last selection asked
    /// for and the status text of the last StoreState. The thread of the tile's window.
    void RefreshStaleTile();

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
    YHighlightPanel* tile = nullptr;    // the page's tile, not owned
    YStaticText* statusText = nullptr;  // the tile's status line, not owned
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
    /// Whether the calling thread changes the tile at once (see Threads).
    bool ChangesTileNow();

    // What the tile is to show, kept off the tile's thread until RefreshStaleTile.
    std::atomic<bool> tileStale_{false};
    std::atomic<int8_t> pendingSelection_{-1};  // 1 selected, 0 not, -1 as it is
    std::atomic<int8_t> pendingStatus_{-1};     // 1 installed, 2 processor not supported, 0 blank, -1 as it is
};

}  // namespace veltrane::inline app
