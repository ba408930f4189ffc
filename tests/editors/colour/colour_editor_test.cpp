// The colour editor in a headless window: its parts, SetColor and every handler, the "ycolor"
// presets, definitions and state, and the creators by type name.

#include "editors/colour/colour_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/random.h"
#include "editors/colour/colour_select_button.h"
#include "graphics/colour/colour.h"
#include "core/text/utf8_codec.h"
#include "gui/caption/caption.h"
#include "gui/definitions/control_creators.h"
#include "gui/definitions/type_registry.h"
#include "gui/widgets/basic/color_button.h"
#include "gui/widgets/basic/color_rect.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/values/colour_field.h"
#include "gui/widgets/values/tracker.h"
#include "presets/preset_bar.h"
#include "tests/gui/definitions/definition_fixture.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/gui/widgets/widget_doubles.h"

using namespace veltrane;

using dialogtest::Named;
using widgettest::ChangeCounter;

namespace {

// Builds the expected colour as 0xAARRGGBB. The alpha is put in first, and HsvToRgb then fills in
// the colour bytes in place. Hue, saturation and value each run from 0 to 255.
uint32_t Hsv(int h, int s, int v, uint32_t alpha = 0xFF000000u) {
    uint32_t colour = alpha;
    HsvToRgb(reinterpret_cast<uint8_t*>(&colour), static_cast<uint8_t>(h), static_cast<uint8_t>(s),
             static_cast<uint8_t>(v));
    return colour;
}

/// The low byte of the next state of the shared 48-bit generator from `state`.
uint32_t NextByte(uint64_t& state) {
    // The state is advanced in place, so repeated calls follow the editor's own draws one by one.
    // The mask keeps 48 bits, and the byte returned is bits 16 to 23.
    state = (state * 0x5DEECE66Dull + 11) & ((uint64_t{1} << 48) - 1);
    return static_cast<uint32_t>(state >> 16) & 0xFF;
}

// Each test gets a fresh window and editor. Handlers are run directly through Raise or a call,
// while the editor's own change events are counted after GlobalEventQueue().ExecutePending() has
// delivered them.
class ColourEditorTest : public dialogtest::DialogTest {
protected:
    ColourEditorTest() {
        window = MakeWindow(900, 700);
        editor = new editors::YColorEditor(window, "editor");
    }

    /// The components as the values show them: r, g, b, a, h, s, v.
    std::vector<int32_t> Components() const {
        // Tests index this list: 4 is hue, 5 saturation and 6 value. The trackers used below
        // follow the same order, with 0 for red and 4 for hue.
        return {editor->red.Get(), editor->green.Get(),      editor->blue.Get(), editor->alpha.Get(),
                editor->hue.Get(), editor->saturation.Get(), editor->value.Get()};
    }
    // Gathers the palette in child order. The cast skips the editor's other children, and the
    // palette test relies on both the order and the count.
    std::vector<uint32_t> PaletteColours() const {
        std::vector<uint32_t> colours;
        for (YControl* child : editor->Children())
            if (auto* button = dynamic_cast<YColorButton*>(child)) colours.push_back(button->Colour());
        return colours;
    }
    // Sets the colour as a program would, not as a user edit, so it raises no change event.
    // `field` lets the colour field follow, and `previous` also stores the colour in the previous
    // box.
    void Set(uint32_t colour, bool field = true, bool previous = false) {
        editor->SetColor(YValueRecord<uint32_t>::Of(colour), field, previous);
    }
    // Runs the event's listeners at once on this thread, with the sender a real user action would
    // give.
    static void Raise(YEvent24& event, void* sender) {
        YEventArgs24 args;
        args.sender = sender;
        event.ExecuteImmediately(args);
    }

    YControl* window = nullptr;
    editors::YColorEditor* editor = nullptr;
};

}  // namespace

