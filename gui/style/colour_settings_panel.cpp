/*
 * Builds the window that edits a textured style and writes each edit back to that style. The
 * constructor fills the controls from the style before it connects their listeners. From then on
 * the bound fields (the size index, the colour array) and the two switch flags hold the edited
 * state. Edits reach Apply, which saves the style's settings to a node, overwrites what the user
 * changed, and applies the node to a private style. When a package or a preset brought its own
 * colours, the controls are then refilled from the style. The scheme list follows the style name
 * after every apply.
 */
#include "gui/style/colour_settings_panel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/events/command.h"
#include "graphics/colour/colour.h"
#include "gui/definitions/control_creators.h"
#include "gui/definitions/layouts.h"
#include "gui/style/base_style.h"
#include "gui/style/style_attributes.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/color_button.h"
#include "gui/widgets/basic/labelled_control.h"
#include "gui/widgets/values/selector.h"
#include "gui/widgets/basic/static_texts.h"

namespace veltrane::inline gui {

namespace {

// Runs parallel to kSizePercents: the selector shows these texts while Apply writes the percent at
// the same index, so a choice must be added or moved in both arrays together with kSizeCount.
const char* const kSizeNames[ColorSettingsPanel::kSizeCount] = {"60%",  "70%",  "80%",  "90%",  "100%", "120%",
                                                                "140%", "160%", "180%", "200%", "250%", "300%"};
// An index into the size arrays, not a percent: entry 4 is 100%.
constexpr int32_t kDefaultSize = 4;
constexpr int32_t kSelectorContent = 20;
constexpr int32_t kLarge2Font = 5;
constexpr int32_t kNormalCaption = 2;

// Indexed by main colour number, as colors and colorButtons_ are; the order decides which label
// stands beside which colour.
const char* const kColorLabels[5] = {"Background", "Title & border", "Text & shapes", "Highlights",
                                     "Inactive window overlay"};

const char* const kColorsHelp =
    "<name>Color settings panel</name> contains additional visual settings for the selected style, mainly "
    "colors. This way you can alter the appearance of the selected style. The presets available here are the "
    "color schemes (palettes) available for the style. You can organise them into folders, manage them, export "
    "and import them. <p>When you first look at the schemes for a particular style you will see 8 color schemes "
    "contained in the Root folder. There may be more or there may be some in sub-folders. These first 8 "
    "(remember that they run across, then down) have a special use. When the default style is selected for a "
    "plugin then the color scheme to be used is chosen from these 8 presets, depending on the category into "
    "which the software falls (with one or two exceptions).The recommended conventions for the color schemes "
    "are:<p>Blue - dynamics<p>Green - equalization, filtering<p>Brown - reverb, delay<p>Grey/blue - "
    "modulation<p>Red - limiting, saturation, distortion<p>Cyan/yellow - stereo<p>Purple/pink - time, pitch, "
    "unison...<p>Grey - utilities, tools<p>in that order. For some styles (e.g. Quellar) the distinguishing "
    "color is the Background color (the first of the 4 or 5); for others (e.g. Ferrowin) it is the Highlights "
    "color (the fourth of the 4 or 5) and for others (e.g. Lumbrel) both are used.";
const char* const kColorButtonHelp = "<name>Color</name> button shows a color editor to configure particular color.";
const char* const kInvertHelp =
    "<name>Invert</name> button toggles between the normal and inverted state, where bright colors become dark "
    "and vice versa.";
const char* const kUpperCaseHelp =
    "<name>Upper-case</name> button enables the upper-case transformation, which makes most labels displayed in "
    "upper-case.";
const char* const kOkHelp = "<name><img icon=ok> Ok</name> button accepts the settings and closes the window.";
const char* const kCancelHelp = "<name><img icon=cancel> Cancel</name> button cancels any changes.";

YCaptionRef Text(const char* text) { return YCaptionRef(YString(text), 24); }

// min(4, floor(sqrt(n))) without floating point; 0 for no names.
int32_t SelectorColumns(int32_t n) {
    // Counts up while the next square still fits, so 8 names give 2 columns, 9 give 3, and 16 or
    // more stay at 4.
    int32_t columns = 0;
    while (columns < 4 && (columns + 1) * (columns + 1) <= n) ++columns;
    return columns;
}

// Ignores case. The length test comes first because the comparison covers only a's length, and a
// name that merely begins with the other must not match.
bool SameStyleName(const YString& a, const YString& b) {
    return a.Length() == b.Length() && a.CompareNoCase(0, b, 0, a.Length()) == 0;
}

// Hands the colour's four bytes to the converter in memory order, so the text depends on how the
// uint32_t is laid out in memory.
YString HexColourText(uint32_t colour) {
    YString text;
    ColorToHexText(reinterpret_cast<const uint8_t*>(&colour), text);
    return text;
}

// The colour editor's select button ("colorselectbutton") where the program installed the colour
// editor, whose room stands above the styles; a plain colour button in a GUI without it.
YColorButton* MakeColourButton(YControl& panel) {
    // The creator's result is used only if it really is a YColorButton. A null or a control of
    // another type fails the cast; the latter is deleted so that no stray child remains, and
    // deleting null does nothing.
    YControl* made = CreateInstalledControl(panel, YString("colorselectbutton"));
    if (auto* button = dynamic_cast<YColorButton*>(made)) return button;
    delete made;
    return new YColorButton(&panel, YString());
}

// The switch state is a single byte in the command's value, which ShowStyleColors later
// overwrites. Ownership moves to the panel, so the returned reference is valid only as long as the
// panel keeps the item.
YCommand& AddSwitch(YControl& panel, const char* name, const char* caption, const char* help, uint8_t state) {
    auto command = std::make_unique<YCommand>(YString(name), Text(caption), true, std::vector<uint8_t>{state});
    command->flags |= YCommand::kSwitch;
    command->helpText = help;
    return panel.AddStateItem(std::move(command));
}

}  // namespace

// Must stay in ascending order, because SizeIndexForResize takes the first entry that is large
// enough.
const int32_t ColorSettingsPanel::kSizePercents[kSizeCount] = {60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 250, 300};

// A factor of 1.1 becomes 110, passes over 100 and stops at 120, index 5. Anything below 60%,
// negative factors included, gives index 0, while 3.01 becomes 301, fits no entry and falls back
// to 100%. NaN and infinity also give 100%.
int32_t ColorSettingsPanel::SizeIndexForResize(double resize) {
    const double percent = resize * 100.0;
    if (!std::isfinite(percent)) return kDefaultSize;
    const double p = std::round(std::clamp(percent, -1e9, 1e9));  // halves away from zero
    // The value is already whole, so being less than the entry plus one means being at most the
    // entry.
    for (int32_t i = 0; i < kSizeCount; ++i)
        if (p < kSizePercents[i] + 1) return i;
    return kDefaultSize;
}

// The size choice is bound to the address of sizeIndex, so picking a size changes that field
// directly and Build can preset the selector by assigning it.
ColorSettingsPanel::ColorSettingsPanel(YControl* forControl, YBaseStyle& style)
    : YBaseStyleConfiguration(forControl, style),
      size(YString("value"), kSizeNames, kSizeCount, kDefaultSize, &sizeIndex) {
    // When a constructor throws, the destructor of the same class does not run, so its cleanup is
    // repeated here. The pointer is null until Build creates the selector, which makes the delete
    // harmless after an early failure.
    try {
        Build(style);
    } catch (...) {
        delete sizeSelector_;  // it shows the size choice, which goes with this object
        throw;
    }
}

// Controls are filled first and connected afterwards, so setting the opening values cannot start
// an Apply on a half-built window. Apply and ShowStyleColors rely on the selector, the switch
// commands and the colour buttons stored here.
void ColorSettingsPanel::Build(YBaseStyle& style) {
    YLayout& buttonRow = AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
    YLayout& column = AppendLayout<YStackLayout>(*this, YStackLayout::kVertical);
    style.ListStyles(styleNames);

    // The style packages.
    stylesSelector = CreateSelector(this, "Styles", nullptr);
    stylesSelector->SetContentType(kSelectorContent);
    stylesSelector->styleFlags.upperCase = false;
    stylesSelector->minClientSizeX = 300;
    stylesSelector->minClientSizeY = 200;
    stylesSelector->SetFont(kLarge2Font);
    stylesSelector->columns = SelectorColumns(styleNames.Count());
    stylesSelector->selectorFlags |= YSelector::kGrid;
    // The package name in use is read from the style's saved settings, the same form that Apply
    // writes back.
    YXmlNode current(YString("Style"));
    style.SaveSettings(current);
    const YString currentName = style_attributes::Text(current, "Style");
    stylesSelector->selection.Set(-1);  // none until the style in use is among the packages
    // Item positions equal positions in styleNames, which SelectedStyleName depends on when it
    // turns the selection into a name. If several names match apart from case, the last one is
    // selected.
    for (int32_t i = 0; i < styleNames.Count(); ++i) {
        stylesSelector->AddItem(YCaptionRef(styleNames[i], 24));
        if (SameStyleName(styleNames[i], currentName)) stylesSelector->selection.Set(i);
    }
    column.AddControl(*stylesSelector);
    stylesSelector->OnChange.ConnectRecord(YEvent::MakeListener(this, &ColorSettingsPanel::ApplyStyleChosen));

    // The size.
    auto* sizePanel = new YPanel(this, "size", true);
    sizePanel->SetCaption("Size", kNormalCaption);
    sizePanel->layoutRatioY = 0;
    column.AddControl(*sizePanel);
    AppendLayout<YGridLayout>(*sizePanel, 2);
    // Set before the selector is made, so that it opens on the right entry. The entry may only
    // approximate the style: a factor of 1.1 shows as 120%, yet stays 1.1 until the user picks a
    // size.
    sizeIndex = SizeIndexForResize(style.Resize());
    sizeSelector_ = CreateSelector(sizePanel, "Resize", &size);
    AddWithLabel(*sizePanel, Text("Resize"), *sizeSelector_);
    sizeSelector_->OnChange.ConnectRecord(YEvent::MakeListener(this, &ColorSettingsPanel::OnSizeChosen));

    // The colours, their schemes and switches.
    auto* colorsPanel = new YPanel(this, "colors", true);
    colorsPanel->SetCaption("Color settings", kNormalCaption);
    colorsPanel->layoutRatioY = 0;
    column.AddControl(*colorsPanel);
    colorsPanel->SetHelp(kColorsHelp);
    Presets().Store().CreatePresetBar(*colorsPanel, 1, 0, 1, 1);
    Presets().Store().PresetLoaded.ConnectRecord(YEvent::MakeListener(this, &ColorSettingsPanel::PostChange));
    // The array must hold the style's colours before the buttons below are bound to its elements.
    for (int32_t i = 0; i < 5; ++i) colors[i] = style.ConfiguredMainColor(i);
    invert = style.InvertColors() ? 1 : 0;
    upperCase = style.EnableUpperCase() ? 1 : 0;
    AppendLayout<YGridLayout>(*colorsPanel, 4);
    for (int32_t i = 0; i < 5; ++i) {
        YString name("maincoloreditor");
        name.Append(YString::FromInt(i));
        YColorButton* button = MakeColourButton(*colorsPanel);
        button->SetName(name);
        // The button works on the array element itself, so Apply can read colors without asking
        // the buttons, and ShowStyleColors can refill the array and merely repaint them.
        button->colour.Apply(YValueRecord<uint32_t>::Bound(&colors[i]));
        button->SetHelp(kColorButtonHelp);
        button->minClientSizeY = 32;
        button->enableSaveState = false;
        AddWithLabel(*colorsPanel, Text(kColorLabels[i]), *button);
        button->OnChange.ConnectRecord(YEvent::MakeListener(this, &ColorSettingsPanel::ApplyEdit));
        colorButtons_[i] = button;
    }
    // These two commands, unlike the colour buttons, hold their own copy of the state. OnSwitch
    // copies it into the fields, and ShowStyleColors copies it back.
    invertCommand_ = &AddSwitch(*colorsPanel, "InvertColors", "Invert", kInvertHelp, invert);
    upperCaseCommand_ = &AddSwitch(*colorsPanel, "EnableUpperCase", "Upper-case", kUpperCaseHelp, upperCase);
    for (YCommand* command : {invertCommand_, upperCaseCommand_})
        command->OnExecute.ConnectRecord(YEvent::MakeListener(this, &ColorSettingsPanel::OnSwitch));

    // The button row.
    auto* ok = new YButton(this, "ok", YCaptionRef::FromTextAndStdIcon("Ok", 45, 1));
    ok->minClientSizeY = 24;
    ok->modalValue = 1;
    ok->SetHelp(kOkHelp);
    buttonRow.AddControl(*ok);
    auto* cancel = new YButton(this, "cancel", YCaptionRef::FromTextAndStdIcon("Cancel", 46, 1),
                               YEvent::MakeListener(static_cast<YBaseStyleConfiguration*>(this),
                                                    &YBaseStyleConfiguration::OnCancel));
    cancel->minClientSizeY = 24;
    cancel->SetHelp(kCancelHelp);
    buttonRow.AddControl(*cancel);

    // Done last because the name depends on the filled package list and its selection.
    Presets().SelectStyle(SchemeStyleName());
}

// Members are destroyed before the base class destructor runs, so a selector still alive at that
// point would refer to a size choice that no longer exists.
ColorSettingsPanel::~ColorSettingsPanel() {
    // The size selector shows the size choice, which goes with this object.
    delete sizeSelector_;
}

// Returns an empty name for selection -1, for an index outside the list, and before the selector
// has been created.
YString ColorSettingsPanel::SelectedStyleName() const {
    const int32_t index = stylesSelector != nullptr ? stylesSelector->selection.Get() : -1;
    return index >= 0 && index < styleNames.Count() ? styleNames[index] : YString();
}

YString ColorSettingsPanel::SchemeStyleName() const {
    const YString selected = SelectedStyleName();
    if (selected.Length() > 0) return selected;
    // No package of the folder is chosen (the built-in package serves): the style's own name.
    YXmlNode current(YString("Style"));
    ConfiguredStyle().SaveSettings(current);
    return style_attributes::Text(current, "Style");
}

// Starting from the saved settings keeps every attribute that is not overwritten here. A loaded
// preset skips all the overwriting, since the fields still hold the values from before the load
// and would undo it.
void ColorSettingsPanel::Apply(bool styleChanged, bool presetLoaded) {
    YXmlNode node(YString("Style"));
    ConfiguredStyle().SaveSettings(node);
    if (!presetLoaded) {
        style_attributes::SetText(node, "Style", SelectedStyleName());
        // A new package should come up in its own colours, so the old ones are left out and
        // SetDefaultColors is written below. Inversion and upper-case are carried over in both
        // cases.
        if (!styleChanged)
            for (int32_t i = 0; i < 5; ++i)
                style_attributes::SetText(node, style_attributes::MainColorName(i), HexColourText(colors[i]));
        // The style keeps its own factor until the user picks a size: the choices are steps.
        if (sizeChosen_)
            style_attributes::SetDouble(node, "Resize", kSizePercents[std::clamp(sizeIndex, 0, kSizeCount - 1)] * 0.01);
        style_attributes::SetInt8(node, "InvertColors", static_cast<int8_t>(invert));
        style_attributes::SetInt8(node, "EnableUpperCase", static_cast<int8_t>(upperCase));
        if (styleChanged) style_attributes::SetInt8(node, "SetDefaultColors", 1);
    }
    YStyle& style = MakeStylePrivate();
    style.ApplySettings(&node);
    Refresh(false);
    // Must follow ApplySettings, because it reads the colours back from the style. A plain edit
    // needs no refill: the fields are where the values came from.
    if (presetLoaded || styleChanged) ShowStyleColors();
    Presets().SelectStyle(SchemeStyleName());
}

void ColorSettingsPanel::ShowStyleColors() {
    // The colours and switches are YBaseStyle members; for a style of another kind the controls
    // keep what they show.
    auto* style = dynamic_cast<YBaseStyle*>(&ConfiguredStyle());
    if (style == nullptr) return;
    for (int32_t i = 0; i < 5; ++i) colors[i] = style->ConfiguredMainColor(i);
    invert = style->InvertColors() ? 1 : 0;
    upperCase = style->EnableUpperCase() ? 1 : 0;
    invertCommand_->value.assign(1, invert);
    upperCaseCommand_->value.assign(1, upperCase);
    for (YControl* button : colorButtons_) button->Invalidate();
    RequestRelayout();
}

// The bound choice has already updated sizeIndex. The flag must be set before Apply, which would
// otherwise leave the factor out, and it stays set for all later edits.
void ColorSettingsPanel::OnSizeChosen(YEventArgs&) {
    sizeChosen_ = true;
    Apply(false, false);
}

// Reads both switches whichever one was executed, so one handler serves the two commands.
void ColorSettingsPanel::OnSwitch(YEventArgs&) {
    invert = invertCommand_->IsOn() ? 1 : 0;
    upperCase = upperCaseCommand_->IsOn() ? 1 : 0;
    Apply(false, false);
}

void ColorSettingsPanel::PostChange(YEventArgs&) { PostOnChange(); }

YControl* YTexturedStyle::CreateSettingsPanel(YControl* window) { return new ColorSettingsPanel(window, *this); }

}  // namespace veltrane::inline gui
