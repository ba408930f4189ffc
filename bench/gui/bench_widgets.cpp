// One full repaint of a window of 300 widgets (100 labels, 100 buttons, 100 check boxes, 120 x 24
// each, flat style) in the software repaint, beside Cairo filling the same rectangles and Pango
// showing the same texts into an image surface. Prints both times and the ratio ours / Cairo+Pango
// (goal: at most 1.2). The flat style's fonts have no face, so our side lays the captions out but
// draws no glyphs until the styles come.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/startup/gui_services.h"
#include "tests/support/flat_style.h"
#include "gui/control/gui_context.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

// Two repaints of one 10 x 30 grid are timed here. Ours builds real controls under a headless
// window system and repaints them through the window's paint dispatch, while CairoPango fills
// rectangles and shows prepared text layouts. Both place item i with PlaceOf and give it the text
// "Widget i", and both finish their setup before the timing loop. main then pairs the two by their
// registered names.
constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 30;
constexpr int32_t kW = 120;
constexpr int32_t kH = 24;
// The cell is 4 pixels larger than the widget each way, so the window is 10 * 124 = 1240 by 30 *
// 28 = 840 pixels.
constexpr int32_t kWidth = kColumns * (kW + 4);
constexpr int32_t kHeight = kRows * (kH + 4);

// Row by row from the top left: i = 23 is column 3 of row 2, at x = 372, y = 56.
YPixelPoint PlaceOf(int32_t i) { return {(i % kColumns) * (kW + 4), (i / kColumns) * (kH + 4)}; }
std::string TextOf(int32_t i) { return "Widget " + std::to_string(i); }

void Ours(benchmark::State& state) {
    InstallCaption();
    InstallGuiServices();
    YCriticalSection guiLock;
    // Declared after guiLock, whose address it takes, so the lock is destroyed later than the
    // window system.
    auto system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(),
                                                  &guiLock);
    GuiContext().windowSystem = system.get();
    GuiContext().defaultStyle = &DefaultFlatStyle();
    auto root = std::make_unique<YPlainControl>(nullptr, "root");
    root->SetRootContainer(true);
    auto* window = new YPlainControl(root.get(), "window");
    window->SetContentType(YControl::kWindow);
    window->SetSize(kWidth, kHeight);
    window->CreateNativeWindow(*system, "bench", 0, 0, false);
    std::vector<YString> texts;
    for (int32_t i = 0; i < kColumns * kRows; ++i) {
        YString text("Widget ");
        text.Append(YString::FromInt(i));
        texts.push_back(text);
    }
    for (int32_t i = 0; i < kColumns * kRows; ++i) {
        const YCaptionRef caption(texts[i], 24);
        YControl* control = nullptr;
        // Gives 100 of each kind, mixed within every row: row 0 starts with a label, row 1 (i =
        // 10) with a button.
        switch (i % 3) {
            case 0: control = new YLabel(window, "label", caption); break;
            case 1: control = new YButton(window, "button", caption); break;
            default: control = new YCheckBox(window, "check", caption); break;
        }
        control->SetSize(kW, kH);
        const YPixelPoint at = PlaceOf(i);
        control->SetPosition(at.x, at.y);
    }
    // Held through the painting and the teardown, and released before system and guiLock are
    // destroyed.
    ScopedLock hold(guiLock);
    window->Invalidate();
    window->PerformPaintDispatch({0, 0, kWidth - 1, kHeight - 1});  // every cached bitmap made once
    for (auto _ : state) {
        // Repeated in each pass so that every pass has the full window to repaint, not just the
        // first.
        window->Invalidate();
        window->PerformPaintDispatch({});
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
    // The controls go first, while the window system still exists; then the global context drops
    // its pointers to it, before the local system is destroyed on return.
    root.reset();
    GuiContext() = YGuiContext();
    SetCaptionFactory(nullptr);
}

void CairoPango(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    // An absolute size is in device units, so this is 12 pixels whatever the font resolution.
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    std::vector<PangoLayout*> layouts;
    for (int32_t i = 0; i < kColumns * kRows; ++i) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        // Pango copies the text, so the temporary string may end with this statement; -1 means it
        // is null-terminated.
        pango_layout_set_text(layout, TextOf(i).c_str(), -1);
        layouts.push_back(layout);
    }
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0x30 / 255.0, 0x30 / 255.0, 0x30 / 255.0);
        cairo_paint(cr);
        for (int32_t i = 0; i < kColumns * kRows; ++i) {
            const YPixelPoint at = PlaceOf(i);
            cairo_set_source_rgb(cr, 0x50 / 255.0, 0x50 / 255.0, 0x50 / 255.0);
            cairo_rectangle(cr, at.x, at.y, kW, kH);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 180 / 255.0);
            cairo_move_to(cr, at.x + 4, at.y + 4);
            // Discards the line layout cached by the previous pass. Without it, later passes would
            // only draw glyphs, while the layout work would be left out of the timing.
            pango_layout_context_changed(layouts[i]);
            pango_cairo_show_layout(cr, layouts[i]);
        }
        // Completes pending drawing before the pixels are accessed directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
    for (PangoLayout* layout : layouts) g_object_unref(layout);
    pango_font_description_free(font);
    // The context holds its own reference to the surface, so both must be released.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(CairoPango)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "widgets", "Cairo+Pango", {{"300 widgets", "Ours", "CairoPango", "1.2"}});
    return 0;
}
