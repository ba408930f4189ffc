/*
 * Drives a signal generator editor in a headless window and checks what its controls do to the
 * audio::SignalGenerator behind it. Edits land in the generator's pending blocks, and the tests
 * then look at the active blocks, the computed table, the raised events or the painted pixels to
 * see how far a change has travelled. The fixture builds a new editor for each test and counts its
 * OnChange calls in one shared counter. Reactions may wait in GlobalEventQueue, so the fixture's
 * input helpers drain it before they return. Process-wide state, such as the font library, the
 * control class and the window factory, is undone when a test ends.
 */
#include "editors/signal_generator/signal_generator_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/generator/signal_generator.h"
#include "core/containers/hashed_name.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "editors/graph/step_sequencer_editor.h"
#include "editors/signal_generator/shape_menu.h"
#include "editors/signal_generator/wavetable_view.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/font/font_library.h"
#include "gui/control/documentation_generator.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/control_creators.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/knob.h"
#include "gui/window/gpu_settings.h"
#include "io/text/variant.h"
#include "presets/preset_button.h"
#include "presets/preset_command.h"
#include "presets/startup/preset_startup.h"
#include "tests/gui/definitions/definition_fixture.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

// Depth-first search in child order: a child is tested before its own descendants, and the first
// match wins. The starting control itself is not tested, so a box and a button inside it may share
// a name: searching from the box "Advanced" finds the button "Advanced". Names such as "edit"
// occur in several boxes, so look up the box first and search from there. Returns null when
// nothing matches.
YControl* FindNamedControl(YControl& control, const char* name) {
    for (YControl* child : control.Children()) {
        if (child->Name() == YString(name)) return child;
        if (YControl* found = FindNamedControl(*child, name)) return found;
    }
    return nullptr;
}

// Returns "(none)" for a missing attribute, so that a test can tell it from one that is present
// but empty, which gives "".
std::string GeneratorAttribute(YXmlNode& node, const char* name) {
    YString text;
    return node.HasAttribute(YHashedName::FromLiteral(name))
               ? ToNative(node.GetAttributeText(text, YHashedName::FromLiteral(name), YString()))
               : std::string("(none)");
}

// Counts how often an event reached it and ignores the arguments. The separate methods exist
// because a handler has to match the argument type of the event it is connected to.
struct GeneratorChangeCounter : YEventReceiver {
    void Count(YEventArgs24&) { ++count; }
    void Count32(YEventArgs32&) { ++count; }
    int32_t count = 0;
};

// Gives each test a laid-out 900 x 420 window with the editor as its client control. The counter
// is connected last, so nothing raised during construction or layout is counted and tests start
// from 0.
class SignalGeneratorEditorTest : public widgettest::WidgetTest {
protected:
    SignalGeneratorEditorTest() {
        AcquireFontLibrary();
        InstallSignalGeneratorEditor();
        window = MakeWindow(900, 420);
        editor = new SignalGeneratorEditor(window, YString("sg"));
        window->SetClientControl(editor);
        window->LayoutWindow();
        editor->OnChange.Connect(&changes, &GeneratorChangeCounter::Count);
    }
    // Clears the global hooks first, then destroys the widget tree while the font library is still
    // held. Resetting root in the body also means the tree goes before the member counter that its
    // events point to, since members are destroyed only after the body has run.
    ~SignalGeneratorEditorTest() override {
        SetGeneratorWindowFactory({});
        SetControlClass(YString("signalgeneratoreditor"), {});
        root.reset();
        audio::SetPresetBindingFactory(nullptr);
        ReleaseFontLibrary();
    }
    audio::SignalGenerator& Gen() { return editor->Generator(); }
    // Null both when no control has the name and when the control found is not a button.
    YButton* Button(const char* name) { return dynamic_cast<YButton*>(FindNamedControl(*editor, name)); }
    YPixelPoint Centre(YControl& control) {
        const YPixelPoint at = control.WindowPosition();
        return {at.x + control.Width() / 2, at.y + control.Height() / 2};
    }
    // Sends a real press and release at the control's centre, so the window's own routing decides
    // who receives them. The release code is taken as the press code plus 3, which holds for the
    // left and right buttons used here. Modifiers are set on the headless platform as well as in
    // the events, because code may ask either one, and are cleared again so that they don't leak
    // into the next input.
    void Click(YControl& control, int32_t downKind = InputEvent::kLeftDown, uint8_t modifiers = 0) {
        headless->SetModifiers(modifiers);
        const YPixelPoint at = Centre(control);
        Inject(window, downKind, at.x, at.y, 0, modifiers);
        Inject(window, downKind + 3, at.x, at.y, 0, modifiers);
        GlobalEventQueue().ExecutePending();
        headless->SetModifiers(0);
    }
    // Calls the button's click directly, without mouse input, so position and overlap play no
    // part. Modifiers reach the handler through the headless platform alone. The queue is drained
    // before they are cleared, so a deferred handler still sees them.
    void Press(YButton& button, uint8_t modifiers = 0) {
        headless->SetModifiers(modifiers);
        button.Click({0, 0});
        GlobalEventQueue().ExecutePending();
        headless->SetModifiers(0);
    }

