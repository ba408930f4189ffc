// The text searcher (case and accents ignored) beside std::search with a Boyer-Moore-Horspool
// searcher over the same lower-case UTF-16 text (which ignores nothing), on a 64 KiB text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/text/text_searcher.h"
#include "core/base/ystring.h"

using namespace veltrane;

namespace {

// Times two searchers over one shared text whose only match is its last ten units, so a search has
// to get past all the filler first. The text is built from a fixed word list on first use, and
// both searchers are prepared, before the timed loops start. The reporter in main picks out the
// two times by benchmark name for the closing ratio.
std::u16string MakeText() {
    std::u16string text;
    const char16_t* words[] = {u"electric ", u"piano ", u"caf\u00e9 ", u"strings ", u"synth ", u"pad ", u"drums "};
    // i * 7 adds nothing modulo 7, so i / 3 picks the word: i = 0 to 2 give "electric ", 3 to 5
    // "piano ", and 21 starts over.
    for (size_t i = 0; text.size() < 65536; ++i) text += words[(i * 7 + i / 3) % 7];
    text += u"grand bass";
    return text;
}

const std::u16string& Text() {
    static const std::u16string text = MakeText();
    return text;
}

void BM_TextSearcherNoCase(benchmark::State& state) {
    const YString text = YString::FromUtf16(Text());
    TextSearcher searcher;
    // The capitals differ from the lower-case text, so a match depends on case being ignored.
    searcher.SetPattern("Grand Bass", false);
    for (auto _ : state) benchmark::DoNotOptimize(searcher.Find(text, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text().size() * 2));
}

void BM_StdHorspoolExactCase(benchmark::State& state) {
    const std::u16string& text = Text();
    const std::u16string pattern = u"grand bass";
    // The searcher keeps iterators into the pattern, which must outlive it. Its skip table is
    // built here, untimed.
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    for (auto _ : state) benchmark::DoNotOptimize(std::search(text.begin(), text.end(), searcher));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}

BENCHMARK(BM_TextSearcherNoCase);
BENCHMARK(BM_StdHorspoolExactCase);

}  // namespace

// Prints both timings and their ratio after the usual table.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Collector : benchmark::ConsoleReporter {
        double ours = 0, reference = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& run : runs) {
                // Aggregate runs carry a suffix in their name and so fail this exact comparison.
                if (run.benchmark_name() == "BM_TextSearcherNoCase") ours = run.GetAdjustedRealTime();
                if (run.benchmark_name() == "BM_StdHorspoolExactCase") reference = run.GetAdjustedRealTime();
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reference stays 0 when a filter left that benchmark out, and then no ratio is printed.
    if (reporter.reference > 0)
        std::printf("text searcher %.0f ns, std horspool %.0f ns, ratio %.2f\n", reporter.ours, reporter.reference,
                    reporter.ours / reporter.reference);
    benchmark::Shutdown();
    return 0;
}
