/*
 * Exercises the step sequencer window over plain arrays, over a signal generator, as a modal run
 * and as a source of documentation. Tests build the editor below an owner window, change the
 * sequence through it and then look at the axes, the change events and the caller's data. The
 * editor works directly on that data, so cancelling has to put the earlier state back.
 * Quantization, the command for the lowest base and the type palette decide which axis and
 * controls appear.
 */
#include "editors/graph/step_sequencer_editor.h"

#include <gtest/gtest.h>

#include <memory>

#include "audio/generator/signal_generator.h"
#include "core/events/command.h"
#include "core/text/utf8_codec.h"
#include "editors/graph/graph_editor.h"
#include "gui/control/documentation_generator.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/font/font_library.h"
#include "gui/widgets/basic/button.h"
#include "gui/window/window_system.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

class StepEditorTest : public widgettest::WidgetTest {
protected:
    StepEditorTest() {
        AcquireFontLibrary();
        owner = MakeWindow(200, 100);
    }
    ~StepEditorTest() override {
        // The hook set by a test refers to locals of its body, which are gone by now, so it must
        // not stay installed.
        system->SetModalRunHook(nullptr);
        ReleaseFontLibrary();
    }
    YControl* owner = nullptr;
};

TEST_F(StepEditorTest, PlainEditorClampsTheCountAndKeepsItsDefault) {
    int32_t count = 40;
    double values[32] = {};
    auto editor = std::make_unique<StepSequencerEditor>(owner, YString("EnvelopeStepSequencerEditor"),
                                                        YString("Step sequencer"), &count, values, nullptr);
    // The count is cut to 32 in the caller's own variable, and the cut value, not 40, becomes the
    // default.
    EXPECT_EQ(count, 32);
    EXPECT_EQ(editor->countValue.defaultValue, 32);
    EXPECT_EQ(editor->quantizationKnob, nullptr);
    EXPECT_EQ(editor->graphEditor->YAxis, &editor->percentAxis);
    EXPECT_EQ(ToNative(editor->quantizationValue.ToText()), "Off");
    // The randomizer's button beside the preset bar's random preset.
    int32_t randomizers = 0;
    for (const auto& item : editor->StateItems())
        randomizers += ToNative(item->helpText).find("generates random settings") != std::string::npos;
    EXPECT_EQ(randomizers, 1);
    // A loaded quantization switches to the level axis and still snaps mouse edits.
    YXmlNode preset(YString("preset"));
    editor->sequence.SetQuantization(5);
    editor->sequence.SavePreset(preset);
    // 1 is the setting shown as Off. Going back to it means that the 5 seen below can only come
    // from the loaded preset.
    editor->sequence.SetQuantization(1);
    EXPECT_TRUE(editor->LoadPreset(&preset, nullptr));
    EXPECT_EQ(editor->sequence.Quantization(), 5);
    EXPECT_EQ(editor->graphEditor->YAxis, &editor->levelAxis);
    EXPECT_EQ(ToNative(editor->quantizationValue.ToText()), "5");
}

TEST_F(StepEditorTest, UpdateAxesKeepsTheCallersRangeAndBase) {
    int32_t count = 4;
    double values[32] = {};
    StepSequencerEditor editor(owner, YString("EnvelopeStepSequencerEditor"), YString("Step sequencer"), &count, values,
                               nullptr);
    // All three differ from the usual -1, 1 and 0, so a range that UpdateAxes overwrote would
    // show.
    editor.sequence.Minimum = 0;
    editor.sequence.Maximum = 2;
    editor.sequence.Base = 0.5;
    editor.UpdateAxes();
    EXPECT_EQ(editor.sequence.Minimum, 0);
    EXPECT_EQ(editor.sequence.Maximum, 2);
    EXPECT_EQ(editor.sequence.Base, 0.5);
}

