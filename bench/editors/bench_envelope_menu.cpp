// The envelope menu's list edits on a 100,000-point envelope: Clear points, Distribute, Randomize,
// Mirror X and Mirror Y, each beside a plain reference (the same arithmetic over a vector of points
// with one stable sort). Prints the median of several runs of both sides and the ratio. Goals:
// within 2x of the reference and under one frame (16.7 ms) each.
// The step sequencer's 32-step rebuild has its own slot below ("32-step rebuild"), left to the
// step sequencer's code, which supplies the runner the menu calls.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "audio/envelope/envelope.h"
#include "bench/editors/graph_editor_scene.h"
#include "bench/time_reporters.h"
#include "core/random.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/envelope_graph_menu.h"
#include "editors/graph/graph_editor.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "tests/support/flat_style.h"

using namespace veltrane;

namespace {

using veltrane::audio::EnvelopePoint;
using veltrane::editors::EnvelopePointList;
using veltrane::editors::YEnvelopeGraph;
using veltrane::editors::YEnvelopeGraphMenu;
using veltrane::editors::YGraphEditor;

constexpr int32_t kPoints = 100000;
constexpr int32_t kRuns = 7;

double Y(int32_t i) { return 0.5 + 0.4 * std::sin(i * 0.01); }
bool Fixed(int32_t i) { return i % 10 == 0; }  // every tenth point is fixed in both axes

struct Scene : GraphEditorScene {
    Scene() : GraphEditorScene(800, 600) {
        editor->AddGraph(graph, true);
        editor->UpdateGraphArea();
    }
    ~Scene() {
        menu.reset();
        Close();
    }
    void Fill() {
        auto& e = *graph.Envelope();
        e.DeletePoints();
        e.Points.SetCapacity(kPoints);
        for (int32_t i = 0; i < kPoints; ++i) {
            auto* p = new EnvelopePoint(static_cast<double>(i) / (kPoints - 1), Y(i), 0.0);
            if (Fixed(i)) p->Flags |= veltrane::audio::FixedX | veltrane::audio::FixedY;
            e.AppendPoint(p);
        }
        e.BumpStamp();
        list.clear();
        for (int32_t i = 0; i < kPoints; ++i) list.push_back(&e.Point(i));
        menu = std::make_unique<YEnvelopeGraphMenu>(*editor, graph, YPixelPoint{10, 10}, list, false);
        // Clear points ends the menu, which closes its window; the window's state file is then
        // written to disk, a cost of closing any menu (and of the disk), no list edit, which the
        // reference does not pay and which disturbed the timing beside it.
        menu->enableSaveState = false;
    }

    YEnvelopeGraph graph;
    EnvelopePointList list;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
};

struct Plain {
    double x, y;
    uint32_t flags;
    double cx, c, s1, s2;
    int32_t type, smoothing;
};

std::vector<Plain> PlainPoints() {
    std::vector<Plain> v(kPoints);
    for (int32_t i = 0; i < kPoints; ++i)
        v[i] = {static_cast<double>(i) / (kPoints - 1), Y(i), Fixed(i) ? 3u : 0u, 0, 0, 0, 0, 1, 0};
    return v;
}
void SortPlain(std::vector<Plain>& v) {
    std::stable_sort(v.begin(), v.end(), [](const Plain& a, const Plain& b) { return a.x < b.x; });
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// The median of kRuns timed calls, each after its untimed set-up.
double Median(const std::function<void()>& setUp, const std::function<void()>& step) {
    std::vector<double> times;
    for (int32_t run = 0; run < kRuns; ++run) {
        setUp();
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(Ms(std::chrono::steady_clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    Scene scene;
    YEventArgs32B click;
    std::vector<Plain> plain;
    auto resetPlain = [&] { plain = PlainPoints(); };
    auto resetMenu = [&] { scene.Fill(); };

    struct Row {
        const char* name;
        std::function<void()> ours;
        std::function<void()> reference;
    };
    const Row rows[] = {
        {"Clear points", [&] { scene.menu->OnClearPoints(click); },
         [&] {
             plain.erase(std::remove_if(plain.begin(), plain.end(), [](const Plain& p) { return (p.flags & 3) == 0; }),
                         plain.end());
         }},
        {"Distribute", [&] { scene.menu->OnDistribute(click); },
         [&] {
             const double first = plain.front().x, step = (plain.back().x - first) / (plain.size() - 1);
             for (size_t i = 1; i + 1 < plain.size(); ++i) plain[i].x = first + i * step;
             SortPlain(plain);
         }},
        {"Randomize",
         [&] {
             SetRandomState(1);
             scene.menu->OnRandomize(click);
         },
         [&] {
             SetRandomState(1);
             for (Plain& p : plain) {
                 if (p.flags & 2) continue;
                 p.y = std::clamp(p.y + 0.1 * (NextRandom32() * 2.0 / 4294967295.0 - 1.0), 0.0, 1.0);
             }
             SortPlain(plain);
         }},
        {"Mirror X", [&] { scene.menu->OnInvertX(click); },
         [&] {
             const size_t n = plain.size();
             for (size_t i = 0; i < n / 2; ++i) {
                 Plain& a = plain[i];
                 Plain& b = plain[n - 1 - i];
                 const bool fa = a.flags & 1, fb = b.flags & 1;
                 if (fa && !fb) b.x = a.x;
                 else if (fb && !fa) a.x = b.x;
                 else if (!fa && !fb) std::swap(a, b);
             }
             for (Plain& p : plain)
                 if (!(p.flags & 1)) p.x = 1.0 - p.x;
             SortPlain(plain);
         }},
        {"Mirror Y", [&] { scene.menu->OnInvertY(click); },
         [&] {
             for (Plain& p : plain)
                 if (!(p.flags & 2)) p.y = 1.0 - p.y;
         }},
    };
    std::printf("%d points, median of %d runs; every row also under one frame (16.7 ms)\n", kPoints, kRuns);
    std::vector<MeasuredRow> measured;
    for (const Row& row : rows) {
        const double ours = Median(resetMenu, row.ours);
        const double reference = Median(resetPlain, row.reference);
        measured.push_back({row.name, ours, reference, "2"});
    }
    PrintComparison("envelope menu, 100,000", "vector edit", measured);
    std::printf("%-14s (the step sequencer's own benchmark slot)\n", "32-step rebuild");
    return 0;
}