    YControl* window = nullptr;
    SignalGeneratorEditor* editor = nullptr;
    GeneratorChangeCounter changes;
};

TEST_F(SignalGeneratorEditorTest, BuildsTheFaceBoundToItsGenerator) {
    EXPECT_EQ(editor->ContentType(), 5);
    EXPECT_EQ(editor->GetPlasticAxes(), 3);
    for (const char* name : {"ModeShape", "ConvertToHarmonics", "ModeHarmonics", "ModeNormal", "Shape", "sin", "tri",
                             "rect", "saw", "CustomShapeDepth", "StepDepth", "Smooth", "Advanced", "Viewer", "Harmonics",
                             "Generator", "Random", "Magnitudes", "Phases"})
        EXPECT_NE(FindNamedControl(*editor, name), nullptr) << name;
    // The four pictures: 32 x 22, each drawn, no two alike.
    const YAlphaMask* masks[] = {&editor->sineIcon, &editor->triangleIcon, &editor->rectangleIcon, &editor->sawIcon};
    for (int32_t i = 0; i < 4; ++i) {
        // The sizes are asserted, not just expected, because the loops and memcmp below read 32 *
        // 22 = 704 bytes from each mask.
        ASSERT_EQ(masks[i]->Width(), 32);
        ASSERT_EQ(masks[i]->Height(), 22);
        int32_t covered = 0;
        // Counts pixels more than half covered; over 30 of the 704 rules out a blank picture.
        for (int32_t p = 0; p < 32 * 22; ++p) covered += masks[i]->Bytes()[p] > 128;
        EXPECT_GT(covered, 30) << i;
        // Comparing only with earlier masks covers each of the six pairs once.
        for (int32_t j = 0; j < i; ++j)
            EXPECT_NE(std::memcmp(masks[i]->Bytes(), masks[j]->Bytes(), 32 * 22), 0) << i << " " << j;
    }
    EXPECT_EQ(Gen().Source.Count, 32);
    EXPECT_EQ(editor->Presets().presetSetName, YString("YOscivane"));
    // The knobs edit the generator's pending block in place.
    EXPECT_EQ(editor->shapeValue.Get(), Gen().PendingShape.Shape);
    // Written behind the knob's back, with no notification: the bound value can only report 0.3 if
    // it refers to the same storage.
    Gen().PendingShape.Smoothness = 0.3;
    EXPECT_EQ(editor->smoothnessValue.Get(), 0.3);
}

// The mode buttons show their names in the caption they paint (they were blank: the text went to
// the control base's own caption, which a button never paints).
TEST_F(SignalGeneratorEditorTest, ModeButtonsPaintTheirNames) {
    // std::pair deduces const char* for both members, so the two entries share one type although
    // their literals differ in length. The first member is the control's name, the second the text
    // it shows; "ModeShape" reads "Normal".
    for (const auto& [name, text] : {std::pair{"ModeShape", "Normal"}, std::pair{"ModeHarmonics", "Harmonics"}}) {
        YButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(ToNative(widgettest::CaptionText(button->GetCaption(nullptr, 0, 0))), text) << name;
    }
}

// Mode 0 shows the shape panel and mode 1 the harmonics panel. The mode buttons act as a pair in
// which exactly one is on, and converting is possible only from mode 0.
TEST_F(SignalGeneratorEditorTest, ModeButtonsAndConvertKeepTheFaceInLine) {
    YButton* shape = Button("ModeShape");
    YButton* harmonics = Button("ModeHarmonics");
    YButton* convert = Button("ConvertToHarmonics");
    // Kept from before the panels are swapped, to show at the end that a new layout leaves the
    // editor's outer size alone.
    const YPixelSize size{editor->Width(), editor->Height()};
    Press(*shape);  // pressed again in Normal mode: stays on
    EXPECT_EQ(Gen().Mode, 0);
    EXPECT_TRUE(shape->IsOn());
    EXPECT_FALSE(harmonics->IsOn());
    EXPECT_TRUE(convert->IsEnabled());
    EXPECT_TRUE(editor->shapePanel->IsVisible());
    Press(*harmonics);
    EXPECT_EQ(Gen().Mode, 1);
    EXPECT_FALSE(shape->IsOn());
    EXPECT_TRUE(harmonics->IsOn());
    EXPECT_FALSE(convert->IsEnabled());
    EXPECT_TRUE(editor->harmonicsPanel->IsVisible());
    EXPECT_FALSE(editor->shapePanel->IsVisible());
    Press(*shape);
    EXPECT_EQ(Gen().Mode, 0);
    // Taken after the mode presses, so that only the change raised by the conversion is counted.
    const int32_t before = changes.count;
    Press(*convert);
    EXPECT_EQ(Gen().Mode, 1);
    EXPECT_TRUE(editor->harmonicsPanel->IsVisible());
    EXPECT_EQ(changes.count, before + 1);
    window->LayoutWindow();
    EXPECT_EQ(editor->Width(), size.width);
    EXPECT_EQ(editor->Height(), size.height);
}

