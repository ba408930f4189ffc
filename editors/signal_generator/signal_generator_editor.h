#pragma once
// SignalGeneratorEditor: the control a GUI definition's "signalgeneratoreditor" builds. It owns one
// signal generator and edits it: a mode column (Normal, Convert, Harmonics), the Normal panel with
// the Shape, Custom, Step and Smooth knobs, four quick-shape buttons and the wave display "Viewer",
// and the Harmonics panel with the harmonics count, the Generator and Random buttons and the
// "Magnitudes" and "Phases" graphs. Every edit reaches the generator (applied and recomputed, or
// handed to its host), repaints the editor and runs its change event once; the generator's own
// parameter events are chained after the editor's handler. Its window state carries the
// generator's settings in the child "value". GUI thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "core/base/ystring.h"
#include "editors/signal_generator/harmonics_view.h"
#include "graphics/bitmap/alpha_mask.h"
#include "gui/control/control.h"
#include "gui/control/preset_owner.h"
#include "gui/values/numeric_value.h"
#include "gui/values/unit_values.h"
#include "presets/preset_manager.h"

namespace veltrane::inline xml {
class YXmlExchange;
}
namespace veltrane::inline graphics {
class YBitmap;
}
namespace veltrane::inline gui {
class YButton;
class YKnob;
}  // namespace veltrane::inline gui

namespace veltrane::audio {
class SignalGenerator;
}

namespace veltrane::editors {

class SignalGeneratorEditor;
class StepSequencerEditor;
class WavetableView;
class YGraphEditor;

/// The indexes of the generator's parameter events (SignalGenerator::GroupEvents) that the editor
/// chains its controls into, and of its deferred-recompute request.
enum GeneratorEventIndex : int32_t {
    kShapeEvent = 0,
    kEnvelopeDepthEvent = 1,
    kStepDepthEvent = 2,
    kSmoothnessEvent = 3,
    kPhaseEvent = 4,
    kMagnitudesEvent = 5,
    kPhasesEvent = 6,
    kRecomputeRequestEvent = 7,
    kModeEvent = 8,
    kHarmonicsCountEvent = 9,
    // The tool windows' parameters: the advanced settings' shape block, then the harmonics
    // generator's parameters in their block order, then the advanced window's refresh request
    // (nothing in the generator raises it: an owner does, to make that window re-read).
    kSkewEvent = 10,
    kFullSkewEvent = 11,
    kHalveEvent = 12,
    kInvertEvent = 13,
    kCustomSampleDepthEvent = 14,
    kPostScaleEvent = 15,
    kPostOffsetEvent = 16,
    kHarmonicityEvent = 17,
    kSlopeEvent = 18,
    kFullnessEvent = 19,
    kFundamentalMinimumEvent = 20,
    kSampleRatioEvent = 21,
    kSharpenEvent = 22,
    kNoiseEvent = 23,
    kCleanEvent = 24,
    kCompressEvent = 25,
    kHarmonizeEvent = 26,
    kAdvancedRefreshEvent = 27,
};

/// The tool windows of the editor's buttons.
enum class GeneratorWindowKind : int32_t { kAdvancedSettings = 0, kCustomShape = 1, kHarmonicsGenerator = 2 };

/// Makes a tool window (a top-level window owned by the editor's window, hidden until shown) for
/// the generator and its editor; its OnChange reports every edit. The tool windows come with their
/// own code, which installs the factory; until then (an empty factory) opening one throws
/// YException (code 1, "Service \"<window class>\" is not implemented.").
using GeneratorWindowFactory = std::function<
    std::unique_ptr<YControl>(GeneratorWindowKind kind, audio::SignalGenerator& generator, SignalGeneratorEditor& editor)>;
void SetGeneratorWindowFactory(GeneratorWindowFactory factory);
/// True while a factory is installed.
bool GeneratorWindowFactoryInstalled();
/// A window from the installed factory; throws as described above without one.
std::unique_ptr<YControl> MakeGeneratorWindow(GeneratorWindowKind kind, audio::SignalGenerator& generator,
                                              SignalGeneratorEditor& editor);

/// The current preset's identity in a settings element: saving writes "CurrentPresetID" when the
/// path is not empty (never a name); loading reads "CurrentPresetID" (else empty) and
/// "CurrentPresetName", else the name is the part of the id after its last '~' (the whole id
/// without one).
void ExchangeCurrentPresetInfo(CurrentPresetInfo& record, YXmlExchange& exchange);

/// The generator's preset manager as the generator's preset binding: the settings name becomes the
/// preset set, the manager's PresetLoaded is the binding's change event and the current preset
/// is exchanged with the settings.
class GeneratorPresetBinding;

/// Installs the "signalgeneratoreditor" class and the generator's preset-manager binding.
/// Start-up, before generators are made.
void InstallSignalGeneratorEditor();
/// Installs the real tool windows (advanced settings, custom shape, harmonics generator) as the
/// editor's window factory. Start-up, with InstallSignalGeneratorEditor.
void InstallSignalGeneratorToolWindows();

/// The quick-shape pictures (32 x 22 masks): sine, triangle, rectangle, saw.
void LoadQuickShapeMask(YAlphaMask& mask, int32_t index);

class SignalGeneratorEditor : public YPlainControl {
public:
    static constexpr int32_t kShapeCount = 16;
    static constexpr int32_t kUserValueTag = 0;

    /// Content type "display", a new generator and the controls (BuildControls); a failure
    /// destroys what was built and passes on.
    SignalGeneratorEditor(YControl* parent, const YString& name);
    /// The tool windows (BeforeDestroy, then deleted), then the generator, the masks and icons.
    ~SignalGeneratorEditor() override;

