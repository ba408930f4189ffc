// YStringMap beside std::unordered_map with the same case-insensitive hash and comparison:
// inserting and looking up 100,000 keys (and 1,000, where the map's 32 buckets stay small).
// Prints both times and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/containers/string_map.h"

using namespace veltrane;

namespace {

constexpr int kKeys = 100000;

// The prefix is the only thing that differs between two calls, so entry i of both key lists is the
// same name in another letter case. All keys within a list are distinct, and the largest product,
// 99,999 * 7919 = 791,892,081, still fits an int.
std::vector<YString> MakeKeys(const char* prefix) {
    std::vector<YString> k;
    k.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) k.push_back(YString::FromLatin1(prefix + std::to_string(i * 7919)));
    return k;
}

const std::vector<YString>& Keys() {
    static const std::vector<YString> keys = MakeKeys("Plugin.Setting_");
    return keys;
}

// The same keys in another letter case, so every look-up needs the case folding.
const std::vector<YString>& UpperKeys() {
    static const std::vector<YString> keys = MakeKeys("PLUGIN.SETTING_");
    return keys;
}

// Hash and equality must agree: names that differ only in case have to give the same hash, or the
// upper-case look-ups would search the wrong bucket and miss.
struct NoCaseHash {
    size_t operator()(const YString& k) const { return HashName(k); }
};
struct NoCaseEqual {
    bool operator()(const YString& a, const YString& b) const { return TextKeyTraits::Compare(a, b) == 0; }
};
using Reference = std::unordered_map<YString, void*, NoCaseHash, NoCaseEqual>;

void BM_YStringMap_Insert(benchmark::State& state) {
    for (auto _ : state) {
        // The map starts empty in each iteration, so its growth and its destruction are part of
        // the measured time. The values are null, which leaves the handling of the keys as the
        // cost.
        YStringMap<void*> map;
        for (int i = 0; i < state.range(0); ++i) map.Insert(Keys()[i], nullptr);
        benchmark::DoNotOptimize(map.EntryCount());
    }
}

void BM_UnorderedMap_Insert(benchmark::State& state) {
    for (auto _ : state) {
        Reference map;
        for (int i = 0; i < state.range(0); ++i) map.emplace(Keys()[i], nullptr);
        benchmark::DoNotOptimize(map.size());
    }
}

void BM_YStringMap_Lookup(benchmark::State& state) {
    YStringMap<void*> map;
    // Filled before the loop, so only look-ups are timed. Every key looked up is present; misses
    // are not measured.
    for (int i = 0; i < state.range(0); ++i) map.Insert(Keys()[i], nullptr);
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < state.range(0); ++i) found += map.Contains(UpperKeys()[i]);
        benchmark::DoNotOptimize(found);
    }
}

void BM_UnorderedMap_Lookup(benchmark::State& state) {
    Reference map;
    for (int i = 0; i < state.range(0); ++i) map.emplace(Keys()[i], nullptr);
    for (auto _ : state) {
        int found = 0;
        // The comparison turns the count into 0 or 1, matching what Contains adds on the other
        // side.
        for (int i = 0; i < state.range(0); ++i) found += map.count(UpperKeys()[i]) != 0;
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_YStringMap_Insert)->Arg(kKeys)->Arg(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMap_Insert)->Arg(kKeys)->Arg(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_YStringMap_Lookup)->Arg(kKeys)->Arg(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMap_Lookup)->Arg(kKeys)->Arg(1000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's best time per iteration over its repetitions (the least disturbed by
// other load on the machine) so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // With repetitions the library also reports mean, median and deviation as runs. They
            // must not take part: a small deviation would pass for the best time.
            if (r.run_type != Run::RT_Iteration) continue;
            // The key leaves out the repetition suffix of the full name, so all five repetitions
            // meet under one entry such as "BM_YStringMap_Insert/100000", which main looks up. The
            // time is in the benchmark's unit, here microseconds.
            auto [it, added] = times.emplace(r.run_name.function_name + "/" + r.run_name.args, r.GetAdjustedRealTime());
            // emplace leaves an existing entry alone, so a faster repetition has to replace it
            // here: 310, 295, 301 ends as 295.
            if (!added && r.GetAdjustedRealTime() < it->second) it->second = r.GetAdjustedRealTime();
        }
        // Passes everything on, so the usual console table still appears.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int keys : {kKeys, 1000}) {
        for (const char* op : {"Insert", "Lookup"}) {
            const std::string suffix = std::string(op) + "/" + std::to_string(keys);
            auto ours = reporter.times.find("BM_YStringMap_" + suffix);
            auto ref = reporter.times.find("BM_UnorderedMap_" + suffix);
            // A benchmark that a filter left out has no entry, and its pair is skipped.
            if (ours == reporter.times.end() || ref == reporter.times.end()) continue;
            std::printf(
                "best of 5, %s of %d keys: YStringMap %.1f us, std::unordered_map %.1f us, ratio %.2f (goal 1.5)\n", op,
                keys, ours->second, ref->second, ours->second / ref->second);
        }
    }
    benchmark::Shutdown();
}
