// Mark-up text: laying out and painting 1,000 help-text paragraphs (styled runs, colours, an
// icon, every fourth a two-cell row) at three widths into a bitmap, beside Pango and Cairo doing
// the same paragraphs in the same font into an image surface. Goal: at least as fast (1.0x).
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font_library.h"
#include "gui/markup/stml_document.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/drawer/drawer_services.h"
#include "graphics/font/font.h"

using namespace veltrane;

namespace {

constexpr int kParagraphs = 1000;
// These widths are the rows of the table in main and are looked up by benchmark name, so they have
// to match the Arg values registered for both benchmarks. A width without a registered Pango run
// prints no row.
constexpr int kWidths[] = {200, 400, 800};
constexpr int kHeight = 200;

const char* const kText = "Press <b>Play</b> to hear the <cred>selected</cred> preset ";
const char* const kTail =
    " and turn <i>the wheel</i> to change its <cgreen>level</cgreen> in small steps while it sounds.";
const char* const kCellLeft = "Level";
const char* const kCellRight = "The loudness of the preset in decibels, shown beside the meter.";

// Builds one document holding all the blocks. Indexes 3, 7, 11 and so on become rows, which gives
// 250 rows and 750 paragraphs out of 1,000. Markup_Pango uses the same k % 4 == 3 test, and the
// two must change together for the comparison to stay like for like.
std::string Markup() {
    std::string text;
    for (int k = 0; k < kParagraphs; ++k) {
        if (k % 4 == 3) {
            text += std::string("<tr><td width=30%>") + kCellLeft + "</td><td>" + kCellRight + "</td></tr>";
        } else {
            text += std::string("<p>") + kText + "<img icon=bullet1>" + kTail + "</p>";
        }
    }
    return text;
}

// Each channel is 0x30, and 48 / 255 is about 0.19, the grey that Markup_Pango sets as its Cairo
// source.
constexpr uint32_t kTextColour = 0xFF303030;

// The style the paragraphs are painted in: the system's DejaVu Sans at 12 pixels (bold and
// italic faces where asked), 20-pixel icons and fixed colours.
class BenchStyle : public YDrawerStyle {
public:
    BenchStyle() {
        YFont::EnsureSystemFonts();
        // Slot 0 becomes the regular face, slot 1 the bold and slot 2 the italic; GetStdFont
        // relies on this order.
        for (int k = 0; k < 3; ++k) {
            YFontRequest request;
            request.name = "DejaVu Sans";
            request.bold = k == 1;
            request.italic = k == 2;
            request.acceptOtherStyles = 1;
            request.height = 12;
            fonts_[k].Set(request);
        }
        icon_.SetSize({20, 20});
        // Every mask value is 255, so the icon is a plain 20 x 20 block, like the filled rectangle
        // on the Pango side.
        icon_.Fill(255);
    }
    YAlphaMask& GetStdIcon(int32_t, const YDrawerOwner*, uint8_t) override { return icon_; }
    YBitmap& GetStdBitmap(int32_t, const YDrawerOwner*, uint8_t) override { return bitmap_; }
    YFont& GetStdFont(int32_t index, const YDrawerOwner*, uint8_t) override {
        // An index other than 1 or 2 falls back to the regular face, which keeps the array access
        // in range.
        return fonts_[index == 1 || index == 2 ? index : 0];
    }
    uint32_t GetStdColor(int32_t index, const YDrawerOwner*, uint8_t) override {
        static const uint32_t kColours[] = {kTextColour, 0xC8606060, 0xFFC00000, 0xFF00C000, 0xFF0000C0};
        // Out-of-range indexes get the text colour: 7 gives 0xFF303030. Entries 2 and 3 are the
        // same red and green as the span colours in PangoParagraph.
        return index >= 0 && index < 5 ? kColours[index] : kTextColour;
    }
    uint32_t AdjustColor(uint32_t colour, const YDrawerOwner*, uint8_t) override { return colour; }
    int32_t GetStdMetric(int32_t index) override { return index; }
    // Lengths pass through unscaled, so sizes stay in the same pixels as the fixed numbers on the
    // Pango side.
    int32_t ScaleX(int32_t length) override { return length; }
    int32_t ScaleY(int32_t length) override { return length; }
    uint8_t TextShadowStrength() const override { return 0; }

private:
    YFont fonts_[3];
    YAlphaMask icon_;
    YBitmap bitmap_;
};

struct Ours {
    Ours() {
        // The library is acquired before the style exists, because BenchStyle's constructor
        // already sets up fonts. That is why the style is made here in the body and not as a
        // directly held member.
        AcquireFontLibrary();
        style = std::make_unique<BenchStyle>();
        document.Parse(YString::FromLatin1(Markup()));
    }
    std::unique_ptr<BenchStyle> style;
    StmlDocument document;
};

Ours& OurSide() {
    // Made on the first call and shared by the runs of all widths, so parsing happens once and
    // outside the timed loop. It is never deleted, so no destructor runs at program exit.
    static Ours* ours = new Ours();
    return *ours;
}

void Markup_Ours(benchmark::State& state) {
    Ours& ours = OurSide();
    const int32_t width = static_cast<int32_t>(state.range(0));
    YBitmap target({width, kHeight});
    YDrawerToYBitmap drawer(ours.style.get());
    drawer.SetTarget(&target);
    // The context holds bare pointers to the shared document and the local drawer, which in turn
    // points at the local bitmap, so all of them must outlive the loop.
    StmlContext context{&ours.document, &drawer, 0, kTextColour};
    for (auto _ : state) {
        for (auto& block : ours.document.children) {
            const int32_t h = block->Layout(context, {width, kHeight});
            // The rectangle's right and bottom edges are inclusive: a width of 200 spans 0 to 199.
            // Its height comes from the Layout call just before, so the order matters. Each block
            // is painted at the top left over the previous one, as on the Pango side.
            block->Paint(context, {0, 0, width - 1, h - 1}, 0);
        }
        benchmark::DoNotOptimize(target.Pixels());
    }
}

// Pango: each paragraph is a layout made once (markup parsed outside the loop); a row is two.
std::string PangoParagraph() {
    return std::string("Press <b>Play</b> to hear the <span foreground=\"#c00000\">selected</span> preset ") +
           "\xe2\x80\x83" +
           " and turn <i>the wheel</i> to change its <span foreground=\"#00c000\">level</span>"
           " in small steps while it sounds.";
}

void Markup_Pango(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    // An absolute size is in Pango units per device unit, so this is 12 pixels whatever the font
    // resolution, matching the height requested in BenchStyle.
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    struct Item {
        PangoLayout* layout;
        PangoLayout* second;  // the right cell of a row, else null
    };
    std::vector<Item> items;
    const std::string paragraph = PangoParagraph();
    for (int k = 0; k < kParagraphs; ++k) {
        auto make = [&](const std::string& text) {
            // The caller owns the new layout's reference; it is released after the timed loop.
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_markup(layout, text.c_str(), -1);
            return layout;
        };
        if (k % 4 == 3) items.push_back({make(kCellLeft), make(kCellRight)});
        else items.push_back({make(paragraph), nullptr});
    }
    for (auto _ : state) {
        for (const Item& item : items) {
            // Lay out again each time, as the mark-up side does (Pango would keep its lines).
            pango_layout_context_changed(item.layout);
            if (item.second) pango_layout_context_changed(item.second);
            // One source colour serves both the text and the icon square; only the spans carry
            // colours of their own.
            cairo_set_source_rgb(cr, 0.19, 0.19, 0.19);
            if (item.second) {
                // For a width of 200, left is 192 * 30 / 100 = 57 after truncation. The left cell
                // then wraps at 53 pixels from x = 2, and the right cell starts at 63 and wraps at
                // 135, ending at 198 with 2 pixels to spare.
                const int left = (width - 8) * 30 / 100;
                pango_layout_set_width(item.layout, (left - 4) * PANGO_SCALE);
                pango_layout_set_width(item.second, (width - left - 8) * PANGO_SCALE);
                cairo_move_to(cr, 2, 2);
                pango_cairo_show_layout(cr, item.layout);
                cairo_move_to(cr, left + 6, 2);
                pango_cairo_show_layout(cr, item.second);
            } else {
                pango_layout_set_width(item.layout, width * PANGO_SCALE);
                pango_layout_set_wrap(item.layout, PANGO_WRAP_WORD);
                cairo_move_to(cr, 0, 0);
                pango_cairo_show_layout(cr, item.layout);
                // The icon: a 20 x 20 square where the em space stands.
                PangoRectangle at;
                pango_layout_index_to_pos(item.layout, static_cast<int>(paragraph.find("\xe2\x80\x83")), &at);
                cairo_rectangle(cr, at.x / PANGO_SCALE, at.y / PANGO_SCALE, 20, 20);
                cairo_fill(cr);
            }
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    for (const Item& item : items) {
        g_object_unref(item.layout);
        if (item.second) g_object_unref(item.second);
    }
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The names come out as Markup_Ours/200 and so on, which main compares exactly. Options that add a
// suffix to the name, such as Repetitions, would stop the lookup from matching.
BENCHMARK(Markup_Ours)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(Markup_Pango)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RunTimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-10s %12s %14s %8s %6s\n", "width", "ours (ms)", "Pango (ms)", "ratio", "goal");
    for (int width : kWidths) {
        // Zero stands for a time that was not collected, for instance when a command-line filter
        // left that benchmark out.
        double ours = 0, pango = 0;
        for (const auto& [name, time] : reporter.times) {
            if (name == "Markup_Ours/" + std::to_string(width)) ours = time;
            if (name == "Markup_Pango/" + std::to_string(width)) pango = time;
        }
        // Without a Pango time the row is skipped, which also avoids dividing by zero. A ratio
        // below 1.0 means the mark-up side was faster: 8 ms against 10 ms prints 0.80.
        if (pango > 0) std::printf("%-10d %12.2f %14.2f %8.2f %6s\n", width, ours, pango, ours / pango, "1.0");
    }
    benchmark::Shutdown();
    return 0;
}
