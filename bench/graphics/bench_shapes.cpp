// The software drawer's shapes on a 1920 x 1080 bitmap beside Cairo drawing the same shapes into
// the same kind of buffer: 10,000 filled anti-aliased circles (radius 4 to 40), 10,000
// hard-edged polygons (Cairo with antialiasing off) and 10,000 one-pixel polylines (Cairo lines
// of width 1), all AlphaBlend / OVER with translucent colours. Prints both times and the ratio
// ours / Cairo (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/graphics/cairo_target.h"
#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"

using namespace veltrane;

namespace {

// Draws one fixed list of random shapes with the project's drawer and with Cairo, one kind of
// shape per run. The benchmark argument is a Kind, which selects the drawing calls in both
// benchmarks and the label in main. Each Shape carries the data for the three kinds, so circles
// read the centre and radius while polygons and polylines read the points. Throughput is counted
// in shapes, not pixels, and each pass draws over the result of the one before.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kShapes = 10000;
constexpr int32_t kPolygonCorners = 5;
constexpr int32_t kPolylinePoints = 8;

struct Shape {
    YPixelPoint centre;
    int32_t radius;
    uint32_t colour;
    std::vector<YPixelPoint> points;
};

/// The same shapes for both drawers in every run.
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = [] {
        std::mt19937 random(7);
        std::vector<Shape> list(kShapes);
        for (Shape& s : list) {
            // Braced lists evaluate from left to right, so x is drawn before y here and in the
            // points below. Reordering or adding draws changes the shapes that follow. Centres may
            // lie at the bitmap's edge, so parts of some shapes fall outside it.
            s.centre = {static_cast<int32_t>(random() % kWidth), static_cast<int32_t>(random() % kHeight)};
            s.radius = 4 + static_cast<int32_t>(random() % 37);
            s.colour = 0x80000000u | (random() & 0xFFFFFF);
            for (int32_t i = 0; i < kPolylinePoints; ++i)
                s.points.push_back({s.centre.x + static_cast<int32_t>(random() % 81) - 40,
                                    s.centre.y + static_cast<int32_t>(random() % 81) - 40});
        }
        return list;
    }();
    return shapes;
}

// The values index kKindNames and are the benchmark arguments, so a new kind also changes both
// DenseRange calls and the loop bound in main.
enum Kind { kCircles = 0, kPolygons = 1, kPolylines = 2 };
const char* const kKindNames[] = {"filled circles", "polygons", "polylines"};

void Ours(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    YBitmap target(YPixelSize{kWidth, kHeight});
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    InlinePointArray32 points;
    for (auto _ : state) {
        for (const Shape& s : Shapes()) {
            if (kind == kCircles) {
                drawer.FillCircle(s.centre, s.radius, s.colour, BlendMode::AlphaBlend);
                continue;
            }
            points.Clear();
            // Polygons take the first 5 of the 8 stored points, polylines take them all.
            const int32_t count = kind == kPolygons ? kPolygonCorners : kPolylinePoints;
            for (int32_t i = 0; i < count; ++i) points.Append(s.points[i]);
            if (kind == kPolygons) drawer.FillPolygon(points, s.colour, BlendMode::AlphaBlend, {});
            else drawer.PolyLine(points, {s.colour, 1, BlendMode::AlphaBlend}, {});
        }
        benchmark::DoNotOptimize(target.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * kShapes);
}

void Cairo(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    YBitmap target(YPixelSize{kWidth, kHeight});
    // Declared after the target so that it is destroyed first, while the bitmap it draws on still
    // exists.
    const CairoTarget cairo(target);
    cairo_t* cr = cairo.Context();
    if (kind == kPolygons) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (auto _ : state) {
        for (const Shape& s : Shapes()) {
            cairo.SetColour(s.colour);
            if (kind == kCircles) {
                // The half-pixel shifts centre the circle on a pixel and reach that pixel's outer
                // edge: centre 10 with radius 4 spans 10.5 - 4.5 = 6 to 10.5 + 4.5 = 15, which is
                // 9 whole pixels. The fill also clears the path, so the next arc starts without a
                // joining line.
                cairo_arc(cr, s.centre.x + 0.5, s.centre.y + 0.5, s.radius + 0.5, 0, 6.283185307179586);
                cairo_fill(cr);
                continue;
            }
            const int32_t count = kind == kPolygons ? kPolygonCorners : kPolylinePoints;
            // Strokes run through pixel centres, so a one-pixel horizontal line covers one row and
            // not halves of two. Polygon corners stay on whole coordinates.
            const double half = kind == kPolygons ? 0.0 : 0.5;
            cairo_move_to(cr, s.points[0].x + half, s.points[0].y + half);
            for (int32_t i = 1; i < count; ++i) cairo_line_to(cr, s.points[i].x + half, s.points[i].y + half);
            if (kind == kPolygons) {
                cairo_close_path(cr);
                cairo_fill(cr);
            } else {
                cairo_stroke(cr);
            }
        }
        // Kept inside the timed loop so that the work of flushing counts towards Cairo's time.
        cairo.Flush();
        benchmark::DoNotOptimize(target.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * kShapes);
}

BENCHMARK(Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Cairo)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<ComparisonRow> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back({kKindNames[i], "Ours/" + std::to_string(i), "Cairo/" + std::to_string(i), "1.2"});
    RunAndCompare(argc, argv, "10,000 shapes, 1920 x 1080", "cairo", rows);
    return 0;
}
