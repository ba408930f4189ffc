#pragma once
// OscillatorAdvancedSettings: the signal-generator editor's "Advanced settings" window. Its
// controls are bound to the generator's fields in place: the global switches, the custom sample
// (an audio file squeezed into one period), the shape transformations, seven extra harmonics,
// post-processing and the two transformation envelopes. Check boxes, the "F" button, the
// commands and the graphs apply and recompute at once; knobs, value buttons, commands and graphs
// also raise the window's OnChange (the editor recomputes and repaints); the shape knobs chain
// the generator's parameter events. Its presets ("YOscillator_AdvancedSettings") hold the
// generator's shape block. GUI thread.

#include <cstdint>
#include <vector>

#include "gui/control/control.h"
#include "presets/preset_manager.h"

namespace veltrane::inline core {
class YCommand;
}
namespace veltrane::inline gui {
class YPanel;
}

namespace veltrane::audio {

class AudioSample;

class SignalGenerator;
}  // namespace veltrane::audio

namespace veltrane::editors {

class EnvelopeEditorGraph;
class SignalGeneratorEditor;

class OscillatorAdvancedSettings : public YPlainControl {
public:
    /// A window of the GUI's root container named "SignalGenerator_AdvancedSettings", owned by
    /// the editor's window (none when the editor is the root container itself), hidden.
    OscillatorAdvancedSettings(audio::SignalGenerator& generator, SignalGeneratorEditor& editor);
    ~OscillatorAdvancedSettings() override;

    /// Unless quiet, asks the preset's name and info (false when cancelled); then the
    /// generator's shape block into the element.
    bool SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet, const YString& name) override;
    /// The shape block from the element, applied and recomputed; Depth and Clear follow the
    /// custom sample; the change event is posted.
    bool LoadPreset(YXmlNode* element, YControl* control) override;

    /// Apply and recompute the generator at once.
    void OnSignalGeneratorChange(YEventArgs24& args);
    /// The harmonic buttons' change: the generator's harmonic-phase event (odd user value) or
    /// harmonic-level event (even), with the harmonic index (user value / 2) in value2.
    void OnHarmonicValueChange(YEventArgs24& args);
    /// "Load sample": the load-audio dialog ("AudioFileAnalysis"), then UseCustomSample.
    void OnLoadCustomSample(YEventArgs32B& args);
    void OnClearCustomSample(YEventArgs32B& args);
    /// The loaded sample becomes the generator's custom sample: applied, recomputed, Depth and
    /// Clear enabled, the change event posted. A sample the generator refuses shows its message
    /// in an error box and changes nothing.
    void UseCustomSample(audio::AudioSample& sample);

    audio::SignalGenerator* generator;
    EnvelopeEditorGraph* transformGraph = nullptr;  // "Transform", owned by the tree
    EnvelopeEditorGraph* amplitudeGraph = nullptr;  // "AmplitudeTransform"
    std::vector<YControl*> customSampleControls;    // the Depth knob and the Clear button
    YPanel* postProcessingPanel = nullptr;
    YPanel* transformationsPanel = nullptr;
    YCommand* postEnableCommand = nullptr;
    YCommand* transformEnableCommand = nullptr;
    YCommand* amplitudeEnableCommand = nullptr;
    YPresetManager presetManager;

private:
    void BuildSettings(YControl& column);
    void BuildCustomSample(YControl& column);
    void BuildShape(YControl& column);
    void BuildHarmonics(YControl& column);
    void BuildPostProcessing(YControl& column);
    void BuildTransformations();
    /// After the custom sample changed: apply, recompute, Depth and Clear, layout, the change
    /// event posted.
    void AfterCustomSampleChange();
    void OnPostEnable(YEventArgs32B& args);
    void OnTransformEnable(YEventArgs32B& args);
    void OnSwitchCommand(YEventArgs32B& args);
    void OnGraphChange(YEventArgs24& args);
    /// The enabled state of what each enable switch governs.
    void ApplyEnableLinks();
};

}  // namespace veltrane::editors
