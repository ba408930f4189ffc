/*
 * Builds the "Plugins" page from the model's definition tree: a heading and a grid per category, a
 * record and a tile per item, and one check box per category name that is not hidden. Create
 * attaches the page object to the page control, and the window's handlers find it there through
 * Of. The category boxes come from the filter map that BuildGrid fills, so the grid has to be
 * built first. The heading pointers, names and hidden flags grow together and share one index,
 * which the filters rely on. ShowLoadedCatalogue builds the grid and the boxes later when the
 * definition was still empty at the time the page was built.
 */
#include "app/manager/plugins_page.h"

#include <memory>
#include <utility>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/plugin_item.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/manager/picture_fetcher.h"
#include "app/manager/plugin_tile.h"
#include "core/containers/hashed_name.h"
#include "core/base/format.h"
#include "core/base/lock.h"
#include "core/text/text_compare.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/scroller_container.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/container.h"
#include "io/files/file.h"
#include "io/text/variant.h"
#include "xml/dom/xml_child_index.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

void ForgetRefusingPage(PluginsPage* page);

namespace {

constexpr int32_t kPluginsPageFontNormal = 0;
constexpr int32_t kPluginsPageFontLarge1 = 4;
constexpr int32_t kFontLarge3 = 6;
constexpr int32_t kCaptionTypeNormal = 2;

const char* const kCloseHelp =
    "<name>Close</name> button closes the Veltrane. It makes any download and installation stop. Addons downloads "
    "will be automatically resumed when you run the Veltrane later.";

// For optional attributes: an absent one gives an empty text, while GetRequiredAttribute throws
// for a missing one.
YString PluginsPageTextAttribute(YXmlNode& node, const char* name) {
    YString out;
    node.GetAttributeText(out, YHashedName::FromLiteral(name), YString());
    return out;
}

// Element names match in any case, so "Category" is taken as "category".
bool IsPluginsPageNodeNamed(YXmlNode& node, const char* name) {
    return CompareTextNoCase(node.Name(), YString(name)) == 0;
}

}  // namespace

// Stores references and links only; the controls are made by Build, and the control pointers stay
// null until then. The web page opener is a replaceable function with this default.
PluginsPage::PluginsPage(ManagerModel& model, YControl& window, const ServerSite& site, Links links)
    : model(model), window(window), site(site), links(links), openWebPage([](const YString& address) {
          YFile::ExecuteWWW(address);
      }) {}

// The destructor's body runs before any member is destroyed, so ForgetRefusingPage is given a page
// that is still whole.
PluginsPage::~PluginsPage() { ForgetRefusingPage(this); }

// A null control gives null, so callers can pass a page that does not exist yet. The pointer is
// borrowed: the attachment table owns the object.
PluginsPage* PluginsPage::Of(YControl* page) {
    return page ? page->Attachments().FindObject<PluginsPage>(kPageTag) : nullptr;
}

PluginsPage& PluginsPage::Create(YControl& page, ManagerModel& model, YControl& window, const ServerSite& site,
                                 Links links, bool silentAllPlugins) {
    // The reference stays valid after the move below, because moving the unique_ptr hands over the
    // pointer and leaves the object where it is.
    auto owned = std::make_unique<PluginsPage>(model, window, site, links);
    PluginsPage& made = *owned;
    // Set before Build, because BuildGrid reads it while it makes the records.
    made.silentAllPlugins = silentAllPlugins;
    // Attached before it is built: the page can be found through Of while its controls are made,
    // and it stays owned by the control when Build throws.
    page.Attachments().InsertObject(kPageTag, std::move(owned));
    made.Build(page);
    return made;
}

