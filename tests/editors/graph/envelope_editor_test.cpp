/*
 * Checks the control that edits an envelope on a graph: how it comes up with a given envelope,
 * with none, and from a GUI definition, and how it moves from one envelope to another. An edit
 * travels from the control's graph through the envelope's Changed event to the control's OnChange,
 * while RepaintRequested marks the graph editor dirty. The tests follow both paths by counting
 * connected listeners and received calls. Envelopes, locks and listeners are locals, mostly
 * declared before the control, so that they outlive it. The last test saves and reloads a preset
 * and checks that the change is announced with the envelope's lock released.
 */
#include "editors/graph/envelope_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/envelope/envelope.h"
#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "core/base/lock.h"
#include "editors/graph/graph_editor.h"
#include "gui/definitions/control_creators.h"
#include "io/text/variant.h"
#include "tests/gui/definitions/definition_fixture.h"
#include "tests/editors/graph/envelope_listener.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

using audio::YEnvelope;

using Listener = EnvelopeListener;

// Both helpers need an axis with at least one mark. On an empty axis LastMark would ask for index
// -1, so the test with no marks looks at MarkCount instead.
std::string FirstMark(GraphAxis& axis) { return ToNative(axis.MarkText(0)); }
std::string LastMark(GraphAxis& axis) { return ToNative(axis.MarkText(axis.MarkCount() - 1)); }

// The line runs from minY at its first point to maxY at its last, so the curve fills the Y range
// that was just set.
void SetRanges(YEnvelope& envelope, double minX, double maxX, double minY, double maxY) {
    envelope.MinX = minX;
    envelope.MaxX = maxX;
    envelope.MinY = minY;
    envelope.MaxY = maxY;
    envelope.ResetToLine(minY, maxY);
}

class EnvelopeEditorTest : public widgettest::WidgetTest {
protected:
    // Controls that a test puts on the stack are destroyed when its body ends, before the fixture
    // goes, so this window is still there while they are taken down.
    EnvelopeEditorTest() { window = MakeWindow(400, 400); }
    YControl* window = nullptr;
};

TEST_F(EnvelopeEditorTest, WithoutAnEnvelopeTheControlIsDisabledAndShowsNoAxes) {
    auto* control = new EnvelopeEditorGraph(window, YString("env"), nullptr, YString(), 0, 1);
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_EQ(control->ContentType(), YControl::kDisplay);
    EXPECT_TRUE(control->GetCaption().IsEmpty());
    ASSERT_NE(control->graphEditor, nullptr);
    EXPECT_EQ(control->graphEditor->Name(), YString("EnvelopeEditorGraph"));
    EXPECT_EQ(control->graphEditor->ContentType(), YControl::kNoBackground);
    EXPECT_EQ(control->ClientControl(), control->graphEditor);
    // The control has its xAxis and yAxis members in any case. The editor's two pointers decide
    // whether they are used, and without an envelope they stay null.
    EXPECT_EQ(control->graphEditor->XAxis, nullptr);
    EXPECT_EQ(control->graphEditor->YAxis, nullptr);
    EXPECT_EQ(control->graphEditor->minClientSizeX, 0);
    // The axes were built 0 to 100 % all the same.
    EXPECT_EQ(FirstMark(control->xAxis), "0%");
    EXPECT_EQ(LastMark(control->yAxis), "100%");
    // A control that is given no envelope has one of its own and already listens for its repaint
    // requests, so Envelope() is not null here.
    ASSERT_NE(control->Envelope(), nullptr);
    EXPECT_EQ(control->Envelope()->RepaintRequested.ListenerCount(), 1);
    EXPECT_EQ(control->presetManager.presetSetName, YString("yenvelope"));
    EXPECT_EQ(control->graphEditor->graphs.Count(), 1);
}

TEST_F(EnvelopeEditorTest, GuiDefinitionBuildsAnEnabledLineEditor) {
    InstallEnvelopeEditorCreator();
    YXmlNode element;
    definitiontest::Parse(element, R"(<panel><grapheditor id="g"/></panel>)");
    window->ReadXml(element);
    // The creator is taken back straight after parsing, before the first ASSERT that could leave
    // the test early, so that the registration doesn't reach later tests.
    SetGraphEditorClass({});
    ASSERT_EQ(window->Children().size(), 1u);
    auto* control = dynamic_cast<EnvelopeEditorGraph*>(window->Children()[0]);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->IsEnabled());
    EXPECT_EQ(control->GetCaption(), YString("0"));
    EXPECT_EQ(control->CaptionType(), 1);
    EXPECT_EQ(control->graphEditor->XAxis, nullptr);
    EXPECT_EQ(control->graphEditor->minClientSizeX, 0);
    // Nobody passed an envelope in, so this is the control's own one: a two-point line from (0, 0)
    // to (1, 1). Unlike the control built with a null envelope, this one is enabled.
    const YEnvelope& envelope = *control->Envelope();
    ASSERT_EQ(envelope.Count(), 2);
    EXPECT_EQ(envelope.Point(0).X, 0.0);
    EXPECT_EQ(envelope.Point(0).Y, 0.0);
    EXPECT_EQ(envelope.Point(1).X, 1.0);
    EXPECT_EQ(envelope.Point(1).Y, 1.0);

    // The short constructor gives the same.
    EnvelopeEditorGraph shortOne(window, YString("short"), YString("Curve"));
    EXPECT_TRUE(shortOne.IsEnabled());
    EXPECT_EQ(shortOne.GetCaption(), YString("Curve"));
    EXPECT_EQ(shortOne.Envelope()->Count(), 2);
}

