// A frame of 2,000 blits of cached bitmaps (1:1 and stretched, AlphaBlend) into a 1280 x 720
// window through the OpenGL drawer on Mesa (llvmpipe when LIBGL_ALWAYS_SOFTWARE=1), ended by
// glFinish, beside the software drawer painting the same frame into a bitmap. Prints both times
// and the ratio OpenGL / software (goal on a GPU: at most 1.5; on a software rasteriser, none).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/graphics/gl_frame_bench.h"
#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"

using namespace veltrane;

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kBlits = 2000;

/// Eight sources of 16 to 128 pixels with colour and alpha changing over them.
const std::vector<YBitmap>& Sources() {
    static const std::vector<YBitmap> sources = [] {
        std::vector<YBitmap> list;
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t w = 16 << (i % 4), h = 16 << ((i + 1) % 4);
            YBitmap& b = list.emplace_back(YPixelSize{w, h});
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    b.Row(y)[x] = static_cast<uint32_t>(255 - (x + y) % 200) << 24 | (x * 7 & 0xFF) << 16 |
                                  (y * 5 & 0xFF) << 8 | static_cast<uint32_t>(i * 30);
                }
            }
        }
        return list;
    }();
    return sources;
}

void PaintFrame(YDrawer& drawer) {
    const std::vector<YBitmap>& sources = Sources();
    uint32_t seed = 12345;
    for (int32_t i = 0; i < kBlits; ++i) {
        seed = seed * 1103515245u + 12345u;
        const YBitmap& s = sources[(seed >> 8) % sources.size()];
        const int32_t x = static_cast<int32_t>((seed >> 4) % (kWidth - 128));
        const int32_t y = static_cast<int32_t>((seed >> 12) % (kHeight - 128));
        if (i % 4 == 3) {
            drawer.StretchBlt(YPixelRect{x, y, x + s.Width() * 3 / 2 - 1, y + s.Height() * 3 / 4}, s,
                              {0, 0, s.Width() - 1, s.Height() - 1}, 230, BlendMode::AlphaBlend);
        } else {
            drawer.BitBlt({x, y, x + s.Width() - 1, y + s.Height() - 1}, s, {0, 0}, 255, BlendMode::AlphaBlend);
        }
    }
}

void Software(benchmark::State& state) { SoftwareFrames(state, kWidth, kHeight, PaintFrame); }

void OpenGL(benchmark::State& state) { OpenGLFrames(state, kWidth, kHeight, PaintFrame); }

}  // namespace

BENCHMARK(Software)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    RunGlComparison(argc, argv, "2,000 blits, 1280 x 720", "cached bitmaps", "<= 1.5");
    return 0;
}
