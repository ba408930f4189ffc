// The records a run leaves say what its files are, on both catalogue shapes with the real
// program: a run over a package it could not fetch or install records none of the plug-ins that
// needed it (silently and in the window, also after a restart, and INSTALL / CHANGE installs them
// again), "veltrane /uninstall" with the window removes what "/silent /uninstall" removes,
// uninstalling everything takes a plug-in the definition no longer lists with its packages, and a
// package the catalogue refuses fails the installation that needs it, naming it.
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "tests/app/e2e/demo_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace runrecords {

using namespace demotest;

/// The names a settings file records as installed.
std::set<std::string> RecordedAsInstalled(const fs::path& file) {
    std::set<std::string> names;
    for (const auto& [name, installed] : InstalledRecords(file))
        if (installed == "1") names.insert(name);
    return names;
}

/// Loads the definition file, lets `adjust` change it and writes it back in its YBX form.
void EditDefinition(const fs::path& file, const std::function<void(YXmlNode&)>& adjust) {
    const YString path = FromNative(file.string());
    YXmlNode definition;
    definition.LoadFile(path);
    adjust(definition);
    YFileStream out(path, YFileStream::kWrite | YFileStream::kCreate);
    definition.SaveYbx(out, false);
    out.Close();
}

std::string TextOf(YXmlNode& node, const char* name) {
    YString text;
    node.GetAttributeText(text, YHashedName::FromLiteral(name), YString());
    return ToNative(text);
}

/// The definition's "files" element whose path is `path`; null when there is none.
YXmlNode* FilesElement(YXmlNode& definition, const std::string& path) {
    for (YXmlNode* files = definition.FirstChild(); files; files = files->NextSibling())
        if (ToNative(files->Name()) == "files" && TextOf(*files, "path") == path) return files;
    return nullptr;
}

/// Takes the plug-in's item out of the definition's grid; its packages stay listed.
void RemovePluginItem(YXmlNode& definition, const std::string& name) {
    for (YXmlNode* category = definition.FirstChild(); category; category = category->NextSibling()) {
        if (ToNative(category->Name()) != "category") continue;
        for (YXmlNode* item = category->FirstChild(); item; item = item->NextSibling()) {
            if (ToNative(item->Name()) == "item" && TextOf(*item, "name") == name) {
                category->RemoveChild(item, false);
                return;
            }
        }
    }
    ADD_FAILURE() << "no item " << name;
}

class DemoRunRecords : public DemoShapes {
protected:
    fs::path PluginSettings() const { return DataFolder() / "SettingsPlugins.xml"; }
    fs::path PackageSettings() const { return DataFolder() / "SettingsPackage.xml"; }

    /// The server's copy of the plug-in package the shape puts DemoKeys in, with its side file.
    void RemoveTheKeysPackage(const fs::path& download) {
        const fs::path package = download / PluginPackage("DemoKeys", shape == Shape::kBinaries ? "17.00" : "1.0");
        ASSERT_TRUE(fs::remove(package)) << package;
        fs::remove(package.string() + ".md5");
    }

    /// Each plug-in recorded installed exactly when both its files are there.
    void ExpectRecordsAsTheFiles() const {
        const std::map<std::string, std::string> records = InstalledRecords(PluginSettings());
        for (const std::string& name : kPlugins) {
            const bool there = fs::is_regular_file(Vst(name)) && fs::is_regular_file(Vst3(name));
            const auto found = records.find(name);
            EXPECT_EQ(found != records.end() && found->second == "1", there) << name;
        }
    }

    /// What a run of everything installed leaves: every plug-in's files and records.
    void ExpectEverythingInstalled() const {
        for (const std::string& name : kPlugins) {
            EXPECT_EQ(veltrane::test::ReadFile(Vst(name)), "Demo plug-in placeholder: " + name + " 1.0\n");
            EXPECT_TRUE(fs::exists(Vst3(name))) << name;
        }
        EXPECT_EQ(RecordedAsInstalled(PluginSettings()), std::set<std::string>(kPlugins.begin(), kPlugins.end()));
    }

    /// Nothing of an installation is left: no plug-in, kernel or preset file, no record.
    void ExpectNothingInstalled() const {
        ExpectNoPluginFiles();
        EXPECT_EQ(Tree(Maker()), std::set<std::string>{});
        EXPECT_EQ(RecordedAsInstalled(PluginSettings()), std::set<std::string>{});
        EXPECT_EQ(RecordedAsInstalled(PackageSettings()), std::set<std::string>{});
    }
};

class DemoRunRecordsPerPlugin : public DemoPerPlugin {};

