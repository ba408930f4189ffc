// YBX load and save of the generated 12 MB catalogue beside the XML text parse and write of the
// same tree, in the same run. The text, the parsed tree and both YBX forms are built before any
// timed loop; every benchmark runs five repetitions and the medians are compared. Goal: loading
// YBX at least 3x faster than parsing the text (ratio YBX / text at most 0.33). The deep copy of
// the tree is the floor no loader can pass.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/xml/catalogue_document.h"
#include "bench/time_reporters.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const std::string& Catalogue() { return CatalogueDocument(); }

YXmlNode& Tree() {
    static YXmlNode* root = [] {
        auto* node = new YXmlNode;
        YMemoryStream stream;
        stream.Attach(const_cast<char*>(Catalogue().data()), static_cast<int64_t>(Catalogue().size()));
        node->ParseText(stream);
        return node;
    }();
    return *root;
}

const std::string& YbxBytes(bool compressed) {
    static std::string plain, packed;
    std::string& bytes = compressed ? packed : plain;
    if (bytes.empty()) {
        YMemoryStream out;
        Tree().SaveYbx(out, compressed);
        bytes.assign(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.GetSize()));
    }
    return bytes;
}

void Attach(YMemoryStream& stream, const std::string& bytes) {
    stream.Attach(const_cast<char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
}

void BM_ParseText(benchmark::State& state) {
    for (auto _ : state) {
        YXmlNode root;
        YMemoryStream stream;
        Attach(stream, Catalogue());
        root.ParseText(stream);
        benchmark::DoNotOptimize(root.ChildCount());
    }
}

void LoadYbxLoop(benchmark::State& state, bool compressed) {
    const std::string& bytes = YbxBytes(compressed);
    for (auto _ : state) {
        YXmlNode root;
        YMemoryStream stream;
        Attach(stream, bytes);
        root.LoadYbx(stream);
        benchmark::DoNotOptimize(root.ChildCount());
    }
}

void BM_LoadYbx(benchmark::State& state) { LoadYbxLoop(state, false); }
void BM_LoadYbxCompressed(benchmark::State& state) { LoadYbxLoop(state, true); }

// No reading at all: a deep copy of the loaded tree, what building the nodes, attributes and
// texts alone costs. Neither loader can be faster than this.
void BM_CopyTree(benchmark::State& state) {
    for (auto _ : state) {
        YXmlNode root;
        root.Assign(Tree());
        benchmark::DoNotOptimize(root.ChildCount());
    }
}

void BM_WriteText(benchmark::State& state) {
    for (auto _ : state) {
        YMemoryStream out;
        Tree().Save(out, false, false);
        benchmark::DoNotOptimize(out.GetSize());
    }
}

void BM_SaveYbx(benchmark::State& state) {
    for (auto _ : state) {
        YMemoryStream out;
        Tree().SaveYbx(out, false);
        benchmark::DoNotOptimize(out.GetSize());
    }
}

#define VELTRANE_YBX_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)
VELTRANE_YBX_BENCH(BM_ParseText);
VELTRANE_YBX_BENCH(BM_LoadYbx);
VELTRANE_YBX_BENCH(BM_LoadYbxCompressed);
VELTRANE_YBX_BENCH(BM_CopyTree);
VELTRANE_YBX_BENCH(BM_WriteText);
VELTRANE_YBX_BENCH(BM_SaveYbx);

std::string Median(const char* name) { return std::string(name) + "/repeats:5_median"; }

}  // namespace

int main(int argc, char** argv) {
    // Every input is made here, outside the timed loops.
    std::printf("text %.1f MB, YBX %.1f MB, compressed YBX %.1f MB, %d top-level nodes\n", Catalogue().size() / 1048576.0,
                YbxBytes(false).size() / 1048576.0, YbxBytes(true).size() / 1048576.0, Tree().ChildCount());
    RunAndCompare(argc, argv, "YBX beside the text", "text",
                  {{"load", Median("BM_LoadYbx"), Median("BM_ParseText"), "0.33"},
                   {"load (compressed)", Median("BM_LoadYbxCompressed"), Median("BM_ParseText"), "0.33"},
                   {"save", Median("BM_SaveYbx"), Median("BM_WriteText"), "-"},
                   {"copy floor", Median("BM_CopyTree"), Median("BM_ParseText"), "-"}});
    return 0;
}
