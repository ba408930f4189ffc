// The installation engine and the file installer over generated packages: random component
// trees (folders, files, operations, names built from pieces that once led out of a folder,
// copies into accepted and refused destinations) installed into a temp root, then uninstalled.
// Whatever the package says, each run finishes or throws YException; nothing outside the
// destination folders is made or changed, and no part file is left behind.
//
// Input: a flags byte for the component, a byte choosing the copies, then per item a kind byte
// (0 end of folder, odd file, else folder), a name byte, an operation byte and a size byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "app/catalogue/manager_model.h"
#include "app/install/file_installer.h"
#include "app/install/installation_engine.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "io/files/whole_file_writer.h"
#include "io/streams/file_stream.h"
#include "io/text/variant.h"
#include "fuzz/app/outside_tree.h"
#include "fuzz/gui/input_limit.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;

const char* const kNames[] = {"a.txt", "b.bin", "Sub", "..",           ".",           "../x", "a/../../x", "\\x",
                              "/abs",  "C:x",   "",    "user.presets", "presets.xml", "link", "x.dll",     "Deep.vst3"};
const char* const kOps[] = {"create", "update", "delete", "leave", "CREATE", "merge", ""};

struct Site : fuzztree::TempSite {
    sfs::path plugins;
    // What an input may change: the two destinations, $VELTRANE_ROOT and the package.
    std::set<sfs::path> changeable;
    Site() : TempSite("fuzz_install_engine") {
        plugins = root / "plugins";
        changeable = {plugins / "A", plugins / "B.vst3", root / "home", root / "package.arc"};
    }
    /// The root as each input finds it: "outside" with its file and the plug-in folder "A"
    /// holding a link to "outside"; no $VELTRANE_ROOT yet (the records of the components
    /// installed go with it), no package.
    void Reset() {
        static const FixtureTree kRoot(root.string(), {{"outside", FixtureEntry::kFolder, {}},
                                                       {"outside/keep.txt", FixtureEntry::kFile, "precious"},
                                                       {"plugins", FixtureEntry::kFolder, {}},
                                                       {"plugins/A", FixtureEntry::kFolder, {}},
                                                       {"plugins/A/link", FixtureEntry::kLink, outside.string()}});
        static const FixtureTree kFolderA((plugins / "A").string(), {{"link", FixtureEntry::kLink, outside.string()}});
        // Else the input would start where the one before left off.
        if (!made) {
            if (!kRoot.Restore()) std::abort();
            made = true;
            return;
        }
        // An input that returned left everything outside the changeable paths as the root holds
        // it (each run is checked), so only those are put back.
        for (const sfs::path& path : {plugins / "B.vst3", root / "home", root / "package.arc"}) {
            if (!RemoveTree(path.string())) std::abort();
        }
        if (!kFolderA.Restore()) std::abort();
    }
    bool made = false;  // the whole root stands as Reset makes it
};

// Every entry outside the two destination folders, with its bytes; `partFile` tells whether a
// part file stands anywhere below the root (one walk finds both).
std::map<std::string, std::string> Outside(const Site& site, bool& partFile) {
    partFile = false;
    // StagedRun::IsPartFileName's test, on the name's own bytes (the run wrote them from its texts).
    auto visit = [&partFile](const char* name) {
        size_t targetLength = 0;
        std::string_view processId;
        if (!partFile && SplitWholeFileTemporaryName(name, targetLength, processId)) partFile = true;
    };
    return fuzztree::Outside(site.root, site.changeable, &visit);
}

void SetText(YXmlNode& node, const char* name, const std::string& text) {
    YVariant value;
    value.SetText(FromNative(text));
    YHashedName hashed;
    hashed.Set(FromNative(name));
    node.SetAttribute(hashed, value);
}

