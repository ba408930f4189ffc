#include "app/manager/record_tiles.h"

#include <thread>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/plugin_item.h"
#include "core/base/exception.h"
#include "gui/caption/caption.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/window/native_window_record.h"

namespace veltrane::inline app {

namespace {

/// A plug-in tile's status text: 1 installed, 2 processor not supported, else blank.
YCaptionRef TileStatus(int8_t status) {
    const bool unsupported = status == 2;
    YCaptionRef text(YString(status == 1   ? "         Installed"
                             : unsupported ? "Processor not supported"
                                           : "        "),
                     25);
    if (auto* caption = dynamic_cast<YCaption*>(&text.Detach())) {
        caption->colorIndex = unsupported ? 2 : 4;  // red, else the installed colour
        caption->alignment = 0;                     // centred both ways
    }
    return text;
}

// A status or button caption: centred, in the style colour of `colourIndex` when it is not -1.
YCaptionRef RowCaption(const YString& text, int32_t colourIndex) {
    YCaptionRef caption(text, 24);
    if (auto* content = dynamic_cast<YCaption*>(&caption.Detach())) {
        content->alignment = 0;
        if (colourIndex >= 0) content->colorIndex = colourIndex;
    }
    return caption;
}

}  // namespace

void SetTileSelection(YHighlightPanel& tile, bool selected, uint8_t selectedAlpha) {
    tile.fillColourIndex = selected ? 3 : 1;
    tile.fillAlpha = selected ? selectedAlpha : 16;
    tile.selected = selected;
    if (tile.SelectHandler != nullptr) tile.SelectHandler(tile, nullptr);
    tile.Invalidate();
}

bool OnControlThread(YControl& control) {
    YControl* top = control.TopWindow();
    const NativeWindowRecord* native = top != nullptr ? top->Native() : nullptr;
    return native == nullptr || native->owner == std::this_thread::get_id();
}

RecordTiles& RecordTiles::Of(ManagerModel& model) {
    if (RecordTiles* tiles = Find(&model)) return *tiles;
    auto made = std::make_unique<RecordTiles>(model);
    RecordTiles& tiles = *made;
    model.views = std::move(made);
    return tiles;
}

RecordTiles* RecordTiles::Find(const ManagerModel* model) {
    return model != nullptr ? dynamic_cast<RecordTiles*>(model->views.get()) : nullptr;
}

RecordTiles::PluginTile* RecordTiles::Find(const PluginItem& plugin) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = plugins_.find(&plugin);
    return found != plugins_.end() ? found->second.get() : nullptr;
}

RecordTiles::PluginTile& RecordTiles::Make(PluginItem& plugin) {
    std::lock_guard<std::mutex> hold(lock_);
    std::unique_ptr<PluginTile>& entry = plugins_[&plugin];
    if (!entry) entry = std::make_unique<PluginTile>();
    return *entry;
}

RecordTiles::AddonRow* RecordTiles::Find(const AddonItem& pack) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = addons_.find(&pack);
    return found != addons_.end() ? found->second.get() : nullptr;
}

RecordTiles::AddonRow& RecordTiles::Make(AddonItem& pack) {
    std::lock_guard<std::mutex> hold(lock_);
    std::unique_ptr<AddonRow>& entry = addons_[&pack];
    if (!entry) entry = std::make_unique<AddonRow>();
    return *entry;
}

void RecordTiles::SetPluginTile(PluginItem& plugin, YHighlightPanel* tile) {
    PluginTile& shown = Make(plugin);
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (shown.tile != nullptr) tileRecords_.erase(shown.tile);
        if (tile != nullptr) tileRecords_[tile] = &plugin;
    }
    shown.tile = tile;
    plugin.hasTile = tile != nullptr;
}

void RecordTiles::SetPluginStatusText(PluginItem& plugin, YStaticText* statusText) {
    Make(plugin).statusText = statusText;
}

void RecordTiles::SetAddonRow(AddonItem& pack, YHighlightPanel* rowPanel) { Make(pack).rowPanel = rowPanel; }

void RecordTiles::SetAddonControls(AddonItem& pack, YStatic* statusText, YButton* actionButton) {
    AddonRow& row = Make(pack);
    row.statusText = statusText;
    row.actionButton = actionButton;
}

