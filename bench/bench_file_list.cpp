// Sorting a file list: our stable merge sort of texts (moved bytewise, scratch on the stack
// below 1,600 entries) beside std::stable_sort of the same texts, both in natural order.
#include <benchmark/benchmark.h>

#include "bench/time_reporters.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/containers/array.h"
#include "core/text/ystring.h"
#include "io/files/file.h"

namespace {

YArray<YString> MakeList(int n) {
    YArray<YString> list;
    for (int i = 0; i < n; ++i) {
        YString name = "Track ";
        // 919 (7919 mod 1000) shares no factor with 1000, so the first 1,000 entries get 1,000
        // different numbers in a scrambled order: 0, 919, 838, 757 and so on. At 5,000 entries
        // each number comes up five times. The product fits an int up to i = 271,181.
        name.Append(YString::FromInt((i * 7919) % 1000, 10, 0, u' '));
        // Entries 0 and 3000 both become number 0 with the "(copy)" ending, so the longer list
        // also holds equal texts.
        name.Append(i % 3 ? ".wav" : " (copy).wav");
        list.Append_String(name);
    }
    return list;
}

void BM_MergeSortStrings(benchmark::State& state) {
    const YArray<YString> source = MakeList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // The sort works in place, so each iteration starts from a fresh unsorted copy, made with
        // the clock stopped.
        YArray<YString> list(source);
        state.ResumeTiming();
        MergeSort_Strings(list, CompareFileListEntries);
        benchmark::DoNotOptimize(list.data);
    }
}

void BM_StdStableSort(benchmark::State& state) {
    const YArray<YString> source = MakeList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<YString> list(source.begin(), source.end());
        state.ResumeTiming();
        // The comparison returns a signed order; "< 0" turns it into the strict "less" that
        // std::stable_sort requires.
        std::stable_sort(list.begin(), list.end(),
                         [](const YString& a, const YString& b) { return CompareFileListEntries(a, b) < 0; });
        benchmark::DoNotOptimize(list.data());
    }
}

BENCHMARK(BM_MergeSortStrings)->Arg(1000)->Arg(5000);
BENCHMARK(BM_StdStableSort)->Arg(1000)->Arg(5000);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"1000", "5000"}) {
        double ours = 0, reference = 0;
        for (const auto& [name, time] : reporter.times) {
            if (name == std::string("BM_MergeSortStrings/") + size) ours = time;
            if (name == std::string("BM_StdStableSort/") + size) reference = time;
        }
        // The reference stays 0 when a filter left that benchmark out, and the division is then
        // skipped.
        if (reference > 0)
            std::printf("%s entries: merge sort %.0f ns, std::stable_sort %.0f ns, ratio %.2f\n", size, ours, reference,
                        ours / reference);
    }
    benchmark::Shutdown();
    return 0;
}
