// Presenting a back buffer through the window server's display thread beside SDL's own window
// surface update called directly on the same pixels, both with the framebuffer hint the server
// gives SDL: a full 1920x1080 present and a 200x40 dirty rectangle. Each iteration presents 16
// times and, on our side, waits until the display thread has drawn them all. Needs a display (run
// it under xvfb-run). Prints both times per present and the ratio ours / SDL (goal: at most 1.2).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/time_reporters.h"
#include "platform/display/window_server.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::ScreenRect;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kPresents = 16;  // per iteration

const std::vector<uint32_t>& Pixels() {
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(static_cast<size_t>(kWidth) * kHeight);
        for (size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        return p;
    }();
    return pixels;
}

ScreenRect Area(bool whole) { return whole ? ScreenRect{0, 0, kWidth - 1, kHeight - 1} : ScreenRect{300, 500, 499, 539}; }

void Direct(benchmark::State& state) {
    // The hint the window server gives SDL: back buffers go to the window system's own surface,
    // not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        state.SkipWithError("no display");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) {
        state.SkipWithError("no window surface");
        SDL_Quit();
        return;
    }
    ScreenRect r = Area(state.range(0) != 0);
    SDL_Rect rect{r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1};
    for (auto _ : state) {
        for (int32_t n = 0; n < kPresents; ++n) {
            auto* target = static_cast<uint8_t*>(surface->pixels) + static_cast<int64_t>(r.top) * surface->pitch +
                           r.left * surface->format->BytesPerPixel;
            SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888, Pixels().data() + r.top * kWidth + r.left,
                              kWidth * 4, surface->format->format, target, surface->pitch);
            SDL_UpdateWindowSurfaceRects(window, &rect, 1);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}

void Ours(benchmark::State& state) {
    auto server = veltrane::platform::display::CreateSdlWindowServer();
    if (server == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    veltrane::platform::display::WindowParams params;
    params.x = 0;
    params.y = 0;
    params.width = kWidth;
    params.height = kHeight;
    params.visible = true;
    auto window = server->CreateWindow(params);
    ScreenRect r = Area(state.range(0) != 0);
    for (auto _ : state) {
        for (int32_t n = 0; n < kPresents; ++n) server->Present(window, Pixels().data(), kWidth, kHeight, &r, 1);
        server->Frame(window);  // runs after every present queued before it
    }
    server->DestroyWindow(window);
}

}  // namespace

// The display is shared with the rest of the machine: each side runs five times, interleaved with
// the other, and its fastest run stands for it.
void Settle(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(Direct)->Apply(Settle);
BENCHMARK(Ours)->Apply(Settle);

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
    for (const char* arg : {"1", "0"}) {
        double ours = t["Ours/" + std::string(arg) + "/repeats:5/real_time_min"] / kPresents;
        double direct = t["Direct/" + std::string(arg) + "/repeats:5/real_time_min"] / kPresents;
        if (direct > 0) {
            std::printf("%-24s %12.1f %12.1f %8.2f %6s\n", arg[0] == '1' ? "present 1920x1080" : "dirty 200x40", ours,
                        direct, ours / direct, "1.2");
        }
    }
    return 0;
}
