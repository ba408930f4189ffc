// SpectrogramSettings::Render of 60 s at 48 kHz into 1920 x 1024 beside the FFT-only pass it is
// built around: the same number of 4,096-point frames copied and transformed by FFTW, sliced over as many
// tasks on the same task scheduler. Also, for the record, bar-mode PaintWaveform of the same
// sample into 1920 x 400. Prints both sides and the ratio render / FFTW.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "bench/time_reporters.h"
#include "editors/display/spectrogram.h"
#include "editors/display/waveform_painter.h"
#include "graphics/bitmap/bitmap.h"
#include "xml/module/library_subsystems.h"

using namespace veltrane;

namespace {

using namespace veltrane::audio;
using namespace veltrane::editors;

// Registers three benchmarks that share one lazily built sample, then looks up their times by name
// once all have run. The render and the FFTW pass each run with thread counts 0 and 2, through a
// setting that both put back to 0. The FFTW side divides the 1,920 columns among slice tasks that
// share one plan but own their buffers, and each iteration waits for all of them.
constexpr int32_t kRate = 48000, kFrames = 60 * kRate, kColumns = 1920, kRows = 1024, kFft = 4096;

const AudioSample& Sample() {
    // Built on the first call and kept for the rest of the run. Initialising a function-local
    // static is thread-safe, so slices may call Sample() from worker threads.
    static const auto sample = [] {
        auto s = std::make_unique<AudioSample>();
        s->Create(1, kRate, kFrames, false);
        uint32_t state = 12345;
        for (int32_t i = 0; i < kFrames; ++i) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 lie in [0, 1), shifted here to [-0.5, 0.5). With the
            // 0.4 sine and the 0.1 factor, samples stay within about 0.45 of zero, and the fixed
            // seed repeats them on each run.
            const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
            s->Data(0)[i] = static_cast<float>(0.4 * std::sin(i * (0.02 + i * 1e-9)) + 0.1 * noise);
        }
        return s;
    }();
    return *sample;
}

int32_t TaskCount() {
    const int32_t threads = SpectrogramHardwareThreads();
    // Leaves one thread out but never returns less than one task: 8 threads give 7 tasks, while 2,
    // 1 or 0 give 1.
    return threads < 3 ? 1 : threads - 1;
}

// Argument: the thread count the task list is sized by (0: the processor's; 2: one task, a figure
// that a busy machine disturbs less).
void Spectrogram(benchmark::State& state) {
    SetSpectrogramHardwareThreads(static_cast<int32_t>(state.range(0)));
    SpectrogramSettings settings;
    settings.minimumLevel = -140;
    settings.maximumLevel = 0;
    settings.lastFrame = kFrames - 1;
    YBitmap bitmap({kColumns, kRows});
    for (auto _ : state) {
        settings.Render(Sample(), bitmap);
        benchmark::DoNotOptimize(bitmap.Pixels());
    }
    state.counters["tasks"] = settings.TaskCount();
    SetSpectrogramHardwareThreads(0);
}
BENCHMARK(Spectrogram)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

/// One slice of FFTW transforms, at the columns' frame positions.
class FftwSlice : public YTask {
public:
    void Run(YTaskScheduler&, YTaskWorker&) override {
        const float* data = Sample().Data(0);
        const double step = static_cast<double>(kFrames - 1) / (kColumns - 1);
        for (int32_t i = first; i < end; ++i) {
            // Centres the frame on its column. The step is about 1500.78, so column 2 rounds to
            // 3002 and starts at 954. Column 0 would start at -2048 and the last at 2,877,951; the
            // clamps move them to 0 and 2,875,904, so the copy stays inside the sample.
            int64_t start = std::llround(i * step) - kFft / 2;
            if (start < 0) start = 0;
            if (start > kFrames - kFft) start = kFrames - kFft;
            std::copy(data + start, data + start + kFft, frame);
            // This form of execute may run on several threads with one plan, as long as each
            // passes its own arrays, aligned like those the plan was made with.
            fftwf_execute_dft_r2c(plan, frame, spectrum);
        }
    }
    fftwf_plan plan = nullptr;
    float* frame = nullptr;
    fftwf_complex* spectrum = nullptr;
    int32_t first = 0, end = 0;
};

void FftwTransforms(benchmark::State& state) {
    SetSpectrogramHardwareThreads(static_cast<int32_t>(state.range(0)));
    // Read before the setting goes back to 0, because TaskCount() depends on it.
    const int32_t count = TaskCount();
    SetSpectrogramHardwareThreads(0);
    float* in = fftwf_alloc_real(kFft);
    fftwf_complex* out = fftwf_alloc_complex(kFft / 2 + 1);
    // Planning with FFTW_MEASURE overwrites both arrays, so they serve only as scratch here and
    // the slices get separate ones.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kFft, in, out, FFTW_MEASURE);
    std::vector<FftwSlice> slices(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        slices[k].plan = plan;
        slices[k].frame = fftwf_alloc_real(kFft);
        slices[k].spectrum = fftwf_alloc_complex(kFft / 2 + 1);
        // Neighbouring slices share a bound, so no column is skipped or done twice: with 7 tasks
        // the first takes 0 to 273 and the last 1645 to 1919.
        slices[k].first = k * kColumns / count;
        slices[k].end = (k + 1) * kColumns / count;
    }
    YTaskScheduler& scheduler = LibrarySubsystems::Instance().schedulers[0];
    scheduler.SetWorkerCount(false, -1);
    for (auto _ : state) {
        for (FftwSlice& slice : slices) scheduler.AddTask(&slice, 0);
        // The same task objects are queued again in the next iteration, and their buffers are
        // freed after the loop, so each must have finished here.
        for (FftwSlice& slice : slices) slice.WaitDone();
    }
    for (FftwSlice& slice : slices) {
        fftwf_free(slice.frame);
        fftwf_free(slice.spectrum);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
    state.counters["tasks"] = count;
}
BENCHMARK(FftwTransforms)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void WaveformBars(benchmark::State& state) {
    YBitmap bitmap({kColumns, 400});
    for (auto _ : state) {
        bitmap.Fill(0);
        PaintWaveform(Sample(), bitmap, false, 0, kFrames - 1, -1, 1, 0xFF3080C0, 0xFFC08030, 0);
        benchmark::DoNotOptimize(bitmap.Pixels());
    }
}
BENCHMARK(WaveformBars)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* arg : {"0", "2"}) {
        // The argument and the real_time suffix are part of the registered name, so a change to
        // Arg or UseRealTime above must be repeated here.
        const double ours = reporter.TimeOf(std::string("Spectrogram/") + arg + "/real_time");
        const double fftw = reporter.TimeOf(std::string("FftwTransforms/") + arg + "/real_time");
        if (ours > 0 && fftw > 0)
            std::printf("spectrogram 60 s at 48 kHz into %dx%d, %s: render %.2f ms  FFTW transforms %.2f ms  ratio %.2f\n",
                        kColumns, kRows, arg[0] == '0' ? "all tasks" : "one task", ours, fftw, ours / fftw);
    }
    const double bars = reporter.TimeOf("WaveformBars/real_time");
    if (bars > 0) std::printf("waveform bars of the same sample into %dx400: %.2f ms\n", kColumns, bars);
    benchmark::Shutdown();
    return 0;
}
