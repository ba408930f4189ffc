#pragma once
// The step sequencer window: a graph editor showing the step sequence as bars (or, with a signal
// generator, as the waveform the generator draws from it), the Count knob, the Quantization knob
// and the random buttons (generator only), OK / Cancel and the "YStepSequence" presets. It edits
// the caller's data in place; Cancel puts back the state of the moment it was built. GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/ystring.h"
#include "editors/graph/graph_axis.h"
#include "editors/graph/step_sequence_graph.h"
#include "editors/graph/step_sequencer.h"
#include "gui/control/control.h"
#include "gui/values/numeric_value.h"
#include "presets/preset_manager.h"

namespace veltrane::inline graphics {
class YBitmap;
class YDrawer;
}  // namespace veltrane::inline graphics
namespace veltrane::inline gui {
class YButton;
class DocumentationWriter;
}  // namespace veltrane::inline gui

namespace veltrane::editors {

class YGraphEditor;

/// An int value with one special value shown as a text ("Off" for a quantization of 1).
class StepSequenceParameterValue : public YValueInt32 {
public:
    StepSequenceParameterValue(int32_t* storage, int32_t special, const YString& specialText, int32_t min, int32_t max);

    int32_t special;
    YString specialText;

protected:
    YString NumberToText(int32_t number) const override;
};

class StepSequencerEditor : public YPlainControl {
public:
    /// A window of the GUI's root container owned by owner's window. The count is clamped into
    /// 2..32 and written back; generator may be null.
    StepSequencerEditor(YControl* owner, const YString& name, const YString& title, int32_t* count, double* values,
                        audio::SignalGenerator* generator);
    ~StepSequencerEditor() override;

    /// Over the generator's step fields: "SignalGenerator_StepSequencer", "Step sequencer" and its
    /// help text; modeless, every edit reaches the generator at once.
    static StepSequencerEditor* InitForSignalGenerator(YControl* owner, audio::SignalGenerator& generator);

    bool SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet, const YString& name) override;
    bool LoadPreset(YXmlNode* element, YControl* control) override;

    /// The step axis from the count, the value axis from the base flag and the quantization
    /// (percent, or the level numbers 0..q-1). Leaves the caller's value range and base alone.
    void UpdateAxes();
    /// The sequence applied (generator recomputed), the change event raised, the graph repainted.
    void Apply();
    void OnCancel();
    void OnRandomValues();
    void OnRandomShapes();

    StepSequence sequence;
    GraphAxis stepAxis;
    GraphAxis percentAxis;
    GraphAxis levelAxis;
    StepSequenceOutputGraph graph{sequence};
    YValueInt32 countValue;
    StepSequenceParameterValue quantizationValue;
    YGraphEditor* graphEditor = nullptr;  // child "graph", owned by the tree
    YControl* countKnob = nullptr;
    YControl* quantizationKnob = nullptr;
    YPresetManager presetManager;
    /// The type palette "Types" (generator only): one 32 by 32 picture per step type and a switch
    /// button "Type<t>" for each, bound to the graph's chosen type (pressed again: none).
    std::vector<std::unique_ptr<YBitmap>> typePictures;
    YControl* typePalette = nullptr;
    /// The picture of step type t in the shape colour c of the drawer: the curve's area in a
    /// contrast colour under the curve's outline in c.
    static void DrawTypePicture(YBitmap& picture, YDrawer& drawer, int32_t type);
    /// The switch "StepBaseLowest" ("Base on 0%") over the generator's flag; null without one.
    YCommand* baseLowestCommand = nullptr;

private:
    void OnBaseLowestClick(YEventArgs32B& args);
    void BuildTypePalette();
    void OnTypeClick(YEventArgs32B& args);
    void OnStructureChange(YEventArgs24& args);
    void OnQuantizationChange(YEventArgs24& args);
    void OnCancelClick(YEventArgs32B& args);
    void OnRandomValuesClick(YEventArgs32B& args);
    void OnRandomShapesClick(YEventArgs32B& args);
    void OnStepChanged(YEventArgs32& args);
};

/// The documentation section of the generator's step sequencer window: the window is built over
/// the generator for owner, written as a sub-window and destroyed again.
void WriteStepSequencerDocumentation(YControl& owner, audio::SignalGenerator& generator, DocumentationWriter& writer);

/// The envelope menu's step sequencer: a modal "EnvelopeStepSequencerEditor" over count and the
/// 32 values, showing and editing them in minY..maxY with restY as the base. The modal result
/// (1 after OK, 2 after Cancel, which has put the values back).
int32_t RunEnvelopeStepSequencer(YControl& owner, int32_t& count, double* values, double minY, double maxY, double restY);

}  // namespace veltrane::editors
