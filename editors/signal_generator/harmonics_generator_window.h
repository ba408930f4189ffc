#pragma once
// OscillatorHarmonicsGenerator: the tool window of the signal-generator editor's "Generator"
// button. Its knobs are bound to the generator's harmonics block in place: the procedural
// generator (Harmonicity, Slope, Fullness, Fundamental, the random seed), the post-processor
// (Sharpen, Noise, Clean, Compress, Harmonize) and the sample analyser, which analyses one
// period of a loaded audio file at the position mark into harmonics mixed in by Sample ratio.
// Every change regenerates the harmonics, refreshes the period graph and the analysis log, and
// runs the owner editor's change event. Its presets ("YOscillator_HarmonicGenerator") hold the
// harmonics block; a stored file path is read only when it names a regular file. GUI thread.

#include <cstdint>

#include "editors/graph/graph_axis.h"
#include "editors/graph/position_mark.h"
#include "editors/graph/value_graph.h"
#include "gui/control/control.h"
#include "gui/values/choice_values.h"
#include "presets/preset_manager.h"

namespace veltrane::inline gui {
class YEdit;
class YLabel;
}  // namespace veltrane::inline gui

namespace veltrane::audio {

class AudioSample;

class SignalGenerator;
}  // namespace veltrane::audio

namespace veltrane::editors {

class SignalGeneratorEditor;
class YGraphEditor;

/// The analysis' detection mode: 0 "Quick", 1 "Accurate by detection", 2 "Accurate by pitch";
/// an empty or unknown name selects 2, which is also the default.
class YValueDetectionMode final : public YValueList {
public:
    explicit YValueDetectionMode(int32_t* cell = nullptr);
    /// The name of index clamp(lround(3x - 0.5), 0, 2).
    YString NormalisedToText(double x) const override;
};

class OscillatorHarmonicsGenerator : public YPlainControl {
public:
    /// A window of the GUI's root container named "SignalGenerator_Harmonics_Generator", owned
    /// by the owner editor's window, hidden. Binding clamps the generator's values into their
    /// ranges; a stored analysis file is loaded when the analysed sample is empty.
    OscillatorHarmonicsGenerator(audio::SignalGenerator& generator, SignalGeneratorEditor& owner);
    ~OscillatorHarmonicsGenerator() override;

    bool SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet, const YString& name) override;
    /// The harmonics block from the element; its stored file loaded (a failure ignored) or the
    /// analysed sample cleared; then regenerated and applied. The file is not analysed again.
    bool LoadPreset(YXmlNode* element, YControl* control) override;
    /// After the randomizer: new random harmonics parameters and seed, the analysed sample
    /// cleared, regenerated and applied.
    void OnRandomized() override;

    /// Harmonics from the generator's parameters; the change event posted; applied with apply;
    /// the log and the period graph refreshed; the owner repainted and its change event run.
    void Regenerate(bool apply);
    void UpdateAnalyzerState();
    /// The stored path into the analysed sample (regular files only); false when it failed, the
    /// sample then empty.
    bool LoadStoredFile();

    void OnGeneratorKnob(YEventArgs24& args);
    void OnNewSeed(YEventArgs32B& args);
    void OnAnalysisChange(YEventArgs24& args);
    void OnLoadFile(YEventArgs32B& args);

    audio::SignalGenerator* generator;
    SignalGeneratorEditor* owner;
    YValueGraph sampleDisplay;
    YValueGraph periodDisplay;
    YGraphEditor* sampleGraph = nullptr;  // "Sample", owned by the tree
    YGraphEditor* periodGraph = nullptr;  // "SamplePeriod"
    YEdit* logBox = nullptr;              // "Log"
    YControl* sampleRatioKnob = nullptr;
    YControl* averagingKnob = nullptr;
    YControl* detectionSwitcher = nullptr;
    YLabel* detectionLabel = nullptr;
    audio::AudioSample* analysedSample;
    audio::AudioSample* periodSample;
    YPositionMark positionMark;
    GraphAxis verticalAxis;
    YPresetManager presetManager;

private:
    void BuildGenerator(YControl& panel);
    void BuildPostProcessor(YControl& panel);
    void BuildAnalyzer(YControl& panel);
    YGraphEditor* MakeGraph(YControl& parent, const char* name, const char* caption, const char* help,
                            YValueGraph& display);
    static void ShowSample(YValueGraph& display, const audio::AudioSample* sample, YGraphEditor* graph);
};

}  // namespace veltrane::editors
