// One full repaint of a 1920 x 1080 window of 500 widgets (panels, buttons, check boxes, knobs,
// trackers, scroll bars and rows with text) painted by the textured style on the built-in
// package, beside Cairo drawing the same scene into an image surface: the same element images
// nine-sliced, round rectangles for the check marks and knob faces, and Pango for the texts.
// Prints both times and the ratio ours / Cairo+Pango (goal: at most 1.2).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui/textured_bench.h"
#include "bench/time_reporters.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/style/textured_style.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/values/tracker.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kColumns = 20;
constexpr int32_t kRows = 25;
// Whole-number division: 1080 / 25 drops the remainder, so the grid covers 1075 rows of pixels and
// the bottom 5 show only the window background.
constexpr int32_t kCellW = kWidth / kColumns;  // 96
constexpr int32_t kCellH = kHeight / kRows;    // 43
// A widget is 90 x 38, smaller than its cell. With the offsets in PlaceOf, 3 pixels stay free at
// the left, right and bottom and 2 at the top, so neighbours never overlap.
constexpr int32_t kW = kCellW - 6;
constexpr int32_t kH = kCellH - 5;
constexpr int32_t kWidgets = kColumns * kRows;  // 500

// kKinds must stay last: it is the count that KindOf divides by. A new kind also needs a case in
// both switches, or it falls into their default branches.
enum Kind { kPanelKind, kButtonKind, kCheckKind, kKnobKind, kTrackerKind, kScrollKind, kRowKind, kKinds };

// Kinds repeat every 7 widgets while a row holds 20, so each row starts one kind earlier than the
// row above: widget 20 is a row text, widget 40 a scroll bar.
Kind KindOf(int32_t i) { return static_cast<Kind>(i % kKinds); }
// Row by row from the top left: widget 27 is in column 7 of row 1, at x = 7 * 96 + 3 = 675 and y =
// 43 + 2 = 45. Both benchmarks take place and size from here, which keeps the scenes alike.
YPixelPoint PlaceOf(int32_t i) { return {(i % kColumns) * kCellW + 3, (i / kColumns) * kCellH + 2}; }
// Knobs are 38 x 38 squares, so that the Cairo side's round rectangle with radius w / 2 becomes a
// full circle.
YPixelSize SizeOf(int32_t i) { return KindOf(i) == kKnobKind ? YPixelSize{kH, kH} : YPixelSize{kW, kH}; }
std::string TextOf(int32_t i) { return "Item " + std::to_string(i); }

void Ours(benchmark::State& state) {
    InstallCaption();
    InstallGuiServices();
    YCriticalSection guiLock;
    auto system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(),
                                                  &guiLock);
    // The global context gets bare pointers to objects local to this function; they have to be
    // cleared before those objects go.
    GuiContext().windowSystem = system.get();
    std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    auto root = std::make_unique<YPlainControl>(nullptr, "root");
    root->SetRootContainer(true);
    GuiContext().rootContainer = root.get();
    auto* window = new YPlainControl(root.get(), "window");
    window->SetStyle(style.get());
    window->SetContentType(YControl::kWindow);
    window->SetSize(kWidth, kHeight);
    window->CreateNativeWindow(*system, "bench", 0, 0, false);
    for (int32_t i = 0; i < kWidgets; ++i) {
        YString text("Item ");
        text.Append(YString::FromInt(i));
        const YCaptionRef caption(text, 24);
        YControl* control = nullptr;
        switch (KindOf(i)) {
            case kPanelKind: control = new YPanel(window, "panel", true); break;
            case kButtonKind: control = new YButton(window, "button", caption); break;
            case kCheckKind: control = new YCheckBox(window, "check", caption); break;
            // The values here fix where the Cairo side draws its moving parts: 40 of 100 for the
            // tracker is its factor 0.4, and 300 and 100 of 1000 for the scroll bar are its 0.3
            // and 0.1.
            case kKnobKind: control = new YKnob(window, "knob", new YValueDouble(0, 1, 0.3), true); break;
            case kTrackerKind: control = new YTracker(window, "tracker", new YValueDouble(0, 100, 40), true); break;
            case kScrollKind: control = new YScrollBar(window, "scroll", 0, 0, 1000, 300, 100); break;
            default: control = new YLabel(window, "row", caption); break;
        }
        const YPixelSize size = SizeOf(i);
        control->SetSize(size.width, size.height);
        const YPixelPoint at = PlaceOf(i);
        control->SetPosition(at.x, at.y);
    }
    // Held from the first paint through the teardown. Being declared after guiLock, it is released
    // before the lock itself is destroyed.
    ScopedLock hold(guiLock);
    window->Invalidate();
    window->PerformPaintDispatch({0, 0, kWidth - 1, kHeight - 1});  // every cached image made once
    for (auto _ : state) {
        window->Invalidate();
        window->PerformPaintDispatch({});
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
    // The controls go before the style, since the window was given a bare pointer to it, and the
    // context is emptied while the window system still exists.
    root.reset();
    style.reset();
    GuiContext() = YGuiContext();
    SetCaptionFactory(nullptr);
}

