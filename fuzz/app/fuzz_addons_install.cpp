// Install requests and install records that another program (or anyone) left in the user's data
// folder: the input is AddonsInstall.xml (odd first byte) or up to four install records with a
// list of ticked row texts (even). Reading never throws, a request file is always consumed, and
// the record arrays stay parallel whatever the files hold.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/manager/addon_list_window.h"
#include "app/manager/addons_install.h"
#include "app/manager/record_tiles.h"
#include "app/run/manager_log.h"
#include "core/text/utf8_codec.h"
#include "fuzz/app/outside_tree.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzztree::TempSite site("fuzz_addons_install");
    if (size < 1) return 0;
    const fs::path userData = site.root / "data";
    fs::remove_all(userData);
    fs::create_directories(userData / "InstalledProducts");
    ManagerModel model;
    model.state.DataFolder = FromNative(userData.string());
    model.settings.SetName(YString("Settings"));
    YXmlNode catalogue(YString("products"));
    const char* const kNames[] = {"Drums", "drums", "Bass"};
    for (const char* name : kNames) {
        YXmlNode* product = catalogue.AddChild(YString("item"));
        widgetxml::SetText(*product, "name", YString(name));
        widgetxml::SetText(*product, "url", YString("/download/packs/p.yproduct"));
        YXmlNode* state = model.settings.AddChild(YString("item"));
        auto* pack = new AddonItem(&model, product, state);
        // Only compared with null here: the row's panel is never reached through it.
        RecordTiles::Of(model).SetAddonRow(*pack, reinterpret_cast<YHighlightPanel*>(pack));
        model.addons.Append_String(pack);
    }

    if (data[0] & 1) {
        const fs::path request = userData / "AddonsInstall.xml";
        std::ofstream(request, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
        ReadAddonsInstallFile(model, nullptr);
        if (fs::exists(request)) __builtin_trap();
        return 0;
    }
    // Records split at 0xFF bytes; the last piece gives the ticked texts, separated by ';'.
    std::string piece;
    int records = 0;
    YArray<YString> ticked;
    for (size_t i = 1; i <= size; ++i) {
        if (i < size && data[i] != 0xFF) {
            piece.push_back(static_cast<char>(data[i]));
            continue;
        }
        if (i == size) {
            FromNative(piece).Split(u';', ticked, YString());
        } else if (records < 4) {
            std::ofstream(userData / "InstalledProducts" / (std::to_string(records++) + ".xml"), std::ios::binary)
                << piece;
        }
        piece.clear();
    }
    const YArray<YString> rows = ListInstallRecords(model, FromNative((userData / "InstalledProducts").string()));
    if (static_cast<int32_t>(model.installLogs.size()) != model.installLogFiles.Count() || rows.Count() > records)
        __builtin_trap();
    FlagInstallRecords(model, ticked);
    return 0;
}
