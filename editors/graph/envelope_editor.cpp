/*
 * Provides a control that shows and edits an envelope in a graph with percent axes and a preset
 * bar. SetEnvelope swaps the envelope and moves the event connections with it: repaint requests go
 * to the graph editor, while changes pass through the forwarder to its own listeners. Without an
 * outside envelope the graph works on one it creates itself. InstallEnvelopeEditorCreator
 * registers the control and its helpers, so that other code can create and reset it through hooks.
 */
#include "editors/graph/envelope_editor.h"

#include <cmath>
#include <limits>

#include "audio/envelope/envelope.h"
#include "editors/graph/envelope_graph_menu.h"
#include "editors/graph/envelope_tools.h"
#include "core/base/lock.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/step_sequencer_editor.h"
#include "gui/definitions/control_creators.h"

namespace veltrane::editors {

using audio::YEnvelope;

void SetupEnvelopePresets(YPresetManager& presetManager, YEnvelopeGraph& envelopeGraph, YControl* control) {
    envelopeGraph.SetPresetControl(control);
    presetManager.Setup(&envelopeGraph.PresetTarget(), YString(kEnvelopePresetSet), control, YString());
}

int32_t PercentOf(double value) {
    // Halves round away from zero: 0.125 becomes 13 and -0.125 becomes -13.
    const double percent = std::round(100.0 * value);
    // A value that is not a number differs from itself. It has to be caught here, as it would pass
    // both limits below and reach a cast that has no defined result for it.
    if (!(percent == percent)) return 0;
    if (percent <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (percent >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(percent);
}

EnvelopeEditorGraph::EnvelopeEditorGraph(YControl* parent, const YString& name, YEnvelope* envelope,
                                         const YString& caption, int32_t minimumSize, int32_t presetNameOnButton)
    : YPlainControl(parent, name) {
    SetContentType(kDisplay);
    // The axes follow the envelope's ranges as they are now; without an envelope 0 to 100 %.
    xAxis.SetPercentRange(envelope ? PercentOf(envelope->MinX) : 0, envelope ? PercentOf(envelope->MaxX) : 100, 20);
    yAxis.SetPercentRange(envelope ? PercentOf(envelope->MinY) : 0, envelope ? PercentOf(envelope->MaxY) : 100, 20);
    if (!caption.IsEmpty()) SetCaption(caption, 1);

    // The new editor belongs to this control as a child, so the destructor does not delete it.
    graphEditor = new YGraphEditor(this, YString("EnvelopeEditorGraph"));
    graphEditor->SetContentType(kNoBackground);
    if (minimumSize > 0) {
        graphEditor->minClientSizeX = minimumSize;
        graphEditor->minClientSizeY = minimumSize;
    }
    // The editor receives pointers to members of this object, which is why the destructor takes
    // them back. Without an envelope at construction the axes are set up but not attached.
    if (envelope != nullptr) {
        graphEditor->XAxis = &xAxis;
        graphEditor->YAxis = &yAxis;
    }
    SetClientControl(graphEditor);

    // The graph starts with an envelope of its own; without an outside one it gets a fresh one.
    SetEnvelope(envelope);
    graphEditor->AddGraph(envelopeGraph, true);
    SetupEnvelopePresets(presetManager, envelopeGraph, this);
    presetManager.CreatePresetBar(this, presetNameOnButton, false, true, true);
}

EnvelopeEditorGraph::EnvelopeEditorGraph(YControl* parent, const YString& name, const YString& caption)
    : EnvelopeEditorGraph(parent, name, nullptr, caption, 0, 0) {
    // Delegating with a null envelope leaves the control disabled through SetEnvelope, so it is
    // enabled again here for editing the graph's own envelope.
    SetEnabled(true);
    ResetOwnEnvelopeToLine();
}

EnvelopeEditorGraph::~EnvelopeEditorGraph() {
    // The graph editor goes later, with the children: it must not paint the axes any more.
    // Event records of the editor and the forwarder leave with their receivers.
    if (graphEditor != nullptr) graphEditor->XAxis = graphEditor->YAxis = nullptr;
}

YEnvelope* EnvelopeEditorGraph::Envelope() { return envelopeGraph.GetEnvelope(); }

void EnvelopeEditorGraph::SetEnvelope(YEnvelope* envelope) {
    YEnvelope* old = envelopeGraph.GetEnvelope();
    // Setting the current envelope again changes nothing, neither the connections nor the enabled
    // state.
    if (envelope == old) return;
    if (old != nullptr) {
        // RemoveListener takes the process-wide lock and drops every record of the editor.
        old->RepaintRequested.RemoveListener(graphEditor);
    }
    // Given null, the forwarder stops following, so changes of the graph's own envelope are not
    // passed on to outside listeners.
    changeForwarder.Follow(envelope);
    if (envelope != nullptr) {
        envelopeGraph.SetEnvelope(envelope, false);
        SetEnabled(true);
    } else {
        envelopeGraph.CreateOwnEnvelope();
        SetEnabled(false);
    }
    // The envelope is read back from the graph because the parameter may be null, in which case
    // the graph has just made its own.
    envelopeGraph.GetEnvelope()->RepaintRequested.ConnectOnce(static_cast<YControl*>(graphEditor),
                                                              &YControl::CallActualise);
    // Repaint requests from the new envelope arrive when something asks for them later, so the
    // swap itself has to trigger a repaint.
    graphEditor->Invalidate();
}

// Acts on whichever envelope the graph holds at the time, including one set from outside.
void EnvelopeEditorGraph::ResetOwnEnvelopeToLine() {
    YEnvelope* envelope = envelopeGraph.GetEnvelope();
    {
        // The reset and the cache rebuild share one hold of the lock, so other code that takes it
        // cannot meet the new line with the old cache. The repaint is requested after the lock is
        // released.
        ScopedLock hold(envelope->Lock, true, true);
        envelope->ResetToLine(0.0, 1.0);
        envelope->RebuildPointCache();
    }
    graphEditor->Invalidate();
}

void EnvelopeChangeForwarder::Follow(YEnvelope* envelope) {
    if (envelope == followed_) return;
    // The old connection is removed before the pointer is overwritten, so at most one envelope is
    // followed and one change is not forwarded twice.
    if (followed_ != nullptr) followed_->Changed.RemoveListener(this);
    followed_ = envelope;
    if (envelope != nullptr) envelope->Changed.Connect(this, &EnvelopeChangeForwarder::Forward);
}

void EnvelopeChangeForwarder::Forward(YEventArgs32& args) {
    // The listeners of target_ expect a different record type, so the three fields are copied
    // across. Nothing is copied back into args afterwards.
    YEventArgs24 record;
    record.queue = args.queue;
    record.sender = args.sender;
    record.value = args.value;
    target_.Raise(record);
}

void InstallEnvelopeEditorCreator() {
    GraphEditorClass graphEditor;
    graphEditor.construct = [](YControl& owner, const YString& name, const YString& caption,
                               int32_t graphMinimalSize) -> YControl* {
        return new EnvelopeEditorGraph(&owner, name, nullptr, caption, graphMinimalSize, 0);
    };
    graphEditor.resetEnvelope = [](YControl& control) {
        // The hook accepts any control, and the cast makes it do nothing for one of another type.
        if (auto* editor = dynamic_cast<EnvelopeEditorGraph*>(&control)) editor->ResetOwnEnvelopeToLine();
    };
    // Both hooks have to be filled in by now, since the record is moved away here.
    SetGraphEditorClass(std::move(graphEditor));
    InstallEnvelopeGraphMenu();
    SetEnvelopeStepSequencerRunner(RunEnvelopeStepSequencer);
    InstallEnvelopeTools();
}

}  // namespace veltrane::editors
