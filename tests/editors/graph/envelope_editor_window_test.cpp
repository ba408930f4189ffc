/*
 * Checks the window that edits an envelope in place and can take the edits back. The window copies
 * the envelope when it is constructed; OnCancel writes that copy back, whereas the OK button and
 * plain destruction leave the edits alone. The fixture builds a three-point envelope with a lock,
 * and Open creates the window and connects a counting listener to the events of both. Tests edit
 * through the mouse, presets, the clipboard or direct writes under the lock, then compare text
 * records of the envelope. Button clicks are posted, so the event queue has to run before their
 * effect shows.
 */
#include "editors/graph/envelope_editor_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/envelope/envelope.h"
#include "core/text/utf8_codec.h"
#include "core/base/lock.h"
#include "editors/graph/graph_editor.h"
#include "gui/widgets/basic/button.h"
#include "gui/control/clipboard.h"
#include "tests/editors/graph/envelope_listener.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_clipboard.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using audio::EnvelopePoint;
using audio::YEnvelope;

using Listener = EnvelopeListener;

// The envelope as a comparable record: settings, ranges and every point's fields.
std::string Describe(const YEnvelope& e) {
    // ChangeStamp is left out on purpose: a restored envelope must compare equal although its
    // stamp has moved on. Doubles are written with six decimals, so smaller differences don't
    // show.
    std::string out = std::to_string(e.Mode) + " " + std::to_string(e.MinX) + " " + std::to_string(e.MaxX) + " " +
                      std::to_string(e.MinY) + " " + std::to_string(e.MaxY) + " " + std::to_string(e.OverrideUnitsX) +
                      " " + std::to_string(e.SnapToGridY) + ":";
    for (int32_t i = 0; i < e.Count(); ++i) {
        const EnvelopePoint& p = e.Point(i);
        out += " (" + std::to_string(p.X) + "," + std::to_string(p.Y) + "," + std::to_string(p.Flags) + "," +
               std::to_string(p.Curvature) + "," + std::to_string(p.Type) + "," + std::to_string(p.SmoothX1) + ")";
    }
    return out;
}

class EnvelopeEditorWindowTest : public widgettest::WidgetTest {
protected:
    EnvelopeEditorWindowTest() {
        InstallClipboard();
        owner = MakeWindow(300, 200);
        envelope.Lock = &lock;
        envelope.MinY = -1.0;
        envelope.ResetToLine(-1.0, 1.0);
        auto* middle = new EnvelopePoint(0.5, 0.25, 0.3);
        middle->Type = 4;
        // The middle point is appended behind the end at X 1. Sorting moves it to index 1, the
        // index that the tests use, and the cache has to be rebuilt after that.
        envelope.AppendPoint(middle);
        envelope.SortPoints();
        envelope.RebuildPointCache();
        envelope.OverrideUnitsX = 8;
        listener.lock = &lock;
    }
    // Runs before the members are destroyed, so the window can still disconnect from the envelope.
    // Deleting is harmless when Open was never called, as the pointer is then null.
    ~EnvelopeEditorWindowTest() override {
        delete window;
        SetXmlClipboardPort(nullptr);
    }
    // The backup is taken during construction, so the state of the envelope at this call is what a
    // cancel returns to. One test calls Open twice: ConnectOnce keeps the envelope's events from
    // reaching the listener twice, while OnChange belongs to the new window and is connected
    // afresh.
    void Open() {
        window = new EnvelopeEditorWindow(owner, YString("SignalGenerator_EnvelopeEditor"), YString("Custom shape"),
                                          &envelope);
        window->OnChange.Connect(&listener, &Listener::OnControl);
        envelope.Changed.ConnectOnce(&listener, &Listener::OnEnvelope);
        envelope.RepaintRequested.ConnectOnce(&listener, &Listener::OnRepaint);
    }
    // An edit as the graph makes it: under the lock, then the change event.
    void MovePoint(int32_t index, double y) {
        {
            ScopedLock hold(lock);
            envelope.Point(index).Y = y;
        }
        window->envelopeGraph.NotifyChanged();
    }

