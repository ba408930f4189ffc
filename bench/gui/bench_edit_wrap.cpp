// Edit line layout: wrapping a 1 MB text of 100,000 lines at a fixed width into the edit's line
// table, beside Pango wrapping the same text in the same font (DejaVu Sans, 12 pixels) at the same
// width, one paragraph per line (a single 1 MB layout takes Pango minutes). Goal: at least as fast
// (1.0x).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>

#include "bench/time_reporters.h"
#include "core/base/ystring.h"
#include "graphics/font/font.h"
#include "graphics/font/font_library.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/text/edit.h"

using namespace veltrane;

namespace {

constexpr int kLines = 100000;
constexpr int kBytes = 1000000;
constexpr int kWidth = 80;  // pixels: a narrow edit, so that the longer lines wrap

// Lines of words of 1 to 8 letters, between 1 and 19 characters long, 10 bytes a line on average
// with the line feed.
std::string Text() {
    std::string text;
    text.reserve(kBytes);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int line = 0; line < kLines; ++line) {
        const int target = line == kLines - 1 ? kBytes - static_cast<int>(text.size()) - 1
                                              : 1 + static_cast<int>(next() % 17);
        int written = 0;
        while (written < target) {
            if (written > 0) text += ' ', ++written;
            const int word = std::min(1 + static_cast<int>(next() % 8), std::max(target - written, 1));
            for (int k = 0; k < word; ++k) text += static_cast<char>('a' + next() % 26);
            written += word;
        }
        text += '\n';
    }
    text.resize(kBytes - 1);
    text += '\n';
    return text;
}

const std::string& SharedText() {
    static const std::string* text = new std::string(Text());
    return *text;
}

void Wrap_Ours(benchmark::State& state) {
    AcquireFontLibrary();
    YFont::EnsureSystemFonts();
    YFont font;
    YFontRequest request;
    request.name = "DejaVu Sans";
    request.height = 12;
    font.Set(request);
    const YString text = YString::FromLatin1(SharedText());
    size_t lines = 0;
    for (auto _ : state) {
        lines = BuildEditLines(font, text, kWidth, true, nullptr).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
    font.Clear();
    ReleaseFontLibrary();
}

void Wrap_Pango(benchmark::State& state) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Each iteration finds the line feeds and lays out every line, as the edit's wrap does.
    const std::string& text = SharedText();
    int lines = 0;
    for (auto _ : state) {
        lines = 0;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            pango_layout_set_text(layout, text.data() + start, static_cast<int>(end - start));
            lines += pango_layout_get_line_count(layout);
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    g_object_unref(layout);
    pango_font_description_free(font);
    g_object_unref(context);
}

BENCHMARK(Wrap_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Wrap_Pango)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    InstallGuiServices();  // the edit paints in the default style, as after the GUI start
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.TimeOf("Wrap_Ours");
    const double pango = reporter.TimeOf("Wrap_Pango");
    std::printf("\n%-24s %12s %14s %8s %6s\n", "text", "ours (ms)", "Pango (ms)", "ratio", "goal");
    if (pango > 0) std::printf("%-24s %12.2f %14.2f %8.2f %6s\n", "1 MB, 100,000 lines", ours, pango, ours / pango, "1.0");
    benchmark::Shutdown();
    return 0;
}
