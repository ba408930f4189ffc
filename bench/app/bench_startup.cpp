// The manager window as the program builds and shows it, from catalogues on the loopback HTTPS
// server (connection test, self-update check, the three catalogue files, the database cache, the
// tiles with their pictures), until its first frame is painted; with pictures on disk, until the
// shown tiles' pictures are painted too (its closing is not timed). Every row leaves out what the
// program adds around the window: the process's start, the X server (the window is shown on the
// headless window server) and the textured style (it paints in the flat style); bench_first_frame
// and bench_big_catalogue time the program itself under an X server. Beside it the curl program
// fetching the same files: 1,000 and 10,000 packages (goal within 3x), and 1,000 and 10,000
// plug-ins, one package each, whose tile pictures are on disk already (curl fetches the five files
// and reads, as file:// addresses, as many of the pictures on disk as the window showed; goal
// within 3x at 1,000, and 10,000 within 11x of 1,000). And the first frame
// of 1,000 plug-ins whose pictures are on disk (without waiting for the pictures, and with them)
// beside one whose pictures are still to fetch, which the window fetches on a thread of its own
// after it is shown (goal: no slower).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/catalogue/plugin_item.h"
#include "app/download/server_access.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/manager/plugins_page.h"
#include "app/program/program_services.h"
#include "bench/gui/headless_window.h"
#include "bench/app/plugin_site.h"
#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/caption/caption.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/basic/static_texts.h"
#include "io/net/http_client.h"
#include "io/streams/memory_stream.h"
#include "tools/demo/catalogue_builder.h"
#include "tools/test_server/loopback_server.h"
#include "tools/test_server/test_pki.h"

using namespace veltrane;

namespace {

using benchsite::kFiles;
using benchsite::Site;
namespace fs = std::filesystem;

Site& TheSite(int packages, bool plugins = false) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Site>> sites;
    std::unique_ptr<Site>& site = sites[{packages, plugins}];
    if (!site) site = std::make_unique<Site>(packages, plugins);
    site->Use();
    return *site;
}

/// How many pictures the window from that many plug-ins showed (the reference reads as many).
std::map<int, int32_t> g_shownPictures;

/// Three runs each; BENCH_ITERATIONS=<n> asks for another number (1 to profile one run).
int BenchIterations() {
    const char* value = std::getenv("BENCH_ITERATIONS");
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 3;
}

/// Paints what the window marked, as the frame tick does.
void PaintWindow(YWindowSystem& system, ManagerWindow& window) {
    window.UpdateWindow();
    while (system.PumpMessages() > 0) {
    }
}

/// Shows the window and paints its first frame; with `pictures`, also the pictures its shown
/// tiles asked for, as the window's timer hands them over. Returns how many pictures it shows.
int32_t ShowFirstFrame(YWindowSystem& system, ManagerWindow& window, bool pictures) {
    window.ShowWindow();
    PaintWindow(system, window);
    PluginsPage* page = PluginsPage::Of(window.pluginsPage);
    if (!pictures || page == nullptr) return 0;
    for (;;) {
        page->WaitForPictures();
        if (page->ApplyArrivedPictures() == 0) break;
        window.UpdateLayout();
        PaintWindow(system, window);
    }
    int32_t shown = 0;
    for (PluginItem* plugin : window.model.plugins) shown += plugin->picture.Width() > 0 ? 1 : 0;
    return shown;
}

