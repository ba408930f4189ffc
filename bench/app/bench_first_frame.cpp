// Start to first painted frame under an X server (run it under xvfb-run): the real program on the
// demo catalogue, served over HTTPS on the loopback, from a fresh root each time, beside a minimal
// SDL2 program opening a window of the same size (the floor any SDL program pays). Both draw in
// software: the program's windows go to the window system's surface without OpenGL, and so does
// the minimal window's (without that hint SDL first makes an OpenGL context to choose). The clock runs
// from the start of the process until one of its top-level windows is painted across its width:
// seven rows each with a pixel that is not black in their last sixteenth (the root is cleared to
// black first, so an unpainted window reads black). Prints both sides and the ratio (goal within
// 2x). Then the idle window: the program's processor time over 10 s with nothing to do, once it
// showed its first frame and settled for 2 s, drawn in software and through OpenGL (forced onto
// the X server's software rasteriser); goal below 0.1 s either way.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/app/x_watcher.h"
#include "bench/time_reporters.h"
#include "tools/test_server/loopback_server.h"

using namespace veltrane;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchx::DisplayEnvironment;
using benchx::ProcessorSeconds;
using benchx::Watcher;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

/// The demo catalogue on the loopback server, and a temp folder for the roots.
struct DemoSite {
    fs::path data = VELTRANE_DEMO_DATA, dir;
    std::unique_ptr<veltrane::test::LoopbackServer> server;
    std::string base;
    DemoSite() {
        std::string pattern = (fs::temp_directory_path() / "veltrane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        veltrane::test::LoopbackServer::Options options{.root = (data / "gen1").string(),
                                                        .tls = true,
                                                        .certFile = (data / "server.pem").string(),
                                                        .keyFile = (data / "server.key").string()};
        server = std::make_unique<veltrane::test::LoopbackServer>(options);
        base = server->Url("");
        base.pop_back();
    }
    ~DemoSite() {
        server.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

DemoSite& TheSite() {
    static DemoSite site;
    return site;
}

Watcher& TheWatcher() {
    static Watcher watcher;
    return watcher;
}

int g_windowSize[2] = {0, 0};

/// The program's environment on a fresh root of the demo site.
std::vector<std::string> ProgramEnvironment(DemoSite& site, int run) {
    const fs::path root = site.dir / ("root" + std::to_string(run));
    fs::create_directories(root);
    std::vector<std::string> environment = DisplayEnvironment();
    environment.insert(environment.end(), {"VELTRANE_ROOT=" + root.string(), "VELTRANE_SERVER=" + site.base,
                                           "VELTRANE_CA_FILE=" + (site.data / "ca.pem").string(),
                                           "VELTRANE_UPDATE_KEY=" + ReadAll(site.data / "update_key.txt")});
    return environment;
}

int g_programRuns = 0;
double g_idleSeconds[2] = {-1, -1};  // software, OpenGL

void BM_ProgramFirstFrame(benchmark::State& state) {
    Watcher& watcher = TheWatcher();
    if (watcher.display == nullptr) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    DemoSite& site = TheSite();
    for (auto _ : state) {
        const std::vector<std::string> environment = ProgramEnvironment(site, g_programRuns++);
        const double ms = watcher.TimeToFirstFrame({VELTRANE_PROGRAM}, environment, g_windowSize);
        if (ms < 0) {
            state.SkipWithError("the program showed no painted window");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}
BENCHMARK(BM_ProgramFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_MinimalSdlWindowFirstFrame(benchmark::State& state) {
    Watcher& watcher = TheWatcher();
    if (watcher.display == nullptr || g_windowSize[0] == 0) {
        state.SkipWithError("the program's window size is not known");
        return;
    }
    const std::vector<std::string> environment = DisplayEnvironment();
    for (auto _ : state) {
        const double ms = watcher.TimeToFirstFrame({MINIMAL_SDL_WINDOW, std::to_string(g_windowSize[0]),
                                                    std::to_string(g_windowSize[1])},
                                                   environment);
        if (ms < 0) {
            state.SkipWithError("the minimal window showed nothing");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}
BENCHMARK(BM_MinimalSdlWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The idle window's processor time over 10 s; argument 1 forces OpenGL (on the X server's
// software rasteriser, with a few threads of its own as the tests run it).
void BM_ProgramIdleTenSeconds(benchmark::State& state) {
    Watcher& watcher = TheWatcher();
    if (watcher.display == nullptr) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    const bool openGL = state.range(0) != 0;
    for (auto _ : state) {
        std::vector<std::string> environment = ProgramEnvironment(TheSite(), g_programRuns++);
        if (openGL) environment.insert(environment.end(), {"VELTRANE_FORCE_OPENGL=1", "LP_NUM_THREADS=2"});
        double seconds = -1;
        watcher.TimeToFirstFrame({VELTRANE_PROGRAM}, environment, nullptr, [&seconds](pid_t child) {
            usleep(2000 * 1000);  // the catalogue read and the first layouts settle
            const double before = ProcessorSeconds(child);
            usleep(10000 * 1000);
            seconds = ProcessorSeconds(child) - before;
        });
        if (seconds < 0) {
            state.SkipWithError("the program showed no painted window");
            return;
        }
        g_idleSeconds[openGL ? 1 : 0] = seconds;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProgramIdleTenSeconds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "start to first frame", "SDL2",
                  {{"manager window, demo data", "BM_ProgramFirstFrame/iterations:5/manual_time",
                    "BM_MinimalSdlWindowFirstFrame/iterations:5/manual_time", "<= 2"}});
    std::printf("window size %d x %d\n", g_windowSize[0], g_windowSize[1]);
    std::printf("\nidle window, processor s per 10 s (goal < 0.1): software %.3f, OpenGL %.3f\n", g_idleSeconds[0],
                g_idleSeconds[1]);
    return 0;
}