void SetInt(YXmlNode& node, const char* name, int64_t number) {
    YVariant value;
    value.SetInt64(number);
    YHashedName hashed;
    hashed.Set(FromNative(name));
    node.SetAttribute(hashed, value);
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Done() const { return at >= size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

// Items below the parent until an end byte; folders nest up to four levels.
void AddItems(Reader& in, YXmlNode& parent, std::string& bytes, int depth) {
    for (int count = 0; !in.Done() && count < 24; ++count) {
        const uint8_t kind = in.Next();
        if (kind == 0) return;
        const bool file = (kind & 1) != 0 || depth >= 4;
        YXmlNode* item = parent.AddChild(YString(file ? "file" : "dir"));
        SetText(*item, "name", kNames[in.Next() % std::size(kNames)]);
        SetText(*item, "op", kOps[in.Next() % std::size(kOps)]);
        const uint8_t size = in.Next();
        if (!file) {
            AddItems(in, *item, bytes, depth + 1);
            continue;
        }
        SetText(*item, "path", kNames[size % std::size(kNames)]);
        SetInt(*item, "filestart", static_cast<int64_t>(bytes.size()));
        SetInt(*item, "filesize", size % 40);
        SetText(*item, "time", "2021-03-04 05:06:07");
        bytes.append(size % 40, static_cast<char>('a' + size % 26));
    }
}

}  // namespace

// A package of 60 items says all a longer one says (a folder holds at most 24 of them, four
// levels deep). Every input runs the installer twice and so has thousands of features; the
// entropic schedule searched its list of rare ones (threshold 255) for each of them, and with a
// threshold of 16 that list stays short and the schedule stays.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzlimit::DefaultFlag(argc, argv, "-max_len=", "256");
    fuzzlimit::DefaultFlag(argc, argv, "-entropic_feature_frequency_threshold=", "16");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Site site;
    site.Reset();
    Reader in{data, size};
    const uint8_t flags = in.Next();
    const uint8_t copies = in.Next();

    YXmlNode component(YString("Component"));
    SetInt(component, "enabled", flags & 1);
    SetInt(component, "createpath", (flags >> 1) & 1);
    SetInt(component, "ignoresubdirs", (flags >> 2) & 1);
    SetInt(component, "mergepresets", (flags >> 3) & 1);
    SetInt(component, "detectitems", (flags >> 4) & 1);
    SetText(component, "currentpath", (site.plugins / "A").string());
    const sfs::path targets[] = {site.plugins / "B.vst3", site.outside};
    for (int i = 0; i < 2; ++i) {
        const uint8_t choice = static_cast<uint8_t>(copies >> (i * 3));
        if ((choice & 1) == 0) continue;
        YXmlNode* copy = component.AddChild(YString("copy"));
        SetInt(*copy, "enabled", 1);
        SetText(*copy, "currentpath", targets[(choice >> 1) % 2].string());
        YXmlNode* extension = copy->AddChild(YString("extension"));
        SetText(*extension, "src", "dll");
        SetText(*extension, "dst", "vst3");
    }
    std::string bytes;
    AddItems(in, component, bytes, 0);

    const sfs::path package = site.root / "package.arc";
    try {
        YFileStream out(FromNative(package.string()), YFileStream::kWrite | YFileStream::kCreate);
        out.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        YArchive::WriteDefinition(component, out, 0);
        out.Close();
    } catch (const YException&) {
        return 0;
    }

    // What lies outside the destinations is the same before every input (Reset makes it, and an
    // input that changed it ended the run), so it is taken once.
    static const auto before = [] {
        bool partFile = false;
        return Outside(site, partFile);
    }();
    ManagerModel model;
    model.options.SilentMode = true;
    model.vst64PluginsPath = FromNative(site.plugins.string());
    FileInstallerService installer;
    // One engine for the process, as the run window keeps one for every package of a run: a run
    // starts from its own records, and the engine's 1 MB transfer buffer is made once.
    static InstallationEngine engine;
    engine.model = &model;
    engine.fileInstaller = &installer;
    struct Unset {
        ~Unset() { engine.model = nullptr, engine.fileInstaller = nullptr; }
    } unset;
    // The package is read once: a run only reads its definition and entries, so the uninstall
    // finds it as a fresh read would.
    YArchive archive;
    try {
        archive.Open(FromNative(package.string()));
    } catch (const YException&) {
        return 0;
    }
    for (const bool uninstall : {false, true}) {
        try {
            engine.Run(archive, archive, nullptr, nullptr, uninstall, YArray<YString>());
        } catch (const YException&) {
        }
        bool partFile = false;
        if (Outside(site, partFile) != before || partFile) std::abort();
    }
    return 0;
}