// The plug-in package DemoKeys is in is missing on the server: the silent run gives it up, exits
// with 5 and installs nothing of the run; no plug-in is recorded installed. With the package back
// the next run installs everything.
TEST_P(DemoRunRecords, ASilentRunOverAMissingPackageRecordsNoPluginInstalled) {
    ASSERT_NO_FATAL_FAILURE(RemoveTheKeysPackage(ServeCopy("gen1")));
    EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "Download of " + PluginPackageName("DemoKeys") + " failed after 5 attempts")) << Log();
    EXPECT_FALSE(Has(Log(), "finished successfully")) << Log();
    ExpectNothingInstalled();
    ExpectRecordsAsTheFiles();

    Serve("gen1");
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ExpectEverythingInstalled();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// The plug-in package that holds DemoKeys cannot be installed (a folder stands where DemoKeys.so
// goes): the run exits with 5, and a plug-in is recorded installed only when its files are there
// (per plug-in the others are; with the binaries package none is, since its installation was
// rolled back).
TEST_P(DemoRunRecords, APackageThatFailsToInstallLeavesItsPluginsRecordedAsTheirFiles) {
    fs::create_directories(Vst("DemoKeys") / "in the way");
    EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
    EXPECT_FALSE(Has(Log(), "Install/change of selected plugins finished successfully.")) << Log();
    ExpectRecordsAsTheFiles();
    const std::set<std::string> recorded = RecordedAsInstalled(PluginSettings());
    if (shape == Shape::kBinaries) {
        EXPECT_EQ(recorded, std::set<std::string>{});
    } else {
        EXPECT_EQ(recorded, (std::set<std::string>{"DemoEcho", "DemoChorus", "DemoLab"}));
    }
    EXPECT_FALSE(RecordedAsInstalled(PackageSettings()).count(PluginPackageName("DemoKeys")));

    fs::remove_all(Vst("DemoKeys"));
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ExpectEverythingInstalled();
}

// The same in the window: INSTALL / CHANGE over the missing package shows the error box, the
// tiles stay uninstalled, and INSTALL / CHANGE again starts a run again (never "Nothing to
// install"); after a restart the tiles say the same, and with the package back the window
// installs every plug-in.
TEST_P(DemoRunRecords, TheWindowOverAMissingPackageKeepsThePluginsToInstall) {
    ASSERT_NO_FATAL_FAILURE(RemoveTheKeysPackage(ServeCopy("gen1")));
    EXPECT_EQ(Window("install-again", root.Path()).exitCode, 0) << report << Log();
    const std::string failure = "Download of " + PluginPackageName("DemoKeys") + " failed after 5 attempts";
    size_t failures = 0;
    for (const std::string& line : ReportLines("box: Error ")) failures += Has(line, failure) ? 1 : 0;
    EXPECT_EQ(failures, 2u) << report;
    EXPECT_TRUE(Has(report, "second INSTALL / CHANGE ended")) << report;
    EXPECT_FALSE(Has(report, "Nothing to install")) << report;
    EXPECT_FALSE(Has(report, "finished successfully")) << report;
    const std::vector<std::string> tiles = ReportLines("tile ");
    ASSERT_EQ(tiles.size(), 8u) << report;  // after each run
    for (const std::string& tile : tiles)
        EXPECT_TRUE(Has(tile, ": (blank)") && tile.ends_with("; record Installed=0")) << tile;
    ExpectNothingInstalled();

    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("tiles", root.Path()));
    const std::vector<std::string> restarted = ReportLines("tile ");
    ASSERT_EQ(restarted.size(), 4u) << report;
    for (const std::string& tile : restarted)
        EXPECT_TRUE(Has(tile, ": (blank)") && tile.ends_with("; record Installed=0")) << tile;

    Serve("gen1");
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-install", root.Path()));
    EXPECT_TRUE(Has(report, "box: Information Install/change of selected plugins finished successfully.")) << report;
    // The hidden category's plug-in is not offered in the window.
    for (const char* name : {"DemoEcho", "DemoChorus", "DemoKeys"}) EXPECT_TRUE(fs::exists(Vst(name))) << name;
    ExpectRecordsAsTheFiles();
}

