// Presenting a back buffer through the window server's display thread beside SDL's own window
// surface update called directly on the same pixels: a full 1920x1080 present and a 200x40 dirty
// rectangle. Needs a display (run it under xvfb-run). Prints both times and the ratio ours / SDL
// (goal: at most 1.2).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/time_reporters.h"
#include "platform/display/window_server.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::ScreenRect;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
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
        auto* target = static_cast<uint8_t*>(surface->pixels) + static_cast<int64_t>(r.top) * surface->pitch +
                       r.left * surface->format->BytesPerPixel;
        SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888, Pixels().data() + r.top * kWidth + r.left, kWidth * 4,
                          surface->format->format, target, surface->pitch);
        SDL_UpdateWindowSurfaceRects(window, &rect, 1);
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
    for (auto _ : state) server->Present(window, Pixels().data(), kWidth, kHeight, &r, 1);
    server->DestroyWindow(window);
}

}  // namespace

BENCHMARK(Direct)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double> t(reporter.times.begin(), reporter.times.end());
    std::printf("\n%-24s %12s %12s %8s %6s\n", "work", "ours (us)", "SDL (us)", "ratio", "goal");
    for (const char* arg : {"1", "0"}) {
        double ours = t["Ours/" + std::string(arg)];
        double direct = t["Direct/" + std::string(arg)];
        if (direct > 0) {
            std::printf("%-24s %12.1f %12.1f %8.2f %6s\n", arg[0] == '1' ? "present 1920x1080" : "dirty 200x40", ours,
                        direct, ours / direct, "1.2");
        }
    }
    return 0;
}