// ---- the Cairo side

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, cairo_arc would first draw a line from the current point to the
    // start of the first corner.
    cairo_new_sub_path(cr);
    // Corners run clockwise from the top right; cairo_arc joins each to the one before with a
    // straight edge, and closing the path adds the last edge.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void CairoPango(benchmark::State& state) {
    std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    const Slice window = SliceOf(style->panels[YTexturedStyle::kWindowPanel].background, 0xFF303030);
    const Slice panel = SliceOf(style->panels[YTexturedStyle::kPanelPanel].background, 0xFF404040);
    const Slice button = SliceOf(style->button.image, 0xFF606060);
    const Slice check = SliceOf(style->checkbox.on, 0xFF707070);
    const Slice knob = SliceOf(style->knob.image, 0xFF505050);
    const Slice track = SliceOf(style->tracker.image, 0xFF505050);
    const Slice thumb = SliceOf(style->tracker.selector, 0xFF909090);
    const Slice bar = SliceOf(style->hscrollbar.image, 0xFF505050);
    const Slice locator = SliceOf(style->hscrollbar.locator, 0xFF808080);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    // An absolute size is in device units times PANGO_SCALE, so the text is 12 pixels high
    // whatever the font map's resolution.
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    // An entry stays null for kinds without text; the paint loop and the cleanup both test for
    // that.
    std::vector<PangoLayout*> layouts(kWidgets, nullptr);
    for (int32_t i = 0; i < kWidgets; ++i) {
        const Kind kind = KindOf(i);
        if (kind != kButtonKind && kind != kCheckKind && kind != kRowKind) continue;
        // Layouts are made outside the timed loop, as the captions are in Ours, so neither side's
        // loop includes creating its text objects.
        layouts[i] = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layouts[i], font);
        pango_layout_set_text(layouts[i], TextOf(i).c_str(), -1);
    }
    for (auto _ : state) {
        NineSlice(cr, window, 0, 0, kWidth, kHeight);
        for (int32_t i = 0; i < kWidgets; ++i) {
            const YPixelPoint at = PlaceOf(i);
            const YPixelSize size = SizeOf(i);
            const double x = at.x, y = at.y, w = size.width, h = size.height;
            switch (KindOf(i)) {
                case kPanelKind: NineSlice(cr, panel, x, y, w, h); break;
                case kButtonKind: NineSlice(cr, button, x, y, w, h); break;
                case kCheckKind:
                    // The 16 pixel box is centred vertically: with h = 38 it starts at y + 11 and
                    // ends at y + 27.
                    RoundRect(cr, x + 2, y + h / 2 - 8, 16, 16, 3);
                    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
                    cairo_fill(cr);
                    NineSlice(cr, check, x + 2, y + h / 2 - 8, 16, 16);
                    break;
                case kKnobKind:
                    RoundRect(cr, x, y, w, h, w / 2);
                    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
                    cairo_fill(cr);
                    NineSlice(cr, knob, x, y, w, h);
                    break;
                case kTrackerKind:
                    NineSlice(cr, track, x, y + h / 2 - 4, w, 8);
                    // The factor applies to the track width less the thumb's 12 pixels, so the
                    // thumb stays inside at any value: here 0.4 * 78 = 31.2 from the left.
                    NineSlice(cr, thumb, x + 0.4 * (w - 12), y + h / 2 - 10, 12, 20);
                    break;
                case kScrollKind:
                    NineSlice(cr, bar, x, y, w, h);
                    NineSlice(cr, locator, x + 0.3 * w, y + 2, 0.1 * w + 8, h - 4);
                    break;
                default: break;
            }
            if (layouts[i] != nullptr) {
                cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 1.0);
                // Text beside a check box starts 4 pixels after the box, which ends at x + 18.
                cairo_move_to(cr, x + (KindOf(i) == kCheckKind ? 22 : 4), y + h / 2 - 8);
                pango_cairo_show_layout(cr, layouts[i]);
            }
        }
        // Cairo requires a flush before the pixels are accessed directly; it also keeps any
        // pending drawing inside the timed iteration.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
    for (PangoLayout* layout : layouts)
        if (layout != nullptr) g_object_unref(layout);
    pango_font_description_free(font);
    // The slices' surfaces are released here by hand; the list holds pointers, so no Slice is
    // copied.
    for (const Slice* slice : {&window, &panel, &button, &check, &knob, &track, &thumb, &bar, &locator})
        cairo_surface_destroy(slice->surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(CairoPango)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The row finds its two results by benchmark name, so the strings must match the functions
    // registered above.
    RunAndCompare(argc, argv, "style painting", "Cairo+Pango", {{"500 widgets, 1920x1080", "Ours", "CairoPango", "1.2"}});
    return 0;
}
