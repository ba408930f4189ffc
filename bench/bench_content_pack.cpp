// Installing a 1 GiB drum pack already on disk (its whole-file MD5 against the side file, the
// extraction into the factory folder, the install log) beside the system's tools on the same
// files: md5sum of a tar of them, then tar -xf. Setup (not timed) writes the pack, its side file
// and the tar into a temp folder, which is also $VELTRANE_ROOT, and removes it at the end.
#include <benchmark/benchmark.h>

#include "bench/time_reporters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/content/drum_pack.h"
#include "app/manager/manager_log.h"
#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "io/streams/file_stream.h"
#include "io/streams/hash_stream.h"
#include "io/text/variant.h"
#include "xml/archive/archive.h"

namespace {

namespace stdfs = std::filesystem;

constexpr int kFiles = 64;
constexpr size_t kFileSize = size_t{16} << 20;  // 64 x 16 MiB = 1 GiB

YString Y(const std::string& text) { return FromNative(text); }

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

struct Fixture {
    stdfs::path root;
    int prepared = 0;

    void Prepare() {
        if (prepared++ > 0) return;
        const stdfs::path sources = root / "src";
        YXmlNode definition("Definition");
        std::vector<char> bytes(kFileSize);
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < kFiles; ++i) {
            for (size_t at = 0; at < kFileSize; at += 8) {  // xorshift: nothing to compress
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                std::memcpy(bytes.data() + at, &state, 8);
            }
            const std::string name = "Kit" + std::to_string(i / 16) + "/sample" + std::to_string(i) + ".wav";
            stdfs::create_directories((sources / name).parent_path());
            std::ofstream(sources / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            YVariant path;
            path.SetText(Y(name));
            definition.AddChild("file")->SetAttribute(YHashedName::FromLiteral("path"), path);
        }
        {
            YFileStream out(Y(Pack()), YFileStream::kWrite | YFileStream::kCreate);
            YArchive::Write(Y(sources.string()), definition, out, YArchive::SourceFiles(), 0);
        }
        // The side file as the downloader leaves it: digest, size.
        Shell("md5sum '" + Pack() + "' | cut -c1-32 > '" + Pack() + ".md5'");
        Shell("stat -c %s '" + Pack() + "' >> '" + Pack() + ".md5'");
        Shell("tar -cf '" + (root / "files.tar").string() + "' -C '" + sources.string() + "' Kit0 Kit1 Kit2 Kit3");
        stdfs::remove_all(sources);
        SaveRhythmoraConfig(Y((root / "ours").string()));
    }
    std::string Pack() const { return (root / "Drums.rhythmorapack").string(); }
    ~Fixture() {
        if (!root.empty()) stdfs::remove_all(root);
    }
};

Fixture fixture;

void BM_InstallDrumPack(benchmark::State& state) {
    fixture.Prepare();
    for (auto _ : state) {
        state.PauseTiming();
        stdfs::remove_all(fixture.root / "ours");
        state.ResumeTiming();
        InstallRhythmoraPack(ProgressReporter{}, Y(fixture.Pack()), YString("Drums"), true);
    }
}

void BM_Md5sumAndTar(benchmark::State& state) {
    fixture.Prepare();
    const stdfs::path target = fixture.root / "tar";
    const std::string tar = (fixture.root / "files.tar").string();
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
    fixture.root = ::mkdtemp(pattern);
    setenv("VELTRANE_ROOT", fixture.root.c_str(), 1);  // before any folder is looked up
    SilentMode = true;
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
