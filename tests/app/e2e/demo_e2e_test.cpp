// The demo catalogue end to end: the real program, silent, against the generated catalogue served
// over HTTPS on the loopback with the demo CA, under a fresh root per test. Trees, versions,
// settings files, log lines and exit codes; faults end with their message and leave nothing
// half-installed.
#include <regex>
#include <string>
#include <vector>

#include "app/install/installation_engine.h"
#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "xml/dom/xml_node.h"
#include "tests/app/e2e/demo_fixture.h"

using namespace veltrane;

namespace {

using namespace demotest;

/// How often the part stands in the text.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_P(DemoShapes, InstallOfTheFirstGeneration) {
    const Outcome outcome = Run({"/silent"});
    ASSERT_EQ(outcome.exitCode, 0) << Log();
    // Every plug-in of the definition, the hidden category's too.
    for (const std::string& name : kPlugins) {
        EXPECT_EQ(veltrane::test::ReadFile(Vst(name)), "Demo plug-in placeholder: " + name + " 1.0\n");
        EXPECT_EQ(veltrane::test::ReadFile(Vst3(name)), "Demo plug-in placeholder: " + name + " 1.0\n");
    }
    EXPECT_NE(Kernel().find("17.00"), std::string::npos);  // one processor variant
    EXPECT_EQ(Tree(Maker() / "Presets"), (std::set<std::string>{"DemoEcho/Slapback.txt", "DemoKeys/Soft Piano.txt"}));
    if (shape == Shape::kBinaries) {
        // The by-plug-in package puts the files of the plug-ins it was asked for.
        EXPECT_EQ(Tree(Maker() / "UserPresets"), (std::set<std::string>{"DemoEcho/Tape.txt", "DemoKeys/Warm.txt"}));
    }
    EXPECT_TRUE(Has(Log(), "Veltrane is in ONLINE mode"));
    EXPECT_TRUE(Has(Log(), "Install/change of selected plugins finished successfully."));
    EXPECT_TRUE(fs::exists(DataFolder() / ("Uninstall/" + PluginPackageName("DemoEcho") + ".state")));
    // A silent run installs plug-ins only: the content packs are left to the content-pack page.
    for (const std::string& file : Tree(root.Path())) {
        EXPECT_EQ(file.find("DemoKit"), std::string::npos) << file;
        EXPECT_EQ(file.find("Kick.wav"), std::string::npos) << file;
        EXPECT_EQ(file.find("Cello"), std::string::npos) << file;
    }
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// A silent uninstall right after the install runs to its end and leaves the plug-in folders
// empty; its lines name each package it removes (it downloaded none of them).
TEST_P(DemoShapes, UninstallAfterTheInstallEmptiesThePluginFolders) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const Outcome outcome = Run({"/silent", "/uninstall"});
    ASSERT_EQ(outcome.exitCode, 0) << Log();
    ExpectNoPluginFiles();
    EXPECT_TRUE(Has(Log(), "Uninstallation of all plugins finished successfully.")) << Log();
    const std::string binaries = PluginPackageName("DemoEcho");
    EXPECT_TRUE(Has(Log(), "  UNINSTALLING package " + binaries + "\r\n")) << Log();
    EXPECT_TRUE(Has(Log(), "info : Unistallation of " + binaries + " package finished successfully.")) << Log();
    EXPECT_FALSE(Has(Log(), "UNINSTALLING package \r\n")) << Log();
    EXPECT_FALSE(Has(Log(), "Unistallation of  package")) << Log();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// Generation 2 raises DemoEcho and the kernel and adds a preset; the uninstall then leaves the
// plug-in folders as before the first run. The update run installs each updated package once:
// the silent installation that follows it leaves what the update installed.
TEST_P(DemoShapes, UpdateToTheSecondGeneration) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    Serve("gen2");
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.1\n");
    EXPECT_EQ(veltrane::test::ReadFile(Vst3("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.1\n");
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoChorus")), "Demo plug-in placeholder: DemoChorus 1.0\n");
    EXPECT_NE(Kernel().find("17.01"), std::string::npos);
    EXPECT_TRUE(fs::exists(Maker() / "Presets/DemoChorus/Wide.txt"));
    EXPECT_FALSE(Has(Log(), "for mapping")) << Log();
    // Each updated package (the plug-in's, the kernel variant of this processor, the presets)
    // is installed once.
    const std::string echo = shape == Shape::kBinaries ? "/VURAdozavu_binx64_17.01.pkgy" : "/DemoEcho_1.1.pkgy";
    const std::vector<std::pair<std::string, std::string>> updated = {{"/PKG/", echo},
                                                                      {"/PKG/Kernel", "_17.01.pkgy"},
                                                                      {"/PKG/FactoryPresets/", "FactoryPresets_1.1.pkgy"}};
    for (const auto& [folder, file] : updated) {
        size_t lines = 0;
        for (const std::string& line : LogLines()) {
            if (line.rfind("  INSTALLING package ", 0) == 0 && line.find(folder) != std::string::npos &&
                line.ends_with(file))
                ++lines;
        }
        EXPECT_EQ(lines, 1u) << file << "\n" << Log();
    }
    EXPECT_EQ(Leftovers(root.Path()), "");
}

TEST_P(DemoShapes, UninstallAfterTheUpdateLeavesThePluginFoldersAsBefore) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    Serve("gen2");
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    EXPECT_EQ(Run({"/silent", "/uninstall"}).exitCode, 0) << Log();
    ExpectNoPluginFiles();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// "/voruvid" after "/silent" is the option, not a plug-in list: the cloud host's run installs
// every plug-in in the VST3 format only.
TEST_P(DemoShapes, VoruvidAfterSilentIsAnOptionNotAList) {
    const Outcome outcome = Run({"/silent", "/voruvid"});
    ASSERT_EQ(outcome.exitCode, 0) << Log();
    for (const std::string& name : kPlugins) {
        EXPECT_TRUE(fs::exists(Vst3(name))) << name;
        EXPECT_FALSE(fs::exists(Vst(name))) << name;
    }
    EXPECT_FALSE(Has(Log(), "Unknown plug-in")) << Log();
}

// OFFLINE, a silent uninstall works from what the last online run left in the data folder: the
// definition it used, the installer database and the installed packages' own records.
TEST_P(DemoShapes, ASilentUninstallWithTheServerStoppedRemovesThePlugins) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    StopServer();
    const Outcome outcome = Run({"/silent", "/uninstall"});
    EXPECT_EQ(outcome.exitCode, 0) << Log();
    EXPECT_TRUE(Has(Log(), "Veltrane is in OFFLINE mode!")) << Log();
    ExpectNoPluginFiles();
    EXPECT_EQ(Count(Log(), "Uninstallation of all plugins finished successfully."), 1u) << Log();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// A package the settings record as installed that the kept definition no longer lists is
// uninstalled from its own record (its state file) by the silent uninstall of everything, which
// names it in the log; nothing of it stays.
TEST_F(DemoEndToEnd, ASilentUninstallRemovesAPackageTheDefinitionNoLongerLists) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_FALSE(Tree(Maker() / "Presets").empty());
    const YString kept = FromNative((DataFolder() / "YInstallerDefinition.ybx").string());
    YXmlNode definition;
    definition.LoadFile(kept);
    YXmlNode* presets = nullptr;
    for (YXmlNode* files = definition.FirstChild(); files; files = files->NextSibling()) {
        YString path;
        files->GetAttributeText(path, YHashedName::FromLiteral("path"), YString());
        if (ToNative(path).find("FactoryPresets") != std::string::npos) presets = files;
    }
    ASSERT_NE(presets, nullptr);
    definition.RemoveChild(presets, false);
    {
        YFileStream out(kept, YFileStream::kWrite | YFileStream::kCreate);
        definition.SaveYbx(out, false);
        out.Close();
    }
    StopServer();
    // Without its state file nothing says which files are the package's: the run ends with 5
    // naming the package, whose files stay.
    const fs::path state = DataFolder() / "Uninstall/FactoryPresets.state";
    const std::string record = veltrane::test::ReadFile(state);
    fs::remove(state);
    EXPECT_EQ(Run({"/silent", "/uninstall"}).exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "FactoryPresets: File")) << Log();
    EXPECT_FALSE(Tree(Maker() / "Presets").empty());

