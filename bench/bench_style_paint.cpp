// One full repaint of a 1920 x 1080 window of 500 widgets (panels, buttons, check boxes, knobs,
// trackers, scroll bars and rows with text) painted by the textured style on the built-in
// package, beside Cairo drawing the same scene into an image surface: the same element images
// nine-sliced, round rectangles for the check marks and knob faces, and Pango for the texts.
// Prints both times and the ratio ours / Cairo+Pango (goal: at most 1.2).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/style/textured_style.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/button.h"
#include "gui/widgets/check_box.h"
#include "gui/widgets/knob.h"
#include "gui/widgets/scroll_bar.h"
#include "gui/widgets/static_texts.h"
#include "gui/widgets/tracker.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "xml/module/library_subsystems.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kColumns = 20;
constexpr int32_t kRows = 25;
constexpr int32_t kCellW = kWidth / kColumns;   // 96
// 25 rows of 43 take 1,075 pixels, so the last five lines of the window show only its background.
constexpr int32_t kCellH = kHeight / kRows;     // 43
constexpr int32_t kW = kCellW - 6;
constexpr int32_t kH = kCellH - 5;
constexpr int32_t kWidgets = kColumns * kRows;  // 500

// The order is the order in which the kinds repeat over the grid. kKinds must stay last because it
// serves as their number: 500 widgets over 7 kinds give 72 panels, buttons and check boxes and 71
// of each other kind.
enum Kind { kPanelKind, kButtonKind, kCheckKind, kKnobKind, kTrackerKind, kScrollKind, kRowKind, kKinds };

Kind KindOf(int32_t i) { return static_cast<Kind>(i % kKinds); }
// Fills the grid row by row. Widget 23 is in column 3 of row 1, so it lies at (3 * 96 + 3, 43 + 2)
// = (291, 45). Both sides take their places and sizes from these functions, which keeps the two
// scenes comparable.
YPixelPoint PlaceOf(int32_t i) { return {(i % kColumns) * kCellW + 3, (i / kColumns) * kCellH + 2}; }
YPixelSize SizeOf(int32_t i) { return KindOf(i) == kKnobKind ? YPixelSize{kH, kH} : YPixelSize{kW, kH}; }
std::string TextOf(int32_t i) { return "Item " + std::to_string(i); }

/// The textured style on the built-in package, as the GUI start makes it.
std::unique_ptr<YTexturedStyle> BuiltInStyle() {
    // The static's initialiser runs once per process, however often the two benchmarks ask for a
    // style; each call still makes a style object of its own.
    static const bool started = [] {
        LoadEmbeddedResources();
        AcquireFontLibrary();  // kept for the whole run
        return true;
    }();
    (void)started;
    auto style = std::make_unique<YTexturedStyle>();
    style->ApplySettings(nullptr);
    style->ReadDefinition(nullptr);
    return style;
}

// The library may call this function several times while it looks for a suitable iteration count,
// so the whole GUI is built and taken down within one call and leaves no global pointer to it
// behind.
void Ours(benchmark::State& state) {
    InstallCaption();
    YCriticalSection guiLock;
    auto system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(),
                                                  &guiLock);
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
        // Gives the same text as TextOf, which the Cairo side uses.
        YString text("Item ");
        text.Append(YString::FromInt(i));
        const YCaptionRef caption(text, 24);
        YControl* control = nullptr;
        switch (KindOf(i)) {
            case kPanelKind: control = new YPanel(window, "panel", true); break;
            case kButtonKind: control = new YButton(window, "button", caption); break;
            case kCheckKind: control = new YCheckBox(window, "check", caption); break;
            // The values here are repeated as plain factors on the Cairo side: the tracker's 40 of
            // 100 is the 0.4 there, and the scroll bar's 300 and 100 of 1,000 are the 0.3 and 0.1.
            // Change them together.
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
    // Held through the paints and the explicit teardown below. Being declared last, it is released
    // before the window system and the lock itself are destroyed.
    ScopedLock hold(guiLock);
    window->Invalidate();
    window->PerformPaintDispatch({0, 0, kWidth - 1, kHeight - 1});  // every cached image made once
    for (auto _ : state) {
        // Marks the whole window for painting again, so that every iteration has the full scene to
        // draw.
        window->Invalidate();
        window->PerformPaintDispatch({});
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
    // The controls go before the style, because the window was given a bare pointer to it.
    root.reset();
    style.reset();
    // Clears the bare pointers to the root, which is already gone, and to the window system, which
    // is destroyed when this function returns.
    GuiContext() = YGuiContext();
    SetCaptionFactory(nullptr);
}

// ---- the Cairo side

/// An image surface holding the set's first normal image (a grey square when the package has
/// none), with the corner widths the nine-slice keeps.
struct Slice {
    cairo_surface_t* surface = nullptr;
    int32_t width = 16, height = 16, corner = 4;
};

// Copies the pixels into a surface of its own, which the caller must destroy. With no usable image
// it makes a 16 x 16 square of the fallback colour with corners of 4.
Slice SliceOf(const StateImageSet& set, uint32_t fallback) {
    Slice slice;
    const StateImage& normal = set.states[StateImageSet::kNormal];
    const YBitmap* bitmap = !normal.images.empty() ? &normal.images.front()->bitmap : nullptr;
    if (bitmap != nullptr && bitmap->Width() > 0 && bitmap->Height() > 0) {
        slice.width = bitmap->Width();
        slice.height = bitmap->Height();
        const ImageSettings& settings = normal.images.front()->settings;
        slice.corner = std::max({settings.hcorner, settings.vcorner, set.borderx, set.bordery, 1});
    }
    // Two corners may not be wider than the image. A 10 x 6 image gets at most 3, which leaves a
    // middle column of 4 and a middle row of 0, and NineSlice skips that row.
    slice.corner = std::min(slice.corner, std::min(slice.width, slice.height) / 2);
    slice.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, slice.width, slice.height);
    // Cairo asks for a flush before its pixels are touched directly and for the mark_dirty below
    // afterwards; otherwise it may go on using stale content.
    cairo_surface_flush(slice.surface);
    unsigned char* data = cairo_image_surface_get_data(slice.surface);
    const int stride = cairo_image_surface_get_stride(slice.surface);
    for (int32_t y = 0; y < slice.height; ++y) {
        // The stride counts bytes and may exceed width * 4, so the row is found on the byte
        // pointer before the cast.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        if (bitmap != nullptr && bitmap->Width() > 0) {
            // The pixels are copied without conversion, so this relies on the bitmap's rows having
            // the layout of Cairo's ARGB32, four bytes a pixel.
            std::memcpy(row, bitmap->Row(y), static_cast<size_t>(slice.width) * 4);
        } else {
            std::fill(row, row + slice.width, fallback);
        }
    }
    cairo_surface_mark_dirty(slice.surface);
    return slice;
}