void PluginsPage::Build(YControl& pageControl) {
    // Stored first: the build steps in both source files use this member as the parent of their
    // controls.
    page = &pageControl;

    closeButton = new YButton(&window, YString(), YCaptionRef(YString("Close"), 25));
    closeButton->SetFont(kPluginsPageFontNormal);
    closeButton->minClientSizeY = 18;
    closeButton->layoutBorderX = closeButton->layoutBorderY = 8;
    closeButton->SetHelp(YString(kCloseHelp));
    closeButton->clickEvent.Connect(this, &PluginsPage::OnCloseClick);
    // The search text and the category boxes the window's state brings back at its first show,
    // after the start applied its filters, filter the tiles as typing and clicks do: once, when
    // the whole state is in.
    window.StateLoadedEvent.Connect(this, &PluginsPage::OnWindowStateLoaded);
    // The button belongs to the window, not to the page, and takes the window's bottom edge.
    AppendLayout<YSideLayout>(window, YSideLayout::kBottom).AddControl(*closeButton);

    bundlesPanel = new YPanel(page, YString("PluginBundlesPanel"), true);
    bundlesPanel->SetCaption(YString("Bundles"), kCaptionTypeNormal);
    bundlesPanel->SetCollapsed(false);
    AppendLayout<YSideLayout>(*page, YSideLayout::kRight).AddControl(*bundlesPanel);

    bundlesControl = new YPlainControl(bundlesPanel, YString("Bundles"));
    bundlesControl->SetContentType(YControl::kDisplay);
    bundlesControl->layoutPlacement = 0;
    AppendLayout<YSideLayout>(*bundlesPanel, YSideLayout::kTop).AddControl(*bundlesControl);

    auto* filterLabel = new YStaticText(page, YString(), YCaptionRef(YString("Filter plugins: "), 24));
    filterLabel->SetFont(kPluginsPageFontLarge1);
    filterLabel->layoutBorderX = filterLabel->layoutBorderY = 8;
    // The row is kept because the category boxes and the search controls are added to it later.
    // The label takes index 0, which BuildCategoryBoxes counts on when it places the boxes.
    filterRow = &AppendLayout<YSideLayout>(*page, YSideLayout::kTop);
    filterRow->AddControl(*filterLabel);

    scroller = new YScrollerContainer(page, YString("AddOns"), YScrollerContainer::kVertical, YControl::kDisplay);
    scroller->flags |= YScrollerContainer::kWheelWithoutModifier;
    scroller->minClientSizeY = 400;
    // The grid can be tens of thousands of pixels tall: its tiles paint over the scroller's own
    // pixels, so nothing keeps a buffer of the whole grid.
    scroller->Content()->SetContentType(YControl::kEmpty);
    page->SetClientControl(scroller);

    // BuildGrid needs the scroller made above and fills the category filter; BuildCategoryBoxes
    // makes its boxes from that filter, so these two cannot change places.
    BuildGrid();
    BuildCategoryBoxes();
    BuildSearchControls();
    BuildBundleRows();
}

