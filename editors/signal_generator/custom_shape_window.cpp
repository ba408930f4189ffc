/*
 * Sets up an envelope editor window for the generator's custom shape, with its own help, preset
 * set and horizontal axis.
 */
#include "editors/signal_generator/custom_shape_window.h"

#include "audio/generator/signal_generator.h"
#include "editors/graph/graph_editor.h"

namespace veltrane::editors {

// The base class gets the address of the generator's own envelope, so the generator must outlive
// the window.
CustomShapeEditorWindow::CustomShapeEditorWindow(YControl* owner, audio::SignalGenerator& generator)
    : EnvelopeEditorWindow(owner, YString("SignalGenerator_EnvelopeEditor"), YString("Edit the signal shape"),
                           &generator.Modulators.Envelope) {
    SetHelp(
        YString("<name>Signal generator custom shape editor</name> controls the custom shape. You can edit "
                "virtually any shape that you can imagine and then blend it with the standard shapes, the step "
                "sequencer etc."));
    presetManager.presetSetName = YString("YOscillatorCustomShape");
    if (graphEditor != nullptr) {
        // The graph editor only borrows this axis.
        graphEditor->XAxis = &barAxis;
        graphEditor->XTextFunction = &FormatTwoDecimals;
        graphEditor->rangeMinX = 1.0;
        graphEditor->rangeMaxX = 5.0;
    }
}

CustomShapeEditorWindow::~CustomShapeEditorWindow() {
    // Detaches the borrowed axis before the base destructor runs, so the graph editor is not left
    // pointing at it.
    if (graphEditor != nullptr) graphEditor->XAxis = nullptr;
}

}  // namespace veltrane::editors
