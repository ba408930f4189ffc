// Making an offline installation folder beside `cp -r` of the same files. Setup (not timed)
// writes 1 GiB (or "--size-mib=N") as 32 content-pack files and 32 packages, each with its side
// file, where completed downloads leave them, in a folder of its own under $TMPDIR that goes
// when the program ends, also after a failure. Ours: the creation job into an empty folder (packs,
// packages, database; no setups). Reference: `cp -r` of the download folder and of the package
// folder into an empty folder.
#include <benchmark/benchmark.h>

#include "bench/time_reporters.h"
#include "bench/xml/tool_runs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/run/manager_log.h"
#include "app/offline/offline_folder_job.h"
#include "core/text/utf8_codec.h"
#include "xml/dom/widget_xml.h"

using namespace veltrane;

namespace {

using benchtools::Fresh;
using benchtools::Next;
using benchtools::Run;

namespace stdfs = std::filesystem;

constexpr int kFilesPerKind = 32;
int64_t g_totalMiB = 1024;

YString Y(const stdfs::path& path) { return FromNative(path.string()); }

void WriteRandom(const stdfs::path& path, int64_t bytes, uint32_t seed) {
    std::vector<uint32_t> block(1 << 16);
    uint32_t state = seed * 2654435761u + 1;
    std::ofstream out(path, std::ios::binary);
    for (int64_t left = bytes; left > 0;) {
        for (uint32_t& word : block) word = Next(state);
        const int64_t n = std::min<int64_t>(left, int64_t(block.size() * 4));
        out.write(reinterpret_cast<const char*>(block.data()), n);
        left -= n;
    }
    std::ofstream(path.string() + ".md5") << "d41d8cd98f00b204e9800998ecf8427e\n" << bytes << "\n\n";
}

struct Fixture {
    stdfs::path root;
    YXmlNode products{YString("products")};
    ManagerModel model;
    bool ready = false;

    void Prepare() {
        if (ready) return;
        ready = true;
        std::string pattern = (stdfs::temp_directory_path() / "bench_offline_folder_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a folder under %s\n", stdfs::temp_directory_path().c_str());
            std::exit(1);
        }
        root = pattern;
        model.state.DataFolder = Y(root / "data");
        model.state.AddonDownloadFolder = Y(root / "packs");
        stdfs::create_directories(root / "packs");
        const int64_t fileBytes = g_totalMiB * 1024 * 1024 / (2 * kFilesPerKind);
        model.settings.SetName(YString("Settings"));
        model.database.SetName(YString("database"));
        for (int i = 0; i < kFilesPerKind; ++i) {
            const std::string pack = "Pack" + std::to_string(i);
            WriteRandom(root / "packs" / (pack + ".yproduct"), fileBytes, i + 1);
            YXmlNode* product = products.AddChild(YString("item"));
            widgetxml::SetText(*product, "name", FromNative(pack));
            widgetxml::SetText(*product, "url", FromNative("/download/packs/" + pack + ".yproduct"));
            auto* record = new AddonItem(&model, product, model.settings.AddChild(YString("item")));
            model.addons.Append_String(record);
            model.offlinePacks.Append_String(FromNative(pack));

            const std::string folder = "PKG/Group" + std::to_string(i % 4);
            stdfs::create_directories(root / "data" / folder);
            const std::string file = "Package" + std::to_string(i) + "_1.0.pkgy";
            WriteRandom(root / "data" / folder / file, fileBytes, 1000 + i);
            auto* package = new PackageItem(&model, nullptr, nullptr, nullptr, FromNative("Package" + std::to_string(i)),
                                            FromNative(folder), YString());
            package->fileName = FromNative(file);
            package->localFilePath = Y(root / "data" / folder / file);
            package->downloaded = 1;  // its download completed
            model.packages.Append_String(package);
        }
    }
    void Remove() {
        std::error_code ignored;
        if (!root.empty()) stdfs::remove_all(root, ignored);
        root.clear();
    }
    ~Fixture() { Remove(); }
};

// A global, so that a tool that fails (benchtools::Run exits) still leaves no files behind.
Fixture g_fixture;

void BM_CreateOfflineFolder(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "offline";
    OfflineJobContext context;
    context.model = &g_fixture.model;
    g_fixture.model.offlineFolderPath = Y(target);
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(target);
        Run("/bin/sync", {});
        state.ResumeTiming();
        if (!CreateOfflineData(context)) {
            state.SkipWithError("the job failed");
            break;
        }
    }
}

void BM_CopyRecursive(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "reference";
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(target);
        Run("/bin/sync", {});
        state.ResumeTiming();
        Run("/bin/cp", {"-r", (g_fixture.root / "packs").string() + "/.", target.string()});
        Run("/bin/cp", {"-r", (g_fixture.root / "data" / "PKG").string(), target.string()});
    }
}

BENCHMARK(BM_CreateOfflineFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CopyRecursive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // "--size-mib=N" sets the amount of content for a quick run.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size-mib=", 11) == 0) {
            g_totalMiB = std::max<int64_t>(1, std::atoll(argv[i] + 11));
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    const std::string title = std::to_string(g_totalMiB) + " MiB offline folder";
    // "Within 1.1x of cp -r": ours / cp at most 1.1.
    RunAndCompare(count, arguments.data(), title.c_str(), "cp -r",
                  {{"create (cp -r)", "BM_CreateOfflineFolder/iterations:3/real_time",
                    "BM_CopyRecursive/iterations:3/real_time", "<= 1.1"}});
    g_fixture.Remove();
    return 0;
}
