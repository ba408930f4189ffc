// Installing a 1 GiB drum pack already on disk (its whole-file MD5 against the side file, the
// extraction into the factory folder, the install log) beside the system's tools on the same
// files: md5sum of a tar of them, then tar -xf. Setup (not timed) writes the pack, its side file
// and the tar into a temp folder, which is also $VELTRANE_ROOT, and removes it at the end.
#include <benchmark/benchmark.h>

#include "bench/app/drum_pack_bench.h"
#include "bench/time_reporters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/content/drum_pack.h"
#include "app/run/manager_log.h"
#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "io/streams/hash_stream.h"
#include "io/text/variant.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace {

namespace stdfs = std::filesystem;
using benchtools::Shell;
using benchtools::WriteDrumPackAndTar;

constexpr int kFiles = 64;
constexpr size_t kFileSize = size_t{16} << 20;  // 64 x 16 MiB = 1 GiB

YString Y(const std::string& text) { return FromNative(text); }

struct Fixture {
    stdfs::path root;
    ManagerModel model;  // the factory folder is one of its install roots
    int prepared = 0;

    void Prepare() {
        if (prepared++ > 0) return;
        WriteDrumPackAndTar(root / "src", Pack(), (root / "files.tar").string(), kFiles * kFileSize);
        // The side file as the downloader leaves it: digest, size.
        Shell("md5sum '" + Pack() + "' | cut -c1-32 > '" + Pack() + ".md5'");
        Shell("stat -c %s '" + Pack() + "' >> '" + Pack() + ".md5'");
        SaveRhythmoraConfig(Y((root / "ours").string()));
        model.rhythmoraFactoryPath = Y((root / "ours").string());
    }
    std::string Pack() const { return (root / "Drums.rhythmorapack").string(); }
    ~Fixture() {
        if (!root.empty()) stdfs::remove_all(root);
    }
};

Fixture g_fixture;

void BM_InstallDrumPack(benchmark::State& state) {
    g_fixture.Prepare();
    for (auto _ : state) {
        state.PauseTiming();
        stdfs::remove_all(g_fixture.root / "ours");
        state.ResumeTiming();
        InstallRhythmoraPack(g_fixture.model, ProgressReporter{}, Y(g_fixture.Pack()), YString("Drums"), true);
    }
}

void BM_Md5sumAndTar(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "tar";
    const std::string tar = (g_fixture.root / "files.tar").string();
    for (auto _ : state) {
        state.PauseTiming();
        stdfs::remove_all(target);
        stdfs::create_directories(target);
        state.ResumeTiming();
        Shell("md5sum '" + tar + "' > /dev/null && tar -xf '" + tar + "' -C '" + target.string() + "'");
    }
}

BENCHMARK(BM_InstallDrumPack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Md5sumAndTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_content_pack_XXXXXX";
    g_fixture.root = ::mkdtemp(pattern);
    setenv("VELTRANE_ROOT", g_fixture.root.c_str(), 1);  // before any folder is looked up
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.times["BM_InstallDrumPack"], tools = reporter.times["BM_Md5sumAndTar"];
    if (ours > 0 && tools > 0)
        std::printf("install a 1 GiB drum pack: ours %.0f ms, md5sum + tar -xf %.0f ms, ours/tools %.2f (goal <= 1.0)\n",
                    ours, tools, ours / tools);
    benchmark::Shutdown();
    return 0;
}
