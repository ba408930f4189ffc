// A list box of 100,000 and of 1,000,000 rows in a headless window, scrolled one step at a time
// by the wheel (one notch down) or by Page Down (back to the top with Home at the end), with one
// frame painted after every step: the textured style on the built-in package and the bitmap
// drawer. Beside it Cairo and Pango draw the same visible rows into an image surface: the list's
// background, the scroll bar's track and thumb and the current row's selector nine-sliced from
// the same element images, and each row's text (a row's layout is set again only when its slot
// shows another row, as our rows keep their captions). Prints both times and their ratio (goal:
// 1.2), and our frame at 1,000,000 rows beside ours at 100,000 (goal: 1.1). Rows have a fixed
// height ("itemheight" 20), as a list this long would: measured rows are measured at each refresh.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui/textured_bench.h"
#include "bench/time_reporters.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/lists/list_box.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 600;
constexpr int32_t kRowHeight = 20;  // "itemheight"

enum Step : int64_t { kWheel = 0, kPage = 1 };

YString RowText(int32_t i) {
    YString text("Row ");
    text.Append(YString::FromInt(i));
    return text;
}

/// The headless GUI and a window holding one list box of `rows` rows, laid out and focused.
struct ListWindow {
    explicit ListWindow(int32_t count) : rows(count) {
        InstallCaption();
        InstallGuiServices();
        system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(),
                                                 &guiLock);
        GuiContext().windowSystem = system.get();
        style = BuiltInStyle();
        root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        GuiContext().rootContainer = root.get();
        window = new YPlainControl(root.get(), "window");
        window->SetStyle(style.get());
        window->SetContentType(YControl::kWindow);
        window->SetSize(kWidth, kHeight);
        window->CreateNativeWindow(*system, "bench", 0, 0, false);
        window->SetLayoutEnabled(true);
        list = new YStringListBox(window, "list");
        list->itemHeight = kRowHeight;
        for (int32_t i = 0; i < rows; ++i) list->Items().Add(new YListItem(RowText(i)));
        list->SetSize(kWidth, kHeight);
        list->ArrangeTree();
        list->SetFocus();
    }
    ~ListWindow() {
        root.reset();
        style.reset();
        GuiContext() = YGuiContext();
        system.reset();
        SetCaptionFactory(nullptr);
    }
    void Send(int32_t kind, int32_t key, int32_t wheel) {
        InputEvent event;
        event.kind = kind;
        event.x = kWidth / 2;
        event.y = kHeight / 2;
        event.key = key;
        event.wheelDelta = wheel;
        window->DispatchEvent(event);
    }
    void Frame() { window->PerformPaintDispatch({}); }

    int32_t rows;
    YCriticalSection guiLock;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YTexturedStyle> style;
    std::unique_ptr<YPlainControl> root;
    YControl* window = nullptr;
    YStringListBox* list = nullptr;
};

// Building a million rows takes a while: the benchmark's runs of one row count share one list.
std::unique_ptr<ListWindow> g_cachedList;

ListWindow& ListOf(int32_t rows) {
    if (g_cachedList == nullptr || g_cachedList->rows != rows) {
        g_cachedList.reset();
        g_cachedList = std::make_unique<ListWindow>(rows);
    }
    return *g_cachedList;
}

void Ours(benchmark::State& state) {
    const auto rows = static_cast<int32_t>(state.range(0));
    const auto step = static_cast<Step>(state.range(1));
    ListWindow& gui = ListOf(rows);
    ScopedLock hold(gui.guiLock);
    gui.list->SelectIndex(0, false);
    gui.list->scrollBar->SetPosition(0, true);
    gui.window->Invalidate();
    gui.Frame();
    for (auto _ : state) {
        if (step == kWheel) {
            if (gui.list->scrollBar->position >= gui.list->scrollBar->maximum - gui.list->scrollBar->page) {
                gui.list->scrollBar->SetPosition(0, true);
            }
            gui.Send(InputEvent::kWheel, 0, -120);
        } else {
            const bool last = gui.list->CurrentIndex() >= rows - 1;
            gui.Send(InputEvent::kKeyDown, last ? VKey::kHome : VKey::kPageDown, 0);
            gui.Send(InputEvent::kKeyUp, last ? VKey::kHome : VKey::kPageDown, 0);
        }
        gui.Frame();
    }
    state.counters["row height"] = gui.list->rowHeight;
    state.counters["page"] = gui.list->scrollBar->page;
}

// ---- the Cairo and Pango side

