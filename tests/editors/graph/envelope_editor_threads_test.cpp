// An evaluating thread reads the edited envelope under its lock (shared) while the GUI thread
// pastes into the envelope editor window and cancels: it must only ever see a whole point list.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "audio/envelope/envelope.h"
#include "audio/envelope/envelope_curve.h"
#include "core/base/lock.h"
#include "editors/graph/envelope_editor_window.h"
#include "gui/control/clipboard.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_clipboard.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using audio::EnvelopePoint;
using audio::YEnvelope;

class EnvelopeEditorThreadsTest : public widgettest::WidgetTest {
protected:
    // The clipboard port is global, so the destructor has to take it away again or the next test
    // would find it.
    EnvelopeEditorThreadsTest() { InstallClipboard(); }
    ~EnvelopeEditorThreadsTest() override { SetXmlClipboardPort(nullptr); }
};

TEST_F(EnvelopeEditorThreadsTest, EvaluatingThreadSeesWholeEnvelopesWhileTheWindowPastesAndCancels) {
    YRecursiveLock lock;
    YEnvelope envelope;
    envelope.Lock = &lock;
    envelope.ResetToLine(0.0, 1.0);
    // Seven inner points at 1/8 to 7/8 join the two ends, which makes nine. Their Y values repeat
    // 0.5, 1, 0. They are appended behind the end at X 1, hence the sort, and the cache is rebuilt
    // from the sorted order.
    for (int32_t i = 1; i < 8; ++i) envelope.AppendPoint(new EnvelopePoint(i / 8.0, (i % 3) / 2.0, 0.0));
    envelope.SortPoints();
    envelope.RebuildPointCache();

    YControl* owner = MakeWindow(200, 100);
    EnvelopeEditorWindow window(owner, YString("EnvelopeWindow"), YString("Envelope"), &envelope);
    // The clipboard holds a two-point line.
    {
        YEnvelope line;
        line.ResetToLine(1.0, 0.0);
        // The graph is pointed at the temporary line just for the copy. It must be set back to the
        // real envelope inside this block, before the line is destroyed.
        window.envelopeGraph.SetEnvelope(&line, false);
        window.presetManager.ClipboardCopy(&window);
        window.envelopeGraph.SetEnvelope(&envelope, false);
    }

    std::atomic<bool> stop{false};
    std::atomic<int32_t> bad{0};
    std::atomic<int32_t> reads{0};
    std::thread evaluator([&] {
        audio::EnvelopeCurve curve(envelope);
        while (!stop.load()) {
            {
                ScopedLock hold(lock, true, false);
                const int32_t n = envelope.Count();
                // Two points are the pasted line and nine the original. Another count would mean
                // that the reader got in during a paste or a restore.
                if (n != 2 && n != 9) ++bad;
                for (int32_t i = 1; i < n; ++i) {
                    if (envelope.Point(i).X < envelope.Point(i - 1).X) ++bad;
                }
            }
            envelope.Evaluate(curve, true, true);  // takes the lock shared itself
            const double v = curve.ValueAt(0.5);
            if (!std::isfinite(v)) ++bad;
            ++reads;
        }
    });
    int32_t pasted = 0;
    for (int32_t round = 0; round < 200; ++round) {
        // Failures are counted, not asserted, because leaving the test before join would destroy a
        // running std::thread and end the program.
        pasted += window.presetManager.ClipboardPaste(&window) ? 1 : 0;
        window.OnCancel();
    }
    while (reads.load() < 10) std::this_thread::yield();
    stop = true;
    evaluator.join();
    EXPECT_EQ(pasted, 200);
    EXPECT_EQ(bad.load(), 0);
    // Each round ends with a cancel, so the nine original points must be back.
    EXPECT_EQ(envelope.Count(), 9);
}

}  // namespace
}  // namespace veltrane::editors
