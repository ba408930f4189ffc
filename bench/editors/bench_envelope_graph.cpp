// One drag step plus repaint of a 1920 x 1080 graph editor showing an envelope graph of 1,000,
// 10,000 and 100,000 points, and of 100,000 points zoomed to about 1,000 shown. Beside it a plain
// reference: the same curve sampled once per pixel column and drawn as one polyline with the
// bitmap drawer. The first step after a fresh grab is timed on its own (five fresh scenes). Prints
// both sides and the ratios through the comparison table. Goals: every step under one frame
// (16.7 ms) at 100,000 points, the first included; tenfold points cost less than tenfold time;
// the zoomed case within 1.5x of 1,000 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/envelope/envelope.h"
#include "audio/envelope/envelope_curve.h"
#include "bench/editors/graph_editor_scene.h"
#include "bench/time_reporters.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/graph_editor.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/control/style_services.h"
#include "gui/window/input_event.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "tests/support/flat_style.h"

using namespace veltrane;

namespace {

using veltrane::audio::EnvelopePoint;
using veltrane::editors::YEnvelopeGraph;
using veltrane::editors::YGraphEditor;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

struct Case {
    int32_t points;
    double zoom;  // the shown part of the x range
    const char* name;
};
const Case kCases[] = {{1000, 1.0, "1,000 points"},
                       {10000, 1.0, "10,000 points"},
                       {100000, 1.0, "100,000 points"},
                       {100000, 0.01, "100,000 zoomed to 1,000"}};

struct Scene : GraphEditorScene {
    explicit Scene(const Case& c) : GraphEditorScene(kWidth, kHeight) {
        auto& e = *graph.Envelope();
        e.DeletePoints();
        for (int32_t i = 0; i < c.points; ++i) {
            const double x = static_cast<double>(i) / (c.points - 1);
            e.AppendPoint(new EnvelopePoint(x, 0.5 + 0.4 * std::sin(x * 40.0) * std::cos(x * 7.0), 0.0));
        }
        e.BumpStamp();
        editor->AddGraph(graph, true);
        editor->viewMinX.Assign(0.5 - c.zoom / 2);
        editor->viewMaxX.Assign(0.5 + c.zoom / 2);
        editor->UpdateGraphArea();
        target = std::make_unique<YBitmap>(YPixelSize{kWidth, kHeight});
        drawer = std::make_unique<YDrawerToYBitmap>(&DefaultFlatStyle().InstanceAt(1.0));
        drawer->SetTarget(target.get());
        // Grab the point nearest the middle of the view.
        grabbed = c.points / 2;
        const EnvelopePoint& p = e.Point(grabbed);
        x = static_cast<int32_t>(graph.XToPixel(p.X));
        y = static_cast<int32_t>(graph.YToPixel(p.Y));
        Send(InputEvent::kLeftDown, x, y);
    }
    ~Scene() {
        Close();
        drawer.reset();
    }
    void Send(int32_t kind, int32_t px, int32_t py) {
        InputEvent event;
        event.kind = kind;
        event.x = px + editor->WindowPosition().x;
        event.y = py + editor->WindowPosition().y;
        graph.OnMouseEvent(event);
    }

    YEnvelopeGraph graph;
    std::unique_ptr<YBitmap> target;
    std::unique_ptr<YDrawerToYBitmap> drawer;
    int32_t grabbed = 0;
    int32_t x = 0, y = 0;
};

void Ours(benchmark::State& state) {
    Scene scene(kCases[state.range(0)]);
    ScopedLock hold(scene.lock);
    int32_t step = 0;
    for (auto _ : state) {
        scene.Send(InputEvent::kMove, scene.x, scene.y + ((++step & 1) != 0 ? 20 : -20));
        scene.editor->Paint(*scene.drawer);
    }
    state.counters["grabbed"] = scene.graph.Pointers[0].HitIndex;
}

// The first drag step after the point was grabbed on a fresh scene: whatever the graph builds
// lazily (the curve, its caches) is paid here. Each repetition builds its scene untimed.
void FirstStep(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(kCases[state.range(0)]);
        {
            ScopedLock hold(scene->lock);
            state.ResumeTiming();
            scene->Send(InputEvent::kMove, scene->x, scene->y + 20);
            scene->editor->Paint(*scene->drawer);
            state.PauseTiming();
        }
        scene.reset();
        state.ResumeTiming();
    }
}

void Reference(benchmark::State& state) {
    Scene scene(kCases[state.range(0)]);
    ScopedLock hold(scene.lock);
    const YPixelRect p = scene.editor->plotRect;
    const int32_t n = p.right - p.left + 1;
    std::vector<double> values(static_cast<size_t>(n));
    veltrane::audio::EnvelopeCurve curve;
    YEnvelopeGraph& g = scene.graph;
    const LinePaint pen{0xC8FFFFFFu, 2, BlendMode::AlphaBlend};
    int32_t step = 0;
    for (auto _ : state) {
        // The same edit on the model, then the curve drawn once per column.
        auto& e = *g.Envelope();
        e.Point(scene.grabbed).Y = (++step & 1) != 0 ? 0.3 : 0.7;
        e.BumpStamp();
        e.Evaluate(curve, true, false);
        const double x0 = (p.left - g.PlotLeft) * g.XInverse - g.XOffset;
        curve.RenderDouble(values.data(), x0, g.XInverse, n);
        for (int32_t i = 0; i < n; ++i)
            scene.drawer->LineToF(YPointF{static_cast<double>(p.left + i), g.YToPixel(values[static_cast<size_t>(i)])},
                                  pen);
        scene.drawer->LineToF();
    }
}

BENCHMARK(Ours)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstStep)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double ours[4] = {}, reference[4] = {};
    std::vector<MeasuredRow> rows;
    for (int32_t i = 0; i < 4; ++i) {
        const std::string arg = "/" + std::to_string(i);
        ours[i] = reporter.MillisecondsOf("Ours" + arg);
        reference[i] = reporter.MillisecondsOf("Reference" + arg);
        rows.push_back({kCases[i].name, ours[i], reference[i], "-"});
    }
    const double first = reporter.MillisecondsOf("FirstStep/2/iterations:1/repeats:5_median");
    // The goals are absolute: a one-frame budget, and the growth between sizes.
    const double frame = 16.7;
    rows.push_back({"100,000: step / one frame", ours[2], frame, "1"});
    rows.push_back({"100,000: first step / frame", first, frame, "1"});
    rows.push_back({"tenfold points, 10k -> 100k", ours[2], ours[1], "10"});
    rows.push_back({"zoomed / 1,000 points", ours[3], ours[0], "1.5"});
    PrintComparison("envelope graph drag + paint", "reference", rows);
    return 0;
}
