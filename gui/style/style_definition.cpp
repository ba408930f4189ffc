// The style base's package and definition: loading, keeping and writing the resource library,
// where style files live, and reading the definition root into the style's tables.

#include <algorithm>
#include <cmath>

#include "core/base/exception.h"
#include "core/path.h"
#include "core/text/sort_strings.h"
#include "graphics/colour/colour.h"
#include "graphics/font/font_lookup_batch.h"
#include "graphics/font/system_fonts.h"
#include "graphics/image/image_checks.h"
#include "gui/style/base_style.h"
#include "gui/style/style_attributes.h"
#include "gui/values/keyword_lists.h"
#include "gui/values/standard_name_lists.h"
#include "gui/control/windows.h"
#include "io/files/file.h"
#include "xml/module/library_subsystems.h"
#include "xml/module/module.h"
#include "xml/resources/resource_library.h"

namespace veltrane::inline gui {

namespace {

// Turns a style package into the tables from which a style draws: colours, scaled metrics,
// bitmaps, mask and font data. A resource library comes from a stream, from a caller or from the
// built-in pack, and its root node is also the settings node that ApplySettings writes to.
// ReadDefinition then reads that root in a fixed order, because the scale is needed by metrics,
// bitmaps and fonts, and the derived colours need the main colours and the metrics. A changed root
// shows only after ReadDefinition has run again. Missing entries mostly fall back to defaults, and
// fonts go through several fall-backs before an exception ends the load.
enum Scaling : uint8_t { kNone, kX, kY };
struct MetricDefault {
    int32_t value;
    // kX values go through ScaleX and kY values through ScaleY, whether they come from the
    // definition or from this table; kNone values stay as written.
    Scaling scaling;
};
// Indexed like StdMetricNames, so an entry's position decides which metric it serves: inserting or
// moving one shifts the defaults of those after it. The values are unscaled.
constexpr MetricDefault kMetricDefaults[YBaseStyle::kMetricCount] =
    {{4, kX},      {2, kNone},   {2, kX},      {0, kNone},   {1, kNone},   {8, kX},      {1, kX},      {0, kX},
     {14, kNone},  {8, kNone},   {14, kNone},  {8, kNone},   {12, kNone},  {12, kNone},  {0, kNone},   {4, kNone},
     {4, kNone},   {0, kNone},   {16, kX},     {16, kY},     {48, kX},     {48, kY},     {6, kY},      {6, kX},
     {3, kX},      {3, kX},      {255, kNone}, {128, kNone}, {255, kNone}, {0, kNone},   {0, kNone},   {0, kNone},
     {0, kNone},   {32, kNone},  {40, kNone},  {200, kNone}, {50, kNone},  {0, kNone},   {70, kNone},  {35, kNone},
     {140, kNone}, {230, kNone}, {25, kNone},  {255, kNone}, {255, kNone}, {255, kNone}, {255, kNone}, {0, kNone},
     {0, kNone},   {0, kNone}};

// Tried in this order by ReadFont once neither a listed face nor an embedded font could be set.
const char* const kFallbackFamilies[] = {"Roboto", "D-Din", "Arial", "Tahoma"};

// Views a colour as the byte array the hex and HSV converters work on, so they write straight into
// the variable.
uint8_t* ColourBytes(uint32_t& colour) { return reinterpret_cast<uint8_t*>(&colour); }
// The top byte, alpha, is left out. The result is the V of HSV: 0xFF204060 gives 0x60, which is
// 96.
uint8_t MaxColourChannel(uint32_t colour) {
    return static_cast<uint8_t>(std::max({(colour >> 16) & 255u, (colour >> 8) & 255u, colour & 255u}));
}

// The "Resize" of a definition: finite and within [0.1, 10], else 1.0.
double SaneResize(double resize) { return std::isfinite(resize) && resize >= 0.1 && resize <= 10.0 ? resize : 1.0; }

// Without the GUI subsystem there is no system scale to ask for, so 1.0 leaves the other factors
// unchanged.
double SystemScale() {
    YWindows* gui = Gui();
    return gui != nullptr ? gui->GetSystemScale() : 1.0;
}

// The last resort: the first font of the system (the folders scanned again once per process).
void SetFirstSystemFont(YFont& font, double height, double width) {
    // Shared by all styles in the process, so the rescan happens at the first call only, even when
    // several fonts end up here.
    static bool rescanned = false;
    if (!rescanned) {
        rescanned = true;
        YFont::ReScanSystemFonts();
    }
    // Read after the rescan, so fonts it finds count. An empty list is the one case in which no
    // font can be given, and the exception leaves ReadDefinition.
    SystemFontList& list = SystemFontList::Instance();
    if (list.fonts.empty()) throw YException("No fonts are available on the system.", 0);
    YFontRequest request;
    request.name = list.fonts.front()->faceName;
    request.bold = list.fonts.front()->bold;
    request.italic = list.fonts.front()->italic;
    request.acceptOtherStyles = 1;
    request.height = height;
    request.width = width;
    font.Set(request);
}

}  // namespace

// ---- the package ----

void YBaseStyle::LoadResources(YStream& stream) {
    // The old library goes first and the new one is loaded into a local. When Load throws,
    // library_ stays null instead of half filled, and the next ReadDefinition takes the built-in
    // resources.
    library_.reset();
    libraryLinkedIn_ = false;
    auto library = std::make_unique<YResourceLibrary>();
    library->Load(stream);
    library_ = std::move(library);
}

// Takes ownership of the library. Clearing libraryLinkedIn_ makes ReadFont hand over embedded
// fonts as streams, since this library's memory may go away with it. The tables keep their old
// content until ReadDefinition runs.
void YBaseStyle::SetResources(std::unique_ptr<YResourceLibrary> library) {
    library_ = std::move(library);
    libraryLinkedIn_ = false;
    fixedResources_ = true;
}

void YBaseStyle::SaveResources(YStream& stream) { GetResources().Save(stream); }

void YBaseStyle::LoadBuiltInResources() {
    YResourceLibrary& pack = LibrarySubsystems::Instance().resources;
    if (pack.HasResource("ystyle")) {
        YResource& resource = pack.GetResource("ystyle");
        // Reading in place needs both an uncompressed resource and a pack that merely borrows its
        // bytes; otherwise the data is loaded through the stream.
        if (resource.IsCompressed() || !pack.IsDataBorrowed()) {
            LoadResources(resource.GetStream());
            return;
        }
        // The pack is linked in and lives as long as the program: read in place, nothing copied.
        library_.reset();
        auto library = std::make_unique<YResourceLibrary>();
        library->LoadFromMemory(resource.GetMemoryStream());
        library_ = std::move(library);
        // Set after the load has succeeded. ReadFont relies on it to let a font point into the
        // pack's memory.
        libraryLinkedIn_ = true;
        return;
    }
    // Without a built-in package, an empty settings node writes the plain defaults into the root:
    // Resize 1, InvertColors 0, EnableUpperCase 1 and no main colours.
    YXmlNode empty;
    ApplySettings(&empty);
}

// The first match wins: the override, taken without checking that it exists, then the global
// folder, the user folder and last the directory of the owning module. Without an owner the result
// is empty.
YString YBaseStyle::GetStylesFolder() {
    if (stylesFolderOverride.Length() > 0) return stylesFolderOverride;
    const YString global = YModule::GetDataPath_Global("YTexturedStyles");
    if (YFile::IsDirectory(global)) return global;
    const YString user = YModule::GetDataPath_User("YTexturedStyles", false);
    if (YFile::IsDirectory(user)) return user;
    return owner != nullptr ? GetDirectoryPart(owner->ModulePath()) : YString();
}

// Appends to names without clearing it. Sorting is done on the full paths before they are cut to
// bare names, so files of one folder stay together and equal names from different folders both
// appear.
void YBaseStyle::ListStyles(YArray<YString>& names) {
    YArray<YString> files;
    YFile::GetFileListRecursed(false, true, GetStylesFolder(), YString(), true, files, nullptr);
    YArray<YString> styles;
    const YString extension("ystyle");
    for (int32_t i = 0; i < files.Count(); ++i) {
        // The lengths are compared first because the caseless compare covers only as many
        // characters as "ystyle" has; a longer extension with that beginning must not match.
        const YString found = GetFileExtension(files[i]);
        if (found.Length() == extension.Length() && found.CompareNoCase(0, extension, 0, extension.Length()) == 0)
            styles.Append_String(files[i]);
    }
    SortStrings(styles);
    for (int32_t i = 0; i < styles.Count(); ++i) names.Append_String(GetFileNameWithoutExtension(GetFileName(styles[i])));
}

// ---- image and size readers ----

uint32_t YBaseStyle::InvertColorValue(uint32_t colour) {
    // Replaces the brightest channel v by 255 - v and scales the others by the same ratio, so the
    // hue stays and alpha is kept. 0xFF204080 has v = 128, and 32, 64 and 128 times 127 / 128 give
    // 31, 63 and 127: 0xFF1F3F7F. No channel exceeds v, so none can spill into its neighbour.
    const uint32_t v = MaxColourChannel(colour);
    // Black has no ratio to keep and would divide by zero; it becomes white.
    if (v == 0) return colour | 0x00FFFFFFu;
    uint32_t result = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) result |= (((colour >> shift) & 255u) * (255 - v) / v) << shift;
    return result;
}