TEST_F(StepEditorTest, BaseOnZeroSwitchesTheFlagAndThePercentAxis) {
    audio::SignalGenerator generator;
    generator.Modulators.StepItemCount = 4;
    // Set before the editor is built, because the command takes its first state from the
    // generator.
    generator.Modulators.StepBaseLowest = false;
    std::unique_ptr<StepSequencerEditor> editor(StepSequencerEditor::InitForSignalGenerator(owner, generator));
    YCommand* command = editor->baseLowestCommand;
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(ToNative(command->name), "StepBaseLowest");
    EXPECT_FALSE(command->IsOn());
    EXPECT_EQ(editor->percentAxis.MarkCount(), 201);  // -100% .. 100%, every percent
    int32_t changes = 0;
    struct Counter : YEventReceiver {
        int32_t* n;
        void Count(YEventArgs24&) { ++*n; }
    } counter;
    counter.n = &changes;
    editor->OnChange.Connect(&counter, &Counter::Count);
    for (bool on : {true, false}) {
        // The command's new state is stored first and its handlers run afterwards; the generator's
        // flag and the axis then follow that state.
        command->value[0] = on ? 1 : 0;
        YEventArgs32B record;
        record.sender = editor.get();
        record.object = command;
        command->OnExecute.ExecuteImmediately(record);
        EXPECT_EQ(generator.Modulators.StepBaseLowest, on);
        EXPECT_EQ(editor->percentAxis.MarkCount(), on ? 101 : 201);  // 0% .. 100% with the flag
        // The graph's lower limit moves together with the axis, from -1 up to 0 when the base is
        // the lowest value.
        EXPECT_EQ(editor->graphEditor->rangeMinY, on ? 0.0 : -1.0);
    }
    // One change event for each of the two switches.
    EXPECT_EQ(changes, 2);
    int32_t count = 4;
    double values[32] = {};
    StepSequencerEditor plain(owner, YString("EnvelopeStepSequencerEditor"), YString("Step sequencer"), &count, values,
                              nullptr);
    // Without a generator: no such command and no type palette.
    EXPECT_EQ(plain.baseLowestCommand, nullptr);
    EXPECT_EQ(plain.typePalette, nullptr);
    EXPECT_TRUE(plain.typePictures.empty());
}

TEST_F(StepEditorTest, GeneratorEditorRecomputesPerEditAndCancelRestores) {
    audio::SignalGenerator generator;
    generator.Modulators.StepItemCount = 4;
    // Fills all 32 values although 4 steps are in use, so the check after cancelling also covers
    // the values beyond the count.
    for (int32_t i = 0; i < 32; ++i) generator.PendingShape.StepValues[i] = 0.25;
    std::unique_ptr<StepSequencerEditor> editor(StepSequencerEditor::InitForSignalGenerator(owner, generator));
    EXPECT_NE(editor->quantizationKnob, nullptr);
    int changes = 0;
    struct Counter : YEventReceiver {
        int* n;
        void On(YEventArgs24&) { ++*n; }
    } counter;
    counter.n = &changes;
    editor->OnChange.Connect(&counter, &Counter::On);

    editor->OnRandomValues();
    EXPECT_EQ(changes, 1);
    // The edit is recomputed at once: the active values already match the pending ones before the
    // window is closed.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(generator.ActiveShape.StepValues[i], generator.PendingShape.StepValues[i]);
    editor->OnRandomShapes();
    editor->sequence.SetCount(12);
    editor->OnCancel();
    EXPECT_EQ(generator.Modulators.StepItemCount, 4);
    for (int32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(generator.PendingShape.StepValues[i], 0.25);
        EXPECT_EQ(generator.ActiveShape.StepValues[i], 0.25);
        EXPECT_EQ(generator.Modulators.StepTypes[i], 0);
    }
    // Random values, random shapes and the cancel each report one change. Setting the count
    // directly on the sequence reports none.
    EXPECT_EQ(changes, 3);
}

