// The signal-generator editor's wave display, 1920 x 400, repainted per frame in a headless
// window: its sampling of the table (1911 points) beside one raw oscillator-kernel call over the
// same phases; the shape-mode repaint (the generator's preview render, sampling, fill and curve)
// beside the preview render plus the kernel; and the harmonics-mode repaint after a magnitude
// edit (256 partials) beside the generator's own recompute (apply and render under its lock)
// plus the kernel. Goals: sampling within 1.2x of the kernel, the shape-mode repaint under 2 ms,
// the harmonics-mode repaint within 1.5x of the recompute plus the kernel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "audio/generator/signal_generator.h"
#include "bench/editors/graph_editor_scene.h"
#include "bench/time_reporters.h"
#include "editors/signal_generator/wavetable_view.h"
#include "kernels/kernels.h"

using namespace veltrane;

namespace {

using veltrane::audio::SignalGenerator;
using veltrane::editors::WavetableView;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 400;
constexpr int32_t kPoints = kWidth - 1 - 9;  // right - left - 9

struct Scene : FontsStarted, HeadlessBenchWindow {
    explicit Scene(int32_t mode) : HeadlessBenchWindow(kWidth, kHeight) {
        view = new WavetableView(window, "Viewer", &generator);
        view->SetSize(kWidth, kHeight);
        view->SetDragTarget(&generator.PendingShape.Phase);
        generator.Mode = mode;
        generator.Source.Count = 256;
        for (int32_t k = 0; k < 256; ++k) generator.PendingHarmonics.Magnitudes[k] = 1.0f / (k + 1);
        generator.ApplyPendingSettings();
        generator.Recompute();
        Frame();
    }
    ~Scene() { Close(); }
    void Frame() {
        view->Invalidate();
        window->UpdateWindow();
    }
    SignalGenerator generator;
    WavetableView* view = nullptr;
};

// A guarded table of one cycle.
struct Table {
    Table() {
        for (int32_t i = 0; i < veltrane::audio::kCycleLength; ++i) samples[i + 1] = static_cast<float>(i % 97) / 97;
        samples[0] = samples[veltrane::audio::kCycleLength];
        samples[veltrane::audio::kCycleLength + 1] = samples[1];
        samples[veltrane::audio::kCycleLength + 2] = samples[2];
    }
    /// The raw kernel over the paint's phases.
    void Kernel(std::vector<float>& out) const {
        veltrane::kernels::RunWavetableOscillator(&context, out.data(), 0.0, 1.0 / kPoints, kPoints);
        benchmark::DoNotOptimize(out.data());
    }
    float samples[veltrane::audio::kCycleLength + 3];
    const float* context = samples + 1;
};

void SamplingOurs(benchmark::State& state) {
    Table table;
    std::vector<float> out(kPoints);
    for (auto _ : state) {
        // As the paint does it: pieces of 1024 on the stack, each started at its own phase.
        float chunk[1024];
        const double step = 1.0 / kPoints;
        for (int32_t first = 0; first < kPoints; first += 1024) {
            const int32_t count = std::min(1024, kPoints - first);
            veltrane::editors::SampleWavetable(&table.context, chunk, first * step, step, count, false);
            std::copy(chunk, chunk + count, out.begin() + first);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void SamplingKernel(benchmark::State& state) {
    Table table;
    std::vector<float> out(kPoints);
    for (auto _ : state) table.Kernel(out);
}

void ShapeRepaint(benchmark::State& state) {
    Scene scene(0);
    double phase = 0;
    for (auto _ : state) {
        phase = phase > 0.9 ? 0 : phase + 0.01;  // the edit a drag makes
        scene.generator.PendingShape.Phase = phase;
        scene.Frame();
    }
}

void ShapeRenderAndKernel(benchmark::State& state) {
    Scene scene(0);
    Table table;
    std::vector<float> render(veltrane::audio::kCycleLength), out(kPoints);
    double phase = 0;
    for (auto _ : state) {
        phase = phase > 0.9 ? 0 : phase + 0.01;
        scene.generator.PendingShape.Phase = phase;
        scene.generator.RenderPreview(render.data());
        table.Kernel(out);
    }
}

void HarmonicsRepaint(benchmark::State& state) {
    Scene scene(1);
    int32_t k = 0;
    for (auto _ : state) {
        k = (k + 1) % 256;
        scene.generator.PendingHarmonics.Magnitudes[k] = 0.5f / (k + 1);  // the edit a bar drag makes
        scene.Frame();
    }
}

void HarmonicsRecomputeAndKernel(benchmark::State& state) {
    Scene scene(1);
    Table table;
    std::vector<float> out(kPoints);
    int32_t k = 0;
    for (auto _ : state) {
        k = (k + 1) % 256;
        scene.generator.PendingHarmonics.Magnitudes[k] = 0.5f / (k + 1);
        scene.generator.ApplyPendingSettings();
        scene.generator.Recompute();
        table.Kernel(out);
    }
}

BENCHMARK(SamplingOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(SamplingKernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShapeRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeRenderAndKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(HarmonicsRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(HarmonicsRecomputeAndKernel)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "wave display 1920x400", "reference",
                  {{"sampling 1911 points", "SamplingOurs", "SamplingKernel", "1.2x"},
                   {"shape-mode repaint", "ShapeRepaint", "ShapeRenderAndKernel", "<2 ms"},
                   {"harmonics-mode repaint", "HarmonicsRepaint", "HarmonicsRecomputeAndKernel", "1.5x"}});
    return 0;
}
