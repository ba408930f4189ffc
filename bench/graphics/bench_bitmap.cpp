// Our bilinear resized copy beside pixman's bilinear scaled composite of the same pixels:
// 2048 x 2048 down to 1280 x 1280 and up to 3000 x 3000. Prints both times and the ratio
// ours / pixman (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <random>

#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"

using namespace veltrane;

namespace {

// Times two bilinear scalers on one shared source of random opaque pixels, at a smaller and a
// larger target side. Each benchmark takes the side as its argument and keeps its target across
// iterations, so only the scaling call sits in the timed loop. The comparison rows then pair the
// two by registered name.
constexpr int32_t kSourceSide = 2048;

const YBitmap& Source() {
    static const YBitmap source = [] {
        YBitmap bitmap(YPixelSize{kSourceSide, kSourceSide});
        std::mt19937 random(7);
        const int64_t count = int64_t{kSourceSide} * kSourceSide;
        // Setting the alpha byte to 255 makes each pixel read the same whether or not its colours
        // count as premultiplied, which is how pixman takes them.
        for (int64_t i = 0; i < count; ++i) bitmap.Pixels()[i] = random() | 0xFF000000u;
        return bitmap;
    }();
    return source;
}

void Ours(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    YBitmap target;
    for (auto _ : state) {
        target.CopyResized(Source(), YPixelSize{side, side}, YBitmap::kBilinear);
        benchmark::DoNotOptimize(target.Pixels());
    }
    // The 64-bit iteration count comes first, so the product is 64-bit throughout; at 9,000,000
    // pixels per pass, 32 bits would overflow after 238 passes.
    state.SetItemsProcessed(state.iterations() * side * side);
}

void Pixman(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    // pixman wants writable bits; it only reads them here.
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSourceSide, kSourceSide,
                                                      const_cast<uint32_t*>(Source().Pixels()), kSourceSide * 4);
    // Given null bits, pixman allocates the pixels itself and frees them with the last unref. The
    // stride is in bytes.
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, nullptr, side * 4);
    pixman_transform_t transform;
    // A pixman transform maps target coordinates to source ones, so the factor is source over
    // target: 1.6 for side 1280, about 0.683 for 3000.
    const pixman_fixed_t scale = pixman_double_to_fixed(static_cast<double>(kSourceSide) / side);
    pixman_transform_init_scale(&transform, scale, scale);
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Filtering at the border reaches past the source; padding repeats the edge pixels there,
    // where the default would blend in transparent ones.
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, side, side);
        benchmark::DoNotOptimize(pixman_image_get_data(target));
    }
    state.SetItemsProcessed(state.iterations() * side * side);
    pixman_image_unref(target);
    pixman_image_unref(source);
}

BENCHMARK(Ours)->Arg(1280)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(Pixman)->Arg(1280)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<ComparisonRow> rows;
    for (const char* side : {"1280", "3000"})
        rows.push_back(
            {std::string("bilinear 2048 -> ") + side, std::string("Ours/") + side, std::string("Pixman/") + side, "1.5"});
    RunAndCompare(argc, argv, "work", "pixman", rows);
    return 0;
}