void BM_ManagerWindowStartup(benchmark::State& state) {
    const int packages = static_cast<int>(state.range(0));
    const bool plugins = state.range(1) != 0;
    const bool freshPictures = state.range(1) == 2;   // none on disk: the window fetches them
    const bool firstFrameOnly = state.range(1) == 3;  // on disk, but timed to the first frame alone
    const Site& site = TheSite(packages, plugins);
    HeadlessBenchWindow gui(10, 10);
    InstallCaption();
    InstallGuiServices();
    InstallManagerStartupServices();
    RunOptions options;  // a run with the window, as a user starts it
    RunState run;
    run.DataFolder = YString::FromLatin1((site.dir / "data").string());
    for (auto _ : state) {
        state.PauseTiming();
        if (freshPictures) fs::remove_all(site.dir / "data" / "PluginPictures");
        state.ResumeTiming();
        auto window = std::make_unique<ManagerWindow>(gui.root.get(), options, run);
        const int32_t shown = ShowFirstFrame(*gui.system, *window, plugins && !freshPictures && !firstFrameOnly);
        state.PauseTiming();  // what a user waits for ends with the first frame: its closing is not timed
        if (window->model.packages.Count() != packages || (plugins && window->model.plugins.Count() != packages))
            state.SkipWithError("the catalogue was not read");
        if (plugins && !freshPictures && !firstFrameOnly && shown == 0) state.SkipWithError("no tile showed its picture");
        state.counters["pictures"] = shown;
        g_shownPictures[packages] = shown;
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ManagerWindowStartup)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({1000, 2})
    ->Args({1000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations());

// The five files the window asks for, and with plug-ins the pictures the window showed too, read
// from the data folder as the window reads them (a config file names them all: one curl run).
void BM_CurlSameFiles(benchmark::State& state) {
    const Site& site = TheSite(static_cast<int>(state.range(0)), state.range(1) != 0);
    fs::create_directories(site.dir / "local");
    {
        std::ofstream config(site.dir / "curl.conf");
        std::vector<std::string> paths;
        for (const char* file : kFiles) paths.push_back(std::string("/download/") + file);
        for (std::string& path : paths) path = site.base + path;
        const int32_t shown = state.range(1) != 0 ? g_shownPictures[static_cast<int>(state.range(0))] : 0;
        if (state.range(1) != 0 && shown == 0) state.SkipWithError("the window's run showed no picture");
        for (int32_t i = 0; i < shown && i < static_cast<int32_t>(site.pictures.size()); ++i) {
            const fs::path name = fs::path(site.pictures[static_cast<size_t>(i)]).filename();
            paths.push_back("file://" + (site.dir / "data" / "PluginPictures" / name).string());
        }
        for (size_t i = 0; i < paths.size(); ++i)
            config << "url = \"" << paths[i] << "\"\noutput = \""
                   << (site.dir / "local" / ("f" + std::to_string(i))).string() << "\"\n";
    }
    const std::string command = "curl -sS --fail --cacert '" + site.caFile + "' -K '" + (site.dir / "curl.conf").string() +
                                "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
}
BENCHMARK(BM_CurlSameFiles)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations());

}  // namespace

int main(int argc, char** argv) {
    RunTimeCollector runs;
    RunRegisteredBenchmarks(argc, argv, runs);
    // The runs' names end with the iteration count asked for.
    const std::string iterations = "/iterations:" + std::to_string(BenchIterations());
    const auto ms = [&runs, &iterations](const char* name) { return runs.MillisecondsOf(name + iterations); };
    PrintComparison(
        "manager start-up", "curl",
        {{"window from 1,000 packages", ms("BM_ManagerWindowStartup/1000/0"), ms("BM_CurlSameFiles/1000/0"), "<= 3"},
         {"window from 10,000 packages", ms("BM_ManagerWindowStartup/10000/0"), ms("BM_CurlSameFiles/10000/0"), "<= 3"},
         {"1,000 plug-ins, shown pictures", ms("BM_ManagerWindowStartup/1000/1"), ms("BM_CurlSameFiles/1000/1"), "<= 3"}});
    PrintComparison("1,000 plug-ins, first frame", "to fetch",
                    {{"pictures on disk", ms("BM_ManagerWindowStartup/1000/3"), ms("BM_ManagerWindowStartup/1000/2"),
                      "<= 1"},
                     {"and the shown pictures", ms("BM_ManagerWindowStartup/1000/1"), ms("BM_ManagerWindowStartup/1000/2"),
                      "-"}});
    std::printf(
        "\nevery window row: in this process, on the headless window server, in the flat style (no process\n"
        "start, no X server, no textured style: bench_first_frame and bench_big_catalogue time those)\n");
    PrintComparison("plug-ins, pictures on disk", "1,000",
                    {{"10,000 against 1,000", ms("BM_ManagerWindowStartup/10000/1"), ms("BM_ManagerWindowStartup/1000/1"),
                      "<= 11"}});
    return 0;
}
