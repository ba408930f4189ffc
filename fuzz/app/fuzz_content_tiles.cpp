// The content-pack tiles built headless from content-pack catalogues made of random "item" and
// "update" elements and their attributes, pictures read from an override folder that holds a few
// picture files. Whatever the catalogue says, building succeeds or throws YException, every web
// address stays on the site, and no file is made in the data folder outside "AddonPictures".
//
// Input: byte 0 chooses a silent run (bit 0); the rest is the catalogue (fuzz/definition_bytes.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/download/server_access.h"
#include "app/manager/content_tile.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "fuzz/gui/definition_bytes.h"
#include "fuzz/gui/headless_gui.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/style/plain_style.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;

const char* const kNames[] = {"item", "update", "other"};
const char* const kAttributes[] = {"name", "type", "essential",  "image", "size",    "price",
                                   "www",  "beta", "minversion", "url",   "version", "md5"};
const char* const kValues[] = {"",
                               "0",
                               "1",
                               "x",
                               "../x",
                               "a/b.yproduct",
                               "<b>&",
                               "[p]one[P]",
                               "99.00",
                               "Drums",
                               "//evil.test/",
                               "@evil.test",
                               "a.png",
                               "../../a.png",
                               "/abs.png",
                               "p/Settings.xml",
                               "Tonalith",
                               "%2e%2e/x",
                               "a\\b",
                               "15.00"};

const sfs::path& Folder() {
    static const sfs::path folder = [] {
        sfs::path made = sfs::temp_directory_path() / ("fuzz_content_tiles." + std::to_string(::getpid()));
        sfs::create_directories(made / "server" / "download");
        // A picture the server offers, and one that is no picture.
        std::ofstream(made / "server" / "download" / "a.png", std::ios::binary) << "not a picture";
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    InstallCaptionOnce();
    static YPlainStyle style;
    sfs::remove_all(Folder() / "data");
    sfs::create_directories(Folder() / "data");

    HeadlessGui& gui = SharedHeadlessGui();
    HeadlessGui::Clearing clearing(gui);  // this input's windows go at its end
    GuiContext().defaultStyle = &style;
    {
        ManagerModel model;
        model.state.DataFolder = FromNative((Folder() / "data").string());
        model.state.AddonDownloadFolder = FromNative((Folder() / "downloads").string());
        model.state.KernelVersion = "17.00.00";
        model.options.SilentMode = (data[0] & 1) != 0;
        fuzzdefinition::Build(model.products, data + 1, size - 1, kNames, kAttributes, kValues, 96, 140);
        ServerSite site;
        site.overrideFolder = FromNative((Folder() / "server").string());
        auto* content = new YPlainControl(gui.root.get(), "content");
        auto& grid = AppendLayout<YGridLayout>(*content, 4);
        try {
            model.BuildContentPackRecords();
            for (int32_t i = 0; i < model.addons.Count(); ++i) BuildContentTile(site, *model.addons[i], i, *content, grid);
        } catch (const YException&) {
        }
        for (AddonItem* pack : model.addons) {
            try {
                const YString address = AddonWebAddress(YString("https://site.test"), pack->GetWebPage());
                if (address.Find(YString("https://site.test"), 0) != 0) std::abort();
                const int32_t slash = address.Find(YString("/"), 8);
                if (slash >= 0 && slash != 17) std::abort();  // the host is the site's
            } catch (const YException&) {
            }
        }
        delete content;
    }
    for (const auto& entry : sfs::recursive_directory_iterator(Folder() / "data")) {
        const sfs::path relative = entry.path().lexically_relative(Folder() / "data");
        if (relative != "AddonPictures" && relative.parent_path() != "AddonPictures") std::abort();
    }
    return 0;
}