void YBaseStyle::LoadBitmap(YBitmap& bitmap, const YString& id, bool scale) {
    YResourceLibrary& library = GetResources();
    if (library.HasResource(id)) {
        YResource& resource = library.GetResource(id);
        // The format is found by trying: TGA first, then JPEG from a newly requested stream. When
        // the JPEG fails too, its exception reaches the caller.
        try {
            bitmap.LoadTga(resource.GetStream(), true);
        } catch (const YException&) {
            bitmap.LoadJpeg(resource.GetStream());
        }
    } else {
        // A missing bitmap becomes one pixel filled with 0, so code that draws it still has a
        // valid size.
        bitmap.SetSize({1, 1});
        bitmap.Fill(0);
    }
    const double s = effectiveScale_;
    // Scales from 1 up to just below 1.5 keep the bitmap at its stored size; smaller and larger
    // ones resize it. At 1.25 a 20 pixel bitmap stays 20 pixels wide, although metrics do scale.
    if (scale && (s < 0.9999999999 || s + 1e-10 >= 1.5)) {
        // At least one pixel is kept each way, as a small image at a small scale could otherwise
        // round to nothing.
        const YPixelSize size{std::max(1, ScaleX(bitmap.Width())), std::max(1, ScaleY(bitmap.Height()))};
        CheckImagePixels(size.width, size.height, "style");  // a YException, not an allocation failure
        bitmap.Resize(size, 0);
    }
}