TEST_F(StepEditorTest, EnvelopeRunnerCancelPutsTheValuesBack) {
    int32_t count = 4;
    double values[32] = {};
    values[0] = 0.5;
    // Runs in place of a user during the modal loop: it finds the editor behind the window, edits
    // it and ends the loop.
    system->SetModalRunHook([&](veltrane::platform::display::WindowId window) {
        auto record = system->Find(window);
        // The cast gives null for a window with another kind of client, which the hook then leaves
        // alone.
        auto* editor = record != nullptr ? dynamic_cast<StepSequencerEditor*>(record->client) : nullptr;
        if (editor == nullptr) return;
        EXPECT_EQ(editor->sequence.Minimum, -2);
        EXPECT_EQ(editor->sequence.Base, 0.5);
        // 1.5 fits only because the caller's range is -2 to 2, and -1 means that no type is
        // painted.
        editor->sequence.SetStepValue(0, 1.5, -1);
        editor->sequence.SetCount(9);
        system->EndModalLoop(window, 2);
    });
    // The 2 given to EndModalLoop comes back as the result, and with it both the count of 9 and
    // the value of 1.5 are undone.
    EXPECT_EQ(RunEnvelopeStepSequencer(*owner, count, values, -2, 2, 0.5), 2);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(values[0], 0.5);
}

TEST_F(StepEditorTest, DocumentationWritesTheGeneratorWindowAndDropsIt) {
    audio::SignalGenerator generator;
    generator.Modulators.StepItemCount = 4;
    // The documentation needs a real editor window for a while; the same number of children
    // afterwards shows that it was removed.
    const size_t before = owner->Children().size();
    DocumentationWriter writer;
    WriteStepSequencerDocumentation(*owner, generator, writer);
    EXPECT_NE(writer.Body().find("controls the step sequencer shape"), std::string::npos);
    EXPECT_NE(writer.Body().find("generates random sequence of shapes"), std::string::npos);
    EXPECT_EQ(owner->Children().size(), before);
    EXPECT_EQ(generator.Modulators.StepItemCount, 4);
}

TEST_F(StepEditorTest, TypePaletteChoosesATypeAndClearsItAgain) {
    audio::SignalGenerator generator;
    generator.Modulators.StepItemCount = 4;
    std::unique_ptr<StepSequencerEditor> editor(StepSequencerEditor::InitForSignalGenerator(owner, generator));
    ASSERT_NE(editor->typePalette, nullptr);
    EXPECT_EQ(editor->typePictures.size(), 37u);
    std::vector<YButton*> buttons;
    // Children are taken in order, so a button's index is its type number, from 0 to 36.
    for (YControl* child : editor->typePalette->Children()) buttons.push_back(dynamic_cast<YButton*>(child));
    ASSERT_EQ(buttons.size(), 37u);
    EXPECT_EQ(ToNative(buttons[5]->Name()), "Type5");
    buttons[5]->Click({0, 0});
    EXPECT_EQ(editor->graph.chosenType, 5);
    EXPECT_TRUE(buttons[5]->IsOn());
    // Choosing another type releases the earlier button, so at most one of the two stays on.
    buttons[7]->Click({0, 0});
    EXPECT_EQ(editor->graph.chosenType, 7);
    EXPECT_FALSE(buttons[5]->IsOn());
    // A second click on the chosen type turns it off, and -1 then means that edits leave the types
    // alone.
    buttons[7]->Click({0, 0});
    EXPECT_EQ(editor->graph.chosenType, -1);
    // Type 0 holds its value over the whole step: its picture's outline runs along the top row.
    const YBitmap& flat = *editor->typePictures[0];
    // Only the alpha byte is looked at, so the check doesn't depend on the outline's colour.
    EXPECT_NE(flat.Pixel(16, 0) >> 24, 0u);
}

}  // namespace
}  // namespace veltrane::editors
