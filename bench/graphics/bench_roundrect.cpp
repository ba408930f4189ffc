// The software drawer's anti-aliased round rectangles on a 1920 x 1080 bitmap beside Cairo drawing
// the same rounded rectangles (four arcs) into the same kind of buffer: 10,000 filled shapes (20
// to 300 pixels a side, radius 2 to 30) and their one-pixel outlines, AlphaBlend / OVER with
// translucent colours. Prints both times and the ratio ours / Cairo (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/graphics/cairo_target.h"
#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"

using namespace veltrane;

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kShapes = 10000;

struct Shape {
    YPixelRect rect;
    int32_t radius;
    uint32_t colour;
};

/// The same shapes for both drawers in every run.
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = [] {
        std::mt19937 random(11);
        std::vector<Shape> list(kShapes);
        for (Shape& s : list) {
            const auto w = 20 + static_cast<int32_t>(random() % 281), h = 20 + static_cast<int32_t>(random() % 281);
            const auto x = static_cast<int32_t>(random() % (kWidth - w)),
                       y = static_cast<int32_t>(random() % (kHeight - h));
            s.rect = {x, y, x + w - 1, y + h - 1};
            s.radius = 2 + static_cast<int32_t>(random() % 29);
            s.colour = 0x80000000u | (random() & 0xFFFFFF);
        }
        return list;
    }();
    return shapes;
}

enum Kind { kFilled = 0, kOutlines = 1 };
const char* const kKindNames[] = {"filled round rectangles", "round-rectangle outlines"};

void Ours(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    YBitmap target(YPixelSize{kWidth, kHeight});
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    for (auto _ : state) {
        for (const Shape& s : Shapes()) {
            if (kind == kFilled) drawer.FillRoundRectangle(s.rect, s.radius, s.colour, BlendMode::AlphaBlend);
            else drawer.RoundRectangle(s.rect, s.radius, s.colour, BlendMode::AlphaBlend);
        }
        benchmark::DoNotOptimize(target.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * kShapes);
}

/// The rounded rectangle through the pixel edges (filled) or the pixel centres (outlined).
void RoundedPath(cairo_t* cr, const Shape& s, double inset) {
    const double l = s.rect.left + inset, t = s.rect.top + inset;
    const double r = s.rect.right + 1 - inset, b = s.rect.bottom + 1 - inset;
    const double radius = s.radius;
    constexpr double kQuarter = 1.5707963267948966;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r - radius, t + radius, radius, -kQuarter, 0);
    cairo_arc(cr, r - radius, b - radius, radius, 0, kQuarter);
    cairo_arc(cr, l + radius, b - radius, radius, kQuarter, 2 * kQuarter);
    cairo_arc(cr, l + radius, t + radius, radius, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

void Cairo(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    YBitmap target(YPixelSize{kWidth, kHeight});
    const CairoTarget cairo(target);
    for (auto _ : state) {
        for (const Shape& s : Shapes()) {
            cairo.SetColour(s.colour);
            RoundedPath(cairo.Context(), s, kind == kFilled ? 0.0 : 0.5);
            if (kind == kFilled) cairo_fill(cairo.Context());
            else cairo_stroke(cairo.Context());
        }
        cairo.Flush();
        benchmark::DoNotOptimize(target.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * kShapes);
}

BENCHMARK(Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<ComparisonRow> rows;
    for (int i = 0; i < 2; ++i)
        rows.push_back({kKindNames[i], "Ours/" + std::to_string(i), "Cairo/" + std::to_string(i), "1.2"});
    RunAndCompare(argc, argv, "10,000 round rectangles, 1920 x 1080", "cairo", rows);
    return 0;
}