void YBaseStyle::LoadMask(YAlphaMask& mask, const YString& id, bool scale) {
    YResourceLibrary& library = GetResources();
    if (library.HasResource(id)) {
        try {
            mask.Read(library.GetResource(id).GetStream());
        } catch (const YException&) {
            // An unreadable mask keeps what it had.
        }
    } else {
        mask.Clear();
    }
    // Unlike LoadBitmap there is no range of scales that is left alone. An empty mask is skipped,
    // or the minimum of 1 would give it a size.
    if (scale && mask.Width() > 0 && mask.Height() > 0) {
        const YPixelSize size{std::max(1, ScaleX(mask.Width())), std::max(1, ScaleY(mask.Height()))};
        CheckImagePixels(size.width, size.height, "style");
        mask.Resize(size, 0);
    }
}

void YBaseStyle::ReadFontSize(YXmlNode& element, double factor, double& width, double& height) {
    // Without a height both outputs stay untouched, which lets a face inherit the size read from
    // its parent element.
    if (!style_attributes::Has(element, "height")) return;
    height = style_attributes::Double(element, "height", 0) * factor;
    width = style_attributes::Has(element, "width") ? style_attributes::Double(element, "width", 0) * factor : 0;
    // Written as a negation so that NaN is caught as well as widths below 1. With factor 3, a
    // height of 10 and no width, both become 30 before scaling.
    if (!(width >= 1)) width = height;
    // Sizes past any screen are cut before the integer conversion.
    const auto whole = [](double v) { return static_cast<int32_t>(std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0); };
    width = ScaleX(whole(width));
    height = ScaleY(whole(height));
}

