/*
 * Drives the signal generator editor's three tool windows (advanced settings, harmonics generator,
 * custom shape) and checks what their controls do to the one audio::SignalGenerator they share.
 * The fixture builds an editor from markup; tests then open a window through the editor's buttons
 * or construct it directly. An edit lands in the generator's pending blocks and the change event
 * makes the editor apply it to the active ones, so several checks compare the two. Modal windows
 * are answered by a hook that reads `pick`, so a test sets that path before it opens a file
 * window. The click and edit helpers run the global event queue before they return, so the checks
 * see the finished state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/buffer/audio_sample.h"
#include "audio/generator/signal_generator.h"
#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "editors/graph/envelope_editor.h"
#include "editors/graph/graph_editor.h"
#include "editors/signal_generator/advanced_settings_window.h"
#include "editors/signal_generator/custom_shape_window.h"
#include "editors/signal_generator/harmonics_generator_window.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "graphics/image/path_icons.h"
#include "gui/control/documentation_generator.h"
#include "gui/definitions/control_creators.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/dialogs/file_selection_window_build.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/values/value_control.h"
#include "tests/gui/markup/markup_test_drawer.h"
#include "tests/gui/definitions/definition_fixture.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/support/temp_dir.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

namespace fs = std::filesystem;
using dialogtest::Named;

// Gives a path in the GUI's string type, both for driving the file window and for comparing with
// the path the generator stores.
YString Native(const fs::path& path) { return FromNative(path.string()); }

// Presets and envelopes are compared through their serialised text, so a difference anywhere in
// the node fails the check and both texts are printed.
std::string Dump(const YXmlNode& node) {
    YString text;
    return ToNative(node.ToText(text));
}

/// A mono 16-bit PCM WAV at 48 kHz holding `frames` samples of a sine of `hz` (none: silence).
void WriteSineWav(const fs::path& path, int32_t frames, double hz) {
    std::vector<uint8_t> out;
    // Chunk ids are four characters; the literal's terminating zero must stay out of the file.
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    // Appends the low `bytes` bytes of v, lowest first, as RIFF requires whatever the byte order
    // of the machine: le(96000, 4) gives 00 77 01 00.
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Two bytes a frame, so 4800 frames make 9600 bytes of sample data.
    const uint32_t dataSize = static_cast<uint32_t>(frames) * 2;
    tag("RIFF");
    // The RIFF size counts what follows the field itself: 4 bytes of "WAVE", 24 of the fmt chunk
    // and 8 of the data chunk's header make 36, then the samples.
    le(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    // The fmt chunk: 16 bytes long, PCM, one channel, 48000 frames a second, 96000 bytes a second,
    // 2 bytes a frame, 16 bits a sample. The values depend on each other (96000 = 48000 * 2), so
    // changing the format means changing several of them.
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(48000, 4);
    le(96000, 4);
    le(2, 2);
    le(16, 2);
    tag("data");
    le(dataSize, 4);
    // The peak of 20000 is about 0.61 of full scale, the level looked for after loading. The sine
    // goes through int16_t first because converting a negative double straight to an unsigned type
    // is undefined.
    for (int32_t i = 0; i < frames; ++i)
        le(static_cast<uint16_t>(static_cast<int16_t>(20000 * std::sin(2 * M_PI * hz * i / 48000))), 2);
    // Binary mode keeps the bytes from being translated. The temporary stream closes at the end of
    // the statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// Receives the generator's harmonic events and the editor's change event. The harmonic events
// carry a zero-based index in value2, so the knob named "3" is recorded as 2.
struct Recorder : YEventReceiver {
    void Level(YEventArgs32& args) { levels.push_back(args.value2); }
    void Phase(YEventArgs32& args) { phases.push_back(args.value2); }
    // Only a count: tests take it before an edit and expect it to have grown, without fixing how
    // many events one edit raises.
    void Count(YEventArgs24&) { ++changes; }
    std::vector<int64_t> levels, phases;
    int32_t changes = 0;
};

/// An editor built from a GUI definition, with the real tool windows; the file windows pick
/// `pick` (an absolute path) and message boxes are recorded and closed.
class GeneratorToolWindowsTest : public dialogtest::DialogTest {
protected:
    // The classes and window factories are installed before the markup is read, because the
    // signalgeneratoreditor element can only become an editor once its class is registered.
    GeneratorToolWindowsTest() {
        InstallPathIconProvider();
        InstallFileSelectionWindow();
        InstallSignalGeneratorEditor();
        InstallSignalGeneratorToolWindows();
        host = MakeWindow(900, 420);
        YXmlNode element;
        definitiontest::Parse(element, R"(<panel><signalgeneratoreditor id="osc"/></panel>)");
        host->ReadXml(element);
        editor = dynamic_cast<SignalGeneratorEditor*>(host->Children().at(0));
        host->SetClientControl(editor);
        // Click aims at the centre of a control, so sizes and positions must exist before the
        // first press.
        host->LayoutWindow();
        editor->OnChange.Connect(&recorder, &Recorder::Count);
        // Runs when a window enters its modal loop and plays the user's part; without it a test
        // would wait for input that never comes. The lambda captures the fixture, which is why the
        // destructor takes it out again.
        system->SetModalRunHook([this](dialogtest::WindowId id) {
            // A window id without a record leaves `window` null; both casts below then give null
            // as well and the hook does nothing.
            auto record = system->Find(id);
            YControl* window = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (auto* box = dynamic_cast<MessageBoxWindow*>(window)) {
                // The text is recorded before the loop ends. A box without an info control still
                // adds an empty string, so the size of `boxes` is the number of messages shown.
                boxes.push_back(box->info != nullptr ? widgettest::CaptionText(*box->info->GetCaptionRef()) : YString());
                system->EndModalLoop(id, 1);
                return;
            }
            // Modal windows of other kinds are left alone.
            auto* files = dynamic_cast<FileSelectionWindow*>(window);
            if (files == nullptr) return;
            fileWindows.push_back(files->Name());
            // The folder comes first, since the name is selected in the list that the folder
            // fills.
            files->GoToPath(Native(pick.parent_path()));
            files->fileSelector->List()->SelectByName(Native(pick.filename()));
            // Confirms through the window's own "ok" button, so the choice takes the same way as a
            // user's.
            Inject(*files, id, dialogtest::Click([](YControl& w) { return Named(w, "ok"); }));
            // Events queued by the click are run here, while the file window is still being
            // handled.
            GlobalEventQueue().ExecutePending();
        });
    }
    // The hook, the builder, the factories and the registered class live outside the fixture, so
    // they are reset for whatever test runs next in the same process.
    ~GeneratorToolWindowsTest() override {
        system->SetModalRunHook(nullptr);
        SetFileSelectionBuilder(nullptr);
        SetGeneratorWindowFactory({});
        SetControlClass(YString("signalgeneratoreditor"), {});
        audio::SetPresetBindingFactory(nullptr);
    }

    audio::SignalGenerator& Gen() { return editor->Generator(); }
    // Presses and releases the left button at the control's centre, in the coordinates of its top
    // window, then runs the queued events. A control 40 wide at x = 100 is hit at x = 120. The
    // control needs a size from a layout, or the point may miss it.
    void Click(YControl& control) {
        const YPixelPoint at{control.WindowPosition().x + control.Width() / 2,
                             control.WindowPosition().y + control.Height() / 2};
        YControl* window = control.TopWindow();
        controltest::GuiFixture::Inject(window, InputEvent::kLeftDown, at.x, at.y);
        controltest::GuiFixture::Inject(window, InputEvent::kLeftUp, at.x, at.y);
        GlobalEventQueue().ExecutePending();
    }
    /// Presses the editor's button in the box of that name.
    void PressEditorButton(const char* box, const char* button) {
        // The search goes through the box because names repeat: "Advanced" is both a box and the
        // button in it. A failed ASSERT leaves only this helper, so the calling test goes on.
        YControl* found = Named(*Named(*editor, box), button);
        ASSERT_NE(found, nullptr) << button;
        Click(*found);
    }
    void ShowHarmonicsMode() {
        // The mode column's buttons get no width from the test font: pressed as a click would.
        dynamic_cast<YButton*>(Named(*editor, "ModeHarmonics"))->Click({0, 0});
        GlobalEventQueue().ExecutePending();
        // Switching the mode changes what the editor shows; a new layout gives those controls the
        // places that Click needs.
        host->LayoutWindow();
    }
    // Null when the name is missing or belongs to a control without a value, since dynamic_cast
    // passes a null pointer through.
    YValue* ValueOf(YControl& window, const char* name) {
        auto* control = dynamic_cast<YValueControl*>(Named(window, name));
        return control != nullptr ? control->Value() : nullptr;
    }
    /// A value edit as a control makes it: the value written, then the control's change event.
    void Edit(YControl& window, const char* name, double position) {
        auto* control = dynamic_cast<YValueControl*>(Named(window, name));
        ASSERT_NE(control, nullptr) << name;
        // `position` is the travel from 0 to 1, not the value itself: 0.5 on "Scale" sets 5.0.
        control->Value()->SetNormalised(position);
        control->ExecuteOnChange();
        GlobalEventQueue().ExecutePending();
    }
    // Presses a toggle: called with the window already open it would hide the window and still
    // return it. The result is null if no window of that type was made, so callers assert on it
    // first.
    OscillatorAdvancedSettings* OpenAdvanced() {
        PressEditorButton("Advanced", "Advanced");
        return dynamic_cast<OscillatorAdvancedSettings*>(editor->advancedWindow.get());
    }
    // The "Generator" button belongs to the harmonics mode, so the mode is switched before the
    // click. The same assert on the result applies.
    OscillatorHarmonicsGenerator* OpenGenerator() {
        ShowHarmonicsMode();
        Click(*Named(*editor, "Generator"));
        return dynamic_cast<OscillatorHarmonicsGenerator*>(editor->harmonicsGeneratorWindow.get());
    }

    veltrane::test::TempDir temp;
    // Borrowed pointers: the fixture never deletes the host or the editor.
    YControl* host = nullptr;
    SignalGeneratorEditor* editor = nullptr;
    Recorder recorder;
    // Read by the modal hook at the moment a file window runs, so it must be set before the load
    // button is pressed.
    fs::path pick;
    // Texts of the message boxes in the order they appeared.
    std::vector<YString> boxes;
    // Names of the file windows that ran, which tell the tests what kind of file was asked for.
    std::vector<YString> fileWindows;
};

// ---- Advanced settings ----

TEST_F(GeneratorToolWindowsTest, AdvancedOpensFromTheEditorAndToggles) {
    OscillatorAdvancedSettings* window = OpenAdvanced();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Name(), YString("SignalGenerator_AdvancedSettings"));
    EXPECT_EQ(window->GetCaption(), YString("Advanced settings"));
    EXPECT_EQ(window->presetManager.presetSetName, YString("YOscillator_AdvancedSettings"));
    EXPECT_TRUE(window->IsVisibleRecursive(true));
    // Highlight position -1: four check boxes, no "Position".
    YControl* settings = Named(*window, "Settings");
    // Hides the fixture's `boxes` within this test: here it counts check boxes, not messages.
    int32_t boxes = 0;
    for (YControl* child : settings->Children()) boxes += dynamic_cast<YCheckBox*>(child) != nullptr;
    EXPECT_EQ(boxes, 4);
    EXPECT_EQ(Named(*window, "Position"), nullptr);
    // No custom sample: Depth and Clear disabled.
    EXPECT_FALSE(Named(*window, "Depth")->IsEnabled());
    EXPECT_FALSE(Named(*window, "Clear")->IsEnabled());
    // The second press hides the window without destroying it; the third shows the same object
    // again, hence the pointer comparison.
    PressEditorButton("Advanced", "Advanced");
    EXPECT_FALSE(window->IsVisibleRecursive(true));
    PressEditorButton("Advanced", "Advanced");
    EXPECT_EQ(editor->advancedWindow.get(), window);
    EXPECT_TRUE(window->IsVisibleRecursive(true));

    // A generator with a position to show gets the fifth box.
    Gen().HighlightPosition = 0.5;
    // Built directly after HighlightPosition is set, because the window opened above was made
    // while there was no position to show and has no fifth box.
    OscillatorAdvancedSettings withPosition(Gen(), *editor);
    EXPECT_NE(Named(withPosition, "Position"), nullptr);
}

TEST_F(GeneratorToolWindowsTest, AdvancedEditsReachTheGeneratorAndItsTable) {
    OscillatorAdvancedSettings* window = OpenAdvanced();
    ASSERT_NE(window, nullptr);
    host->LayoutWindow();
    window->LayoutWindow();
    // A copy of the 8192 table values, since Table() points into the generator and its contents
    // change with the edit.
    std::vector<float> before(Gen().Table(), Gen().Table() + 8192);
    // A check box recomputes at once.
    dynamic_cast<YCheckBox*>(Named(*window, "Invert"))->Toggle();
    EXPECT_TRUE(Gen().Invert);
    // Inverting flips the sign of the sample; the small tolerance leaves room for the table being
    // computed anew in floats.
    EXPECT_NEAR(Gen().Table()[1000], -before[1000], 1e-5);
    // A knob writes the pending block; the window's change makes the editor apply it.
    const int32_t changes = recorder.changes;
    Edit(*window, "Scale", 0.5);
    // Half travel on a scale whose top is 10 (shown as 1000.0%) gives 5.0. Equal pending and
    // active values show that the edit was applied and did not just wait.
    EXPECT_DOUBLE_EQ(Gen().PendingShape.PostScale, 5.0);
    EXPECT_DOUBLE_EQ(Gen().ActiveShape.PostScale, 5.0);
    EXPECT_GT(recorder.changes, changes);
}

TEST_F(GeneratorToolWindowsTest, AdvancedValueTextsAndHarmonicEvents) {
    OscillatorAdvancedSettings* window = OpenAdvanced();
    ASSERT_NE(window, nullptr);
    struct Row {
        const char* control;
        double value;
        const char16_t* text;
    };
    // Phases are stored in turns: 0.25 is 0.25 * 360 = 90 degrees and 25.0%. The negative row
    // shows that the sign is kept in both parts of the text.
    const Row rows[] = {{"Scale", 10, u"1000.0%"},
                        {"Phase", 0.25, u"90\u00B0 (25.0%)"},
                        {"Phase", -1, u"-360\u00B0 (-100.0%)"},
                        {"3phase", 0.5, u"180\u00B0 (50.0%)"}};
    for (const Row& row : rows) {
        YValue* value = ValueOf(*window, row.control);
        ASSERT_NE(value, nullptr) << row.control;
        // The row holds the value in its own unit, so it is turned into knob travel before it is
        // set.
        value->SetNormalised(value->ValueToNormalised(row.value));
        EXPECT_EQ(value->ToText(), YString::FromUtf16(row.text)) << row.control;
    }
    Recorder events;
    // Connected after the loop above, so the recorder sees just the three edits that follow.
    Gen().HarmonicLevelEvent.Connect(&events, &Recorder::Level);
    Gen().HarmonicPhaseEvent.Connect(&events, &Recorder::Phase);
    Edit(*window, "3phase", 0.25);
    Edit(*window, "3", 0.75);
    Edit(*window, "F", 0.25);
    // "3phase" and "3" report index 2 once each, while "F" adds to neither list: the fundamental
    // is not reported as a harmonic.
    EXPECT_EQ(events.phases, (std::vector<int64_t>{2}));
    EXPECT_EQ(events.levels, (std::vector<int64_t>{2}));
    EXPECT_DOUBLE_EQ(Gen().PendingShape.HarmonicPhase[2], 0.25);
    // The level knobs run from -1 to 1: travel 0.75 gives -1 + 2 * 0.75 = 0.5, and travel 0.25 on
    // "F" gives -0.5.
    EXPECT_DOUBLE_EQ(Gen().PendingShape.Harmonic[2], 0.5);
    EXPECT_DOUBLE_EQ(Gen().Modulators.Fundamental, -0.5);
}

TEST_F(GeneratorToolWindowsTest, AdvancedPanelsStandInTwoColumnsAboveTheTransformations) {
    OscillatorAdvancedSettings* window = OpenAdvanced();
    ASSERT_NE(window, nullptr);
    window->LayoutWindow();
    // Edges are inclusive: x = 10 with width 100 ends at 109. A missing control gives an empty
    // rectangle, so the comparisons go on after the failure. EXPECT is used because ASSERT needs a
    // function returning void.
    const auto at = [&](const char* name) {
        YControl* control = Named(*window, name);
        EXPECT_NE(control, nullptr) << name;
        if (control == nullptr) return YPixelRect{0, 0, -1, -1};
        const YPixelPoint p = control->WindowPosition();
        return YPixelRect{p.x, p.y, p.x + control->Width() - 1, p.y + control->Height() - 1};
    };
    // Each column holds its panels one below the other, each as wide as the column (panels the
    // test style gives no height, those made of knobs only, are not placed at all).
    const std::vector<std::pair<const char*, std::vector<const char*>>> columns =
        {{"Left", {"Settings", "CustomSample", "Shape"}}, {"Right", {"Harmonics", "PostProcessing"}}};
    for (const auto& [name, panels] : columns) {
        const YPixelRect column = at(name);
        // One pixel above the column, so the first panel may start exactly at the column's top and
        // still pass the strict comparison.
        int32_t below = column.top - 1;
        for (const char* panel : panels) {
            const YPixelRect r = at(panel);
            // A panel of height zero has bottom = top - 1 and counts as empty; `below` then stays
            // at the last panel that was placed.
            if (r.IsEmpty()) continue;
            EXPECT_EQ(r.left, column.left) << panel;
            EXPECT_EQ(r.right, column.right) << panel;
            EXPECT_GT(r.top, below) << panel;
            below = r.bottom;
        }
    }
    // The columns side by side, the transformations below both.
    EXPECT_GT(at("Right").left, at("Left").right);
    EXPECT_EQ(at("Right").top, at("Left").top);
    // The taller column decides: the transformations must clear both, whichever ends lower.
    EXPECT_GT(at("Transformations").top, std::max(at("Left").bottom, at("Right").bottom));
}

TEST_F(GeneratorToolWindowsTest, PostProcessingSwitchDisablesItsKnobsButNeverItsOwnCaptionBand) {
    OscillatorAdvancedSettings* window = OpenAdvanced();
    ASSERT_NE(window, nullptr);
    YControl* panel = Named(*window, "PostProcessing");
    ASSERT_NE(panel, nullptr);
    // The style's caption band (which holds the Enable and Wrap switches) is a child of the panel.
    auto* band = new YPlainControl(panel, YString("band"));
    band->captionPart = true;
    YCommand& enable = *window->postEnableCommand;
    // On, off and on again, so the knobs are also shown to come back after having been disabled.
    for (const bool on : {true, false, true}) {
        // The command carries its state as a single value, 1 or 0, which has to be set before the
        // event is run.
        enable.value.assign(1, on ? 1 : 0);
        YEventArgs32B args;
        args.sender = window;
        args.object = &enable;
        // Runs the handlers at once instead of queueing them, so the checks below need no pass
        // over the event queue.
        enable.OnExecute.ExecuteImmediately(args);
        EXPECT_EQ(Gen().PendingShape.PostEnable, on);
        EXPECT_EQ(Named(*window, "Offset")->IsEnabled(), on);
        EXPECT_EQ(Named(*window, "Scale")->IsEnabled(), on);
        // If the band were disabled with the knobs, the Enable switch in it could not be used to
        // turn post-processing back on.
        EXPECT_TRUE(band->IsEnabled()) << on;
    }
}

TEST_F(GeneratorToolWindowsTest, TransformationsStartCollapsedOnlyWithBothEnablesOff) {
    // Two bits cover the four combinations: bit 0 is TransformEnable, bit 1
    // AmplitudeTransformEnable. With enables = 2 the panel is open, yet the transform graph is
    // still disabled, since that graph follows bit 0 alone.
    for (int32_t enables = 0; enables < 4; ++enables) {
        Gen().Modulators.TransformEnable = (enables & 1) != 0;
        Gen().Modulators.AmplitudeTransformEnable = (enables & 2) != 0;
        // A new window for each combination, as the collapsed state is checked as it stands
        // straight after construction.
        OscillatorAdvancedSettings window(Gen(), *editor);
        EXPECT_EQ(window.transformationsPanel->IsCollapsed(), enables == 0) << enables;
        EXPECT_EQ(window.transformGraph->graphEditor->IsEnabled(), (enables & 1) != 0);
    }
}

TEST_F(GeneratorToolWindowsTest, CollapsedTransformationsKeepNoRoomAndOpenWithRoomForTheGraphs) {
    OscillatorAdvancedSettings* window = OpenAdvanced();
    ASSERT_NE(window, nullptr);
    // The measurement below needs a collapsed start, which a generator with both enables off
    // provides.
    ASSERT_TRUE(window->transformationsPanel->IsCollapsed());
    window->LayoutWindow();
    const int32_t collapsed = window->MinHeight();
    window->transformationsPanel->SetCollapsed(false);
    window->LayoutWindow();
    EXPECT_GT(window->MinHeight(), collapsed);
    // The window has to grow with its new minimum; otherwise the opened graphs would have no room.
    EXPECT_GE(window->Height(), window->MinHeight());
    EXPECT_GT(window->transformGraph->Height(), 0);
}

TEST_F(GeneratorToolWindowsTest, CustomSampleLoadsFromAFileAndAnEmptySampleChangesNothing) {
    OscillatorAdvancedSettings* window = OpenAdvanced();
    ASSERT_NE(window, nullptr);
    audio::AudioSample empty;
    // An empty sample ends in a message and must leave the generator as it was, with Depth still
    // disabled.
    window->UseCustomSample(empty);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], YString("The specified sample is empty."));
    EXPECT_FALSE(Gen().Modulators.CustomSampleAvailable);
    EXPECT_FALSE(Named(*window, "Depth")->IsEnabled());

    pick = temp.Path() / "cycle.wav";
    // 4800 frames at 48 kHz and 10 Hz are exactly one cycle, so the loaded shape starts at zero
    // and peaks a quarter of the way in.
    WriteSineWav(pick, 4800, 10);
    YEventArgs32B click;
    window->OnLoadCustomSample(click);
    ASSERT_EQ(fileWindows.size(), 1u);
    EXPECT_EQ(fileWindows[0], YString("File_AudioFileAnalysis"));
    // Still the one message from the empty sample: the load itself raised none.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Gen().Modulators.CustomSampleAvailable);
    EXPECT_TRUE(Named(*window, "Depth")->IsEnabled());
    EXPECT_TRUE(Named(*window, "Clear")->IsEnabled());
    // 2048 is a quarter of 8192, where the sine peaks at 20000 / 32768, about 0.61. The tolerance
    // allows for resampling 4800 frames to the table.
    EXPECT_NEAR(Gen().Modulators.CustomSample[2048], 20000.0 / 32768, 0.02);

    // Presets with and without the sample set Depth and Clear; the shape block round trip.
    Gen().PendingShape.Skew = 0.25;
    YXmlNode withSample(YString("preset"));
    ASSERT_TRUE(window->SavePreset(&withSample, 0, window, true, YString()));
    Click(*Named(*window, "Clear"));
    EXPECT_FALSE(Gen().Modulators.CustomSampleAvailable);
    EXPECT_FALSE(Named(*window, "Clear")->IsEnabled());
    YXmlNode without(YString("preset"));
    ASSERT_TRUE(window->SavePreset(&without, 0, window, true, YString()));
    // A value different from the stored one, so the 0.25 found after loading can only come from
    // the preset.
    Gen().PendingShape.Skew = -0.5;
    ASSERT_TRUE(window->LoadPreset(&withSample, window));
    EXPECT_DOUBLE_EQ(Gen().ActiveShape.Skew, 0.25);
    EXPECT_TRUE(Gen().Modulators.CustomSampleAvailable);
    EXPECT_TRUE(Named(*window, "Clear")->IsEnabled());
    ASSERT_TRUE(window->LoadPreset(&without, window));
    // Loading a preset without a sample must remove the one in use, not keep it.
    EXPECT_FALSE(Gen().Modulators.CustomSampleAvailable);
    EXPECT_FALSE(Named(*window, "Depth")->IsEnabled());
    YXmlNode again(YString("preset"));
    ASSERT_TRUE(window->SavePreset(&again, 0, window, true, YString()));
    // Saving straight after loading must give the same text, so nothing is lost or changed on the
    // way through the generator.
    EXPECT_EQ(Dump(without), Dump(again));
}

// ---- Harmonics generator ----

TEST_F(GeneratorToolWindowsTest, GeneratorOpensClampedAndRegeneratesOnEveryKnob) {
    // Out of range on purpose and set before the window opens; opening alone must bring it back to
    // 1.0.
    Gen().PendingHarmonics.Harmonicity = 1.7;
    OscillatorHarmonicsGenerator* window = OpenGenerator();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Name(), YString("SignalGenerator_Harmonics_Generator"));
    EXPECT_EQ(window->presetManager.presetSetName, YString("YOscillator_HarmonicGenerator"));
    EXPECT_DOUBLE_EQ(Gen().PendingHarmonics.Harmonicity, 1.0);
    // Defaults of the knobs; Averaging at half travel.
    ValueOf(*window, "Slope")->ResetToDefault();
    ValueOf(*window, "FundamentalMinimum")->ResetToDefault();
    EXPECT_EQ(ValueOf(*window, "Slope")->ToText(), YString("-50.0%"));
    EXPECT_EQ(ValueOf(*window, "FundamentalMinimum")->ToText(), YString("75.0%"));
    // Half travel reads about a quarter of the 256 maximum checked below, so this knob does not
    // run in a straight line up from zero.
    EXPECT_EQ(ValueOf(*window, "SampleAveraging")->NormalisedToText(0.5), YString("64.8x"));

    // A knob regenerates, applies and runs the editor's change event.
    const float before = Gen().ActiveHarmonics.Magnitudes[3];
    const int32_t changes = recorder.changes;
    Edit(*window, "Fullness", 1.0);
    EXPECT_DOUBLE_EQ(Gen().ActiveHarmonics.Fullness, 1.0);
    EXPECT_NE(Gen().ActiveHarmonics.Magnitudes[3], before);
    EXPECT_GT(recorder.changes, changes);

    // Two seeds: two timbres, the knobs kept.
    std::vector<int64_t> seeds;
    std::vector<float> timbres;
    for (int i = 0; i < 2; ++i) {
        Click(*Named(*window, "NewSeed"));
        // Read after each click, because the second click replaces the seed and the magnitudes of
        // the first.
        seeds.push_back(Gen().Source.Seed);
        timbres.push_back(Gen().ActiveHarmonics.Magnitudes[5] + Gen().ActiveHarmonics.Magnitudes[9]);
    }
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(timbres[0], timbres[1]);
    // A new seed changes the random part only; the settings the user made stay.
    EXPECT_DOUBLE_EQ(Gen().PendingHarmonics.Fullness, 1.0);

    // A preset from outside is brought into the same ranges.
    YXmlNode outside;
    // Each attribute is outside what the window accepts: 1.7 is held to 1.0, 900 to 256, and the
    // unknown mode name becomes index 2.
    definitiontest::Parse(outside, R"(<preset Harmonicity="1.7" SampleAveraging="900" DetectionMode="Sideways"/>)");
    ASSERT_TRUE(window->LoadPreset(&outside, window));
    EXPECT_DOUBLE_EQ(Gen().PendingHarmonics.Harmonicity, 1.0);
    EXPECT_DOUBLE_EQ(Gen().Source.SampleAveraging, 256.0);
    EXPECT_EQ(Gen().Source.DetectionMode, 2);
}

TEST_F(GeneratorToolWindowsTest, HostedAssignableKnobRegeneratesWithoutApplying) {
    OscillatorHarmonicsGenerator* window = OpenGenerator();
    ASSERT_NE(window, nullptr);
    int host = 0;
    // Any non-null address marks the generator as having an assign target. This local `host` hides
    // the fixture's window of the same name.
    Gen().AssignTarget = &host;
    Edit(*window, "Slope", 1.0);
    EXPECT_DOUBLE_EQ(Gen().PendingHarmonics.Slope, 1.0);
    // The active slope keeps its default of -0.5 (shown as -50.0%), while the pending one already
    // holds the edit.
    EXPECT_DOUBLE_EQ(Gen().ActiveHarmonics.Slope, -0.5);
    // The pointer refers to a local variable, so it is cleared before that variable goes out of
    // scope and while the generator still exists.
    Gen().AssignTarget = nullptr;
}

TEST_F(GeneratorToolWindowsTest, DetectionModeNames) {
    int32_t mode = 0;
    // The value works on `mode` through the pointer, so the tests read the result straight from
    // the variable.
    YValueDetectionMode value(&mode);
    struct Row {
        const char* text;
        int32_t index;
    };
    // Names match regardless of case, and text that matches none, the empty string included,
    // selects index 2.
    for (const Row& row :
         {Row{"Quick", 0}, Row{"accurate by DETECTION", 1}, Row{"Accurate by pitch", 2}, Row{"nonsense", 2}, Row{"", 2}}) {
        // Starting from 0 makes sure that a 2 was written by this row and not left by the one
        // before.
        mode = 0;
        value.SetFromText(YString(row.text));
        EXPECT_EQ(mode, row.index) << row.text;
    }
    // Three modes spread evenly over the travel: index / 2 gives 0.0, 0.5 and 1.0.
    EXPECT_EQ(value.NormalisedToText(0.0), YString("Quick"));
    EXPECT_EQ(value.NormalisedToText(0.5), YString("Accurate by detection"));
    EXPECT_EQ(value.NormalisedToText(1.0), YString("Accurate by pitch"));
    YXmlNode element;
    definitiontest::Parse(element, R"(<v id="mode" value="Sideways"/>)");
    value.ReadXml(element);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(value.defaultIndex, 2);
}

TEST_F(GeneratorToolWindowsTest, LoadingAFileShowsTheAnalyserButAnalysesOnlyAtTheMark) {
    OscillatorHarmonicsGenerator* window = OpenGenerator();
    ASSERT_NE(window, nullptr);
    // Nothing loaded: only the generator and the post-processor; the label goes with its switcher.
    for (const char* name :
         {"SampleRatio", "Sample", "SamplePeriod", "Log", "SampleAveraging", "DetectionMode", "DetectionModeLabel"})
        EXPECT_FALSE(Named(*window, name)->IsVisible()) << name;
    EXPECT_TRUE(Named(*window, "File")->IsVisible());

    pick = temp.Path() / "tone.wav";
    WriteSineWav(pick, 48000, 220);
    // A copy taken before loading, to show first that loading leaves the report alone and later
    // that analysis replaces it.
    const YString log = Gen().Source.AnalysisReport;
    Click(*Named(*window, "File"));
    ASSERT_EQ(fileWindows.size(), 1u);
    EXPECT_EQ(fileWindows[0], YString("File_AudioFileAnalysis"));
    EXPECT_EQ(Gen().Source.SampleFilePath, Native(pick));
    EXPECT_EQ(Gen().Source.AnalysisReport, log);
    // No frames in the analysed cycle: the file has been read, but no cycle has been extracted
    // from it yet.
    EXPECT_EQ(Gen().Source.AnalysedCycle.Frames(), 0);
    for (const char* name :
         {"SampleRatio", "Sample", "SamplePeriod", "Log", "SampleAveraging", "DetectionMode", "DetectionModeLabel"})
        EXPECT_TRUE(Named(*window, name)->IsVisible()) << name;

    // Moving the mark analyses.
    Gen().Source.SamplePosition = 0.5;
    YEventArgs24 moved;
    window->positionMark.Changed.ExecuteImmediately(moved);
    EXPECT_NE(Gen().Source.AnalysisReport, log);
    EXPECT_EQ(window->logBox->GetText(), Gen().Source.AnalysisReport);
    EXPECT_TRUE(Gen().Source.SampleAvailable);
    EXPECT_GT(Gen().Source.AnalysedCycle.Frames(), 0);
    // The display refers to the generator's own sample, not to a copy, so it depends on that
    // object staying in place.
    EXPECT_EQ(window->periodDisplay.sample, &Gen().Source.AnalysedCycle);

    // The preset keeps the path and the analysed harmonics; reloading reads the file again.
    YXmlNode preset(YString("preset"));
    ASSERT_TRUE(window->SavePreset(&preset, 0, window, true, YString()));
    // Emptied first, so the 48000 frames found after loading must have been read from the file
    // again.
    Gen().Source.AnalysisSample.Clear();
    ASSERT_TRUE(window->LoadPreset(&preset, window));
    EXPECT_EQ(Gen().Source.AnalysisSample.Frames(), 48000);
    YXmlNode again(YString("preset"));
    ASSERT_TRUE(window->SavePreset(&again, 0, window, true, YString()));
    EXPECT_EQ(Dump(preset), Dump(again));
}

TEST_F(GeneratorToolWindowsTest, StoredPathsNameOnlyRegularFiles) {
    OscillatorHarmonicsGenerator* window = OpenGenerator();
    ASSERT_NE(window, nullptr);
    const fs::path fifo = temp.Path() / "pipe.wav";
    // Opening a FIFO that has no writer blocks, and /dev/zero never ends. A loader that tried to
    // read either would hang, so the kind of file has to be checked before it is opened.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A directory with a .wav name: the extension alone must not be enough.
    fs::create_directories(temp.Path() / "folder.wav");
    // The folder must exist before the file is written, as an output stream creates no
    // directories.
    fs::create_directories(temp.Path() / "sub");
    WriteSineWav(temp.Path() / "sub" / "tone.wav", 9000, 220);
    struct Row {
        std::string path;
        bool loads;
    };
    const Row rows[] = {{fifo.string(), false},
                        {"/dev/zero", false},
                        {(temp.Path() / "folder.wav").string(), false},
                        {(temp.Path() / "missing.wav").string(), false},
                        {(temp.Path() / "sub" / "tone.wav").string(), true}};
    for (const Row& row : rows) {
        YXmlNode preset(YString("preset"));
        // The path is put into a preset through the generator's own exchange, so the row is stored
        // the way a saved preset stores it.
        YXmlExchange save(preset, YXmlExchange::kSave);
        Gen().Source.SampleFilePath = FromNative(row.path);
        Gen().ExchangeHarmonicsSettings(save);
        Gen().Source.AnalysisSample.Clear();
        const auto start = std::chrono::steady_clock::now();
        // Loading succeeds for the refused paths too; just the sample stays empty and its controls
        // hidden.
        ASSERT_TRUE(window->LoadPreset(&preset, window));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << row.path;
        EXPECT_EQ(Gen().Source.AnalysisSample.Frames() > 0, row.loads) << row.path;
        EXPECT_EQ(Named(*window, "Sample")->IsVisible(), row.loads) << row.path;
    }
    // Refused paths are passed over silently, without a message box.
    EXPECT_TRUE(boxes.empty());
    // A stored path written with '\' separators reads as the same file.
    std::string windowsStyle = (temp.Path() / "sub" / "tone.wav").string();
    for (char& c : windowsStyle)
        if (c == '/') c = '\\';
    Gen().Source.SampleFilePath = FromNative(windowsStyle);
    Gen().Source.AnalysisSample.Clear();
    EXPECT_TRUE(window->LoadStoredFile());
}

// ---- Custom shape ----

TEST_F(GeneratorToolWindowsTest, CustomShapeWindowShowsBarsAndCancelRestoresTheShape) {
    PressEditorButton("Custom", "edit");
    auto* window = dynamic_cast<CustomShapeEditorWindow*>(editor->customShapeWindow.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Name(), YString("SignalGenerator_EnvelopeEditor"));
    EXPECT_EQ(window->GetCaption(), YString("Edit the signal shape"));
    // The window edits the generator's own envelope and not a copy, so Cancel has to put the old
    // shape back.
    EXPECT_EQ(window->Envelope(), &Gen().Modulators.Envelope);
    EXPECT_EQ(window->presetManager.presetSetName, YString("YOscillatorCustomShape"));
    YString file;
    window->presetManager.GetUserFileName(file);
    // The expected file name is 30 characters long; comparing just the end leaves the folder out
    // of the check.
    EXPECT_EQ(ToNative(file).substr(ToNative(file).size() - 30), "YOscillatorCustomShape.presets");
    YGraphEditor& graph = *window->graphEditor;
    EXPECT_EQ(graph.XAxis, &window->barAxis);
    EXPECT_EQ(graph.YAxis, &window->yAxis);
    // The axis covers four bars numbered from 1, so a position x reads as 1 + 4 * x: 0.5 gives
    // 3.00 and the right end 5.00.
    for (const auto& [x, text] : {std::pair{0.0, "1.00"}, std::pair{0.5, "3.00"}, std::pair{1.0, "5.00"}})
        EXPECT_EQ(graph.FormatXValue(graph.rangeMinX + x * (graph.rangeMaxX - graph.rangeMinX)), YString(text)) << x;

    // The bars at the whole range, the beats once zoomed in.
    auto captions = [&](double from, double to) {
        markuptest::TestStyle style;
        YBitmap bitmap(YPixelSize{600, 20});
        markuptest::TestDrawer drawer(style, bitmap);
        AxisLayout layout;
        std::vector<std::string> texts;
        if (window->barAxis.Layout(drawer, {0, 0, 600, 12}, 1, layout, {}, from, to, 3))
            for (const AxisLabel& label : layout.labels) texts.push_back(ToNative(widgettest::CaptionText(label.caption)));
        return texts;
    };
    EXPECT_EQ(captions(0, 1), (std::vector<std::string>{"1", "2", "3", "4", ""}));  // the end mark has none
    // A quarter of the range is the first bar alone, wide enough for its beats, so captions such
    // as 1.2 and 1.4 appear.
    const std::vector<std::string> zoomed = captions(0, 0.25);
    EXPECT_NE(std::find(zoomed.begin(), zoomed.end(), "1.2"), zoomed.end());
    EXPECT_NE(std::find(zoomed.begin(), zoomed.end(), "1.4"), zoomed.end());

    // Draw, then Cancel: the generator's shape exactly as before.
    auto saved = [&] {
        YXmlNode node(YString("e"));
        YXmlExchange exchange(node, YXmlExchange::kSave);
        Gen().Modulators.Envelope.Exchange(exchange, false);
        return Dump(node);
    };
    const std::string before = saved();
    audio::YEnvelope& envelope = Gen().Modulators.Envelope;
    envelope.Point(0).Y = 0.123;
    envelope.ResetToLine(0.3, 0.9);
    // Makes sure the edits really changed the saved form; otherwise the comparison after Cancel
    // would prove nothing.
    ASSERT_NE(saved(), before);
    window->OnCancel();
    EXPECT_EQ(saved(), before);
    // The button closes it again.
    PressEditorButton("Custom", "edit");
    // Unlike the advanced window, which is hidden and kept, this one is destroyed when its button
    // closes it.
    EXPECT_EQ(editor->customShapeWindow, nullptr);
}

TEST_F(GeneratorToolWindowsTest, ButtonsWriteEachWindowsManualSection) {
    struct Row {
        const char* box;
        const char* button;
        const char* text;
    };
    // The "Generator" button is part of the harmonics mode, so that mode is shown before the rows
    // are looked up.
    ShowHarmonicsMode();
    for (const Row& row : {Row{"Advanced", "Advanced", "Advanced settings"}, Row{"Custom", "edit", "custom shape editor"},
                           Row{nullptr, "Generator", "Harmonics generator"}}) {
        // A row without a box is searched for in the whole editor.
        YControl* button = row.box != nullptr ? Named(*Named(*editor, row.box), row.button) : Named(*editor, row.button);
        ASSERT_NE(button, nullptr) << row.button;
        DocumentationWriter writer;
        YEventArgs24 record;
        record.sender = button;
        // The writer travels as an integer in the event's value, and the handler adds its section
        // to it. The event runs at once, while the local writer is alive.
        record.value = reinterpret_cast<intptr_t>(&writer);
        button->DocumentationEvent.ExecuteImmediately(record);
        EXPECT_NE(writer.Body().find(row.text), std::string::npos) << row.button;
    }
    // Temporary windows: none is kept.
    EXPECT_EQ(editor->advancedWindow, nullptr);
    EXPECT_EQ(editor->customShapeWindow, nullptr);
    EXPECT_EQ(editor->harmonicsGeneratorWindow, nullptr);
}

}  // namespace
}  // namespace veltrane::editors