void PluginsPage::BuildGrid() {
    YXmlNode& root = model.definition;
    // No definition yet: nothing is added, so the lists stay empty and ShowLoadedCatalogue can
    // still build the grid later.
    if (root.FirstChild() == nullptr && root.Attributes().Count() == 0) return;
    YControl& container = *scroller->Content();
    // The position runs on across the categories and the category index counts hidden ones too.
    // With three items in the first category and two in the second, the second category's first
    // item gets position 3 and category index 1. TileSelectionChanged uses the position as an
    // index into model.plugins, and the search filter uses the category index as an index into the
    // headings.
    int32_t position = 0;
    int32_t categoryIndex = 0;
    // Each plug-in's settings record, found without a walk over all of them per plug-in.
    YXmlChildIndex settingsItems(model.pluginSettings, YString("item"), YString("name"));
    for (YXmlNode* category = root.FirstChild(); category; category = category->NextSibling()) {
        // The "bundle" elements are children of the same root; they are passed over here and read
        // by BuildBundleRows.
        if (!IsPluginsPageNodeNamed(*category, "category")) continue;
        const bool hidden = category->HasAttribute(YHashedName::FromLiteral("hidden"));
        const YString name = category->GetRequiredAttribute(YHashedName::FromLiteral("name")).ToString();

        auto* heading = new YStaticText(&container, YString(), YCaptionRef(name, 24));
        heading->SetFont(kFontLarge3);
        AppendLayout<YSideLayout>(container, YSideLayout::kTop).AddControl(*heading);
        // The three lists must each get one entry per category, hidden ones included, or a heading
        // would be shown or hidden by another category's name.
        links.headings.push_back(heading);
        headingNames.push_back(name);
        headingHidden.push_back(hidden);

        int32_t columns = category->GetRequiredAttribute(YHashedName::FromLiteral("columns")).ToInt();
        if (columns < 1) {
            // A grid needs a column: a count that is no positive number gives one.
            WriteToLog(YFormat("Plugin category {0}: \"columns\" is not a positive number; one column is used.")
                           .AddText(name)
                           .text);
            columns = 1;
        }
        auto& grid = AppendLayout<YGridLayout>(container, columns);
        // Tiles of one width: a category with fewer plug-ins than columns keeps the columns it
        // asks for, and the grids of the categories line up.
        grid.evenColumns = true;
        // A name used by two categories gets one entry, and a state already in the map is kept.
        // Hidden categories get no entry and therefore no check box. The 1 means shown.
        if (!hidden && !links.categoryFilter.Contains(name)) links.categoryFilter.Insert(name, 1);

        for (YXmlNode* item = category->FirstChild(); item; item = item->NextSibling()) {
            if (!IsPluginsPageNodeNamed(*item, "item")) continue;
            const YString pluginName = item->GetRequiredAttribute(YHashedName::FromLiteral("name")).ToString();
            // Presence decides, not content: an empty "namevisual" is used as it is. The tile gets
            // this text, while the record and the silent list take "name".
            const YString visualName = item->HasAttribute(YHashedName::FromLiteral("namevisual"))
                                           ? PluginsPageTextAttribute(*item, "namevisual")
                                           : pluginName;
            const YString postfix = PluginsPageTextAttribute(*item, "postfix");
            const YString bundles = PluginsPageTextAttribute(*item, "bundles");
            const YString flags = PluginsPageTextAttribute(*item, "flags");
            const bool customGui = item->HasAttribute(YHashedName::FromLiteral("customgui"));

            YVariant nameValue;
            nameValue.SetText(pluginName);
            YXmlNode* settingsNode = settingsItems.GetOrAdd(nameValue);

            auto* plugin = new PluginItem(&model, item, settingsNode, name, categoryIndex, bundles, customGui, pluginName,
                                          flags);
            model.plugins.Append_String(plugin);
            // Both fields are set before the tile is built, since BuildPluginTile is given the
            // record.
            plugin->position = position;
            plugin->hiddenCategory = hidden;
            // Items of hidden categories are listed here as well.
            if (model.options.SilentMode && silentAllPlugins) model.options.SilentPluginList.Append_String(pluginName);

            BuildPluginTile(*this, *plugin, container, grid, visualName, postfix, name);
            ++position;
        }
        ++categoryIndex;
    }
}

void PluginsPage::BuildCategoryBoxes() {
    links.categoryFilter.ForEach([&](const YString& name, uint8_t& shown) {
        // The box is linked to the byte inside the filter map, the same byte ApplyCategoryFilter
        // looks up by name, so the handlers have no state to copy.
        auto* box = new YCheckBox(page, name, YCaptionRef(name, 24), YCell::Linked(&shown));
        box->SetFont(kPluginsPageFontLarge1);
        box->layoutRatioX = 0;
        // Finds the first heading of this name that is not hidden. With the headings A (hidden), B
        // and A, the box for A gets 2. When none matches, the index stays 0.
        int32_t headingIndex = 0;
        for (size_t i = 0; i < headingNames.size(); ++i) {
            if (!headingHidden[i] && CompareTextNoCase(headingNames[i], name) == 0) {
                headingIndex = static_cast<int32_t>(i);
                break;
            }
        }
        box->Attachments().InsertValue(kRecordTag, headingIndex);
        filterRow->AddControl(*box);
        // Right after the row's label and the boxes before it, also when the row's search
        // controls came first (a definition loaded later).
        filterRow->MoveToIndex(*box, static_cast<int32_t>(categoryBoxes.size()) + 1);
        box->OnChange.Connect(this, &PluginsPage::OnCategoryBox);
        categoryBoxes.push_back(box);
    });
}

void PluginsPage::OnCloseClick(YEventArgs32B&) {
    // Empty until BuildPluginsPage sets it after Create has returned; a click before that does
    // nothing.
    if (onClose) onClose();
}

// ---- The window's members: the page is found through the page control ----

void ManagerWindow::BuildPluginsPage(YPanel* pageControl) {
    // The links are references to the window's own members, so the search field and the count
    // label the page makes are stored in the window.
    PluginsPage& page = PluginsPage::Create(*pageControl, model, *this, site,
                                            PluginsPage::Links{categoryHeadings, categoryFilter, searchEdit,
                                                               selectedCountLabel, selectedTileAlpha},
                                            model.options.SilentAllPlugins);
    page.onClose = [this] { OnCloseButton(); };
    // The version rows follow the rows of the "Bundles" panel built here.
    BuildVersionPanel(page.bundlesControl);
}

