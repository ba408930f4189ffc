// The "Plugins" page built headless from installer definitions made of the grid vocabulary
// ("category", "item", "bundle" and their attributes), then searched, filtered and selected.
// Whatever the definition says, the build succeeds or throws YException; the selected count
// always shows the number of selected tiles, and no picture file is made outside the data
// folder's "PluginPictures".
//
// Input: byte 0 chooses a silent run (bit 0) and the search text (bits 1-3); the rest is the
// definition (fuzz/definition_bytes.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/plugin_item.h"
#include "app/download/server_access.h"
#include "app/manager/record_tiles.h"
#include "app/run/manager_log.h"
#include "app/manager/plugins_page.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "fuzz/gui/definition_bytes.h"
#include "fuzz/gui/headless_gui.h"
#include "gui/style/plain_style.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/text/edit.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;

// "other" is no word of the grid, so unknown elements turn up between the known ones.
const char* const kNames[] = {"category", "item", "bundle", "other"};
const char* const kAttributes[] = {"name",  "columns",   "hidden",    "namevisual", "postfix", "bundles",
                                   "flags", "minkernel", "customgui", "all",        "id",      "highlight"};
// "../x" and "a/b" would lead out of the picture folder or into a subfolder if a name were used
// unchanged as a file name; the check at the end of each input looks for that.
const char* const kValues[] =
    {"",        "0",    "1",   "3",    "12",       "-5",       "x",       "Free effects", "Instruments", "(new)",
     "(alpha)", "../x", "a/b", "<b>&", "17.00.00", "18.00.00", "Effects", "effects",      "1;12",        "40000"};
const char* const kSearches[] = {"", "e", "E", "x", "1", "/", "ef", "zz"};

// Made once per process, with the process id in its name so that fuzzers running side by side do
// not share it. Only "server" is created here; "data" must come from the page itself.
const sfs::path& Folder() {
    static const sfs::path folder = [] {
        sfs::path made = sfs::temp_directory_path() / ("fuzz_plugins_page." + std::to_string(::getpid()));
        sfs::create_directories(made / "server");
        return made;
    }();
    return folder;
}

void CheckCount(YStaticText* label, ManagerModel& model) {
    int64_t selected = 0;
    // The expected number is counted afresh from the tiles, not taken from the page. A plugin
    // without a tile cannot be selected and is passed over.
    for (PluginItem* plugin : model.plugins)
        if (TileOf(*plugin) && TileOf(*plugin)->selected) ++selected;
    if (label == nullptr) return;
    // The label has to show the bare number: a missing caption or any text around the number
    // aborts.
    const YCaption* shown = AsCaption(label->GetCaption(nullptr, 0, 0));
    if (shown == nullptr || shown->text != YString::FromInt(selected)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    InstallCaptionOnce();
    static YPlainStyle style;
    // Pictures left by the input before would otherwise be blamed on this one.
    sfs::remove_all(Folder() / "data");

    HeadlessGui& gui = SharedHeadlessGui();
    HeadlessGui::Clearing clearing(gui);  // this input's windows go at its end
    GuiContext().defaultStyle = &style;
    {
        // The block ends before the folder is searched, so files written while the window and the
        // model are torn down are checked too.
        ManagerModel model;
        model.state.DataFolder = FromNative((Folder() / "data").string());
        model.state.KernelVersion = "17.00.00";
        model.options.SilentMode = (data[0] & 1) != 0;
        fuzzdefinition::Build(model.definition, data + 1, size - 1, kNames, kAttributes, kValues, 96, 140);
        ServerSite site;
        site.overrideFolder = FromNative((Folder() / "server").string());
        auto* window = new YPlainControl(gui.root.get(), "window");
        auto* pageControl = new YPanel(window, "page", false);
        std::vector<YControl*> headings;
        YStringMap<uint8_t> filter;
        YEdit* search = nullptr;
        YStaticText* count = nullptr;
        int32_t alpha = 55;
        // Stays null when Create throws. The page steps are then skipped, but the partly built
        // window is still deleted and the data folder still checked.
        PluginsPage* page = nullptr;
        try {
            page = &PluginsPage::Create(*pageControl, model, *window, site,
                                        PluginsPage::Links{headings, filter, search, count, alpha}, true);
        } catch (const YException&) {
        }
        if (page != nullptr) {
            // Clicks on tile parts below may ask for a web page; the empty function keeps the
            // fuzzer from opening one.
            page->openWebPage = [](const YString&) {};
            page->ApplyCategoryFilter();
            page->UpdateSelectedCount();
            CheckCount(count, model);
            // Three bits match the eight texts exactly. For example, byte 0 = 13 gives a silent
            // run, and (13 >> 1) & 7 = 6 picks "ef".
            search->SetText(YString(kSearches[(data[0] >> 1) & 7]));
            page->OnSearchTextChanged();
            page->OnSelectAll();
            CheckCount(count, model);
            // Flipping the category boxes between "select all" and "select none" makes the two run
            // under different filters, so tiles selected earlier may be hidden when the selection
            // is cleared.
            for (YCheckBox* box : page->categoryBoxes) box->Toggle();
            page->OnSelectNone();
            CheckCount(count, model);
            for (PluginItem* plugin : model.plugins) {
                // Each child of the tile is clicked in turn, so one tile can be switched several
                // times before the count is compared again.
                for (YControl* part : TileOf(*plugin)->Children()) page->OnPluginTileClicked(part);
                page->SelectBundle(YString::FromInt(plugin->position), true);
            }
            page->OnClearSearch();
            CheckCount(count, model);
        }
        // Deleted while the model, the site and the variables handed over in Links still exist,
        // since the controls may use them until they are gone.
        delete window;
    }
    // Picture files only inside the data folder's picture folder.
    if (sfs::exists(Folder() / "data")) {
        for (const auto& entry : sfs::recursive_directory_iterator(Folder() / "data")) {
            const sfs::path relative = entry.path().lexically_relative(Folder() / "data");
            // Only the folder itself and its direct children pass: "PluginPictures/a.png" has the
            // right parent, while "PluginPictures/sub/a.png" has the parent "PluginPictures/sub"
            // and aborts.
            if (relative != "PluginPictures" && relative.parent_path() != "PluginPictures") std::abort();
        }
    }
    return 0;
}
