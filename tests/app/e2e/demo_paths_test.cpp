// Paths judged as the file system takes them, on both catalogue shapes with the real program: an
// offline folder spelled another way, a package's destination or entry written with '\', the
// user's own presets and devices in the user data folder, a stored folder an older save damaged,
// and control characters from the command line or a package's names.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "tests/app/e2e/demo_fixture.h"
#include "tests/support/test_site.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace {

using namespace demotest;

/// One entry of a package written for a test: its name in the destination and its bytes.
struct Entry {
    std::string name;
    std::string bytes;
};

class DemoPaths : public DemoShapes {
protected:
    fs::path UserData() const { return Home() / ".local/share/Corvanta"; }

    /// The package settings' recorded version of the package ("" when not installed).
    std::string RecordedVersion(const std::string& package) const {
        const std::map<std::string, std::string> versions = RecordedVersions(DataFolder());
        const auto found = versions.find(package);
        return found == versions.end() ? "" : found->second;
    }

    /// Writes `package` (with its side file) anew as a package named "FactoryPresets" whose
    /// component goes to `destination` with the entries (file elements straight below it, each
    /// stamped with `time`).
    void WriteFactoryPresets(const fs::path& package, const std::string& destination, const std::vector<Entry>& entries,
                             const std::string& time = "2024-05-01 10:00:00") {
        const fs::path source = root.Path() / ("source-" + package.filename().string());
        fs::remove_all(source);
        YXmlNode component(YString("Component"));
        const auto set = SetTextAttribute;
        set(component, "name", "FactoryPresets");
        set(component, "destination", destination);
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string file = "entry" + std::to_string(i);
            veltrane::test::WriteFile(source / file, entries[i].bytes);
            YXmlNode& node = *component.AddChild(YString("file"));
            set(node, "path", file);
            set(node, "name", entries[i].name);
            set(node, "op", "create");
            set(node, "time", time);
        }
        WritePackage(package, source, component);
    }
    /// Serves generation `generation` with its FactoryPresets written as WriteFactoryPresets writes it.
    void ServeFactoryPresets(const std::string& generation, const std::string& destination,
                             const std::vector<Entry>& entries, const std::string& time = "2024-05-01 10:00:00") {
        const fs::path download = ServeCopy(generation);
        const std::string version = generation == "gen1" ? "1.0" : "1.1";
        WriteFactoryPresets(download / ("PKG/FactoryPresets/FactoryPresets_" + version + ".pkgy"), destination, entries,
                            time);
    }

    /// Every file or folder below the root whose name holds a '\'.
    std::string NamesWithBackslashes() const {
        std::string found;
        for (const auto& entry : fs::recursive_directory_iterator(root.Path()))
            if (entry.path().filename().string().find('\\') != std::string::npos) found += entry.path().string() + "\n";
        return found;
    }
};

