// 1,000,000 inputs injected into a headless window of value controls and handled without
// painting: drags along trackers, wheel turns and keys on knobs, and drags and wheel turns on a
// zoomer's scroll bar, with 50, 500 and 5,000 controls in the window. No library takes these
// inputs the same way, so the goal is absolute: under 1 µs an input, and flat from 50 to 5,000
// controls. Prints the cost per input at each count, the goal, the ratio to it and the ratio of
// 5,000 to 50 controls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/time_reporters.h"
#include "core/events/event_queue.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/style/plain_style.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/values/tracker.h"
#include "gui/widgets/values/zoomer.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::ServerEvent;

constexpr int32_t kInputs = 1000000;
constexpr int32_t kBatch = 1000;
constexpr int32_t kColumns = 50;
constexpr int32_t kCellW = 100;
constexpr int32_t kCellH = 30;

/// The answers a painting style gives, fixed: a track across the tracker, arrows of 10 pixels.
class FixedGeometry : public YPlainStyle {
public:
    bool HandleScrollBarMouse(YControl& control, InputEvent& event) override {
        auto& bar = static_cast<YScrollBar&>(control);
        bar.LayoutThumb(10, 8);
        bar.HandleMouse(10, event);
        return true;
    }
    int32_t HitTestScrollBar(YControl& control, YPixelPoint point) override {
        return static_cast<YScrollBar&>(control).GetCursor(10, point);
    }
    double TrackerPositionToValue(YControl& control, int32_t pixel) override {
        return static_cast<double>(pixel) / std::max(control.Width() - 1, 1);
    }
    YPixelRect GetTrackerRect(YControl&) override { return {-1, -1, -2, -2}; }  // no value text
    YPixelRect GetVTrackerRect(YControl&) override { return {}; }
    YPixelPoint GetContentInsets(const YControl&) override { return {24, 24}; }
};

void ValueInput(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    InstallCaption();
    InstallGuiServices();
    YCriticalSection guiLock;
    auto server = std::make_unique<HeadlessServer>();
    HeadlessServer* headless = server.get();
    YWindowSystem system(std::move(server), &guiLock);
    GuiContext().windowSystem = &system;
    auto root = std::make_unique<YPlainControl>(nullptr, "root");
    root->SetRootContainer(true);
    GuiContext().rootContainer = root.get();
    FixedGeometry style;
    auto* window = new YPlainControl(root.get(), "window");
    window->SetStyle(&style);
    const int32_t rows = (count + kColumns - 1) / kColumns;
    window->SetSize(kColumns * kCellW, std::max(rows, 1) * kCellH);
    window->CreateNativeWindow(system, "bench", 0, 0, false);

    // The first cell holds the zoomer, the others alternate trackers and knobs.
    auto* zoomer = new YZoomer(window, "zoomer", 1, 0, 1000, 0, 1);
    zoomer->SetSize(kCellW - 4, kCellH - 4);
    YScrollBar* bar = zoomer->ScrollBar();
    bar->SetSize(kCellW - 4, kCellH - 4);
    zoomer->SetRange(0, 1000, 0, 100, false);
    YControl* tracker = nullptr;
    YControl* knob = nullptr;
    for (int32_t i = 1; i < count; ++i) {
        YControl* control = (i & 1) != 0
                                ? static_cast<YControl*>(new YTracker(window, "t", new YValueDouble(0, 100, 0), true))
                                : static_cast<YControl*>(new YKnob(window, "k", new YValueDouble(0, 1, 0), true));
        control->SetPosition((i % kColumns) * kCellW, (i / kColumns) * kCellH);
        control->SetSize(kCellW - 4, kCellH - 4);
        if (tracker == nullptr && (i & 1) != 0 && i >= count / 2) tracker = control;
        if (knob == nullptr && (i & 1) == 0 && i >= count / 2) knob = control;
    }
    if (tracker == nullptr || knob == nullptr) {
        state.SkipWithError("too few controls");
        return;
    }

    // One round of 16 inputs: a tracker drag (press, 4 moves, release), 3 wheel turns and 2 keys
    // on a knob, a thumb drag on the zoomer's scroll bar (press, 2 moves, release) and 2 wheel
    // turns on it.
    ServerEvent round[16];
    const uint64_t handle = window->Native()->handle;
    const auto at = [&](int32_t index, int32_t kind, YControl* control, int32_t x, int32_t wheel = 0, int32_t key = 0) {
        ServerEvent& e = round[index];
        e.window = handle;
        e.kind = kind;
        e.x = control->WindowPosition().x + x;
        e.y = control->WindowPosition().y + 10;
        e.wheel = wheel;
        e.key = key;
    };
    at(0, InputEvent::kLeftDown, tracker, 10);
    at(1, InputEvent::kMove, tracker, 30);
    at(2, InputEvent::kMove, tracker, 50);
    at(3, InputEvent::kMove, tracker, 70);
    at(4, InputEvent::kMove, tracker, 20);
    at(5, InputEvent::kLeftUp, tracker, 20);
    at(6, InputEvent::kWheel, knob, 10, 120);
    at(7, InputEvent::kWheel, knob, 10, -120);
    at(8, InputEvent::kWheel, knob, 10, 120);
    at(9, InputEvent::kKeyDown, knob, 10, 0, VKey::kUp);
    at(10, InputEvent::kKeyDown, knob, 10, 0, VKey::kDown);
    at(11, InputEvent::kLeftDown, bar, 12);
    at(12, InputEvent::kMove, bar, 40);
    at(13, InputEvent::kMove, bar, 15);
    at(14, InputEvent::kLeftUp, bar, 15);
    at(15, InputEvent::kWheel, bar, 50, (count & 2) != 0 ? 120 : -120);
    knob->SetFocus();

    ScopedLock hold(guiLock);
    for (auto _ : state) {
        for (int32_t n = 0; n < kInputs; n += kBatch) {
            for (int32_t k = 0; k < kBatch; ++k) headless->Inject(round[(n + k) % 16]);
            while (system.PumpMessages() > 0) {
            }
            GlobalEventQueue().ExecutePending();
        }
    }
    state.SetItemsProcessed(state.iterations() * kInputs);
    root.reset();
    GuiContext() = YGuiContext();
}

BENCHMARK(ValueInput)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    RunTimeCollector runs;
    RunRegisteredBenchmarks(argc, argv, runs);
    const auto perInput = [&](int32_t count) {
        // The median of the repetitions, in nanoseconds per input.
        double median = 0;
        const std::string prefix = "ValueInput/" + std::to_string(count) + "/";
        for (const auto& [name, time] : runs.times) {
            if (name.rfind(prefix, 0) == 0 && name.size() > 7 && name.compare(name.size() - 7, 7, "_median") == 0) {
                median = time;
            }
        }
        return median * 1e6 / kInputs;
    };
    std::printf("\n%-28s %14s %10s %8s\n", "controls in the window", "ours (ns/input)", "goal (ns)", "ratio");
    for (int32_t count : {50, 500, 5000}) {
        const double ns = perInput(count);
        std::printf("%-28d %14.1f %10.0f %8.3f\n", count, ns, 1000.0, ns / 1000.0);
    }
    const double low = perInput(50);
    if (low > 0) std::printf("%-28s %14.3f %10s\n", "flatness (5,000 / 50)", perInput(5000) / low, "~1");
    return 0;
}