    // Drags the point with the mouse from where the graph shows it to the value y.
    void DragPoint(int32_t index, double y) {
        // The pixel conversions depend on the size of the graph, so the layout has to be done
        // before they are asked.
        window->LayoutWindow();
        const YPixelPoint origin = window->graphEditor->WindowPosition();
        YEnvelopeGraph& graph = window->envelopeGraph;
        const int32_t x = origin.x + static_cast<int32_t>(graph.XToPixel(envelope.Point(index).X));
        const int32_t from = origin.y + static_cast<int32_t>(graph.YToPixel(envelope.Point(index).Y));
        // The mouse moves in whole pixels, so the point lands near y and not exactly on it. A
        // range of 2 over some 400 pixels is about 0.005 a pixel, which is why the caller allows
        // 0.02.
        const int32_t to = origin.y + static_cast<int32_t>(std::lround(graph.YToPixel(y)));
        Inject(window, InputEvent::kLeftDown, x, from);
        Inject(window, InputEvent::kMove, x, (from + to) / 2);
        Inject(window, InputEvent::kMove, x, to);
        Inject(window, InputEvent::kLeftUp, x, to);
    }

    YControl* owner = nullptr;
    // Declared before the envelope that points to it, and therefore destroyed after it.
    YRecursiveLock lock;
    YEnvelope envelope;
    Listener listener;
    EnvelopeEditorWindow* window = nullptr;
};

TEST_F(EnvelopeEditorWindowTest, BuildsTheEditorArrangement) {
    Open();
    EXPECT_TRUE(window->IsTopWindow());
    EXPECT_EQ(window->OwnerWindow(), owner);
    EXPECT_EQ(window->Name(), YString("SignalGenerator_EnvelopeEditor"));
    EXPECT_EQ(window->CaptionType(), 2);
    EXPECT_FALSE(window->saveSubControlState);
    EXPECT_TRUE(window->helpMarker);
    EXPECT_EQ(window->envelopeGraphPointer, &window->envelopeGraph);
    EXPECT_EQ(window->Envelope(), &envelope);
    YGraphEditor* editor = window->graphEditor;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(window->ClientControl(), editor);
    EXPECT_EQ(editor->Name(), YString("EnvelopeEditorGraph"));
    EXPECT_EQ(ToNative(editor->HelpText()), "<name>Graph editor</name> lets you edit the envelope graph.");
    EXPECT_EQ(editor->minClientSizeX, 400);
    EXPECT_EQ(editor->minClientSizeY, 400);
    EXPECT_EQ(editor->XAxis, &window->xAxis);
    EXPECT_EQ(editor->YAxis, &window->yAxis);
    EXPECT_EQ(ToNative(window->xAxis.MarkText(0)), "0%");
    EXPECT_EQ(ToNative(window->yAxis.MarkText(0)), "-100%");
    EXPECT_EQ(ToNative(window->yAxis.MarkText(window->yAxis.MarkCount() - 1)), "100%");
    // The marker graph is built but left to the window's user.
    EXPECT_EQ(editor->graphs.Count(), 1);
    EXPECT_EQ(window->markerGraph.count, 0);
    EXPECT_EQ(window->markerGraph.graphEditor, nullptr);
    EXPECT_EQ(window->presetManager.presetSetName, YString("yenvelope"));
    EXPECT_EQ(window->presetManager.owner != nullptr, true);
    EXPECT_EQ(Describe(window->backup), Describe(envelope));
    EXPECT_EQ(envelope.RepaintRequested.ListenerCount(), 2);  // the editor and the test
}

