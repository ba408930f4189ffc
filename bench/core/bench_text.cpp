// Text building beside the standard library on the same work: appending to YString beside
// std::u16string, and formatting a number with YFormat beside snprintf. Each pair is printed
// with the ratio ours / reference (goals: appending within 1.5x, formatting within 2x).
#include "core/base/format.h"
#include "core/base/ystring.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace veltrane;

namespace {

// Times four kinds of text building, each on our classes and on a standard counterpart, and
// compares them by name. The append loops build a new text in every iteration, so growing its
// storage counts on both sides, while snprintf writes into one reused stack buffer. The reporter
// that main passes to the library stores the CPU time of each run under its benchmark name, then
// looks up both names of a pair in Finalize. A renamed function must therefore be renamed in the
// pair table too, or its line vanishes from the output.
constexpr int kPieces = 1000;

void AppendPieces_YString(benchmark::State& state) {
    const YString piece(u"abcdefgh", 8);
    for (auto _ : state) {
        YString text;
        for (int i = 0; i < kPieces; ++i) text.Append(piece);
        benchmark::DoNotOptimize(text.Units());
    }
}

void AppendPieces_U16String(benchmark::State& state) {
    const std::u16string piece(u"abcdefgh");
    for (auto _ : state) {
        std::u16string text;
        for (int i = 0; i < kPieces; ++i) text.append(piece);
        benchmark::DoNotOptimize(text.data());
    }
}

void AppendChars_YString(benchmark::State& state) {
    for (auto _ : state) {
        YString text;
        {
            // The inner block destroys the appender before the text is read, and keeps the cost of
            // its destructor inside the timed iteration.
            TextAppender out(text);
            // The mask cycles through 'a' to 'p'. With 1000 * 8 = 8000 characters the text is as
            // long as the one made from eight-unit pieces.
            for (int i = 0; i < kPieces * 8; ++i) out.Put(static_cast<char16_t>(u'a' + (i & 15)));
        }
        benchmark::DoNotOptimize(text.Units());
    }
}

void AppendChars_U16String(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string text;
        for (int i = 0; i < kPieces * 8; ++i) text.push_back(static_cast<char16_t>(u'a' + (i & 15)));
        benchmark::DoNotOptimize(text.data());
    }
}

void FormatInt_YFormat(benchmark::State& state) {
    int64_t value = 1234567;
    for (auto _ : state) {
        YFormat f("{0}");
        // The number changes with each iteration, so no result can be reused for the next one.
        f.AddInt(value++);
        benchmark::DoNotOptimize(f.text.Units());
    }
}

void FormatInt_Snprintf(benchmark::State& state) {
    int64_t value = 1234567;
    // The longest int64_t takes 20 characters with its sign, 21 with the terminator.
    char buffer[32];
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "%" PRId64, value++);
        benchmark::DoNotOptimize(buffer);
    }
}

void FormatMessage_YFormat(benchmark::State& state) {
    int64_t value = 1234567;
    for (auto _ : state) {
        YFormat f("Downloaded {0} of {1:08} bytes");
        // The second number starts at 3703701, seven digits, so a width of 8 pads it to 03703701.
        f.AddInt(value).AddInt(value * 3);
        ++value;
        benchmark::DoNotOptimize(f.text.Units());
    }
}

void FormatMessage_Snprintf(benchmark::State& state) {
    int64_t value = 1234567;
    char buffer[64];
    for (auto _ : state) {
        std::snprintf(buffer, sizeof buffer, "Downloaded %" PRId64 " of %08" PRId64 " bytes", value, value * 3);
        ++value;
        benchmark::DoNotOptimize(buffer);
    }
}

BENCHMARK(AppendPieces_YString);
BENCHMARK(AppendPieces_U16String);
BENCHMARK(AppendChars_YString);
BENCHMARK(AppendChars_U16String);
BENCHMARK(FormatInt_YFormat);
BENCHMARK(FormatInt_Snprintf);
BENCHMARK(FormatMessage_YFormat);
BENCHMARK(FormatMessage_Snprintf);

// Prints the usual table, then one line per pair: "<work>: ours, reference, ratio".
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as mean or median are left out. If repetitions share a name, the
            // last one overwrites those before it.
            if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const char* pairs[][4] = {
            {"AppendPieces", "AppendPieces_YString", "AppendPieces_U16String", "1.5"},
            {"AppendChars", "AppendChars_YString", "AppendChars_U16String", "1.5"},
            {"FormatInt", "FormatInt_YFormat", "FormatInt_Snprintf", "2.0"},
            {"FormatMessage", "FormatMessage_YFormat", "FormatMessage_Snprintf", "2.0"},
        };
        std::printf("\n%-14s %14s %14s %8s %6s\n", "work", "ours (ns)", "reference (ns)", "ratio", "goal");
        for (const auto& p : pairs) {
            auto ours = times_.find(p[1]);
            auto reference = times_.find(p[2]);
            // A filter on the command line can leave out either half of a pair; such a pair is
            // skipped, as is a zero reference time, which would be a division by zero.
            if (ours == times_.end() || reference == times_.end() || reference->second <= 0) continue;
            std::printf("%-14s %14.1f %14.1f %8.2f %6s\n", p[0], ours->second, reference->second,
                        ours->second / reference->second, p[3]);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The library calls Finalize after the last run, which puts the ratio lines below the finished
    // table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
