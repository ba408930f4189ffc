// The colour field's bitmaps beside pixman: 1,000 drag steps, each rebuilding the 256 x 256
// square and the 24 x 256 strip (the hue moving), against pixman filling two linear gradients
// of the same sizes (PIXMAN_OP_SRC). Prints both times and the ratio ours / pixman (goal: at
// most 1.5).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>

#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/widgets/values/colour_field.h"

using namespace veltrane;

namespace {

// Both benchmarks do kSteps steps per iteration, so their times compare directly. Ours changes the
// settings of one colour field and rebuilds its two bitmaps in place; the pixman side makes two
// gradients per step and composites them into bitmaps of the same sizes. The target bitmaps are
// made once, outside the timing.
constexpr int32_t kSteps = 1000;

void OursDragSteps(benchmark::State& state) {
    YColorField field(nullptr, YString("field"));
    for (auto _ : state) {
        for (int32_t step = 0; step < kSteps; ++step) {
            // The narrowing casts wrap at 256: step 100 gives mode 1, hue 100, saturation 188 (700
            // - 512) and value 20 (1300 - 1280). The hue differs between any two neighbouring
            // steps.
            field.mode = step % 3;
            field.hue = static_cast<uint8_t>(step);
            field.saturation = static_cast<uint8_t>(step * 7);
            field.value = static_cast<uint8_t>(step * 13);
            field.RebuildSquare();
            field.RebuildStrip();
        }
        benchmark::DoNotOptimize(field.square.Pixels());
        benchmark::DoNotOptimize(field.strip.Pixels());
    }
}

// Makes a vertical gradient from top to bottom, both 0xRRGGBB. Multiplying by 257 widens 8 bits to
// 16 exactly, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080. Alpha is fixed at opaque, and the
// caller must unref the image.
pixman_image_t* Gradient(int32_t height, uint32_t top, uint32_t bottom) {
    pixman_point_fixed_t from{pixman_int_to_fixed(0), pixman_int_to_fixed(0)};
    pixman_point_fixed_t to{pixman_int_to_fixed(0), pixman_int_to_fixed(height)};
    pixman_gradient_stop_t stops[2] = {
        {pixman_int_to_fixed(0),
         {static_cast<uint16_t>((top >> 16 & 0xFF) * 257), static_cast<uint16_t>((top >> 8 & 0xFF) * 257),
          static_cast<uint16_t>((top & 0xFF) * 257), 0xFFFF}},
        {pixman_int_to_fixed(1),
         {static_cast<uint16_t>((bottom >> 16 & 0xFF) * 257), static_cast<uint16_t>((bottom >> 8 & 0xFF) * 257),
          static_cast<uint16_t>((bottom & 0xFF) * 257), 0xFFFF}},
    };
    return pixman_image_create_linear_gradient(&from, &to, stops, 2);
}

void PixmanGradients(benchmark::State& state) {
    YBitmap square(YPixelSize{256, 256});
    YBitmap strip(YPixelSize{24, 256});
    // The image draws straight into the bitmap's pixels without owning them, so the bitmap must
    // outlive it. The last argument is the stride in bytes, 1024 here.
    pixman_image_t* squareImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256, square.Pixels(), 256 * 4);
    pixman_image_t* stripImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, 24, 256, strip.Pixels(), 24 * 4);
    for (auto _ : state) {
        for (int32_t step = 0; step < kSteps; ++step) {
            // Repeats the low byte of the step in all three channels; step 0x12 turns the first
            // top colour into 0xED1212.
            const uint32_t shade = static_cast<uint32_t>(step & 0xFF) * 0x010101u;
            pixman_image_t* first = Gradient(256, 0xFF0000u ^ shade, 0x000000u);
            pixman_image_t* second = Gradient(256, 0x00FF00u ^ shade, 0x0000FFu);
            // PIXMAN_OP_SRC replaces the destination, so the bitmaps need no clearing between
            // steps.
            pixman_image_composite32(PIXMAN_OP_SRC, first, nullptr, squareImage, 0, 0, 0, 0, 0, 0, 256, 256);
            pixman_image_composite32(PIXMAN_OP_SRC, second, nullptr, stripImage, 0, 0, 0, 0, 0, 0, 24, 256);
            pixman_image_unref(second);
            pixman_image_unref(first);
        }
        benchmark::DoNotOptimize(square.Pixels());
        benchmark::DoNotOptimize(strip.Pixels());
    }
    pixman_image_unref(stripImage);
    pixman_image_unref(squareImage);
}

BENCHMARK(OursDragSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(PixmanGradients)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The benchmark names here are those of the registered functions, so renaming one means
    // changing it here too.
    RunAndCompare(argc, argv, "work", "pixman",
                  {{"1,000 drag steps: 256x256 + 24x256", "OursDragSteps", "PixmanGradients", "1.5"}});
    return 0;
}
