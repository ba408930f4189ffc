// A frame of 2,000 mixed operations (text, rectangles, round rectangles, circles, polylines) into a
// 1280 x 720 window through the OpenGL drawer on Mesa (llvmpipe when LIBGL_ALWAYS_SOFTWARE=1),
// ended by glFinish, beside the software drawer painting the same frame into a bitmap. Prints
// both times and the ratio OpenGL / software (goal on a GPU: at most 1.5; on a software
// rasteriser, none).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bench/graphics/gl_frame_bench.h"
#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/font_library.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kOperations = 2000;

YFont& Font() {
    static YFont* font = [] {
        AcquireFontLibrary();  // kept for the whole run
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        YMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, 0);
        auto* f = new YFont;
        f->SetFromMemory(stream, false, false, -13, 0);
        return f;
    }();
    return *font;
}

void PaintFrame(YDrawer& drawer) {
    uint32_t seed = 987654321;
    SmallArray16 line;
    const YString text("Level 42 dB");
    for (int32_t i = 0; i < kOperations; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int32_t x = static_cast<int32_t>((seed >> 4) % (kWidth - 120));
        const int32_t y = static_cast<int32_t>((seed >> 14) % (kHeight - 60));
        const uint32_t colour = 0xC0000000u | (seed & 0xFFFFFF);
        switch (i % 5) {
            case 0: {
                const YPixelRect r{x, y, x + 100, y + 16};
                drawer.AlignedTextOut(Font(), r, text, 0, colour, BlendMode::AlphaBlend);
                break;
            }
            case 1: {
                YPixelRect r{x, y, x + 60, y + 30};
                drawer.FillRectangle(r, colour, BlendMode::AlphaBlend);
                break;
            }
            case 2: drawer.FillRoundRectangle({x, y, x + 80, y + 40}, 6, colour, BlendMode::AlphaBlend); break;
            case 3: drawer.FillCircle({x + 20, y + 20}, 12, colour, BlendMode::AlphaBlend); break;
            default:
                line.Clear();
                for (int32_t k = 0; k < 8; ++k) line.Append({x + k * 14.0, y + static_cast<double>((seed >> k) & 31)});
                drawer.PolyLineF(line, {colour, 1, BlendMode::AlphaBlend}, {});
                break;
        }
    }
}

void Software(benchmark::State& state) { SoftwareFrames(state, kWidth, kHeight, PaintFrame); }

void OpenGL(benchmark::State& state) { OpenGLFrames(state, kWidth, kHeight, PaintFrame); }

}  // namespace

BENCHMARK(Software)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGL)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    RunGlComparison(argc, argv, "2,000 mixed operations, 1280 x 720", "mixed shapes", "<= 1.5");
    return 0;
}
