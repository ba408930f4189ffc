// YStringMap beside std::unordered_map with the same case-insensitive hash and comparison:
// inserting and looking up 100,000 keys. Prints both times and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/string_map.h"

namespace {

constexpr int kKeys = 100000;

// Builds the keys on the first call and keeps them for the whole run. They are all distinct, and
// the largest number, 99999 * 7919 = 791892081, still fits in an int.
const std::vector<YString>& Keys() {
    static const std::vector<YString> keys = [] {
        std::vector<YString> k;
        k.reserve(kKeys);
        for (int i = 0; i < kKeys; ++i) k.push_back(YString::FromLatin1("Plugin.Setting_" + std::to_string(i * 7919)));
        return k;
    }();
    return keys;
}

// The same keys in another letter case, so every look-up needs the case folding.
const std::vector<YString>& UpperKeys() {
    // Entry i differs from entry i of Keys() in letter case alone: "PLUGIN.SETTING_7919" against
    // "Plugin.Setting_7919". A change to the text or multiplier in one list must be made in the
    // other, or the look-ups stop matching.
    static const std::vector<YString> keys = [] {
        std::vector<YString> k;
        k.reserve(kKeys);
        for (int i = 0; i < kKeys; ++i) k.push_back(YString::FromLatin1("PLUGIN.SETTING_" + std::to_string(i * 7919)));
        return k;
    }();
    return keys;
}

// Must agree with NoCaseEqual: two keys that compare equal need the same hash, or
// std::unordered_map may search the wrong bucket and miss them.
struct NoCaseHash {
    size_t operator()(const YString& k) const { return HashName(k); }
};
struct NoCaseEqual {
    bool operator()(const YString& a, const YString& b) const { return TextKeyTraits::Compare(a, b) == 0; }
};
using Reference = std::unordered_map<YString, void*, NoCaseHash, NoCaseEqual>;

// A new map is made in each iteration, so the time includes growth from empty and the destruction
// at the end of the loop body, as it does for the reference.
void BM_YStringMap_Insert(benchmark::State& state) {
    for (auto _ : state) {
        YStringMap<void*> map;
        for (const YString& k : Keys()) map.Insert(k, nullptr);
        benchmark::DoNotOptimize(map.EntryCount());
    }
}

void BM_UnorderedMap_Insert(benchmark::State& state) {
    for (auto _ : state) {
        Reference map;
        for (const YString& k : Keys()) map.emplace(k, nullptr);
        benchmark::DoNotOptimize(map.size());
    }
}

// The map is filled before the loop, so only look-ups are timed. Summing the hits into found gives
// the compiler a result it can't discard.
void BM_YStringMap_Lookup(benchmark::State& state) {
    YStringMap<void*> map;
    for (const YString& k : Keys()) map.Insert(k, nullptr);
    for (auto _ : state) {
        int found = 0;
        for (const YString& k : UpperKeys()) found += map.Contains(k);
        benchmark::DoNotOptimize(found);
    }
}

void BM_UnorderedMap_Lookup(benchmark::State& state) {
    Reference map;
    for (const YString& k : Keys()) map.emplace(k, nullptr);
    for (auto _ : state) {
        int found = 0;
        for (const YString& k : UpperKeys()) found += map.count(k) != 0;
        benchmark::DoNotOptimize(found);
    }
}

// The four benchmarks must keep this unit: the reporter stores times in the unit set here, and
// main prints them as ms.
BENCHMARK(BM_YStringMap_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YStringMap_Lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap_Lookup)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows such as means are passed over. If a benchmark is repeated, each run
        // overwrites the one before, so the last time stays.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        // Hands the runs on to the base class, which prints the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* op : {"Insert", "Lookup"}) {
        // Rebuilds the benchmark name from its function name, as in "BM_YStringMap_Insert", so
        // renaming a function means changing the prefix or op here too.
        auto ours = reporter.times.find(std::string("BM_YStringMap_") + op);
        auto ref = reporter.times.find(std::string("BM_UnorderedMap_") + op);
        // A filter on the command line can leave out either side, and then no ratio is printed for
        // that operation.
        if (ours == reporter.times.end() || ref == reporter.times.end()) continue;
        std::printf("%s of %d keys: YStringMap %.2f ms, std::unordered_map %.2f ms, ratio %.2f (goal 1.5)\n", op,
                    kKeys, ours->second, ref->second, ours->second / ref->second);
    }
    benchmark::Shutdown();
}
