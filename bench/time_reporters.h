#pragma once
// Console reporters that also keep each benchmark's time, for the ratios the programs print.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

/// Real time per iteration by function name; with repetitions the median stands for the benchmark.
class MedianTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

/// Every run's full name and real time per iteration, in the order they ran.
class RunTimeCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times.emplace_back(run.benchmark_name(), run.GetAdjustedRealTime());
            milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e3 /
                                                 benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    /// The last run's time with this full name in milliseconds, whatever unit it reported in; 0
    /// when none ran.
    double MillisecondsOf(const std::string& name) const {
        const auto found = milliseconds.find(name);
        return found == milliseconds.end() ? 0 : found->second;
    }
    /// The time of the first run whose name begins with the prefix, 0 when none ran.
    double TimeWithPrefix(const std::string& prefix) const {
        for (const auto& [runName, runTime] : times)
            if (runName.rfind(prefix, 0) == 0) return runTime;
        return 0;
    }
    /// The time of the last run with this full name, 0 when none ran.
    double TimeOf(const std::string& name) const {
        double time = 0;
        for (const auto& [runName, runTime] : times)
            if (runName == name) time = runTime;
        return time;
    }
    std::vector<std::pair<std::string, double>> times;
    std::map<std::string, double> milliseconds;
};

/// One line of a comparison table: the full run names of our side and of the reference, and the goal.
struct ComparisonRow {
    std::string label, ours, reference;
    const char* goal;
};

/// One measured line of a comparison table, for programs that time their sides themselves.
struct MeasuredRow {
    std::string label;
    double oursMilliseconds, referenceMilliseconds;
    const char* goal;
};

/// Prints "label, ours, reference, ratio, goal" for every row whose two sides both ran.
inline void PrintComparison(const char* title, const char* reference, const std::vector<MeasuredRow>& rows) {
    const std::string referenceColumn = std::string(reference) + " (ms)";
    std::printf("\n%-28s %12s %12s %8s %6s\n", title, "ours (ms)", referenceColumn.c_str(), "ratio", "goal");
    for (const MeasuredRow& row : rows) {
        const double ours = row.oursMilliseconds, other = row.referenceMilliseconds;
        if (ours <= 0 || other <= 0) continue;
        std::printf("%-28s %12.3f %12.3f %8.2f %6s\n", row.label.c_str(), ours, other, ours / other, row.goal);
    }
}

/// Runs the registered benchmarks (the command line's options applied), reporting to `runs`.
inline void RunRegisteredBenchmarks(int argc, char** argv, RunTimeCollector& runs) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
}

/// Runs the registered benchmarks, then prints the comparison table of the rows.
inline void RunAndCompare(int argc, char** argv, const char* title, const char* reference,
                          const std::vector<ComparisonRow>& rows) {
    RunTimeCollector runs;
    RunRegisteredBenchmarks(argc, argv, runs);
    std::vector<MeasuredRow> measured;
    for (const ComparisonRow& row : rows)
        measured.push_back({row.label, runs.MillisecondsOf(row.ours), runs.MillisecondsOf(row.reference), row.goal});
    PrintComparison(title, reference, measured);
}
