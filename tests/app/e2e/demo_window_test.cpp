// The demo's window steps end to end: the demo's driver runs the manager window in a process of
// its own on the headless server, clicking as a user does and answering the boxes, against the
// demo catalogue on the loopback. A deleted file is repaired; an offline folder with the drum pack
// is made, then loaded and installed from on a fresh second root while the server is stopped.
#include <unistd.h>

#include <string>

#include "tests/app/e2e/demo_fixture.h"

using namespace veltrane;

namespace {

using namespace demotest;

TEST_P(DemoShapes, RepairRestoresADeletedPluginFile) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    fs::remove(Vst3("DemoEcho"));
    const Outcome outcome = Window("repair", root.Path());
    EXPECT_EQ(outcome.exitCode, 0) << report << Log();
    EXPECT_FALSE(Has(report, "FAILED")) << report;
    EXPECT_TRUE(Has(report, "clicked Repair installation")) << report;
    EXPECT_EQ(veltrane::test::ReadFile(Vst3("DemoEcho")), "Demo plug-in placeholder: DemoEcho 1.0\n");
    EXPECT_TRUE(Has(Log(), "Install/change of selected plugins finished successfully.")) << Log();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

/// The "Installed" attribute SettingsPlugins.xml holds for the plug-in.
std::string RecordedInstalled(const fs::path& dataFolder, const std::string& name) {
    const std::string text = veltrane::test::ReadFile(dataFolder / "SettingsPlugins.xml");
    const size_t at = text.find("<item name=\"" + name + "\"");
    if (at == std::string::npos) return "(none)";
    const size_t value = text.find("Installed=\"", at);
    return value == std::string::npos ? "(none)" : text.substr(value + 11, 1);
}

// An installed plug-in deselected, then INSTALL / CHANGE: the binaries package gives up its files
// (or, per plug-in, its own packages go), the run ends at once, and only that plug-in is gone.
TEST_P(DemoShapes, RemovingOnePluginInTheWindowEndsAndRemovesOnlyIt) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("remove-one", root.Path()));
    const std::vector<std::string> ended = ReportLines("removal ended in ");
    ASSERT_EQ(ended.size(), 1u) << report;
    EXPECT_LT(std::stoi(ended[0].substr(17)), 30) << report;
    EXPECT_TRUE(Has(report, "box: Information Install/change of selected plugins finished successfully.")) << report;
    EXPECT_FALSE(Has(report, "Database corrupt")) << report;
    EXPECT_TRUE(Has(report, "tile DemoEcho: (blank); record Installed=0")) << report;
    EXPECT_EQ(RecordedInstalled(DataFolder(), "DemoEcho"), "0");
    EXPECT_FALSE(fs::exists(Vst("DemoEcho")));
    EXPECT_FALSE(fs::exists(Vst3("DemoEcho")));
    for (const char* name : {"DemoChorus", "DemoKeys", "DemoLab"}) {
        EXPECT_TRUE(fs::exists(Vst(name))) << name;
        EXPECT_TRUE(fs::exists(Vst3(name))) << name;
        EXPECT_EQ(RecordedInstalled(DataFolder(), name), "1") << name;
    }
    EXPECT_TRUE(Has(Log(), "Install/change, Request uninstall for DemoEcho\r\n")) << Log();
    bool named = false;
    for (const std::string& line : LogLines())
        named = named || (line.rfind("  UNINSTALLING package ", 0) == 0 &&
                          line.find(PluginPackageName("DemoEcho")) != std::string::npos);
    EXPECT_TRUE(named) << Log();
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// "Repair installation" with an installed plug-in deselected: the others are repaired, the
// deselected one is removed in the same run, and every tile says what its record says.
TEST_P(DemoShapes, ARepairWithOnePluginDeselectedKeepsEveryTileTrueToItsRecord) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    fs::remove(Vst("DemoKeys"));  // repaired
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("repair-deselected", root.Path()));
    EXPECT_FALSE(Has(report, "Database corrupt")) << report;
    const std::vector<std::string> tiles = ReportLines("tile ");
    ASSERT_EQ(tiles.size(), 4u) << report;
    for (const std::string& tile : tiles) {
        const bool says = tile.find(": Installed") != std::string::npos;
        const bool holds = tile.ends_with("record Installed=1");
        EXPECT_EQ(says, holds) << tile;
    }
    EXPECT_TRUE(Has(report, "tile DemoEcho: (blank); record Installed=0")) << report;
    EXPECT_EQ(RecordedInstalled(DataFolder(), "DemoEcho"), "0");
    EXPECT_FALSE(fs::exists(Vst("DemoEcho")));
    EXPECT_EQ(veltrane::test::ReadFile(Vst("DemoKeys")), "Demo plug-in placeholder: DemoKeys 1.0\n");
    EXPECT_EQ(RecordedInstalled(DataFolder(), "DemoKeys"), "1");
    EXPECT_EQ(Leftovers(root.Path()), "");
}

