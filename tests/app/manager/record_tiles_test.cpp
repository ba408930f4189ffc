// The map from records to their controls: a record that is gone takes its entry with it, so a
// record built later at the same address (the content-pack records are rebuilt with the page)
// is shown by no control of the old one.

#include <gtest/gtest.h>

#include <new>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/plugin_item.h"
#include "app/manager/record_tiles.h"

using namespace veltrane;

namespace {

// Stand-ins for the controls: the map only keeps and compares them.
template <typename Control>
Control* Fake(uintptr_t value) {
    return reinterpret_cast<Control*>(value);
}

TEST(RecordTilesTest, ARecordGoneTakesItsControlsWithIt) {
    ManagerModel model;
    RecordTiles& tiles = RecordTiles::Of(model);
    EXPECT_EQ(&RecordTiles::Of(model), &tiles);  // one map per model
    EXPECT_EQ(RecordTiles::Find(&model), &tiles);

    alignas(AddonItem) unsigned char packSpace[sizeof(AddonItem)];
    auto* pack = new (packSpace) AddonItem(&model, nullptr, nullptr);
    tiles.SetAddonRow(*pack, Fake<YHighlightPanel>(0x1000));
    tiles.SetAddonControls(*pack, nullptr, Fake<YButton>(0x2000));
    EXPECT_EQ(RowPanelOf(*pack), Fake<YHighlightPanel>(0x1000));
    EXPECT_EQ(ActionButtonOf(*pack), Fake<YButton>(0x2000));
    pack->~AddonItem();
    pack = new (packSpace) AddonItem(&model, nullptr, nullptr);  // the same address
    EXPECT_EQ(RowPanelOf(*pack), nullptr);
    EXPECT_EQ(ActionButtonOf(*pack), nullptr);
    pack->~AddonItem();

    alignas(PluginItem) unsigned char pluginSpace[sizeof(PluginItem)];
    auto make = [&] {
        return new (pluginSpace)
            PluginItem(&model, nullptr, nullptr, YString("Effects"), 0, YString(), false, YString("Echo"), YString());
    };
    PluginItem* plugin = make();
    auto* tile = Fake<YHighlightPanel>(0x3000);
    tiles.SetPluginTile(*plugin, tile);
    EXPECT_TRUE(plugin->hasTile);
    EXPECT_EQ(TileOf(*plugin), tile);
    EXPECT_EQ(tiles.PluginOfTile(*tile), plugin);
    plugin->~PluginItem();
    EXPECT_EQ(tiles.PluginOfTile(*tile), nullptr);
    plugin = make();
    EXPECT_FALSE(plugin->hasTile);
    EXPECT_EQ(TileOf(*plugin), nullptr);
    plugin->~PluginItem();

    // A record of no model, or of a model no page showed, has no controls.
    ManagerModel bare;
    PluginItem alone(&bare, nullptr, nullptr, YString("Effects"), 0, YString(), false, YString("Echo"), YString());
    EXPECT_EQ(TileOf(alone), nullptr);
    EXPECT_EQ(RecordTiles::Find(&bare), nullptr);
    alone.Select(true);  // kept in the record, nothing to show it
    EXPECT_TRUE(alone.selected.load());
}

}  // namespace