TEST_F(EnvelopeEditorWindowTest, CancelRestoresTheEnvelopeAfterMovesPresetAndPaste) {
    const std::string before = Describe(envelope);
    Open();

    // Move a point, change settings, load a preset and paste from the clipboard.
    {
        ScopedLock hold(lock);
        envelope.ResetToLine(0.75, 0.5);
    }
    YXmlNode preset(YString("preset"));
    window->presetManager.owner->SavePreset(&preset, 0, window, true, YString());
    // This cancel undoes the line that was made for the preset. The window and its backup stay
    // usable, and the second cancel below restores from the same backup.
    window->OnCancel();
    ASSERT_EQ(Describe(envelope), before);
    listener.controlChanges = 0;
    DragPoint(1, 0.9);
    EXPECT_NEAR(envelope.Point(1).Y, 0.9, 0.02);
    EXPECT_GE(listener.controlChanges, 1);  // the drag's changes reach the window
    {
        ScopedLock hold(lock);
        envelope.Mode = 2;
        envelope.MaxY = 2.0;
    }
    window->envelopeGraph.NotifyChanged();
    EXPECT_TRUE(window->presetManager.ApplyPreset(preset, window));
    // The preset's two-point line has replaced the three points, so the cancel must bring back a
    // point as well as values.
    EXPECT_EQ(envelope.Count(), 2);
    {
        ScopedLock hold(lock);
        envelope.ResetToLine(0.1, 0.2);
    }
    window->presetManager.ClipboardCopy(window);
    // Moves a point away from what was copied, so that the paste really has something to change.
    MovePoint(0, 0.5);
    EXPECT_TRUE(window->presetManager.ClipboardPaste(window));
    EXPECT_NE(Describe(envelope), before);

    // Cleared here so that the counts of one below belong to the cancel alone, however many events
    // the edits raised.
    listener.controlChanges = listener.envelopeChanges = listener.repaints = 0;
    const int32_t stamp = envelope.ChangeStamp;
    window->OnCancel();
    EXPECT_EQ(Describe(envelope), before);
    // The stamp isn't restored with the rest. It moves on, so code that compares stamps sees the
    // cancel as a change.
    EXPECT_NE(envelope.ChangeStamp, stamp);
    EXPECT_EQ(listener.envelopeChanges, 1);
    EXPECT_EQ(listener.lastIndex, -1);
    EXPECT_EQ(listener.lastSender, &window->envelopeGraph);
    EXPECT_TRUE(listener.lockFree);
    EXPECT_EQ(listener.repaints, 1);
    EXPECT_EQ(listener.controlChanges, 1);
    // The point cache follows the restored points.
    EXPECT_EQ(envelope.PointCache[1].X, 0.5);
    EXPECT_EQ(envelope.PointCache[1].Y, 0.25);
}

// Finds the button by its modal value, 1 for OK where the cancel button has 2. It looks at direct
// children only and returns null when none matches.
YButton* OkButton(YControl* window) {
    for (YControl* child : window->Children()) {
        auto* button = dynamic_cast<YButton*>(child);
        if (button != nullptr && button->modalValue == 1) return button;
    }
    return nullptr;
}

TEST_F(EnvelopeEditorWindowTest, CancelButtonRestoresOkAndDestructionKeep) {
    const std::string before = Describe(envelope);
    Open();
    EXPECT_EQ(window->cancelButton->modalValue, 2);
    MovePoint(1, 0.8);
    window->cancelButton->Click({0, 0});
    // The click only posts its event. Without running the queue the envelope would still hold the
    // moved point.
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(Describe(envelope), before);
    delete window;

    // The second window takes its backup from the restored envelope, so both halves of the test
    // start from the same state.
    Open();
    MovePoint(1, 0.8);
    const std::string edited = Describe(envelope);
    YButton* ok = OkButton(window);
    ASSERT_NE(ok, nullptr);
    ok->Click({0, 0});
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(Describe(envelope), edited);
    delete window;
    // Keeps the fixture's destructor from deleting the window a second time.
    window = nullptr;
    EXPECT_EQ(Describe(envelope), edited);
    EXPECT_EQ(envelope.RepaintRequested.ListenerCount(), 1);  // only the test's is left
    EXPECT_EQ(envelope.Changed.ListenerCount(), 1);
}

}  // namespace
}  // namespace veltrane::editors
