// The records a run leaves say what its files are, on both catalogue shapes with the real
// program: a run over a package it could not fetch or install records none of the plug-ins that
// needed it, silently and in the window, also after a restart, and INSTALL / CHANGE installs them
// again.
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/app/e2e/demo_fixture.h"

using namespace veltrane;

namespace {

namespace runrecords {

using namespace demotest;

/// The "Installed" attribute of every item of a settings file, by name.
std::map<std::string, std::string> InstalledRecords(const fs::path& file) {
    std::map<std::string, std::string> records;
    const std::string text = veltrane::test::ReadFile(file);
    static const std::regex item(R"re(<item name="([^"]*)"([^>]*)>)re");
    static const std::regex installed(R"re(\bInstalled="([^"]*)")re");
    for (auto at = std::sregex_iterator(text.begin(), text.end(), item); at != std::sregex_iterator(); ++at) {
        const std::string attributes = (*at)[2];
        std::smatch value;
        records[(*at)[1]] = std::regex_search(attributes, value, installed) ? value[1].str() : "(none)";
    }
    return records;
}

/// The names a settings file records as installed.
std::set<std::string> RecordedAsInstalled(const fs::path& file) {
    std::set<std::string> names;
    for (const auto& [name, installed] : InstalledRecords(file))
        if (installed == "1") names.insert(name);
    return names;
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

INSTANTIATE_TEST_SUITE_P(Catalogues, DemoRunRecords, ::testing::Values(Shape::kBinaries, Shape::kPerPlugin),
                         ShapeParamName);

}  // namespace runrecords

}  // namespace