// Each quick button must write its exact shape number, apply it and raise both the generator's
// shape event and the editor's OnChange once. Comparing both counters with n after every press
// catches a missing event as well as a doubled one.
TEST_F(SignalGeneratorEditorTest, QuickShapesSetExactShapesAndRaiseTheShapeEventOnce) {
    GeneratorChangeCounter shapeEvents;
    Gen().GroupEvents[kShapeEvent].Connect(&shapeEvents, &GeneratorChangeCounter::Count);
    const struct {
        const char* name;
        double shape;
    } cases[] = {{"sin", 5.0}, {"tri", 1.0}, {"rect", 11.0}, {"saw", 13.0}};
    int32_t n = 0;
    for (const auto& c : cases) {
        Press(*Button(c.name));
        ++n;
        EXPECT_EQ(Gen().PendingShape.Shape, c.shape) << c.name;
        EXPECT_EQ(Gen().ActiveShape.Shape, c.shape) << c.name;  // applied at once
        EXPECT_EQ(shapeEvents.count, n);
        EXPECT_EQ(changes.count, n);
    }
}

// Listeners of a parameter event may read the active block straight away, so the pending value has
// to be applied before the event is raised. Checking after the call would not show that order,
// hence a watcher that samples the active value from inside the event.
TEST_F(SignalGeneratorEditorTest, KnobEditsReachTheGeneratorBeforeItsParameterEvent) {
    // Lies outside the values used here: if the event never fires, -1 remains and the check fails.
    double seenActive = -1;
    struct Watcher : YEventReceiver {
        audio::SignalGenerator* gen;
        double* seen;
        void On(YEventArgs24&) { *seen = gen->ActiveShape.Smoothness; }
    } watcher;
    watcher.gen = &Gen();
    watcher.seen = &seenActive;
    Gen().GroupEvents[kSmoothnessEvent].Connect(&watcher, &Watcher::On);
    // Since the knob is bound to the pending block, writing the field and raising the knob's
    // change event does the same as turning it.
    Gen().PendingShape.Smoothness = 0.75;
    editor->smoothKnob->ExecuteOnChange();
    EXPECT_EQ(seenActive, 0.75);
    EXPECT_EQ(changes.count, 1);
}

// With a target assigned, Assignable set and shape changes interpolated, a harmonic edit doesn't
// recompute in the editor. It posts a request, and repeated edits fold into the one already
// waiting: five edits give five OnChange calls but a single pending request.
TEST_F(SignalGeneratorEditorTest, HostedHarmonicEditsPostOneRequest) {
    int host = 0;
    GeneratorChangeCounter requests;
    Gen().GroupEvents[kRecomputeRequestEvent].Connect(&requests, &GeneratorChangeCounter::Count);
    Gen().AssignTarget = &host;
    Gen().Assignable = true;
    Gen().InterpolateShapeChanges = true;
    Gen().Mode = 1;
    Gen().PendingHarmonics.Magnitudes[3] = 0.5f;
    YEventArgs32 edit;
    edit.sender = &editor->harmonicsViews.magnitudes;
    for (int32_t i = 0; i < 5; ++i) editor->harmonicsViews.magnitudes.Changed.ExecuteImmediately(edit);
    EXPECT_EQ(Gen().GroupEvents[kRecomputeRequestEvent].PendingCount(), 1);
    EXPECT_NE(Gen().ActiveHarmonics.Magnitudes[3], 0.5f);  // the host recomputes in its own time
    EXPECT_EQ(changes.count, 5);
    // The request listener is reached only when the queue runs, and then once for the whole burst.
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(requests.count, 1);
    // Without interpolation of shape changes every edit recomputes at once.
    Gen().InterpolateShapeChanges = false;
    // The queue is not drained after this edit: the active block must hold 0.5 already, with no
    // request left behind.
    editor->harmonicsViews.magnitudes.Changed.ExecuteImmediately(edit);
    EXPECT_EQ(Gen().GroupEvents[kRecomputeRequestEvent].PendingCount(), 0);
    EXPECT_EQ(Gen().ActiveHarmonics.Magnitudes[3], 0.5f);
}

