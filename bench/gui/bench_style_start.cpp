// Making the built-in style: the package inflated and read, the definition read (fonts found and
// their faces opened, the five bitmaps decoded and, at scale 2, resampled) and every built-in icon
// fetched, at scales 1 and 2; beside the same bytes through zlib, FreeType and pixman (bilinear)
// directly: the index inflated, the bitmaps inflated and decoded, eight faces opened from the font
// files' bytes and sized, the 138 icons of the set in use inflated. Goal: ours within 1.3x. Beside
// the table, the textured style's start on the same package, first and again.
//
// Both sides keep what a process keeps: ours its font library and the mapping of each font file
// (the faces open from it), the reference one FreeType library and the two files' bytes, read
// once; neither opens a file in the loop. Each row's two sides run a fixed count of iterations,
// fifteen times, interleaved in random order, and each side's median run stands for it: the
// machine is shared, and a side that ran all its repetitions while the load was high would
// otherwise carry that load alone.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bench/gui/built_in_style.h"
#include "bench/time_reporters.h"
#include "graphics/font/font_library.h"
#include "gui/style/built_in_images.h"
#include "gui/style/element_image.h"
#include "gui/style/plain_style.h"
#include "io/streams/memory_stream.h"
#include "xml/module/library_subsystems.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

const char* const kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/";


// A root of the process's own whose font folder holds the two Roboto files the package names.
void Setup() {
    static const bool done = [] {
        const fs::path root = fs::temp_directory_path() / ("bench_style." + std::to_string(getpid()));
        fs::create_directories(root / "usr/share/fonts");
        for (const char* file : {"Roboto-Regular.ttf", "Roboto-Italic.ttf"})
            fs::copy_file(std::string(kRoboto) + file, root / "usr/share/fonts" / file, fs::copy_options::skip_existing);
        setenv("VELTRANE_ROOT", root.c_str(), 1);
        LoadEmbeddedResources();
        AcquireFontLibrary();
        InstallBuiltInStyleImages();
        return true;
    }();
    (void)done;
}

void Ours(benchmark::State& state) {
    Setup();
    const double scale = static_cast<double>(state.range(0));
    for (auto _ : state) {
        YPlainStyle style;
        style.instanceScale = scale;
        style.ReadDefinition(nullptr);
        for (int32_t i = 0; i < YBaseStyle::kIconCount; ++i) benchmark::DoNotOptimize(&style.GetStdIcon(i, nullptr, 1));
    }
}

// Where the package's pieces lie, found once with our reader.
struct Piece {
    int64_t offset;
    int64_t size;
};
struct Layout {
    const uint8_t* index = nullptr;
    int64_t indexSize = 0;
    const uint8_t* data = nullptr;
    std::vector<Piece> bitmaps;
    FT_Library freetype = nullptr;
    std::vector<uint8_t> regular, italic;  // the font files' bytes
};

std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t block[65536];
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(file);
    }
    return bytes;
}

const Layout& PackLayout() {
    static const Layout layout = [] {
        Setup();
        Layout out;
        const uint8_t* pack = LinkedResourcePack();
        const uint8_t* style = pack + 83;
        int32_t indexSize;
        std::memcpy(&indexSize, style + 4, 4);
        out.index = style + 12;
        out.indexSize = indexSize;
        out.data = style + 12 + indexSize;
        YResourceLibrary library;
        library.Load(LibrarySubsystems::Instance().resources.GetResource("ystyle").GetStream());
        for (const char* name : {"bitmapyes", "bitmapno", "bitmapnotice", "bitmapquestion", "bitmapexclamation"}) {
            YXmlNode* element = library.GetResource(name).Element();
            YHashedName key;
            key.Set("offset");
            const int64_t offset = element->GetRequiredAttribute(key).ToInt64();
            key.Set("size");
            out.bitmaps.push_back({offset, element->GetRequiredAttribute(key).ToInt64()});
        }
        FT_Init_FreeType(&out.freetype);
        out.regular = ReadWhole(std::string(kRoboto) + "Roboto-Regular.ttf");
        out.italic = ReadWhole(std::string(kRoboto) + "Roboto-Italic.ttf");
        return out;
    }();
    return layout;
}