// The folder holds the drum pack too (ticked in its "Addons" window); the second root is fresh, so
// none of the user's folders exists there yet: the load makes the download folder for the pack,
// shows the loaded plug-ins at once and they install in the same window with the server stopped.
TEST_P(DemoShapes, AnOfflineFolderWithAPackIsMadeThenInstalledOnAFreshRootWithTheServerStopped) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-make", root.Path()));
    EXPECT_TRUE(Has(report, "list \"Select which addons to download\": ticked Demo Kit, Demo Strings | clicked Ok"))
        << report;
    std::vector<std::string> files = {"YINSTALLERDATABASE.ybx",   "PRODUCTSX.xml",
                                      "YInstallerDefinition.ybx", "PKG/FactoryPresets/FactoryPresets_1.0.pkgy",
                                      "DemoKit.rhythmorapack",    "DemoKit.rhythmorapack.md5",
                                      "DemoStrings.yproduct"};
    for (const std::string& name : kPlugins)
        files.push_back(PluginPackage(name, shape == Shape::kBinaries ? "17.00" : "1.0"));
    files.push_back(PluginPackage("DemoEcho", shape == Shape::kBinaries ? "17.00" : "1.0") + ".md5");
    if (shape == Shape::kPerPlugin) files.push_back("PKG/DemoKeysVST3/DemoKeysVST3_1.0.pkgy");
    for (const std::string& file : files) EXPECT_TRUE(fs::exists(Offline() / file)) << file;

    const fs::path second = SecondRootWithTheServerStopped();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-load", second));
    EXPECT_TRUE(Has(report, "YVeltrane is running in OFFLINE mode!")) << report;
    EXPECT_TRUE(Has(report, "Offline installation data has been successfully loaded.")) << report;
    EXPECT_TRUE(Has(report, "offline data loaded; plug-in tiles shown: 4, pack tiles: 2")) << report;
    EXPECT_TRUE(Has(report, "installation ended")) << report;
    EXPECT_TRUE(Has(report, "box: Information Install/change of selected plugins finished successfully.")) << report;
    EXPECT_FALSE(Has(report, "box: Error")) << report;
    EXPECT_FALSE(Has(report, "Cannot copy")) << report;
    // The definition's folders came with it: the kernel and the presets are in the maker's folder.
    const std::set<std::string> maker = Tree(second / "programs/Corvanta");
    EXPECT_TRUE(maker.count("libdemokernel_avx2.so") + maker.count("libdemokernel_generic.so") == 1) << report;
    EXPECT_TRUE(maker.count("Presets/DemoEcho/Slapback.txt")) << report;
    const fs::path home = second / "home";
    const fs::path downloads = home / "Downloads/Corvanta";
    EXPECT_EQ(Tree(downloads), (std::set<std::string>{"DemoKit.rhythmorapack", "DemoKit.rhythmorapack.md5",
                                                      "DemoStrings.yproduct", "DemoStrings.yproduct.md5"}));
    EXPECT_EQ(veltrane::test::ReadFile(downloads / "DemoKit.rhythmorapack"),
              veltrane::test::ReadFile(Offline() / "DemoKit.rhythmorapack"));
    // The hidden category's tile is not offered: the three others are installed.
    for (const char* name : {"DemoEcho", "DemoChorus", "DemoKeys"}) {
        EXPECT_EQ(veltrane::test::ReadFile(home / ".vst/Corvanta" / (std::string(name) + ".so")),
                  std::string("Demo plug-in placeholder: ") + name + " 1.0\n");
    }
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-install", second));
    EXPECT_EQ(Tree(second / "programs/Rhythmora/Demo Kit"), (std::set<std::string>{"Hat.wav", "Kick.wav", "Snare.wav"}));
    EXPECT_EQ(Leftovers(second), "");
}

// A package and a pack that the server no longer has: each download is given up after its five
// attempts, the job ends, and it ends with the error box that names both (never the success box);
// neither the partial package nor the pack is put into the folder.
TEST_P(DemoShapes, AnOfflineFolderMadeWhileAPackageAndAPackAreMissingEndsNamingThem) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    const std::string package = PluginPackage("DemoEcho", shape == Shape::kBinaries ? "17.00" : "1.0");
    const fs::path download = ServeCopy("gen1");
    fs::remove(download / package);
    fs::remove(download / "content/DemoKit.rhythmorapack");
    fs::remove(DataFolder() / package);
    fs::remove(DataFolder() / (package + ".md5"));

    Window("offline-make", root.Path());
    EXPECT_TRUE(Has(report, "FAILED: the offline folder was not made")) << report;
    EXPECT_FALSE(Has(report, "successfully created")) << report;
    const std::string named = "the download of Demo Kit, " + PluginPackageName("DemoEcho") + " did not complete";
    EXPECT_TRUE(Has(report, "box: Error Offline installation data in ")) << report;
    EXPECT_TRUE(Has(report, named)) << report;
    EXPECT_TRUE(Has(Log(), "The log has the details: " + (DataFolder() / "log.txt").string())) << Log();
    EXPECT_TRUE(Has(Log(), "Download of Demo Kit failed after 5 attempts")) << Log();
    EXPECT_TRUE(Has(Log(), "Offline folder not complete, missing: Demo Kit, " + PluginPackageName("DemoEcho"))) << Log();
    EXPECT_FALSE(fs::exists(Offline() / package));
    EXPECT_FALSE(fs::exists(Offline() / "DemoKit.rhythmorapack"));
    EXPECT_TRUE(fs::exists(Offline() / "DemoStrings.yproduct"));
    EXPECT_TRUE(fs::exists(Offline() / "PKG/FactoryPresets/FactoryPresets_1.0.pkgy"));
}

// A display is named but refuses the program (here: none answers on it): the step fails saying so,
// rather than running the window on the headless server where no one sees it.
TEST_F(DemoEndToEnd, AWindowStepFailsWhenItsDisplayCannotBeOpened) {
    env.erase("VELTRANE_HEADLESS");
    env["DISPLAY"] = ":" + std::to_string(900 + ::getpid() % 90);
    const fs::path file = root.Path() / "window-repair.txt";
    Run({"--window", "repair", "--offline", Offline().string(), "--report", file.string()}, VELTRANE_DEMO_DRIVER);
    const std::string report = veltrane::test::ReadFile(file);
    EXPECT_TRUE(Has(report, "FAILED: the display \"" + env["DISPLAY"] + "\" could not be opened")) << report;
    EXPECT_FALSE(Has(report, "window shown")) << report;
}

}  // namespace
