// 100,000 pointer moves routed through a headless window of 500 controls (queued by the window
// system, handled by its window procedure, hit-tested, hovered and offered along the route) in
// the style the program paints with, beside pushing and polling the same number of motion events
// through SDL's own event queue.
// Prints both times and the ratio ours / SDL (goal: at most 3).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/gui/built_in_style.h"
#include "bench/time_reporters.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

constexpr int32_t kMoves = 100000;
constexpr int32_t kBatch = 1000;
constexpr int32_t kColumns = 20;
constexpr int32_t kRows = 25;

void Ours(benchmark::State& state) {
    InstallGuiServices();
    const std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    YCriticalSection guiLock;
    auto server = std::make_unique<veltrane::platform::display::HeadlessServer>();
    auto* headless = server.get();
    YWindowSystem system(std::move(server), &guiLock);
    GuiContext().windowSystem = &system;
    GuiContext().defaultStyle = style.get();
    auto root = std::make_unique<YPlainControl>(nullptr, "root");
    root->SetRootContainer(true);
    auto* window = new YPlainControl(root.get(), "window");
    window->SetSize(1920, 1080);
    window->CreateNativeWindow(system, "bench", 0, 0, false);
    for (int32_t i = 0; i < kColumns * kRows; ++i) {
        auto* control = new YPlainControl(window, "c");
        control->SetSize(90, 40);
        control->SetPosition((i % kColumns) * 96, (i / kColumns) * 43);
        control->hoverHighlight = (i & 1) != 0;
    }
    veltrane::platform::display::ServerEvent move;
    move.window = window->Native()->handle;
    move.kind = veltrane::platform::display::kMove;
    for (auto _ : state) {
        for (int32_t n = 0; n < kMoves; n += kBatch) {
            for (int32_t k = 0; k < kBatch; ++k) {
                move.x = (n + k) * 7 % 1920;
                move.y = (n + k) * 3 % 1080;
                headless->Inject(move);
            }
            while (system.PumpMessages() > 0) {
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
    root.reset();
    GuiContext() = YGuiContext();
}

void Sdl(benchmark::State& state) {
    SDL_Init(SDL_INIT_EVENTS);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    int64_t sum = 0;
    for (auto _ : state) {
        for (int32_t n = 0; n < kMoves; n += kBatch) {
            for (int32_t k = 0; k < kBatch; ++k) {
                event.motion.x = (n + k) * 7 % 1920;
                event.motion.y = (n + k) * 3 % 1080;
                SDL_PushEvent(&event);
            }
            SDL_Event out;
            while (SDL_PollEvent(&out) != 0) sum += out.motion.x;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kMoves);
    SDL_Quit();
}

BENCHMARK(Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Sdl)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "input route", "SDL", {{"100,000 moves, 500 controls", "Ours", "Sdl", "3"}});
    return 0;
}
