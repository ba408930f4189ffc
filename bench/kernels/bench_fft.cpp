// The real FFT (forward, then inverse, of the same block) beside FFTW's planned single-precision
// r2c/c2r transforms of the same length, 4,096 and 65,536 floats, in the same run. Prints each
// pair and the ratio ours / FFTW.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "kernels/fft.h"

using namespace veltrane;

namespace {

// Runs forward and inverse transforms in place on one block, with the same pseudo-random signal
// for both libraries. Each iteration scales by 1/n, so the block returns to its starting level and
// can feed the next iteration. Planning, allocation and signal generation stay outside the timed
// loops. main pairs the collected times by exact name and length.
std::vector<float> Signal(int32_t n) {
    std::vector<float> x(static_cast<size_t>(n));
    uint32_t state = 12345;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and map to [-0.5, 0.5). The first state is 87628868,
        // which shifts to 342300 and gives about -0.4796.
        v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    return x;
}

// Smallest order whose power of two is at least n: 4096 gives 12, 65536 gives 16, and 5000 would
// round up to 13.
int32_t OrderOf(int64_t n) {
    int32_t order = 0;
    while ((int64_t{1} << order) < n) ++order;
    return order;
}

void FftOurs(benchmark::State& state) {
    const veltrane::kernels::RealFft fft(OrderOf(state.range(0)));
    std::vector<float> data = Signal(fft.Length());
    std::vector<float> work(static_cast<size_t>(fft.WorkLength()));
    const float gain = 1.0f / static_cast<float>(fft.Length());
    for (auto _ : state) {
        fft.Forward(data.data(), work.data());
        fft.Inverse(data.data(), work.data());
        veltrane::kernels::ScaleInPlace(data.data(), fft.Length(), gain);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(FftOurs)->Arg(4096)->Arg(65536);

void FftFftw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    float* data = fftwf_alloc_real(static_cast<size_t>(n) + 2);  // in place: n/2 + 1 complex bins
    fftwf_complex* spectrum = reinterpret_cast<fftwf_complex*>(data);
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, data, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, data, FFTW_MEASURE);
    const std::vector<float> signal = Signal(n);
    // Planning with FFTW_MEASURE overwrites the arrays, so the signal can only be copied in after
    // both plans exist.
    std::copy(signal.begin(), signal.end(), data);
    const float gain = 1.0f / static_cast<float>(n);
    for (auto _ : state) {
        fftwf_execute(forward);
        fftwf_execute(inverse);
        // FFTW's transform pair multiplies the data by n. Unscaled, 4,096 floats would grow by
        // 2^12 per iteration and overflow within eleven.
        for (int i = 0; i < n; ++i) data[i] *= gain;
        benchmark::DoNotOptimize(data);
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(data);
}
BENCHMARK(FftFftw)->Arg(4096)->Arg(65536);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"4096", "65536"}) {
        double ours = 0, fftw = 0;
        for (const auto& [name, time] : reporter.times) {
            if (name == std::string("FftOurs/") + n) ours = time;
            if (name == std::string("FftFftw/") + n) fftw = time;
        }
        // These are times, so a ratio below 1 means ours is faster. A length without both times is
        // left out.
        if (ours > 0 && fftw > 0)
            std::printf("real FFT forward+inverse, %6s floats: ours %10.0f ns  FFTW %10.0f ns  ratio %.2f\n", n, ours,
                        fftw, ours / fftw);
    }
    benchmark::Shutdown();
    return 0;
}
