// The high-quality ResampleToLength of 10 s of mono audio from 441,000 to 480,000 frames beside
// libsamplerate at SRC_SINC_MEDIUM_QUALITY (and SINC_BEST for the record) on the same input, in
// the same run; RenderSample at step 1.0905 for the record. Prints each pair and the ratio
// ours / libsamplerate.

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "audio/dsp/resampler.h"
#include "bench/time_reporters.h"

namespace {

// Ten seconds at 44,100 Hz and at 48,000 Hz, a ratio of 160 / 147 or about 1.088.
constexpr int32_t kInput = 441000;
constexpr int32_t kOutput = 480000;

// Two sines of about 220 Hz and 1,902 Hz at 44,100 Hz, with a sum that stays within 0.75 of zero.
// No random part, so every caller gets the same samples.
std::vector<float> Signal() {
    std::vector<float> x(kInput);
    for (int32_t i = 0; i < kInput; ++i)
        x[i] = static_cast<float>(0.5 * std::sin(i * 0.0314) + 0.25 * std::sin(i * 0.271));
    return x;
}

// The copy has no bound of its own: x may hold at most kInput frames, the length just created.
void FillSample(AudioSample& s, const std::vector<float>& x) {
    s.Create(1, 44100, kInput, false);
    std::copy(x.begin(), x.end(), s.Data(0));
}

void ResampleOurs(benchmark::State& state) {
    const std::vector<float> x = Signal();
    AudioSample s;
    for (auto _ : state) {
        state.PauseTiming();
        // The resampling changes s itself, so the input and its length are set up again for each
        // iteration, outside the measured time.
        FillSample(s, x);
        state.ResumeTiming();
        s.ResampleToLength(kOutput, true, false);
        benchmark::DoNotOptimize(s.Data(0));
    }
}
BENCHMARK(ResampleOurs)->Unit(benchmark::kMillisecond);

void ResampleLibsamplerate(benchmark::State& state) {
    const std::vector<float> x = Signal();
    std::vector<float> out(kOutput + 16);
    for (auto _ : state) {
        SRC_DATA data{};
        data.data_in = x.data();
        data.data_out = out.data();
        data.input_frames = kInput;
        data.output_frames = kOutput;
        // Without the cast the integer division would give 1 instead of about 1.088.
        data.src_ratio = static_cast<double>(kOutput) / kInput;
        data.end_of_input = 1;
        // The benchmark's argument is the converter type; the last 1 is the channel count.
        src_simple(&data, static_cast<int>(state.range(0)), 1);
        benchmark::DoNotOptimize(out.data());
    }
}
// The argument becomes part of the benchmark's name, and main builds the same
// "ResampleLibsamplerate/<type>" to find the time.
BENCHMARK(ResampleLibsamplerate)->Arg(SRC_SINC_MEDIUM_QUALITY)->Arg(SRC_SINC_BEST_QUALITY)->Unit(benchmark::kMillisecond);

void RenderSampleStep(benchmark::State& state) {
    const std::vector<float> x = Signal();
    AudioSample src, dst;
    FillSample(src, x);
    dst.Create(1, 48000, kOutput, false);
    for (auto _ : state) {
        // 400,000 frames at step 1.0905 cover about 436,200 source frames, which stays inside the
        // 441,000 available. At this step more than about 404,400 frames would run past the end.
        veltrane::audio::RenderSample(dst, 0, 400000, src, 0.0, 1.0905, 1.0f, 0.0f, 1.0f, nullptr, false);
        benchmark::DoNotOptimize(dst.Data(0));
    }
}
BENCHMARK(RenderSampleStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.TimeOf("ResampleOurs");
    const double medium = reporter.TimeOf("ResampleLibsamplerate/" + std::to_string(SRC_SINC_MEDIUM_QUALITY));
    const double best = reporter.TimeOf("ResampleLibsamplerate/" + std::to_string(SRC_SINC_BEST_QUALITY));
    // Each line needs both of its times, so a filtered run prints just the pairs it measured.
    if (ours > 0 && medium > 0)
        std::printf("resample 441000 -> 480000 mono: ours %.2f ms  libsamplerate medium %.2f ms  ratio %.2f\n", ours,
                    medium, ours / medium);
    if (ours > 0 && best > 0)
        std::printf("resample 441000 -> 480000 mono: ours %.2f ms  libsamplerate best %.2f ms  ratio %.2f\n", ours,
                    best, ours / best);
    const double render = reporter.TimeOf("RenderSampleStep");
    if (render > 0) std::printf("RenderSample 400000 frames at step 1.0905: %.3f ms\n", render);
    benchmark::Shutdown();
    return 0;
}
