// Glyph rendering and text drawing beside FreeType on the same work. First rendering of 2,000
// distinct glyphs through YFontFace::GetGlyph (fresh face each time) beside a plain FreeType loop
// with the same load flags and a copy of each bitmap (goal: within 1.1x); then laying out and
// drawing 10,000 lines into masks with a warm glyph cache, reported beside that loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bench/time_reporters.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/font_library.h"
#include "graphics/font/text_mask.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace {

// The font file is read into memory once, and every face is made from those bytes. The two glyph
// benchmarks walk the same table of character codes and stop the clock while faces are made and
// freed. The drawing benchmark instead keeps one font for its whole run and draws every line once
// before timing starts. Both benchmarks of our own code acquire the font library before their
// first font and release it after the last one is gone. The main function then divides each of our
// times by the single FreeType time.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kGlyphs = 2000;
constexpr int kLines = 10000;
constexpr double kHeight = 14;

const std::string& FontBytes() {
    static const std::string bytes = [] {
        std::ifstream in(kFontPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// The first 2,000 character codes below 0x10000 that the font has a glyph for.
const std::vector<char16_t>& Codes() {
    // Built on the first call and kept, so later calls only return the table. It holds fewer than
    // kGlyphs codes if the font runs out of them first.
    static const std::vector<char16_t> codes = [] {
        std::vector<char16_t> found;
        FT_Library library;
        FT_Init_FreeType(&library);
        FT_Face face;
        // FreeType does not copy the bytes handed to it, so they must stay alive until
        // FT_Done_Face; the static string in FontBytes sees to that.
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(FontBytes().data()),
                           static_cast<FT_Long>(FontBytes().size()), 0, &face);
        for (uint32_t code = 32; code < 0x10000 && found.size() < kGlyphs; ++code)
            if (FT_Get_Char_Index(face, code) != 0) found.push_back(static_cast<char16_t>(code));
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return found;
    }();
    return codes;
}

// Each call gives a separate font, so no rendered glyph carries over from an earlier iteration.
// The stream is local and gone on return, while the font lives on with the caller.
std::unique_ptr<YFont> MakeFont() {
    YMemoryStream stream;
    stream.Write(FontBytes().data(), static_cast<int64_t>(FontBytes().size()));
    stream.Seek(0, 0);
    auto font = std::make_unique<YFont>();
    font->SetFromMemory(stream, false, false, kHeight, 0);
    return font;
}

void FirstRendering_GetGlyph(benchmark::State& state) {
    AcquireFontLibrary();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<YFont> font = MakeFont();
        state.ResumeTiming();
        for (char16_t code : Codes()) benchmark::DoNotOptimize(font->Face()->GetGlyph(code));
        state.PauseTiming();
        // Destroyed while the clock is stopped, and before ReleaseFontLibrary runs.
        font.reset();
        state.ResumeTiming();
    }
    ReleaseFontLibrary();
}

void FirstRendering_FreeType(benchmark::State& state) {
    FT_Library library;
    FT_Init_FreeType(&library);
    for (auto _ : state) {
        state.PauseTiming();
        FT_Face face;
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(FontBytes().data()),
                           static_cast<FT_Long>(FontBytes().size()), 0, &face);
        // Sizes are in 64ths of a point, so 14 becomes 896. A width of 0 takes the height, and a
        // resolution of 0 means 72 dpi, where one point is one pixel.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(kHeight * 64), 0, 0);
        std::vector<std::unique_ptr<uint8_t[]>> copies;
        // Reserved outside the timing so that the vector does not grow during the timed loop.
        copies.reserve(kGlyphs);
        state.ResumeTiming();
        for (char16_t code : Codes()) {
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) != 0) continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            const size_t size = static_cast<size_t>(bitmap.rows) * bitmap.width;
            // The glyph slot is overwritten by the next FT_Load_Glyph, so the bitmap has to be
            // copied to be kept. A space has no rows and gives an empty copy.
            auto copy = std::make_unique<uint8_t[]>(size);
            // Rows are packed to the bitmap's width, while the source advances by pitch, which may
            // be wider or negative. The row is cast to int to keep that product signed.
            for (unsigned row = 0; row < bitmap.rows; ++row)
                std::memcpy(copy.get() + row * bitmap.width, bitmap.buffer + static_cast<int>(row) * bitmap.pitch,
                            bitmap.width);
            copies.push_back(std::move(copy));
        }
        state.PauseTiming();
        copies.clear();
        FT_Done_Face(face);
        state.ResumeTiming();
    }
    FT_Done_FreeType(library);
}

void LayOutAndDraw_WarmCache(benchmark::State& state) {
    AcquireFontLibrary();
    {
        // The inner scope destroys the font and the mask before ReleaseFontLibrary.
        std::unique_ptr<YFont> font = MakeFont();
        std::vector<YString> lines;
        for (int i = 0; i < kLines; ++i) {
            YString line;
            for (int j = 0; j < 40; ++j) line.AppendChar(static_cast<char16_t>(u'A' + (i * 7 + j * 3) % 58));
            lines.push_back(line);
        }
        YAlphaMask mask;
        mask.SetSize({400, 20});
        for (const YString& line : lines) DrawTextToMask(mask, YPixelRect{0, 0, 399, 19}, line, *font, 0, 255);
        for (auto _ : state) {
            for (const YString& line : lines) {
                // Clearing the mask is part of the time measured for each line.
                mask.Fill(0);
                DrawTextToMask(mask, YPixelRect{0, 0, 399, 19}, line, *font, 0, 255);
            }
            benchmark::DoNotOptimize(mask.Bytes());
        }
    }
    ReleaseFontLibrary();
}

BENCHMARK(FirstRendering_GetGlyph)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRendering_FreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(LayOutAndDraw_WarmCache)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reference = reporter.times["FirstRendering_FreeType"];
    const char* rows[][3] = {{"2,000 glyphs, first rendering", "FirstRendering_GetGlyph", "1.1"},
                             {"10,000 lines laid out and drawn", "LayOutAndDraw_WarmCache", "-"}};
    std::printf("\n%-34s %14s %16s %8s %6s\n", "work", "ours (ms)", "FreeType loop (ms)", "ratio", "goal");
    for (const auto& row : rows) {
        const double ours = reporter.times[row[1]];
        // Without a FreeType time there is nothing to divide by, and only the heading is printed.
        if (reference > 0)
            std::printf("%-34s %14.2f %16.2f %8.2f %6s\n", row[0], ours, reference, ours / reference, row[2]);
    }
    benchmark::Shutdown();
    return 0;
}
