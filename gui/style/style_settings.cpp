// The style base's settings node and colour schemes.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/events/caption_ref.h"
#include "core/base/exception.h"
#include "graphics/colour/colour.h"
#include "gui/style/base_style.h"
#include "gui/style/style_attributes.h"
#include "gui/style/style_presets.h"
#include "xml/resources/resource_library.h"

namespace veltrane::inline gui {

namespace {

// The colour schemes of the built-in style, in the order of the settings panel's conventions:
// Background, Title & border, Text & shapes, Highlights, Inactive window overlay (RRGGBBAA).
struct FactoryScheme {
    // Becomes the preset's "name" attribute, which CopyPresetByIndex takes off again before the
    // settings are used.
    const char* name;
    // Entry i is written unparsed as the attribute "MainColor" + i, so the order here must match
    // the style's main colours.
    const char* colours[5];
};
// The position is the number stored as "ColorScheme": 0 is Blue, 4 is Red, 7 is Grey. New schemes
// belong at the end, or saved settings would select another one.
constexpr FactoryScheme kTarnivalSchemes[] = {
    {"Blue", {"1E2A3AFF", "2F4A6BFF", "D8E4F0FF", "4FA3E0FF", "0A101880"}},
    {"Green", {"1F3326FF", "33553DFF", "DDEEDDFF", "6CCB5FFF", "0B140E80"}},
    {"Brown", {"3A2C22FF", "5E4533FF", "EDE0D0FF", "D89B5AFF", "150F0A80"}},
    {"Grey Blue", {"333A44FF", "4C5766FF", "E0E4EAFF", "8FA8C8FF", "10141880"}},
    {"Red", {"3A1E1EFF", "6B2F2FFF", "F0DADAFF", "E0504AFF", "180A0A80"}},
    {"Cyan Yellow", {"1E3638FF", "2F5A5EFF", "E0F2F2FF", "E8D04AFF", "0A151680"}},
    {"Purple Pink", {"33223DFF", "553866FF", "EEDDF2FF", "E070C0FF", "120C1680"}},
    {"Grey", {"383838FF", "555555FF", "E4E4E4FF", "B0B0B0FF", "10101080"}},
};

// The store before the preset subsystem installs its own: only the factory presets.
class FactoryPresetStore final : public YStylePresetStore {
public:
    // The owner is not needed, as this store shows nothing. Binding the same set again keeps the
    // loaded presets; another set drops them, and LoadPresets must run before the next copy.
    void Setup(YPresetOwner*, const YString& presetSet) override {
        if (presetSet != set_) tree_.DestroyChildren();
        set_ = presetSet;
    }
    void LoadPresets() override {
        // StyleFactoryPresets appends, so without this a second load would list each scheme twice.
        tree_.DestroyChildren();
        if (!StyleFactoryPresets(set_, tree_)) throw YException("Preset hasn't been found.", 0);
    }
    // Merges into the node, so attributes the preset lacks keep their values. A negative index
    // matches no child and ends in the exception, like one past the last preset.
    void CopyPresetByIndex(int32_t index, YXmlNode& node) override {
        int32_t n = 0;
        for (YXmlNode* p = tree_.FirstChild(); p != nullptr; p = p->NextSibling())
            if (n++ == index) {
                node.Merge(*p);
                // The scheme's name must not travel on into the style settings the node is merged
                // with.
                node.RemoveAttribute(style_attributes::Name("name"));
                return;
            }
        throw YException("Preset hasn't been found.", 0);
    }

private:
    // The set last bound by Setup; LoadPresets looks up the factory presets by it.
    YString set_;
    // Filled by LoadPresets alone, in table order, so a child's position is its preset index.
    YXmlNode tree_{YString("presets")};
};

// The function-local static is built at first use, so a factory can be installed during static
// initialisation too. An empty function selects FactoryPresetStore.
YStylePresetStoreFactory& StoreFactory() {
    static YStylePresetStoreFactory factory;
    return factory;
}

// An optional '-' and the decimal digits up to the first other character; nothing reads 0.
int32_t ReadSchemeIndex(const YString& text) {
    int64_t value = 0;
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative) ++i;
    // Capping at 2^31 in every step keeps the 64-bit product from overflowing however many digits
    // follow, and still leaves room for the smallest 32-bit number.
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t{1} << 31);
    // The sign is applied before the clamp: "-3x" gives -3, "99999999999" gives 2147483647, and
    // its negative gives -2147483648.
    value = negative ? -value : value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

YString ColourText(uint32_t colour) {
    YString text;
    ColorToHexText(reinterpret_cast<const uint8_t*>(&colour), text);
    return text;
}

void ReadPresetColours(YXmlNode& preset, uint32_t* colours) {
    // ReadMainColors skips missing attributes, so white has to be in place beforehand.
    for (int32_t i = 0; i < 5; ++i) colours[i] = 0xFFFFFFFFu;
    YBaseStyle::ReadMainColors(preset, colours);
}

}  // namespace