// Entries without an attribute keep what the array held, so callers that want a default must fill
// it first, as ReadPresetColours does with white.
void YBaseStyle::ReadMainColors(YXmlNode& node, uint32_t* colours) {
    for (int32_t i = 0; i < 5; ++i) {
        const YString name = style_attributes::MainColorName(i);
        if (style_attributes::Has(node, name))
            ColorFromHexText(ColourBytes(colours[i]), style_attributes::Text(node, name));
    }
}

uint8_t YBaseStyle::ReadTextShadowAlpha(YXmlNode& element) {
    // Wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    return static_cast<uint8_t>(style_attributes::Int(element, "textshadowalpha", 0) & 255);
}

// ---- the definition ----

void YBaseStyle::ReadDefinition(YModule* module) {
    // Kept because GetStylesFolder falls back to this module's directory and a later refresh
    // passes it in again.
    owner = module;
    if (library_ == nullptr) LoadBuiltInResources();
    YResourceLibrary& root = GetResources();

    invertColors_ = style_attributes::Int(root, "InvertColors", 0) != 0;
    enableUpperCase_ = style_attributes::Int(root, "EnableUpperCase", 1) != 0;
    ReadMainColors(root, mainColors_);
    // Copied before the inversion. SaveSettings writes these values next to the InvertColors
    // switch; saving inverted ones would invert them twice after the next load.
    std::copy(std::begin(mainColors_), std::end(mainColors_), configuredColors_);
    if (invertColors_)
        for (uint32_t& colour : mainColors_) colour = InvertColorValue(colour);

    resize_ = SaneResize(style_attributes::Double(root, "Resize", 1.0));
    // Must be set before anything is scaled below. A Resize of 1.25 on a system scale of 1.5 with
    // an instance scale of 1 gives 1.875.
    effectiveScale_ = resize_ * SystemScale() * instanceScale;

    const auto& metricNames = StdMetricNames();
    for (int32_t i = 0; i < kMetricCount; ++i) {
        int32_t value = style_attributes::Int(root, metricNames.Text(i), kMetricDefaults[i].value);
        if (kMetricDefaults[i].scaling == kX) value = ScaleX(value);
        if (kMetricDefaults[i].scaling == kY) value = ScaleY(value);
        metrics_[i] = value;
    }
    // Adds only the growth of a 2 pixel gap: nothing when ScaleX(2) is 2, and 2 when it is 4.
    metrics_[kDefLayoutSpace] += ScaleX(2) - 2;
    // 0 stands for "not set" here and selects the middle of the channel range.
    if (metrics_[kAutoColorInvertLimit] == 0) metrics_[kAutoColorInvertLimit] = 128;

    iconSize_ = ScaleY(13);
    largeIcons_ = iconSize_ >= 18;
    // A reload can change the scale, so masks kept from the earlier definition are emptied.
    for (YAlphaMask& icon : icons_) icon.Clear();

    // A switch of its own: InvertColors affects the main colours, not the bitmaps.
    const bool invertBitmaps = style_attributes::Int(root, "invertbitmaps", 0) != 0;
    for (int32_t i = 0; i < kBitmapCount; ++i) {
        YString id("bitmap");
        id.Append(StdBitmapNames().Text(i));
        LoadBitmap(bitmaps_[i], id, true);
        if (invertBitmaps) bitmaps_[i].InvertColors();
    }

    ReadFonts(root);
    ReadColours(root);
}

