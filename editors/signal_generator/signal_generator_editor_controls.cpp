// The face of the signal-generator editor: its control tree, the bindings of the controls to the
// generator and the handlers of the buttons.
#include <algorithm>

#include "audio/generator/signal_generator.h"
#include "core/events/caption_ref.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/step_sequencer_editor.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "editors/signal_generator/wavetable_view.h"
#include "gui/control/documentation_generator.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/labelled_control.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/values/value_button.h"
#include "gui/widgets/values/zoomer.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/input_event.h"
#include "xml/module/library_subsystems.h"

namespace veltrane::editors {
namespace {

constexpr const char* kModeShapeHelp =
    "<name>Normal</name> button switches the generator into the normal mode, which lets you edit the shape of the "
    "oscillator. This is especially advantageous for low-frequency oscillators, where the shape matters even though "
    "it doesn't have any physical meaning.";
constexpr const char* kConvertHelp =
    "<name><img icon=downthick> Convert</name> button converts the current shape into harmonic-based "
    "representation. Please note that since the number of harmonics is limited, the result will not perfectly "
    "resemble the original shape.";
constexpr const char* kModeHarmonicsHelp =
    "<name>Harmonics</name> button switches the generator into the harmonics mode, which lets you edit the levels "
    "and phases of individual harmonics. This is especially advantageous for high-frequency oscillators, hence sound "
    "generators.";
// The names stand in the order of the shape numbers, counted from 0, so this list must keep step
// with the numbers used elsewhere: triangle is 1, sine 5, rectangle 11, saw 13 and mess 15. The
// quick-shape buttons in BuildControls rely on the same numbering.
constexpr const char* kControlsShapeHelp =
    "<name>Shape</name> controls the main shape used by the signal generator. There are several predefined shapes: "
    "exponential, triangle, sine power 8, sine power 4, sine square, sine, harmonics, more harmonics, disharmonics, "
    "sine square root, sine 4 root, rectangle, rect-saw, saw, noise and mess. You can choose any of them or "
    "interpolate between any 2 adjacent shapes using this control.";
constexpr const char* kCustomHelp =
    "<name>Custom</name> controls the amount of the custom shape that is blended into the main shape.";
constexpr const char* kCustomEditHelp = "<name><img icon=graph> Edit</name> button shows the custom shape editor.";
constexpr const char* kStepHelp =
    "<name>Step</name> controls the amount of the step sequencer shape that is blended into the main shape (which "
    "has already been blended with the custom shape).";
constexpr const char* kStepEditHelp = "<name><img icon=analyse> Edit</name> button shows the step sequencer editor.";
constexpr const char* kSmoothHelp =
    "<name>Smooth</name> controls the amount of smoothing. Many shapes, especially those produced by the step "
    "sequencer, have rough jagged edges, which may be advantageous, but when used to modulate certain parameters, "
    "the output may be clicking or causing other artifacts. Smoothness helps it by smoothing the whole signal shape "
    "out and removing these rough edges.";
constexpr const char* kAdvancedHelp =
    "<name>Advanced</name> button displays an additional window with more advanced settings for post-processing the "
    "signal shape, such as harmonics or custom transformations.";
constexpr const char* kControlsGeneratorHelp =
    "<name>Generator</name> button shows a powerful harmonics generator, which can create unlimited number of "
    "various timbres and even analyze a sample and extract harmonics from it.";
// The Ctrl behaviour described here is the step of 0.1 instead of 1.0 that OnRandomButton passes
// to the generator.
constexpr const char* kRandomHelp =
    "<name><img icon=randomize> Randomize</name> button selects random parameters for the harmonics generator, so "
    "you can use it to get a random sound character instantly. Hold <control>Ctrl</control> to slightly modify "
    "existing generator settings instead of completely changing them.";
constexpr const char* kMagnitudesHelp =
    "<name>Magnitudes graph</name> contains the levels of the individual harmonics. The highlighted bars are "
    "octaves, thus the 1st, 2nd, 4th, 8th harmonic etc.";
constexpr const char* kPhasesHelp =
    "<name>Phases graph</name> contains the phases of the individual harmonics. The highlighted bars are octaves, "
    "thus the 1st, 2nd, 4th, 8th harmonic etc.";

/// A panel without background that behaves as a container: a child's change posts its own.
class EditorContainer final : public YPanel {
public:
    EditorContainer(YControl* parent, const YString& name) : YPanel(parent, name, false) {}
    // The child that changed is not passed on; listeners of the container learn only that
    // something inside it has changed.
    void NotifyChange(YControl*) override { PostOnChange(); }
};

// Reads back the number that BuildControls attached to a button, which lets one handler serve
// several buttons. The sender must really point to a YControl, as the cast is unchecked. A null
// sender gives 0, which is also a valid mode (Normal) and a valid shape number.
int64_t UserValueOf(void* sender) {
    auto* control = static_cast<YControl*>(sender);
    return control == nullptr ? 0 : control->Attachments().FindValue(SignalGeneratorEditor::kUserValueTag);
}

// The button is created as a child of the parent, so the returned pointer is for wiring only and
// must not be deleted by the caller. A null help leaves the button without a help text of its own.
YButton* MakeButton(YControl& parent, const char* name, const YCaptionRef& caption, const char* help) {
    auto* button = new YButton(&parent, YString(name), caption);
    if (help != nullptr) button->SetHelp(YString(help));
    return button;
}

}  // namespace

// Builds a knob that edits a field of the generator's pending settings in place. The value object
// is bound to the target's address, so turning the knob has already written the new number when
// OnChange runs, and the handler only has to hand it on. Both the value and the generator must
// therefore outlive the knob.
YKnob* SignalGeneratorEditor::MakeKnob(YControl& parent, const char* name, const char* label, YValue& value,
                                       double& target, int32_t eventIndex, const char* help) {
    // The cast is unchecked: a value passed to MakeKnob has to derive from YValueNumber<double>.
    static_cast<YValueNumber<double>&>(value).Bind(&target);
    auto* knob = new YKnob(&parent, YString(name), &value, false);
    knob->SetLabel(YCaptionRef(YString(label), 24));
    knob->OnChange.Connect(this, &SignalGeneratorEditor::OnValueChange);
    // Connected after OnValueChange on purpose: listeners of the generator's parameter event
    // should run when the edit has already been handed to the generator, not while it is only
    // pending.
    knob->OnChange.ConnectOnce(&generator->GroupEvents[eventIndex], &YEvent24::Raise);
    knob->SetHelp(YString(help));
    return knob;
}

// The doc setting is read once for each button while the controls are built. With the value 2 the
// handler stays unconnected, and changing the setting later does not affect an editor that already
// exists.
void SignalGeneratorEditor::ConnectDocumentation(YControl& button, void (SignalGeneratorEditor::*member)(YEventArgs24&)) {
    if (GlobalGuiSettings().doc.load() != 2) button.DocumentationEvent.Connect(this, member);
}

// Call once, after the generator and presetManager_ are set, because both are dereferenced here.
// Many controls keep addresses of fields inside the generator, so that object must stay in place
// while the controls live. The steps run from the preset controls through the mode column and the
// two panels to the generator's events, which need the finished controls.
void SignalGeneratorEditor::BuildControls() {
    tabStop = false;
    showSubControlHelp = true;
    // The quick-shape pictures.
    LoadQuickShapeMask(sineIcon, 0);
    LoadQuickShapeMask(triangleIcon, 1);
    // The index selects a picture and is not a shape number: the rectangle is picture 2 but shape
    // 11, and the saw is picture 3 but shape 13.
    LoadQuickShapeMask(rectangleIcon, 2);
    LoadQuickShapeMask(sawIcon, 3);

    YPresetManager& presets = *presetManager_;
    presets.CreateRandomButton(this, true, true);
    presets.CreatePresetBar(this, 1, false, true, true);
    presets.CreateClipboardButtons(this);
    presets.PresetLoaded.Connect(this, &SignalGeneratorEditor::OnPresetLoaded);

    // The mode column.
    YLayout& modeColumn = AppendLayout<YSideLayout>(*this, YSideLayout::kLeft);
    // Makes one button of the mode column. The mode number travels with the button as an attached
    // value and OnModeButton reads it from the sender, so a button needs no handler of its own.
    // Controls join the column in the order of the calls, which is why the Convert button is made
    // between the two mode buttons.
    const auto modeButton = [&](const char* name, const char* text, const char* help, int32_t mode) {
        // The text goes into the caption the button paints, not the control base's own one.
        YButton* button = MakeButton(*this, name, YCaptionRef(YString(text), 25), help);
        button->SetFont(1);
        button->buttonFlags |= YButton::kSwitchable;
        button->Attachments().InsertValue(kUserValueTag, mode);
        button->OnChange.Connect(this, &SignalGeneratorEditor::OnModeButton);
        modeColumn.AddControl(*button);
        return button;
    };
    shapeModeButton = modeButton("ModeShape", "Normal", kModeShapeHelp, 0);
    convertButton = MakeButton(*this, "ConvertToHarmonics", YCaptionRef::FromStdIcon(3, 0), kConvertHelp);
    convertButton->layoutRatioY = 0;
    convertButton->clickEvent.Connect(this, &SignalGeneratorEditor::OnConvertToHarmonics);
    modeColumn.AddControl(*convertButton);
    harmonicsModeButton = modeButton("ModeHarmonics", "Harmonics", kModeHarmonicsHelp, 1);

    // The mode area keeps one size in both modes.
    YLayout& modeArea = AppendLayout<YOverlayLayout>(*this, true);

    // ---- Normal panel ----
    auto* normal = new EditorContainer(this, YString("ModeNormal"));
    shapePanel = normal;
    normal->SetHelp(LibrarySubsystems::Instance().GetText(YString("F_SignalGenerator_Normal")));
    modeArea.AddControl(*normal);
    auto* trackers = new EditorContainer(normal, YString("Trackers"));
    AppendLayout<YSideLayout>(*normal, YSideLayout::kTop).AddControl(*trackers);
    YLayout& trackerRow = AppendLayout<YSideLayout>(*trackers, YSideLayout::kTop);

    auto* shapeBox = new EditorContainer(trackers, YString("Shape"));
    trackerRow.AddControl(*shapeBox);
    YLayout& quickRow = AppendLayout<YSideLayout>(*shapeBox, YSideLayout::kBottom);
    shapeKnob = MakeKnob(*shapeBox, "Shape", "Shape", shapeValue, generator->PendingShape.Shape, kShapeEvent,
                         kControlsShapeHelp);
    shapeKnob->layoutPlacement = kTop;
    shapeBox->SetClientControl(shapeKnob);
    // Only the text entry bit is cleared and the other flags stay. The cast is there because the
    // complement is computed as an int. This is the one knob here whose double click is given to
    // the shape menu.
    shapeKnob->valueFlags &= static_cast<uint8_t>(~YValueControl::kTextEntry);
    shapeKnob->LeftDoubleClickEvent.Connect(this, &SignalGeneratorEditor::ShowShapeMenu);
    // The icon points to a mask member of the editor, not to a local copy, so it stays valid after
    // this function returns. The shape is the number stored as PendingShape.Shape when the button
    // is clicked.
    struct QuickShape {
        const char* name;
        const YAlphaMask* icon;
        int32_t shape;
    };
    // A click on "rect", for example, attaches to its button the number 11, which
    // OnQuickShapeButton turns into a shape value of 11.0, exactly on a predefined shape and not
    // between two neighbours.
    const QuickShape quick[] = {{"sin", &sineIcon, 5},
                                {"tri", &triangleIcon, 1},
                                {"rect", &rectangleIcon, 11},
                                {"saw", &sawIcon, 13}};
    for (const QuickShape& q : quick) {
        YButton* button = MakeButton(*shapeBox, q.name, YCaptionRef::FromMask(q.icon, 0), nullptr);
        button->Attachments().InsertValue(kUserValueTag, q.shape);
        button->clickEvent.Connect(this, &SignalGeneratorEditor::OnQuickShapeButton);
        quickRow.AddControl(*button);
    }

    auto* row = new EditorContainer(trackers, YString());
    row->layoutRatioX = 0;
    trackerRow.AddControl(*row);
    YLayout& rowLayout = AppendLayout<YSideLayout>(*row, YSideLayout::kTop);

    auto* custom = new EditorContainer(row, YString("Custom"));
    rowLayout.AddControl(*custom);
    customKnob = MakeKnob(*custom, "CustomShapeDepth", "Custom", customDepthValue, generator->PendingShape.EnvelopeDepth,
                          kEnvelopeDepthEvent, kCustomHelp);
    custom->SetClientControl(customKnob);
    YButton* customEdit = MakeButton(*custom, "edit", YCaptionRef::FromTextAndStdIcon(YString("Edit"), 126, 1),
                                     kCustomEditHelp);
    customEdit->clickEvent.Connect(this, &SignalGeneratorEditor::OnEditCustomShape);
    ConnectDocumentation(*customEdit, &SignalGeneratorEditor::OnDocumentCustomShape);
    AppendLayout<YSideLayout>(*custom, YSideLayout::kBottom).AddControl(*customEdit);

    auto* step = new EditorContainer(row, YString("Step"));
    rowLayout.AddControl(*step);
    stepKnob = MakeKnob(*step, "StepDepth", "Step", stepDepthValue, generator->PendingShape.StepDepth, kStepDepthEvent,
                        kStepHelp);
    step->SetClientControl(stepKnob);
    YButton* stepEdit = MakeButton(*step, "edit", YCaptionRef::FromTextAndStdIcon(YString("Edit"), 137, 1), kStepEditHelp);
    stepEdit->clickEvent.Connect(this, &SignalGeneratorEditor::OnEditStepSequence);
    ConnectDocumentation(*stepEdit, &SignalGeneratorEditor::OnDocumentStepSequence);
    AppendLayout<YSideLayout>(*step, YSideLayout::kBottom).AddControl(*stepEdit);

    smoothKnob = MakeKnob(*row, "Smooth", "Smooth", smoothnessValue, generator->PendingShape.Smoothness, kSmoothnessEvent,
                          kSmoothHelp);
    smoothKnob->layoutPlacement = kTop;
    rowLayout.AddControl(*smoothKnob);

    auto* advancedBox = new EditorContainer(row, YString("Advanced"));
    rowLayout.AddControl(*advancedBox);
    YLayout& advancedBottom = AppendLayout<YSideLayout>(*advancedBox, YSideLayout::kBottom);
    YButton* advanced = MakeButton(*advancedBox, "Advanced", YCaptionRef(YString("Advanced"), 24), kAdvancedHelp);
    advancedBox->SetClientControl(advanced);
    advanced->clickEvent.Connect(this, &SignalGeneratorEditor::OnAdvancedButton);
    ConnectDocumentation(*advanced, &SignalGeneratorEditor::OnDocumentAdvancedSettings);
    // Adds a fresh pair of preset buttons to the given parent. It runs once for each mode panel,
    // so the pair is within reach in both modes; the buttons share their names but have different
    // parents, and both pairs work on the same preset manager.
    const auto presetButtons = [this](YControl& parent, YLayout& layout) {
        YButton* presetsButton = MakeButton(parent, "Presets", YCaptionRef::FromStdIcon(111, 0), nullptr);
        presetsButton->clickEvent.Connect(this, &SignalGeneratorEditor::OnPresetsButton);
        layout.AddControl(*presetsButton);
        YButton* randomize = MakeButton(parent, "Randomize", YCaptionRef::FromStdIcon(112, 0), nullptr);
        randomize->clickEvent.Connect(this, &SignalGeneratorEditor::OnRandomizeButton);
        layout.AddControl(*randomize);
    };
    presetButtons(*advancedBox, advancedBottom);

    auto* view = new WavetableView(normal, YString("Viewer"), generator);
    viewer = view;
    // Dragging in the display writes the phase straight into the pending settings, just as the
    // knobs write their fields. OnValueChange then hands it on and the phase event follows, so the
    // connection order below matters in the same way as in MakeKnob.
    view->SetDragTarget(&generator->PendingShape.Phase);
    normal->SetClientControl(view);
    view->OnChange.Connect(this, &SignalGeneratorEditor::OnValueChange);
    view->RightClickEvent.Connect(this, &SignalGeneratorEditor::ShowShapeMenu);
    view->OnChange.ConnectOnce(&generator->GroupEvents[kPhaseEvent], &YEvent24::Raise);

    // ---- Harmonics panel ----
    auto* harmonics = new EditorContainer(this, YString("ModeHarmonics"));
    harmonicsPanel = harmonics;
    harmonics->SetHelp(LibrarySubsystems::Instance().GetText(YString("F_SignalGenerator_Harmonics")));
    modeArea.AddControl(*harmonics);
    YLayout& column = AppendLayout<YSideLayout>(*harmonics, YSideLayout::kLeft);
    // A reference, not a copy: the clamp changes the generator's own count, and the value button
    // below edits the same integer.
    int32_t& count = generator->Source.Count;
    // Brings a stored count into the button's range before anything uses it: 0 becomes 1 and 300
    // becomes 256. The lower limit also matters for the axis, whose marks are placed at i / count.
    count = std::clamp(count, 1, 256);
    auto* countValue = new YValueInt32(ValueSource<int32_t>{0, &count, true}, 1, 256);
    countValue->inc = 1;
    countValue->maxinc = 10;
    countValue->defaultValue = 32;
    auto* countButton = new YValueButton(harmonics, YString("Harmonics"), countValue, true);
    harmonicsCountButton = countButton;
    countButton->OnChange.Connect(this, &SignalGeneratorEditor::OnHarmonicsCount);
    // Raised after OnHarmonicsCount, so its listeners find the table recomputed for the new count.
    // One of these listeners is the editor's own refresh, connected at the end of this function.
    countButton->OnChange.ConnectOnce(&generator->GroupEvents[kHarmonicsCountEvent], &YEvent24::Raise);
    YLabel* countLabel = AddWithLabel(*harmonics, YCaptionRef(YString("Harmonics"), 25), *countButton);
    if (countLabel != nullptr) {
        countLabel->layoutRatioX = 100;
        countLabel->layoutPlacement = 0;
    }
    countButton->layoutBorderX = 8;
    // The label and the button are added only while they have no owning layout, so a control that
    // AddWithLabel has already placed does not end up in two layouts. The label can also be null.
    if (countLabel != nullptr && countLabel->owningLayout == nullptr) column.AddControl(*countLabel);
    if (countButton->owningLayout == nullptr) column.AddControl(*countButton);
    // An empty control of at least 8 x 8 that keeps a gap between the harmonics count and the
    // buttons after it.
    auto* spacer = new YPlainControl(harmonics, YString());
    spacer->SetContentType(0);
    spacer->minClientSizeX = spacer->minClientSizeY = 8;
    spacer->layoutRatioX = spacer->layoutRatioY = 0;
    column.AddControl(*spacer);
    YButton* generatorButton = MakeButton(*harmonics, "Generator", YCaptionRef(YString("Generator"), 24),
                                          kControlsGeneratorHelp);
    generatorButton->minClientSizeX = 32;
    generatorButton->clickEvent.Connect(this, &SignalGeneratorEditor::OnGeneratorButton);
    ConnectDocumentation(*generatorButton, &SignalGeneratorEditor::OnDocumentHarmonicsGenerator);
    column.AddControl(*generatorButton);
    YButton* random = MakeButton(*harmonics, "Random", YCaptionRef::FromStdIcon(112, 0), kRandomHelp);
    random->clickEvent.Connect(this, &SignalGeneratorEditor::OnRandomButton);
    column.AddControl(*random);
    auto* harmonicsPresets = new EditorContainer(harmonics, YString());
    harmonicsPresets->layoutRatioY = 0;
    column.AddControl(*harmonicsPresets);
    presetButtons(*harmonicsPresets, AppendLayout<YSideLayout>(*harmonicsPresets, YSideLayout::kTop));

    YLayout& graphs = AppendLayout<YStackLayout>(*harmonics, YStackLayout::kVertical);
    // Builds one graph over a table of the generator's pending harmonics. The view holds plain
    // pointers to the table and to the shared count, so edits land directly in the pending
    // settings and both graphs follow a new count without being bound again. Both views report to
    // OnHarmonicsEdited, which tells them apart by the sender's address.
    const auto makeGraph = [&](const char* name, const char* help, HarmonicsView& view, float* values, const char* label) {
        auto* editor = new YGraphEditor(harmonics, YString(name));
        editor->SetHelp(YString(help));
        editor->SetOption(YGraphEditor::kZoomX, true);
        editor->SetOption(YGraphEditor::kShowZoomerY, false);
        editor->SetContentType(1);
        view.values = values;
        view.count = &generator->Source.Count;
        view.Changed.Connect(this, &SignalGeneratorEditor::OnHarmonicsEdited);
        editor->AddGraph(view, true);
        editor->UpdateGraphArea();
        graphs.AddControl(*editor);
        auto* graphName = new YStaticText(editor, YString("GraphName"), YCaptionRef(YString(label), 24));
        AppendLayout<YSideLayout>(*editor, YSideLayout::kLeft).AddControl(*graphName);
        return editor;
    };
    // Phases are signed, so their view reaches down to -1. This is set before makeGraph hands the
    // view to its editor.
    harmonicsViews.phases.minimum = -1.0;
    harmonicsViews.magnitudesEditor = makeGraph("Magnitudes", kMagnitudesHelp, harmonicsViews.magnitudes,
                                                generator->PendingHarmonics.Magnitudes, "Level");
    harmonicsViews.phasesEditor = makeGraph("Phases", kPhasesHelp, harmonicsViews.phases,
                                            generator->PendingHarmonics.Phases, "Phase");
    YGraphEditor* top = harmonicsViews.magnitudesEditor;
    YGraphEditor* bottom = harmonicsViews.phasesEditor;
    // The two graphs show the same harmonics one above the other, so their zoomers are linked to
    // keep the bars aligned. A zoomer may be absent, hence the checks.
    if (top->zoomerX != nullptr && bottom->zoomerX != nullptr) bottom->zoomerX->LinkTo(*top->zoomerX);
    if (top->zoomerY != nullptr && bottom->zoomerY != nullptr) bottom->zoomerY->LinkTo(*top->zoomerY);
    // Connected in both directions, so that zooming in either graph moves the other one too.
    top->ViewChangeEvent.Connect(bottom, &YGraphEditor::OnZoomerChange);
    bottom->ViewChangeEvent.Connect(top, &YGraphEditor::OnZoomerChange);
    // One horizontal zoomer is enough for the linked pair, and the one of the phases graph
    // remains. The area has to be updated again because makeGraph did so before this option
    // changed.
    top->SetOption(YGraphEditor::kShowZoomerX, false);
    top->UpdateGraphArea();
    // Needs both graph editors and the clamped count, so it comes after them.
    RebuildHarmonicAxis();

    // The generator's own notifications refresh the face.
    generator->ChangedEvent.Connect(static_cast<YControl*>(viewer), &YControl::CallActualise);
    // A reload refreshes the whole editor, while ChangedEvent refreshes only the wave display.
    generator->ReloadEvent.Connect(this, &SignalGeneratorEditor::OnGeneratorChanged);
    for (YEvent24* event : {&generator->GroupEvents[kModeEvent], &generator->GroupEvents[kHarmonicsCountEvent]})
        event->Connect(static_cast<YControl*>(this), &YControl::CallActualise);
    // These three envelopes belong to the generator and can change without any control of this
    // editor being touched, so the editor listens to them itself.
    for (audio::YEnvelope* envelope :
         {&generator->Modulators.Envelope, &generator->Modulators.Transform, &generator->Modulators.AmplitudeTransform})
        envelope->Changed.Connect(static_cast<YControl*>(this), &YControl::CallActualise);
    // Last, because it needs the mode buttons and both panels to exist.
    SyncModeControls();
}

void SignalGeneratorEditor::OnGeneratorChanged(YEventArgs24&) { Actualise(); }

// Has to follow every change of the harmonics count, since the positions depend on it: with a
// count of 32, harmonic 8 sits at 8 / 32 = 0.25, and with 64 it moves to 0.125.
void SignalGeneratorEditor::RebuildHarmonicAxis() { harmonicsViews.RebuildAxis(generator->Source.Count); }

// ---- handlers ----

void SignalGeneratorEditor::OnModeButton(YEventArgs24& args) {
    // Both mode buttons come here and differ only in the attached number, 0 for Normal and 1 for
    // Harmonics. The mode is written directly to the generator, then applied and recomputed
    // whether or not the generator has an AssignTarget, unlike a quick shape.
    generator->Mode = static_cast<int32_t>(UserValueOf(args.sender));
    generator->ApplyPendingSettings();
    generator->Recompute();
    SyncModeControls();
    // After SyncModeControls, so that the layout is computed for the controls of the new mode.
    UpdateLayout();
    ExecuteOnChange();
}

void SignalGeneratorEditor::OnConvertToHarmonics(YEventArgs32B&) {
    generator->ConvertToHarmonics();
    // The conversion changes the generator behind the controls, so the mode controls and the
    // layout have to be brought in line before listeners are told.
    SyncModeControls();
    UpdateLayout();
    ExecuteOnChange();
}

void SignalGeneratorEditor::OnQuickShapeButton(YEventArgs32B& args) {
    // The shape knob is bound to this same field, so it needs no separate update; the Invalidate
    // below lets it show the new position.
    generator->PendingShape.Shape = static_cast<double>(UserValueOf(args.sender));
    // With an AssignTarget the new shape stays pending here, and the events below announce it.
    // Without one it is applied and recomputed at once, before any listener runs.
    if (generator->AssignTarget == nullptr) {
        generator->ApplyPendingSettings();
        generator->Recompute();
    }
    Invalidate();
    // The click arrives in a different record type from the one the generator's events take, so
    // the common fields are copied over. The sender stays the clicked button.
    YEventArgs24 record;
    record.queue = args.queue;
    record.sender = args.sender;
    record.value = args.value;
    generator->GroupEvents[kShapeEvent].ExecuteImmediately(record);
    ExecuteOnChange();
}

// Without reuse an existing window is always destroyed: if it was visible, the click just closes
// it; if it was hidden, a new one is built and shown, so it starts from the generator's present
// settings. With reuse the first click builds the window and later clicks only hide or show that
// same object.
void SignalGeneratorEditor::ToggleToolWindow(std::unique_ptr<YControl>& window, GeneratorWindowKind kind, bool reuse) {
    if (window && reuse) {
        if (IsShown(window.get())) window->Hide();
        else window->ShowWindow();
        return;
    }
    if (window) {
        // Must be read before Hide, which would make the answer false every time, and then a click
        // on the button of an open window would reopen it instead of closing it.
        const bool shown = IsShown(window.get());
        window->Hide();
        DropWindow(window);
        if (shown) return;
    }
    // This throws when no factory is installed. The new window is held locally until it is
    // connected, so a failure leaves the member null and the next click starts afresh.
    std::unique_ptr<YControl> made = MakeGeneratorWindow(kind, *generator, *this);
    made->OnChange.Connect(this, &SignalGeneratorEditor::OnValueChange);
    window = std::move(made);
    window->ShowWindow();
}

// Documents a tool window through a temporary one that is never shown by this method, so a window
// the user has open is not touched. The event's value carries the writer's address as an integer;
// 0 means there is nothing to write to and the call does nothing.
void SignalGeneratorEditor::DocumentToolWindow(GeneratorWindowKind kind, YEventArgs24& args) {
    auto* writer = reinterpret_cast<DocumentationWriter*>(static_cast<intptr_t>(args.value));
    if (writer == nullptr) return;
    std::unique_ptr<YControl> window = MakeGeneratorWindow(kind, *generator, *this);
    DocumentationGenerator::WriteSubWindow(*window, *writer, YString(), -1);
    // As in DropWindow, BeforeDestroy has to run while the window is still whole; the unique_ptr
    // deletes it right afterwards.
    window->BeforeDestroy();
}

void SignalGeneratorEditor::OnEditCustomShape(YEventArgs32B&) {
    ToggleToolWindow(customShapeWindow, GeneratorWindowKind::kCustomShape, false);
}

void SignalGeneratorEditor::OnDocumentCustomShape(YEventArgs24& args) {
    DocumentToolWindow(GeneratorWindowKind::kCustomShape, args);
}

void SignalGeneratorEditor::OnDocumentAdvancedSettings(YEventArgs24& args) {
    DocumentToolWindow(GeneratorWindowKind::kAdvancedSettings, args);
}

void SignalGeneratorEditor::OnGeneratorButton(YEventArgs32B&) {
    // Kept between clicks, unlike the custom shape window, which is rebuilt each time it is
    // opened.
    ToggleToolWindow(harmonicsGeneratorWindow, GeneratorWindowKind::kHarmonicsGenerator, true);
}

void SignalGeneratorEditor::OnDocumentHarmonicsGenerator(YEventArgs24& args) {
    DocumentToolWindow(GeneratorWindowKind::kHarmonicsGenerator, args);
}

// The same toggle as ToggleToolWindow without reuse, written out because this window has its own
// type and is not made by the window factory.
void SignalGeneratorEditor::OnEditStepSequence(YEventArgs32B&) {
    if (stepSequencerWindow) {
        const bool shown = IsShown(stepSequencerWindow.get());
        stepSequencerWindow->Hide();
        DropWindow(stepSequencerWindow);
        if (shown) return;
    }
    // The member takes ownership of the raw pointer returned here. By this point any earlier
    // sequencer window has been destroyed.
    stepSequencerWindow.reset(StepSequencerEditor::InitForSignalGenerator(this, *generator));
    stepSequencerWindow->OnChange.Connect(this, &SignalGeneratorEditor::OnValueChange);
    stepSequencerWindow->ShowWindow();
}

void SignalGeneratorEditor::OnDocumentStepSequence(YEventArgs24& args) {
    auto* writer = reinterpret_cast<DocumentationWriter*>(static_cast<intptr_t>(args.value));
    if (writer != nullptr) WriteStepSequencerDocumentation(*this, *generator, *writer);
}

void SignalGeneratorEditor::OnRandomButton(YEventArgs32B& args) {
    auto* control = static_cast<YControl*>(args.sender);
    // The modifier keys are asked of the sending control; a null sender counts as no Ctrl and
    // gives the full step of 1.0.
    const bool ctrl = control != nullptr && (control->GetKeyModifiers() & InputEvent::kCtrl) != 0;
    generator->RandomizeStep(ctrl ? 0.1 : 1.0);
    // The order matters: the new parameters are turned into pending magnitudes and phases first,
    // and only then applied. Applying earlier would put the previous harmonics into effect.
    generator->GenerateHarmonics(generator->PendingHarmonics);
    generator->ApplyPendingSettings();
    generator->NeedsRegenerate = true;
    // Nobody else renders an unhosted generator: the new timbre must reach its table now.
    if (generator->AssignTarget == nullptr) generator->Recompute();
    // Posted to the queue rather than run here, so the wave display, which listens to
    // ChangedEvent, refreshes after this handler has returned.
    PostOnceToGlobalQueue(generator->ChangedEvent, generator);
    Invalidate();
    ExecuteOnChange();
}

void SignalGeneratorEditor::OnHarmonicsCount(YEventArgs24&) {
    // The button has already written the new count into the generator, so it is not read from the
    // event. The axis is rebuilt before the repaint, otherwise the old marks would be drawn over
    // the new number of bars.
    generator->ApplyPendingSettings();
    generator->Recompute();
    RebuildHarmonicAxis();
    Invalidate();
    ExecuteOnChange();
}

void SignalGeneratorEditor::OnHarmonicsEdited(YEventArgs32& args) {
    // The graph has already changed the pending table; this call decides whether the edit is
    // applied now or left to the host.
    HandEditToGenerator(true);
    Invalidate();
    ExecuteOnChange();
    // Then the generator's own event of the edited table, in the record's mode.
    YEventArgs24 record;
    record.queue = args.queue;
    record.sender = args.sender;
    record.value = args.value;
    // The sender is compared by address with the phases view; any other sender counts as the
    // magnitudes.
    const bool phases = args.sender == static_cast<void*>(&harmonicsViews.phases);
    generator->GroupEvents[phases ? kPhasesEvent : kMagnitudesEvent].Raise(record);
}

void SignalGeneratorEditor::OnPresetLoaded(YEventArgs24&) {
    UpdateLayout();
    ExecuteOnChange();
}

void SignalGeneratorEditor::OnPresetsButton(YEventArgs32B& args) {
    // An unbound manager has no presets to offer, so the click is ignored.
    if (!presetManager_->IsBound()) return;
    presetManager_->OnPresetsClick(static_cast<YControl*>(args.sender));
}

// Randomises through the preset manager, whereas OnRandomButton, which carries the same icon,
// varies only the parameters of the harmonics generator.
void SignalGeneratorEditor::OnRandomizeButton(YEventArgs32B&) { presetManager_->Randomize(); }

}  // namespace veltrane::editors
