#pragma once
// PluginsPage: the "Plugins" page of the manager window - the "Close" button, the "Bundles"
// panel with the selected count, "Select all", "Select none" and the bundle buttons, the filter
// row with one check box per category and the search field, and the scrolling grid of plug-in
// tiles built from the installer definition (one PluginItem and one tile per "item"). It also
// holds the page's handlers; the window's handler members call them.
//
// The page keeps its state in the owner's storage (Links): the window's category headings,
// category filter, search field, count label and selected alpha, so other pages read the same.
// The page object lives as an owned attachment of the page control (Of finds it).
//
// Threads: built and used on the GUI thread, before the worker starts; later the worker changes
// tiles only through PluginItem::StoreState under the item-list lock.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/containers/string_map.h"
#include "core/events/event.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"
#include "gui/control/attachment_table.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline gui {
class YButton;
class YCheckBox;
class YControl;
class YEdit;
class YHighlightPanel;
class YPanel;
class YScrollerContainer;
class YSideLayout;
class YStaticText;
}  // namespace veltrane::inline gui

namespace veltrane::inline app {

class ManagerModel;
class PictureFetcher;
class PluginItem;
struct ServerSite;

class PluginsPage : public YEventReceiver {
public:
    /// The window's members the page works on.
    struct Links {
        std::vector<YControl*>& headings;
        YStringMap<uint8_t>& categoryFilter;
        YEdit*& searchEdit;
        YStaticText*& selectedCountLabel;
        int32_t& selectedTileAlpha;
    };
    /// The tag of the page object on the page control and on every tile (borrowed there).
    static constexpr int32_t kPageTag = YAttachmentTable::MakeTag("PLPG");

    /// `window` is laid out again after visibility changes; the records go into model.plugins.
    PluginsPage(ManagerModel& model, YControl& window, const ServerSite& site, Links links);
    ~PluginsPage() override;
    PluginsPage(const PluginsPage&) = delete;
    PluginsPage& operator=(const PluginsPage&) = delete;

    /// The page object attached to `page`, or null.
    static PluginsPage* Of(YControl* page);
    /// Makes the page object, attaches it (owned) to `page` and builds the page in it. Throws
    /// the definition's "Could not find required attribute ({0})." errors; the page then stays
    /// half built.
    static PluginsPage& Create(YControl& page, ManagerModel& model, YControl& window, const ServerSite& site, Links links,
                               bool silentAllPlugins);

    /// Builds the page's controls in `page` (plugins_page.cpp, plugins_toolbar.cpp).
    void Build(YControl& page);

    // ---- Grid (plugins_page.cpp) ----
    void BuildGrid();
    void BuildCategoryBoxes();

    // ---- Toolbar and filters (plugins_toolbar.cpp) ----
    void BuildSearchControls();
    void BuildBundleRows();
    void ApplyCategoryFilter();
    void ApplySearchFilter();
    /// The count label shows the number of records whose tile is selected (counted anew).
    void UpdateSelectedCount();
    /// A tile's change handler: the count moves by that tile alone.
    void TileSelectionChanged(const PluginItem& plugin, bool selected);
    /// The count label shows selectedTiles.
    void ShowSelectedCount();
    /// Shows or hides the headings of the categories marked "hidden".
    void ShowHiddenCategoryHeadings(bool shown);
    /// Shows or hides the headings of the box's category as the box says.
    void ShowCategoryHeadings(const YCheckBox& box);
    void OnCategoryFilterChanged(YControl* sender);
    void OnSearchTextChanged();
    void OnClearSearch();
    void OnSelectAll();
    void OnSelectNone();

