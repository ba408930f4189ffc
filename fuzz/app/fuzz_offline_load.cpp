// Loading offline installation folders that anyone could have made: the folder's entries come from
// the input (plain files, files below "PKG", folders, links to a file and to a folder outside,
// setups with or without signatures, a database that may be damaged). Whatever the folder holds,
// the load ends normally, starts no program and writes nothing outside DataFolder and the
// content-pack download folder.
//
// Input: records of a kind byte, a name (length byte, bytes) and content (length byte, bytes).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/catalogue/manager_model.h"
#include "app/run/manager_log.h"
#include "app/offline/offline_load.h"
#include "core/text/utf8_codec.h"
#include "fuzz/app/outside_tree.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

/// Boxes answer with their default; no progress window.
class QuietMessages : public ManagerMessages {
public:
    void ShowInformationOk(const YString&) override {}
    void ShowInformation(const YString&) override {}
    void ShowErrorMessage(const YString&) override {}
    bool AskQuestion(const YString&, bool yesIsDefault) override { return yesIsDefault; }
};

/// A name usable as one folder entry of the fixture: no separators, not "." or "..".
std::string EntryName(const uint8_t* data, size_t length) {
    static const char* const kNames[] = {"YINSTALLERDATABASE.ybx",
                                         "PKG",
                                         "YVeltrane_02_10_setup.exe",
                                         "YVeltrane_02_10_setup.exe.sig",
                                         "a.rhythmorapack",
                                         "a.rhythmorapack.md5",
                                         "b.yproduct",
                                         "YInstallerDefinition.ybx",
                                         "PRODUCTSX.xml"};
    if (length == 1) return kNames[data[0] % 9];
    std::string name(reinterpret_cast<const char*>(data), length);
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name.empty() || name == "." || name == "..") name = "x.md5";
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzztree::TempSite site("fuzz_offline_load");
    const fs::path offline = site.root / "offline";
    const fs::path userData = site.root / "data";
    const fs::path packs = site.root / "packs";
    for (const fs::path& folder : {offline, userData, packs}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    std::error_code ignored;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t kind = data[at++];
        const size_t nameByte = data[at++];
        const size_t nameLength = std::min<size_t>(nameByte, size - at);
        const std::string name = EntryName(data + at, nameLength);
        at += nameLength;
        size_t contentLength = 0;
        if (at < size) {
            const size_t contentByte = data[at++];
            contentLength = std::min<size_t>(contentByte, size - at);
        }
        const std::string content(reinterpret_cast<const char*>(data + at), contentLength);
        at += contentLength;
        // The fixture itself never writes through a link it made earlier.
        if ((kind & 8) && fs::is_symlink(offline / "PKG")) continue;
        const fs::path place = (kind & 8) ? offline / "PKG" / name : offline / name;
        fs::create_directories(place.parent_path(), ignored);
        fs::remove_all(place, ignored);
        switch (kind % 4) {
            case 0: std::ofstream(place, std::ios::binary) << content; break;
            case 1: fs::create_directories(place, ignored); break;
            case 2: fs::create_symlink(site.outside / "keep.txt", place, ignored); break;
            default: fs::create_directory_symlink(site.outside, place, ignored); break;
        }
    }

    QuietMessages messages;
    ManagerModel model;
    model.state.DataFolder = FromNative(userData.string());
    model.state.AddonDownloadFolder = FromNative(packs.string());
    model.messages = &messages;
    model.packageSettings.SetName(YString("SettingsPackage"));
    model.packageSettingsPath = FromNative((userData / "SettingsPackage.xml").string());
    OfflineLoadContext context;
    context.model = &model;
    context.launcher = [](const YString&, const YArray<YString>&) { __builtin_trap(); };
    OnLoadOfflineInstallData(context, FromNative(offline.string()));

    // Outside the changeable folders only "outside" and its file may exist, untouched.
    const auto tree = fuzztree::Outside(site.root, {offline, userData, packs, site.root / "home"});
    const std::string keep = (site.outside / "keep.txt").string();
    if (tree.size() != 2 || tree.count(keep) == 0 || tree.at(keep) != "precious") __builtin_trap();
    return 0;
}
