// YBX load and save of the generated 20 MB catalogue beside the XML text parse and write of the
// same tree, in the same run. Goal: loading YBX at least 3x faster than parsing the text.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/catalogue_document.h"
#include "bench/time_reporters.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

namespace {

const std::string& Catalogue() { return CatalogueDocument(); }

// Parses the catalogue on first use. The node is never deleted, so every later user shares this
// one tree and no time goes into taking it down at exit.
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

// Saves the tree on the first request for each form and keeps the result; an empty string means
// "not made yet". The two forms have separate strings, so a reference to one stays valid when the
// other is made.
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
        // The tree is new in each iteration, and its destruction at the end of the loop body
        // counts towards the time, as it does in the YBX and copy loops.
        YXmlNode root;
        YMemoryStream stream;
        Attach(stream, Catalogue());
        root.ParseText(stream);
        benchmark::DoNotOptimize(root.ChildCount());
    }
}

void LoadYbxLoop(benchmark::State& state, bool compressed) {
    // Fetched before the loop, so a first save is never part of the load time.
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
        // A new stream each time, so the output's memory has to grow from nothing in every
        // iteration, as in BM_SaveYbx.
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

BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadYbx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadYbxCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveYbx)->Unit(benchmark::kMillisecond);

using RatioReporter = MedianTimeReporter;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Besides printing the sizes, this makes the text, the tree and both YBX forms before any
    // benchmark runs, so that none of them is charged for it.
    std::printf("text %.1f MB, YBX %.1f MB, compressed YBX %.1f MB\n", Catalogue().size() / 1048576.0,
                YbxBytes(false).size() / 1048576.0, YbxBytes(true).size() / 1048576.0);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Divides the text's time by the other one, so above 1 means YBX is faster: 300 ms against 100
    // ms prints 3.00x. Pairs without two positive times print nothing.
    auto ratio = [&](const char* label, const char* text, const char* ybx) {
        const double a = reporter.times[text], b = reporter.times[ybx];
        if (a > 0 && b > 0) std::printf("%-10s text %8.1f ms, YBX %8.1f ms, text/YBX %.2fx\n", label, a, b, a / b);
    };
    ratio("load", "BM_ParseText", "BM_LoadYbx");
    ratio("load (z)", "BM_ParseText", "BM_LoadYbxCompressed");
    ratio("save", "BM_WriteText", "BM_SaveYbx");
    // The figure under "YBX" in this line is the time of the tree copy, so its ratio is the
    // ceiling for the two load ratios above.
    ratio("copy floor", "BM_ParseText", "BM_CopyTree");
    return 0;
}
