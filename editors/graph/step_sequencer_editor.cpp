/*
 * Builds the step sequencer window around one StepSequence and keeps graph, axes and type palette
 * in line with it. The knobs write straight into the storage of the count and the quantization, so
 * their handlers only refresh the display and, for the count, apply. Whatever goes through
 * sequence.Apply comes back through OnApply, which raises the window's change event and repaints
 * the graph; single step edits arrive by StepChanged instead. The envelope entry runs the same
 * window modally without a generator, and so without palette, base switch and Quantization knob.
 */
#include "editors/graph/step_sequencer_editor.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/generator/signal_generator.h"
#include "core/events/caption_ref.h"
#include "core/events/command.h"
#include "editors/graph/graph_editor.h"
#include "gui/control/documentation_generator.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/static_texts.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "audio/generator/shape_tables.h"
#include "gui/control/preset_name_editor.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/menus/widget_menus.h"

namespace veltrane::editors {
namespace {

constexpr const char* kGeneratorHelp =
    "<name>Signal generator step sequencer editor</name> controls the step sequencer shape. You can have various "
    "numbers of steps each with a different value and shape. Note that for classic rectangular shapes the output can "
    "be very rough, hence it may be worth considering using <reference>Smoothness</reference> parameter to smooth out "
    "the resulting shape. This will use additional CPU power of course, but that should be negligible unless you "
    "modulate any of the signal generator parameters.";

}  // namespace

StepSequenceParameterValue::StepSequenceParameterValue(int32_t* storage, int32_t specialValue, const YString& text,
                                                       int32_t minimum, int32_t maximum)
    : YValueInt32(ValueSource<int32_t>{0, storage, true}, minimum, maximum), special(specialValue), specialText(text) {}

// Only the shown text changes, not the stored number: a quantization of 1 reads "Off", 2 and above
// read as numbers.
YString StepSequenceParameterValue::NumberToText(int32_t number) const {
    return number == special ? specialText : YValueInt32::NumberToText(number);
}

// Relies on the order of the members: sequence is built first and clamps the count, so countValue
// finds it in 2..32 and quantizationValue can ask for the storage. Without a generator that
// storage is the sequence's own int.
StepSequencerEditor::StepSequencerEditor(YControl* owner, const YString& name, const YString& title, int32_t* count,
                                         double* values, audio::SignalGenerator* generator)
    : YPlainControl(GuiContext().rootContainer, name),
      sequence(count, values, generator),
      countValue(ValueSource<int32_t>{0, count, true}, kMinimumSteps, kMaximumSteps),
      quantizationValue(sequence.QuantizationStorage(), 1, YString("Off"), 1, 100) {
    CreateWindow(owner, title, 0, 0, 1, 1);
    SetCaptionType(2);
    saveSubControlState = false;
    countValue.defaultValue = sequence.CountDefault();
    countValue.inc = 1;
    countValue.maxinc = 10;
    stepAxis.SetStepRange(0, 10, 1);
    percentAxis.SetPercentRange(0, 100, 20);
    // Runs at the end of each sequence.Apply, so also after Restore, random draws and presets.
    // graphEditor is created further down, hence the test on each call.
    sequence.OnApply = [this] {
        ExecuteOnChange();
        if (graphEditor != nullptr) graphEditor->Invalidate();
    };
    graph.StepChanged.Connect(this, &StepSequencerEditor::OnStepChanged);
    if (generator != nullptr) {
        auto command = std::make_unique<YCommand>(YString("StepBaseLowest"), YCaptionRef(YString("Base on 0%"), 24), false,
                                                  std::vector<uint8_t>{
                                                      static_cast<uint8_t>(generator->Modulators.StepBaseLowest ? 1 : 0)});
        command->flags |= YCommand::kSwitch;
        command->OnExecute.Connect(this, &StepSequencerEditor::OnBaseLowestClick);
        baseLowestCommand = &AddStateItem(std::move(command));
    }

    graphEditor = new YGraphEditor(this, YString("graph"));
    graphEditor->AddGraph(graph, true);
    graphEditor->minClientSizeX = 300;
    graphEditor->minClientSizeY = 200;
    graphEditor->SetOption(YGraphEditor::kShowZoomerX, false);
    graphEditor->SetOption(YGraphEditor::kShowZoomerY, false);
    graphEditor->UpdateGraphArea();
    SetClientControl(graphEditor);

    YButton* cancel = AddOkCancelButtons(false);
    cancel->clickEvent.Connect(this, &StepSequencerEditor::OnCancelClick);

    presetManager.Setup(this, YString("YStepSequence"), this, YString());
    presetManager.CreateRandomButton(this, false, true);
    presetManager.CreatePresetBar(this, 1, false, true, true);
    presetManager.CreateClipboardButtons(this);

    if (generator != nullptr) BuildTypePalette();
    countKnob = AddKnob(YString("Number of steps"), YString("Count"), &countValue, false);
    countKnob->OnChange.Connect(this, &StepSequencerEditor::OnStructureChange);
    if (generator != nullptr) {
        quantizationKnob = AddKnob(YString("Quantization"), YString("Quantization"), &quantizationValue, false);
        quantizationKnob->OnChange.Connect(this, &StepSequencerEditor::OnQuantizationChange);
        auto* randomValues = new YButton(this, YString("RandomValues"), YCaptionRef(YString("Random values"), 24));
        randomValues->SetHelp(
            YString("<name><img icon=randomize> Random values</name> button generates random sequence "
                    "of values, but keeps the shape of each step."));
        randomValues->clickEvent.Connect(this, &StepSequencerEditor::OnRandomValuesClick);
        auto* randomShapes = new YButton(this, YString("RandomShapes"), YCaptionRef(YString("Random shapes"), 24));
        randomShapes->SetHelp(
            YString("<name><img icon=randomize> Random shapes</name> button generates random sequence "
                    "of shapes, but keeps the values of each step."));
        randomShapes->clickEvent.Connect(this, &StepSequencerEditor::OnRandomShapesClick);
    }
    UpdateAxes();
}

StepSequencerEditor::~StepSequencerEditor() {
    // The callback holds this, so it is dropped before the parts it uses go.
    sequence.OnApply = nullptr;
    // The type buttons' captions show the pictures: the buttons go first.
    delete typePalette;
    typePalette = nullptr;
    // The graph editor goes later, with the children: it must not paint the axes any more.
    if (graphEditor != nullptr) graphEditor->XAxis = graphEditor->YAxis = nullptr;
}

// The new window keeps pointing into the generator's step fields, so the generator must outlive
// it.
StepSequencerEditor* StepSequencerEditor::InitForSignalGenerator(YControl* owner, audio::SignalGenerator& generator) {
    auto* editor = new StepSequencerEditor(owner, YString("SignalGenerator_StepSequencer"), YString("Step sequencer"),
                                           &generator.Modulators.StepItemCount, generator.PendingShape.StepValues,
                                           &generator);
    editor->SetHelp(YString(kGeneratorHelp));
    return editor;
}

void StepSequencerEditor::UpdateAxes() {
    const int32_t n = sequence.Count();
    // n steps have n + 1 edges: 8 steps give an axis from 1 to 9.
    stepAxis.SetStepRange(1, n + 1, 1);
    const bool lowest = sequence.BaseLowest();
    const int32_t q = sequence.Quantization();
    GraphAxis* y = &percentAxis;
    if (q <= 1) {
        percentAxis.SetPercentRange(lowest ? 0 : -100, 100, 20);
    } else {
        // The marks are cleared and refilled under one lock, so that another holder of it never
        // meets half a list. q is at least 2 here, so q - 1 is not zero; q = 5 puts the labels 0
        // to 4 at 0, 0.25, 0.5, 0.75 and 1.
        ScopedLock hold(levelAxis.Lock());
        levelAxis.Clear();
        for (int32_t i = 0; i < q; ++i)
            levelAxis.AddMark(static_cast<double>(i) / (q - 1), YCaptionRef(YString::FromInt(i), 24));
        y = &levelAxis;
    }
    if (graphEditor != nullptr) {
        graphEditor->rangeMinY = lowest ? 0.0 : -1.0;  // the labels and the position readout
        graphEditor->XAxis = &stepAxis;
        graphEditor->YAxis = y;
        graphEditor->Invalidate();
    }
}

void StepSequencerEditor::Apply() { sequence.Apply(); }

// Restore ends in Apply, so cancelling also recomputes the generator and raises the change event.
void StepSequencerEditor::OnCancel() { sequence.Restore(); }

void StepSequencerEditor::OnRandomValues() { sequence.RandomValues(); }

void StepSequencerEditor::OnRandomShapes() { sequence.RandomShapes(); }

void StepSequencerEditor::OnStructureChange(YEventArgs24&) {
    UpdateAxes();
    Apply();
}

// The present steps keep their values; the new levels count for later mouse edits and random
// draws.
void StepSequencerEditor::OnQuantizationChange(YEventArgs24&) {
    UpdateAxes();
    if (graphEditor != nullptr) graphEditor->Invalidate();
}

void StepSequencerEditor::OnBaseLowestClick(YEventArgs32B&) {
    audio::SignalGenerator* generator = sequence.Generator();
    if (generator == nullptr || baseLowestCommand == nullptr) return;
    // Stored before UpdateAxes, which reads the flag back through BaseLowest to start the percent
    // axis at 0 or -100.
    generator->Modulators.StepBaseLowest = baseLowestCommand->IsOn();
    UpdateAxes();
    Apply();
}

void StepSequencerEditor::DrawTypePicture(YBitmap& picture, YDrawer& drawer, int32_t type) {
    const uint32_t c = drawer.GetStdColor(1);
    // The fill colour k follows from the brightest channel h of c: black from 128 up, white when c
    // is black, otherwise c scaled until its brightest channel is 255. For 0x204060, h is 96 and k
    // becomes 0x55AAFF. The alpha of c is kept.
    const uint32_t h = std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu});
    uint32_t k = c & 0xFF000000u;
    if (h == 0) {
        k |= 0x00FFFFFFu;
    } else if (h < 128) {
        for (int32_t shift : {16, 8, 0}) k |= ((((c >> shift) & 0xFFu) * 255u / h) & 0xFFu) << shift;
    }
    picture.Fill(c & 0x00FFFFFFu);
    const float* shape = audio::CurveTable(type);
    SmallArray16 points;
    points.Grow(34);
    points.Append(YPointF{0.0, 31.0});
    for (int32_t j = 0; j < 32; ++j) {
        // Column j reads table entry 32 * j, up to 992. A sample of 0.5 gives v = 15.5 and row 16,
        // so rows 16 to 31 are filled and the outline passes at 15.5. The min and max below keep
        // top and bottom in order should a sample be negative.
        const float v = 31.0f * shape[32 * j];
        const int32_t row = 31 - static_cast<int32_t>(v);
        YPixelRect column{j, std::min(row, 31), j, std::max(row, 31)};
        drawer.FillRectangle(column, k, BlendMode::Overlay);
        points.Append(YPointF{static_cast<double>(j), 31.0 - v});
    }
    points.Append(YPointF{31.0, 31.0});
    drawer.PolyLineF(points, LinePaint{c, 1, BlendMode::Overlay}, YPixelPoint{0, 0});
}