void YBaseStyle::ReadFonts(YXmlNode& root) {
    YXmlNode& fonts = *root.GetRequiredSubItem("fonts");
    // One batch: the lookup cache and each font file are looked at once for the eight fonts.
    const YFontLookupBatch batch;
    for (int32_t i = 0; i < kFontCount; ++i) ReadFont(i, fonts);
}

void YBaseStyle::ReadFont(int32_t index, YXmlNode& fonts) {
    YFont& font = fonts_[index];
    double factor = 1.0;
    YXmlNode* sizeElement = nullptr;
    if (index == kFontCount - 1) {
        // The last font has an optional element. Without "large4" it is "large3" at three times
        // the size, so a height of 20 there gives 60 before scaling.
        sizeElement = fonts.FindSubItem("large4");
        if (sizeElement == nullptr) {
            sizeElement = fonts.GetRequiredSubItem("large3");
            factor = 3.0;
        }
    } else {
        sizeElement = fonts.GetRequiredSubItem(FontNames().Text(index));
    }
    double width = 0, height = 12.0;
    ReadFontSize(*sizeElement, factor, width, height);

    bool chosen = false;
    YXmlNode* fallback = nullptr;
    for (YXmlNode* face = sizeElement->FirstChild(); face != nullptr && !chosen; face = face->NextSibling()) {
        if (!(face->Name() == YString("face"))) continue;
        const YString family = style_attributes::Text(*face, "name");
        if (family.Length() == 0) continue;
        // The first named face is remembered even if it cannot be set; its weight, slant and size
        // then shape the fall-back families.
        if (fallback == nullptr) fallback = face;
        // The size is read from the attributes each time, so scaling never builds up from face to
        // face. A face without a height keeps the size read before it.
        ReadFontSize(*face, factor, width, height);
        YFontRequest request;
        request.name = family;
        request.bold = style_attributes::Int(*face, "bold", 0) != 0;
        request.italic = style_attributes::Int(*face, "italic", 0) != 0;
        request.acceptOtherStyles = 1;
        request.height = height;
        request.width = width;
        try {
            font.Set(request);
            chosen = true;
        } catch (const YException&) {
            // quiet: a family not installed here; the fall-back families below are tried
        }
    }
    // The embedded font is used only when no listed face could be set. A failure here is reported
    // but does not end the load, as the fall-back families follow.
    if (!chosen && style_attributes::Has(*sizeElement, "id")) {
        try {
            YResource& resource = GetResources().GetResource(style_attributes::Text(*sizeElement, "id"));
            const bool bold = style_attributes::Int(*sizeElement, "bold", 0) != 0,
                       italic = style_attributes::Int(*sizeElement, "italic", 0) != 0;
            if (libraryLinkedIn_ && !resource.IsCompressed()) {
                // The linked-in pack outlives every style: the face reads the font in place.
                YMemoryStream& window = resource.GetMemoryStream();
                font.SetFromMemory(window.Data(), window.GetSize(), bold, italic, height, width);
            } else {
                font.SetFromMemory(resource.GetStream(), bold, italic, height, width);
            }
            chosen = true;
        } catch (const YException& e) {
            ReportSwallowed("Style font resource", e);
        }
    }
    if (!chosen) {
        // When no face was named, the empty node yields a regular, upright font and leaves the
        // size as it was.
        YXmlNode empty;
        YXmlNode& element = fallback != nullptr ? *fallback : empty;
        ReadFontSize(element, factor, width, height);
        YFontRequest request;
        request.bold = style_attributes::Int(element, "bold", 0) != 0;
        request.italic = style_attributes::Int(element, "italic", 0) != 0;
        request.acceptOtherStyles = 1;
        request.height = height;
        request.width = width;
        for (const char* family : kFallbackFamilies) {
            request.name = family;
            try {
                font.Set(request);
                chosen = true;
                break;
            } catch (const YException&) {
                // quiet: the next fall-back family is tried
            }
        }
        if (!chosen) SetFirstSystemFont(font, height, width);
    }
    // Stored in 64ths: 0.5 becomes 32. A value that is not finite gives 0, and the clamp keeps the
    // conversion to an integer defined.
    const double spacing = style_attributes::Double(*sizeElement, "spacebetweenchars", 0) * 64.0;
    font.letterSpacing = std::isfinite(spacing) ? static_cast<int32_t>(std::round(std::clamp(spacing, -1e6, 1e6))) : 0;
    font.verticalShift = style_attributes::Int(*sizeElement, "verticalshift", 0);
    font.verticalSpace = style_attributes::Int(*sizeElement, "verticalspace", 0);
}

