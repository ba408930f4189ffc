// One repaint of a 1920 x 1080 graph editor: a 10-minute time axis (600,000 marks, one per
// millisecond), a percent axis on the left and a cached waveform, for the whole view and zoomed
// to one second. Beside it a plain reference paints the same result with the bitmap drawer: the
// captions and grid lines the axes laid out once beforehand, and the waveform bitmap stretched
// into the plot. The time axis has the analyser's levels: majors every 100 ms, finer levels every
// 20, 5 and 1 ms. Prints both times and the ratio ours / reference at both zooms (goal: at most
// 1.5, and under 16.7 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "bench/editors/graph_editor_scene.h"
#include "bench/time_reporters.h"
#include "editors/graph/graph_axis.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/value_graph.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/control/style_services.h"
#include "gui/window/window_system.h"
#include "io/streams/memory_stream.h"
#include "platform/display/headless_server.h"
#include "tests/support/flat_style.h"

using namespace veltrane;

namespace {

using veltrane::editors::AxisLayout;
using veltrane::editors::AxisLayoutOptions;
using veltrane::editors::GraphAxis;
using veltrane::editors::YGraphEditor;
using veltrane::editors::YValueGraph;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr double kSeconds = 600.0;

// The flat style's answers with a real face for the captions (DejaVu Sans at 12 pixels), so
// captions measure and draw as they would on screen.
class CaptionStyle : public YDrawerStyle {
public:
    CaptionStyle() : flat_(DefaultFlatStyle().InstanceAt(1.0)) {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        YMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, 0);
        font_.SetFromMemory(stream, false, false, 12.0, 0);
    }
    YAlphaMask& GetStdIcon(int32_t i, const YDrawerOwner* o, uint8_t f) override { return flat_.GetStdIcon(i, o, f); }
    YBitmap& GetStdBitmap(int32_t i, const YDrawerOwner* o, uint8_t f) override { return flat_.GetStdBitmap(i, o, f); }
    YFont& GetStdFont(int32_t, const YDrawerOwner*, uint8_t) override { return font_; }
    uint32_t GetStdColor(int32_t i, const YDrawerOwner* o, uint8_t f) override { return flat_.GetStdColor(i, o, f); }
    uint32_t AdjustColor(uint32_t c, const YDrawerOwner* o, uint8_t f) override { return flat_.AdjustColor(c, o, f); }
    int32_t GetStdMetric(int32_t i) override { return flat_.GetStdMetric(i); }
    int32_t ScaleX(int32_t n) override { return flat_.ScaleX(n); }
    int32_t ScaleY(int32_t n) override { return flat_.ScaleY(n); }
    uint8_t TextShadowStrength() const override { return 0; }

private:
    YStyleInstance& flat_;
    YFont font_;
};

struct Scene : GraphEditorScene {
    Scene() : GraphEditorScene(kWidth, kHeight) {
        timeAxis.SetTimeRange(0.0, kSeconds, 0.1);  // as the level analyser labels a sample
        percentAxis.SetPercentRange(0, 100, 10);
        editor->XAxis = &timeAxis;
        editor->YAxis = &percentAxis;
        sample.Create(1, 8000.0, static_cast<int32_t>(kSeconds * 8000), false);
        float* data = sample.Data(0);
        for (int32_t i = 0; i < sample.Frames(); ++i) data[i] = static_cast<float>((i * 7919 % 2001) - 1000) / 1000.0f;
        waveform.sample = &sample;
        editor->AddGraph(waveform, true);
        target = std::make_unique<YBitmap>(YPixelSize{kWidth, kHeight});
        style = std::make_unique<CaptionStyle>();
        drawer = std::make_unique<YDrawerToYBitmap>(style.get());
        drawer->SetTarget(target.get());
    }
    ~Scene() {
        editor->XAxis = nullptr;
        editor->YAxis = nullptr;
        Close();
        drawer.reset();
        style.reset();
    }
    void Zoom(double end) {
        editor->viewMinX.Assign(0.0);
        editor->viewMaxX.Assign(end);
        editor->UpdateGraphArea();
        editor->Paint(*drawer);  // the waveform rendered and the captions made once
    }

    GraphAxis timeAxis;
    GraphAxis percentAxis;
    audio::AudioSample sample;
    YValueGraph waveform;
    std::unique_ptr<YBitmap> target;
    std::unique_ptr<CaptionStyle> style;
    std::unique_ptr<YDrawerToYBitmap> drawer;
};

double ZoomEnd(int64_t arg) { return arg == 0 ? 1.0 : 1.0 / kSeconds; }

void Ours(benchmark::State& state) {
    Scene scene;
    ScopedLock hold(scene.lock);
    scene.Zoom(ZoomEnd(state.range(0)));
    for (auto _ : state) scene.editor->Paint(*scene.drawer);
}

