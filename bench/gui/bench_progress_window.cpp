// 10,000,000 YProgressWindow::AddProgress calls on a shown headless progress window (one row,
// no forcing: the window and its bar throttle their repaints to one per 100 ms), beside a loop
// doing one clock_gettime(CLOCK_MONOTONIC) and one addition per call. The headless server's
// clock is virtual: the bench moves it to the real monotonic time every 4,096 calls, so the
// window repaints and pumps as often as on a display. Prints both times and the ratio ours /
// loop (goal: at most 3).
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>

#include "bench/time_reporters.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/dialogs/progress_window.h"
#include "gui/startup/gui_services.h"
#include "gui/window/window_system.h"
#include "platform/clock.h"
#include "platform/display/headless_server.h"
#include "tests/support/flat_style.h"

using namespace veltrane;

namespace {

constexpr int32_t kCalls = 10000000;

void Ours(benchmark::State& state) {
    InstallCaption();
    InstallGuiServices();
    YCriticalSection guiLock;
    auto server = std::make_unique<veltrane::platform::display::HeadlessServer>();
    veltrane::platform::display::HeadlessServer& headless = *server;
    auto system = std::make_unique<YWindowSystem>(std::move(server), &guiLock);
    GuiContext().windowSystem = system.get();
    GuiContext().defaultStyle = &DefaultFlatStyle();
    auto root = std::make_unique<YPlainControl>(nullptr, "root");
    root->SetRootContainer(true);
    GuiContext().rootContainer = root.get();
    const int64_t start = veltrane::platform::MonotonicMilliseconds();
    int64_t paints = 0;
    {
        YProgressWindow window(nullptr, YCaptionRef(YString("Working"), 24), 0.0, kCalls, 0.0, false, 1, YString("Bench"));
        window.Show();
        for (auto _ : state) {
            window.SetProgress(0.0, 0, true);
            for (int32_t n = 0; n < kCalls; ++n) {
                if ((n & 4095) == 0) {
                    const int64_t now = veltrane::platform::MonotonicMilliseconds() - start;
                    headless.AdvanceClock(now - headless.NowMs());
                }
                window.AddProgress(1.0, 0, false);
            }
        }
        paints = window.WindowRefreshes();
    }
    state.counters["window paints"] = static_cast<double>(paints);
    state.SetItemsProcessed(state.iterations() * kCalls);
    root.reset();
    GuiContext() = YGuiContext();
    SetCaptionFactory(nullptr);
}

void ClockLoop(benchmark::State& state) {
    int64_t sum = 0;
    for (auto _ : state) {
        for (int32_t n = 0; n < kCalls; ++n) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            sum += now.tv_nsec;
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(ClockLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "progress window", "clock loop",
                  {{"10,000,000 AddProgress calls", "Ours", "ClockLoop", "3"}});
    return 0;
}