    // ---- virtual operations ----
    uint8_t GetPlasticAxes() override { return 3; }
    void Arrange() override;
    void Actualise() override;
    /// The help text, with the built-in "F_SignalGenerator" appended when it is not empty, into
    /// "info" (written also when empty).
    void GetHelp(YXmlNode& node) override;
    bool HasOwnHelp() override { return true; }
    /// The control base's reset, the generator's (applied), then the three depths 0.25, 0.25 and
    /// 0.5, applied and recomputed as well.
    void ResetState() override;
    /// The harmonics panel's section, written from the generator's shape analysed into harmonics;
    /// the generator's settings are put back afterwards.
    void WriteDocumentation(void* writer) override;
    /// The control base's state, then (unless a top-level window without "savesubcontrolstate")
    /// the generator's settings into the child "value".
    bool SaveState(YXmlNode& node) override;
    /// The twin of SaveState; a missing "value" loads every default. Applies and recomputes.
    void LoadState(YXmlNode& node) override;

    // ---- operations ----
    void BuildControls();
    void SyncModeControls();
    /// Hands an edit to the generator (a deferred request when hosted and "Assignable", else
    /// apply and recompute), repaints the editor and runs its change event.
    void OnValueChange(YEventArgs24& args);
    void HandEditToGenerator(bool interpolationCondition);

    void OnModeButton(YEventArgs24& args);
    void OnConvertToHarmonics(YEventArgs32B& args);
    void OnQuickShapeButton(YEventArgs32B& args);
    void OnEditCustomShape(YEventArgs32B& args);
    void OnDocumentCustomShape(YEventArgs24& args);
    void OnEditStepSequence(YEventArgs32B& args);
    void OnDocumentStepSequence(YEventArgs24& args);
    void OnAdvancedButton(YEventArgs32B& args);
    void OnDocumentAdvancedSettings(YEventArgs24& args);
    void OnGeneratorButton(YEventArgs32B& args);
    void OnDocumentHarmonicsGenerator(YEventArgs24& args);
    void OnRandomButton(YEventArgs32B& args);
    void OnHarmonicsCount(YEventArgs24& args);
    void OnHarmonicsEdited(YEventArgs32& args);
    void OnPresetLoaded(YEventArgs24& args);
    void OnPresetsButton(YEventArgs32B& args);
    void OnRandomizeButton(YEventArgs32B& args);
    void OnGeneratorChanged(YEventArgs24& args);
    /// Marks 0..count at i / count on the harmonic-number axis.
    void RebuildHarmonicAxis();

    // ---- shape menu (shape_menu.cpp) ----
    /// With Ctrl: the phase back to 0. Otherwise the popup of the 16 shapes at the pointer.
    void ShowShapeMenu(YEventArgs24& args);
    /// A chosen shape (values above 15 are ignored).
    void OnShapeChosen(YEventArgs24& args);
    /// Draws the menu icon of shape j for the editor's window scale.
    void DrawShapeIcon(int32_t j);

    audio::SignalGenerator& Generator() { return *generator; }
    YPresetManager& Presets() { return *presetManager_; }

    YControl* shapePanel = nullptr;      // "ModeNormal"
    YControl* harmonicsPanel = nullptr;  // "ModeHarmonics"
    YButton* shapeModeButton = nullptr;  // "ModeShape"
    YButton* harmonicsModeButton = nullptr;
    std::array<std::unique_ptr<YBitmap>, kShapeCount> shapeIcons;
    std::array<double, kShapeCount> shapeIconScale{};  // the window scale each icon was drawn for
    YButton* convertButton = nullptr;
    WavetableView* viewer = nullptr;  // "Viewer"
    YAlphaMask sineIcon, rectangleIcon, triangleIcon, sawIcon;
    audio::SignalGenerator* generator = nullptr;
    YKnob* shapeKnob = nullptr;
    YKnob* customKnob = nullptr;
    YKnob* stepKnob = nullptr;
    YKnob* smoothKnob = nullptr;
    YValueSignalGeneratorShape shapeValue;
    YValuePercents customDepthValue;
    YValuePercents stepDepthValue;
    YValuePercents smoothnessValue;
    YControl* harmonicsCountButton = nullptr;
    HarmonicsViews harmonicsViews;
    std::unique_ptr<YControl> advancedWindow;
    std::unique_ptr<YControl> customShapeWindow;
    std::unique_ptr<StepSequencerEditor> stepSequencerWindow;
    std::unique_ptr<YControl> harmonicsGeneratorWindow;

private:
    /// Deletes a tool window after its BeforeDestroy.
    template <class W>
    static void DropWindow(std::unique_ptr<W>& window) {
        if (!window) return;
        std::unique_ptr<W> held = std::move(window);
        held->BeforeDestroy();
    }
    /// Deletes the child controls before the members they point at.
    void DeleteChildren();
    /// Shown: positive size and visible up to the root.
    static bool IsShown(YControl* window);
    void ToggleToolWindow(std::unique_ptr<YControl>& window, GeneratorWindowKind kind, bool reuse);
    void DocumentToolWindow(GeneratorWindowKind kind, YEventArgs24& args);
    YKnob* MakeKnob(YControl& parent, const char* name, const char* label, YValue& value, double& target,
                    int32_t eventIndex, const char* help);
    void ConnectDocumentation(YControl& button, void (SignalGeneratorEditor::*member)(YEventArgs24&));

    std::unique_ptr<audio::SignalGenerator> ownedGenerator_;
    /// Used when the generator's binding is not a preset manager (no binding installed).
    std::unique_ptr<PresetOwner> ownPresetOwner_;
    std::unique_ptr<YPresetManager> ownPresets_;
    YPresetManager* presetManager_ = nullptr;
};

}  // namespace veltrane::editors