// Stored data reads '\' as a separator, in the check and the write alike: a destination written
// with it ("{user}/.vst\planted", "{data}\x", "{programfiles}\x") and an entry ("sub\a.txt") land
// in the folders the check judged, inside the install roots, and nothing named with a '\' is made
// beside them; removing everything takes them out again.
TEST_P(DemoPaths, ABackslashInADestinationOrAnEntrySeparatesInTheCheckAndTheWrite) {
    struct Case {
        const char* destination;
        fs::path folder;  // where the files must land
    };
    const std::vector<Case> cases = {
        {"{user}/.vst\\planted", Home() / ".vst/planted"},
        {"{data}\\x", root.Path() / "common/Corvanta/x"},
        {"{programfiles}\\x", root.Path() / "programs/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        fs::remove_all(DataFolder() / "PKG/FactoryPresets");  // the package of the case before
        ServeFactoryPresets("gen1", c.destination, {{"sub\\a.txt", "a\n"}, {"b.txt", "b\n"}});
        ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
        EXPECT_EQ(veltrane::test::ReadFile(c.folder / "sub/a.txt"), "a\n") << Log();
        EXPECT_EQ(veltrane::test::ReadFile(c.folder / "b.txt"), "b\n");
        EXPECT_EQ(NamesWithBackslashes(), "");
        ASSERT_EQ(Run({"/silent", "/uninstall"}).exitCode, 0) << Log();
        EXPECT_FALSE(fs::exists(c.folder / "sub/a.txt")) << Log();
        EXPECT_FALSE(fs::exists(c.folder / "b.txt"));
        EXPECT_EQ(NamesWithBackslashes(), "");
    }
}

// The user's own files in the user data folder (a library's presets file, the devices the user
// made) are no package's to replace, in any spelling or through a link: each run that tries
// fails naming the file, leaves it and the version before recorded. The factory files a package
// put there itself still install and update, and removing the package takes them alone.
TEST_P(DemoPaths, APackageCannotReplaceTheUsersOwnFilesButUpdatesItsOwn) {
    const fs::path piano = UserData() / "TonalithInstruments/Factory/Piano.tdev";
    ServeFactoryPresets("gen1", "{userdata}", {{"TonalithInstruments/Factory/Piano.tdev", "piano 1\n"}},
                        "2024-01-10 10:00:00");
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_EQ(veltrane::test::ReadFile(piano), "piano 1\n");
    const std::vector<std::pair<fs::path, std::string>> users = {
        {UserData() / "Tonalithpresets", "the user's presets\n"},
        {UserData() / "Echo.presets", "the user's echo presets\n"},
        {UserData() / "TonalithInstruments/Mine/my.tdev", "the user's device\n"},
        {UserData() / "SynthDevices/lead.tdev", "the user's lead\n"},
    };
    for (const auto& [file, bytes] : users) veltrane::test::WriteFile(file, bytes);
    fs::create_directory_symlink(UserData(), UserData() / "Loop");

    struct Case {
        const char* destination;
        const char* entry;
        fs::path refused;  // the path the refusal names
    };
    const std::vector<Case> cases = {
        {"{userdata}", "Tonalithpresets", UserData() / "Tonalithpresets"},
        {"{user}/.local/share/Corvanta", "TonalithInstruments/Mine/my.tdev",
         UserData() / "TonalithInstruments/Mine/my.tdev"},
        {"{userdata}/TonalithInstruments", "Mine/my.tdev", UserData() / "TonalithInstruments/Mine/my.tdev"},
        {"{userdata}/Loop", "Tonalithpresets", UserData() / "Loop/Tonalithpresets"},
        {"{userdata}\\Loop\\.", "SynthDevices/lead.tdev", UserData() / "Loop/./SynthDevices/lead.tdev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " " + c.entry);
        fs::remove_all(DataFolder() / "PKG/FactoryPresets");
        ServeFactoryPresets("gen2", c.destination, {{c.entry, "PLANTED\n"}});
        EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
        EXPECT_TRUE(Has(Log(), "Destination " + c.refused.string() +
                                   " is one of the user's own files, which no package may replace or delete."))
            << Log();
        for (const auto& [file, bytes] : users) EXPECT_EQ(veltrane::test::ReadFile(file), bytes) << file;
        EXPECT_EQ(RecordedVersion("FactoryPresets"), "1.0");
    }

    // The package's own factory file: updated in its place; and removed with the package.
    fs::remove_all(DataFolder() / "PKG/FactoryPresets");
    ServeFactoryPresets("gen2", "{userdata}", {{"TonalithInstruments/Factory/Piano.tdev", "piano 2\n"}});
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    EXPECT_EQ(veltrane::test::ReadFile(piano), "piano 2\n");
    EXPECT_EQ(RecordedVersion("FactoryPresets"), "1.1");
    ASSERT_EQ(Run({"/silent", "/uninstall"}).exitCode, 0) << Log();
    EXPECT_FALSE(fs::exists(piano)) << Log();
    for (const auto& [file, bytes] : users) EXPECT_EQ(veltrane::test::ReadFile(file), bytes) << file;
}

// The data folder typed as the offline folder in another spelling ("." or ".." on the way, a link
// to it or into it, a folder not made yet below such a link, a folder whose PKG is a link into
// the package store) is refused with the box that names it, before anything is made or deleted:
// the package store keeps every package. Loading from the data folder so spelled is refused too.
TEST_P(DemoPaths, TheOfflineFolderIsJudgedAsTheFileSystemSeesIt) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const fs::path store = DataFolder() / "PKG";
    const std::set<std::string> packages = Tree(store);
    ASSERT_FALSE(packages.empty());
    fs::create_directory_symlink(DataFolder(), root.Path() / "data-link");
    fs::create_directory_symlink(store, root.Path() / "store-link");
    fs::create_directories(root.Path() / "holder");
    fs::create_directory_symlink(store, root.Path() / "holder/PKG");
    const std::vector<fs::path> spellings = {
        UserData() / "./Downloader",   UserData() / "Downloader/../Downloader", root.Path() / "data-link",
        root.Path() / "store-link/..", root.Path() / "data-link/new",           root.Path() / "holder",
    };
    for (const fs::path& folder : spellings) {
        SCOPED_TRACE(folder.string());
        EXPECT_EQ(Window("offline-make", root.Path(), folder).exitCode, 0) << report;
        EXPECT_TRUE(Has(report, "box: Error The folder " + folder.string())) << report;
        EXPECT_TRUE(Has(Log(),
                        "which the manager keeps its own files in. Please set the folder for offline "
                        "installation data to a different location."))
            << Log();
        EXPECT_FALSE(Has(report, "offline folder made")) << report;
        EXPECT_EQ(Tree(store), packages);
        EXPECT_FALSE(fs::exists(DataFolder() / "new"));
        EXPECT_FALSE(Has(Log(), "exists, deleting it.")) << Log();
    }
    StopServer();  // the load is offered OFFLINE
    for (const fs::path& folder : {UserData() / "./Downloader", root.Path() / "data-link"}) {
        SCOPED_TRACE(folder.string());
        EXPECT_EQ(Window("offline-load", root.Path(), folder).exitCode, 0) << report;
        EXPECT_TRUE(Has(report, "box: Error The folder " + folder.string())) << report;
        EXPECT_TRUE(Has(Log(), "The folder " + folder.string() + " is or lies inside the folder " + DataFolder().string() +
                                   ", which the manager keeps its own files in. Please choose the folder the offline "
                                   "installation data was made in."))
            << Log();
        EXPECT_FALSE(Has(report, "offline data loaded")) << report << Log();
        EXPECT_EQ(Tree(store), packages);
    }
}

// An older program saved the VST folder with U+0001 for a byte it could not read: the update and
// the removal neither make that folder nor touch the plug-ins; each ends with 5 and says which
// setting holds the path and how to choose it again. Chosen again (as the Settings page stores
// it), the update runs.
TEST_P(DemoPaths, AStoredFolderAnOlderSaveDamagedIsNamedAndNothingIsMade) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const fs::path settings = DataFolder() / "SettingsPackage.xml";
    const std::string good = (Home() / ".vst/Corvanta").string();
    const std::string damaged = root.Path().string() + "/r_caf\x01/home/.vst/Corvanta";
    std::string text = veltrane::test::ReadFile(settings);
    const std::string key = "VST64PluginsPath=\"" + good + "\"";
    ASSERT_TRUE(Has(text, key)) << text;
    text.replace(text.find(key), key.size(), "VST64PluginsPath=\"" + damaged + "\"");
    veltrane::test::WriteFile(settings, text);
    const std::string named =
        "SettingsPackage.xml keeps as the VST plugins directory (64bit) (VST64PluginsPath) cannot take plug-ins: it "
        "holds U+0001";
    const std::string again = "Please choose it again on the Settings page: \"VST plugins directory (64bit)\", BROWSE.";

    Serve("gen2");
    EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), named)) << Log();
    EXPECT_TRUE(Has(Log(), again)) << Log();
    EXPECT_FALSE(fs::exists(root.Path() / "r_caf\x01"));
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.0\n");

    EXPECT_EQ(Run({"/silent", "/uninstall"}).exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), named)) << Log();
    for (const std::string& name : kPlugins) EXPECT_TRUE(fs::exists(Vst(name))) << name;
    EXPECT_FALSE(fs::exists(root.Path() / "r_caf\x01"));

    text = veltrane::test::ReadFile(settings);
    text.replace(text.find(damaged), damaged.size(), good);
    veltrane::test::WriteFile(settings, text);
    EXPECT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.1\n");
}

