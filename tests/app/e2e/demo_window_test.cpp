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

TEST_F(DemoEndToEnd, RepairRestoresADeletedPluginFile) {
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

// The folder holds the drum pack too (ticked in its "Addons" window); the second root is fresh, so
// none of the user's folders exists there yet: the load makes the download folder for the pack,
// and the plug-ins and the pack install with the server stopped.
TEST_F(DemoEndToEnd, AnOfflineFolderWithAPackIsMadeThenInstalledOnAFreshRootWithTheServerStopped) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-make", root.Path()));
    EXPECT_TRUE(Has(report, "list \"Select which addons to download\": ticked Demo Kit | clicked Ok")) << report;
    for (const char* file :
         {"YINSTALLERDATABASE.ybx", "PRODUCTSX.xml", "YInstallerDefinition.ybx", "PKG/DemoEcho/DemoEcho_1.0.pkgy",
          "PKG/DemoEcho/DemoEcho_1.0.pkgy.md5", "PKG/DemoKeysVST3/DemoKeysVST3_1.0.pkgy",
          "PKG/FactoryPresets/FactoryPresets_1.0.pkgy", "DemoKit.rhythmorapack", "DemoKit.rhythmorapack.md5"})
        EXPECT_TRUE(fs::exists(Offline() / file)) << file;

    const fs::path second = SecondRootWithTheServerStopped();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-load", second));
    EXPECT_TRUE(Has(report, "YVeltrane is running in OFFLINE mode!")) << report;
    EXPECT_TRUE(Has(report, "Offline installation data has been successfully loaded.")) << report;
    EXPECT_FALSE(Has(report, "Cannot copy")) << report;
    const fs::path home = second / "home";
    const fs::path downloads = home / "Downloads/Corvanta";
    EXPECT_EQ(Tree(downloads), (std::set<std::string>{"DemoKit.rhythmorapack", "DemoKit.rhythmorapack.md5"}));
    EXPECT_EQ(veltrane::test::ReadFile(downloads / "DemoKit.rhythmorapack"),
              veltrane::test::ReadFile(Offline() / "DemoKit.rhythmorapack"));
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-install", second));
    for (const char* name : {"DemoEcho", "DemoChorus", "DemoKeys"}) {
        EXPECT_EQ(veltrane::test::ReadFile(home / ".vst/Corvanta" / (std::string(name) + ".so")),
                  std::string("Demo plug-in placeholder: ") + name + " 1.0\n");
        EXPECT_TRUE(fs::exists(home / ".vst3" / (std::string(name) + ".vst3/Contents/x86_64-linux") /
                               (std::string(name) + ".so")));
    }
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("content-install", second));
    EXPECT_EQ(Tree(second / "programs/Rhythmora/Demo Kit"), (std::set<std::string>{"Hat.wav", "Kick.wav", "Snare.wav"}));
    EXPECT_EQ(Leftovers(second), "");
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