void StepSequencerEditor::BuildTypePalette() {
    auto* panel = new YPanel(this, YString("Types"), false);
    typePalette = panel;
    AppendLayout<YSideLayout>(*this, YSideLayout::kLeft).AddControl(*panel);
    YLayout& first = AppendLayout<YSideLayout>(*panel, YSideLayout::kTop);
    YLayout& grid = AppendLayout<YGridLayout>(*panel, 4);
    YDrawerToYBitmap drawer(*this);
    for (int32_t t = 0; t < audio::kCurveShapeCount; ++t) {
        // The picture lives on the heap because the caption gets its bare address, which must stay
        // the same while typePictures grows.
        auto picture = std::make_unique<YBitmap>(YPixelSize{32, 32});
        drawer.SetTarget(picture.get());
        DrawTypePicture(*picture, drawer, t);
        auto* button = new YButton(panel, YString::FromLatin1("Type" + std::to_string(t)),
                                   YCaptionRef::FromBitmap(picture.get(), 0));
        // The group ties all type buttons to one int: pressing Type5 puts 5 into chosenType,
        // pressing it again puts -1, which SetStepValue takes as "keep the type".
        button->buttonFlags |= YButton::kSwitchable | YButton::kUnswitchable;
        button->SetSwitchedValue(t);
        button->SetUnswitchedValue(-1);
        button->SetGroup(&graph.chosenType);
        button->clickEvent.Connect(this, &StepSequencerEditor::OnTypeClick);
        (t == 0 ? first : grid).AddControl(*button);
        typePictures.push_back(std::move(picture));
    }
}

