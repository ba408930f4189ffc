// Preset backup and restore beside tar and gzip on the same folder. Setup (not timed) writes
// 2,000 presets files of 200 MB in all (text-like preset documents) into 20 product folders.
// Backup: the whole folder into one "presetbackup" container (zlib, entries compressed on the
// scheduler's workers) beside `tar -czf`. Restore: that container into an empty folder beside
// `tar -xzf` of the tar into an empty folder.
#include <benchmark/benchmark.h>

#include "bench/time_reporters.h"
#include "bench/xml/tool_runs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/array.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "presets/window/preset_backup.h"

using namespace veltrane;

namespace {

using benchtools::Fresh;
using benchtools::Next;
using benchtools::Run;

namespace stdfs = std::filesystem;

// With kTotalBytes this gives an average of 100,000 bytes a file. The restore also checks its
// result against this count.
constexpr int kFiles = 2000;
constexpr int64_t kTotalBytes = int64_t{200} * 1000 * 1000;

YString Y(const stdfs::path& path) { return FromNative(path.string()); }

// A presets document of about `size` bytes: presets with names, information and settings values.
std::string MakePresets(uint32_t seed, size_t size) {
    // The result is exactly `size` bytes long, which lets the fixture plan its total. Presets are
    // appended until the limit is reached, then the text is cut there and the 16 bytes of the
    // closing tag are put on the end.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Synthpresets>\n";
    // Each file number gives its own start state, so the contents repeat from run to run; the 7
    // keeps file 0 from starting at zero.
    uint32_t state = seed * 2654435761u + 7;
    while (text.size() + 16 < size) {
        text += "<preset name=\"Preset " + std::to_string(Next(state) % 100000) + "\" info=\"Author: A" +
                std::to_string(Next(state) % 50) + "\">";
        // Values lie in [0, 1) with six decimals: a draw of 250000 is written as "0.250000".
        for (int k = 0; k < 12; ++k)
            text += "<Knob" + std::to_string(k) + " value=\"" + std::to_string(Next(state) % 1000000 / 1e6) + "\"/>";
        text += "</preset>\n";
    }
    text.resize(size - 16);
    text += "</Synthpresets>\n";
    return text;
}

struct Fixture {
    stdfs::path root;
    stdfs::path base;
    bool ready = false;

    // Every benchmark calls this before its timed loop; the first call builds the files and later
    // ones return at once, so any subset of the benchmarks can run.
    void Prepare() {
        if (ready) return;
        ready = true;
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/bench_preset_backup_XXXXXX";
        root = ::mkdtemp(pattern);
        base = root / "base";
        const int64_t average = kTotalBytes / kFiles;
        int64_t left = kTotalBytes;
        for (int i = 0; i < kFiles; ++i) {
            // File 37 becomes Product17/Set37.presets; each product folder gets 100 files.
            const stdfs::path name = base / ("Product" + std::to_string(i % 20)) /
                                     ("Set" + std::to_string(i) + ".presets");
            // Sizes spread from 50,000 to 149,999 bytes: file 1 gets 50,000 + 7,919 = 57,919. The
            // last file takes what is left, about 299,000 bytes, so that the sum is exactly
            // kTotalBytes, the figure the throughput is computed from.
            const int64_t size = i == kFiles - 1 ? left : average / 2 + (static_cast<int64_t>(i) * 7919) % average;
            left -= size;
            stdfs::create_directories(name.parent_path());
            std::FILE* f = std::fopen(name.c_str(), "wb");
            const std::string content = MakePresets(static_cast<uint32_t>(i), static_cast<size_t>(size));
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        // The inputs of the two restore benchmarks, made here so that they don't depend on the
        // backup benchmarks having run. They lie beside `base`, not in it, and so stay out of the
        // archives.
        WritePresetBackup(Y(base), Y(root / "all.presetbackup"));
        Run("/usr/bin/tar", {"-czf", (root / "all.tar.gz").string(), "-C", base.string(), "."});
    }

    // Runs at program exit; `root` is still empty if no benchmark called Prepare.
    ~Fixture() {
        if (!root.empty()) stdfs::remove_all(root);
    }
};

Fixture g_fixture;

void BM_Backup(benchmark::State& state) {
    g_fixture.Prepare();
    // Written under a name of its own, so the container that BM_Restore reads stays untouched.
    for (auto _ : state) WritePresetBackup(Y(g_fixture.base), Y(g_fixture.root / "timed.presetbackup"));
    // Throughput counts the uncompressed bytes, as in the other three benchmarks, so the rates
    // compare directly.
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_TarCreate(benchmark::State& state) {
    g_fixture.Prepare();
    for (auto _ : state)
        Run("/usr/bin/tar", {"-czf", (g_fixture.root / "timed.tar.gz").string(), "-C", g_fixture.base.string(), "."});
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_Restore(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "ours";
    for (auto _ : state) {
        // Emptying the folder left by the previous iteration is kept off the clock.
        state.PauseTiming();
        Fresh(target);
        state.ResumeTiming();
        const PresetRestoreResult result = RestorePresetBackup(Y(target), Y(g_fixture.root / "all.presetbackup"));
        // A restore that skipped files would look fast, so a wrong count ends the run.
        if (result.count != kFiles) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_TarExtract(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "tar";
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(target);
        state.ResumeTiming();
        Run("/usr/bin/tar", {"-xzf", (g_fixture.root / "all.tar.gz").string(), "-C", target.string()});
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

// Wall time is what counts here, since the work happens on worker threads and in tar's own
// process. UseRealTime and Iterations(3) also shape the reported names, "/iterations:3/real_time",
// which main looks up: change them together.
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TarCreate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TarExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // "At least as fast as tar": ours / tar at most 1.
    RunAndCompare(argc, argv, "2,000 files, 200 MB", "tar",
                  {{"backup (tar -czf)", "BM_Backup/iterations:3/real_time", "BM_TarCreate/iterations:3/real_time",
                    "<= 1"},
                   {"restore (tar -xzf)", "BM_Restore/iterations:3/real_time", "BM_TarExtract/iterations:3/real_time",
                    "<= 1"}});
    return 0;
}
