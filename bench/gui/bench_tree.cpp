// The tree control over 100,000 and 1,000,000 items (groups of 100: a group item and 99 leaves
// below a hidden root), every item closed at the start: open all, rebuild the rows, select the
// last row (scrolling it into view) and paint one frame; then one frame alone with everything
// open. No library keeps such a model, so the goals are absolute: ten times the items may cost
// at most 11 times as much, and a frame costs the same at both sizes (it paints only the rows in
// view). Prints the medians of three repetitions at both sizes and their ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/gui/headless_window.h"
#include "bench/time_reporters.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/lists/tree_control.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "tests/support/flat_style.h"

using namespace veltrane;

namespace {

constexpr int32_t kGroup = 100;

/// A window with a tree of `count` items, all closed, and what it needs around it.
/// The captions are started before the window exists and stopped after it is gone.
struct CaptionsStarted {
    CaptionsStarted() {
        InstallCaption();
        InstallGuiServices();
    }
    ~CaptionsStarted() { SetCaptionFactory(nullptr); }
};

struct TreeWindow : CaptionsStarted, HeadlessBenchWindow {
    explicit TreeWindow(int32_t count) : HeadlessBenchWindow(400, 600) {
        tree = new YTreeControl(window, "tree");
        tree->itemHeight = 20;  // the flat style's fonts measure 0
        tree->SetTreeFlag(YTreeControlBase::kShowRoot, false);
        tree->ResetRoot();
        for (int32_t i = 0; i < kGroup; ++i) {
            YString text("Item ");
            text.Append(YString::FromInt(i));
            leafCaptions.emplace_back(text, 24);
        }
        for (int32_t group = 0; group < count / kGroup; ++group) {
            YTreeItem& head = tree->Root()->AddChild(std::make_unique<YTreeItem>());
            YString text("Group ");
            text.Append(YString::FromInt(group));
            head.SetText(text);
            head.SetFlag(YTreeItem::kOpen, false);
            for (int32_t i = 1; i < kGroup; ++i) {
                YTreeItem& leaf = head.AddChild(std::make_unique<YTreeItem>());
                leaf.caption = leafCaptions[static_cast<size_t>(i)];
                leaf.SetFlag(YTreeItem::kOpen, false);
            }
        }
        tree->SetPosition(0, 0);
        tree->SetSize(400, 600);
        tree->ArrangeTree();
        ScopedLock hold(lock);
        Frame();
    }
    ~TreeWindow() {
        Close();
        system.reset();
    }
    void Frame() {
        window->Invalidate();
        window->PerformPaintDispatch({});
    }

    YTreeControl* tree = nullptr;
    std::vector<YCaptionRef> leafCaptions;
};

void OpenSelectPaint(benchmark::State& state) {
    TreeWindow bench(static_cast<int32_t>(state.range(0)));
    YTreeControl& tree = *bench.tree;
    ScopedLock hold(bench.lock);
    for (auto _ : state) {
        state.PauseTiming();
        tree.ClearItemStates(tree.Root());
        tree.Root()->SetFlag(YTreeItem::kOpen, true);
        tree.RebuildRows();
        tree.SelectRow(0, false);
        state.ResumeTiming();
        tree.SetSubtreeOpen(tree.Root(), true, false);
        tree.RebuildRows();
        tree.SelectRow(tree.RowCount() - 1, true);
        bench.Frame();
    }
    if (tree.RowCount() != state.range(0) || tree.scrollBar->position == 0) state.SkipWithError("not all open");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FrameAlone(benchmark::State& state) {
    TreeWindow bench(static_cast<int32_t>(state.range(0)));
    YTreeControl& tree = *bench.tree;
    ScopedLock hold(bench.lock);
    tree.SetSubtreeOpen(tree.Root(), true, false);
    tree.RebuildRows();
    tree.SelectRow(tree.RowCount() - 1, true);
    for (auto _ : state) bench.Frame();
}

BENCHMARK(OpenSelectPaint)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(FrameAlone)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "1,000,000 items beside", "100,000",
                  {{"open, rebuild, select, paint", "OpenSelectPaint/1000000/iterations:5/repeats:3_median",
                    "OpenSelectPaint/100000/iterations:5/repeats:3_median", "<= 11"},
                   {"one frame", "FrameAlone/1000000/repeats:3_median", "FrameAlone/100000/repeats:3_median", "~1"}});
    return 0;
}
