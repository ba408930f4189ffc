// XML text parsing and writing of a generated 12 MB catalogue beside pugixml on the same bytes,
// and the memory the loaded tree takes. Prints both times and their ratio.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "bench/xml/catalogue_document.h"
#include "bench/time_reporters.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

const std::string& Catalogue() { return CatalogueDocument(); }

void LoadOurs(YXmlNode& root) {
    const std::string& document = Catalogue();
    YMemoryStream stream;
    stream.Attach(const_cast<char*>(document.data()), static_cast<int64_t>(document.size()));
    root.ParseText(stream);
}

void BM_ParseOurs(benchmark::State& state) {
    for (auto _ : state) {
        YXmlNode root;
        LoadOurs(root);
        benchmark::DoNotOptimize(root.ChildCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Catalogue().size()));
}

void BM_ParsePugixml(benchmark::State& state) {
    const std::string& document = Catalogue();
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result result = doc.load_buffer(document.data(), document.size());
        benchmark::DoNotOptimize(result.status);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

void BM_WriteOurs(benchmark::State& state) {
    YXmlNode root;
    LoadOurs(root);
    for (auto _ : state) {
        YMemoryStream out;
        root.Save(out, false, false);
        benchmark::DoNotOptimize(out.GetSize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Catalogue().size()));
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_WritePugixml(benchmark::State& state) {
    pugi::xml_document doc;
    doc.load_buffer(Catalogue().data(), Catalogue().size());
    for (auto _ : state) {
        StringWriter out;
        doc.save(out, "\t");
        benchmark::DoNotOptimize(out.text.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Catalogue().size()));
}

BENCHMARK(BM_ParseOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePugixml)->Unit(benchmark::kMillisecond);

using RatioReporter = MedianTimeReporter;

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Catalogue();
    // Measured first, in a fresh process: the pools keep their blocks once taken.
    const double fileBytes = static_cast<double>(Catalogue().size());
    size_t before = HeapInUse();
    {
        auto* root = new YXmlNode;
        LoadOurs(*root);
        const size_t ours = HeapInUse() - before;
        delete root;
        before = HeapInUse();
        pugi::xml_document doc;
        doc.load_buffer(Catalogue().data(), Catalogue().size());
        const size_t pugi = HeapInUse() - before;
        std::printf(
            "memory           file %.1f MB, our tree %.1f MB (%.2fx the file; pools keep freed blocks), "
            "pugixml %.1f MB (%.2fx)\n",
            fileBytes / 1048576, ours / 1048576.0, ours / fileBytes, pugi / 1048576.0, pugi / fileBytes);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto ratio = [&](const char* ours, const char* reference) {
        const double a = reporter.times[ours], b = reporter.times[reference];
        if (a > 0 && b > 0) std::printf("%-16s ours %8.1f ms, pugixml %8.1f ms, ratio %.2fx\n", ours + 3, a, b, a / b);
    };
    ratio("BM_ParseOurs", "BM_ParsePugixml");
    ratio("BM_WriteOurs", "BM_WritePugixml");

    return 0;
}