YHighlightPanel* RecordTiles::TileOf(const PluginItem& plugin) {
    PluginTile* shown = Find(plugin);
    return shown != nullptr ? shown->tile : nullptr;
}

YStaticText* RecordTiles::StatusTextOf(const PluginItem& plugin) {
    PluginTile* shown = Find(plugin);
    return shown != nullptr ? shown->statusText : nullptr;
}

PluginItem* RecordTiles::PluginOfTile(const YHighlightPanel& tile) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = tileRecords_.find(&tile);
    return found != tileRecords_.end() ? found->second : nullptr;
}

YHighlightPanel* RecordTiles::RowPanelOf(const AddonItem& pack) {
    AddonRow* row = Find(pack);
    return row != nullptr ? row->rowPanel : nullptr;
}

YStatic* RecordTiles::StatusTextOf(const AddonItem& pack) {
    AddonRow* row = Find(pack);
    return row != nullptr ? row->statusText : nullptr;
}

YButton* RecordTiles::ActionButtonOf(const AddonItem& pack) {
    AddonRow* row = Find(pack);
    return row != nullptr ? row->actionButton : nullptr;
}

bool RecordTiles::ChangesTileNow(const PluginTile& shown) {
    YControl* control = shown.tile != nullptr ? static_cast<YControl*>(shown.tile) : shown.statusText;
    return control == nullptr || model_.options.SilentMode || OnControlThread(*control);
}

void RecordTiles::ShowPluginState(PluginItem& plugin, int8_t selection, int8_t status) {
    PluginTile* shown = Find(plugin);
    if (shown == nullptr) return;
    if (!ChangesTileNow(*shown)) {
        // The tile's look and its change handler (the page's selected count) belong to the
        // window's thread, which may be painting them at this moment: the window's tick does it.
        if (selection >= 0) shown->pendingSelection.store(selection);
        if (status >= 0) shown->pendingStatus.store(status);
        shown->stale.store(true);
        anyStale_.store(true);
        return;
    }
    RefreshStaleTile(plugin);  // what the worker asked for before comes first
    if (shown->tile && selection >= 0) SetTileSelection(*shown->tile, selection == 1);
    if (shown->statusText && status >= 0) shown->statusText->SetCaption(TileStatus(status));
}

void RecordTiles::RefreshStaleTile(PluginItem& plugin) {
    PluginTile* shown = Find(plugin);
    if (shown == nullptr || !shown->stale.exchange(false)) return;
    const int8_t selection = shown->pendingSelection.exchange(-1);
    const int8_t status = shown->pendingStatus.exchange(-1);
    if (shown->tile && selection >= 0) SetTileSelection(*shown->tile, selection == 1);
    if (shown->statusText && status >= 0) shown->statusText->SetCaption(TileStatus(status));
}

void RecordTiles::ShowPluginSelectable(PluginItem& plugin) {
    if (YHighlightPanel* tile = TileOf(plugin)) tile->hoverSensitive = plugin.tileSelectable;
}

bool RecordTiles::IsPluginTileEnabled(const PluginItem& plugin) {
    YHighlightPanel* tile = TileOf(plugin);
    return tile != nullptr && tile->IsEffectivelyEnabled();
}

void RecordTiles::StoreAddonState(AddonItem& pack) {
    AddonRow* row = Find(pack);
    if (row == nullptr) return;
    YControl* control = row->statusText != nullptr ? static_cast<YControl*>(row->statusText) : row->actionButton;
    if (control == nullptr) return;
    if (OnControlThread(*control)) {
        row->stale.exchange(false);
        RefreshRow(pack, *row);
    } else {
        row->stale.store(true);
        anyStale_.store(true);
    }
}

void RecordTiles::RefreshAddon(AddonItem& pack) {
    AddonRow* row = Find(pack);
    if (row == nullptr) return;
    row->stale.store(false);
    RefreshRow(pack, *row);
}

void RecordTiles::EnableAddonAction(AddonItem& pack, bool enable) {
    if (YButton* button = ActionButtonOf(pack)) button->SetEnabled(enable);
}