TEST_F(SignalGeneratorEditorTest, StateCarriesTheSettingsUnderValue) {
    Gen().PendingShape.Shape = 7.25;
    Gen().PendingShape.Smoothness = 0.4;
    YXmlNode state(YString("sg"));
    EXPECT_TRUE(editor->SaveState(state));
    // Returns the node SaveState wrote. Had it written none, a new empty node would come back and
    // the next check would see "(none)".
    YXmlNode* value = state.GetOrAddSubItem(YString("value"));
    EXPECT_EQ(GeneratorAttribute(*value, "value"), "7.25");

    // Round trip into a fresh editor, applied and recomputed.
    auto* other = new SignalGeneratorEditor(window, YString("other"));
    // One setting is checked in the pending block and another in the active one, so loading has to
    // fill the first and also apply it.
    other->LoadState(state);
    EXPECT_EQ(other->Generator().PendingShape.Shape, 7.25);
    EXPECT_EQ(other->Generator().ActiveShape.Smoothness, 0.4);

    // Without "value" every setting takes its default.
    YXmlNode empty(YString("sg"));
    // The editor holds 7.25 and 0.4 at this point; a missing node must replace them with the
    // defaults 5.0 and 0.0, not leave them as they are.
    other->LoadState(empty);
    EXPECT_EQ(other->Generator().ActiveShape.Shape, 5.0);
    EXPECT_EQ(other->Generator().ActiveShape.Smoothness, 0.0);

    // A top-level editor without "savesubcontrolstate" neither writes nor reads the settings.
    other->SetTopWindow(true);
    other->saveSubControlState = false;
    YXmlNode top(YString("sg"));
    other->SaveState(top);
    EXPECT_EQ(top.ChildCount(), 0);
    // The state still carries 7.25, so a pending 9 that survives the load shows that the settings
    // were not read.
    other->Generator().PendingShape.Shape = 9;
    other->LoadState(state);
    EXPECT_EQ(other->Generator().PendingShape.Shape, 9.0);
    other->SetTopWindow(false);
    delete other;
}

// Only the id is stored. On loading, a missing name is derived from the id as the text after its
// last "~": "A~B~Choir" gives "Choir", an id without "~" is its own name, and "A~B~" gives an
// empty one. A stored name takes precedence over the derived one.
TEST_F(SignalGeneratorEditorTest, CurrentPresetIdentityTable) {
    // Saving: the id only, never the name; nothing for an empty id.
    CurrentPresetInfo current{YString("Warm"), YString("Pads~Warm")};
    YXmlNode saved(YString("value"));
    YXmlExchange save(saved, YXmlExchange::kSave);
    ExchangeCurrentPresetInfo(current, save);
    EXPECT_EQ(GeneratorAttribute(saved, "CurrentPresetID"), "Pads~Warm");
    EXPECT_EQ(GeneratorAttribute(saved, "CurrentPresetName"), "(none)");
    CurrentPresetInfo none;
    YXmlNode unsaved(YString("value"));
    YXmlExchange saveNone(unsaved, YXmlExchange::kSave);
    ExchangeCurrentPresetInfo(none, saveNone);
    EXPECT_EQ(GeneratorAttribute(unsaved, "CurrentPresetID"), "(none)");

    const struct {
        const char* id;    // null: no attribute
        const char* name;  // null: no attribute
        const char* wantId;
        const char* wantName;
    } cases[] = {
        {"A~B~Choir", nullptr, "A~B~Choir", "Choir"},
        {"Choir", nullptr, "Choir", "Choir"},
        {"A~B~", nullptr, "A~B~", ""},
        {nullptr, nullptr, "", ""},
        {"A~B~Choir", "Mine", "A~B~Choir", "Mine"},
        {nullptr, "Mine", "", "Mine"},
    };
    for (const auto& c : cases) {
        YXmlNode node(YString("value"));
        YVariant text;
        // The comma joins both calls into one statement, so the condition governs the two of them.
        if (c.id != nullptr)
            text.SetText(YString(c.id)), node.SetAttribute(YHashedName::FromLiteral("CurrentPresetID"), text);
        if (c.name != nullptr)
            text.SetText(YString(c.name)), node.SetAttribute(YHashedName::FromLiteral("CurrentPresetName"), text);
        // Starts with leftovers on purpose: absent attributes must clear both fields, and a case
        // that left them untouched would still read "old".
        CurrentPresetInfo loaded{YString("old"), YString("old")};
        // Without the kSave flag the exchange runs in the other direction, from the node into the
        // struct.
        YXmlExchange load(node, 0);
        ExchangeCurrentPresetInfo(loaded, load);
        EXPECT_EQ(ToNative(loaded.path), c.wantId);
        EXPECT_EQ(ToNative(loaded.name), c.wantName);
    }

    // Through the generator's settings, as the window state saves them.
    editor->Presets().currentPreset->path = YString("Basses~Round");
    YXmlNode state(YString("sg"));
    editor->SaveState(state);
    EXPECT_EQ(GeneratorAttribute(*state.GetOrAddSubItem(YString("value")), "CurrentPresetID"), "Basses~Round");
    // Both fields are emptied first, so "Round" can only come from the saved id "Basses~Round".
    editor->Presets().currentPreset->path = YString();
    editor->Presets().currentPreset->name = YString();
    editor->LoadState(state);
    EXPECT_EQ(ToNative(editor->Presets().currentPreset->name), "Round");
}