TEST_F(EnvelopeEditorTest, AxesFollowTheEnvelopeRangesAtConstruction) {
    // Marks show the range ends as whole percentages, so 0.25 gives 25%. The third row proves that
    // they are rounded and not cut off: -0.004 is -0.4 % and shows 0%, 0.996 is 99.6 % and shows
    // 100%.
    const struct {
        double minX, maxX, minY, maxY;
        const char *firstX, *lastX, *firstY, *lastY;
    } cases[] = {
        {0.25, 0.75, -1.0, 1.0, "25%", "75%", "-100%", "100%"},
        {0.0, 2.0, 0.0, 1.0, "0%", "200%", "0%", "100%"},
        {-0.004, 0.996, 0.0, 0.5, "0%", "100%", "0%", "50%"},
    };
    for (const auto& c : cases) {
        // Declared before the control, so it is destroyed after it and the control can still
        // disconnect from a living envelope.
        YEnvelope envelope;
        SetRanges(envelope, c.minX, c.maxX, c.minY, c.maxY);
        EnvelopeEditorGraph control(window, YString("env"), &envelope, YString("Shape"), 220, 0);
        EXPECT_TRUE(control.IsEnabled());
        EXPECT_EQ(control.GetCaption(), YString("Shape"));
        EXPECT_EQ(control.CaptionType(), 1);
        EXPECT_EQ(control.graphEditor->XAxis, &control.xAxis);
        EXPECT_EQ(control.graphEditor->YAxis, &control.yAxis);
        EXPECT_EQ(FirstMark(control.xAxis), c.firstX);
        EXPECT_EQ(LastMark(control.xAxis), c.lastX);
        EXPECT_EQ(FirstMark(control.yAxis), c.firstY);
        EXPECT_EQ(LastMark(control.yAxis), c.lastY);
        EXPECT_EQ(control.graphEditor->minClientSizeX, 220);
        EXPECT_EQ(control.graphEditor->minClientSizeY, 220);
        // The editor's view range comes from the envelope.
        EXPECT_EQ(control.graphEditor->rangeMinX, c.minX);
        // The view range keeps the exact ends. In the third row it is still 0.996 here, although
        // the mark says 100%.
        EXPECT_EQ(control.graphEditor->rangeMaxX, c.maxX);
    }
    // Ends that round to one percentage leave the axis without marks.
    YEnvelope tiny;
    // 0.004 is 0.4 %, so both ends of the X axis become 0 and there is no span left to mark.
    SetRanges(tiny, 0.0, 0.004, 0.0, 1.0);
    EnvelopeEditorGraph control(window, YString("env"), &tiny, YString(), 0, 0);
    EXPECT_EQ(control.xAxis.MarkCount(), 0);
}

TEST_F(EnvelopeEditorTest, SetEnvelopeMovesRepaintAndChangeForwarding) {
    YEnvelope a, b;
    a.ResetToLine(0, 1);
    b.ResetToLine(1, 0);
    Listener listener;
    // Made with new because the test deletes it halfway through its checks, to see what
    // destruction leaves connected.
    auto* control = new EnvelopeEditorGraph(window, YString("env"), &a, YString(), 0, 0);
    control->OnChange.Connect(&listener, &Listener::OnControl);
    EXPECT_EQ(a.RepaintRequested.ListenerCount(), 1);
    EXPECT_EQ(a.Changed.ListenerCount(), 1);

    control->SetEnvelope(&a);  // the current one: nothing moves
    EXPECT_EQ(a.RepaintRequested.ListenerCount(), 1);
    EXPECT_EQ(a.Changed.ListenerCount(), 1);

    control->SetEnvelope(&b);
    EXPECT_EQ(control->Envelope(), &b);
    EXPECT_EQ(a.RepaintRequested.ListenerCount(), 0);
    EXPECT_EQ(b.RepaintRequested.ListenerCount(), 1);
    YEventArgs32 change;
    change.value2 = -1;
    // ExecuteImmediately calls the listeners before it returns, so the counter can be read on the
    // next line. Raising a's event by hand proves that the old envelope no longer reaches the
    // control.
    a.Changed.ExecuteImmediately(change);
    EXPECT_EQ(listener.controlChanges, 0);
    b.Changed.ExecuteImmediately(change);
    EXPECT_EQ(listener.controlChanges, 1);

    // b's repaint request invalidates the graph editor.
    control->SetSize(300, 300);
    control->ArrangeTree();
    Repaint(window);
    EXPECT_FALSE(control->graphEditor->DirtyFlag());
    YEventArgs24 repaint;
    b.RepaintRequested.ExecuteImmediately(repaint);
    EXPECT_TRUE(control->graphEditor->DirtyFlag());

    // Back to an own envelope: disabled, nothing of b's reaches the control.
    control->SetEnvelope(nullptr);
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_NE(control->Envelope(), &b);
    EXPECT_EQ(b.RepaintRequested.ListenerCount(), 0);
    EXPECT_EQ(b.Changed.ListenerCount(), 0);
    // On its own envelope the control listens for repaints but not for changes, so an edit there
    // isn't forwarded to OnChange.
    EXPECT_EQ(control->Envelope()->Changed.ListenerCount(), 0);
    EXPECT_EQ(control->Envelope()->RepaintRequested.ListenerCount(), 1);
    EXPECT_EQ(b.Count(), 2);  // outside envelopes are never deleted
    delete control;
    EXPECT_EQ(a.Changed.ListenerCount(), 0);
    EXPECT_EQ(b.Count(), 2);
}