// The choice itself is stored by the button group; the whole palette is repainted because a press
// can change two buttons.
void StepSequencerEditor::OnTypeClick(YEventArgs32B&) {
    if (typePalette != nullptr) typePalette->Invalidate();
}

void StepSequencerEditor::OnCancelClick(YEventArgs32B&) { OnCancel(); }
void StepSequencerEditor::OnRandomValuesClick(YEventArgs32B&) { OnRandomValues(); }
void StepSequencerEditor::OnRandomShapesClick(YEventArgs32B&) { OnRandomShapes(); }

// Goes past sequence.Apply, so the change event is raised without a call of OnApply.
void StepSequencerEditor::OnStepChanged(YEventArgs32&) { ExecuteOnChange(); }

// False means that no step was written: there was no element or, unless quiet, no name editor or
// its dialog was not accepted.
bool StepSequencerEditor::SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet,
                                     const YString& name) {
    if (element == nullptr) return false;
    if (!quiet) {
        YPresetNameEditor* names = presetnameeditor::Slot().load();
        if (names == nullptr || !names->EditPresetNameAndInfo(*element, presetCount, window, name)) return false;
    }
    sequence.SavePreset(*element);
    return true;
}

bool StepSequencerEditor::LoadPreset(YXmlNode* element, YControl*) {
    if (element == nullptr) return false;
    // If this throws, axes and knob stay as they were, like the sequence itself. Otherwise the
    // knob must be told, since the count changed without it.
    sequence.LoadPreset(*element);
    UpdateAxes();
    if (countKnob != nullptr) countKnob->Actualise();
    return true;
}

void WriteStepSequencerDocumentation(YControl& owner, audio::SignalGenerator& generator, DocumentationWriter& writer) {
    // Building the window clamps the live generator's step count and quantization, as any opening
    // does. The unique_ptr destroys it even when the writing throws.
    std::unique_ptr<StepSequencerEditor> editor(StepSequencerEditor::InitForSignalGenerator(&owner, generator));
    DocumentationGenerator::WriteSubWindow(*editor, writer, YString(), -1);
}

int32_t RunEnvelopeStepSequencer(YControl& owner, int32_t& count, double* values, double minY, double maxY, double restY) {
    StepSequencerEditor editor(&owner, YString("EnvelopeStepSequencerEditor"), YString("Step sequencer"), &count, values,
                               nullptr);
    editor.sequence.Minimum = minY;
    editor.sequence.Maximum = maxY;
    editor.sequence.Base = restY;
    const int32_t result = editor.RunModal();
    // Any result but 1 counts as a cancel. After a click on Cancel the values are already back;
    // this second Restore writes the same saved state and raises the change event once more.
    if (result != 1) editor.OnCancel();
    return result;
}

}  // namespace veltrane::editors