TEST_F(SignalGeneratorEditorTest, HelpResetAndDocumentation) {
    YXmlNode help(YString("help"));
    editor->SetHelp(YString());
    editor->GetHelp(help);
    // An empty help text still writes the attribute; leaving it out would give "(none)".
    EXPECT_EQ(GeneratorAttribute(help, "info"), "");
    editor->SetHelp(YString("Designs a cycle."));
    editor->GetHelp(help);
    // rfind with position 0 is a prefix test: the help must begin with the given text and may
    // continue with more.
    EXPECT_EQ(GeneratorAttribute(help, "info").rfind("Designs a cycle.", 0), 0u);

    editor->ResetState();
    EXPECT_EQ(Gen().PendingShape.EnvelopeDepth, 0.25);
    EXPECT_EQ(Gen().PendingShape.StepDepth, 0.25);
    EXPECT_EQ(Gen().PendingShape.Smoothness, 0.5);
    // The view and the knobs agree: the three depths are applied too.
    EXPECT_EQ(Gen().ActiveShape.Smoothness, 0.5);
    EXPECT_EQ(Gen().ActiveShape.StepDepth, 0.25);
}

// Writing the manual also covers the harmonics side, although the editor stands in mode 0.
// Whatever it changes on the way has to be put back: the mode, both pending blocks, the visible
// panel, the lit button and the computed table.
TEST_F(SignalGeneratorEditorTest, WritingTheManualKeepsTheUsersSound) {
    Gen().PendingShape.Shape = 7.5;
    Gen().PendingHarmonics.Magnitudes[2] = 0.125f;
    Gen().ApplyPendingSettings();
    Gen().Recompute();
    // Taken after an explicit apply and recompute, so it belongs to the settings above. The later
    // comparison is exact, so the table must come back bit for bit in this entry, not just nearly.
    const float sample = Gen().Table()[100];
    DocumentationWriter writer;
    editor->WriteDocumentation(&writer);
    EXPECT_NE(writer.Body().find("Magnitudes graph"), std::string::npos);
    EXPECT_EQ(Gen().Mode, 0);
    EXPECT_EQ(Gen().PendingShape.Shape, 7.5);
    EXPECT_EQ(Gen().PendingHarmonics.Magnitudes[2], 0.125f);
    EXPECT_EQ(Gen().Table()[100], sample);
    EXPECT_TRUE(editor->shapePanel->IsVisible());
    EXPECT_TRUE(Button("ModeShape")->IsOn());
}

TEST_F(SignalGeneratorEditorTest, DocumentationListenersOnlyWhenDocIsNot2) {
    // "edit" exists in more than one box, so the search starts from "Step".
    YControl* stepEdit = FindNamedControl(*FindNamedControl(*editor, "Step"), "edit");
    EXPECT_EQ(stepEdit->DocumentationEvent.ListenerCount(), 1);
    const int32_t doc = GlobalGuiSettings().doc.load();
    GlobalGuiSettings().doc = 2;
    // The doc setting counts while the editor is being built, so it is 2 only around this
    // constructor. It is global and is restored at once, before any check can fail.
    auto* quiet = new SignalGeneratorEditor(window, YString("quiet"));
    GlobalGuiSettings().doc = doc;
    // The "Advanced" box holds a button of the same name, the other two an "edit" button. The
    // inner search skips the box it starts from, so it reaches the button.
    for (const char* box : {"Step", "Custom", "Advanced"})
        EXPECT_EQ(FindNamedControl(*FindNamedControl(*quiet, box), box == std::string("Advanced") ? "Advanced" : "edit")
                      ->DocumentationEvent.ListenerCount(),
                  0)
            << box;
    EXPECT_EQ(FindNamedControl(*quiet, "Generator")->DocumentationEvent.ListenerCount(), 0);
    delete quiet;
}