void RecordTiles::ForgetPlugin(const PluginItem& plugin) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = plugins_.find(&plugin);
    if (found == plugins_.end()) return;
    if (found->second->tile != nullptr) tileRecords_.erase(found->second->tile);
    plugins_.erase(found);
}

void RecordTiles::ForgetAddon(const AddonItem& pack) {
    std::lock_guard<std::mutex> hold(lock_);
    addons_.erase(&pack);
}

void RecordTiles::RefreshStale() {
    // A mark made after this look sets the flag again, for the next tick.
    if (!anyStale_.exchange(false)) return;
    for (PluginItem* plugin : model_.plugins) RefreshStaleTile(*plugin);
    for (AddonItem* pack : model_.addons) {
        AddonRow* row = Find(*pack);
        if (row != nullptr && row->stale.exchange(false)) RefreshRow(*pack, *row);
    }
}

void RecordTiles::RefreshRow(AddonItem& pack, AddonRow& shown) {
    YStatic* statusText = shown.statusText;
    YButton* actionButton = shown.actionButton;
    if (statusText == nullptr && actionButton == nullptr) return;
    const AddonItem::RowState row = pack.GetRowState();
    // The window is laid out once, in the row's new state: laid out between the steps below (the
    // status shown beside the button at their old shares) it was measured wider than either state
    // needs, and a window never gives back the width it grew to.
    YControl* window = (statusText != nullptr ? static_cast<YControl*>(statusText) : actionButton)->TopWindow();
    const bool layout = window != nullptr && window->LayoutEnabled();
    if (layout) window->SetLayoutEnabled(false);
    struct Resume {
        YControl* window;
        bool layout;
        ~Resume() {
            if (!layout) return;
            window->SetLayoutEnabled(true);
            ExceptionGuard("Lay out the content-pack row", [this] { window->RequestRelayout(); });
        }
    } resume{window, layout};
    if (statusText) {
        statusText->SetVisible(row.statusShown);
        statusText->SetCaption(RowCaption(row.status, row.colourIndex));
    }
    if (actionButton) {
        actionButton->SetVisible(row.buttonShown);
        if (!row.buttonCaption.IsEmpty()) actionButton->SetCaption(RowCaption(row.buttonCaption, -1));
    }
    if (statusText && actionButton) {
        // Both shown, the status keeps its text's width and the button takes the rest of what it
        // alone takes (80), so the row's other controls (the web-page button) keep their width
        // whatever the state; shares of the row made the row ask for the status at 80/30 of its
        // width ("Installation failed" widened every tile, and the window with them). Shown, not
        // laid out yet: a status that has just appeared counts at once, and no later refresh is
        // needed.
        const bool bothShown = statusText->IsVisible() && actionButton->IsVisible();
        if (bothShown) {
            actionButton->layoutRatioX = 80;
            statusText->layoutRatioX = 0;
        } else {
            actionButton->layoutRatioX = 80;
            statusText->layoutRatioX = 80;
            actionButton->SetCaption(RowCaption(YString("Download & Install"), -1));
        }
    }
}

YHighlightPanel* TileOf(const PluginItem& plugin) {
    RecordTiles* tiles = RecordTiles::Find(plugin.window);
    return tiles != nullptr ? tiles->TileOf(plugin) : nullptr;
}

YStaticText* StatusTextOf(const PluginItem& plugin) {
    RecordTiles* tiles = RecordTiles::Find(plugin.window);
    return tiles != nullptr ? tiles->StatusTextOf(plugin) : nullptr;
}

YHighlightPanel* RowPanelOf(const AddonItem& pack) {
    RecordTiles* tiles = RecordTiles::Find(pack.window);
    return tiles != nullptr ? tiles->RowPanelOf(pack) : nullptr;
}

YStatic* StatusTextOf(const AddonItem& pack) {
    RecordTiles* tiles = RecordTiles::Find(pack.window);
    return tiles != nullptr ? tiles->StatusTextOf(pack) : nullptr;
}

YButton* ActionButtonOf(const AddonItem& pack) {
    RecordTiles* tiles = RecordTiles::Find(pack.window);
    return tiles != nullptr ? tiles->ActionButtonOf(pack) : nullptr;
}

}  // namespace veltrane::inline app