void YStylePresetStore::CreatePresetBar(YControl&, int32_t, int32_t, int32_t, int32_t) {
    YException::NotImplemented("YPresetManager::CreatePresetBar");
}

// A store without a preset window reports null, which the configuration window treats as not open.
YControl* YStylePresetStore::PresetWindow() { return nullptr; }

// Affects managers built afterwards; an existing StylePresetManager keeps the store it made in its
// constructor.
void SetStylePresetStoreFactory(YStylePresetStoreFactory factory) { StoreFactory() = std::move(factory); }

bool StyleFactoryPresets(const YString& presetSet, YXmlNode& tree) {
    if (presetSet != YString("StyleSettings_Tarnival")) return false;
    for (const FactoryScheme& scheme : kTarnivalSchemes) {
        // Children are appended to whatever the tree holds; emptying it first is the caller's
        // task.
        YXmlNode* preset = tree.AddChild("preset");
        style_attributes::SetText(*preset, "name", scheme.name);
        for (int32_t i = 0; i < 5; ++i)
            style_attributes::SetText(*preset, style_attributes::MainColorName(i), scheme.colours[i]);
        // Both switches are written even at their default values, so that merging a scheme
        // overrides the switches already in the settings.
        style_attributes::SetInt8(*preset, "InvertColors", 0);
        style_attributes::SetInt8(*preset, "EnableUpperCase", 1);
    }
    return true;
}

YString StylePresetSetName(const YString& styleName) {
    YString name("StyleSettings_");
    for (int32_t i = 0; i < styleName.Length(); ++i) {
        const char16_t c = styleName[i];
        // Spaces and punctuation drop out: "Grey Blue-2" gives "StyleSettings_GreyBlue2".
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) name.AppendChar(c);
    }
    return name;
}

// ---- the preset manager ----

StylePresetManager::StylePresetManager()
    : store_(StoreFactory() ? StoreFactory()() : std::make_unique<FactoryPresetStore>()) {
    // Binds a general set until SelectStyle names the style's own. The factory store has no
    // presets for it, so LoadPresets throws before that.
    store_->Setup(&colorSet_, "StyleSettings");
}

// Runs while both members are still alive. colorSet_ is destroyed before store_, which was given
// its address, so its event connections have to end here.
StylePresetManager::~StylePresetManager() { colorSet_.DisconnectAll(); }

void StylePresetManager::SelectStyle(const YString& styleName) {
    // Only binds the set; LoadPresets has to be called before a preset can be copied.
    store_->Setup(&colorSet_, StylePresetSetName(styleName));
}

StyleColorSet::~StyleColorSet() = default;

void StyleColorSet::MakeSwatches(YXmlNode& preset, YBitmap& bitmap) const {
    uint32_t colours[5];
    ReadPresetColours(preset, colours);
    bitmap.SetSize({5 * swatchWidth, swatchHeight});
    for (int32_t i = 0; i < 5; ++i) {
        // The rectangle's right and bottom edges are inclusive, hence the - 1. With a width of 24
        // the swatches cover 0 to 23, 24 to 47 and so on in a bitmap 120 pixels wide.
        YPixelRect rect{i * swatchWidth, 0, i * swatchWidth + swatchWidth - 1, swatchHeight - 1};
        bitmap.FillRect(rect, colours[i]);
    }
}

bool StyleColorSet::GetPresetName(YXmlNode* preset, YCaptionRef& caption) {
    auto bitmap = std::make_unique<YBitmap>();
    MakeSwatches(*preset, *bitmap);
    caption.Detach().SetBitmap(bitmap.get());
    // The caption was given the raw pointer. Moving the unique_ptr keeps the bitmap's address, and
    // the vector holds it until this owner is destroyed.
    swatches_.push_back(std::move(bitmap));
    return true;
}

// Needs style to be set. The colours are those before inversion, with the switch saved beside
// them, so loading the preset does not invert twice.
bool StyleColorSet::SavePreset(YXmlNode* preset, int32_t, YControl*, bool, const YString&) {
    for (int32_t i = 0; i < 5; ++i)
        style_attributes::SetText(*preset, style_attributes::MainColorName(i), ColourText(style->ConfiguredMainColor(i)));
    style_attributes::SetInt8(*preset, "InvertColors", style->InvertColors() ? 1 : 0);
    style_attributes::SetInt8(*preset, "EnableUpperCase", style->EnableUpperCase() ? 1 : 0);
    return true;
}

// A colour missing from the preset becomes white here, while ApplySettings leaves the definition's
// own colour in place.
bool StyleColorSet::LoadPreset(YXmlNode* preset, YControl*) {
    uint32_t colours[5];
    ReadPresetColours(*preset, colours);
    style->SetSchemeColors(colours, style_attributes::Int(*preset, "InvertColors", 0) != 0,
                           style_attributes::Int(*preset, "EnableUpperCase", 1) != 0);
    return true;
}

// ---- settings of the style base ----

