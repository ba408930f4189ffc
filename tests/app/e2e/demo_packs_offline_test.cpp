// Content packs whose download is given up, the offline folder made where the Settings page
// offers it and with the setup the versions database names, and the reasons the log gives for
// what failed: each through the real program (the window driven by the demo's driver on the
// headless server, or a silent run) against the demo catalogue on the loopback.
#include <sys/stat.h>

#include <string>

#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "tests/app/e2e/demo_fixture.h"
#include "tests/support/test_site.h"
#include "tools/test_server/test_pki.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace {

using namespace demotest;

/// The file's inode and modification time: the same file, untouched.
std::string Identity(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) return "<missing>";
    return std::to_string(info.st_ino) + "@" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

/// The "  info : " status lines of the log, in order.
std::vector<std::string> Statuses(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind("  info : ", 0) == 0) out.push_back(line.substr(9));
    return out;
}

class DemoPacksOffline : public DemoShapes {
protected:
    fs::path Downloads() const { return Home() / "Downloads/Corvanta"; }
    fs::path DrumSamples() const { return root.Path() / "programs/Rhythmora/Demo Kit"; }
    /// Serves a copy of generation 1 whose drum pack "Demo Kit" is gone (its side file stays).
    void ServeWithoutDemoKit() {
        const fs::path download = ServeCopy("gen1");
        ASSERT_TRUE(fs::remove(download / "content/DemoKit.rhythmorapack"));
    }
    /// What a run over the missing Demo Kit must end with: named in the box, on the status line
    /// and in the log, nothing of it left in the download folder, and no success as the last word.
    void ExpectDemoKitReported() {
        EXPECT_TRUE(Has(report,
                        "box: Error These addons could not be installed:  Demo Kit: Download of Demo Kit "
                        "failed after 5 attempts: The server answered 404 for Demo Kit."))
            << report;
        EXPECT_TRUE(Has(report, "status line: Installation of Demo Kit addon failed.")) << report;
        EXPECT_TRUE(Has(Log(),
                        "\nInstallation of Demo Kit addon failed.\nDemo Kit: Download of Demo Kit failed after 5 "
                        "attempts: The server answered 404 for Demo Kit.\r\n"))
            << Log();
        const std::vector<std::string> statuses = Statuses(LogLines());
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), "Installation of Demo Kit addon failed.") << Log();
        EXPECT_EQ(Tree(Downloads()).count("DemoKit.rhythmorapack"), 0u) << report;
        EXPECT_EQ(Tree(Downloads()).count("DemoKit.rhythmorapack.md5"), 0u) << report;
        EXPECT_FALSE(fs::exists(DrumSamples()));
        EXPECT_EQ(Leftovers(root.Path()), "");
    }
};

// "Install all" with Demo Kit missing on the server: its download is given up after five
// attempts, Demo Strings installs after it, and the run ends reporting Demo Kit like a failed
// installation; its tile offers it again.
TEST_P(DemoPacksOffline, InstallAllOverAMissingPackReportsItAndLeavesNoPartialFile) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(ServeWithoutDemoKit());
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-install-all", root.Path()));
    EXPECT_TRUE(Has(report, "tile Demo Kit: Installation failed")) << report;
    EXPECT_TRUE(Has(report, "tile Demo Strings: Installed version 1")) << report;
    EXPECT_TRUE(Has(Log(), "Installation of Demo Strings addon finished successfully.")) << Log();
    ExpectDemoKitReported();
    EXPECT_EQ(Tree(Downloads()), (std::set<std::string>{"DemoStrings.yproduct", "DemoStrings.yproduct.md5"}));
}

// "Download & Install" on the tile of the missing Demo Kit: the same report for the one pack.
TEST_P(DemoPacksOffline, DownloadAndInstallOfAMissingPackReportsIt) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(ServeWithoutDemoKit());
    EXPECT_EQ(Window("content-install", root.Path()).exitCode, 0) << report;
    EXPECT_TRUE(Has(report, "FAILED: Demo Kit was not installed (tile: Installation failed)")) << report;
    ExpectDemoKitReported();
    EXPECT_EQ(Tree(Downloads()), std::set<std::string>{});
}

