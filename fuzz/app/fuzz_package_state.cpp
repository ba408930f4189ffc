// Uninstalling a package from a random ".state" file: component trees built from the input
// (plug-in and other trees, copies, destinations in and out of the accepted folders, item names
// built from pieces that lead out of a folder or through a link), or the raw input as the file.
// Whatever the file says, the uninstallation finishes or throws YException, and nothing outside
// the folders the manager installs into (the VST folder and the folder table's home) changes.
//
// Input: a mode byte (bit 0: the rest is the file as it stands), a tree byte, a copies byte,
// then per item a kind byte (0 end of folder, odd file, else folder) and a name byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/install/file_installer.h"
#include "app/install/package_run.h"
#include "app/install/run_window.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "fuzz/app/catalogue_input.h"
#include "fuzz/app/outside_tree.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;

const char* const kNames[] =
    {"a.txt",          "b.bin", "Sub", "..",           ".",    "../x",          "a/../../x", "\\x",
     "/abs",           "C:x",   "",    "user.presets", "link", "link/keep.txt", "x.dll",     "Deep.vst3",
     "..\\..\\outside"};

struct Site : fuzztree::TempSite {
    sfs::path plugins;
    sfs::path data;
    Site() : TempSite("fuzz_package_state") {
        plugins = root / "plugins";
        data = root / "data";
    }
    /// The root as each input finds it: "outside" with "keep.txt" and "x/a.txt", the VST folder
    /// "A" with installed files, a folder and a link to "outside", an empty "data/Uninstall", no
    /// $VELTRANE_ROOT yet.
    void Reset() const {
        static const FixtureTree kRoot = [this] {
            FixtureTree tree(root.string(), {{"outside", FixtureEntry::kFolder, {}},
                                             {"outside/keep.txt", FixtureEntry::kFile, "precious"},
                                             {"outside/x", FixtureEntry::kFolder, {}},
                                             {"outside/x/a.txt", FixtureEntry::kFile, "precious"},
                                             {"plugins", FixtureEntry::kFolder, {}},
                                             {"plugins/A", FixtureEntry::kFolder, {}},
                                             {"plugins/A/Sub", FixtureEntry::kFolder, {}}});
            for (const char* name : {"a.txt", "b.bin", "x.dll", "user.presets", "Sub/a.txt"})
                tree.Add({std::string("plugins/A/") + name, FixtureEntry::kFile, "installed"});
            tree.Add({"plugins/A/link", FixtureEntry::kLink, outside.string()});
            tree.Add({"data", FixtureEntry::kFolder, {}});
            tree.Add({"data/Uninstall", FixtureEntry::kFolder, {}});
            return tree;
        }();
        if (!kRoot.Restore()) std::abort();  // else the input would start where the one before left off
    }
};

YString Name(uint8_t byte) { return YString(kNames[byte % std::size(kNames)]); }

void AddItems(fuzzcatalogue::Input& in, YXmlNode& parent, int depth) {
    for (int count = 0; !in.Empty() && count < 24; ++count) {
        const uint8_t kind = in.Byte();
        if (kind == 0) return;
        const bool file = (kind & 1) != 0 || depth >= 4;
        YXmlNode* item = parent.AddChild(YString(file ? "file" : "dir"));
        widgetxml::SetText(*item, "name", Name(in.Byte()));
        widgetxml::SetText(*item, "op", YString("create"));
        if (!file) AddItems(in, *item, depth + 1);
    }
}

std::string Destination(const Site& site, uint8_t choice) {
    switch (choice % 5) {
        case 0: return (site.plugins / "A").string();
        case 1: return site.outside.string();
        case 2: return "{vst}/../../outside";
        case 3: return (site.plugins / "A" / "link").string();
        default: return "relative/A";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Site site;
    site.Reset();
    fuzzcatalogue::Input in(data, size);
    const uint8_t mode = in.Byte();
    const sfs::path stateFile = site.data / "Uninstall" / "Pkg.state";
    try {
        if (mode & 1) {
            std::ofstream(stateFile, std::ios::binary)
                .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size > 0 ? size - 1 : 0));
        } else {
            const uint8_t tree = in.Byte();
            const uint8_t copies = in.Byte();
            YXmlNode component(YString("Component"));
            widgetxml::SetText(component, "name", YString(tree & 1 ? "Effects Plugins" : "Data"));
            widgetxml::SetText(component, "destination", FromNative(Destination(site, tree >> 1)));
            widgetxml::SetInt(component, "createpath", (tree >> 4) & 1);
            widgetxml::SetInt(component, "ignoresubdirs", (tree >> 5) & 1);
            for (int i = 0; i < 2; ++i) {
                const uint8_t choice = static_cast<uint8_t>(copies >> (i * 4));
                if ((choice & 1) == 0) continue;
                YXmlNode* copy = component.AddChild(YString("copy"));
                widgetxml::SetText(*copy, "name", YString(choice & 2 ? "Effects (VST3)" : "Effects (AAX)"));
                widgetxml::SetText(*copy, "destination", FromNative(Destination(site, choice >> 2)));
            }
            AddItems(in, component, 0);
            SaveXmlFile(component, FromNative(stateFile.string()), false);
        }
    } catch (const YException&) {
        return 0;
    }

    static const std::set<sfs::path> changeable = {site.plugins, site.root / "home", site.data / "Uninstall"};
    // What lies outside the changeable folders is the same before every input (Reset makes it),
    // so it is taken once.
    static const auto before = fuzztree::Outside(site.root, changeable);
    ManagerModel model;
    model.state.DataFolder = FromNative(site.data.string());
    model.options.SilentMode = true;
    model.vst64PluginsPath = FromNative((site.plugins / "A").string());
    model.selectedFormats[0] = model.selectedFormats[1] = model.selectedFormats[2] = 1;
    model.DefinePathVariable(YString("vst"), FromNative(site.plugins.string()));
    YXmlNode definition(YString("files"));
    YXmlNode settings(YString("item"));
    auto* package = new PackageItem(&model, &definition, &settings, nullptr, YString("Pkg"), YString("Pkg"), YString());
    model.packages.Append_String(package);
    package->installed = 1;
    FileInstallerService installer;
    // One run window for the process, as the manager keeps one for every package it installs or
    // removes: InstallPackage sets what the engine needs for the package, and the engine's 1 MB
    // transfer buffer is made once.
    static RunWindow window;
    window.engine.model = &model;
    window.engine.fileInstaller = &installer;
    struct Unset {
        ~Unset() { window.engine.model = nullptr, window.engine.fileInstaller = nullptr; }
    } unset;
    try {
        InstallPackage(model, window, *package, true, false, 0);
    } catch (const YException&) {
    }
    if (fuzztree::Outside(site.root, changeable) != before) std::abort();
    return 0;
}
