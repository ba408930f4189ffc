#pragma once
// Console reporters that also keep each benchmark's time, for the ratios the programs print.

#include <benchmark/benchmark.h>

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
        for (const Run& run : runs) times.emplace_back(run.benchmark_name(), run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    /// The time of the last run with this full name, 0 when none ran.
    double TimeOf(const std::string& name) const {
        double time = 0;
        for (const auto& [runName, runTime] : times)
            if (runName == name) time = runTime;
        return time;
    }
    std::vector<std::pair<std::string, double>> times;
};