TEST_F(EnvelopeEditorTest, AControlBuiltEmptyForwardsTheEnvelopeItIsGivenLater) {
    YEnvelope a;
    a.ResetToLine(0, 1);
    Listener listener;
    EnvelopeEditorGraph control(window, YString("env"), nullptr, YString(), 0, 0);
    control.OnChange.Connect(&listener, &Listener::OnControl);
    control.SetEnvelope(&a);
    EXPECT_TRUE(control.IsEnabled());
    EXPECT_EQ(control.graphEditor->XAxis, nullptr);  // the axes stay as built
    // The graph announces an edit, which has to pass through a's Changed event to reach OnChange.
    // This fails if the connection is made in the constructor alone.
    control.envelopeGraph.NotifyChanged();
    EXPECT_EQ(listener.controlChanges, 1);
}

TEST_F(EnvelopeEditorTest, ChangeCountWrapsThenRestartsAtZero) {
    YEnvelope envelope;
    envelope.ResetToLine(0, 1);
    EnvelopeEditorGraph control(window, YString("env"), &envelope, YString(), 0, 0);
    Listener listener;
    control.OnChange.Connect(&listener, &Listener::OnControl);
    // A stamp of zero or more goes up by one, and the largest int32_t wraps to the smallest. The
    // negative stamps tried here go to 0, so -2 doesn't become -1. The smallest value is written
    // as a subtraction because 2147483648 doesn't fit an int.
    const struct {
        int32_t before, after;
    } cases[] = {{2147483647, -2147483647 - 1}, {-2147483647 - 1, 0}, {-2, 0}, {-1, 0}, {41, 42}};
    for (const auto& c : cases) {
        envelope.ChangeStamp = c.before;
        control.envelopeGraph.NotifyChanged();
        EXPECT_EQ(envelope.ChangeStamp, c.after) << c.before;
    }
    EXPECT_EQ(listener.controlChanges, 5);
}

TEST_F(EnvelopeEditorTest, LoadingAPresetRaisesOneChangeAfterTheLockIsFree) {
    // Comes before the envelope, which keeps a plain pointer to it, so the lock is destroyed last.
    YRecursiveLock lock;
    YEnvelope envelope;
    envelope.Lock = &lock;
    SetRanges(envelope, 0.0, 2.0, 0.0, 1.0);
    EnvelopeEditorGraph control(window, YString("env"), &envelope, YString(), 0, 0);
    Listener listener;
    listener.lock = &lock;
    control.OnChange.Connect(&listener, &Listener::OnControl);
    envelope.Changed.Connect(&listener, &Listener::OnEnvelope);

    // Saving writes the range beside the envelope's own form.
    YXmlNode preset(YString("preset"));
    ASSERT_TRUE(control.presetManager.owner->SavePreset(&preset, 0, &control, true, YString()));
    // HasAttribute also selects the attribute it finds: GetAttribute on the next line takes no
    // name and reads that one. Keep the two calls together.
    ASSERT_TRUE(preset.HasAttribute(YHashedName::FromLiteral("maxx")));
    EXPECT_EQ(preset.GetAttribute().ToDouble(), 2.0);
    EXPECT_EQ(listener.envelopeChanges, 0);

    {
        // The block gives the lock back before the preset is applied. Otherwise the test itself
        // would hold it during the change event and spoil the lockFree check. The value 0.25
        // differs from the saved 1.0, so the load has something to undo.
        ScopedLock hold(lock);
        envelope.Point(1).Y = 0.25;
    }
    ASSERT_TRUE(control.presetManager.ApplyPreset(preset, &control));
    EXPECT_EQ(envelope.Point(1).Y, 1.0);
    // Loading replaces ranges and points, yet listeners hear of it once, with index -1 instead of
    // the index of a point.
    EXPECT_EQ(listener.envelopeChanges, 1);
    EXPECT_EQ(listener.lastIndex, -1);
    EXPECT_TRUE(listener.lockFree);
    EXPECT_EQ(listener.controlChanges, 1);
}

}  // namespace
}  // namespace veltrane::editors
