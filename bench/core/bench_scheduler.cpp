// 100,000 small tasks through YTaskScheduler beside the same work split by hand over std::threads,
// both with as many threads as processors, the process bound to 2, 4, 8 and 15 of them; and the
// scheduler with the workers the system gives it (at least 8) on 2 processors.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bench/time_reporters.h"
#include "core/threads/task_scheduler.h"

using namespace veltrane;

namespace {

constexpr int kTasks = 100000;
constexpr int kDefaultWorkers = -1;  // the count the system asks for: max(8, hardware threads)

// Dependent multiply-adds: 400 steps take a few hundred nanoseconds, 4000 a few microseconds.
uint64_t SmallWork(uint64_t seed, int64_t steps) {
    uint64_t x = seed | 1;
    for (int64_t i = 0; i < steps; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x;
}

// Binds the calling thread, and so the threads it starts, to the first `count` processors it was
// allowed to use; the whole set again when destroyed.
class ProcessorBinding {
public:
    explicit ProcessorBinding(int count) {
        sched_getaffinity(0, sizeof all_, &all_);
        CPU_ZERO(&some_);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &all_)) CPU_SET(cpu, &some_), ++taken;
        ok_ = taken == count && sched_setaffinity(0, sizeof some_, &some_) == 0;
    }
    ~ProcessorBinding() { sched_setaffinity(0, sizeof all_, &all_); }
    bool Ok() const { return ok_; }

private:
    cpu_set_t all_, some_;
    bool ok_ = false;
};

class WorkTask : public YTask {
public:
    void Run(YTaskScheduler&, YTaskWorker&) override { result = SmallWork(seed, steps); }
    uint64_t seed = 0;
    int64_t steps = 0;
    uint64_t result = 0;
};

// Arguments: steps per task, processors, workers (kDefaultWorkers: the system's count).
void BM_TaskScheduler(benchmark::State& state) {
    ProcessorBinding binding(static_cast<int>(state.range(1)));
    if (!binding.Ok()) return state.SkipWithError("not enough processors");
    YTaskScheduler scheduler;
    scheduler.SetWorkerCount(false, static_cast<int32_t>(state.range(2)));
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

// Arguments: steps per task, processors (one thread on each).
void BM_HandSplitThreads(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(1));
    ProcessorBinding binding(threads);
    if (!binding.Ok()) return state.SkipWithError("not enough processors");
    std::vector<uint64_t> results(kTasks);
    const int64_t steps = state.range(0);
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

constexpr int kSteps[] = {400, 4000};
constexpr int kProcessors[] = {2, 4, 8, 15};

// The machine may be shared: each side runs several times, interleaved with the others, and its
// fastest run stands for it.
void Settle(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void Register() {
    for (int steps : kSteps) {
        for (int cpus : kProcessors) {
            benchmark::RegisterBenchmark("BM_TaskScheduler", BM_TaskScheduler)->Args({steps, cpus, cpus})->Apply(Settle);
            benchmark::RegisterBenchmark("BM_HandSplitThreads", BM_HandSplitThreads)->Args({steps, cpus})->Apply(Settle);
        }
        benchmark::RegisterBenchmark("BM_TaskScheduler", BM_TaskScheduler)
            ->Args({steps, 2, kDefaultWorkers})
            ->Apply(Settle);
    }
}

std::vector<ComparisonRow> Rows() {
    std::vector<ComparisonRow> rows;
    for (int steps : kSteps) {
        const std::string s = std::to_string(steps);
        for (int cpus : kProcessors) {
            const std::string c = std::to_string(cpus);
            rows.push_back({s + " steps, " + c + " workers",
                            "BM_TaskScheduler/" + s + "/" + c + "/" + c + "/repeats:5/real_time_min",
                            "BM_HandSplitThreads/" + s + "/" + c + "/repeats:5/real_time_min", "1.5"});
        }
        rows.push_back({s + " steps, 8+ workers on 2", "BM_TaskScheduler/" + s + "/2/-1/repeats:5/real_time_min",
                        "BM_HandSplitThreads/" + s + "/2/repeats:5/real_time_min", "1.5"});
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    RunAndCompare(static_cast<int>(args.size()), args.data(), "100000 tasks", "hand-split", Rows());
    return 0;
}
