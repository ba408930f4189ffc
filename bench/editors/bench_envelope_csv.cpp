// CSV import of envelope points: a 1,000,000-line file read with Replace on (the whole file read,
// every line split and converted, the points put into the envelope with one sort and cache
// rebuild), beside a plain reference that reads the lines, converts both fields with strtod, sorts
// once (stable) and clamps. Goal: within 2x of the reference.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "audio/envelope/envelope.h"
#include "bench/time_reporters.h"
#include "core/text/utf8_codec.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/envelope_tools.h"

using namespace veltrane;

namespace {

constexpr int32_t kLines = 1000000;

/// The file, written once: x rises with small back-steps (so the sort has work), y wanders,
/// separators and decimal points vary as spreadsheets write them.
const std::string& CsvFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("veltrane-bench-envelope-" + std::to_string(getpid()) + ".csv"))
                                  .string();
        std::FILE* f = std::fopen(p.c_str(), "wb");
        for (int32_t i = 0; i < kLines; ++i) {
            const double x = (i + (i % 7 == 3 ? -2.5 : 0.0)) / kLines;
            const double y = 0.5 + 0.6 * std::sin(i * 0.001);
            std::fprintf(f, i % 5 == 0 ? "%.6f,%.6f\r\n" : "%.6f;%.6f\r\n", x, y);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

void Ours(benchmark::State& state) {
    const YString path = FromNative(CsvFile());
    veltrane::editors::YEnvelopeGraph graph;
    for (auto _ : state) {
        const int64_t n = veltrane::editors::ImportEnvelopeCsvFile(graph, path, true);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void Reference(benchmark::State& state) {
    const std::string& path = CsvFile();
    for (auto _ : state) {
        std::vector<std::pair<double, double>> points;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            char* separator = std::strpbrk(line, ";,\t");
            if (separator == nullptr) continue;
            *separator = 0;
            const double x = std::strtod(line, nullptr);
            const double y = std::strtod(separator + 1, nullptr);
            points.emplace_back(x, y);
        }
        std::fclose(f);
        std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [x, y] : points) {
            x = std::max(0.0, std::min(1.0, x));
            y = std::max(0.0, std::min(1.0, y));
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Reference)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "1,000,000-line CSV import", "strtod + sort",
                  {{"import, Replace on", "Ours/iterations:5", "Reference/iterations:5", "2x"}});
    std::remove(CsvFile().c_str());
    return 0;
}