// "veltrane /uninstall" with the window uninstalls what "/silent /uninstall" does: every plug-in
// and every package, reported when their files are gone.
TEST_P(DemoRunRecords, UninstallWithTheWindowRemovesWhatTheSilentUninstallRemoves) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("uninstall-start", root.Path()));
    EXPECT_TRUE(Has(report, "status line: Uninstallation of all plugins finished successfully.")) << report;
    const std::vector<std::string> tiles = ReportLines("tile ");
    ASSERT_EQ(tiles.size(), 4u) << report;
    for (const std::string& tile : tiles) EXPECT_TRUE(tile.ends_with("(blank); record Installed=0")) << tile;
    EXPECT_FALSE(Has(Log(), "none of the listed plugins is installed")) << Log();
    ExpectNothingInstalled();
    EXPECT_EQ(Leftovers(root.Path()), "");

    // The silent road leaves the same.
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_EQ(Run({"/silent", "/uninstall"}).exitCode, 0) << Log();
    ExpectNothingInstalled();
}

// A plug-in that stays while its packages are listed and recorded installed, but whose item the
// definition no longer lists: uninstalling everything takes its packages from their records
// whole, on the served definition and (OFFLINE) on the kept one, silently and with the window's
// "Uninstall all"; its settings item is cleared.
TEST_P(DemoRunRecords, UninstallingEverythingTakesAPluginTheDefinitionNoLongerLists) {
    struct Road {
        const char* what;
        bool offline;
        bool window;
    };
    for (const Road& road : {Road{"served definition", false, false}, Road{"kept definition", true, false},
                             Road{"Uninstall all in the window", false, true}}) {
        SCOPED_TRACE(road.what);
        Serve("gen1");
        ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
        ASSERT_TRUE(fs::exists(Vst("DemoKeys")));
        const auto withoutKeys = [](YXmlNode& definition) { RemovePluginItem(definition, "DemoKeys"); };
        if (road.offline) {
            EditDefinition(DataFolder() / "YInstallerDefinition.ybx", withoutKeys);
            StopServer();
        } else {
            EditDefinition(ServeCopy("gen1") / "YInstallerDefinition.ybx", withoutKeys);
        }
        if (road.window) {
            ASSERT_NO_FATAL_FAILURE(WindowEndsWell("uninstall-all", root.Path()));
            EXPECT_TRUE(Has(report, "status line: Uninstallation of all plugins finished successfully.")) << report;
            EXPECT_EQ(ReportLines("tile ").size(), 3u) << report;
        } else {
            EXPECT_EQ(Run({"/silent", "/uninstall"}).exitCode, 0) << Log();
        }
        ExpectNothingInstalled();
        EXPECT_EQ(InstalledRecords(PluginSettings()).at("DemoKeys"), "0");
        if (stopped_) RestartServer();
        stopped_ = false;
    }
}

// Without the state file of the plug-in package DemoKeys is in, uninstalling everything cannot
// know that package's files: the run exits with 5 naming it, and the files and the package's
// record stay.
TEST_P(DemoRunRecords, UninstallingEverythingNamesWhatStays) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const std::string package = PluginPackageName("DemoKeys");
    fs::remove(DataFolder() / ("Uninstall/" + package + ".state"));
    EXPECT_EQ(Run({"/silent", "/uninstall"}).exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "  info : " + package + ": ")) << Log();
    EXPECT_TRUE(fs::exists(Vst("DemoKeys")));
    EXPECT_TRUE(RecordedAsInstalled(PackageSettings()).count(package));
    EXPECT_FALSE(Has(Log(), "Uninstallation of all plugins finished successfully.")) << Log();
}

