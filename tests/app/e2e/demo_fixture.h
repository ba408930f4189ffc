#pragma once
// The demo catalogue served over HTTPS on the loopback with the demo CA (one server per suite,
// each test choosing the generation it serves) and the real program run against it under a fresh
// root per test; with the helpers that look at the trees a run leaves.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/app/program/program_fixture.h"
#include "tools/test_server/loopback_server.h"

using namespace veltrane;

namespace demotest {

namespace fs = std::filesystem;

inline const fs::path kData = VELTRANE_DEMO_DATA;

/// The files below a folder, relative to it.
inline std::set<std::string> Tree(const fs::path& folder) {
    std::set<std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

/// Files a run may never leave: temporaries of whole-file writes and partial downloads.
inline std::string Leftovers(const fs::path& folder) {
    std::string found;
    for (const std::string& file : Tree(folder)) {
        const std::string name = fs::path(file).filename().string();
        if (name.ends_with(".tmp") || name.ends_with(".part")) found += file + "\n";
    }
    return found;
}

class DemoEndToEnd : public ProgramTest {
protected:
    // One server for the suite; each test chooses the folder it serves.
    static void SetUpTestSuite() { StartServer(0); }
    /// The suite's server on the port (0: a free one), serving generation 1.
    static void StartServer(int port) {
        server = new veltrane::test::LoopbackServer({.root = (kData / "gen1").string(),
                                                     .tls = true,
                                                     .certFile = (kData / "server.pem").string(),
                                                     .keyFile = (kData / "server.key").string(),
                                                     .port = port});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ProgramTest::SetUp();
        server->ClearFaults();
        Serve("gen1");
        env["VELTRANE_SERVER"] = "https://127.0.0.1:" + std::to_string(server->Port());
        env["VELTRANE_CA_FILE"] = (kData / "ca.pem").string();
        std::string key = veltrane::test::ReadFile(kData / "update_key.txt");
        while (!key.empty() && key.back() == '\n') key.pop_back();
        env["VELTRANE_UPDATE_KEY"] = key;
    }

    static void Serve(const std::string& generation) { server->SetRoot((kData / generation).string()); }

    /// Stops the suite's server: connections are refused until TearDown brings it back on the
    /// same port.
    void StopServer() {
        server->Stop();
        stopped_ = true;
    }
    static void RestartServer() {
        const int port = server->Port();
        delete server;
        StartServer(port);
    }
    void TearDown() override {
        if (stopped_) RestartServer();
        stopped_ = false;
        ProgramTest::TearDown();
    }

    /// Runs one of the demo's window steps (the manager window driven in a user's place, on the
    /// headless server) under `stepRoot`; `report` gets what the step did and saw.
    Outcome Window(const std::string& step, const fs::path& stepRoot) {
        const fs::path file = root.Path() / ("window-" + step + ".txt");
        env["VELTRANE_ROOT"] = stepRoot.string();
        env["VELTRANE_HEADLESS"] = "1";
        Outcome outcome = Run({"--window", step, "--offline", Offline().string(), "--report", file.string()},
                              VELTRANE_DEMO_DRIVER);
        env["VELTRANE_ROOT"] = root.Path().string();
        report = veltrane::test::ReadFile(file);
        return outcome;
    }
    fs::path Offline() const { return root.Path() / "offline"; }
    /// Runs a window step that must end well: exit 0 and nothing failed in its report (callers
    /// wrap it in ASSERT_NO_FATAL_FAILURE).
    void WindowEndsWell(const std::string& step, const fs::path& stepRoot) {
        ASSERT_EQ(Window(step, stepRoot).exitCode, 0) << report << Log();
        ASSERT_FALSE(Has(report, "FAILED")) << report;
    }
    /// A fresh second root, with the server stopped: its window starts OFFLINE.
    fs::path SecondRootWithTheServerStopped() {
        StopServer();
        const fs::path second = root.Path() / "second";
        fs::create_directories(second);
        return second;
    }

    fs::path Home() const { return root.Path() / "home"; }
    fs::path Vst(const std::string& name) const { return Home() / ".vst/Corvanta" / (name + ".so"); }
    fs::path Vst3(const std::string& name) const {
        return Home() / ".vst3" / (name + ".vst3") / "Contents/x86_64-linux" / (name + ".so");
    }
    /// The plug-in folders hold nothing: as before the first install.
    void ExpectNoPluginFiles() const {
        EXPECT_EQ(Tree(Home() / ".vst"), std::set<std::string>{});
        EXPECT_EQ(Tree(Home() / ".vst3"), std::set<std::string>{});
    }
    fs::path Maker() const { return root.Path() / "programs/Corvanta"; }
    std::string Kernel() const {
        return veltrane::test::ReadFile(Maker() / "libdemokernel_avx2.so") +
               veltrane::test::ReadFile(Maker() / "libdemokernel_generic.so");
    }

    static inline veltrane::test::LoopbackServer* server = nullptr;
    std::string report;
    bool stopped_ = false;  // the test stopped the server
};

}  // namespace demotest