TEST_F(ColourEditorTest, PartsBeforeTheFirstSetColor) {
    EXPECT_FALSE(editor->tabStop);
    EXPECT_FALSE(editor->saveSubControlState);
    EXPECT_EQ(editor->ContentType(), YControl::kPanel);
    // These are starting values, not a conversion: white would have saturation 0, but the value
    // here is 255. Until the first SetColor the hex box is also empty and the field's hue is 0,
    // although the hue value reads 255.
    EXPECT_EQ(Components(), (std::vector<int32_t>{255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(editor->red.defaultValue, 128);
    EXPECT_EQ(editor->Colour(), 0xFFFFFFFFu);
    EXPECT_EQ(editor->hex->GetText(), YString());
    EXPECT_EQ(editor->field->hue, 0);
    EXPECT_EQ(editor->current->Colour(), 0xFFFFFFFFu);
    // Only the previous box takes clicks, since a click on it brings its colour back; the current
    // box just shows the colour.
    EXPECT_TRUE(editor->previous->Clickable());
    EXPECT_FALSE(editor->current->Clickable());
    ASSERT_EQ(editor->trackers.size(), 7u);
    for (const char* name :
         {"field", "Red", "Redlabel", "Alpha", "Huelabel", "Valuelabel", "Value", "hex", "ColorBox", "ColorBoxPrevious"})
        EXPECT_NE(Named(*editor, name), nullptr) << name;
    // The three mode boxes exclude one another, and the hue box is the one checked at the start.
    EXPECT_EQ(editor->modeGroup.members.size(), 3u);
    EXPECT_EQ(editor->modeGroup.checked, Named(*editor, "Huelabel"));

    // The two random commands, each with a gap after it, then the preset bar and clipboard pair.
    std::vector<std::string> names;
    for (const auto& command : editor->StateItems()) names.push_back(ToNative(command->name));
    // Stops here if the list is too short, because the fixed positions 0 and 1 are read next. The
    // later commands are looked up by name, so their positions are left open.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "Random");
    EXPECT_EQ(names[1], "RandomizeWithAlpha");
    for (int i : {0, 1}) EXPECT_NE(editor->StateItems()[i]->flags2 & preset_bar::kSeparator, 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "Presets"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Paste"), names.end());
    EXPECT_EQ(editor->presets.presetSetName, YString("ycolor"));
    EXPECT_EQ(editor->presets.editor, editor);
}

TEST_F(ColourEditorTest, PaletteGreysAndHues) {
    const std::vector<uint32_t> colours = PaletteColours();
    // Nine greys come first, then 4 values * 2 saturations * 10 hues = 80 colours.
    ASSERT_EQ(colours.size(), 9u + 80u);
    const int greys[] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
    // Multiplying by 0x010101 copies the grey into red, green and blue: 31 is 0x1F and gives
    // 0xFF1F1F1F.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(colours[i], 0xFF000000u | greys[i] * 0x010101u) << i;
    // Ten even steps of 25.5 with the fraction cut: 25.5 becomes 25, 76.5 becomes 76 and 229.5
    // becomes 229.
    const int hues[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    size_t k = 9;
    // Hue changes fastest and value slowest, so index 9 is Hsv(0, 255, 255) and index 19 is the
    // same hue at saturation 127.
    for (int v : {255, 191, 127, 63})
        for (int s : {255, 127})
            for (int h : hues) EXPECT_EQ(colours[k++], Hsv(h, s, v)) << h << "," << s << "," << v;
}

// The text is ordered RRGGBBAA while the colour is 0xAARRGGBB, so "FF000080" becomes 0x80FF0000.
// Six digits mean opaque, lower case is accepted, and text with no hex digits gives opaque black.
// The box is then rewritten in the full eight-digit form.
TEST_F(ColourEditorTest, HexTextInAndOut) {
    ChangeCounter changes(*editor);
    struct Case {
        const char* text;
        uint32_t colour;
        const char* shown;
    } cases[] = {
        {"FF0000", 0xFFFF0000, "FF0000FF"},
        {"FF000080", 0x80FF0000, "FF000080"},
        {"00ff007f", 0x7F00FF00, "00FF007F"},
        {"zz", 0xFF000000, "000000FF"},
    };
    int expected = 0;
    for (const Case& c : cases) {
        editor->hex->SetText(YString(c.text));
        Raise(editor->hex->OnEnter, editor->hex);
        // The change event waits in the global queue, so it has to be run before the count is
        // read. Each Enter must add exactly one.
        GlobalEventQueue().ExecutePending();
        EXPECT_EQ(editor->Colour(), c.colour) << c.text;
        EXPECT_EQ(editor->hex->GetText(), YString(c.shown)) << c.text;
        EXPECT_EQ(editor->current->Colour(), c.colour) << c.text;
        EXPECT_EQ(changes.count, ++expected) << c.text;
    }
    EXPECT_EQ(editor->previous->Colour(), 0xFFFFFFFFu);  // only what starts the editor sets it
}

TEST_F(ColourEditorTest, GreyKeepsHueAndBlackKeepsHueAndSaturation) {
    Set(Hsv(85, 200, 180));
    uint8_t h = 0, s = 0, v = 0;
    const uint32_t start = Hsv(85, 200, 180);
    // Going to 8-bit RGB and back can round, so the expected parts come from the same conversion
    // rather than from 85, 200 and 180.
    RgbToHsv(reinterpret_cast<const uint8_t*>(&start), h, s, v);
    EXPECT_EQ(Components()[4], h);
    EXPECT_EQ(Components()[5], s);
    EXPECT_EQ(editor->field->hue, h);

    Set(0xFF808080);  // a grey: saturation 0, the hue stays
    EXPECT_EQ(Components()[4], h);
    EXPECT_EQ(Components()[5], 0);
    EXPECT_EQ(Components()[6], 128);
    EXPECT_EQ(editor->field->hue, h);
    EXPECT_EQ(editor->field->saturation, 0);

    // Starts again from a real colour, because the grey has left saturation at 0 and black could
    // not show that it keeps the old one.
    Set(Hsv(85, 200, 180));
    Set(0xFF000000);  // black: hue and saturation stay
    EXPECT_EQ(Components(), (std::vector<int32_t>{0, 0, 0, 255, h, s, 0}));
    EXPECT_EQ(editor->field->hue, h);
    EXPECT_EQ(editor->field->saturation, s);
    EXPECT_EQ(editor->field->value, 0);

    // Without update field the field keeps its components.
    Set(0xFFFF0000, false);
    // The field still holds the hue from before, while the hue value already shows 0 for red.
    EXPECT_EQ(editor->field->hue, h);
    EXPECT_EQ(Components()[4], 0);
}

TEST_F(ColourEditorTest, RandomKeepsAlphaAndRandomWithAlphaDrawsAllFour) {
    ChangeCounter changes(*editor);
    Set(0x40102030);
    uint64_t state = 0x123456789ABull;
    // The shared generator and the local copy start from the same state, so the draws can be
    // foretold. Any extra draw in between would shift all the expected bytes.
    SetRandomState(state);
    YEventArgs32B args;
    editor->OnRandom(args);
    NextByte(state);  // the first draw is not used
    // The initialisers of one declaration run from left to right, so the draw order is certain:
    // blue, green, red.
    const uint32_t b = NextByte(state), g = NextByte(state), r = NextByte(state);
    EXPECT_EQ(editor->Colour(), 0x40000000u | r << 16 | g << 8 | b);
    EXPECT_EQ(editor->alpha.Get(), 0x40);

    // Goes on from the state left by OnRandom, which took four draws. This call takes four as
    // well, but the first one now becomes the alpha.
    editor->OnRandomWithAlpha(args);
    const uint32_t a2 = NextByte(state), b2 = NextByte(state), g2 = NextByte(state), r2 = NextByte(state);
    EXPECT_EQ(editor->Colour(), a2 << 24 | r2 << 16 | g2 << 8 | b2);
    GlobalEventQueue().ExecutePending();
    // One event for each random command; the Set above raised none, although the counter was
    // already listening.
    EXPECT_EQ(changes.count, 2);
}

TEST_F(ColourEditorTest, TrackersFieldPaletteAndPreviousEachSetTheColour) {
    ChangeCounter changes(*editor);
    Set(0xFF204060, true, true);
    // Changing the values alone does not recolour the editor; the tracker's handler does. One run
    // takes up the new red and the new alpha together and keeps green 0x40 and blue 0x60.
    editor->red.Set(0xAA);
    editor->alpha.Set(0x33);
    Raise(editor->trackers[0]->OnChange, editor->trackers[0]);
    EXPECT_EQ(editor->Colour(), 0x33AA4060u);

    editor->hue.Set(0);
    editor->saturation.Set(255);
    editor->value.Set(255);
    // The hue tracker's handler works from hue, saturation and value, here pure red. The alpha
    // stays at 0x33.
    Raise(editor->trackers[4]->OnChange, editor->trackers[4]);
    EXPECT_EQ(editor->Colour(), 0x33FF0000u);

    editor->field->hue = 85;
    editor->field->saturation = 255;
    editor->field->value = 255;
    // A change in the field also keeps the alpha, unlike the palette click below, which makes the
    // colour opaque.
    Raise(editor->field->OnChange, editor->field);
    EXPECT_EQ(editor->Colour(), Hsv(85, 255, 255, 0x33000000u));

    YColorButton* grey = nullptr;  // the first palette button: black
    for (YControl* child : editor->Children())
        if (grey == nullptr) grey = dynamic_cast<YColorButton*>(child);
    ASSERT_NE(grey, nullptr);
    YEventArgs32B click;
    click.sender = grey;
    // This event takes another argument type than the one Raise builds, so it is run by hand.
    grey->clickEvent.ExecuteImmediately(click);
    EXPECT_EQ(editor->Colour(), 0xFF000000u);

    // The previous box still holds the colour from the first Set, since none of the edits in
    // between touched it.
    Raise(editor->previous->LeftClickEvent, editor->previous);
    EXPECT_EQ(editor->Colour(), 0xFF204060u);
    EXPECT_EQ(editor->previous->Colour(), 0xFF204060u);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(changes.count, 5);  // one for each handler
}

TEST_F(ColourEditorTest, ValueModeChangesOnlyTheFieldMode) {
    Set(0xFF336699);
    // Empties the queue before the counter is attached, so that nothing left over from the setup
    // is counted.
    GlobalEventQueue().ExecutePending();
    ChangeCounter changes(*editor);
    auto* valueBox = dynamic_cast<YCheckBox*>(Named(*editor, "Valuelabel"));
    ASSERT_NE(valueBox, nullptr);
    valueBox->Toggle();
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(editor->modeGroup.checked, valueBox);
    EXPECT_EQ(editor->field->mode, YColorField::kValueStrip);
    EXPECT_EQ(editor->Colour(), 0xFF336699u);
    EXPECT_EQ(changes.count, 0);
    // The strip now shows value, the square hue and saturation.
    EXPECT_EQ(editor->field->strip.Pixel(0, 0), Hsv(editor->field->hue, editor->field->saturation, 255));
    // Hue runs along x and saturation grows upwards, so saturation 20 lies in row 255 - 20 = 235.
    EXPECT_EQ(editor->field->square.Pixel(10, 255 - 20), Hsv(10, 20, editor->field->value));
}

TEST_F(ColourEditorTest, PresetsSaveNameAndLoadWithOneChangeEvent) {
    Set(0x80123456, true, true);
    YXmlNode preset(YString("preset"));
    EXPECT_TRUE(editor->SavePreset(&preset, 0, window, false, YString("x")));
    YString text;
    preset.GetAttributeText(text, YHashedName::FromLiteral("value"), YString());
    // Presets use the same RRGGBBAA text as the hex box: 0x80123456 is saved with its alpha 80 at
    // the end.
    EXPECT_EQ(text, YString("12345680"));

    YCaptionRef caption;
    EXPECT_TRUE(editor->GetPresetName(&preset, caption));
    const YCaption* shown = AsCaption(caption);
    ASSERT_NE(shown, nullptr);
    // The preset's name is a picture, a 48 by 24 swatch of the saved colour. The pixel checked is
    // the bottom right corner, which shows that the fill reaches the edges and carries the alpha.
    ASSERT_NE(shown->Bitmap(), nullptr);
    EXPECT_EQ(shown->Bitmap()->Width(), 48);
    EXPECT_EQ(shown->Bitmap()->Height(), 24);
    EXPECT_EQ(shown->Bitmap()->Pixel(47, 23), 0x80123456u);

    ChangeCounter changes(*editor);
    widgettest::SetAttr(preset, "value", "00FF00");
    EXPECT_TRUE(editor->presets.ApplyPreset(preset, editor));
    GlobalEventQueue().ExecutePending();
    // Applying a preset counts as one change, however many parts of the editor it updates. The
    // previous box keeps the colour from before, so the user can go back.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(editor->Colour(), 0xFF00FF00u);
    EXPECT_EQ(editor->current->Colour(), 0xFF00FF00u);
    EXPECT_EQ(editor->previous->Colour(), 0x80123456u);

    YXmlNode bare(YString("preset"));  // no "value": opaque black
    EXPECT_TRUE(editor->LoadPreset(&bare, window));
    EXPECT_EQ(editor->Colour(), 0xFF000000u);
}

TEST_F(ColourEditorTest, DefinitionAndState) {
    YXmlNode element;
    definitiontest::Parse(element, R"(<coloreditor color="11223344"/>)");
    editor->ReadXml(element);
    EXPECT_EQ(editor->Colour(), 0x44112233u);
    // A colour from the definition starts the editor, so the previous box takes it too.
    EXPECT_EQ(editor->previous->Colour(), 0x44112233u);

    YXmlNode state;
    editor->SaveState(state);
    YString text;
    state.GetAttributeText(text, YHashedName::FromLiteral("color"), YString());
    EXPECT_EQ(text, YString("11223344"));

    // Without "savesubcontrolstate" the colour is not read back.
    Set(0xFF000000);
    // The flag is off by default, so this load leaves the black in place. SaveState wrote the
    // colour without needing the flag.
    editor->LoadState(state);
    EXPECT_EQ(editor->Colour(), 0xFF000000u);
    editor->saveSubControlState = true;
    editor->LoadState(state);
    EXPECT_EQ(editor->Colour(), 0x44112233u);
    EXPECT_EQ(editor->previous->Colour(), 0x44112233u);
}

TEST_F(ColourEditorTest, BindingRecords) {
    uint32_t owned = 0xFF010203;
    // A bound record ties the editor to the caller's variable: the starting colour is read from
    // it, and SetColor writes through to it. A record made with Of carries its own value instead.
    auto* bound = new editors::YColorEditor(window, "bound", YValueRecord<uint32_t>::Bound(&owned));
    EXPECT_EQ(bound->Colour(), 0xFF010203u);
    EXPECT_EQ(bound->current->Colour(), 0xFF010203u);
    bound->SetColor(YValueRecord<uint32_t>::Of(0xFFABCDEF), true, false);
    EXPECT_EQ(owned, 0xFFABCDEFu);  // a bound colour changes live
    auto* given = new editors::YColorEditor(window, "given", YValueRecord<uint32_t>::Of(0x7F000000));
    EXPECT_EQ(given->Colour(), 0x7F000000u);
}

TEST_F(ColourEditorTest, CreatorsByTypeName) {
    editors::InstallColourEditorCreators();
    TypeRegistry& registry = EnsureTypeRegistry();
    for (const char* name : {"coloreditor", "colorselectbutton"}) {
        YXmlNode element{YString(name)};
        registry.Find(element)->Create(*window, element, false);
        // The creator adds the control to the window, so the newest child is the one just made.
        // The element has no name attribute, which leaves the control's name empty.
        YControl* made = window->Children().back();
        EXPECT_TRUE(made->Name().IsEmpty()) << name;
        if (std::string(name) == "coloreditor") {
            ASSERT_NE(dynamic_cast<editors::YColorEditor*>(made), nullptr);
            EXPECT_EQ(static_cast<editors::YColorEditor*>(made)->Colour(), 0xFFFFFFFFu);
        } else {
            ASSERT_NE(dynamic_cast<editors::YColorSelectButton*>(made), nullptr);
        }
    }
    // Puts an empty creator in place of each installed one, so the two types do not carry over
    // into later tests.
    SetControlClass(YString("coloreditor"), {});
    SetControlClass(YString("colorselectbutton"), {});
}
