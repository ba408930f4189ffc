// A 32-step rebuild of a 100,000-point envelope, as the envelope menu does it after the step
// sequencer returns OK: a preset of 32 steps loaded into the sequence, every old point deleted and
// 33 stair points appended under the envelope's lock. Beside it a plain reference: the same
// arithmetic over a vector of points with one stable sort, each point its own heap record as the
// envelope keeps them. Prints both sides and the ratio. The refill before each run is not timed.
// Goals: within 2x of the reference and under one frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/envelope/envelope.h"
#include "bench/time_reporters.h"
#include "core/base/lock.h"
#include "editors/graph/step_sequencer.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using veltrane::audio::EnvelopePoint;
using veltrane::audio::YEnvelope;

constexpr int32_t kPoints = 100000;
constexpr int32_t kSteps = 32;

void Fill(YEnvelope& e) {
    e.DeletePoints();
    for (int32_t i = 0; i < kPoints; ++i) {
        const double x = static_cast<double>(i) / (kPoints - 1);
        e.AppendPoint(new EnvelopePoint(x, std::sin(x * 40.0), 0.0));
    }
    e.BumpStamp();
}

void Ours(benchmark::State& state) {
    YEnvelope e;
    YCriticalSection lock;
    int32_t count = 8;
    double values[32] = {};
    veltrane::editors::StepSequence sequence(&count, values, nullptr);
    YXmlNode preset(YString("preset"));
    sequence.SetCount(kSteps);
    for (int32_t i = 0; i < kSteps; ++i) values[i] = std::sin(i * 0.7);
    sequence.SavePreset(preset);
    for (auto _ : state) {
        state.PauseTiming();
        Fill(e);
        state.ResumeTiming();
        sequence.LoadPreset(preset);
        ScopedLock hold(lock);
        const int32_t n = sequence.Count();
        e.DeletePoints();
        e.BumpStamp();
        e.Points.SetCapacity(n + 1);
        for (int32_t i = 0; i <= n; ++i) {
            auto* p = new EnvelopePoint(e.MinX + (e.MaxX - e.MinX) * (i / static_cast<double>(n)),
                                        values[std::min(i, n - 1)], 0);
            p->Type = veltrane::audio::PointStairs;
            e.AppendPoint(p);
        }
        benchmark::DoNotOptimize(e.Count());
    }
}

struct PlainPoint {
    double x, y;
};
using PointRecord = std::unique_ptr<PlainPoint>;

void Reference(benchmark::State& state) {
    std::vector<PointRecord> points;
    double values[32];
    for (int32_t i = 0; i < kSteps; ++i) values[i] = std::sin(i * 0.7);
    for (auto _ : state) {
        state.PauseTiming();
        points.clear();
        for (int32_t i = 0; i < kPoints; ++i) {
            const double x = static_cast<double>(i) / (kPoints - 1);
            points.push_back(std::make_unique<PlainPoint>(PlainPoint{x, std::sin(x * 40.0)}));
        }
        state.ResumeTiming();
        points.clear();
        for (int32_t i = 0; i <= kSteps; ++i)
            points.push_back(std::make_unique<PlainPoint>(
                PlainPoint{i / static_cast<double>(kSteps), values[std::min(i, kSteps - 1)]}));
        std::stable_sort(points.begin(), points.end(),
                         [](const PointRecord& a, const PointRecord& b) { return a->x < b->x; });
        benchmark::DoNotOptimize(points.data());
    }
}

// Fixed counts: the untimed refill would otherwise dominate the run.
BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(Reference)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.times["Ours"], reference = reporter.times["Reference"];
    std::printf(
        "32-step rebuild of 100,000 points: ours %.4f ms, reference %.4f ms, ratio %.2f (goal: within 2x and "
        "under 16.7 ms)\n",
        ours, reference, reference > 0 ? ours / reference : 0.0);
    return 0;
}
