// 100,000 small tasks through YTaskScheduler beside the same work split by hand over std::threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/threads/task_scheduler.h"
#include "platform/thread_control.h"

using namespace veltrane;

namespace {

constexpr int kTasks = 100000;

// Dependent multiply-adds: 400 steps take a few hundred nanoseconds, 4000 a few microseconds.
uint64_t SmallWork(uint64_t seed, int64_t steps) {
    uint64_t x = seed | 1;
    for (int64_t i = 0; i < steps; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x;
}

int WorkerCount() { return static_cast<int>(std::max(8u, veltrane::platform::HardwareThreadCount())); }

class WorkTask : public YTask {
public:
    void Run(YTaskScheduler&, YTaskWorker&) override { result = SmallWork(seed, steps); }
    uint64_t seed = 0;
    int64_t steps = 0;
    uint64_t result = 0;
};

void BM_TaskScheduler(benchmark::State& state) {
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, -1);
    std::vector<WorkTask> tasks(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        tasks[i].seed = static_cast<uint64_t>(i);
        tasks[i].steps = state.range(0);
    }
    for (auto _ : state) {
        for (WorkTask& task : tasks) scheduler.AddTask(&task, 2);
        for (WorkTask& task : tasks) task.WaitDone();
        benchmark::DoNotOptimize(tasks[kTasks - 1].result);
    }
    state.counters["workers"] = scheduler.WorkerCount();
}

void BM_HandSplitThreads(benchmark::State& state) {
    std::vector<uint64_t> results(kTasks);
    int threads = WorkerCount();
    int64_t steps = state.range(0);
    for (auto _ : state) {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                int begin = static_cast<int>(int64_t{kTasks} * t / threads);
                int end = static_cast<int>(int64_t{kTasks} * (t + 1) / threads);
                for (int i = begin; i < end; ++i) results[i] = SmallWork(static_cast<uint64_t>(i), steps);
            });
        }
        for (std::thread& thread : pool) thread.join();
        benchmark::DoNotOptimize(results[kTasks - 1]);
    }
    state.counters["workers"] = threads;
}

BENCHMARK(BM_TaskScheduler)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HandSplitThreads)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual table, then the two times side by side and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.run_name.args][run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [steps, byName] : times_) {
            auto ours = byName.find("BM_TaskScheduler");
            auto reference = byName.find("BM_HandSplitThreads");
            if (ours == byName.end() || reference == byName.end()) continue;
            std::printf(
                "%d tasks of %s steps: YTaskScheduler %.2f ms, hand-split std::thread "
                "%.2f ms, ratio %.2fx (goal: within 1.5x)\n",
                kTasks, steps.c_str(), ours->second, reference->second, ours->second / reference->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;  // by steps, then by name
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
