/*
 * Builds a window whose controls write straight into a signal generator's fields, and keeps the
 * generator, the dependent controls and the listeners in step with each edit. Most shape values go
 * to PendingShape, while the envelopes, their switches and the fundamental live in Modulators. A
 * handler therefore applies the pending settings first, then recomputes, and then notifies.
 * Enabled states are derived from the generator's flags, in ApplyEnableLinks and
 * AfterCustomSampleChange, so they can be rebuilt after a click, a sample change or a loaded
 * preset. The generator is borrowed and must outlive the window.
 */
#include "editors/signal_generator/advanced_settings_window.h"

#include <memory>
#include <utility>

#include "audio/buffer/audio_sample.h"
#include "audio/generator/signal_generator.h"
#include "core/events/caption_ref.h"
#include "core/events/command.h"
#include "core/base/exception.h"
#include "editors/dialogs/load_audio_dialog.h"
#include "editors/graph/envelope_editor.h"
#include "editors/graph/graph_editor.h"
#include "editors/signal_generator/generator_window_parts.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/dialogs/message_box.h"
#include "gui/values/unit_values.h"
#include "gui/values/value_phase.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/values/value_button.h"
#include "xml/dom/xml_exchange.h"

namespace veltrane::editors {
namespace {

// Shared by the Enable switches of post-processing and of both transformation graphs.
constexpr int32_t kEnableIcon = 47;

constexpr const char* kWindowHelp =
    "<name>Advanced settings</name> window contains the less common parameters of the signal generator: global "
    "switches, the custom sample, shape transformations, additional harmonics, post-processing and the "
    "transformation envelopes.";
constexpr const char* kSettingsHelp = "<name>Settings panel</name> contains some global settings of the oscillator.";
constexpr const char* kNormalizeHelp =
    "<name>Normalize</name> switch normalizes the output to the range -1..+1. This is usually what you want, even for "
    "a drawn custom shape; turn it off when the level of a custom shape matters.";
constexpr const char* kInvertHelp = "<name>Invert</name> switch simply inverts the output shape vertically.";
constexpr const char* kCrossfadingHelp =
    "<name>Enable crossfading</name> interpolates between the shapes while the shape changes. It costs some CPU, but "
    "avoids zipper noise when the shape is modulated.";
constexpr const char* kPositionHelp = "<name>Show position</name> makes the editor display a position indicator.";
constexpr const char* kInterpolateHelp =
    "<name>Interpolate between 1 and 0</name> smooths the jump between the values 1 and 0 that shapes such as saw or "
    "rect have. For a high-frequency oscillator this jump produces the highest frequencies; it may also be wanted "
    "for an LFO in extreme cases.";
constexpr const char* kCustomSampleHelp =
    "<name>Custom sample panel</name> lets you use a loaded sample as one period of the waveform. It is not a "
    "sampler: use it for effects or to import a waveform. The sample is stored with limited precision inside the "
    "settings, so the file does not need to be kept, and it is stored only when the depth is not 0%.";
constexpr const char* kDepthHelp =
    "<name>Depth</name> controls the amount of the custom sample. At 0% a loaded sample is not used, at 100% the "
    "sample overrides the basic shape, the custom shape and the step sequencer. The transformations still apply to it.";
constexpr const char* kLoadHelp =
    "<name>Load sample</name> button displays a file selection window, which lets you select the custom sample file.";
constexpr const char* kClearHelp = "<name>Clear sample</name> button removes the custom sample if it has been loaded.";
constexpr const char* kShapeHelp =
    "<name>Shape panel</name> contains parameters that transform the signal shape. Most of them cost a lot of CPU, "
    "so the shape should not be automated or modulated while they are used.";
constexpr const char* kPhaseHelp = "<name>Phase</name> shifts the shape in time.";
constexpr const char* kSkewHelp = "<name>Skew</name> moves the middle of each half of the shape.";
constexpr const char* kFullSkewHelp = "<name>Full skew</name> moves the middle of the whole shape.";
constexpr const char* kHalveHelp = "<name>Halve</name> compresses the shape into a part of the period.";
constexpr const char* kHarmonicsHelp =
    "<name>Harmonics panel</name> lets you add separate harmonics of the original signal. The first one named "
    "<reference>F</reference> is the fundamental, the original signal. You can use the main "
    "<reference>Phase</reference> parameter to shift that.";
constexpr const char* kPostHelp =
    "<name>Post-processing panel</name> lets you post-process the shape after all the previous generator items.";
constexpr const char* kOffsetHelp = "<name>Offset</name> adds a constant to the output shape.";
constexpr const char* kScaleHelp = "<name>Scale</name> multiplies the output shape.";
constexpr const char* kTransformationsHelp =
    "<name>Transformations panel</name> contains two envelopes that transform the resulting shape.";
constexpr const char* kTransformHelp =
    "<name>Shape</name> graph modifies the shape \"in time\": its Y axis is the position in the source signal for each "
    "position in the target signal. Just try it!";
constexpr const char* kAmplitudeHelp =
    "<name>Amplitude</name> graph modifies the level: its X axis is the input value and its Y axis the resulting "
    "value. Just try it!";

// A panel docked to the top of its column below the panels made before it: a side layout of its
// own (the panels of one side layout would stand in one row).
YPanel* MakePanel(YControl& column, const char* name, const char* caption, const char* help) {
    YPanel* panel = MakeCaptionedPanel(column, name, caption, help);
    AppendLayout<YSideLayout>(column, YSideLayout::kTop).AddControl(*panel);
    return panel;
}

// The field must stay at its address as long as the box lives, because the cell is linked to it.
// The box only changes the field; a caller that needs the generator recomputed has to connect
// OnChange itself.
YCheckBox* MakeCheckBox(YControl& panel, YLayout& grid, const char* name, const char* caption, bool* field,
                        const char* help) {
    // A bool is one byte holding 0 or 1: the box's byte cell shows and writes it in place.
    auto* box = new YCheckBox(&panel, YString(name), YCaptionRef(YString(caption), 24),
                              YCell::Linked(reinterpret_cast<uint8_t*>(field)));
    box->SetHelp(YString(help));
    grid.AddControl(*box);
    return box;
}

}  // namespace

// Builds the whole control tree up front, then sets the states that depend on the generator. The
// Build methods also fill the member pointers that ApplyEnableLinks, AfterCustomSampleChange and
// LoadPreset use later.
OscillatorAdvancedSettings::OscillatorAdvancedSettings(audio::SignalGenerator& generatorRef, SignalGeneratorEditor& editor)
    : YPlainControl(GuiContext().rootContainer, YString("SignalGenerator_AdvancedSettings")), generator(&generatorRef) {
    // The root container cannot serve as the owning window, so an editor that is itself the root
    // gives a window without an owner.
    CreateWindow(editor.IsRootContainer() ? nullptr : &editor, YString("Advanced settings"), 0, 0, 1, 1);
    SetCaptionType(2);
    SetHelp(YString(kWindowHelp));
    minClientSizeX = 300;
    saveSubControlState = false;
    AddCloseButton();

    presetManager.Setup(this, YString("YOscillator_AdvancedSettings"), this, YString());
    presetManager.CreateRandomButton(this, true, true);
    presetManager.CreatePresetBar(this, 1, false, true, true);
    presetManager.CreateClipboardButtons(this);

    // Two columns side by side at the top; the transformations take the space below them.
    auto* left = new YContainer(this, YString("Left"));
    auto* right = new YContainer(this, YString("Right"));
    // Both containers go into one side layout, which is what puts them next to each other;
    // MakePanel uses a new layout per panel to get the opposite effect.
    YLayout& columns = AppendLayout<YSideLayout>(*this, YSideLayout::kTop);
    columns.AddControl(*left);
    columns.AddControl(*right);
    // The call order is the visible order: each panel docks below the ones already in its column.
    BuildSettings(*left);
    BuildCustomSample(*left);
    BuildShape(*left);
    BuildHarmonics(*right);
    BuildPostProcessing(*right);
    // Has to follow BuildPostProcessing: it ends with ApplyEnableLinks, which skips a panel that
    // does not exist yet and would leave the post-processing controls in their default state.
    BuildTransformations();

    // Lets the generator bring the window up to date when its values change from elsewhere, since
    // the controls are bound to fields that others can write too.
    generator->GroupEvents[kAdvancedRefreshEvent].Connect(static_cast<YControl*>(this), &YControl::CallActualise);
    // A generator may already hold a custom sample when the window opens, so the initial state
    // comes from the generator and not from a default.
    SetEnabledAll(customSampleControls, generator->Modulators.CustomSampleAvailable);
}

// The children are deleted in the destructor's body, while this class's own members, presetManager
// among them, still exist; the base destructor runs only after those are gone. The loop takes the
// last child each time and relies on a deleted child leaving Children(), otherwise it would not
// end.
OscillatorAdvancedSettings::~OscillatorAdvancedSettings() {
    // The children point at the generator's envelopes and values: they go first.
    // The style's caption bar goes first: its command buttons are children deleted below, and
    // releasing the bar after them would free them a second time.
    StyleInstance().ReleaseControlData(*this);
    while (!Children().empty()) delete Children().back();
}

void OscillatorAdvancedSettings::BuildSettings(YControl& column) {
    YPanel* panel = MakePanel(column, "Settings", "Settings", kSettingsHelp);
    panel->collapsible = true;
    YLayout& grid = AppendLayout<YGridLayout>(*panel, 2);
    // The boxes write the generator's fields directly, so this connection is what makes a change
    // take effect. Show position does without it: it sets a global display flag that is no part of
    // the shape and is shared by all generators.
    const auto recompute = [this](YCheckBox* box) {
        box->OnChange.Connect(this, &OscillatorAdvancedSettings::OnSignalGeneratorChange);
        return box;
    };
    recompute(MakeCheckBox(*panel, grid, "Normalize", "Normalize", &generator->Normalize, kNormalizeHelp));
    YCheckBox* invert = recompute(MakeCheckBox(*panel, grid, "Invert", "Invert", &generator->Invert, kInvertHelp));
    // Invert also raises its own group event, so others that follow this parameter hear of a
    // change made here.
    invert->OnChange.ConnectOnce(&generator->GroupEvents[kInvertEvent], &YEvent24::Raise);
    recompute(MakeCheckBox(*panel, grid, "Crossfading", "Enable crossfading", &generator->InterpolateShapeChanges,
                           kCrossfadingHelp));
    // Shown only for a generator that has a position to show.
    if (generator->HighlightPosition >= 0)
        MakeCheckBox(*panel, grid, "Position", "Show position", &audio::g_showHighlightPosition, kPositionHelp);
    recompute(MakeCheckBox(*panel, grid, "Interpolate10", "Interpolate between 1 and 0", &generator->Interpolate10,
                           kInterpolateHelp));
}

void OscillatorAdvancedSettings::BuildCustomSample(YControl& column) {
    YPanel* panel = MakePanel(column, "CustomSample", "Custom sample", kCustomSampleHelp);
    // The buttons get a bottom-docked layout of their own, separate from the grid appended after
    // it.
    YLayout& buttons = AppendLayout<YSideLayout>(*panel, YSideLayout::kBottom);
    AppendLayout<YGridLayout>(*panel, 2);
    // The knob edits PendingShape and reports through the window's OnChange and the depth event;
    // it is not connected to OnSignalGeneratorChange. The bounds 0 and 1 are 0% and 100%.
    YControl* depth = AddBoundKnob(*panel, {"Depth", "Depth", kDepthHelp},
                                   MakeBoundValue<YValuePercents>(generator->PendingShape.CustomSampleDepth, 0, 1, 0, 0),
                                   OnChange, &generator->GroupEvents[kCustomSampleDepthEvent]);
    auto* load = new YButton(panel, YString("Load"), YCaptionRef(YString("Load sample"), 24));
    load->SetHelp(YString(kLoadHelp));
    load->clickEvent.Connect(this, &OscillatorAdvancedSettings::OnLoadCustomSample);
    buttons.AddControl(*load);
    auto* clear = new YButton(panel, YString("Clear"), YCaptionRef(YString("Clear sample"), 24));
    clear->SetHelp(YString(kClearHelp));
    clear->clickEvent.Connect(this, &OscillatorAdvancedSettings::OnClearCustomSample);
    buttons.AddControl(*clear);
    // Load stays out of this list: it must remain usable while no sample is present, which is just
    // when these two are disabled.
    customSampleControls = {depth, clear};
}

// All four knobs are bound to PendingShape with a range of -1 to 1, so zero is the centre. Each
// one raises the window's OnChange and its own group event, which lets a listener tell which
// parameter moved; none calls the recompute handler directly.
void OscillatorAdvancedSettings::BuildShape(YControl& column) {
    YPanel* panel = MakePanel(column, "Shape", "Shape", kShapeHelp);
    AppendLayout<YGridLayout>(*panel, 4);
    audio::ShapeParameters& shape = generator->PendingShape;
    AddBoundKnob(*panel, {"Phase", "Phase", kPhaseHelp}, MakeBoundValue<YValuePhase>(shape.Phase, -1, 1, 0, 0.5), OnChange,
                 &generator->GroupEvents[kPhaseEvent]);
    AddBoundKnob(*panel, {"Skew", "Skew", kSkewHelp}, MakeBoundValue<YValuePercents>(shape.Skew, -1, 1, 0, 0.5), OnChange,
                 &generator->GroupEvents[kSkewEvent]);
    AddBoundKnob(*panel, {"FullSkew", "Full skew", kFullSkewHelp},
                 MakeBoundValue<YValuePercents>(shape.FullSkew, -1, 1, 0, 0.5), OnChange,
                 &generator->GroupEvents[kFullSkewEvent]);
    AddBoundKnob(*panel, {"Halve", "Halve", kHalveHelp}, MakeBoundValue<YValuePercents>(shape.Halve, -1, 1, 0, 0.5),
                 OnChange, &generator->GroupEvents[kHalveEvent]);
}

void OscillatorAdvancedSettings::BuildHarmonics(YControl& column) {
    YPanel* panel = MakePanel(column, "Harmonics", "Harmonics", kHarmonicsHelp);
    // Three columns make one row per harmonic: label, level, phase.
    auto& grid = AppendLayout<YGridLayout>(*panel, 3);
    // Creates a value button in the next free grid cell and chains it to the window's OnChange.
    // What else should happen on a change is connected by the caller, since the fundamental and
    // the numbered harmonics differ there.
    const auto button = [&](const YString& name, YValue* value) {
        auto* control = new YValueButton(panel, name, value, true);
        control->OnChange.ConnectOnce(&OnChange, &YEvent24::Raise);
        grid.AddControl(*control);
        return control;
    };
    grid.AddControl(*new YLabel(panel, YString(), YCaptionRef(YString("F"), 24)));
    // The fundamental lives in Modulators and has no harmonic index, so it recomputes through
    // OnSignalGeneratorChange and carries no user value.
    YValueButton* fundamental = button(YString("F"),
                                       MakeBoundValue<YValuePercents>(generator->Modulators.Fundamental, -1, 1, 1, 0.5));
    fundamental->OnChange.Connect(this, &OscillatorAdvancedSettings::OnSignalGeneratorChange);
    // The fundamental has no phase button. Skipping that cell keeps the label "1" from landing in
    // the phase column and shifting all later rows.
    grid.Advance();
    audio::ShapeParameters& shape = generator->PendingShape;
    // Names and labels count from 1 while the arrays count from 0, hence n - 1 below. The bound of
    // 7 must not exceed the length of Harmonic and HarmonicPhase.
    for (int32_t n = 1; n <= 7; ++n) {
        const YString number = YString::FromInt(n);
        grid.AddControl(*new YLabel(panel, YString(), YCaptionRef(number, 24)));
        YString phaseName = number;
        phaseName.Append(YString("phase"));
        YValueButton* level = button(number, MakeBoundValue<YValuePercents>(shape.Harmonic[n - 1], -1, 1, 0, 0.5));
        YValueButton* phase = button(phaseName, MakeBoundValue<YValuePhase>(shape.HarmonicPhase[n - 1], 0, 1, 0, 0));
        // One number encodes both index and kind: even for a level, odd for a phase. Harmonic 3
        // gets 4 and 5, and OnHarmonicValueChange turns 5 back into index 2, phase. Both places
        // must change together.
        level->Attachments().InsertValue(SignalGeneratorEditor::kUserValueTag, 2 * (n - 1));
        phase->Attachments().InsertValue(SignalGeneratorEditor::kUserValueTag, 2 * (n - 1) + 1);
        for (YValueButton* control : {level, phase})
            control->OnChange.Connect(this, &OscillatorAdvancedSettings::OnHarmonicValueChange);
    }
}

void OscillatorAdvancedSettings::BuildPostProcessing(YControl& column) {
    YPanel* panel = MakePanel(column, "PostProcessing", "Post-processing", kPostHelp);
    // Kept so that ApplyEnableLinks can reach the panel's children when the switch or a preset
    // changes.
    postProcessingPanel = panel;
    AppendLayout<YGridLayout>(*panel, 4);
    audio::ShapeParameters& shape = generator->PendingShape;
    // The command is remembered because LoadPreset changes PostEnable without a click and then has
    // to make the switch show it.
    postEnableCommand = &AddBoundSwitch(*panel, "Enable",
                                        YCaptionRef::FromTextAndStdIcon(YString("Enable"), kEnableIcon, 0),
                                        shape.PostEnable);
    // Enable takes the longer route through OnPostEnable because other controls depend on it. Wrap
    // governs no other control and goes straight to OnSwitchCommand.
    postEnableCommand->OnExecute.Connect(this, &OscillatorAdvancedSettings::OnPostEnable);
    YCommand& wrap = AddBoundSwitch(*panel, "Wrap", YCaptionRef(YString("Wrap"), 24), shape.PostWrap);
    wrap.OnExecute.Connect(this, &OscillatorAdvancedSettings::OnSwitchCommand);
    AddBoundKnob(*panel, {"Offset", "Offset", kOffsetHelp}, MakeBoundValue<YValuePercents>(shape.PostAdd, -1, 1, 0, 0.5),
                 OnChange, &generator->GroupEvents[kPostOffsetEvent]);
    // The factor runs from 0 to 10, shown as 0% to 1000%.
    AddBoundKnob(*panel, {"Scale", "Scale", kScaleHelp}, MakeBoundValue<YValuePercents>(shape.PostScale, 0, 10, 1, 0),
                 OnChange, &generator->GroupEvents[kPostScaleEvent]);
}

void OscillatorAdvancedSettings::BuildTransformations() {
    // This panel is the window's client control and not docked in a column, so it is made without
    // MakePanel, which would add a top side layout.
    YPanel* panel = MakeCaptionedPanel(*this, "Transformations", "Transformations", kTransformationsHelp);
    transformationsPanel = panel;
    panel->collapsible = true;
    SetClientControl(panel);
    YLayout& stack = AppendLayout<YStackLayout>(*panel, YStackLayout::kHorizontal);
    audio::ShapeModulators& modulators = generator->Modulators;
    // Builds one envelope graph with its switch. The envelope and the enable flag are the
    // generator's own objects, edited in place, and the command comes back through a reference to
    // the member pointer.
    const auto graph = [&](const char* name, const char* caption, audio::YEnvelope& envelope, bool& enable,
                           const char* help, YCommand*& command) {
        auto* control = new EnvelopeEditorGraph(panel, YString(name), &envelope, YString(caption), 220, 0);
        control->SetHelp(YString(help));
        // Two connections with separate jobs: this one tells the window's listeners, the next one
        // recomputes the generator.
        control->OnChange.ConnectOnce(&OnChange, &YEvent24::Raise);
        control->OnChange.Connect(this, &OscillatorAdvancedSettings::OnGraphChange);
        // The switch belongs to the outer graph control, while ApplyEnableLinks disables only the
        // inner graphEditor. That way a disabled envelope can still be switched on again.
        command = &AddBoundSwitch(*control, "Enable", YCaptionRef::FromTextAndStdIcon(YString("Enable"), kEnableIcon, 0),
                                  enable);
        command->OnExecute.Connect(this, &OscillatorAdvancedSettings::OnTransformEnable);
        stack.AddControl(*control);
        return control;
    };
    transformGraph = graph("Transform", "Shape", modulators.Transform, modulators.TransformEnable, kTransformHelp,
                           transformEnableCommand);
    amplitudeGraph = graph("AmplitudeTransform", "Amplitude", modulators.AmplitudeTransform,
                           modulators.AmplitudeTransformEnable, kAmplitudeHelp, amplitudeEnableCommand);
    // Both graph pointers must be set by now, as a null graph is passed over silently.
    ApplyEnableLinks();
    // The panel starts collapsed only when neither envelope is in use, so an active transformation
    // is not hidden from the user.
    if (!modulators.TransformEnable && !modulators.AmplitudeTransformEnable) panel->SetCollapsed(true);
}

// Derives every state from the generator's flags and keeps none of its own, so it can be called at
// any time and repeatedly. The null tests allow calls while the window is only partly built.
void OscillatorAdvancedSettings::ApplyEnableLinks() {
    const audio::ShapeModulators& modulators = generator->Modulators;
    if (postProcessingPanel != nullptr) {
        // The content follows the switch; the caption band, which holds the switch, stays usable.
        for (YControl* child : postProcessingPanel->Children())
            if (!child->captionPart) child->SetEnabled(generator->PendingShape.PostEnable);
    }
    if (transformGraph != nullptr && transformGraph->graphEditor != nullptr)
        transformGraph->graphEditor->SetEnabled(modulators.TransformEnable);
    if (amplitudeGraph != nullptr && amplitudeGraph->graphEditor != nullptr)
        amplitudeGraph->graphEditor->SetEnabled(modulators.AmplitudeTransformEnable);
}

// The order matters: the controls edit PendingShape, so a recompute before ApplyPendingSettings
// would not yet include the edit. The argument is unused, which lets other handlers call this with
// any record.
void OscillatorAdvancedSettings::OnSignalGeneratorChange(YEventArgs24&) {
    generator->ApplyPendingSettings();
    generator->Recompute();
}

// The switch's bound flag is synchronised first, so the recompute works with the new state, and
// listeners are told last, when the generator is up to date. A new record is made because the
// command's arguments are of another type.
void OscillatorAdvancedSettings::OnSwitchCommand(YEventArgs32B& args) {
    SyncBoundSwitch(args);
    YEventArgs24 record;
    record.sender = this;
    OnSignalGeneratorChange(record);
    ExecuteOnChange();
}

// The flag has to be synchronised before ApplyEnableLinks reads it. OnSwitchCommand synchronises
// again, so SyncBoundSwitch must give the same result when run twice for one event.
void OscillatorAdvancedSettings::OnPostEnable(YEventArgs32B& args) {
    SyncBoundSwitch(args);
    ApplyEnableLinks();
    OnSwitchCommand(args);
}

// Shares the post-processing path because ApplyEnableLinks refreshes the dependants of all three
// Enable switches at once.
void OscillatorAdvancedSettings::OnTransformEnable(YEventArgs32B& args) { OnPostEnable(args); }

// The graph has already edited the generator's envelope in place, so only the recompute is left to
// do.
void OscillatorAdvancedSettings::OnGraphChange(YEventArgs24& args) { OnSignalGeneratorChange(args); }

// Translates a button's user value into a generator event and does not recompute here. A value of
// 5 raises the phase event with index 5 / 2 = 2, and 4 raises the level event with the same index.
void OscillatorAdvancedSettings::OnHarmonicValueChange(YEventArgs24& args) {
    auto* sender = static_cast<YControl*>(args.sender);
    if (sender == nullptr) return;
    const int64_t v = sender->Attachments().FindValue(SignalGeneratorEditor::kUserValueTag);
    YEventArgs32 record;
    record.sender = this;
    record.value2 = v / 2;
    (v % 2 != 0 ? generator->HarmonicPhaseEvent : generator->HarmonicLevelEvent).ExecuteImmediately(record);
}

// A cancelled dialog returns before the generator is touched. The outer catch covers errors from
// loading the file and also those that UseCustomSample lets through from AfterCustomSampleChange.
void OscillatorAdvancedSettings::OnLoadCustomSample(YEventArgs32B&) {
    try {
        audio::AudioSample sample;
        if (!LoadAudioFileDialog(this, sample, YString("Load a custom sample"), YString("AudioFileAnalysis"))) return;
        UseCustomSample(sample);
    } catch (const YException& e) {
        ShowErrorMessage(this, e.Message());
    }
}

// Only the handover to the generator is guarded. When it is refused, the early return skips the
// recompute and the change event; an exception from AfterCustomSampleChange goes on to the caller.
void OscillatorAdvancedSettings::UseCustomSample(audio::AudioSample& sample) {
    try {
        generator->SetCustomSample(sample);
    } catch (const YException& e) {
        ShowErrorMessage(this, e.Message());
        return;
    }
    AfterCustomSampleChange();
}

// Clearing and the follow-up share one try block, so a failure in either ends in the same message
// box, and a failed clear skips the follow-up.
void OscillatorAdvancedSettings::OnClearCustomSample(YEventArgs32B&) {
    try {
        generator->ClearCustomSample();
        AfterCustomSampleChange();
    } catch (const YException& e) {
        ShowErrorMessage(this, e.Message());
    }
}

// Common tail of loading, clearing and reading a preset. CustomSampleAvailable is read after the
// settings have been applied, so the Depth knob and the Clear button follow the generator's
// resulting state.
void OscillatorAdvancedSettings::AfterCustomSampleChange() {
    generator->ApplyPendingSettings();
    generator->Recompute();
    SetEnabledAll(customSampleControls, generator->Modulators.CustomSampleAvailable);
    UpdateLayout();
    // The change event is posted here and not executed on the spot as in OnSwitchCommand.
    PostOnChange();
}

bool OscillatorAdvancedSettings::SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet,
                                            const YString& name) {
    // Asking comes first, so a cancelled save returns before any shape settings are written.
    if (!ConfirmPresetSave(element, presetCount, window, quiet, name)) return false;
    // Saving and loading run through the same ExchangeShapeSettings call; the flag given to the
    // exchange sets the direction, so both cover the same fields.
    YXmlExchange exchange(*element, YXmlExchange::kSave);
    generator->ExchangeShapeSettings(exchange);
    return true;
}

// Replaces the generator's shape settings and then brings the window into line. A null element is
// refused before anything changes.
bool OscillatorAdvancedSettings::LoadPreset(YXmlNode* element, YControl*) {
    if (element == nullptr) return false;
    YXmlExchange exchange(*element, 0);
    generator->ExchangeShapeSettings(exchange);
    // The exchange writes the fields without passing through the controls, so the bound values are
    // brought into range before AfterCustomSampleChange applies them.
    ClampBoundValues(*this);
    // No switch was clicked, so the enabled states have to be rebuilt from the loaded flags.
    ApplyEnableLinks();
    for (YCommand* command : {postEnableCommand, transformEnableCommand, amplitudeEnableCommand})
        if (command != nullptr) ReadBoundSwitch(*command);
    // A preset can bring or remove a custom sample, so the full sample follow-up runs and not just
    // a recompute.
    AfterCustomSampleChange();
    Actualise();
    return true;
}

}  // namespace veltrane::editors
