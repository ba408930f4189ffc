/*
 * Builds a window for live editing of a borrowed envelope, with a way back. The constructor hands
 * the envelope to the graph, then BuildContent copies it before it creates the graph editor,
 * buttons and preset bar through which edits arrive. A cancel click runs OnCancel, which writes
 * the copy back and raises the change and repaint events that BuildContent wired up.
 */
#include "editors/graph/envelope_editor_window.h"

#include "core/base/lock.h"
#include "editors/graph/envelope_editor.h"
#include "editors/graph/graph_editor.h"
#include "gui/control/gui_context.h"
#include "gui/widgets/basic/button.h"

namespace veltrane::editors {

using audio::YEnvelope;

EnvelopeEditorWindow::EnvelopeEditorWindow(YControl* owner, const YString& name, const YString& title, YEnvelope* envelope)
    : YPlainControl(GuiContext().rootContainer, name), envelopeGraphPointer(&envelopeGraph) {
    // Sized 1 by 1: the window takes its size from its content.
    CreateWindow(owner, title, 0, 0, 1, 1);
    // A range of -1 to 1 becomes marks from -100 to 100. The envelope is read straight away, so it
    // must not be null.
    xAxis.SetPercentRange(PercentOf(envelope->MinX), PercentOf(envelope->MaxX), 20);
    yAxis.SetPercentRange(PercentOf(envelope->MinY), PercentOf(envelope->MaxY), 20);
    // Passing false keeps the envelope borrowed; the default one that the graph made for itself is
    // deleted here.
    envelopeGraphPointer->SetEnvelope(envelope, false);
    BuildContent();
}

EnvelopeEditorWindow::~EnvelopeEditorWindow() {
    // The graph editor goes later, with the children: it must not paint the axes any more.
    if (graphEditor != nullptr) graphEditor->XAxis = graphEditor->YAxis = nullptr;
}

void EnvelopeEditorWindow::BuildContent() {
    saveSubControlState = false;
    SetCaptionType(2);
    helpMarker = true;

    YEnvelope* envelope = Envelope();
    {
        ScopedLock hold(envelope->Lock, true, false);
        backup.CopyValues(*envelope);
    }
    changeForwarder_.Follow(envelope);

    graphEditor = new YGraphEditor(this, YString("EnvelopeEditorGraph"));
    graphEditor->SetHelp(YString("<name>Graph editor</name> lets you edit the envelope graph."));
    graphEditor->AddGraph(*envelopeGraphPointer, true);
    graphEditor->minClientSizeX = 400;
    graphEditor->minClientSizeY = 400;
    graphEditor->XAxis = &xAxis;
    graphEditor->YAxis = &yAxis;
    SetClientControl(graphEditor);
    envelope->RepaintRequested.ConnectOnce(static_cast<YControl*>(graphEditor), &YControl::CallActualise);

    cancelButton = AddOkCancelButtons(false);
    cancelButton->clickEvent.Connect(this, &EnvelopeEditorWindow::OnCancelClick);

    SetupEnvelopePresets(presetManager, *envelopeGraphPointer, this);
    presetManager.CreatePresetBar(this, 1, false, true, true);
    presetManager.CreateClipboardButtons(this);
}

void EnvelopeEditorWindow::OnCancelClick(YEventArgs32B&) { OnCancel(); }

void EnvelopeEditorWindow::OnCancel() {
    YEnvelope* envelope = Envelope();
    {
        // Points and cache change under one exclusive lock, so a thread that waits for it sees
        // both restored. The block must end before NotifyChanged, which takes the same lock again
        // to bump the stamp.
        ScopedLock hold(envelope->Lock, true, true);
        envelope->CopyValues(backup);
        envelope->RebuildPointCache();
    }
    // Bumps the stamp and raises {0, graph, 0, -1}; the forwarding runs OnChange once.
    envelopeGraphPointer->NotifyChanged();
    YEventArgs24 repaint;
    repaint.sender = envelopeGraphPointer;
    envelope->RepaintRequested.ExecuteImmediately(repaint);
}

}  // namespace veltrane::editors
