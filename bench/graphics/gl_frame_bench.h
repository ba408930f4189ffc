#pragma once
// The two sides of the OpenGL drawer's frame benchmarks: one frame painted by the software drawer
// into a bitmap, and the same frame through the OpenGL drawer into a headless OpenGL window (Mesa;
// llvmpipe when LIBGL_ALWAYS_SOFTWARE=1), straight into the window and ended by glFinish. The
// first OpenGL frame is painted before the timing, so textures are cached. The OpenGL side reports
// the draws of a frame (counter "draws"). The program draws through OpenGL only on a GPU (without
// one it draws in software), so on a software rasteriser the OpenGL figure is printed as what it
// is, with no goal: a goal for a GPU.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "bench/time_reporters.h"
#include "graphics/gl/drawer_opengl.h"
#include "graphics/gl/opengl_shared.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

/// GL_RENDERER of the OpenGL side's context (empty until it ran).
inline std::string& GlFrameRenderer() {
    static std::string renderer;
    return renderer;
}

template <class Paint>
void SoftwareFrames(benchmark::State& state, int32_t width, int32_t height, Paint&& paint) {
    YBitmap target({width, height});
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    for (auto _ : state) {
        target.Fill(0xFF000000u);
        paint(drawer);
        benchmark::DoNotOptimize(target.Pixels());
    }
}

template <class Paint>
void OpenGLFrames(benchmark::State& state, int32_t width, int32_t height, Paint&& paint) {
    veltrane::platform::display::HeadlessServer server;
    veltrane::platform::display::WindowParams params;
    params.width = width;
    params.height = height;
    params.opengl = true;
    auto id = server.CreateWindow(params);
    YDrawerOpenGL drawer;
    if (id == 0 || !drawer.CreateContext(server.Surface(id))) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    drawer.AttachToWindow(nullptr, OpenGLSettings{2, false});  // no framebuffer object: cleared per frame
    drawer.BeginPaint({width, height}, 1.0, 1.0);
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) GlFrameRenderer() = renderer;
    paint(drawer);
    drawer.EndPaint();
    for (auto _ : state) {
        drawer.BeginPaint({width, height}, 1.0, 1.0);
        paint(drawer);
        drawer.Flush();  // the quads held back are part of the frame's work
        glFinish();
        drawer.EndPaint();
    }
    state.counters["draws"] = drawer.LastFrameDrawCount();  // OpenGL draws of one frame
    drawer.ReleaseContext();
    server.DestroyWindow(id);
}

/// Runs the benchmarks and prints OpenGL beside software with the goal for a GPU, or, when the
/// OpenGL side ran on a software rasteriser, the figure without a goal and why.
inline void RunGlComparison(int argc, char** argv, const char* title, const char* label, const char* gpuGoal) {
    RunTimeCollector runs;
    RunRegisteredBenchmarks(argc, argv, runs);
    const bool software = IsSoftwareRenderer(GlFrameRenderer());
    const std::string row = software ? std::string(label) + " (GPU only)" : std::string(label);
    PrintComparison(title, "software",
                    {{row, runs.MillisecondsOf("OpenGL"), runs.MillisecondsOf("Software"), software ? "-" : gpuGoal}});
    if (software)
        std::printf(
            "OpenGL ran on %s, a software rasteriser. The program draws in software\n"
            "there and through OpenGL only on a GPU: a GPU-only figure, no goal here (%s on a GPU).\n",
            GlFrameRenderer().c_str(), gpuGoal);
}
