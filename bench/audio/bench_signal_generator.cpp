// The signal generator's Recompute in harmonics mode (256 partials) and in shape mode with
// Smoothness 1 (the FFT convolution of radius 256), each beside the same transforms done by FFTW
// in the same run: the inverse of the 8192-point spectrum, and forward, product and inverse at
// 16384 points. Prints each pair and the ratio ours / FFTW (goal: within 2x).

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/generator/signal_generator.h"
#include "bench/time_reporters.h"

using namespace veltrane;

using veltrane::audio::SignalGenerator;

namespace {

// Settings go into the pending members and are applied once before the loop, so the timing covers
// Recompute alone.
void HarmonicsOurs(benchmark::State& state) {
    SignalGenerator g;
    g.Mode = 1;
    g.Source.Count = 256;
    for (int k = 0; k < 256; ++k) {
        // Magnitudes fall as 1, 1/2, 1/3 down to 1/256, while the phases repeat 0, 1/7 to 6/7
        // every seven partials.
        g.PendingHarmonics.Magnitudes[k] = 1.0f / (k + 1);
        g.PendingHarmonics.Phases[k] = static_cast<float>(k % 7) / 7;
    }
    g.ApplyPendingSettings();
    for (auto _ : state) {
        g.Recompute();
        benchmark::DoNotOptimize(g.Table());
    }
}
BENCHMARK(HarmonicsOurs);

void HarmonicsFftw(benchmark::State& state) {
    const int n = 8192;
    // An in-place real transform needs n / 2 + 1 complex bins, here 4097, which take 8194 floats:
    // two more than the real output.
    float* data = fftwf_alloc_real(n + 2);
    fftwf_complex* spectrum = reinterpret_cast<fftwf_complex*>(data);
    // Planning with FFTW_MEASURE overwrites the array, so the spectrum may only be filled after
    // this line.
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, data, FFTW_MEASURE);
    for (auto _ : state) {
        // The inverse runs in place and replaces the spectrum with samples, so each iteration has
        // to clear and refill it.
        for (int i = 0; i < n + 2; ++i) data[i] = 0;
        for (int k = 0; k < 256; ++k) {
            const float phi = static_cast<float>((k % 7) / 7.0 * 2 * M_PI), a = 1.0f / ((k + 1) * (k + 1));
            // The pair (sin phi, -cos phi) makes the inverse yield 2a * sin(wt + phi). With k = 0,
            // phi is 0 and the bin is (0, -1), a plain sine. Writing to bin k + 1 leaves the
            // constant term in bin 0 at zero.
            spectrum[k + 1][0] = std::sin(phi) * a;
            spectrum[k + 1][1] = -std::cos(phi) * a;
        }
        fftwf_execute(inverse);
        // Scaling to a peak of 1 also removes the constant factor left by FFTW's unnormalised
        // inverse.
        float peak = 0;
        for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(data[i]));
        for (int i = 0; i < n; ++i) data[i] /= peak;
        benchmark::DoNotOptimize(data);
    }
    fftwf_destroy_plan(inverse);
    fftwf_free(data);
}
BENCHMARK(HarmonicsFftw);

void SmoothShapeOurs(benchmark::State& state) {
    SignalGenerator g;
    g.PendingShape.Shape = 11;
    g.PendingShape.Smoothness = 1;
    g.ApplyPendingSettings();
    for (auto _ : state) {
        g.Recompute();
        benchmark::DoNotOptimize(g.Table());
    }
}
BENCHMARK(SmoothShapeOurs);

void SmoothShapeFftw(benchmark::State& state) {
    const int n = 16384;
    float* work = fftwf_alloc_real(n + 2);
    float* kernel = fftwf_alloc_real(n + 2);
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, work, reinterpret_cast<fftwf_complex*>(work), FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(work), work, FFTW_MEASURE);
    // FFTW_ESTIMATE plans without trial runs, which is enough for a transform executed once before
    // the timing starts.
    fftwf_plan kernelPlan = fftwf_plan_dft_r2c_1d(n, kernel, reinterpret_cast<fftwf_complex*>(kernel), FFTW_ESTIMATE);
    // A box of 513 taps (256 on either side of a centre) with weights summing to 1, so it averages
    // without changing the level. It must be filled after planning and before kernelPlan runs.
    for (int i = 0; i < n + 2; ++i) kernel[i] = i < 513 ? 1.0f / 513 : 0.0f;
    fftwf_execute(kernelPlan);
    std::vector<float> cycle(8192);
    for (int i = 0; i < 8192; ++i) cycle[i] = i < 4096 ? 1.0f : -1.0f;
    for (auto _ : state) {
        // Adding 8192 keeps the index from going negative: i = 0 reads cycle[7936]. The 16384
        // points hold exactly two cycles, so the circular convolution wraps around without a seam.
        for (int i = 0; i < n; ++i) work[i] = cycle[(i - 256 + 8192) % 8192];
        fftwf_execute(forward);
        auto* w = reinterpret_cast<fftwf_complex*>(work);
        auto* k = reinterpret_cast<fftwf_complex*>(kernel);
        for (int b = 0; b <= n / 2; ++b) {
            // The new real part waits in re because the next line still needs the old w[b][0].
            const float re = w[b][0] * k[b][0] - w[b][1] * k[b][1];
            w[b][1] = w[b][0] * k[b][1] + w[b][1] * k[b][0];
            w[b][0] = re;
        }
        fftwf_execute(inverse);
        benchmark::DoNotOptimize(work);
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_destroy_plan(kernelPlan);
    fftwf_free(work);
    fftwf_free(kernel);
}
BENCHMARK(SmoothShapeFftw);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char *label, *ours, *fftw;
    } pairs[] = {{"harmonics Recompute (256 partials, 8192-point inverse)", "HarmonicsOurs", "HarmonicsFftw"},
                 {"shape Recompute, Smoothness 1 (16384-point convolution)", "SmoothShapeOurs", "SmoothShapeFftw"}};
    for (const auto& p : pairs) {
        const double ours = reporter.TimeOf(p.ours), fftw = reporter.TimeOf(p.fftw);
        // Skips a pair unless both times are present, for example when a filter left one out.
        // Dividing by 1000 turns nanoseconds, the default unit that these benchmarks keep, into
        // microseconds.
        if (ours > 0 && fftw > 0)
            std::printf("%s: ours %.1f us  FFTW %.1f us  ratio %.2f\n", p.label, ours / 1000, fftw / 1000, ours / fftw);
    }
    benchmark::Shutdown();
    return 0;
}