// A "files" path that leaves the package store (through "..", or absolute) is refused and left
// out; the installation that needs the package installs the rest, exits with 5 naming it, and
// records no plug-in whose request needed it. Nothing is written where the path pointed.
TEST_P(DemoRunRecords, APackageTheCatalogueRefusesFailsTheInstallationNamingIt) {
    struct Refusal {
        const char* what;
        std::string path;     // the element's path in the definition
        std::string refused;  // what it becomes
        std::set<std::string> recorded;
    };
    const std::set<std::string> none;
    std::vector<Refusal> refusals = {
        {"the presets through ..", "PKG/FactoryPresets", "PKG/../../FactoryPresets", none},
        {"the presets at an absolute path", "PKG/FactoryPresets", (root.Path() / "elsewhere/FactoryPresets").string(),
         none},
    };
    if (shape == Shape::kPerPlugin)
        refusals.push_back({"a plug-in's package at an absolute path",
                            "PKG/DemoEcho",
                            (root.Path() / "elsewhere/DemoEcho").string(),
                            {"DemoChorus", "DemoKeys", "DemoLab"}});
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        fs::remove_all(DataFolder());
        fs::remove_all(Home() / ".vst");
        fs::remove_all(Home() / ".vst3");
        fs::remove_all(Maker());
        EditDefinition(ServeCopy("gen1") / "YInstallerDefinition.ybx", [&](YXmlNode& definition) {
            YXmlNode* files = FilesElement(definition, refusal.path);
            ASSERT_NE(files, nullptr);
            YVariant path;
            path.SetText(FromNative(refusal.refused));
            files->SetAttribute(YHashedName::FromLiteral("path"), path);
        });
        EXPECT_EQ(Run({"/silent"}).exitCode, 5) << Log();
        std::smatch left;
        const std::string log = Log();
        ASSERT_TRUE(std::regex_search(log, left, std::regex(R"re(Package "([^"]+)" left out: )re"))) << log;
        EXPECT_TRUE(Has(log, "  info : " + left[1].str() + ": ")) << log;
        EXPECT_FALSE(Has(log, "Install/change of selected plugins finished successfully.")) << log;
        EXPECT_EQ(RecordedAsInstalled(PluginSettings()), refusal.recorded);
        EXPECT_FALSE(fs::exists(root.Path() / "elsewhere"));
        // The rest of the run is installed.
        EXPECT_TRUE(fs::exists(Vst("DemoChorus")));
    }
}

// A removal is reported only when the files are gone: one plug-in's file that cannot be deleted
// (a folder holding another file stands in its place) fails "/uninstall" with the window, names
// the package, and that plug-in alone stays recorded installed.
TEST_F(DemoRunRecordsPerPlugin, AnUninstallWhoseFilesStayIsNotReportedAsDone) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    fs::remove(Vst("DemoEcho"));
    veltrane::test::WriteFile(Vst("DemoEcho") / "other", "not the package's");
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("uninstall-start", root.Path()));
    EXPECT_TRUE(Has(report, "box: Error DemoEcho: Could not delete " + Vst("DemoEcho").string())) << report;
    EXPECT_FALSE(Has(report, "finished successfully")) << report;
    EXPECT_TRUE(Has(report, "tile DemoEcho: Installed, selected; record Installed=1")) << report;
    EXPECT_EQ(RecordedAsInstalled(DataFolder() / "SettingsPlugins.xml"), std::set<std::string>{"DemoEcho"});
    EXPECT_TRUE(RecordedAsInstalled(DataFolder() / "SettingsPackage.xml").count("DemoEcho"));
    EXPECT_FALSE(fs::exists(Vst("DemoChorus")));
}

// A removal stopped part-way (DemoEcho's VST file cannot be deleted) by each road: the run fails
// naming the file, and every record follows the files: DemoEcho, whose file stayed, and the
// package holding it stay installed; the plug-ins and packages whose files went are recorded
// uninstalled, their tiles say so after a restart, and INSTALL / CHANGE puts them back; the
// silent installation then puts back DemoEcho's files too.
TEST_P(DemoRunRecords, ARemovalStoppedPartWayLeavesTheRecordsAsTheFiles) {
    struct Road {
        const char* what;
        const char* step;  // the window step; none: "/silent /uninstall"
    };
    for (const Road& road : {Road{"/silent /uninstall", nullptr}, Road{"/uninstall with the window", "uninstall-start"},
                             Road{"Uninstall all", "uninstall-all"}}) {
        SCOPED_TRACE(road.what);
        ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
        ImmutableFile stuck(Vst("DemoEcho"));
        ASSERT_TRUE(stuck.locked) << "the test needs a file system with immutable files";
        if (road.step == nullptr) {
            EXPECT_EQ(Run({"/silent", "/uninstall"}).exitCode, 5) << Log();
            EXPECT_TRUE(Has(Log(), "Could not delete " + Vst("DemoEcho").string())) << Log();
        } else {
            EXPECT_EQ(Window(road.step, root.Path()).exitCode, 0) << report << Log();
            EXPECT_TRUE(Has(report, "box: Error " + PluginPackageName("DemoEcho") + ": Could not delete " +
                                        Vst("DemoEcho").string()))
                << report;
            EXPECT_TRUE(Has(report, "tile DemoEcho: Installed, selected; record Installed=1")) << report;
            EXPECT_TRUE(Has(report, "tile DemoChorus: (blank); record Installed=0")) << report;
        }
        EXPECT_FALSE(Has(Log(), "Uninstallation of all plugins finished successfully.")) << Log();
        EXPECT_EQ(Tree(Home() / ".vst"), std::set<std::string>{"Corvanta/DemoEcho.so"});
        EXPECT_EQ(Tree(Maker()), std::set<std::string>{});
        EXPECT_EQ(RecordedAsInstalled(PluginSettings()), std::set<std::string>{"DemoEcho"});
        EXPECT_EQ(RecordedAsInstalled(PackageSettings()), std::set<std::string>{PluginPackageName("DemoEcho")});

        // After a restart the tiles say the same; INSTALL / CHANGE puts back what went.
        stuck.Release();
        ASSERT_NO_FATAL_FAILURE(WindowEndsWell("tiles", root.Path()));
        EXPECT_EQ(ReportLines("tile DemoEcho: Installed, selected; record Installed=1").size(), 1u) << report;
        EXPECT_EQ(ReportLines("tile DemoChorus: (blank); record Installed=0").size(), 1u) << report;
        EXPECT_EQ(ReportLines("tile DemoKeys: (blank); record Installed=0").size(), 1u) << report;
        ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-install", root.Path()));
        EXPECT_TRUE(Has(report, "box: Information Install/change of selected plugins finished successfully.")) << report;
        for (const char* name : {"DemoChorus", "DemoKeys"}) {
            EXPECT_TRUE(fs::exists(Vst(name))) << name;
            EXPECT_TRUE(fs::exists(Vst3(name))) << name;
        }
        EXPECT_NE(Kernel(), "");
        EXPECT_EQ(RecordedAsInstalled(PluginSettings()), (std::set<std::string>{"DemoEcho", "DemoChorus", "DemoKeys"}));
        ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
        ExpectEverythingInstalled();

        ASSERT_EQ(Run({"/silent", "/uninstall"}).exitCode, 0) << Log();
        ExpectNothingInstalled();
    }
}

// "/uninstall" with a list checks its names as an installation does: an unknown name (alone or
// beside a known one) or a list of empty names ends the run with 5, naming it, and nothing is
// uninstalled; known names, in any case, are uninstalled alone.
TEST_P(DemoRunRecords, UnknownNamesUnderUninstallAreNamedAndNothingIsUninstalled) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    struct Case {
        const char* list;
        const char* message;
    };
    const Case cases[] = {
        {"NoSuchPlugin", "Unknown plug-in on the command line: NoSuchPlugin. Nothing was uninstalled."},
        {";", "The plug-in list on the command line names no plug-in. Nothing was uninstalled."},
        {"DemoEcho;NoSuch", "Unknown plug-in on the command line: NoSuch. Nothing was uninstalled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(Run({"/silent", c.list, "/uninstall"}).exitCode, 5) << Log();
        EXPECT_TRUE(Has(Log(), c.message)) << Log();
        EXPECT_FALSE(Has(Log(), "finished successfully")) << Log();
        ExpectEverythingInstalled();
    }
    ASSERT_EQ(Run({"/silent", "demoecho;", "/uninstall"}).exitCode, 0) << Log();
    EXPECT_FALSE(fs::exists(Vst("DemoEcho")));
    EXPECT_FALSE(fs::exists(Vst3("DemoEcho")));
    EXPECT_EQ(RecordedAsInstalled(PluginSettings()), (std::set<std::string>{"DemoChorus", "DemoKeys", "DemoLab"}));
    ExpectRecordsAsTheFiles();
}

// The formats switched in Settings (VST unticked, VST3 ticked) after an installation with VST
// alone: INSTALL / CHANGE brings the installed plug-ins' VST3 files and says so. Where the VST3
// files are packages of their own, installed whatever the boxes say, they are there already and
// the window says there is nothing to do. Never a success with nothing done.
TEST_P(DemoRunRecords, SwitchingFormatsInstallsTheFormatNowChosen) {
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("switch-formats", root.Path()));
    const size_t switched = report.find("formats: VST off, VST3 on");
    ASSERT_NE(switched, std::string::npos) << report;
    const std::string after = report.substr(switched);
    if (shape == Shape::kBinaries) {
        EXPECT_TRUE(Has(after, "box: Information Install/change of selected plugins finished successfully.")) << after;
    } else {
        EXPECT_TRUE(Has(after, "box: Information Nothing to install or uninstall.")) << after;
        EXPECT_FALSE(Has(after, "finished successfully")) << after;
    }
    // The hidden category's plug-in is not offered in the window.
    for (const char* name : {"DemoEcho", "DemoChorus", "DemoKeys"}) {
        EXPECT_TRUE(fs::exists(Vst(name))) << name;
        EXPECT_TRUE(fs::exists(Vst3(name))) << name;
    }
    EXPECT_FALSE(fs::exists(Vst3("DemoLab")));
    EXPECT_EQ(RecordedAsInstalled(PluginSettings()), (std::set<std::string>{"DemoEcho", "DemoChorus", "DemoKeys"}));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, DemoRunRecords, ::testing::Values(Shape::kBinaries, Shape::kPerPlugin),
                         ShapeParamName);

}  // namespace runrecords

}  // namespace
