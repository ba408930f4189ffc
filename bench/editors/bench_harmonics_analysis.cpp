// The harmonics generator window's analyser: one move of the position mark on a 10-second 48 kHz
// sample (the analysis at the new position, the harmonics regenerated and applied, the sample and
// period graphs repainted) beside the generator's own AnalyseSample and GenerateHarmonics called
// directly. Goal: within 1.3x, so the window adds little to the analysis itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "audio/buffer/audio_sample.h"
#include "audio/generator/signal_generator.h"
#include "bench/editors/graph_editor_scene.h"
#include "bench/time_reporters.h"
#include "editors/graph/graph_editor.h"
#include "editors/signal_generator/harmonics_generator_window.h"
#include "editors/signal_generator/signal_generator_editor.h"

using namespace veltrane;

namespace {

using veltrane::audio::SignalGenerator;
using veltrane::editors::OscillatorHarmonicsGenerator;
using veltrane::editors::SignalGeneratorEditor;

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 10 * kRate;

/// A tone of 220 Hz with a few partials whose levels drift over the ten seconds.
void FillTone(audio::AudioSample& sample) {
    sample.SetSize(1, kFrames);
    sample.SetSampleRate(kRate);
    float* x = sample.Data(0);
    for (int32_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate, w = 2 * M_PI * 220 * t;
        x[i] = static_cast<float>(0.5 * std::sin(w) + 0.2 * (1 - t / 10) * std::sin(2 * w) + 0.1 * std::sin(3 * w + t));
    }
}

struct Scene : FontsStarted, HeadlessBenchWindow {
    Scene() : HeadlessBenchWindow(400, 300) {
        editor = new SignalGeneratorEditor(window, "osc");
        SignalGenerator& generator = editor->Generator();
        generator.Mode = 1;
        FillTone(generator.Source.AnalysisSample);
        tools = std::make_unique<OscillatorHarmonicsGenerator>(generator, *editor);
        tools->LayoutWindow();  // the size it opens with
        tools->UpdateWindow();
    }
    ~Scene() {
        tools.reset();
        Close();
    }
    /// The next position, as a drag moves the mark.
    double NextPosition() {
        position = position > 0.8 ? 0.1 : position + 0.01;
        return position;
    }
    SignalGeneratorEditor* editor = nullptr;
    std::unique_ptr<OscillatorHarmonicsGenerator> tools;
    double position = 0.1;
};

void MarkMove(benchmark::State& state) {
    Scene scene;
    SignalGenerator& generator = scene.editor->Generator();
    for (auto _ : state) {
        generator.Source.SamplePosition = scene.NextPosition();
        YEventArgs24 moved;
        scene.tools->positionMark.Changed.ExecuteImmediately(moved);
        scene.tools->sampleGraph->Invalidate();
        scene.tools->UpdateWindow();
    }
}

void AnalyseAndGenerate(benchmark::State& state) {
    Scene scene;
    SignalGenerator& generator = scene.editor->Generator();
    for (auto _ : state) {
        generator.Source.SamplePosition = scene.NextPosition();
        generator.AnalyseSample();
        generator.GenerateHarmonics(generator.PendingHarmonics);
        benchmark::DoNotOptimize(generator.PendingHarmonics.Magnitudes);
    }
}

BENCHMARK(MarkMove)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyseAndGenerate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "harmonics analysis 10 s 48k", "generator",
                  {{"position-mark move", "MarkMove", "AnalyseAndGenerate", "1.3x"}});
    return 0;
}
