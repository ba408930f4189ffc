// Our stretched and rotated blits beside pixman's bilinear OVER composites of the same pixels:
// StretchBlt in AlphaBlend from 1024 x 768 to 1920 x 1080, and RotatedBlt by 30 degrees of
// 1024 x 768 onto 1024 x 768. Prints both times and the ratio ours / pixman (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"

using namespace veltrane;

namespace {

// Compares bilinear stretching and rotation by drawing one shared source onto targets of the same
// starting colour. The two drawer benchmarks pass rectangles or an angle to the blit, while the
// two pixman ones only build a matrix and leave the image setup and the timed loop to PixmanOver.
// The matrices run from destination to source, the direction in which pixman looks up pixels. main
// runs the benchmarks first and then joins the prefixes Ours and Pixman with each row's name to
// find the times.
constexpr int32_t kSourceWidth = 1024, kSourceHeight = 768;
constexpr int32_t kWideWidth = 1920, kWideHeight = 1080;
// In radians. The drawer receives it as a float, pixman as its cosine and sine.
constexpr double kAngle = 30.0 * 3.14159265358979323846 / 180.0;

/// Half-transparent and opaque pixels, premultiplied so that pixman reads the same picture.
const YBitmap& Source() {
    static const YBitmap source = [] {
        YBitmap bitmap(YPixelSize{kSourceWidth, kSourceHeight});
        std::mt19937 random(7);
        for (int64_t i = 0; i < int64_t{kSourceWidth} * kSourceHeight; ++i)
            bitmap.Pixels()[i] = (random() & 1) ? random() | 0xFF000000u : (random() & 0x007F7F7Fu) | 0x80000000u;
        return bitmap;
    }();
    return source;
}

YBitmap Target(int32_t width, int32_t height) {
    YBitmap target(YPixelSize{width, height});
    target.Fill(0xFF204060u);
    return target;
}

void OursStretch(benchmark::State& state) {
    YBitmap target = Target(kWideWidth, kWideHeight);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    for (auto _ : state) {
        // Both rectangles include their last row and column, hence the - 1 on each side.
        drawer.StretchBlt(YPixelRect{0, 0, kWideWidth - 1, kWideHeight - 1}, Source(),
                          {0, 0, kSourceWidth - 1, kSourceHeight - 1}, 255, BlendMode::AlphaBlend);
        benchmark::DoNotOptimize(target.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * kWideWidth * kWideHeight);
}

void OursRotate(benchmark::State& state) {
    YBitmap target = Target(kSourceWidth, kSourceHeight);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    for (auto _ : state) {
        drawer.RotatedBlt({0, 0, kSourceWidth - 1, kSourceHeight - 1}, Source(),
                          {0, 0, kSourceWidth - 1, kSourceHeight - 1}, static_cast<float>(kAngle), 255,
                          BlendMode::AlphaBlend);
        benchmark::DoNotOptimize(target.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * kSourceWidth * kSourceHeight);
}

/// pixman's OVER of the source under a destination-to-source transform.
void PixmanOver(benchmark::State& state, int32_t width, int32_t height, const pixman_f_transform_t& map) {
    // The cast is needed because pixman takes a writable pointer even for an image that is only
    // read, as the source is here.
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSourceWidth, kSourceHeight,
                                                      const_cast<uint32_t*>(Source().Pixels()), kSourceWidth * 4);
    YBitmap pixels = Target(width, height);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels.Pixels(), width * 4);
    pixman_transform_t transform;
    // Converts the doubles to pixman's 16.16 fixed point, the form that the compositing uses.
    pixman_transform_from_pixman_f_transform(&transform, &map);
    pixman_image_set_transform(source, &transform);
    // Without this pixman would sample the nearest pixel. Destination pixels that map outside the
    // source read as transparent, so OVER leaves the target unchanged there, as in the corners of
    // the rotation.
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::DoNotOptimize(pixman_image_get_data(target));
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    pixman_image_unref(target);
    pixman_image_unref(source);
}

void PixmanStretch(benchmark::State& state) {
    pixman_f_transform_t map;
    // The factors are source span over destination span, 1023 / 1919 or about 0.533 across and 767
    // / 1079 or about 0.711 down. They are below 1 for an enlargement because the map leads back
    // to the source. The casts prevent an integer division, which would give 0.
    pixman_f_transform_init_scale(&map, static_cast<double>(kSourceWidth - 1) / (kWideWidth - 1),
                                  static_cast<double>(kSourceHeight - 1) / (kWideHeight - 1));
    PixmanOver(state, kWideWidth, kWideHeight, map);
}

void PixmanRotate(benchmark::State& state) {
    pixman_f_transform_t map;
    // Each later call applies its step after those already in the map, so the order is centre to
    // origin, turn, and back. The centre (512, 384) stays in place, while (612, 384) becomes (100,
    // 0), then about (86.6, 50), then about (598.6, 434). The null arguments skip the inverse
    // matrix, which is not needed.
    pixman_f_transform_init_translate(&map, -kSourceWidth / 2.0, -kSourceHeight / 2.0);
    pixman_f_transform_rotate(&map, nullptr, std::cos(kAngle), std::sin(kAngle));
    pixman_f_transform_translate(&map, nullptr, kSourceWidth / 2.0, kSourceHeight / 2.0);
    PixmanOver(state, kSourceWidth, kSourceHeight, map);
}

BENCHMARK(OursStretch)->Unit(benchmark::kMillisecond);
BENCHMARK(PixmanStretch)->Unit(benchmark::kMillisecond);
BENCHMARK(OursRotate)->Unit(benchmark::kMillisecond);
BENCHMARK(PixmanRotate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-36s %12s %12s %8s %6s\n", "work", "ours (ms)", "pixman (ms)", "ratio", "goal");
    const std::pair<const char*, const char*> rows[] = {{"Stretch", "bilinear 1024x768 -> 1920x1080 over"},
                                                        {"Rotate", "bilinear 1024x768 turned 30 deg over"}};
    for (const auto& [name, label] : rows) {
        // Looking up a name with no recorded time inserts 0, so the check below drops the row of a
        // benchmark that was filtered out and also keeps the division away from zero.
        const double ours = reporter.times[std::string("Ours") + name];
        const double pixman = reporter.times[std::string("Pixman") + name];
        if (ours <= 0 || pixman <= 0) continue;
        std::printf("%-36s %12.2f %12.2f %8.2f %6s\n", label, ours, pixman, ours / pixman, "1.5");
    }
    return 0;
}
