// The real program in a silent run against a loopback catalogue: a run with nothing to do ends
// at once, without a worker, with exit code 0.
#include <string>

#include "tests/app/manager/manager_window_fixture.h"
#include "tests/app/program/program_fixture.h"

using namespace veltrane;

namespace {

using managertest::Bytes;

TEST_F(ProgramTest, ASilentRunWithNothingToDoEnds) {
    veltrane::test::TestSite web;
    std::string base = web.Url("");
    base.pop_back();
    CatalogueBuilder catalogue;
    catalogue.AddDatabaseEntry(YString("Kernel"));  // a database: the install action runs
    YVariant server;
    server.SetText(YString(base.c_str()));
    catalogue.products.SetAttribute(YHashedName::FromLiteral("server"), server);
    web.Publish("download/ConnectionTest.pkgy", "ok");
    web.Publish("download/YInstallerDefinition.ybx", Bytes(catalogue.definition, true));
    web.Publish("download/PRODUCTSX.xml", Bytes(catalogue.products, false));
    web.Publish("download/YINSTALLERDATABASE.xml", Bytes(catalogue.database, false));
    env["VELTRANE_SERVER"] = base;
    env["VELTRANE_CA_FILE"] = web.CaFile();

    // The install action finds nothing to do and ends the run while the window is still being
    // built; the run must not then start a worker that nothing stops.
    const Outcome outcome = Run({"/silent"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err << Log();
    const std::string log = Log();
    EXPECT_TRUE(Has(log, "Install/change: Nothing new to install / change.")) << log;
    EXPECT_TRUE(Has(log, "\nAll Veltrane controls were created successfully."));
    EXPECT_FALSE(Has(log, "Starting download thread"));
}

}  // namespace