std::vector<uint8_t> Inflate(const uint8_t* bytes, int64_t size) {
    std::vector<uint8_t> out(1 << 16);
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<uint8_t*>(bytes);
    z.avail_in = static_cast<uInt>(size);
    size_t done = 0;
    for (;;) {
        if (done == out.size()) out.resize(out.size() * 2);
        z.next_out = out.data() + done;
        z.avail_out = static_cast<uInt>(out.size() - done);
        const int result = inflate(&z, Z_NO_FLUSH);
        done = out.size() - z.avail_out;
        if (result != Z_OK) break;
    }
    inflateEnd(&z);
    out.resize(done);
    return out;
}

void Direct(benchmark::State& state) {
    const Layout& layout = PackLayout();
    const int32_t scale = static_cast<int32_t>(state.range(0));
    const int heights[8] = {13, 13, 13, 10, 16, 20, 26, 78};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Inflate(layout.index, layout.indexSize).data());
        for (const Piece& piece : layout.bitmaps) {
            std::vector<uint8_t> tga = Inflate(layout.data + piece.offset, piece.size);
            const int32_t width = tga[12] | tga[13] << 8, height = tga[14] | tga[15] << 8;
            std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
            std::memcpy(pixels.data(), tga.data() + 18, pixels.size() * 4);
            if (scale != 1) {
                pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixels.data(),
                                                                  width * 4);
                pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, width * scale, height * scale, nullptr,
                                                                  width * scale * 4);
                pixman_transform_t transform;
                pixman_transform_init_scale(&transform, pixman_double_to_fixed(1.0 / scale),
                                            pixman_double_to_fixed(1.0 / scale));
                pixman_image_set_transform(source, &transform);
                pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
                pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, width * scale,
                                         height * scale);
                benchmark::DoNotOptimize(pixman_image_get_data(target));
                pixman_image_unref(target);
                pixman_image_unref(source);
            }
        }
        const YStyleImageData* icons = scale >= 2 ? BuiltInStyleImageTables().largeIcons
                                                  : BuiltInStyleImageTables().smallIcons;
        // Each mask is kept in its own block, as the style keeps its icons, until the round ends.
        std::unique_ptr<uint8_t[]> masks[YBaseStyle::kIconCount];
        for (int32_t i = 0; i < YBaseStyle::kIconCount; ++i) {
            uint8_t mask[20 + 26 * 26];
            uLongf size = sizeof mask;
            uncompress(mask, &size, icons[i].bytes, static_cast<uLong>(icons[i].size));
            masks[i] = std::make_unique_for_overwrite<uint8_t[]>(size - 20);
            std::memcpy(masks[i].get(), mask + 20, size - 20);
            benchmark::DoNotOptimize(masks[i].get());
        }
        for (int i = 0; i < 8; ++i) {
            const std::vector<uint8_t>& file = i == 2 ? layout.italic : layout.regular;
            FT_Face face;
            FT_New_Memory_Face(layout.freetype, file.data(), static_cast<FT_Long>(file.size()), 0, &face);
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(heights[i] * scale));
            benchmark::DoNotOptimize(face);
            FT_Done_Face(face);
        }
    }
}

// The textured style on the same package, as the program makes it: its first read decodes and
// recolours every element image (the store of loaded images emptied before each), a read again
// copies them from the store. No reference: the figures stand beside the table.
void Textured(benchmark::State& state) {
    Setup();
    const bool again = state.range(0) != 0;
    BuiltInStyle();
    for (auto _ : state) {
        if (!again) ForgetLoadedElementImages();
        benchmark::DoNotOptimize(BuiltInStyle().get());
    }
}

// A run of either side at either scale lasts 50 to 100 ms.
constexpr int32_t kIterations = 200;
constexpr int32_t kRepetitions = 15;
void Settle(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Iterations(kIterations)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Ours)->Apply(Settle);
BENCHMARK(Direct)->Apply(Settle);
// Beside the table: the textured style, timed too (no reference).
BENCHMARK(Textured)->ArgName("again")->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    const std::string tail = "/iterations:" + std::to_string(kIterations) + "/repeats:" + std::to_string(kRepetitions) +
                             "_median";
    std::vector<ComparisonRow> rows;
    for (const char* scale : {"1", "2"})
        rows.push_back({std::string("built-in style at scale ") + scale, std::string("Ours/") + scale + tail,
                        std::string("Direct/") + scale + tail, "1.3"});
    RunAndCompare(static_cast<int>(args.size()), args.data(), "work", "zlib+FreeType+pixman", rows);
    return 0;
}