    veltrane::test::WriteFile(state, record);
    EXPECT_EQ(Run({"/silent", "/uninstall"}).exitCode, 0) << Log();
    EXPECT_TRUE(Has(Log(), "Package FactoryPresets is recorded as installed but no longer listed")) << Log();
    ExpectNoPluginFiles();
    EXPECT_EQ(Tree(Maker() / "Presets"), std::set<std::string>{});
    const std::string settings = veltrane::test::ReadFile(DataFolder() / "SettingsPackage.xml");
    EXPECT_FALSE(std::regex_search(settings, std::regex(R"re(<item name="FactoryPresets"[^>]*Installed="1")re")))
        << settings;
}

// Where nothing on the machine says which files are the plug-ins' (no run left the definition),
// the silent uninstall fails and says why; the plug-ins stay.
TEST_P(DemoShapes, ASilentUninstallThatCannotKnowThePackagesFailsSayingWhy) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    fs::remove(DataFolder() / "YInstallerDefinition.ybx");
    StopServer();
    const Outcome outcome = Run({"/silent", "/uninstall"});
    EXPECT_EQ(outcome.exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "Uninstall: the list of packages is not available")) << Log();
    EXPECT_TRUE(fs::exists(Vst("DemoEcho")));
}

// The log says each thing once: no line of a silent uninstall of one plug-in repeats the line
// before it, and a box answered unseen is one line.
TEST_P(DemoShapes, LogLinesAreWrittenOnce) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_EQ(Run({"/silent", "DemoEcho", "/uninstall"}).exitCode, 0) << Log();
    EXPECT_FALSE(fs::exists(Vst("DemoEcho")));
    EXPECT_TRUE(fs::exists(Vst("DemoKeys")));
    EXPECT_EQ(Count(Log(), "Uninstallation of all plugins finished successfully."), 1u) << Log();
    const std::vector<std::string> lines = LogLines();
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].find("info : ") == std::string::npos) continue;
        EXPECT_NE(lines[i], lines[i - 1]) << "line " << i;
    }
    env["VELTRANE_HEADLESS"] = "1";
    EXPECT_EQ(Run({"/help"}).exitCode, 3);
    EXPECT_EQ(Count(Log(), "Usage: {yveltrane}"), 1u) << Log();
}