void Reference(benchmark::State& state) {
    Scene scene;
    ScopedLock hold(scene.lock);
    scene.Zoom(ZoomEnd(state.range(0)));
    YGraphEditor& e = *scene.editor;
    const YPixelRect p = e.plotRect;
    const YPixelRect client = e.ClientRect();
    AxisLayout x, y;
    AxisLayoutOptions options;
    scene.timeAxis.Layout(*scene.drawer, {p.left, p.bottom + 1, p.right, client.bottom}, GraphAxis::kHorizontal, x,
                          options, e.viewMinX.Get(), e.viewMaxX.Get(), 3);
    scene.percentAxis.Layout(*scene.drawer, {client.left, p.top, p.left - 4, p.bottom}, GraphAxis::kVertical, y, options,
                             e.viewMinY.Get(), e.viewMaxY.Get(), 3);
    YDrawer& d = *scene.drawer;
    struct Shown {
        YCaptionRef ref;
        YCaption* caption;
        YPixelRect rect;
    };
    std::vector<Shown> captions;
    for (const auto* layout : {&x, &y}) {
        for (const auto& label : layout->labels) {
            Shown shown{label.caption, nullptr, label.rect};
            shown.caption = dynamic_cast<YCaption*>(&shown.ref.Detach());
            if (shown.caption != nullptr) captions.push_back(std::move(shown));
        }
    }
    state.counters["grid"] = static_cast<double>(x.grid.size() + y.grid.size());  // besides label lines
    state.counters["labels"] = static_cast<double>(captions.size());
    const YBitmap& wave = scene.waveform.bitmap;
    for (auto _ : state) {
        // No background: the editor's paint leaves that to its window, as the reference does.
        if (wave.Width() > 0) {
            d.StretchBlt(p, wave, {0, 0, wave.Width() - 1, wave.Height() - 1}, 191, BlendMode::AlphaBlend);
        }
        // The grid the editor draws: a line at every label but the two ends (the axis lines
        // stand there), then the axis's grid entries or, without any, four steps between labels.
        for (const auto* layout : {&x, &y}) {
            const bool vertical = layout == &x;
            const auto line = [&](int32_t at, uint32_t colour) {
                YPixelRect r = vertical ? YPixelRect{at, p.top, at, p.bottom} : YPixelRect{p.left, at, p.right, at};
                d.FillRectangle(r, colour, BlendMode::AlphaBlend);
            };
            const size_t count = layout->labels.size();
            for (size_t i = 1; i + 1 < count; ++i) line(static_cast<int32_t>(layout->labels[i].pixelPosition), 0x60A0A0A0);
            if (layout->grid.empty()) {
                for (size_t i = 0; i + 1 < count; ++i) {
                    const int64_t p1 = static_cast<int32_t>(layout->labels[i].pixelPosition);
                    const int64_t p2 = static_cast<int32_t>(layout->labels[i + 1].pixelPosition);
                    for (int64_t j = 1; j < 4; ++j) line(static_cast<int32_t>(j * (p2 - p1) / 4 + p1), 0x30A0A0A0);
                }
            } else {
                for (const auto& g : layout->grid) line(static_cast<int32_t>(g.pixelPosition), 0x30A0A0A0);
            }
        }
        for (const Shown& shown : captions) YCaption::Paint(*shown.caption, d, shown.rect, nullptr, 255);
    }
}

BENCHMARK(Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The level analyser's time axis for a one-hour file (SetShownTimeRange(0, 3600, 0.1): a mark per
// millisecond, of which the axis holds those the pixels show), set and laid out once across the
// plot: what opening such a file costs the GUI thread. Goal: under one frame, the marks bounded
// by the pixels shown.
void HourAxis(benchmark::State& state) {
    Scene scene;
    ScopedLock hold(scene.lock);
    scene.Zoom(1.0);
    const YPixelRect p = scene.editor->plotRect;
    for (auto _ : state) {
        GraphAxis axis;
        axis.SetShownTimeRange(0.0, 3600.0, 0.1);
        AxisLayout layout;
        axis.Layout(*scene.drawer, {p.left, p.bottom + 1, p.right, p.bottom + 20}, GraphAxis::kHorizontal, layout,
                    AxisLayoutOptions{}, 0.0, 1.0, 3);
        state.counters["marks"] = axis.MarkCount();
        benchmark::DoNotOptimize(layout.labels.data());
    }
}
BENCHMARK(HourAxis)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const char* const names[] = {"whole view", "one second"};
    std::vector<MeasuredRow> rows;
    for (int32_t i = 0; i < 2; ++i) {
        const std::string arg = "/" + std::to_string(i);
        rows.push_back(
            {names[i], reporter.MillisecondsOf("Ours" + arg), reporter.MillisecondsOf("Reference" + arg), "1.5"});
    }
    // Absolute: beside one frame (16.7 ms).
    rows.push_back(
        {"1-hour axis / one frame", reporter.MillisecondsOf("HourAxis/iterations:1/repeats:3_median"), 16.7, "1"});
    PrintComparison("graph editor repaint", "reference", rows);
    return 0;
}