void YBaseStyle::ApplyDefaultColorScheme(YXmlNode& settings) const {
    if (style_attributes::Int(settings, "SetDefaultColors", 0) == 0 || !style_attributes::Has(settings, "ColorScheme"))
        return;
    // Reached only when the settings ask for default colours and name a scheme. The result is
    // merged into the caller's node and replaces colours and switches already there.
    const int32_t scheme = style_attributes::Int(settings, "ColorScheme", 0);
    YString styleName = style_attributes::Text(settings, "Style");
    if (styleName.Length() == 0) styleName = "Tarnival";
    try {
        // A temporary manager, so the preset set of an open configuration window is not disturbed.
        StylePresetManager manager;
        manager.SelectStyle(styleName);
        manager.Store().LoadPresets();
        YXmlNode preset;
        manager.Store().CopyPresetByIndex(scheme, preset);
        settings.Merge(preset);
    } catch (const YException&) {
        // Without the scheme, leftover colours in the node must not be used. Once they are
        // removed, ApplySettings leaves the root's main colours alone and writes InvertColors as
        // 0.
        settings.RemoveAttribute(style_attributes::Name("InvertColors"));
        for (int32_t i = 0; i < 5; ++i)
            settings.RemoveAttribute(style_attributes::Name(style_attributes::MainColorName(i)));
    }
}

// Writes the settings into the library's root only; the tables follow with the next
// ReadDefinition. A null node acts as an empty one.
void YBaseStyle::ApplySettings(YXmlNode* settings) {
    YXmlNode empty;
    YXmlNode& node = settings != nullptr ? *settings : empty;
    YResourceLibrary& root = GetResources();
    // GetAttribute returns what the preceding Has found, so no other lookup on the node may come
    // between. The value is copied unchecked, as ReadDefinition limits it; a missing one resets
    // the size to 1.
    if (style_attributes::Has(node, "Resize")) root.SetAttribute(style_attributes::Name("Resize"), node.GetAttribute());
    else style_attributes::SetText(root, "Resize", "1");
    colorScheme_ = ReadSchemeIndex(style_attributes::Text(node, "ColorScheme"));
    // Must come before the switches and colours are read below, since it may replace them in the
    // node.
    ApplyDefaultColorScheme(node);
    style_attributes::SetInt32(root, "InvertColors", style_attributes::Int(node, "InvertColors", 0));
    style_attributes::SetInt32(root, "EnableUpperCase", style_attributes::Int(node, "EnableUpperCase", 1));
    for (int32_t i = 0; i < 5; ++i) {
        const YString name = style_attributes::MainColorName(i);
        // Only colours that are present overwrite the root, so partial settings keep the rest of
        // the definition.
        if (style_attributes::Has(node, name)) root.SetAttribute(style_attributes::Name(name), node.GetAttribute());
    }
}

// Writes the style's members, not the root's attributes. Resize is therefore the checked value in
// use, and the colours are those before inversion.
void YBaseStyle::SaveSettings(YXmlNode& settings) {
    GetResources();
    for (int32_t i = 0; i < 5; ++i)
        style_attributes::SetText(settings, style_attributes::MainColorName(i), ColourText(configuredColors_[i]));
    style_attributes::SetInt8(settings, "InvertColors", invertColors_ ? 1 : 0);
    style_attributes::SetInt8(settings, "EnableUpperCase", enableUpperCase_ ? 1 : 0);
    style_attributes::SetDouble(settings, "Resize", resize_);
    if (colorScheme_ >= 0) style_attributes::SetInt32(settings, "ColorScheme", colorScheme_);
}

bool YBaseStyle::HasSameSettings(const YXmlNode* settings) const {
    YXmlNode empty;
    // The registry hands its caller's node; the colour scheme is applied to that node itself.
    YXmlNode& node = settings != nullptr ? const_cast<YXmlNode&>(*settings) : empty;
    // The negated comparison also counts a Resize of NaN as different.
    if (!(std::fabs(resize_ - style_attributes::Double(node, "Resize", 1.0)) < 1e-10)) return false;
    // Has to precede the comparisons, so that a node naming just a scheme is compared by that
    // scheme's colours and switches.
    ApplyDefaultColorScheme(node);
    if ((style_attributes::Int(node, "InvertColors", 0) != 0) != invertColors_) return false;
    if ((style_attributes::Int(node, "EnableUpperCase", 1) != 0) != enableUpperCase_) return false;
    for (int32_t i = 0; i < 5; ++i) {
        const YString name = style_attributes::MainColorName(i);
        // A missing colour is no difference, in line with ApplySettings, which would leave it
        // unchanged.
        if (!style_attributes::Has(node, name)) continue;
        uint32_t colour = 0;
        ColorFromHexText(reinterpret_cast<uint8_t*>(&colour), style_attributes::Text(node, name));
        if (colour != configuredColors_[i]) return false;
    }
    return true;
}

}  // namespace veltrane::inline gui