// A program run without an update key (the variable set empty outranks one built in) never
// starts a setup, and its log says once that self-update is off.
TEST_F(DemoEndToEnd, WithoutAnUpdateKeySelfUpdateIsOffAndTheLogSaysItOnce) {
    env["VELTRANE_UPDATE_KEY"] = "";  // no key, whatever the build carries
    env["VELTRANE_HEADLESS"] = "1";
    Serve("gen2");  // offers 02.10
    const Outcome outcome = Run({});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err << Log();
    EXPECT_EQ(Count(Log(), "No update key is configured: self-update is off"), 1u) << Log();
    EXPECT_TRUE(Has(Log(), "No update key is configured; YVeltrane_02.10_setup.sh was not started.")) << Log();
    EXPECT_FALSE(fs::exists(root.Path() / "demo-setup-started.txt"));
    EXPECT_TRUE(Has(Log(), "Veltrane GUI created successfully.")) << Log();
}

TEST_F(DemoEndToEnd, ServerDownEndsWithTwoAndTheOfflineLines) {
    env["VELTRANE_SERVER"] = "https://127.0.0.1:1";  // nothing listens there
    const Outcome outcome = Run({"/silent"});
    EXPECT_EQ(outcome.exitCode, 2) << Log();
    EXPECT_TRUE(Has(Log(), "Veltrane is in OFFLINE mode!"));
    EXPECT_TRUE(Has(Log(), "Error: Could not fully connect to company servers."));
    ExpectNoPluginFiles();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

TEST_F(DemoPerPlugin, ABlockCorruptEveryTimeGivesUpAndInstallsNothingOfIt) {
    // A copy of the first generation whose DemoKeys archive no longer matches its side file.
    const fs::path copy = root.Path() / "served";
    fs::copy(Generation("gen1"), copy, fs::copy_options::recursive);
    const fs::path archive = copy / "download/PKG/DemoKeys/DemoKeys_1.0.pkgy";
    std::string bytes = veltrane::test::ReadFile(archive);
    bytes.back() = static_cast<char>(bytes.back() ^ 0x5a);
    veltrane::test::WriteFile(archive, bytes);
    server->SetRoot(copy.string());

    const Outcome outcome = Run({"/silent"});
    EXPECT_EQ(outcome.exitCode, 5) << Log();
    EXPECT_TRUE(Has(Log(), "Download of DemoKeys failed after 5 attempts")) << Log();
    // The run installs nothing without the package it gave up.
    ExpectNoPluginFiles();
    EXPECT_FALSE(fs::exists(Vst("DemoKeys")));
    // Only verified blocks stay on disk: this archive is one short block, so nothing of it.
    const fs::path local = DataFolder() / "PKG/DemoKeys/DemoKeys_1.0.pkgy";
    EXPECT_TRUE(!fs::exists(local) || fs::file_size(local) == 0);
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// The faults of a download that mends itself: the item waits its back-off and the next attempt
// installs it whole.
const char* const kKeysPackage = "/download/PKG/DemoKeys/DemoKeys_1.0.pkgy";

/// The requests the server saw for one path.
std::vector<veltrane::test::RecordedRequest> RequestsFor(const veltrane::test::LoopbackServer& server,
                                                         const std::string& path) {
    std::vector<veltrane::test::RecordedRequest> found;
    for (const auto& request : server.Requests())
        if (request.path == path) found.push_back(request);
    return found;
}

TEST_F(DemoPerPlugin, ABlockCorruptOnceIsFetchedAgainAndInstalled) {
    server->SetFaults({.corruptByte = 0, .requests = 1, .path = kKeysPackage});
    const size_t before = RequestsFor(*server, kKeysPackage).size();
    const Outcome outcome = Run({"/silent"});
    ASSERT_EQ(outcome.exitCode, 0) << Log();
    EXPECT_EQ(RequestsFor(*server, kKeysPackage).size() - before, 2u);
    EXPECT_TRUE(Has(Log(), "MD5 mismatch detected")) << Log();
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoKeys")), "Demo plug-in placeholder: DemoKeys 1.0\n");
    EXPECT_TRUE(Has(Log(), "Install/change of selected plugins finished successfully."));
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// A connection dropped inside the first block: nothing of it was verified, so the next attempt
// asks again from the start (a resume from a later block is covered by the downloader's own
// tests; the demo's archives are each one short block).
TEST_F(DemoPerPlugin, ACutConnectionIsResumedFromTheLastVerifiedBlock) {
    server->SetFaults({.cutAfter = 16, .cutKeepsLength = true, .requests = 1, .path = kKeysPackage});
    const size_t before = RequestsFor(*server, kKeysPackage).size();
    const Outcome outcome = Run({"/silent"});
    ASSERT_EQ(outcome.exitCode, 0) << Log();
    const auto requests = RequestsFor(*server, kKeysPackage);
    ASSERT_EQ(requests.size() - before, 2u);
    EXPECT_TRUE(Has(Log(), "Exception Transferred a partial file")) << Log();
    EXPECT_TRUE(requests.back().range.empty() || requests.back().range == "bytes=0-") << requests.back().range;
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoKeys")), "Demo plug-in placeholder: DemoKeys 1.0\n");
    EXPECT_TRUE(fs::exists(Vst3("DemoKeys")));
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// The roads on both catalogue shapes (the window steps' too, demo_window_test.cpp).
INSTANTIATE_TEST_SUITE_P(Catalogues, DemoShapes, ::testing::Values(Shape::kBinaries, Shape::kPerPlugin), ShapeParamName);

}  // namespace
