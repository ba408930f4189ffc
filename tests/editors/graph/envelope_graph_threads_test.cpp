// An evaluating thread reads the envelope under its lock (shared) while the GUI thread drags,
// draws and pastes in the envelope graph: the reader never sees a half-edited point list.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/envelope/envelope_curve.h"
#include "tests/editors/graph/envelope_graph_test.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using audio::EnvelopePoint;

TEST_F(EnvelopeGraphTest, EvaluationSeesWholeEditsWhileTheGuiEdits) {
    YRecursiveLock lock;
    SetPoints({{0, 0.1}, {0.25, 0.6}, {0.5, 0.4}, {0.75, 0.9}, {1, 0.2}});
    YXmlNode pasted(YString("preset"));
    ASSERT_TRUE(graph.PresetTarget().SavePreset(&pasted, 0, nullptr, true, YString()));
    Env().Lock = &lock;

    std::atomic<bool> stop{false};
    std::atomic<int32_t> unsorted{0};
    std::atomic<int32_t> reads{0};
    std::thread reader([&] {
        audio::EnvelopeCurve curve;
        while (!stop.load()) {
            Env().Evaluate(curve, true, false);  // takes the lock shared
            (void)curve.ValueAt(0.5);
            ScopedLock hold(&lock, true, false);
            const audio::YEnvelope& e = Env();
            for (int32_t i = 1; i < e.Count(); ++i)
                if (e.Point(i).X < e.Point(i - 1).X) unsorted.fetch_add(1);
            reads.fetch_add(1);
        }
    });

    for (int32_t round = 0; round < 40; ++round) {
        const int32_t x = X(0.25), y = Y(Env().Point(1).Y);
        Send(InputEvent::kLeftDown, x, y);
        for (int32_t step = 0; step < 10; ++step) Send(InputEvent::kMove, x + step * 7, y - step * 5);
        Send(InputEvent::kLeftUp, x + 70, y - 50);
        graph.DrawAt(*editor, 0, X(0.6), Y(0.3), X(0.55));
        ASSERT_TRUE(graph.PresetTarget().LoadPreset(&pasted, nullptr));  // the clipboard's paste
    }
    while (reads.load() < 10) std::this_thread::yield();
    stop = true;
    reader.join();
    Env().Lock = nullptr;
    EXPECT_EQ(unsorted.load(), 0);
    EXPECT_EQ(Env().Count(), 5);
}

}  // namespace
}  // namespace veltrane::editors
