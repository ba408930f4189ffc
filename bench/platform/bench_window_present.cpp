// Presenting a back buffer through the window server's display thread beside SDL's own window
// surface update called directly on the same pixels, both with the framebuffer hint the server
// gives SDL: a full 1920x1080 present and a 200x40 dirty rectangle. Each iteration presents 16
// times and, on our side, waits until the display thread has drawn them all. Each side's window
// is shown, exposed and presented before the timing starts. Needs a display (run it under
// xvfb-run). Prints both times per present and the ratio ours / SDL (goal: at most 1.2).
//
// A small present is one round trip to the X server, and on a virtual machine its time is mostly
// where the scheduler puts the server: on the drawing thread's CPU about 20 us, on another about
// 75 us, changing from run to run. For figures that hold between runs give the server and the
// benchmark a CPU each: taskset -c 3 xvfb-run -a taskset -c 9 bench_window_present.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "platform/display/window_server.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::ScreenRect;
using veltrane::platform::display::ServerEvent;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kPresents = 16;  // per iteration
constexpr int32_t kWarmUpPresents = 64;
constexpr int64_t kExposeWaitMs = 2000;
// A display under load now and then resets a connection while it is set up; SDL then falls
// back to its off-screen driver (whose presents draw nothing) and the server refuses to start.
constexpr int32_t kConnectTries = 5;

const std::vector<uint32_t>& Pixels() {
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(static_cast<size_t>(kWidth) * kHeight);
        for (size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        return p;
    }();
    return pixels;
}

ScreenRect Area(bool whole) { return whole ? ScreenRect{0, 0, kWidth - 1, kHeight - 1} : ScreenRect{300, 500, 499, 539}; }

// Presents as the timed loop does, untimed: the window system's first draws into a new window
// (mapping it, the first shared-memory images) stay out of the figures.
template <typename PresentOnce>
void WarmUp(PresentOnce present) {
    for (int32_t n = 0; n < kWarmUpPresents; ++n) present();
}

// SDL's video on a real display, as the server asks for it; false when none answers.
bool StartSdlVideo() {
    for (int32_t attempt = 0; attempt < kConnectTries; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) continue;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0)) return true;
        SDL_Quit();
    }
    return false;
}

void Direct(benchmark::State& state) {
    // The hint the window server gives SDL: back buffers go to the window system's own surface,
    // not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!StartSdlVideo()) {
        state.SkipWithError("no display");
        return;
    }
    // Undecorated and at the same place, as the server makes its windows.
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) {
        state.SkipWithError("no window surface");
        SDL_Quit();
        return;
    }
    for (const uint32_t until = SDL_GetTicks() + kExposeWaitMs; SDL_GetTicks() < until;) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 10) != 0 && e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
            break;
    }
    surface = SDL_GetWindowSurface(window);  // events may have replaced it
    const ScreenRect r = Area(state.range(0) != 0);
    const SDL_Rect rect{r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
    auto present = [&] {
        auto* target = static_cast<uint8_t*>(surface->pixels) + static_cast<int64_t>(r.top) * surface->pitch +
                       r.left * surface->format->BytesPerPixel;
        SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888, Pixels().data() + r.top * kWidth + r.left, kWidth * 4,
                          surface->format->format, target, surface->pitch);
        SDL_UpdateWindowSurfaceRects(window, &rect, 1);
    };
    WarmUp(present);
    for (auto _ : state) {
        for (int32_t n = 0; n < kPresents; ++n) present();
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}

void Ours(benchmark::State& state) {
    std::unique_ptr<veltrane::platform::display::WindowServer> server;
    for (int32_t attempt = 0; attempt < kConnectTries && server == nullptr; ++attempt)
        server = veltrane::platform::display::CreateSdlWindowServer();
    if (server == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool exposed = false;
    server->SetEventSink([&](ServerEvent&& e) {
        if (e.type != ServerEvent::kExpose) return;
        std::lock_guard hold(mutex);
        exposed = true;
        changed.notify_all();
    });
    veltrane::platform::display::WindowParams params;
    params.x = 0;
    params.y = 0;
    params.width = kWidth;
    params.height = kHeight;
    params.visible = true;
    auto window = server->CreateWindow(params);
    {
        std::unique_lock hold(mutex);
        changed.wait_for(hold, std::chrono::milliseconds(kExposeWaitMs), [&] { return exposed; });
    }
    const ScreenRect r = Area(state.range(0) != 0);
    WarmUp([&] { server->Present(window, Pixels().data(), kWidth, kHeight, &r, 1); });
    server->Frame(window);
    for (auto _ : state) {
        for (int32_t n = 0; n < kPresents; ++n) server->Present(window, Pixels().data(), kWidth, kHeight, &r, 1);
        server->Frame(window);  // runs after every present queued before it
    }
    server->DestroyWindow(window);
    server->SetEventSink(nullptr);
}

}  // namespace

// The display is shared with the rest of the machine: each side runs fifteen times, interleaved
// with the other, and its median run stands for it. The iterations are fixed, so that every run
// times the same work.
constexpr int32_t kRepetitions = 15;
constexpr int32_t kWholeIterations = 8;
constexpr int32_t kDirtyIterations = 64;
void Settle(benchmark::internal::Benchmark* b, int32_t whole) {
    b->Arg(whole)->Iterations(whole != 0 ? kWholeIterations : kDirtyIterations)->Repetitions(kRepetitions);
    b->Unit(benchmark::kMicrosecond)->UseRealTime()->ReportAggregatesOnly(true);
}

BENCHMARK(Direct)->Apply([](benchmark::internal::Benchmark* b) { Settle(b, 1); });
BENCHMARK(Ours)->Apply([](benchmark::internal::Benchmark* b) { Settle(b, 1); });
BENCHMARK(Direct)->Apply([](benchmark::internal::Benchmark* b) { Settle(b, 0); });
BENCHMARK(Ours)->Apply([](benchmark::internal::Benchmark* b) { Settle(b, 0); });

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    benchmark::Initialize(&argc, args.data());
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double> t(reporter.times.begin(), reporter.times.end());
    std::printf("\n%-24s %12s %12s %8s %6s\n", "work", "ours (us)", "SDL (us)", "ratio", "goal");
    for (const bool whole : {true, false}) {
        const std::string tail = std::string(whole ? "1" : "0") +
                                 "/iterations:" + std::to_string(whole ? kWholeIterations : kDirtyIterations) +
                                 "/repeats:" + std::to_string(kRepetitions) + "/real_time_median";
        const double ours = t["Ours/" + tail] / kPresents;
        const double direct = t["Direct/" + tail] / kPresents;
        if (ours > 0 && direct > 0) {
            std::printf("%-24s %12.1f %12.1f %8.2f %6s\n", whole ? "present 1920x1080" : "dirty 200x40", ours, direct,
                        ours / direct, "1.2");
        }
    }
    return 0;
}
