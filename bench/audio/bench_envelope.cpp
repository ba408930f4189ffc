// EnvelopeCurve::Render of 48000 floats through a 16-point envelope of mixed point types with
// smoothing, beside 48000 ValueAt calls over the same positions and beside GSL's cubic-spline
// evaluation through the same 16 points. Prints the times and the ratios (above 1: Render wins).

#include <benchmark/benchmark.h>
#include <gsl/gsl_interp.h>
#include <gsl/gsl_spline.h>

#include <cstdio>
#include <vector>

#include "audio/envelope/envelope_curve.h"
#include "bench/time_reporters.h"

using namespace veltrane;

namespace {

using veltrane::audio::EnvelopeCurve;
using veltrane::audio::EnvelopePoint;
using veltrane::audio::YEnvelope;

// The render length and also the divisor of the step: positions are i / 48000, running from 0 to
// 47999/48000, so the end point at X = 1 is never asked for.
constexpr int32_t kCount = 48000;
constexpr int kPoints = 16;

// Fills the envelope on the first call and hands the same object to all three benchmarks, so they
// work on identical points. The Count() test keeps later calls from appending a second set.
YEnvelope& Envelope() {
    static YEnvelope e;
    if (e.Count() == 0) {
        const int32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 3, 0};
        for (int i = 0; i < kPoints; ++i) {
            // X rises evenly from 0 to 1, and Y steps through five levels from 0.1 to 0.9: i = 0
            // gives 0.1, i = 1 gives 0.5 (7 % 5 - 2 = 0), i = 2 gives 0.9.
            auto* p = new EnvelopePoint(i / double(kPoints - 1), 0.5 + 0.4 * ((i * 7) % 5 - 2) / 2.0, 0.45);
            p->Type = types[i];
            p->CurvatureX = 0.3;
            // Cycles through 0, 0.2 and 0.4, so a third of the segments or so go without
            // smoothing.
            p->SmoothX1 = p->SmoothX2 = (i % 3) * 0.2;
            e.AppendPoint(p);
        }
    }
    return e;
}

void Render(benchmark::State& state) {
    EnvelopeCurve curve(Envelope());
    std::vector<float> out(kCount);
    for (auto _ : state) {
        curve.Render(out.data(), 0, 1.0 / kCount, kCount);
        benchmark::DoNotOptimize(out.data());
    }
}

void ValueAtLoop(benchmark::State& state) {
    EnvelopeCurve curve(Envelope());
    std::vector<float> out(kCount);
    for (auto _ : state) {
        // Multiplies the index by the same step that Render receives, so both cover one grid and
        // no rounding error adds up.
        for (int32_t i = 0; i < kCount; ++i) out[i] = static_cast<float>(curve.ValueAt(i * (1.0 / kCount)));
        benchmark::DoNotOptimize(out.data());
    }
}

void GslSpline(benchmark::State& state) {
    const YEnvelope& e = Envelope();
    double xs[kPoints], ys[kPoints];
    for (int i = 0; i < kPoints; ++i) {
        xs[i] = e.Point(i).X;
        ys[i] = e.Point(i).Y;
    }
    // The accelerator remembers the last interval found, which suits the rising positions below.
    // Spline set-up stays outside the timed loop.
    gsl_interp_accel* acc = gsl_interp_accel_alloc();
    gsl_spline* spline = gsl_spline_alloc(gsl_interp_cspline, kPoints);
    // GSL needs strictly increasing xs here, which the even X spacing in Envelope() provides.
    gsl_spline_init(spline, xs, ys, kPoints);
    std::vector<float> out(kCount);
    for (auto _ : state) {
        for (int32_t i = 0; i < kCount; ++i) out[i] = static_cast<float>(gsl_spline_eval(spline, i * (1.0 / kCount), acc));
        benchmark::DoNotOptimize(out.data());
    }
    gsl_spline_free(spline);
    gsl_interp_accel_free(acc);
}

BENCHMARK(Render);
BENCHMARK(ValueAtLoop);
BENCHMARK(GslSpline);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double render = reporter.times["Render"];
    // Guards the divisions. The ratios need no unit conversion because the three benchmarks share
    // the default time unit.
    if (render > 0) {
        std::printf("ValueAt / Render: %.2f (goal >= 5)\n", reporter.times["ValueAtLoop"] / render);
        std::printf("GSL spline / Render: %.2f (goal >= 1)\n", reporter.times["GslSpline"] / render);
    }
    return 0;
}
