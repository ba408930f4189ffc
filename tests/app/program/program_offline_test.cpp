// The real program building its window when the server cannot be reached or has no connection
// test file: OFFLINE mode.
#include <string>
#include <vector>

#include "tests/app/program/program_fixture.h"
#include "tests/support/test_site.h"

using namespace veltrane;

namespace {

TEST_F(ProgramTest, OfflineRunsWithAndWithoutTheWindow) {
    veltrane::test::TestSite web;  // serves nothing: every file is missing
    std::string emptySite = web.Url("");
    emptySite.pop_back();
    struct Case {
        std::vector<std::string> arguments;
        bool reachable;  // the empty site (404) instead of a closed port
        bool headless;   // a window run on the headless server
        int exitCode;
        bool worker;  // the download thread was started
    };
    const Case cases[] = {
        {{"/silent", "PluginA;PluginB"}, false, false, 2, false},  // no worker, no wait
        {{"/SILENT"}, true, false, 2, false},
        // An uninstall goes on OFFLINE; with no catalogue on the machine it cannot know the
        // packages: it fails at start, without a worker.
        {{"/silent", "/uninstall"}, true, false, 5, false},
        {{}, true, true, 0, true},  // the window's modal run, answered at once
    };
    const char* const offline[] = {
        "Veltrane is in OFFLINE mode!",
        "Error: Could not fully connect to company servers. You either have no internet connection or are behind a "
        "firewall.\nPlease connect to the internet and allow HTTP protocol and port 80 (TCP), if you are using VPN.",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        if (c.reachable) {
            env["VELTRANE_SERVER"] = emptySite;
            env["VELTRANE_CA_FILE"] = web.CaFile();
        }
        if (c.headless) env["VELTRANE_HEADLESS"] = "1";
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err << Log();
        const std::string log = Log();
        EXPECT_TRUE(Has(log, offline[0]));
        EXPECT_EQ(Has(log, offline[1]), !c.headless);  // the window run shows a box instead
        EXPECT_EQ(Has(log, "\nClosing Veltrane, error code: 2"), c.exitCode == 2);
        EXPECT_EQ(Has(log, "Starting download thread"), c.worker);
        EXPECT_EQ(Has(log, "Uninstall: the list of packages is not available"),
                  c.arguments.size() == 2 && c.arguments[1] == "/uninstall");
    }
}

}  // namespace