// The offline folder the Settings page offers, the "Download to" folder itself: it is made. Demo
// Kit, installed from its tile before, already lies there and stays the same file; Demo Strings is
// downloaded into it; the packages, the catalogue and the setup the versions database names go
// beside them. The success box reads as text, not as mark-up.
TEST_P(DemoPacksOffline, TheDefaultOfflineFolderIsMadeAroundThePacksAlreadyInIt) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-install", root.Path()));
    const std::string kit = Identity(Downloads() / "DemoKit.rhythmorapack");
    const std::string kitSide = Identity(Downloads() / "DemoKit.rhythmorapack.md5");
    ASSERT_NE(kit, "<missing>");

    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-default", root.Path()));
    EXPECT_TRUE(Has(report, "offline folder shown: " + Downloads().string() + "\n")) << report;
    EXPECT_TRUE(Has(report, "list \"Select which addons to download\": ticked Demo Kit, Demo Strings | clicked Ok"))
        << report;
    EXPECT_TRUE(Has(report, "offline folder made")) << report;
    EXPECT_FALSE(Has(report, "box: Error")) << report;
    const std::vector<std::string> boxes = ReportLines("success box: ");
    ASSERT_EQ(boxes.size(), 1u) << report;
    EXPECT_EQ(boxes[0], "success box: Information|Offline installation data successfully created at: |" +
                            Downloads().string() +
                            "|Copy this folder i.e. to an external drive, and on the target computer, click the Load "
                            "offline installatin data button|Ok")
        << report;

    EXPECT_EQ(Identity(Downloads() / "DemoKit.rhythmorapack"), kit);
    EXPECT_EQ(Identity(Downloads() / "DemoKit.rhythmorapack.md5"), kitSide);
    const std::set<std::string> tree = Tree(Downloads());
    std::vector<std::string> expected =
        {"DemoKit.rhythmorapack",    "DemoStrings.yproduct",         "DemoStrings.yproduct.md5",
         "YINSTALLERDATABASE.ybx",   "YInstallerDefinition.ybx",     "PRODUCTSX.xml",
         "YVeltrane_02.09_setup.sh", "YVeltrane_02.09_setup.sh.sig", "PKG/FactoryPresets/FactoryPresets_1.0.pkgy"};
    for (const std::string& name : kPlugins)
        expected.push_back(PluginPackage(name, shape == Shape::kBinaries ? "17.00" : "1.0"));
    for (const std::string& file : expected) EXPECT_EQ(tree.count(file), 1u) << file;
    EXPECT_EQ(veltrane::test::ReadFile(Downloads() / "YVeltrane_02.09_setup.sh"),
              veltrane::test::ReadFile(Generation("gen1") / "download/yveltrane/YVeltrane_02.09_setup.sh"));
    EXPECT_FALSE(Has(Log(), "Copying file: " + (Downloads() / "DemoKit.rhythmorapack").string())) << Log();
    EXPECT_TRUE(Has(Log(), "The content packs are already in " + Downloads().string())) << Log();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// Generation 2 names its newest setup "YVeltrane_02.10_setup.sh": the offline folder fetches that
// file. With the setup gone from the server the folder is still made, and the box says which
// setup it lacks.
TEST_P(DemoPacksOffline, TheOfflineFolderCarriesTheSetupTheDatabaseNamesOrSaysItCouldNot) {
    const fs::path download = ServeCopy("gen2");
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-make", root.Path()));
    EXPECT_EQ(veltrane::test::ReadFile(Offline() / "YVeltrane_02.10_setup.sh"),
              veltrane::test::ReadFile(download / "yveltrane/YVeltrane_02.10_setup.sh"));
    EXPECT_TRUE(fs::exists(Offline() / "YVeltrane_02.10_setup.sh.sig"));
    EXPECT_FALSE(fs::exists(Offline() / "YVeltrane_02_10_setup.exe"));
    EXPECT_FALSE(Has(report, "could not be downloaded")) << report;

    fs::remove_all(Offline());
    ASSERT_TRUE(fs::remove(download / "yveltrane/YVeltrane_02.10_setup.sh"));
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-make", root.Path()));
    const std::vector<std::string> boxes = ReportLines("success box: ");
    ASSERT_EQ(boxes.size(), 1u) << report;
    EXPECT_TRUE(Has(boxes[0],
                    "|The setup YVeltrane_02.10_setup.sh could not be downloaded: the folder does not hold "
                    "it. The log has the reason.|Ok"))
        << boxes[0];
    EXPECT_TRUE(fs::exists(Offline() / "YINSTALLERDATABASE.ybx"));
    EXPECT_TRUE(fs::exists(Offline() / "PKG/FactoryPresets/FactoryPresets_1.1.pkgy"));
    EXPECT_FALSE(fs::exists(Offline() / "YVeltrane_02.10_setup.sh"));
    EXPECT_TRUE(Has(Log(), "Setup: YVeltrane_02.10_setup.sh could not be downloaded.")) << Log();
    // The log gives the server's answer.
    EXPECT_TRUE(Has(Log(), "Download error: Cannot download the file. The server answered 404.")) << Log();
}