void YBaseStyle::ReadColours(YXmlNode& root) {
    // A non-zero metric ignores the main text colour and uses plain white and black. colours_ has
    // two halves of five: light variants from 0, dark ones from 5.
    if (metrics_[kNoColor2ForTextAndShapes] != 0) {
        colours_[0] = colours_[1] = 0xFFFFFFFFu;
        colours_[5] = colours_[6] = 0xFF000000u;
    } else {
        // Already inverted when InvertColors is on, so the light and dark roles below follow the
        // colour that is shown.
        const uint32_t text = mainColors_[2];
        const uint32_t v = MaxColourChannel(text);
        uint32_t contrast = text & 0xFF000000u;
        if (v == 0) {
            contrast |= 0x00FFFFFFu;
        } else if (v < 128) {
            // Raises the brightest channel to 255 and keeps the ratios. 0xFF204060 has v = 96, so
            // 32, 64 and 96 become 85, 170 and 255: 0xFF55AAFF. From v = 128 on the contrast stays
            // black with the text's alpha.
            for (int shift = 0; shift < 24; shift += 8) contrast |= (((text >> shift) & 255u) * 255 / v) << shift;
        }
        // A text colour below 128 is the dark one of the pair, so the places are swapped and
        // entries 0 and 1 always get the lighter colour.
        const bool swap = v < 128;
        colours_[0] = colours_[1] = swap ? contrast : text;
        colours_[5] = colours_[6] = swap ? text : contrast;
    }
    YXmlNode& colors = *root.GetOrAddSubItem("colors");
    // The light red, green and blue get the same brightness as the light text colour, the dark
    // ones a fixed 128; hue and saturation come from the definition.
    const uint8_t top = MaxColourChannel(colours_[0]);
    const char* const names[3] = {"red", "green", "blue"};
    for (int32_t j = 0; j < 3; ++j) {
        uint32_t c = 0;
        ColorFromHexText(ColourBytes(c), style_attributes::Text(colors, names[j]));
        uint8_t h, s, v;
        RgbToHsv(ColourBytes(c), h, s, v);
        // Both start as copies of c, so a byte that the HSV conversion does not write keeps c's
        // value.
        uint32_t light = c, dark = c;
        HsvToRgb(ColourBytes(light), h, s, top);
        HsvToRgb(ColourBytes(dark), h, s, 128);
        colours_[2 + j] = light;
        colours_[7 + j] = dark;
    }
    const char* const alphas[4] = {"disabledalpha", "focusedalpha", "highlightedalpha", "clickedalpha"};
    for (int32_t i = 0; i < 4; ++i) stateAlphas_[i] = static_cast<float>(style_attributes::Double(colors, alphas[i], 1.0));

    YXmlNode& rendering = *root.GetOrAddSubItem("contentrendering");
    for (int32_t type = 0; type < kContentTypeCount; ++type)
        textShadowAlphas_[type] = ReadTextShadowAlpha(*rendering.GetOrAddSubItem(ControlTypeNames().Text(type)));
}

}  // namespace veltrane::inline gui