// Control characters reach the log escaped: from the command line, and from a package's file
// names, which are refused like any other name that is not plain; nothing is made for them. A
// root whose name holds a real U+0001 is refused with the reason.
TEST_P(DemoPaths, ControlCharactersReachTheLogEscapedAndSuchNamesAreRefused) {
    const std::string forged = "2026-01-01 00:00:00 FORGED";
    EXPECT_EQ(Run({"/silent", "Demo\n" + forged + "\x1b[31m"}).exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "Argument 1: Demo\\x0A" + forged + "\\x1B[31m")) << Log();
    EXPECT_TRUE(Has(Log(), "Unknown plug-in on the command line: Demo\\x0A" + forged + "\\x1B[31m.")) << Log();
    EXPECT_FALSE(Has(Log(), "\x1b")) << Log();
    EXPECT_FALSE(Has(Log(), "\n" + forged)) << Log();

    ServeFactoryPresets("gen1", "{destination}", {{"a\n" + forged + ".txt", "a\n"}, {"b\x1b[2J.txt", "b\n"}});
    EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
    EXPECT_TRUE(
        Has(Log(), "Path \"a\\x0A" + forged + ".txt\" is not a plain relative path inside \"" + Maker().string() + "\"."))
        << Log();
    EXPECT_FALSE(Has(Log(), "\x1b")) << Log();
    EXPECT_FALSE(Has(Log(), "\n" + forged)) << Log();
    EXPECT_EQ(RecordedVersion("FactoryPresets"), "");
    EXPECT_FALSE(fs::exists(Maker() / "Presets"));
    for (const auto& entry : fs::recursive_directory_iterator(root.Path()))
        EXPECT_EQ(entry.path().filename().string().find_first_of("\n\x1b"), std::string::npos) << entry.path();

    const fs::path marked = root.Path() / "r\x01oot";
    fs::create_directories(marked);
    env["VELTRANE_ROOT"] = marked.string();
    EXPECT_EQ(Run({"/silent"}).exitCode, 5);
    const std::string log = veltrane::test::ReadFile(marked / "home/.local/share/Corvanta/Downloader/log.txt");
    EXPECT_TRUE(Has(log, "The folder " + root.Path().string() +
                             "/r\\x01oot/home holds the control character "
                             "U+0001, which the manager takes for bytes a stored setting lost"))
        << log;
    EXPECT_FALSE(fs::exists(marked / "home/.vst/Corvanta"));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, DemoPaths, ::testing::Values(Shape::kBinaries, Shape::kPerPlugin), ShapeParamName);

}  // namespace
