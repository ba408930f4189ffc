// Installing then uninstalling a package of 10,000 small files beside the system's tools on the
// same files: the install (part files written, then renamed over their targets) beside tar -xf of
// a tar of them, the uninstall (deletions noted, then carried out) beside rm -r of the folder.
// Setup (not timed) writes the files, the package container and the tar in a temp folder.
#include <benchmark/benchmark.h>

#include "bench/time_reporters.h"
#include "bench/xml/tool_runs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/install/file_installer.h"
#include "app/install/installation_engine.h"
#include "app/install/staged_run.h"
#include "app/run/manager_log.h"
#include "core/base/array.h"
#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "io/text/variant.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace {

using benchtools::Fresh;
using benchtools::Run;

namespace stdfs = std::filesystem;

// Spread evenly: 200 files in each of the 50 folders.
constexpr int kFiles = 10000;
constexpr int kFolders = 50;

YString Y(const std::string& text) { return FromNative(text); }

void Set(YXmlNode& node, const char* name, const std::string& text) {
    YVariant value;
    value.SetText(Y(text));
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

// Holds the inputs of all four benchmarks: one source tree, packed once as package.arc and once as
// files.tar, so both sides handle the same bytes. The first Prepare makes the temp folder, and the
// destructor removes it if it was made.
struct Fixture {
    stdfs::path root;
    bool ready = false;

    void Prepare() {
        if (ready) return;
        ready = true;
        char pattern[] = "/tmp/bench_install_files_XXXXXX";
        root = ::mkdtemp(pattern);
        const stdfs::path sources = root / "src";
        YXmlNode component("Component");
        std::vector<std::string> folders;
        for (int d = 0; d < kFolders; ++d) {
            const std::string folder = "folder" + std::to_string(d);
            folders.push_back(folder);
            YXmlNode* dir = component.AddChild("dir");
            Set(*dir, "name", folder);
            Set(*dir, "op", "create");
            // Stepping by the number of folders puts every index in exactly one folder: folder3
            // gets file3, file53 and so on up to file9953.
            for (int i = d; i < kFiles; i += kFolders) {
                const std::string name = "file" + std::to_string(i) + ".dat";
                // Sizes run from 200 to 1999 bytes and depend only on the index, so every run
                // packs the same content. File 1 has 200 + 7919 % 1800 = 919 bytes, all 'b'. The
                // largest product, 9999 * 7919, still fits an int.
                const std::string content(static_cast<size_t>(200 + (i * 7919) % 1800), static_cast<char>('a' + i % 26));
                stdfs::create_directories(sources / folder);
                std::FILE* f = std::fopen((sources / folder / name).c_str(), "wb");
                std::fwrite(content.data(), 1, content.size(), f);
                // Closing writes out the buffered bytes, which must be on disk before the archive
                // and tar read the file.
                std::fclose(f);
                YXmlNode* file = dir->AddChild("file");
                Set(*file, "name", name);
                Set(*file, "op", "create");
                Set(*file, "time", "2022-02-03 04:05:06");
                // Relative to the source folder handed to YArchive::Write, for example
                // "folder3/file53.dat", while "name" is the bare file name inside its dir node.
                Set(*file, "path", (stdfs::path(folder) / name).string());
            }
        }
        YFileStream out(Y((root / "package.arc").string()), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(Y(sources.string()), component, out, YArchive::SourceFiles(), 0);
        // The package is closed here because InstallOrUninstall opens it again by its path.
        out.Close();
        std::vector<std::string> arguments = {"-cf", (root / "files.tar").string(), "-C", sources.string()};
        // Naming the folders instead of "." makes the entries start with "folder0/", so they
        // unpack straight into the target.
        arguments.insert(arguments.end(), folders.begin(), folders.end());
        Run("/usr/bin/tar", arguments);
    }
    ~Fixture() {
        if (!root.empty()) stdfs::remove_all(root);
    }
};

Fixture g_fixture;

// One package serves both directions, and only options.uninstall tells them apart. Opening the
// archive is part of the measured time, and each call has its own engine and stage, so nothing is
// carried over from the call before.
void InstallOrUninstall(const stdfs::path& target, bool uninstall) {
    YArchive archive;
    archive.Open(Y((g_fixture.root / "package.arc").string()));
    // No window: progress goes nowhere, as in a silent run.
    ManagerModel model;
    model.options.SilentMode = true;
    InstallationEngine engine;
    engine.model = &model;
    // The engine only points at the model, the archive and the stage, so all three must stay alive
    // through FileInstaller and Commit.
    engine.archive = &archive;
    StagedRun stage;
    engine.staged = &stage;
    InstallOptions options;
    options.uninstall = uninstall ? 1 : 0;
    FileInstaller(engine, Y(target.string()), archive, true, options);
    // Part files get their final names and noted deletions are carried out here, so without this
    // call the benchmark would miss half the work.
    stage.Commit();  // what the engine does once the package performed
}

void Untar(const stdfs::path& target) {
    Run("/usr/bin/tar", {"-xf", (g_fixture.root / "files.tar").string(), "-C", target.string()});
}

void BM_Install(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "ours";
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied off the clock, so each iteration installs into a new folder and never replaces
        // files.
        Fresh(target);
        state.ResumeTiming();
        InstallOrUninstall(target, false);
    }
}

void BM_TarExtract(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "tar";
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(target);
        state.ResumeTiming();
        Untar(target);
    }
}

// An uninstall needs something to remove, so each iteration first installs the whole package with
// the clock stopped and times only the second call.
void BM_Uninstall(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "ours";
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(target);
        InstallOrUninstall(target, false);
        state.ResumeTiming();
        InstallOrUninstall(target, true);
    }
    // Looks at the tree after the last iteration; a leftover folder0 gives a message on stderr and
    // leaves the timings as they are.
    if (stdfs::exists(target / "folder0")) std::fprintf(stderr, "uninstall left files\n");
}

// rm takes the target folder away too, so each iteration makes it again and unpacks the tar before
// the clock starts.
void BM_RemoveTree(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "tar";
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(target);
        Untar(target);
        state.ResumeTiming();
        Run("/usr/bin/rm", {"-r", target.string()});
    }
}

// Real time counts the waiting for tar and rm, which run as processes of their own.
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TarExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Uninstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RemoveTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Each row pairs our benchmark with the tool's by full name, including
    // "/iterations:3/real_time"; a changed iteration count or clock in the registrations above has
    // to be repeated here.
    RunAndCompare(argc, argv, "10,000 files", "tar / rm",
                  {{"install (tar -xf)", "BM_Install/iterations:3/real_time", "BM_TarExtract/iterations:3/real_time",
                    "<= 1.3"},
                   {"uninstall (rm -r)", "BM_Uninstall/iterations:3/real_time", "BM_RemoveTree/iterations:3/real_time",
                    "<= 1.3"}});
    return 0;
}