TEST_F(SignalGeneratorEditorTest, ShapeMenuChoosesShapesAndCtrlResetsThePhase) {
    YEventArgs24 choice;
    // The value is the row of the menu and also the shape number, from 0 to 15.
    choice.value = 11;  // "Rectangle"
    editor->OnShapeChosen(choice);
    EXPECT_EQ(Gen().PendingShape.Shape, 11.0);
    EXPECT_EQ(Gen().ActiveShape.Shape, 11.0);
    EXPECT_EQ(changes.count, 1);
    // 16 is the first value past the last row. Values out of range leave the shape alone and raise
    // no OnChange, so the count below stays at 1.
    for (int64_t ignored : {int64_t{16}, int64_t{99}, int64_t{-1}}) {
        choice.value = ignored;
        editor->OnShapeChosen(choice);
        EXPECT_EQ(Gen().PendingShape.Shape, 11.0);
    }
    EXPECT_EQ(changes.count, 1);

    // Ctrl + right click on the view: the phase back to 0, no menu.
    GeneratorChangeCounter phaseEvents;
    Gen().GroupEvents[kPhaseEvent].Connect(&phaseEvents, &GeneratorChangeCounter::Count);
    Gen().PendingShape.Phase = 0.4;
    Click(*editor->viewer, InputEvent::kRightDown, InputEvent::kCtrl);
    EXPECT_EQ(Gen().PendingShape.Phase, 0.0);
    EXPECT_EQ(Gen().ActiveShape.Phase, 0.0);
    EXPECT_EQ(phaseEvents.count, 1);
    // The menu pictures are made only when the menu opens, so a null first icon shows that the
    // Ctrl click did not get that far.
    EXPECT_EQ(editor->shapeIcons[0], nullptr);

    // A plain right click opens the menu of 16 pictures; choosing its row 11 sets the shape.
    Gen().PendingShape.Shape = 3;
    // The shape was moved to 3 beforehand, so the 11 checked below has to come from the chosen
    // row.
    Click(*editor->viewer, InputEvent::kRightDown);
    YPopupList* menu = nullptr;
    // The popup is a child of the root container, not of the editor or its window. The loop has no
    // break, so with several matches the last one is taken.
    for (YControl* w : root->Children())
        if (auto* popup = dynamic_cast<YPopupList*>(w); popup != nullptr && popup->Name() == YString("Menu")) menu = popup;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Items().GetCount(), 16);
    ASSERT_NE(editor->shapeIcons[15], nullptr);
    widgettest::ChooseMenuRow(menu, 11);
    EXPECT_EQ(Gen().PendingShape.Shape, 11.0);

    // Icons drawn at another GUI scale are drawn again.
    const int32_t width1 = editor->shapeIcons[0]->Width();
    headless->SetWindowScale(window->Native()->handle, 1.5);
    Click(*editor->viewer, InputEvent::kRightDown);
    ASSERT_NE(editor->shapeIcons[0], nullptr);
    // The "| 1" makes the width odd, which leaves a single middle column. At scale 1 the 60
    // becomes 61, the value kept in width1; a scaled 90 would become 91.
    EXPECT_EQ(editor->shapeIcons[0]->Width(), editor->StyleInstance().ScaleSize(60) | 1);
    EXPECT_EQ(width1, 61);
}

TEST_F(SignalGeneratorEditorTest, ShapeIconsAreSixtyOneByFortyOneAroundRowTwenty) {
    editor->DrawShapeIcon(audio::ShapeRectangle);
    YBitmap& icon = *editor->shapeIcons[audio::ShapeRectangle];
    ASSERT_EQ(icon.Width(), 61);
    ASSERT_EQ(icon.Height(), 41);
    // Alpha is the top byte of a 32-bit pixel, and rows follow each other without a gap: (15, 10)
    // is index 10 * 61 + 15 = 625.
    const auto alpha = [&](int32_t x, int32_t y) { return icon.Pixels()[y * icon.Width() + x] >> 24; };
    // The rectangle's first half is +1 (row 0), its second half -1 (row 40); the area between the
    // centre row and the curve is translucent, outside it transparent.
    EXPECT_GT(alpha(15, 0), 200u);
    EXPECT_GT(alpha(45, 40), 200u);
    EXPECT_GT(alpha(15, 10), 0u);
    EXPECT_LT(alpha(15, 10), 128u);
    EXPECT_EQ(alpha(15, 30), 0u);
    EXPECT_EQ(alpha(45, 5), 0u);
}

// The caption and enabled flags follow the manager's fields only when RefreshPresetsButton runs,
// so each change below is followed by a call. With no current preset name the button falls back to
// "Presets".
TEST_F(SignalGeneratorEditorTest, PresetsButtonShowsTheCurrentPreset) {
    YPresetManager& presets = editor->Presets();
    ASSERT_NE(presets.presetCommand, nullptr);
    const auto shown = [&] { return ToNative(widgettest::CaptionText(presets.presetCommand->wideCaption)); };
    RefreshPresetsButton(presets);
    EXPECT_EQ(shown(), "Presets");
    EXPECT_NE(presets.presetCommand->flags & YCommand::kEnabled, 0);
    presets.currentPreset->name = YString("Round");
    RefreshPresetsButton(presets);
    EXPECT_EQ(shown(), "Round");
    // Without a preset set there is nothing to choose from: the button and every command in the
    // list are disabled.
    presets.presetSetName = YString();
    RefreshPresetsButton(presets);
    EXPECT_EQ(presets.presetCommand->flags & YCommand::kEnabled, 0);
    for (YCommand* command : presets.commands) EXPECT_EQ(command->flags & YCommand::kEnabled, 0);
    // A bar made without the name on its button keeps its caption.
    presets.showPresetName = false;
    // With the name display off, the caption must stay "Round" and not follow the new name.
    presets.currentPreset->name = YString("Other");
    RefreshPresetsButton(presets);
    EXPECT_EQ(shown(), "Round");
}

