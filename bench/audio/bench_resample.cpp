// The high-quality ResampleToLength of 10 s of mono audio from 441,000 to 480,000 frames beside
// libsamplerate on the same input, in the same run, five repetitions each (medians compared).
// Quality first: before any timing, a sine at 1, 18 and 20 kHz goes through ours and every
// libsamplerate mode, and the signal-to-noise ratio of each result (against the best-fitting sine
// of the same frequency, edges left out) is printed. The time is then compared with the best
// libsamplerate mode whose SNR is nowhere above ours (equal or lower quality), so that a faster
// but worse resampler never looks better than it is; the better modes are printed for the record.
// RenderSample at step 1.0905 is timed for the record.

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "audio/dsp/resampler.h"
#include "bench/time_reporters.h"

using namespace veltrane;

namespace {

constexpr int32_t kInput = 441000;
constexpr int32_t kOutput = 480000;
constexpr double kInputRate = 44100.0;
constexpr double kOutputRate = kInputRate * kOutput / kInput;
constexpr int kModes[] = {SRC_SINC_BEST_QUALITY, SRC_SINC_MEDIUM_QUALITY, SRC_SINC_FASTEST, SRC_LINEAR,
                          SRC_ZERO_ORDER_HOLD};
constexpr double kFrequencies[] = {1000.0, 18000.0, 20000.0};

std::vector<float> Signal() {
    std::vector<float> x(kInput);
    for (int32_t i = 0; i < kInput; ++i)
        x[i] = static_cast<float>(0.5 * std::sin(i * 0.0314) + 0.25 * std::sin(i * 0.271));
    return x;
}

std::vector<float> Sine(double frequency) {
    std::vector<float> x(kInput);
    for (int32_t i = 0; i < kInput; ++i) x[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * frequency * i / kInputRate));
    return x;
}

void FillSample(audio::AudioSample& s, const std::vector<float>& x) {
    s.Create(1, 44100, kInput, false);
    std::copy(x.begin(), x.end(), s.Data(0));
}

std::vector<float> ResampleWithOurs(const std::vector<float>& x) {
    audio::AudioSample s;
    FillSample(s, x);
    s.ResampleToLength(kOutput, true, false);
    return std::vector<float>(s.Data(0), s.Data(0) + kOutput);
}

// One whole-buffer conversion of kInput frames into `out` (kOutput + 16 frames of room).
void RunLibsamplerate(const std::vector<float>& x, std::vector<float>& out, int mode) {
    SRC_DATA data{};
    data.data_in = x.data();
    data.data_out = out.data();
    data.input_frames = kInput;
    data.output_frames = kOutput;
    data.src_ratio = static_cast<double>(kOutput) / kInput;
    data.end_of_input = 1;
    src_simple(&data, mode, 1);
}

std::vector<float> ResampleWithLibsamplerate(const std::vector<float>& x, int mode) {
    std::vector<float> out(kOutput + 16);
    RunLibsamplerate(x, out, mode);
    out.resize(kOutput);
    return out;
}

/// dB of a sine of `frequency` against what is left after the best-fitting sine (amplitude and
/// phase by least squares) is taken away; the outer tenth on either side is left out.
double SignalToNoise(const std::vector<float>& y, double frequency) {
    const double w = 2 * M_PI * frequency / kOutputRate;
    const size_t from = y.size() / 10, to = y.size() - y.size() / 10;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < to; ++i) {
        const double s = std::sin(w * i), c = std::cos(w * i);
        ss += s * s, sc += s * c, cc += c * c, ys += y[i] * s, yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double signal = 0, noise = 0;
    for (size_t i = from; i < to; ++i) {
        const double fit = a * std::sin(w * i) + b * std::cos(w * i);
        signal += fit * fit;
        noise += (y[i] - fit) * (y[i] - fit);
    }
    return noise > 0 ? 10 * std::log10(signal / noise) : 999.0;
}