/// The slice's nine parts stretched over the rectangle: corners kept, edges and middle scaled.
void NineSlice(cairo_t* cr, const Slice& slice, double x, double y, double w, double h) {
    const double c = slice.corner;
    // The cut lines in the image and in the target. A 16 x 16 image with corner 4 is cut at 0, 4,
    // 12, 16; drawn 90 wide at x = 0 it lands on 0, 4, 86, 90. The corners keep their size and the
    // middle is stretched by 82 / 8 = 10.25.
    const double sx[4] = {0, c, slice.width - c, static_cast<double>(slice.width)};
    const double sy[4] = {0, c, slice.height - c, static_cast<double>(slice.height)};
    const double dx[4] = {x, x + c, x + w - c, x + w};
    const double dy[4] = {y, y + c, y + h - c, y + h};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const double sw = sx[column + 1] - sx[column], sh = sy[row + 1] - sy[row];
            const double dw = dx[column + 1] - dx[column], dh = dy[row + 1] - dy[row];
            // An empty source part would divide by zero below. A target narrower than two corners
            // gives a negative middle, which is left out too: 16 wide with corner 10 gives -4.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            // A clip can only shrink, so each part needs its own save and restore; without them
            // the second part would be clipped to the first.
            cairo_save(cr);
            cairo_rectangle(cr, dx[column], dy[row], dw, dh);
            cairo_clip(cr);
            cairo_translate(cr, dx[column], dy[row]);
            cairo_scale(cr, dw / sw, dh / sh);
            // The offset is in image pixels because the scale is already set. It puts the part's
            // top left corner on the translated origin.
            cairo_set_source_surface(cr, slice.surface, -sx[column], -sy[row]);
            // The filter belongs to the pattern that the line above has just created, so it cannot
            // be set earlier.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
}

// Only builds the path; the caller sets the colour and fills. The radius may be at most half of
// each side, and at exactly half of a square, as for the 38 x 38 knobs, the result is a circle.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Drops the current point, which a text's move_to may have left behind; the first arc would
    // otherwise be joined to it by a line.
    cairo_new_sub_path(cr);
    // cairo_arc draws a line from the current point to its own start, so the four arcs bring the
    // straight edges with them.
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
    // An absolute size is in device units, so the text is 12 pixels whatever the font resolution
    // is.
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    // One entry per widget, null for kinds without text. A layout keeps its computed lines, so the
    // text is laid out once and later frames only draw it.
    std::vector<PangoLayout*> layouts(kWidgets, nullptr);
    for (int32_t i = 0; i < kWidgets; ++i) {
        const Kind kind = KindOf(i);
        if (kind != kButtonKind && kind != kCheckKind && kind != kRowKind) continue;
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
                    // The thumb is 12 wide, so its left edge travels over w - 12 = 78 pixels; at
                    // 0.4 it stands 31.2 from the left.
                    NineSlice(cr, thumb, x + 0.4 * (w - 12), y + h / 2 - 10, 12, 20);
                    break;
                case kScrollKind:
                    NineSlice(cr, bar, x, y, w, h);
                    NineSlice(cr, locator, x + 0.3 * w, y + 2, 0.1 * w + 8, h - 4);
                    break;
                // A row has no image here, just the text drawn below.
                default: break;
            }
            if (layouts[i] != nullptr) {
                cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 1.0);
                // The point is the layout's top left corner, not its baseline. For a check box, 22
                // is the box's offset of 2, its width of 16 and a gap of 4.
                cairo_move_to(cr, x + (KindOf(i) == kCheckKind ? 22 : 4), y + h / 2 - 8);
                pango_cairo_show_layout(cr, layouts[i]);
            }
        }
        // Completes pending drawing inside the measured time, before the pixels are looked at.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
    for (PangoLayout* layout : layouts)
        if (layout != nullptr) g_object_unref(layout);
    pango_font_description_free(font);
    for (const Slice* slice : {&window, &panel, &button, &check, &knob, &track, &thumb, &bar, &locator})
        cairo_surface_destroy(slice->surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(CairoPango)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The two benchmark names must match the functions registered above.
    RunAndCompare(argc, argv, "style painting", "Cairo+Pango", {{"500 widgets, 1920x1080", "Ours", "CairoPango", "1.2"}});
    return 0;
}
