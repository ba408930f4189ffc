#pragma once
// RecordViews: what shows the catalogue records to the user. The records keep their own state
// (a plug-in's selection, a pack's download and install flags) and tell the views when it
// changed; the views own the controls (the manager's tiles and rows, app/manager/record_tiles.h)
// and decide on which thread a control follows its record. A model without views shows nothing.

#include <cstdint>

namespace veltrane::inline app {

class AddonItem;
class PluginItem;

class RecordViews {
public:
    virtual ~RecordViews() = default;
    /// The plug-in's state was stored or its selection set: its tile takes `selection` (1
    /// selected, 0 not, -1 as it is) and its status line `status` (1 installed, 2 processor not
    /// supported, 0 blank, -1 as it is). Any thread: off the tile's window's thread the tile
    /// follows at that window's next tick.
    virtual void ShowPluginState(PluginItem& plugin, int8_t selection, int8_t status) = 0;
    /// The plug-in's tileSelectable changed: the tile may be selected by a click or not.
    virtual void ShowPluginSelectable(PluginItem& plugin) = 0;
    /// Whether the plug-in has a tile and that tile is enabled (its page lets the user change
    /// the selection).
    virtual bool IsPluginTileEnabled(const PluginItem& plugin) = 0;
    /// The pack's state was stored: its row follows (off the row's window's thread at that
    /// window's next tick).
    virtual void StoreAddonState(AddonItem& pack) = 0;
    /// Brings the pack's row up to date with the record now, storing nothing. The thread of the
    /// row's window.
    virtual void RefreshAddon(AddonItem& pack) = 0;
    /// Enables or disables the pack's action button ("Download & Install"), when it has one.
    virtual void EnableAddonAction(AddonItem& pack, bool enable) = 0;
    /// The record is being destroyed: its controls are no longer its.
    virtual void ForgetPlugin(const PluginItem& plugin) = 0;
    virtual void ForgetAddon(const AddonItem& pack) = 0;
};

}  // namespace veltrane::inline app
