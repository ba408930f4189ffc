// The texts a window shows in its states, measured as the fixed captions are (4.5:1 against
// their background, word by word): a plug-in tile's name and status while it is installed or
// not, selected or not, under the pointer or not; the status bar's percentage empty, half and
// full, resting and running; a preset folder's row with its count, current or not; a graph's axis digits. And OCR
// reads the knob windows' titles, which the knob element paints clear of the rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/catalogue/plugin_item.h"
#include "app/manager/manager_window.h"
#include "app/manager/record_tiles.h"
#include "core/text/utf8_codec.h"
#include "editors/graph/graph_editor.h"
#include "gui/caption/caption.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/basic/static.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/lists/tree_control.h"
#include "platform/display/input_kinds.h"
#include "tests/app/screens/stage.h"

using namespace veltrane;

namespace screens {
namespace {

struct StateText {
    std::string what;  // the text and the state it was measured in
    double contrast = 0;
};

std::map<std::string, std::vector<StateText>>& StateTexts() {
    static std::map<std::string, std::vector<StateText>> texts;
    return texts;
}

YBitmap PaintedNow(YControl& window) {
    Settle();
    Pass(40);
    return Painted(window);
}

template <typename T>
T* FindIn(YControl& control) {
    for (YControl* child : control.Children()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
        if (T* deeper = FindIn<T>(*child)) return deeper;
    }
    return nullptr;
}

void Measure(std::vector<StateText>& out, const YBitmap& image, const YControl& control, const YPixelRect& rect,
             const std::string& what) {
    const YPixelRect shown = Visible(control, rect);
    if (shown.right < shown.left || shown.bottom < shown.top) return;
    out.push_back({what, TextContrast(image, shown)});
}

// The pointer over a point of the window, or (x < 0) off it.
void Point(YControl& window, int32_t x, int32_t y) {
    if (windowtest::XvfbSession* xvfb = Xvfb()) {
        const YWindowSystem::ScreenRect frame = System().Server().Frame(window.Native()->handle);
        xvfb->MovePointer(x < 0 ? frame.left : frame.left + x, x < 0 ? frame.top : frame.top + y);
    } else {
        veltrane::platform::display::ServerEvent event;
        event.window = window.Native()->handle;
        event.kind = x < 0 ? veltrane::platform::display::kLeave : veltrane::platform::display::kMove;
        event.x = std::max(x, 0);
        event.y = std::max(y, 0);
        Headless()->Inject(std::move(event));
    }
    Pass(40);
}

// A plug-in tile's texts in its eight states; the plug-in and its tile are put back after.
void TileStates(ManagerWindow& window, std::vector<StateText>& out) {
    PluginItem* plugin = nullptr;
    for (PluginItem* p : window.model.plugins)
        if (TileOf(*p) != nullptr && TileOf(*p)->IsVisibleRecursive() && TileOf(*p)->Width() > 0) {
            plugin = p;
            break;
        }
    if (plugin == nullptr) return;
    YHighlightPanel& tile = *TileOf(*plugin);
    const bool installed = plugin->installed, selected = tile.selected;
    const YPixelRect rect = Visible(tile, tile.OwnRect());
    for (int32_t state = 0; state < 8; ++state) {
        const bool install = (state & 1) != 0, select = (state & 2) != 0, hover = (state & 4) != 0;
        plugin->installed = install;
        plugin->StoreState();
        SetTileSelection(tile, select);
        if (hover) Point(window, (rect.left + rect.right) / 2, rect.top + 2);
        else Point(window, -1, -1);
        const YBitmap image = PaintedNow(window);
        const std::string how = std::string(install ? "installed" : "not installed") + (select ? ", selected" : "") +
                                (hover ? ", under the pointer" : "");
        for (YControl* text : tile.Children()) {
            auto* shown = dynamic_cast<YStatic*>(text);
            if (shown == nullptr || dynamic_cast<YButton*>(text) != nullptr || !text->IsVisible()) continue;
            const YCaptionRef ref = shown->GetCaption(nullptr, 0, 0);
            const auto* held = dynamic_cast<const YCaption*>(ref.Get());
            if (held == nullptr) continue;
            YString caption = ItemText::Get(held);
            caption.TrimLeft();
            caption.TrimRight();
            // Pictures and blank texts are no text; a mark-up document is.
            if (caption.IsEmpty() && !held->Document()) continue;
            Measure(out, image, *text, text->ClientRect(),
                    "\"" + (caption.IsEmpty() ? std::string("(mark-up)") : ToNative(caption)) + "\" (" + how + ")");
        }
    }
    plugin->installed = installed;
    plugin->StoreState();
    SetTileSelection(tile, selected);
    Point(window, -1, -1);
}

// The status bar's percentage over the empty, the half filled and the full bar.
void PercentStates(ManagerWindow& window, std::vector<StateText>& out) {
    YProgressBar* bar = window.progressBar;
    if (bar == nullptr || !bar->IsVisibleRecursive()) return;
    const double value = bar->Value();
    const bool enabled = bar->IsEnabled();
    for (const bool running : {false, true}) {  // the manager enables the bar while a run goes
        bar->SetEnabled(running);
        for (const double share : {0.0, 0.5, 1.0}) {
            bar->SetValue(bar->Minimum() + share * (bar->Maximum() - bar->Minimum()), true);
            const YBitmap image = PaintedNow(window);
            Measure(out, image, *bar, bar->ClientRect(),
                    ToNative(bar->PercentText()) + " on the status bar" + (running ? ", running" : ", resting"));
        }
    }
    bar->SetEnabled(enabled);
    bar->SetValue(value, true);
    PaintedNow(window);
}

// The preset folder tree's first row (the root with its count), current and not.
void FolderRowStates(YControl& window, std::vector<StateText>& out) {
    auto* tree = FindIn<YTreeControlBase>(window);
    if (tree == nullptr || tree->rowHeight <= 0) return;
    YTreeItem* current = tree->current;
    const YPixelRect client = tree->ClientRect();
    const YPixelRect row{client.left, client.top, client.right - tree->scrollBar->Width(),
                         client.top + tree->rowHeight - 1};
    for (const bool isCurrent : {true, false}) {
        tree->current = isCurrent ? (current != nullptr ? current : tree->Root()) : nullptr;
        tree->Invalidate();
        const YBitmap image = PaintedNow(window);
        Measure(out, image, *tree, row, std::string("the first folder row") + (isCurrent ? ", current" : ""));
    }
    tree->current = current;
    tree->Invalidate();
    PaintedNow(window);
}

// A graph's axis digits: left of its plot and below it.
void AxisDigits(YControl& window, std::vector<StateText>& out) {
    auto* graph = FindIn<veltrane::editors::YGraphEditor>(window);
    if (graph == nullptr || graph->plotRect.IsEmpty()) return;
    const YBitmap image = PaintedNow(window);
    const YPixelRect p = graph->plotRect, c = graph->ClientRect();
    Measure(out, image, *graph, {c.left, p.top, p.left - 1, p.bottom}, "the vertical axis digits");
    Measure(out, image, *graph, {p.left, p.bottom + 1, (p.left + p.right) / 2, c.bottom}, "the horizontal axis digits");
}

}  // namespace

void MeasureStateTexts(const std::string& name, YControl& window) {
    if (window.Native() == nullptr) return;
    std::vector<StateText>& out = StateTexts()[name];
    if (auto* manager = dynamic_cast<ManagerWindow*>(&window); manager != nullptr && name == "plugins") {
        TileStates(*manager, out);
        PercentStates(*manager, out);
    }
    if (name == "preset-window") FolderRowStates(window, out);
    if (name == "custom-shape" || name == "envelope-editor") AxisDigits(window, out);
}

namespace {

struct TextsCase {
    const char* window;
    size_t least;  // texts measured at least (what the window shows in its states)
};

class ScreensStateTexts : public ::testing::TestWithParam<TextsCase> {
protected:
    static void SetUpTestSuite() { RunStage(); }
};

TEST_P(ScreensStateTexts, ReadInEveryState) {
    if (!RunStage().empty()) GTEST_SKIP() << RunStage();
    auto found = StateTexts().find(GetParam().window);
    if (found == StateTexts().end()) GTEST_SKIP() << "the window was not taken";
    EXPECT_GE(found->second.size(), GetParam().least);
    for (const StateText& text : found->second) EXPECT_GE(text.contrast, 4.5) << text.what;
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreensStateTexts,
                         ::testing::Values(TextsCase{"plugins", 8 + 4 + 6}, TextsCase{"preset-window", 2},
                                           TextsCase{"custom-shape", 2}, TextsCase{"envelope-editor", 2}),
                         [](const ::testing::TestParamInfo<TextsCase>& info) {
                             std::string name = info.param.window;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The knob windows' titles read by OCR: the knob element paints them in their own fields.
struct KnobWindow {
    const char* window;
    std::vector<const char*> titles;
};

class ScreensKnobTitles : public ::testing::TestWithParam<KnobWindow> {
protected:
    static void SetUpTestSuite() { RunStage(); }
};

TEST_P(ScreensKnobTitles, ReadByOcr) {
    if (!RunStage().empty()) GTEST_SKIP() << RunStage();
    const std::string read = ReadPicture(GetParam().window, GetParam().titles);
    if (read.empty()) GTEST_SKIP() << "the window was not taken";
    for (const char* title : GetParam().titles)
        EXPECT_NE(read.find(title), std::string::npos) << "OCR misses \"" << title << "\" in: " << read;
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreensKnobTitles,
                         ::testing::Values(KnobWindow{"signal-generator", {"SHAPE", "CUSTOM", "STEP", "SMOOTH"}},
                                           KnobWindow{"advanced-settings", {"PHASE", "SKEW", "HALVE"}},
                                           KnobWindow{"harmonics-generator",
                                                      {"HARMONICITY", "SLOPE", "FULLNESS", "SHARPEN", "NOISE"}}),
                         [](const ::testing::TestParamInfo<KnobWindow>& info) {
                             std::string name = info.param.window;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace screens
