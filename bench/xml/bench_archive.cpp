// Archive extraction and writing beside the system's tar, gzip and bzip2 on the same files.
// Setup (not timed) builds 2,000 files of 256 MiB in a temp folder: the first half goes into a
// zlib container and a tar.gz (gzip -9), the second half into a bzip2 container and a tar.bz2
// (bzip2 -9). Extraction: both of our containers beside tar -xzf and tar -xjf of the two tars.
// Writing: all 2,000 files into one zlib container on the scheduler's workers beside
// single-threaded gzip -9 of a tar of the same files.
#include <benchmark/benchmark.h>

#include "bench/time_reporters.h"
#include "bench/xml/tool_runs.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/array.h"
#include "core/progress_port.h"
#include "io/files/file.h"
#include "io/streams/file_stream.h"
#include "core/text/utf8_codec.h"
#include "xml/archive/archive.h"

using namespace veltrane;

namespace {

using benchtools::Fresh;
using benchtools::Next;
using benchtools::Run;

namespace stdfs = std::filesystem;

constexpr int kFiles = 2000;
constexpr int64_t kTotalBytes = int64_t{256} << 20;

YString Y(const stdfs::path& path) { return FromNative(path.string()); }

// Text-like bytes: words of a vocabulary of 512 with a stray byte now and then. Compresses about
// 3.4:1, like typical package content, without the very long match chains of a tiny vocabulary.
std::string MakeContent(uint32_t seed, size_t size) {
    static const std::vector<std::string> words = [] {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789<>=\"/ .";
        std::vector<std::string> list;
        uint32_t state = 12345;
        for (int i = 0; i < 512; ++i) {
            std::string word;
            const uint32_t length = 3 + Next(state) % 8;
            for (uint32_t k = 0; k < length; ++k) word += kLetters[Next(state) % (sizeof kLetters - 1)];
            list.push_back(word + ' ');
        }
        return list;
    }();
    std::string text;
    text.reserve(size + 16);
    uint32_t state = seed * 2654435761u + 7;
    while (text.size() < size) {
        const uint32_t r = Next(state);
        if ((r & 15) == 0) {
            text += static_cast<char>(r >> 24);
        } else {
            text += words[(r >> 8) & 511];
        }
    }
    text.resize(size);
    return text;
}

struct Fixture {
    stdfs::path root;
    stdfs::path sources;
    std::vector<std::string> names;
    bool ready = false;

    void Prepare() {
        if (ready) return;
        ready = true;
        char pattern[] = "/tmp/bench_archive_XXXXXX";
        root = ::mkdtemp(pattern);
        sources = root / "src";
        const int64_t average = kTotalBytes / kFiles;
        int64_t left = kTotalBytes;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "folder" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".dat";
            int64_t size = i == kFiles - 1 ? left : average / 2 + (static_cast<int64_t>(i) * 7919) % average;
            left -= size;
            stdfs::create_directories((sources / name).parent_path());
            std::FILE* f = std::fopen((sources / name).c_str(), "wb");
            const std::string content = MakeContent(static_cast<uint32_t>(i), static_cast<size_t>(size));
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
            names.push_back(name);
        }
        WriteContainer(root / "zlib.arc", 0, kFiles / 2,
                       ArchiveFlags::CompressedEntries | ArchiveFlags::CompressedDefinition);
        WriteContainer(root / "bzip2.arc", kFiles / 2, kFiles,
                       ArchiveFlags::CompressedEntries | ArchiveFlags::CompressedDefinition | ArchiveFlags::Bzip2);
        Tar(root / "first.tar", 0, kFiles / 2);
        Tar(root / "second.tar", kFiles / 2, kFiles);
        Tar(root / "all.tar", 0, kFiles);
        Run("/usr/bin/gzip", {"-9", "-k", "-f", (root / "first.tar").string()});
        Run("/usr/bin/bzip2", {"-9", "-k", "-f", (root / "second.tar").string()});
    }

    YXmlNode* Definition(int from, int to) const {
        YXmlNode* definition = YXmlNode::New("Package");
        for (int i = from; i < to; ++i) YArchive::AddEntry(FromNative(names[static_cast<size_t>(i)]), *definition);
        return definition;
    }

    void WriteContainer(const stdfs::path& target, int from, int to, uint32_t flags) const {
        YXmlNode* definition = Definition(from, to);
        YFileStream out(Y(target), YFileStream::kWrite | YFileStream::kCreate);
        YArchive::Write(Y(sources), *definition, out, YArchive::SourceFiles(), flags);
        out.Close();
        YXmlNode::Delete(definition);
    }

    void Tar(const stdfs::path& target, int from, int to) const {
        std::vector<std::string> arguments = {"-cf", target.string(), "-C", sources.string()};
        for (int i = from; i < to; ++i) arguments.push_back(names[static_cast<size_t>(i)]);
        Run("/usr/bin/tar", arguments);
    }

    ~Fixture() {
        if (!root.empty()) stdfs::remove_all(root);
    }
};

Fixture g_fixture;

void BM_ExtractContainers(benchmark::State& state) {
    g_fixture.Prepare();
    const stdfs::path target = g_fixture.root / "ours";
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(target);
        state.ResumeTiming();
        for (const char* name : {"zlib.arc", "bzip2.arc"}) {
            YArchive archive;
            archive.Open(Y(g_fixture.root / name));
            ProgressReporter reporter;
            archive.Extract(Y(target), reporter, nullptr, nullptr, false);
        }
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
        Run("/usr/bin/tar", {"-xzf", (g_fixture.root / "first.tar.gz").string(), "-C", target.string()});
        Run("/usr/bin/tar", {"-xjf", (g_fixture.root / "second.tar.bz2").string(), "-C", target.string()});
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_WriteContainer(benchmark::State& state) {
    g_fixture.Prepare();
    for (auto _ : state) {
        g_fixture.WriteContainer(g_fixture.root / "written.arc", 0, kFiles,
                                 ArchiveFlags::CompressedEntries | ArchiveFlags::CompressedDefinition);
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

void BM_GzipSingleThread(benchmark::State& state) {
    g_fixture.Prepare();
    for (auto _ : state) Run("/usr/bin/gzip", {"-9", "-k", "-f", (g_fixture.root / "all.tar").string()});
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}

BENCHMARK(BM_ExtractContainers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TarExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WriteContainer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GzipSingleThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto find = [&](const std::string& prefix) { return reporter.TimeWithPrefix(prefix); };
    const double extract = find("BM_ExtractContainers"), tar = find("BM_TarExtract");
    const double write = find("BM_WriteContainer"), gzip = find("BM_GzipSingleThread");
    if (extract > 0 && tar > 0)
        std::printf("extract 256 MiB: ours %.0f ms, tar -xzf + tar -xjf %.0f ms, tar/ours %.2f (goal >= 1)\n", extract,
                    tar, tar / extract);
    if (write > 0 && gzip > 0)
        std::printf("write 256 MiB: ours %.0f ms, gzip -9 %.0f ms, gzip/ours %.2f (goal >= 3 on 8 cores)\n", write, gzip,
                    gzip / write);
    benchmark::Shutdown();
    return 0;
}
