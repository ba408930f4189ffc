// Decoding a generated 4096 x 4096 PNG and JPEG into a bitmap, beside libpng's and libjpeg-turbo's
// plain decode loops into a 32-bit buffer of the same layout. Prints both times and the ratio
// ours / reference (goal: within 1.1 for each).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>  // before jpeglib.h
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace {

// Times the project's PNG and JPEG decoders against plain library loops on identical in-memory
// files. RgbSamples makes the picture, PngFile and JpegFile each encode it once on first use, and
// the four benchmarks fetch those bytes before their timed loops, so encoding is not measured.
// Each timed pass decodes the file from its start into a newly created bitmap or buffer. main then
// pairs the collected times by benchmark name and prints the ratios.
constexpr int kSide = 4096;

/// Smooth gradients with some noise: photographs compress and decode about like this.
const std::vector<uint8_t>& RgbSamples() {
    static const std::vector<uint8_t> samples = [] {
        std::vector<uint8_t> v(static_cast<size_t>(kSide) * kSide * 3);
        std::mt19937 random(7);
        size_t i = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint32_t noise = random() & 15;
                // One noise value serves the three channels of a pixel. The sums wrap in the cast:
                // at x = 4095 the gradient is 255, and noise 15 makes 270, stored as 14.
                v[i++] = static_cast<uint8_t>((x >> 4) + noise);
                v[i++] = static_cast<uint8_t>((y >> 4) + noise);
                v[i++] = static_cast<uint8_t>(((x + y) >> 5) + noise);
            }
        return v;
    }();
    return samples;
}

void Append(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// A null flush callback would select libpng's default one, which in a stdio build treats the I/O
// pointer as a FILE, and here that pointer is a std::string.
void NoFlush(png_structp) {}

const std::string& PngFile() {
    static const std::string file = [] {
        std::string out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, Append, NoFlush);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < kSide; ++y) png_write_row(png, RgbSamples().data() + static_cast<size_t>(y) * kSide * 3);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }();
    return file;
}

const std::string& JpegFile() {
    static const std::string file = [] {
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        // Given a null buffer, jpeg_mem_dest allocates the output itself and enlarges it as
        // needed. The pointer and size are final only after jpeg_finish_compress, and
        // jpeg_destroy_compress does not release the memory, so the bytes are copied out and the
        // buffer is freed here.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = kSide;
        info.image_height = kSide;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set before this call, and they include
        // a quality, so the chosen quality comes after it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline, which both selects the next row and ends
        // the loop.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(RgbSamples().data() + static_cast<size_t>(info.next_scanline) * kSide * 3);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::string out(reinterpret_cast<const char*>(buffer), size);
        std::free(buffer);
        return out;
    }();
    return file;
}

void PngOurs(benchmark::State& state) {
    // A copy made outside the timed loop, so Attach gets writable bytes that belong to this run
    // and not the shared constant file.
    std::string file = PngFile();
    for (auto _ : state) {
        YMemoryStream stream;
        stream.Attach(file.data(), static_cast<int64_t>(file.size()));
        YBitmap bitmap;
        bitmap.LoadPng(stream);
        benchmark::DoNotOptimize(bitmap.Pixels());
    }
}

struct MemoryReader {
    const std::string* file;
    size_t position;
};

void ReadMemory(png_structp png, png_bytep data, size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // The position never passes the size, so this subtraction cannot wrap. png_error does not
    // return, so a short read never reaches the copy.
    if (reader->file->size() - reader->position < length) png_error(png, "short");
    std::memcpy(data, reader->file->data() + reader->position, length);
    reader->position += length;
}

void PngReference(benchmark::State& state) {
    const std::string& file = PngFile();
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        MemoryReader reader{&file, 0};
        png_set_read_fn(png, &reader, ReadMemory);
        png_read_info(png, info);
        // The filler and the BGR order turn each RGB triple into the bytes B, G, R, 0xFF: 10, 20,
        // 30 is stored as 30, 20, 10, 255. png_read_update_info must follow both settings and
        // precede the rows, which are then 4096 * 4 = 16384 bytes long.
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        png_read_update_info(png, info);
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y) png_read_row(png, pixels.data() + static_cast<size_t>(y) * kSide * 4, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void JpegOurs(benchmark::State& state) {
    std::string file = JpegFile();
    for (auto _ : state) {
        YMemoryStream stream;
        stream.Attach(file.data(), static_cast<int64_t>(file.size()));
        YBitmap bitmap;
        bitmap.LoadJpeg(stream);
        benchmark::DoNotOptimize(bitmap.Pixels());
    }
}

void JpegReference(benchmark::State& state) {
    const std::string& file = JpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header sets a default output colour space and jpeg_start_decompress acts on
        // the current one, so the choice has to be made between them. JCS_EXT_BGRA is a
        // libjpeg-turbo extension with four bytes a pixel, matching the buffer below.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * kSide * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}

}  // namespace

BENCHMARK(PngOurs)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(PngReference)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(JpegOurs)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(JpegReference)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* pairs[][3] = {{"PNG 4096x4096", "PngOurs", "PngReference"},
                              {"JPEG 4096x4096", "JpegOurs", "JpegReference"}};
    std::printf("\n%-16s %10s %14s %8s\n", "decode", "ours ms", "reference ms", "ratio");
    for (const auto& pair : pairs) {
        const auto ours = reporter.times.find(pair[1]);
        const auto reference = reporter.times.find(pair[2]);
        // A benchmark filter on the command line can leave half of a pair unrun, and its row is
        // then left out.
        if (ours == reporter.times.end() || reference == reporter.times.end()) continue;
        std::printf("%-16s %10.1f %14.1f %8.3f\n", pair[0], ours->second, reference->second,
                    ours->second / reference->second);
    }
    benchmark::Shutdown();
    return 0;
}
