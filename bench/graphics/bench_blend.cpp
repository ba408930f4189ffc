// The software drawer's BitBlt of a 1920 x 1080 bitmap in six blend modes beside pixman's
// composites of the same buffers with the nearest operators: AlphaBlend / OVER, Add / ADD,
// Modulate / MULTIPLY, Screen / SCREEN, Lighten / LIGHTEN, Darken / DARKEN. Prints both times and
// the ratio ours / pixman (goal: at most 1.5 for AlphaBlend and Add).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"

using namespace veltrane;

namespace {

// Blends one fixed source over equally seeded targets, once through the project's drawer and once
// through pixman. The benchmark argument is an index into kPairs, which supplies the drawer's mode
// and the pixman operator for that run, and main uses the same index to rebuild the two benchmark
// names it hands to RunAndCompare. The source is built once and shared, while each run owns its
// target. A target is not refilled between iterations, so later passes blend over the results of
// earlier ones on both sides.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

struct Pair {
    const char* name;
    BlendMode mode;
    pixman_op_t op;
    const char* goal;
};

// The position in this table is the benchmark argument, so a new row also needs the DenseRange of
// both benchmarks and the loop bound in main raised.
const Pair kPairs[] = {
    {"AlphaBlend / OVER", BlendMode::AlphaBlend, PIXMAN_OP_OVER, "1.5"},
    {"Add / ADD", BlendMode::Add, PIXMAN_OP_ADD, "1.5"},
    {"Modulate / MULTIPLY", BlendMode::Modulate, PIXMAN_OP_MULTIPLY, "-"},
    {"Screen / SCREEN", BlendMode::Screen, PIXMAN_OP_SCREEN, "-"},
    {"Lighten / LIGHTEN", BlendMode::Lighten, PIXMAN_OP_LIGHTEN, "-"},
    {"Darken / DARKEN", BlendMode::Darken, PIXMAN_OP_DARKEN, "-"},
};

/// Random colours with alphas spread over transparent, translucent and opaque.
void FillRandom(YBitmap& bitmap, uint32_t seed) {
    std::mt19937 random(seed);
    const int64_t count = int64_t{bitmap.Width()} * bitmap.Height();
    for (int64_t i = 0; i < count; ++i) {
        uint32_t pixel = random();
        // Alphas 0xC1 to 0xFF become 0xFF, which makes about a quarter of the pixels opaque:
        // 0xD0123456 turns into 0xFF123456, while 0xC0123456 stays as it is.
        if ((pixel >> 24) > 0xC0) pixel |= 0xFF000000u;
        bitmap.Pixels()[i] = pixel;
    }
}

YBitmap& Source() {
    static YBitmap source = [] {
        YBitmap bitmap(YPixelSize{kWidth, kHeight});
        FillRandom(bitmap, 1);
        return bitmap;
    }();
    return source;
}

void Ours(benchmark::State& state) {
    const Pair& pair = kPairs[state.range(0)];
    YBitmap target(YPixelSize{kWidth, kHeight});
    FillRandom(target, 2);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    for (auto _ : state) {
        drawer.BitBlt({0, 0, kWidth - 1, kHeight - 1}, Source(), {0, 0}, 255, pair.mode);
        benchmark::DoNotOptimize(target.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void Pixman(benchmark::State& state) {
    const Pair& pair = kPairs[state.range(0)];
    YBitmap target(YPixelSize{kWidth, kHeight});
    FillRandom(target, 2);
    // pixman works directly on these bitmaps without copying them, so both must outlive the
    // images. The stride is in bytes: 1920 * 4 = 7680.
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, Source().Pixels(), kWidth * 4);
    pixman_image_t* destination = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target.Pixels(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(pair.op, source, nullptr, destination, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(target.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    pixman_image_unref(destination);
    pixman_image_unref(source);
}

BENCHMARK(Ours)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(Pixman)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<ComparisonRow> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back({kPairs[i].name, "Ours/" + std::to_string(i), "Pixman/" + std::to_string(i), kPairs[i].goal});
    RunAndCompare(argc, argv, "BitBlt 1920 x 1080", "pixman", rows);
    return 0;
}