TEST_F(SignalGeneratorEditorTest, PresetsButtonTogglesThePresetWindow) {
    InstallPresetServices();  // the presets window, as the program's start installs it
    auto* presets = dynamic_cast<YButton*>(FindNamedControl(*FindNamedControl(*editor, "Advanced"), "Presets"));
    ASSERT_NE(presets, nullptr);
    Press(*presets);
    ASSERT_NE(editor->Presets().presetWindow, nullptr);
    EXPECT_TRUE(editor->Presets().presetWindow->IsVisible());
    Press(*presets);
    // Closing may either destroy the window or just hide it; both are accepted.
    EXPECT_TRUE(editor->Presets().presetWindow == nullptr || !editor->Presets().presetWindow->IsVisible());
}

// A plain press draws a new seed and new settings. With Ctrl the seed stays and the current
// settings only move a little, so the user can explore around a sound.
TEST_F(SignalGeneratorEditorTest, RandomPicksAFreshTimbreOrNudgesItWithCtrl) {
    YButton* random = Button("Random");
    Gen().Mode = 1;
    const int64_t seed = Gen().Source.Seed;
    Press(*random);
    EXPECT_NE(Gen().Source.Seed, seed);
    EXPECT_EQ(Gen().ActiveHarmonics.Harmonicity, Gen().PendingHarmonics.Harmonicity);  // applied at once
    EXPECT_EQ(changes.count, 1);
    // A copy, not a reference: the nudge changes the pending block in place and is measured
    // against these values.
    const audio::HarmonicsParameters fresh = Gen().PendingHarmonics;
    const int64_t freshSeed = Gen().Source.Seed;
    Press(*random, InputEvent::kCtrl);
    EXPECT_EQ(Gen().Source.Seed, freshSeed);
    // A nudge of at most a tenth of each range, never beyond it.
    EXPECT_GE(Gen().PendingHarmonics.Harmonicity, -1.0);
    EXPECT_LE(Gen().PendingHarmonics.Harmonicity, 1.0);
    EXPECT_GE(Gen().PendingHarmonics.Fullness, 0.0);
    EXPECT_LE(Gen().PendingHarmonics.Fullness, 1.0);
    // Both moves are limited to an absolute 0.1, and 1e-12 absorbs rounding. The range checks
    // above still apply, so a Fullness of 0.95 may rise by no more than 0.05.
    EXPECT_LE(std::fabs(Gen().PendingHarmonics.Fullness - fresh.Fullness), 0.1 + 1e-12);
    EXPECT_LE(std::fabs(Gen().PendingHarmonics.Harmonicity - fresh.Harmonicity), 0.1 + 1e-12);
    // Hosted generators switch the sound too: the settings are applied.
    int host = 0;
    Gen().AssignTarget = &host;
    Press(*random);
    EXPECT_EQ(Gen().ActiveHarmonics.Fullness, Gen().PendingHarmonics.Fullness);
    // host is a local while the generator lives until the fixture is torn down, so the pointer is
    // cleared before host goes out of scope.
    Gen().AssignTarget = nullptr;
}

// Here closing destroys the window: the owning pointer becomes null on the second press, and the
// third press creates a new one. The Advanced window differs, as it is kept and only hidden.
TEST_F(SignalGeneratorEditorTest, StepEditOpensClosesAndOpensANewWindow) {
    YControl* stepEdit = FindNamedControl(*FindNamedControl(*editor, "Step"), "edit");
    ASSERT_NE(stepEdit, nullptr);
    auto& button = *static_cast<YButton*>(stepEdit);
    Press(button);
    ASSERT_NE(editor->stepSequencerWindow, nullptr);
    // Valid only until the next press, which deletes the window.
    StepSequencerEditor* first = editor->stepSequencerWindow.get();
    EXPECT_TRUE(first->IsVisible());
    Press(button);
    EXPECT_EQ(editor->stepSequencerWindow, nullptr);
    Press(button);
    ASSERT_NE(editor->stepSequencerWindow, nullptr);
    // An edit in the window reaches the editor's listeners.
    const int32_t before = changes.count;
    editor->stepSequencerWindow->ExecuteOnChange();
    EXPECT_EQ(changes.count, before + 1);
}