/// The same scroll arithmetic as the list box: a position in pixels, a page, a current row.
struct Scroller {
    int64_t rows, rowHeight, page, position = 0, current = 0;
    int64_t Total() const { return rows * rowHeight; }
    int64_t LineStep() const { return std::max<int64_t>(page / 16, 1); }
    void Wheel() {
        if (position >= Total() - 1 - page) position = 0;
        position = std::min(position + LineStep(), Total() - page);
    }
    void PageDown() {
        current = current >= rows - 1 ? 0 : std::min(current + page / rowHeight, rows - 1);
        const int64_t top = current * rowHeight, bottom = top + rowHeight - 1;
        if (top < position) position = top;
        else if (bottom > position + page) position = bottom - page;
    }
};

void CairoPango(benchmark::State& state) {
    const auto rows = static_cast<int32_t>(state.range(0));
    const auto step = static_cast<Step>(state.range(1));
    // The list box's own measures, taken from the same list in the same style.
    int64_t rowHeight = kRowHeight, page = kHeight, barWidth = 16;
    {
        ListWindow& gui = g_cachedList != nullptr ? *g_cachedList : ListOf(64);
        rowHeight = gui.list->rowHeight;
        page = gui.list->scrollBar->page;
        barWidth = gui.list->scrollBar->Width();
    }
    g_cachedList.reset();  // the GUI goes before the program's statics
    std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    const Slice background = SliceOf(style->panels[YTexturedStyle::kControlPanel].background, 0xFF404040);
    const Slice track = SliceOf(style->vscrollbar.image, 0xFF505050);
    const Slice thumb = SliceOf(style->vscrollbar.locator, 0xFF808080);
    const Slice selected = SliceOf(style->listSelectedItem, 0xFF606060);
    const Slice selector = SliceOf(style->listSelector, 0xFF707070);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    const int64_t slots = page / rowHeight + 2;
    std::vector<PangoLayout*> layouts(static_cast<size_t>(slots));
    std::vector<int64_t> shown(static_cast<size_t>(slots), -1);
    for (PangoLayout*& layout : layouts) {
        layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
    }
    Scroller scroll{rows, rowHeight, page};
    const double listWidth = static_cast<double>(kWidth - barWidth);
    for (auto _ : state) {
        if (step == kWheel) scroll.Wheel();
        else scroll.PageDown();
        NineSlice(cr, background, 0, 0, kWidth, kHeight);
        const double thumbLength = std::max(16.0, static_cast<double>(kHeight) * page / scroll.Total());
        const double thumbTop = (kHeight - thumbLength) * scroll.position / std::max<int64_t>(scroll.Total() - page, 1);
        NineSlice(cr, track, listWidth, 0, static_cast<double>(barWidth), kHeight);
        NineSlice(cr, thumb, listWidth, thumbTop, static_cast<double>(barWidth), thumbLength);
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, listWidth, kHeight);
        cairo_clip(cr);
        for (int64_t i = scroll.position / rowHeight; i < rows; ++i) {
            const double top = static_cast<double>(i * rowHeight - scroll.position);
            if (top >= kHeight) break;
            if (i == scroll.current) {
                NineSlice(cr, selected, 0, top, listWidth, static_cast<double>(rowHeight));
                NineSlice(cr, selector, 0, top, listWidth, static_cast<double>(rowHeight));
            }
            const auto slot = static_cast<size_t>(i % slots);
            if (shown[slot] != i) {
                pango_layout_set_text(layouts[slot], ("Row " + std::to_string(i)).c_str(), -1);
                shown[slot] = i;
            }
            cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 1.0);
            cairo_move_to(cr, 2, top + 2);
            pango_cairo_show_layout(cr, layouts[slot]);
        }
        cairo_restore(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    for (PangoLayout* layout : layouts) g_object_unref(layout);
    pango_font_description_free(font);
    for (const Slice* slice : {&background, &track, &thumb, &selected, &selector}) cairo_surface_destroy(slice->surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Row counts outside, steps inside, so the runs of one row count share its list.
BENCHMARK(Ours)
    ->Args({100000, kWheel})
    ->Args({100000, kPage})
    ->Args({1000000, kWheel})
    ->Args({1000000, kPage})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(CairoPango)
    ->Args({100000, kWheel})
    ->Args({100000, kPage})
    ->Args({1000000, kWheel})
    ->Args({1000000, kPage})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "list scrolling, a frame a step", "reference",
                  {{"wheel, 100k rows / Cairo+Pango", "Ours/100000/0", "CairoPango/100000/0", "1.2"},
                   {"wheel, 1M rows / Cairo+Pango", "Ours/1000000/0", "CairoPango/1000000/0", "1.2"},
                   {"page, 100k rows / Cairo+Pango", "Ours/100000/1", "CairoPango/100000/1", "1.2"},
                   {"page, 1M rows / Cairo+Pango", "Ours/1000000/1", "CairoPango/1000000/1", "1.2"},
                   {"wheel, ours 1M / 100k rows", "Ours/1000000/0", "Ours/100000/0", "1.1"},
                   {"page, ours 1M / 100k rows", "Ours/1000000/1", "Ours/100000/1", "1.1"}});
    return 0;
}
