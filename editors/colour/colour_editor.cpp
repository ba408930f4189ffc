/*
 * Keeps one colour and several views of it in step. A colour edit runs the handler of its part,
 * which builds a full 0xAARRGGBB value and passes it to SetColor; that writes the cell, the
 * component values and the views without posting, and the handler then posts the change event. The
 * seven component values are the shared state: the trackers work on them directly, and saving and
 * presets read them through ComposedColour rather than from the cell.
 */
#include "editors/colour/colour_editor.h"

#include <memory>

#include "core/events/command.h"
#include "core/random.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/colour/colour.h"
#include "gui/caption/caption.h"
#include "gui/control/style_services.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/color_button.h"
#include "gui/widgets/basic/color_rect.h"
#include "gui/widgets/basic/labelled_control.h"
#include "xml/dom/widget_xml.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/values/colour_field.h"
#include "gui/widgets/values/tracker.h"
#include "presets/preset_bar.h"

namespace veltrane::editors {

namespace {

const YHashedName kValueAttribute = YHashedName::FromLiteral("value");
const YHashedName kColorAttribute = YHashedName::FromLiteral("color");
constexpr int32_t kModeTag = 0;  // the mode boxes keep their index under this attachment tag

uint8_t Byte(uint32_t colour, int32_t shift) { return static_cast<uint8_t>(colour >> shift); }

// Each component must lie in 0..255, since a larger or negative one would spill into its
// neighbours' bits. Compose(1, 2, 3, 255) gives 0xFF010203.
uint32_t Compose(int32_t r, int32_t g, int32_t b, int32_t a) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

/// The colour with red, green and blue of HSV(h, s, v).
uint32_t WithHsv(uint32_t colour, int32_t h, int32_t s, int32_t v) {
    // The bytes of the local copy are rewritten in place. OnFieldChanged and OnHsvTracker count on
    // the alpha byte surviving this.
    HsvToRgb(reinterpret_cast<uint8_t*>(&colour), static_cast<uint8_t>(h), static_cast<uint8_t>(s),
             static_cast<uint8_t>(v));
    return colour;
}

/// The low byte of the next draw: bits 16 to 23 of the shared generator's new state.
uint32_t RandomByte() { return NextRandom32() & 0xFFu; }

/// A random-colour command registered with the editor, with a gap after its toolbar button.
void AddRandomCommand(YColorEditor& editor, const char* name, const char* caption, const char* help,
                      void (YColorEditor::*handler)(YEventArgs&)) {
    auto command = std::make_unique<YCommand>(YString(name), YCaptionRef(YString(caption), 24), false);
    command->helpText = YString(help);
    command->flags2 |= preset_bar::kSeparator;
    command->OnExecute.Connect(&editor, handler);
    editor.AddStateItem(std::move(command));
}

}  // namespace

// Starting at 255 makes the untouched components compose to 0xFFFFFFFF, the same as the editor's
// own initial colour.
YColorComponentValue::YColorComponentValue() : YValueInt32(ValueSource<int32_t>{255}, 0, 255) { defaultValue = 128; }

YColorEditor::YColorEditor(YControl* parent, const YString& name, const YValueRecord<uint32_t>& record)
    : YPanel(parent, name, true) {
    tabStop = false;
    saveSubControlState = false;
    colour.Apply(record);

    AddRandomCommand(*this, "Random", "Random",
                     "<name><img icon=randomize> Random</name> button generates a random color, it does not change "
                     "the alpha channel.",
                     &YColorEditor::OnRandom);
    AddRandomCommand(*this, "RandomizeWithAlpha", "Random with alpha",
                     "<name><img icon=randomize> Random</name> button generates a random color, it modifies alpha "
                     "channel as well as all color components.",
                     &YColorEditor::OnRandomWithAlpha);
    presets.Setup(this, YString("ycolor"), this, YString());
    presets.CreatePresetBar(this, 1, false, true, true);
    presets.CreateClipboardButtons(this);
    presets.PresetLoaded.ConnectOnce(this, &YColorEditor::OnPresetLoaded);

    BuildPalette();
    AppendLayout<YOccupyBorderLayout>(*this, 0, 10, 0, 0);
    field = new YColorField(this, YString("field"));
    AppendLayout<YSideLayout>(*this, YSideLayout::kLeft).AddControl(*field);
    field->OnChange.Connect(this, &YColorEditor::OnFieldChanged);
    // Must follow the creation of the field: the mode boxes take their initial check from
    // field->mode.
    BuildComponents();

    AppendLayout<YOccupyBorderLayout>(*this, 10, 10, 10, 10);
    auto& boxes = AppendLayout<YStackLayout>(*this, YStackLayout::kHorizontal);
    boxes.layoutSpace = -32767;
    current = new YColorRect(this, YString("ColorBox"), colour.Get());
    previous = new YColorRect(this, YString("ColorBoxPrevious"), colour.Get());
    previous->SetClickable(true);
    previous->LeftClickEvent.Connect(this, &YColorEditor::OnPreviousClicked);
    boxes.AddControl(*current);
    boxes.AddControl(*previous);
}

YColorEditor::~YColorEditor() = default;

// The greys run in nine steps from black to white. The hue grid has four rows, brightest first,
// each with ten fully saturated hues, a spacer and the same ten hues at half saturation: 10 + 1 +
// 10 fills the 21 columns, so a change to the hue count must change kPaletteColumns too.
void YColorEditor::BuildPalette() {
    auto addButton = [this](YLayout& layout, uint32_t rgb) {
        auto* button = new YColorButton(this, YString(), YValueRecord<uint32_t>::Of(0xFF000000u | rgb));
        button->minClientSizeY = 32;
        button->SetShowBackground(false);
        button->clickEvent.Connect(this, &YColorEditor::OnPaletteButton);
        layout.AddControl(*button);
    };
    auto& greys = AppendLayout<YSideLayout>(*this, YSideLayout::kTop);
    for (int32_t i = 0; i < kPaletteGreys; ++i) {
        // The divisor is the count of greys less one, so the ends are exact: i = 0 gives 0, i = 4
        // gives 127 and i = 8 gives 255.
        const uint32_t g = static_cast<uint32_t>(i * 255 / 8);
        addButton(greys, g << 16 | g << 8 | g);
    }
    auto& hues = AppendLayout<YGridLayout>(*this, kPaletteColumns);
    for (int32_t q = 4; q >= 1; --q) {
        const int32_t v = q * 255 / 4;
        for (int32_t n = 2; n >= 1; --n) {
            const int32_t s = n * 255 / 2;
            for (int32_t j = 0; j < kPaletteHues; ++j) addButton(hues, WithHsv(0, j * 255 / 10, s, v) & 0x00FFFFFFu);
            if (n == 2) {
                auto* spacer = new YPlainControl(this, YString());
                spacer->minClientSizeX = 20;
                spacer->minClientSizeY = 1;
                spacer->SetContentType(kNoBackground);
                spacer->tabStop = false;
                hues.AddControl(*spacer);
            }
        }
    }
}

// Fills a two-column grid row by row, a label or mode box on the left and its tracker on the
// right, so additions to the grid must keep that alternation.
void YColorEditor::BuildComponents() {
    auto& grid = AppendLayout<YGridLayout>(*this, 2);
    auto addTracker = [this, &grid](const char* name, YColorComponentValue& component,
                                    void (YColorEditor::*handler)(YEventArgs&)) {
        // The tracker gets the address of a member of this editor and edits it in place, so the
        // handler finds the new number already stored.
        auto* tracker = new YTracker(this, YString(name), &component, false);
        tracker->minClientSizeX = 64;
        tracker->useParentHelp = true;
        tracker->OnChange.Connect(this, handler);
        grid.AddControl(*tracker);
        trackers.push_back(tracker);
    };
    const char* const rgbaNames[] = {"Red", "Green", "Blue", "Alpha"};
    YColorComponentValue* const rgba[] = {&red, &green, &blue, &alpha};
    for (int32_t i = 0; i < 4; ++i) {
        YString labelName(rgbaNames[i]);
        labelName.Append(YString("label"));
        grid.AddControl(*new YLabel(this, labelName, YCaptionRef(YString(rgbaNames[i]), 24)));
        addTracker(rgbaNames[i], *rgba[i], &YColorEditor::OnRgbaTracker);
    }
    const char* const hsvNames[] = {"Hue", "Saturation", "Value"};
    YColorComponentValue* const hsv[] = {&hue, &saturation, &value};
    for (int32_t i = 0; i < 3; ++i) {
        YString boxName(hsvNames[i]);
        boxName.Append(YString("label"));
        auto* box = new YCheckBox(this, boxName, YCaptionRef(YString(hsvNames[i]), 24),
                                  YCell::Given(i == field->mode ? 1 : 0));
        modeGroup.Add(*box);
        // The index doubles as the field's mode: ApplyFieldMode reads it back from the checked
        // box, so the order of hsvNames must match the field's mode numbers.
        box->Attachments().InsertValue(kModeTag, i);
        box->layoutRatioX = 0;
        box->OnChange.Connect(this, &YColorEditor::OnModeChecked);
        grid.AddControl(*box);
        addTracker(hsvNames[i], *hsv[i], &YColorEditor::OnHsvTracker);
    }
    hex = new YEdit(this, YString("hex"), YString(), true);
    AddWithLabel(*this, YCaptionRef(YString("Hex"), 24), *hex);
    hex->OnEnter.Connect(this, &YColorEditor::OnHexEdited);
}

uint32_t YColorEditor::ComposedColour() const { return Compose(red.Get(), green.Get(), blue.Get(), alpha.Get()); }

void YColorEditor::SetColor(const YValueRecord<uint32_t>& record, bool updateField, bool updatePrevious) {
    colour.Apply(record);
    colour.changed = true;
    // The cell takes the record first and the colour is read back from it, because a record may
    // bind the cell to a colour held elsewhere. Everything after this works from that one value.
    const uint32_t c = colour.Get();
    red.Set(Byte(c, 16));
    green.Set(Byte(c, 8));
    blue.Set(Byte(c, 0));
    alpha.Set(Byte(c, 24));
    uint8_t h = 0, s = 0, v = 0;
    RgbToHsv(reinterpret_cast<const uint8_t*>(&c), h, s, v);
    // A grey has no hue and black no saturation either: those stay where they were.
    value.Set(v);
    // Dragging the value tracker to 0 turns the colour black, and these guards keep hue and
    // saturation so that raising it again brings the colour back. For 0xFF808080, v is 128 and s
    // is 0: value and saturation are written, hue is not.
    if (v != 0) saturation.Set(s);
    if (v != 0 && s != 0) hue.Set(h);
    for (YTracker* tracker : trackers) tracker->Actualise();
    // OnFieldChanged passes false: the field already holds the position the user chose, and hue
    // and saturation recomputed from 8-bit RGB could differ slightly and make it jump.
    if (updateField) {
        field->value = v;
        if (v != 0) field->saturation = s;
        if (v != 0 && s != 0) field->hue = h;
        field->RebuildStrip();
        field->RebuildSquare();
        field->Invalidate();
    }
    hex->SetText(ColourToHex(c));
    current->SetColour(c);
    if (updatePrevious) previous->SetColour(c);
    Invalidate();
}

// ---- handlers ----

void YColorEditor::OnRandom(YEventArgs&) {
    RandomByte();  // the first draw is not used
    // Initialising the variables one by one fixes the order of the draws, which would be
    // unspecified for calls written as arguments of Compose.
    const uint32_t b = RandomByte(), g = RandomByte(), r = RandomByte();
    SetColor(YValueRecord<uint32_t>::Of(Compose(r, g, b, alpha.Get())), true, false);
    PostOnChange();
}

void YColorEditor::OnRandomWithAlpha(YEventArgs&) {
    // Alpha takes the draw that OnRandom throws away, so from the same generator state both
    // commands give the same red, green and blue.
    const uint32_t a = RandomByte(), b = RandomByte(), g = RandomByte(), r = RandomByte();
    SetColor(YValueRecord<uint32_t>::Of(Compose(r, g, b, a)), true, false);
    PostOnChange();
}

void YColorEditor::OnPaletteButton(YEventArgs& args) {
    auto* button = static_cast<YControl*>(args.sender);
    auto* colourButton = dynamic_cast<YColorButton*>(button);
    // Ends here for a null sender as well as for another kind of control. Palette colours are
    // opaque, so a pick also sets alpha to 255.
    if (colourButton == nullptr) return;
    SetColor(YValueRecord<uint32_t>::Of(colourButton->Colour()), true, false);
    PostOnChange();
}

void YColorEditor::OnFieldChanged(YEventArgs&) {
    hue.Set(field->hue);
    saturation.Set(field->saturation);
    value.Set(field->value);
    const uint32_t c = WithHsv(static_cast<uint32_t>(alpha.Get()) << 24, hue.Get(), saturation.Get(), value.Get());
    SetColor(YValueRecord<uint32_t>::Of(c), false, false);
    PostOnChange();
}

void YColorEditor::OnRgbaTracker(YEventArgs&) {
    SetColor(YValueRecord<uint32_t>::Of(ComposedColour()), true, false);
    PostOnChange();
}

void YColorEditor::OnHsvTracker(YEventArgs&) {
    SetColor(YValueRecord<uint32_t>::Of(WithHsv(ComposedColour(), hue.Get(), saturation.Get(), value.Get())), true, false);
    PostOnChange();
}

void YColorEditor::OnHexEdited(YEventArgs&) {
    SetColor(YValueRecord<uint32_t>::Of(ColourFromHex(hex->GetText())), true, false);
    PostOnChange();
}

void YColorEditor::OnModeChecked(YEventArgs&) { ApplyFieldMode(); }

// A mode change alters only how the field shows the colour, so no change event is posted here.
void YColorEditor::ApplyFieldMode() {
    if (modeGroup.checked == nullptr) return;
    field->mode = static_cast<int32_t>(modeGroup.checked->Attachments().FindValue(kModeTag, field->mode));
    field->RebuildStrip();
    field->RebuildSquare();
    field->Invalidate();
}

void YColorEditor::OnPreviousClicked(YEventArgs&) {
    // The previous rectangle is not updated, so it can be clicked again after further edits.
    SetColor(YValueRecord<uint32_t>::Of(previous->Colour()), true, false);
    PostOnChange();
}

// LoadPreset posts nothing itself; the owner hears of a loaded preset through this handler.
void YColorEditor::OnPresetLoaded(YEventArgs&) { PostOnChange(); }

// ---- presets, definitions and state ----

bool YColorEditor::GetPresetName(YXmlNode* element, YCaptionRef& caption) {
    YString text;
    element->GetAttributeText(text, kValueAttribute, YString());
    YStyleInstance& style = StyleInstance();
    auto swatch = std::make_unique<YBitmap>(YPixelSize{style.ScaleSize(48), style.ScaleSize(24)});
    swatch->Fill(ColourFromHex(text));
    // The swatch is handed over only to a YCaption; for another kind of caption it is freed on
    // return.
    if (auto* shown = dynamic_cast<YCaption*>(&caption.Detach())) shown->SetOwnedBitmap(std::move(swatch));
    return true;
}

bool YColorEditor::SavePreset(YXmlNode* element, int32_t, YControl*, bool, const YString&) {
    widgetxml::SetText(*element, "value", ColourToHex(ComposedColour()));
    return true;
}

bool YColorEditor::LoadPreset(YXmlNode* element, YControl*) {
    YString text;
    element->GetAttributeText(text, kValueAttribute, YString());
    SetColor(YValueRecord<uint32_t>::Of(ColourFromHex(text)), true, false);
    return true;
}

void YColorEditor::ReadXml(YXmlNode& element) {
    YPanel::ReadXml(element);
    if (!element.HasAttribute(kColorAttribute)) return;
    YString text;
    element.GetAttributeText(text, kColorAttribute, YString());
    SetColor(YValueRecord<uint32_t>::Of(ColourFromHex(text)), true, true);
}

void YColorEditor::GetContentSize(int32_t& width, int32_t& height) {
    YStyleInstance& style = StyleInstance();
    width = style.ScaleSize(32);
    height = style.ScaleSize(32);
}

void YColorEditor::NotifyChange(YControl*) { PostOnChange(); }

bool YColorEditor::SaveState(YXmlNode& node) {
    YPanel::SaveState(node);
    widgetxml::SetText(node, "color", ColourToHex(ComposedColour()));
    return true;
}

void YColorEditor::LoadState(YXmlNode& node) {
    YPanel::LoadState(node);
    if (!saveSubControlState) return;
    YString text;
    // A node without the attribute keeps the present colour, though the previous rectangle then
    // takes it over too.
    node.GetAttributeText(text, kColorAttribute, ColourToHex(colour.Get()));
    SetColor(YValueRecord<uint32_t>::Of(ColourFromHex(text)), true, true);
    ApplyFieldMode();
}

}  // namespace veltrane::editors
