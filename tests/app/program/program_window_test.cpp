// The real program building its window: a newer signed setup started in its place.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program/program_fixture.h"
#include "tests/app/signing_keys.h"
#include "tests/support/test_site.h"

using namespace veltrane;

namespace {

// A newer signed setup is started instead of the window, with "/silent" and "/run" as its own
// arguments; it is made executable first, since a download is not.
TEST_F(ProgramTest, ASignedNewerSetupIsStartedInsteadOfTheWindow) {
    veltrane::test::TestSite web;
    const KeyPair keys;
    const std::string marker = root.File("setup-ran.txt");
    const std::string setup = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker + ".part'\nmv '" + marker + ".part' '" +
                              marker + "'\n";
    web.Publish("download/ConnectionTest.pkgy", "ok");
    web.Publish("download/YVELTRANEDATABASE.xml",
                "<root><yveltrane_installers name=\"AVAILABLE_VERSIONS_PC\"><yveltrane version=\"03.00\" "
                "setupname=\"setup_0300.run\"/></yveltrane_installers></root>");
    web.Publish("download/yveltrane/setup_0300.run", setup);
    web.Publish("download/yveltrane/setup_0300.run.sig", keys.SignSetup("setup_0300.run", "03.00", setup));
    env["VELTRANE_UPDATE_KEY"] = ToNative(keys.Public());  // outranks a key built into the program
    std::string base = web.Url("");
    base.pop_back();
    env["VELTRANE_SERVER"] = base;
    env["VELTRANE_CA_FILE"] = web.CaFile();
    env["VELTRANE_HEADLESS"] = "1";

    const Outcome outcome = Run({});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err << Log();
    const std::string log = Log();
    const size_t launching = log.find("Launching new Veltrane setup for update.");
    ASSERT_NE(launching, std::string::npos) << log;
    EXPECT_NE(log.find("Launched new Veltrane setup for update.", launching), std::string::npos);
    // The setup runs detached: wait (bounded) for what it wrote.
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(veltrane::test::ReadFile(marker), "/silent\n/run\n");
    EXPECT_FALSE(std::filesystem::exists(DataFolder() / "Settings.xml"));  // nothing stored
}

}  // namespace