// An offline folder whose FactoryPresets package is missing or cut short, loaded on a fresh root
// with the server stopped: INSTALL / CHANGE ends with the error box naming what the folder lacks,
// the buttons come back, and nothing is installed or recorded.
TEST_P(DemoPacksOffline, AnOfflineFolderThatLacksAPackageEndsTheRunNamingIt) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-make", root.Path()));
    const fs::path made = root.Path() / "made";
    fs::rename(Offline(), made);
    const fs::path second = SecondRootWithTheServerStopped();
    struct Case {
        const char* what;
        bool cut;  // cut short, else missing
        const char* lacks;
    };
    for (const Case& c : {Case{"missing", false, "its package file"},
                          Case{"cut short", true, "its whole package file (the file there is cut short)"}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(second);
        fs::create_directories(second);
        fs::remove_all(Offline());
        fs::copy(made, Offline(), fs::copy_options::recursive);
        const fs::path package = Offline() / "PKG/FactoryPresets/FactoryPresets_1.0.pkgy";
        ASSERT_TRUE(fs::exists(package));
        if (c.cut) fs::resize_file(package, fs::file_size(package) / 2);
        else fs::remove(package);

        EXPECT_EQ(Window("offline-load", second).exitCode, 0) << report;
        const std::string lacks =
            std::string("Cannot download FactoryPresets package in offline mode: the offline installation data lacks ") +
            c.lacks + ".";
        EXPECT_TRUE(Has(report, "box: Error " + lacks)) << report;
        EXPECT_TRUE(Has(report, "INSTALL / CHANGE enabled again")) << report;
        EXPECT_FALSE(Has(report, "finished successfully")) << report;
        EXPECT_EQ(Tree(second / "home/.vst"), std::set<std::string>{});
        EXPECT_EQ(Tree(second / "home/.vst3"), std::set<std::string>{});
        const std::string plugins = veltrane::test::ReadFile(second /
                                                             "home/.local/share/Corvanta/Downloader/SettingsPlugins.xml");
        EXPECT_FALSE(Has(plugins, "Installed=\"1\"")) << plugins;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DemoPacksOffline, ::testing::Values(Shape::kBinaries, Shape::kPerPlugin), ShapeParamName);

/// Writes the package at `original` to `target` (with its side file) with the entry whose "path"
/// is `from` installed under the file name `to` (its "name"): the same bytes, another file.
void RenameEntry(const fs::path& original, const fs::path& target, const std::string& from, const std::string& to) {
    const std::string bytes = veltrane::test::ReadFile(original);
    YArchive archive;
    archive.Open(FromNative(original.string()));
    std::vector<YXmlNode*> files;
    archive.CollectSubItems(YString("file"), files);
    ASSERT_EQ(archive.Flags(), 0u);  // the demo's entries are stored as they are, the definition last
    int64_t end = 0;
    bool renamed = false;
    for (YXmlNode* file : files) {
        end = std::max(end, file->GetRequiredAttribute(YHashedName::FromLiteral("filestart")).ToInt64() +
                                file->GetRequiredAttribute(YHashedName::FromLiteral("filesize")).ToInt64());
        YString path;
        file->GetAttributeText(path, YHashedName::FromLiteral("path"), YString());
        if (ToNative(path) != from) continue;
        YVariant name;
        name.SetText(FromNative(to));
        file->SetAttribute(YHashedName::FromLiteral("name"), name);
        renamed = true;
    }
    ASSERT_TRUE(renamed) << from;
    YMemoryStream definition;
    YArchive::WriteDefinition(archive, definition, archive.Flags());
    const std::string written = bytes.substr(0, static_cast<size_t>(end)) +
                                std::string(reinterpret_cast<const char*>(definition.Data()),
                                            static_cast<size_t>(definition.GetSize()));
    veltrane::test::WriteFile(target, written);
    WriteSideFile(target);
}

class DemoReasons : public DemoPerPlugin {};

// A plug-in file whose name the file system refuses (over 255 bytes): the log gives the system's
// reason before the run's answer, and the silent run fails.
TEST_F(DemoReasons, AFileThatCannotBeMadeLogsTheSystemsReason) {
    const fs::path download = ServeCopy("gen1");
    const std::string name = std::string(300, 'e') + ".so";
    ASSERT_NO_FATAL_FAILURE(RenameEntry(Generation("gen1") / "download/PKG/DemoEcho/DemoEcho_1.0.pkgy",
                                        download / "PKG/DemoEcho/DemoEcho_1.0.pkgy", "DemoEcho.so", name));
    EXPECT_EQ(Run({"/silent", "DemoEcho"}).exitCode, 5) << Log();
    const std::string target = (Home() / ".vst/Corvanta" / name).string();
    const std::vector<std::string> lines = LogLines();
    size_t at = 0;
    while (at < lines.size() && lines[at] != "    Rewriting file " + target) ++at;
    ASSERT_LT(at + 2, lines.size()) << Log();
    EXPECT_EQ(lines[at + 1], "ERROR: Could not create file \"" + target + "\". File name too long") << Log();
    EXPECT_EQ(lines[at + 2], "    File could NOT been created. Terminating.") << Log();
    EXPECT_FALSE(fs::exists(Vst("DemoEcho")));
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// A server whose certificate no trusted authority signed: the connection test says so, and the
// OFFLINE start that follows calls nothing corrupt.
TEST_F(DemoReasons, ACertificateFailureIsNamed) {
    const std::string ca = root.File("other-ca.pem");
    veltrane::test::TestCertificateAuthority("Unrelated Demo CA").WriteCertificate(ca);
    env["VELTRANE_CA_FILE"] = ca;
    EXPECT_EQ(Run({"/silent"}).exitCode, 2) << Log();
    EXPECT_TRUE(Has(Log(), "The connection test failed: The server's certificate could not be verified (")) << Log();
    EXPECT_FALSE(Has(Log(), "corrupt")) << Log();
    ExpectNoPluginFiles();
}

// What a guard swallows reaches the log with its context, its message and its source place
// relative to the tree: a window-state file that cannot be read.
TEST_F(DemoReasons, ErrorReportsNameTheirContextAndTheirPlaceInTheTree) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    veltrane::test::WriteFile(Home() / ".local/share/Corvanta/YVeltrane/Window_YVeltrane.winstate", "<not xml");
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-install", root.Path()));
    std::vector<std::string> reports;
    for (const std::string& line : LogLines())
        if (line.rfind("Error report: ", 0) == 0) reports.push_back(line);
    bool stateReported = false;
    for (const std::string& line : reports) {
        // "Error report: <context>: <message> (<file>:<line>)", the file relative to the tree.
        const size_t open = line.rfind(" (");
        ASSERT_NE(open, std::string::npos) << line;
        EXPECT_EQ(line.back(), ')') << line;
        EXPECT_NE(line.find(": ", 14), std::string::npos) << line;
        EXPECT_NE(line[open + 2], '/') << line;
        EXPECT_NE(line.substr(open).find(".cpp:"), std::string::npos) << line;
        stateReported = stateReported || line.rfind("Error report: YControl::LoadWindowStateFile: ", 0) == 0;
    }
    EXPECT_TRUE(stateReported) << Log();
    EXPECT_TRUE(Has(Log(), "(gui/control/window_state_file.cpp:")) << Log();
}

}  // namespace
