#pragma once
// RecordTiles: the controls that show the catalogue records, a map from record to its controls
// (a plug-in's tile and status line, a content pack's row, status text and action button). It is
// the model's views (ManagerModel::views), made by the first page that builds a tile or row, and
// the records stay free of controls: a record tells it when its state was stored.
//
// Threads: a control belongs to the thread of the window that shows it. A change asked for on
// that thread (or while no window shows the control, or in a silent run, whose window never
// ticks) reaches the control at once; one asked for on another thread (the worker ending a run)
// is kept, and the window's tick applies it (RefreshStale). Showing or hiding a control drops
// its back buffer, which a paint on the window's thread may be drawing into. The map itself is
// under a lock of its own: the offline loader builds tiles while the worker runs.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "app/catalogue/record_views.h"

namespace veltrane::inline gui {
class YButton;
class YControl;
class YHighlightPanel;
class YStatic;
class YStaticText;
}  // namespace veltrane::inline gui

namespace veltrane::inline app {

class ManagerModel;

/// Gives a plug-in tile the selected look (style colour 3 at `selectedAlpha`) or the plain one
/// (colour 1 at 16), sets its selected flag and calls its change handler (which hands the
/// selection to the record). Any thread that may change the tile.
void SetTileSelection(YHighlightPanel& tile, bool selected, uint8_t selectedAlpha = 55);

/// Whether the calling thread may change the control: it owns the window that shows it, or no
/// window shows it yet.
bool OnControlThread(YControl& control);

class RecordTiles final : public RecordViews {
public:
    explicit RecordTiles(ManagerModel& model) : model_(model) {}

    /// The model's tiles, made and set as its views when it has none.
    static RecordTiles& Of(ManagerModel& model);
    /// The model's tiles, null for no model or none made yet.
    static RecordTiles* Find(const ManagerModel* model);

    // ---- Building (the thread of the page) ----
    /// The plug-in's tile and status line (either may be null); marks the record as having a
    /// tile when `tile` is set.
    void SetPluginTile(PluginItem& plugin, YHighlightPanel* tile);
    void SetPluginStatusText(PluginItem& plugin, YStaticText* statusText);
    void SetAddonRow(AddonItem& pack, YHighlightPanel* rowPanel);
    void SetAddonControls(AddonItem& pack, YStatic* statusText, YButton* actionButton);

    // ---- Finding ----
    YHighlightPanel* TileOf(const PluginItem& plugin);
    YStaticText* StatusTextOf(const PluginItem& plugin);
    /// The record whose tile `tile` is, or null.
    PluginItem* PluginOfTile(const YHighlightPanel& tile);
    YHighlightPanel* RowPanelOf(const AddonItem& pack);
    YStatic* StatusTextOf(const AddonItem& pack);
    YButton* ActionButtonOf(const AddonItem& pack);

    /// The window's tick: every tile and row a change was kept for, in the model's order. The
    /// thread of the window.
    void RefreshStale();
    /// Brings one plug-in's tile up to date with what was kept for it. The thread of the tile's
    /// window.
    void RefreshStaleTile(PluginItem& plugin);

    // ---- RecordViews ----
    void ShowPluginState(PluginItem& plugin, int8_t selection, int8_t status) override;
    void ShowPluginSelectable(PluginItem& plugin) override;
    bool IsPluginTileEnabled(const PluginItem& plugin) override;
    void StoreAddonState(AddonItem& pack) override;
    void RefreshAddon(AddonItem& pack) override;
    void EnableAddonAction(AddonItem& pack, bool enable) override;
    void ForgetPlugin(const PluginItem& plugin) override;
    void ForgetAddon(const AddonItem& pack) override;

private:
    struct PluginTile {
        YHighlightPanel* tile = nullptr;
        YStaticText* statusText = nullptr;
        // What the tile is to show, kept off the tile's thread until RefreshStaleTile.
        std::atomic<bool> stale{false};
        std::atomic<int8_t> pendingSelection{-1};  // 1 selected, 0 not, -1 as it is
        std::atomic<int8_t> pendingStatus{-1};     // 1 installed, 2 processor not supported, 0 blank, -1 as it is
    };
    struct AddonRow {
        YHighlightPanel* rowPanel = nullptr;
        YStatic* statusText = nullptr;
        YButton* actionButton = nullptr;
        std::atomic<bool> stale{false};  // stored off the row's thread since its last refresh
    };

    PluginTile* Find(const PluginItem& plugin);
    PluginTile& Make(PluginItem& plugin);
    AddonRow* Find(const AddonItem& pack);
    AddonRow& Make(AddonItem& pack);
    /// Whether the calling thread changes the plug-in's tile at once.
    bool ChangesTileNow(const PluginTile& shown);
    static void RefreshRow(AddonItem& pack, AddonRow& row);

    ManagerModel& model_;
    std::mutex lock_;
    std::unordered_map<const PluginItem*, std::unique_ptr<PluginTile>> plugins_;
    std::unordered_map<const YHighlightPanel*, PluginItem*> tileRecords_;
    std::unordered_map<const AddonItem*, std::unique_ptr<AddonRow>> addons_;
    /// Some tile or row was marked stale since the tick's last look: a tick without it looks at
    /// none (ten thousand tiles every 100 ms kept an idle window busy).
    std::atomic<bool> anyStale_{false};
};

/// The controls of a record through its model's tiles; null without them.
YHighlightPanel* TileOf(const PluginItem& plugin);
YStaticText* StatusTextOf(const PluginItem& plugin);
YHighlightPanel* RowPanelOf(const AddonItem& pack);
YStatic* StatusTextOf(const AddonItem& pack);
YButton* ActionButtonOf(const AddonItem& pack);

}  // namespace veltrane::inline app