// Each half is built only while its list is still empty, so a call that finds both already there
// returns without touching filters or layout.
void ManagerWindow::ShowLoadedCatalogue() {
    PluginsPage* page = PluginsPage::Of(pluginsPage);
    bool pluginsBuilt = false;
    bool packsBuilt = false;
    {
        // Held while records are added to the two lists; the check boxes, start state and layout
        // follow after it is released.
        ScopedLock hold(model.itemListLock);
        // The headings are tested too: a definition whose categories hold no items leaves the
        // record list empty, and its headings would otherwise be built a second time.
        if (page != nullptr && model.plugins.Count() == 0 && categoryHeadings.empty()) {
            page->BuildGrid();
            pluginsBuilt = true;
        }
        if (contentScroller != nullptr && contentTopRow != nullptr && model.addons.Count() == 0) {
            BuildContentPackTiles();
            packsBuilt = model.addons.Count() > 0;
        }
    }
    if (!pluginsBuilt && !packsBuilt) return;
    if (pluginsBuilt) {
        page->BuildCategoryBoxes();
        for (PluginItem* plugin : model.plugins)
            if (plugin->hasTile) plugin->IsKernelVersionSufficient();
    }
    // Done once after both builds, so that new plug-in tiles and new content packs share one
    // layout pass.
    ApplyStartState();
    LayoutWindow();
    Invalidate();
    WriteToLog(YFormat("The loaded catalogue is shown: {0} plug-ins, {1} content packs.")
                   .AddInt(model.plugins.Count())
                   .AddInt(model.addons.Count())
                   .text);
}

namespace {

/// Calls the page object's handler when the page has been built.
template <class... Parameters, class... Arguments>
void OnPage(YPanel* pageControl, void (PluginsPage::*handler)(Parameters...), Arguments&&... arguments) {
    // Does nothing while the page has not been built. The handler's parameters and the arguments
    // are deduced as separate packs: SelectBundle passes a bool variable, deduced as bool&, to a
    // parameter of type bool, which a single shared pack would reject.
    if (PluginsPage* page = PluginsPage::Of(pageControl)) (page->*handler)(std::forward<Arguments>(arguments)...);
}

}  // namespace

// Counts all tiles anew; the page's own TileSelectionChanged moves the count by one tile instead.
void ManagerWindow::OnPluginTileChanged() { UpdateSelectedCount(); }
void ManagerWindow::OnPluginTileRefused(const YString& text) { model.ShowIncompatiblePluginMessage(text); }
void ManagerWindow::OnPluginTileClicked(YControl* sender) {
    OnPage(pluginsPage, &PluginsPage::OnPluginTileClicked, sender);
}
void ManagerWindow::OnPluginWebPage(YControl* sender) { OnPage(pluginsPage, &PluginsPage::OnPluginWebPage, sender); }
void ManagerWindow::OnBundleButton(YControl* sender) { OnPage(pluginsPage, &PluginsPage::OnBundleButton, sender); }
void ManagerWindow::SelectBundle(const YString& bundle, bool select) {
    OnPage(pluginsPage, &PluginsPage::SelectBundle, bundle, select);
}
void ManagerWindow::ApplyCategoryFilter() { OnPage(pluginsPage, &PluginsPage::ApplyCategoryFilter); }
void ManagerWindow::ApplySearchFilter() { OnPage(pluginsPage, &PluginsPage::ApplySearchFilter); }
void ManagerWindow::UpdateSelectedCount() { OnPage(pluginsPage, &PluginsPage::UpdateSelectedCount); }
void ManagerWindow::OnCategoryFilterChanged(YControl* sender) {
    OnPage(pluginsPage, &PluginsPage::OnCategoryFilterChanged, sender);
}
void ManagerWindow::OnSearchTextChanged() { OnPage(pluginsPage, &PluginsPage::OnSearchTextChanged); }
void ManagerWindow::OnClearSearch() { OnPage(pluginsPage, &PluginsPage::OnClearSearch); }
void ManagerWindow::OnSelectAll() { OnPage(pluginsPage, &PluginsPage::OnSelectAll); }
void ManagerWindow::OnSelectNone() { OnPage(pluginsPage, &PluginsPage::OnSelectNone); }

}  // namespace veltrane::inline app