    // ---- Tiles (plugin_tile.cpp) ----
    void OnPluginTileClicked(YControl* sender);
    void OnPluginWebPage(YControl* sender);
    void OnBundleButton(YControl* sender);
    void SelectBundle(const YString& bundle, bool select);
    /// The record a control's position tag names, or null.
    PluginItem* RecordOf(YControl* control);
    /// Laid out with a positive size and visible with all its ancestors.
    static bool IsShown(YControl* control);
    /// The start of the tile's picture, where the tile is built: a picture on disk gives the size
    /// its header reads (returned; its pixels come once the tile is shown, ShowPicture); one to
    /// fetch goes to the page's picture fetcher, and a file that gives no size is decoded there at
    /// once. Nothing is decoded here. 0 x 0 when no size is known yet.
    YPixelSize LoadPicture(PluginItem& plugin);
    /// The tile of the record is shown: its picture's pixels are decoded on the fetcher's thread
    /// (before any fetch still queued) and arrive as the others do.
    void ShowPicture(PluginItem& plugin);
    /// What arrived since the last call, into the records and tiles: decoded pictures (moved into
    /// the record) and the sizes of fetched ones (their tiles make room). Returns how many;
    /// `resized` receives how many of them changed a tile's size (the window is then to be laid
    /// out again: a picture of the size its tile made room for is only painted). The window's
    /// thread.
    int32_t ApplyArrivedPictures(int32_t* resized = nullptr);
    /// At most this many decoded pictures are kept while tiles out of view hold some (tests set
    /// fewer).
    size_t keptPictures = 160;
    /// Forgets the pixels of the pictures decoded longest ago whose tiles are out of view, down
    /// to keptPictures (a picture keeps its size; its tile asks for the pixels again when it is
    /// painted). Returns how many were forgotten. The window's thread.
    int32_t ForgetUnshownPictures();
    /// Waits until every picture asked for has arrived (tests, benchmarks).
    void WaitForPictures();
    /// No picture is fetched any more (the window's shutdown).
    void StopPictures();
    /// The picture fetcher, made with the first picture asked for.
    PictureFetcher& Pictures();

    // Event listeners: each finds its sender in the record.
    void OnCategoryBox(YEventArgs24& args);
    void OnSearchChange(YEventArgs24& args);
    void OnWindowStateLoaded(YEventArgs24& args);
    void OnClearClick(YEventArgs32B& args);
    void OnSelectAllClick(YEventArgs32B& args);
    void OnSelectNoneClick(YEventArgs32B& args);
    void OnBundleClick(YEventArgs32B& args);
    void OnTileTextClick(YEventArgs24& args);
    void OnWwwClick(YEventArgs32B& args);
    void OnCloseClick(YEventArgs32B& args);

    ManagerModel& model;
    YControl& window;
    const ServerSite& site;
    /// Made with the first picture asked for (Pictures).
    std::unique_ptr<PictureFetcher> pictures;
    /// The records holding decoded pictures, oldest first.
    std::deque<PluginItem*> decodedPictures;
    Links links;
    /// A silent run without a plug-in list: every "name" goes to the model's SilentPluginList.
    bool silentAllPlugins = false;
    /// Opens a web page; YFile::ExecuteWWW (http and https only), tests record instead.
    std::function<void(const YString&)> openWebPage;
    /// The "Close" button's action (the window's OnCloseButton).
    std::function<void()> onClose;

    // The controls built here (owned by the control tree).
    YControl* page = nullptr;
    YButton* closeButton = nullptr;
    YPanel* bundlesPanel = nullptr;
    /// The "Bundles" display control; the version rows follow the rows built here.
    YControl* bundlesControl = nullptr;
    YSideLayout* filterRow = nullptr;
    YScrollerContainer* scroller = nullptr;
    std::vector<YCheckBox*> categoryBoxes;
    YButton* clearButton = nullptr;
    YButton* selectAllButton = nullptr;
    YButton* selectNoneButton = nullptr;
    std::vector<YButton*> bundleButtons;
    /// What the count label counts: the selected tiles, and which they are by position.
    int64_t selectedTiles = 0;
    std::vector<uint8_t> countedTiles;
    /// Per heading: the category's name and whether it carries "hidden".
    std::vector<YString> headingNames;
    std::vector<bool> headingHidden;
};

}  // namespace veltrane::inline app
