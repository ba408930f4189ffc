// The demo's window steps end to end: the demo's driver runs the manager window in a process of
// its own on the headless server, clicking as a user does and answering the boxes, against the
// demo catalogue on the loopback. A deleted file is repaired; an offline folder is made, then
// loaded and installed from on a second root while the server is stopped.
#include <string>

#include "tests/app/e2e/demo_fixture.h"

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

TEST_F(DemoEndToEnd, AnOfflineFolderIsMadeThenInstalledOnASecondRootWithTheServerStopped) {
    ASSERT_EQ(Run({"/silent"}).exitCode, 0) << Log();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-make", root.Path()));
    for (const char* file : {"YINSTALLERDATABASE.ybx", "PRODUCTSX.xml", "YInstallerDefinition.ybx",
                             "PKG/DemoEcho/DemoEcho_1.0.pkgy", "PKG/DemoEcho/DemoEcho_1.0.pkgy.md5",
                             "PKG/DemoKeysVST3/DemoKeysVST3_1.0.pkgy", "PKG/FactoryPresets/FactoryPresets_1.0.pkgy"})
        EXPECT_TRUE(fs::exists(Offline() / file)) << file;

    const fs::path second = SecondRootWithTheServerStopped();
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-load", second));
    EXPECT_TRUE(Has(report, "YVeltrane is running in OFFLINE mode!")) << report;
    EXPECT_TRUE(Has(report, "Offline installation data has been successfully loaded.")) << report;
    ASSERT_NO_FATAL_FAILURE(WindowEndsWell("offline-install", second));
    const fs::path home = second / "home";
    for (const char* name : {"DemoEcho", "DemoChorus", "DemoKeys"}) {
        EXPECT_EQ(veltrane::test::ReadFile(home / ".vst/Corvanta" / (std::string(name) + ".so")),
                  std::string("Demo plug-in placeholder: ") + name + " 1.0\n");
        EXPECT_TRUE(fs::exists(home / ".vst3" / (std::string(name) + ".vst3/Contents/x86_64-linux") /
                               (std::string(name) + ".so")));
    }
    EXPECT_EQ(Leftovers(second), "");
}

}  // namespace
