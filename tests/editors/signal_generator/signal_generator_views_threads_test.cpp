// A table reader holds the generator's lock shared while the GUI thread edits through the views
// (the wavetable view's phase, the harmonics view's levels), applies and recomputes under the
// exclusive lock and repaints: the reader only ever sees whole tables.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "audio/generator/signal_generator.h"
#include "core/events/event_queue.h"
#include "core/base/lock.h"
#include "editors/graph/graph_editor.h"
#include "editors/signal_generator/harmonics_view.h"
#include "editors/signal_generator/wavetable_view.h"
#include "gui/window/input_event.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

// What the editor does on every edit: apply the pending settings and recompute the table.
struct Recomputer : YEventReceiver {
    // The two handlers differ only in their argument type, one per event, and both end in Run, so
    // an edit from either view is treated the same way.
    void OnView(YEventArgs24&) { Run(); }
    void OnBar(YEventArgs32&) { Run(); }
    // Applying comes first because the views write to the pending settings; recomputing before
    // that would build the table from the old ones. The counter lets the test check that no edit
    // was lost.
    void Run() {
        generator->ApplyPendingSettings();
        generator->Recompute();
        ++edits;
    }
    // Has to be set before an event can arrive, as Run uses it without a check.
    audio::SignalGenerator* generator = nullptr;
    int32_t edits = 0;
};

class SignalGeneratorViewsThreadsTest : public widgettest::WidgetTest {};

TEST_F(SignalGeneratorViewsThreadsTest, TableReaderSeesWholeTablesWhileTheViewsEdit) {
    audio::SignalGenerator generator;
    generator.Recompute();
    YControl* window = MakeWindow(320, 240);
    auto* view = new WavetableView(window, "Viewer", &generator);
    // The view takes rows 0 to 109 and the graph editor rows 120 to 239, so a wheel event at (100,
    // 50) lands on the view.
    view->SetPosition(0, 0);
    view->SetSize(320, 110);
    view->SetDragTarget(&generator.PendingShape.Phase);
    auto* magnitudes = new YGraphEditor(window, "Magnitudes");
    magnitudes->SetPosition(0, 120);
    magnitudes->SetSize(320, 120);
    magnitudes->Arrange();
    HarmonicsViews views;
    views.magnitudes.values = generator.PendingHarmonics.Magnitudes;
    views.magnitudes.count = &generator.Source.Count;
    views.magnitudesEditor = magnitudes;
    magnitudes->AddGraph(views.magnitudes, true);
    magnitudes->UpdateGraphArea();
    views.RebuildAxis(generator.Source.Count);
    Recomputer recomputer;
    recomputer.generator = &generator;
    view->OnChange.Connect(&recomputer, &Recomputer::OnView);
    views.magnitudes.Changed.Connect(&recomputer, &Recomputer::OnBar);

    std::atomic<bool> stop{false};
    std::atomic<int32_t> bad{0}, reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // Taken inside the loop, so the lock is given up between two reads and the GUI thread
            // gets a chance to take it exclusively.
            ScopedLock hold(generator.Lock(), true, false);
            const float* table = generator.Table();
            double sum = 0;
            for (int32_t i = 0; i < audio::kCycleLength; ++i) sum += std::fabs(table[i]);
            // The table repeats its ends beyond the cycle: one sample in front and two behind. A
            // table caught halfway through a recompute could have ends that no longer match.
            const bool guards = table[-1] == table[audio::kCycleLength - 1] && table[audio::kCycleLength] == table[0] &&
                                table[audio::kCycleLength + 1] == table[1];
            if (!guards || !std::isfinite(sum)) ++bad;
            ++reads;
        }
    });

    // Thirty wheel notches of 120 move the phase by 0.01 each, which makes the 0.3 checked at the
    // end.
    for (int32_t i = 0; i < 30; ++i) {
        Inject(window, InputEvent::kWheel, 100, 50, 0, 0, 120);
        window->Invalidate();
        Repaint(window);
        GlobalEventQueue().ExecutePending();
    }
    generator.Mode = 1;
    const GraphPlotView plot = magnitudes->PlotView();
    for (int32_t i = 0; i < 30; ++i) {
        InputEvent e;
        // One press followed by 29 moves forms a single drag, and each of the 30 events is
        // expected to report a change.
        e.kind = i == 0 ? InputEvent::kLeftDown : InputEvent::kMove;
        // The remainder keeps the pointer inside the plot while it jumps about; 120 is the
        // editor's top in the window.
        e.x = plot.x0 + 2 + (i * 7) % (plot.x1 - plot.x0 - 4);
        e.y = 120 + plot.y0 + (i * 13) % (plot.y1 - plot.y0);
        views.magnitudes.OnMouseEvent(e);
        window->Invalidate();
        Repaint(window);
        GlobalEventQueue().ExecutePending();
    }
    while (reads.load() < 3) std::this_thread::yield();
    // By now the reader has finished at least three passes, so a result of no bad tables cannot
    // come from a thread that never ran.
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    // 30 wheel steps plus 30 drag events, with none dropped or merged.
    EXPECT_EQ(recomputer.edits, 60);
    EXPECT_NEAR(generator.PendingShape.Phase, 0.3, 1e-9);
}

}  // namespace
}  // namespace veltrane::editors