// The window is made through the installed factory on the first press and then kept: later presses
// toggle its visibility. The unchanged address together with a made count of 1 shows that it is
// never built twice.
TEST_F(SignalGeneratorEditorTest, AdvancedOpensClosesAndReopensTheSameWindow) {
    YEventArgs32B click;
    // Called directly, not through Press, so that the exception arrives here and not from inside
    // the event queue.
    EXPECT_THROW(editor->OnAdvancedButton(click), YException);  // no tool windows installed yet
    int32_t made = 0;
    // The factory is global and captures a local by reference. That holds because nothing presses
    // the button after the test body, and the fixture's destructor removes the factory.
    SetGeneratorWindowFactory([&](GeneratorWindowKind kind, audio::SignalGenerator& generator,
                                  SignalGeneratorEditor& owner) -> std::unique_ptr<YControl> {
        EXPECT_EQ(kind, GeneratorWindowKind::kAdvancedSettings);
        EXPECT_EQ(&generator, &owner.Generator());
        ++made;
        // The caller owns the returned control, although its parent is the root container.
        auto w = std::make_unique<YPlainControl>(GuiContext().rootContainer, YString("SignalGenerator_AdvancedSettings"));
        w->CreateWindow(&owner, YString("Advanced"), 0, 0, 200, 100);
        return w;
    });
    auto* advanced = dynamic_cast<YButton*>(FindNamedControl(*FindNamedControl(*editor, "Advanced"), "Advanced"));
    ASSERT_NE(advanced, nullptr);
    Press(*advanced);
    ASSERT_NE(editor->advancedWindow, nullptr);
    YControl* window1 = editor->advancedWindow.get();
    EXPECT_TRUE(window1->IsVisibleRecursive(true));
    Press(*advanced);
    // The same pointer but no longer visible: the window was hidden, not destroyed.
    EXPECT_EQ(editor->advancedWindow.get(), window1);
    EXPECT_FALSE(window1->IsVisibleRecursive(true));
    Press(*advanced);
    EXPECT_EQ(editor->advancedWindow.get(), window1);
    EXPECT_TRUE(window1->IsVisibleRecursive(true));
    EXPECT_EQ(made, 1);
    const int32_t before = changes.count;
    // Edits made in the separate window have to be passed on as the editor's own OnChange.
    window1->ExecuteOnChange();
    EXPECT_EQ(changes.count, before + 1);
}

// Covers the whole path without the fixture's editor: an XML element creates the control through
// its registered class, injected mouse input reaches a button by position, and the result shows in
// the generator, the events and the painted frame.
TEST_F(SignalGeneratorEditorTest, GuiDefinitionBuildsAnEditorDrivenByInput) {
    YControl* host = MakeWindow(900, 420);
    YXmlNode element;
    definitiontest::Parse(element, R"(<panel><signalgeneratoreditor id="osc"/></panel>)");
    host->ReadXml(element);
    ASSERT_EQ(host->Children().size(), 1u);
    auto* built = dynamic_cast<SignalGeneratorEditor*>(host->Children()[0]);
    ASSERT_NE(built, nullptr);
    host->SetClientControl(built);
    host->LayoutWindow();
    GeneratorChangeCounter edits;
    built->OnChange.Connect(&edits, &GeneratorChangeCounter::Count);
    Repaint(host);
    int32_t width = 0, height = 0;
    // Held as a separate copy, since the window is painted again before the two frames are
    // compared.
    const std::vector<uint32_t> before = headless->Presented(host->Native()->handle, width, height);

    YControl* rect = FindNamedControl(*built, "rect");
    ASSERT_NE(rect, nullptr);
    // A width above 0 shows that the layout has run; without it the click point below would mean
    // nothing.
    ASSERT_GT(rect->Width(), 0);
    headless->SetModifiers(0);
    const YPixelPoint at{rect->WindowPosition().x + rect->Width() / 2, rect->WindowPosition().y + rect->Height() / 2};
    Inject(host, InputEvent::kLeftDown, at.x, at.y);
    Inject(host, InputEvent::kLeftUp, at.x, at.y);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(built->Generator().ActiveShape.Shape, 11.0);
    EXPECT_EQ(edits.count, 1);

    // The view shows the new cycle.
    Repaint(host);
    const std::vector<uint32_t> after = headless->Presented(host->Native()->handle, width, height);
    // Both frames are indexed with the width of the second, which is valid only if they are the
    // same size.
    ASSERT_EQ(before.size(), after.size());
    YControl* view = built->viewer;
    int32_t differing = 0;
    // Only pixels inside the view are compared, so the changed look of the pressed button can't
    // satisfy the check.
    for (int32_t y = view->WindowPosition().y; y < view->WindowPosition().y + view->Height(); ++y)
        for (int32_t x = view->WindowPosition().x; x < view->WindowPosition().x + view->Width(); ++x)
            differing += before[y * width + x] != after[y * width + x];
    EXPECT_GT(differing, 50);

    // A window-state round trip brings the sound back.
    YXmlNode state(YString("state"));
    built->SaveState(state);
    // Moves the pending shape away from the saved 11, so the load has something to restore.
    built->Generator().PendingShape.Shape = 2;
    built->LoadState(state);
    EXPECT_EQ(built->Generator().ActiveShape.Shape, 11.0);
}

}  // namespace
}  // namespace veltrane::editors