void ResampleOurs(benchmark::State& state) {
    const std::vector<float> x = Signal();
    audio::AudioSample s;
    for (auto _ : state) {
        state.PauseTiming();
        FillSample(s, x);
        state.ResumeTiming();
        s.ResampleToLength(kOutput, true, false);
        benchmark::DoNotOptimize(s.Data(0));
    }
}
BENCHMARK(ResampleOurs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void ResampleLibsamplerate(benchmark::State& state) {
    const std::vector<float> x = Signal();
    std::vector<float> out(kOutput + 16);
    for (auto _ : state) {
        RunLibsamplerate(x, out, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(ResampleLibsamplerate)
    ->Arg(SRC_SINC_BEST_QUALITY)
    ->Arg(SRC_SINC_MEDIUM_QUALITY)
    ->Arg(SRC_SINC_FASTEST)
    ->Arg(SRC_LINEAR)
    ->Arg(SRC_ZERO_ORDER_HOLD)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void RenderSampleStep(benchmark::State& state) {
    const std::vector<float> x = Signal();
    audio::AudioSample src, dst;
    FillSample(src, x);
    dst.Create(1, 48000, kOutput, false);
    for (auto _ : state) {
        veltrane::audio::RenderSample(dst, 0, 400000, src, 0.0, 1.0905, 1.0f, 0.0f, 1.0f, nullptr, false);
        benchmark::DoNotOptimize(dst.Data(0));
    }
}
BENCHMARK(RenderSampleStep)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

const char* ShortName(int mode) {
    switch (mode) {
        case SRC_SINC_BEST_QUALITY: return "sinc best";
        case SRC_SINC_MEDIUM_QUALITY: return "sinc medium";
        case SRC_SINC_FASTEST: return "sinc fastest";
        case SRC_LINEAR: return "linear";
        default: return "zero-order hold";
    }
}

std::string MedianOf(int mode) { return "ResampleLibsamplerate/" + std::to_string(mode) + "/repeats:5_median"; }

}  // namespace

int main(int argc, char** argv) {
    // Quality, untimed: SNR of ours and of each mode at each frequency.
    std::vector<double> ours;
    std::vector<std::vector<double>> modes(std::size(kModes));
    for (double f : kFrequencies) {
        const std::vector<float> sine = Sine(f);
        ours.push_back(SignalToNoise(ResampleWithOurs(sine), f));
        for (size_t m = 0; m < std::size(kModes); ++m)
            modes[m].push_back(SignalToNoise(ResampleWithLibsamplerate(sine, kModes[m]), f));
    }
    std::printf("SNR (dB) of a 0.5 sine, 44.1 -> 48 kHz     1 kHz   18 kHz   20 kHz\n");
    auto printSnr = [](const char* name, const std::vector<double>& snr) {
        std::printf("%-40s %8.1f %8.1f %8.1f\n", name, snr[0], snr[1], snr[2]);
    };
    printSnr("ours (ResampleToLength, high quality)", ours);
    // The reference: the first (best) mode whose SNR is at or below ours at every frequency.
    int reference = -1;
    for (size_t m = 0; m < std::size(kModes); ++m) {
        printSnr(ShortName(kModes[m]), modes[m]);
        bool noBetter = true;
        for (size_t f = 0; f < ours.size(); ++f) noBetter = noBetter && modes[m][f] <= ours[f];
        if (noBetter && reference < 0) reference = kModes[m];
    }
    std::vector<ComparisonRow> rows;
    if (reference >= 0)
        rows.push_back({std::string(ShortName(reference)) + " (no better)", "ResampleOurs/repeats:5_median",
                        MedianOf(reference), "1"});
    for (int mode : kModes) {
        if (mode == reference) break;
        rows.push_back({std::string(ShortName(mode)) + " (better)", "ResampleOurs/repeats:5_median", MedianOf(mode), "-"});
    }
    RunAndCompare(argc, argv, "resample 441000 -> 480000", "libsamplerate", rows);
    return 0;
}
