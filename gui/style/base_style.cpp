/*
 * Hands out a style's icons, cursors, fonts, colours and sizes by index, and works out the border
 * and caption geometry of controls. Icons and cursors come from compressed tables shared by the
 * styles, are unpacked on first request and then kept in the style object. Until those tables are
 * set a request gives an empty picture, and the next request tries again. Colours go from the
 * stored tables through the control's inversion flags, the state alphas and HSV tinting. Geometry
 * rests on BorderOf and on GetCaptionHeight and GetBorderSize, which a derived class supplies.
 */
#include "gui/style/base_style.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/base/exception.h"
#include "graphics/colour/colour.h"
#include "gui/control/control.h"
#include "io/compression/inflate_whole.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/memory_stream.h"
#include "xml/resources/resource_library.h"

namespace veltrane::inline gui {

namespace {

// Holds pointers only, so the arrays behind them must outlive every style that still has pictures
// to load.
YStyleImageTables g_tables;

// Gives null both for a null owner and for an owner that is not a control; the callers treat the
// two alike.
const YControl* AsControl(const YDrawerOwner* owner) { return dynamic_cast<const YControl*>(owner); }

// The HSV helpers work on the colour's bytes in memory and write back in place, so the variable
// passed in is changed.
uint8_t* Bytes(uint32_t& colour) { return reinterpret_cast<uint8_t*>(&colour); }
uint8_t MaxChannel(uint32_t colour) {
    return static_cast<uint8_t>(std::max({(colour >> 16) & 255u, (colour >> 8) & 255u, colour & 255u}));
}
// Keeps only the low 8 bits of alpha: 300 would wrap to 44, so callers bring the value into 0 to
// 255 first.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | ((alpha & 255u) << 24); }

// The tint gets the value of `base` (its hue and saturation kept) and is blended over it by the
// tint's alpha; the result keeps base's alpha.
uint32_t BlendTint(uint32_t tint, uint32_t base) {
    uint8_t h, s, v;
    RgbToHsv(Bytes(tint), h, s, v);
    HsvToRgb(Bytes(tint), h, s, MaxChannel(base));
    const uint32_t t = tint >> 24;
    // The two ends are taken apart because the blend below divides by 256, not 255: a channel of
    // 200 with t = 0 would come out as 200 * 255 >> 8 = 199.
    if (t == 0) return base;
    if (t == 255) return (tint & 0x00FFFFFFu) | (base & 0xFF000000u);
    uint32_t result = base & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (tint >> shift) & 255u, b = (base >> shift) & 255u;
        result |= (((a * t + b * (255 - t)) >> 8) & 255u) << shift;
    }
    return result;
}

// Inflates a built-in picture whole, so that its reader sees a stream that knows its size. A
// picture that fits the stack buffer (every icon does) is inflated there in one call, nothing
// allocated; a larger one through a stream into memory.
template <typename Read>
void ReadInflated(const YStyleImageData& entry, Read&& read) {
    uint8_t buffer[4096];
    YMemoryStream plain;
    const int64_t whole = InflateWhole(entry.bytes, entry.size, buffer, sizeof buffer);
    if (whole >= 0) {
        // The stream lies directly over the stack buffer, so the reader must take what it needs
        // before this function returns.
        plain.Attach(buffer, whole);  // read only
    } else {
        YMemoryStream memory;
        memory.Attach(const_cast<uint8_t*>(entry.bytes), entry.size);
        YZlibStream inflater;
        inflater.Init(&memory, false, 0);
        // Here the buffer only carries chunks and plain grows its own storage; a result of 0 or
        // less ends the loop. The rewind after it lets the reader start at the first byte.
        for (int64_t got; (got = inflater.Read(buffer, sizeof buffer)) > 0;) plain.Write(buffer, got);
        plain.Seek(0, 0);
    }
    read(plain);
}

}  // namespace

void SetStyleImageTables(const YStyleImageTables& tables) { g_tables = tables; }
const YStyleImageTables& StyleImageTables() { return g_tables; }

YBaseStyle::YBaseStyle() {
    std::fill(std::begin(colours_), std::end(colours_), 0xFFFFFFFFu);
    for (YPixelPoint& border : layoutBorders_) border = {0, 0};
}

// Defined here, after resource_library.h is included, because destroying the library_ pointer
// needs the complete type.
YBaseStyle::~YBaseStyle() = default;

YResourceLibrary& YBaseStyle::GetResources() const {
    if (library_ == nullptr) throw YException("Style resources have not been loaded.", 0);
    return *library_;
}

// ---- standard items ----

YAlphaMask& YBaseStyle::GetStdIcon(int32_t index, const YDrawerOwner*, uint8_t) {
    static YAlphaMask empty;
    if (index < 0 || index >= kIconCount) {
        // Callers get a reference they can write to, so the shared empty mask is cleared again for
        // each bad index.
        empty.Clear();
        return empty;
    }
    YAlphaMask& icon = icons_[index];
    // A mask with a size counts as loaded. A later change of largeIcons_ or iconSize_ therefore
    // does not reach it here until something empties the mask.
    if (icon.Width() > 0 && icon.Height() > 0) return icon;
    const YStyleImageData* table = largeIcons_ ? g_tables.largeIcons : g_tables.smallIcons;
    if (table == nullptr || table[index].bytes == nullptr || table[index].size <= 0) return icon;
    try {
        ReadInflated(table[index], [&icon](YStream& plain) { icon.Read(plain); });
        if (iconSize_ > 0) icon.Resize({iconSize_, iconSize_}, 2);
    } catch (const YException&) {
        // An unreadable icon stays as it was: empty.
    }
    return icon;
}

YBitmap& YBaseStyle::GetStdBitmap(int32_t index, const YDrawerOwner*, uint8_t) {
    static YBitmap empty;
    return index >= 0 && index < kBitmapCount ? bitmaps_[index] : empty;
}

YFont& YBaseStyle::GetStdFont(int32_t index, const YDrawerOwner* owner, uint8_t) {
    YFont& font = fonts_[index >= 0 && index < kFontCount ? index : 0];
    const YControl* control = AsControl(owner);
    // Capitals are set on the shared font at each request, so the reference shows the latest
    // owner's choice: use it before asking for the same font for another control. Without a
    // control the style's switch decides alone.
    font.allCapitals = enableUpperCase_ && (control == nullptr || control->styleFlags.upperCase) ? 1 : 0;
    return font;
}

YStdCursor* YBaseStyle::GetStdCursor(int32_t index) {
    static const int16_t kHotSpots[kCursorCount][2] = {{1, 1},   {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18},
                                                       {8, 0},   {14, 5},  {10, 0},  {35, 33}, {30, 18}, {30, 23},
                                                       {36, 16}, {10, 0},  {1, 1},   {1, 1}};
    if (index < 0 || index >= kCursorCount) return nullptr;
    YStdCursor& cursor = cursors_[index];
    // The bitmap marks the record as loaded. A caller can get a record whose bitmap is still null,
    // when there is no picture or it could not be read, and a null pointer for a bad index.
    if (cursor.bitmap != nullptr) return &cursor;
    const YStyleImageData* table = g_tables.cursors;
    if (table == nullptr || table[index].bytes == nullptr || table[index].size <= 0) return &cursor;
    try {
        // Loaded into a local first, so that an exception leaves the cursor record untouched.
        auto bitmap = std::make_unique<YBitmap>();
        ReadInflated(table[index], [&bitmap](YStream& plain) { bitmap->LoadTga(plain, true); });
        cursor.Clear();
        cursor.bitmap = std::move(bitmap);
        cursor.hotSpotX = kHotSpots[index][0];
        cursor.hotSpotY = kHotSpots[index][1];
        cursor.alphaThreshold = 50;
        cursor.SetValue(YStdCursor::kScriptTag, index);
    } catch (const YException&) {
        // The record stays empty.
    }
    return &cursor;
}

float YBaseStyle::StateFactor(uint8_t flags) const {
    // Bit 0 set means full strength, clear means the first state alpha; bits 1 to 3 each multiply
    // in their own alpha when set. Flags 3 with a second alpha of 0.5 give 1.0 * 0.5 = 0.5.
    float factor = (flags & 1) != 0 ? 1.0f : stateAlphas_[0];
    if ((flags & 2) != 0) factor *= stateAlphas_[1];
    if ((flags & 4) != 0) factor *= stateAlphas_[2];
    if ((flags & 8) != 0) factor *= stateAlphas_[3];
    return factor;
}

uint32_t YBaseStyle::GetStdColor(int32_t index, const YDrawerOwner* owner, uint8_t flags) {
    const int32_t safe = index >= 0 && index < kColorCount ? index : 0;
    uint32_t colour = colours_[safe];
    const YControl* control = AsControl(owner);
    // Without a control the table colour goes out as stored, with neither inversion nor state
    // alpha.
    if (control == nullptr) return colour;
    // Entries 5 to 9 are the inverted counterparts of 0 to 4, so index 1 on an inverted control
    // reads entry 6. The clamp below keeps a factor outside 0 to 1 from wrapping the alpha.
    if (safe < 5 && UseColor2(control, flags)) colour = colours_[safe + 5];
    const double alpha = std::min(255.0, std::max(0.0, static_cast<double>(colour >> 24) * StateFactor(flags)));
    return WithAlpha(colour, static_cast<uint32_t>(alpha));
}

uint32_t YBaseStyle::GetInactiveOverlayColor() {
    // Half the alpha, rounded: 255 gives (32640 + 128) >> 8 = 128.
    const uint32_t a = mainColors_[4] >> 24;
    return WithAlpha(mainColors_[4], (a * 128 + 128) >> 8);
}

uint32_t YBaseStyle::AdjustColor(uint32_t colour, const YDrawerOwner* owner, uint8_t flags) {
    const double alpha = std::min(255.0, std::max(0.0, static_cast<double>(colour >> 24) * StateFactor(flags)));
    colour = WithAlpha(colour, static_cast<uint32_t>(alpha));
    const int32_t value = MaxChannel(colour);
    const YControl* control = AsControl(owner);
    // Whether light colours are wanted follows the brightness of colour 1, reversed for an
    // inverted control.
    const bool light = (MaxChannel(colours_[1]) >= 129) != (control != nullptr && UseColor2(control, flags));
    const int32_t target = light ? 255 : 0;
    // Only colours far from the wanted end change. When light is wanted, a value of 100 is 155
    // away and is raised to 255, while 120 is 135 away and stays. When dark is wanted, values from
    // 140 up drop to 96. Capping the saturation at 128 keeps the replacement muted.
    if (std::abs(value - target) >= 140) {
        uint8_t h, s, v;
        RgbToHsv(Bytes(colour), h, s, v);
        HsvToRgb(Bytes(colour), h, std::min<uint8_t>(s, 128), light ? 255 : 96);
    }
    return colour;
}

int32_t YBaseStyle::GetStdMetric(int32_t index) { return index >= 0 && index < kMetricCount ? metrics_[index] : 0; }

uint8_t YBaseStyle::ShadowAlphaFor(int32_t contentType) const {
    return textShadowAlphas_[contentType >= 0 && contentType < kContentTypeCount ? contentType : 0];
}

bool YBaseStyle::UseColor2(const YControl* control, uint8_t) {
    // Inversion inside an inverted parent cancels out.
    return control != nullptr && control->styleFlags.invert != control->styleFlags.parentInverted;
}

// ---- scaling ----

int32_t YBaseStyle::ScaleX(int32_t length) {
    const double s = effectiveScale_;
    if (std::fabs(s - 1.0) < 0.01) return length;
    const double scaled = std::round(s * length);  // halves away from zero
    // Written as a negated comparison so that NaN lands here too and gives 0. Both limits are
    // handled before the cast, which is undefined for values outside int32_t.
    if (!(scaled < static_cast<double>(std::numeric_limits<int32_t>::max())))
        return std::isnan(scaled) ? 0 : std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

int32_t YBaseStyle::ScaleY(int32_t length) { return ScaleX(length); }

// ---- geometry ----

YPixelPoint YBaseStyle::BorderOf(const YControl& control, int32_t client) {
    // With the frameBorder flag the outer and the client border are the same pair of metrics,
    // whatever `client` says.
    if (control.styleFlags.frameBorder) return {metrics_[kWindowBorderSizeX], metrics_[kWindowBorderSizeY]};
    return GetBorderSize(control.ContentType(), client);
}

// Replaces the top edge instead of adding to it, so the rectangle must be in the control's own
// coordinates and already filled in.
void YBaseStyle::AdjustRectForCaption(const YControl& control, YPixelRect& rect) {
    if (control.CaptionType() != 0)
        rect.top = GetCaptionHeight(control.ContentType(), control.CaptionType(), control.styleFlags.frameBorder);
}

int32_t YBaseStyle::Frame(const YControl& control, int32_t axis) {
    const int32_t borders = AddBorders(control, axis != 0, 0);
    if (axis == 0 || control.CaptionType() == 0) return borders;
    const int32_t band = GetCaptionHeight(control.ContentType(), control.CaptionType(), control.styleFlags.frameBorder);
    // The band stands in for the top border and only the bottom one remains: borders of 4 each and
    // a band of 20 give 8 / 2 + 20 = 24. ClientArea must take off the same amount.
    return band > 0 ? borders / 2 + band : borders;
}

YPixelRect YBaseStyle::ClientArea(const YControl& control, const YPixelRect& own) {
    YPixelRect rect = YStyle::ClientArea(control, own);
    if (control.CaptionType() == 0) return rect;
    const int32_t band = GetCaptionHeight(control.ContentType(), control.CaptionType(), control.styleFlags.frameBorder);
    if (band <= 0) return rect;
    // Left and right stay as YStyle computed them. With the numbers in Frame, an own area from 0
    // to 100 leaves 20 to 96, which is 24 less.
    rect.top = own.top + band;
    rect.bottom = own.bottom - AddBorders(control, true, 0) / 2;
    return rect;
}

int32_t YBaseStyle::AddBorders(const YControl& control, bool vertical, int32_t size) {
    const YPixelPoint border = BorderOf(control, 0);
    return size + 2 * (vertical ? border.y : border.x);
}

// The result is not clamped: size 3 with a border of 4 gives -5.
int32_t YBaseStyle::RemoveBorders(const YControl& control, bool vertical, int32_t size) {
    const YPixelPoint border = BorderOf(control, 0);
    return size - 2 * (vertical ? border.y : border.x);
}

void YBaseStyle::GetClientRects(const YControl& control, YPixelRect& frame, YPixelRect& client) {
    const YPixelSize size = control.CurrentSize();
    YPixelPoint border = BorderOf(control, 0);
    // Right and bottom are the last pixels inside, hence the -1: width 100 with a border of 2 runs
    // from 2 to 97.
    frame = {border.x, border.y, size.width - 1 - border.x, size.height - 1 - border.y};
    AdjustRectForCaption(control, frame);
    if (!control.styleFlags.frameBorder) border = GetBorderSize(control.ContentType(), 1);
    client = {border.x, border.y, size.width - 1 - border.x, size.height - 1 - border.y};
    AdjustRectForCaption(control, client);
}

bool YBaseStyle::HitTestCaption(const YControl& control, YPixelPoint point) {
    // Asks for the height with the top border whatever the frameBorder flag says. Without a
    // caption the top client border acts as the strip, and x plays no part.
    const int32_t limit = control.CaptionType() != 0
                              ? GetCaptionHeight(control.ContentType(), control.CaptionType(), false)
                              : GetBorderSize(control.ContentType(), 1).y;
    return point.y < limit;
}

YPixelPoint YBaseStyle::GetBorderOverflow(const YControl& control) {
    if (control.ContentType() < 0 || control.ContentType() >= kContentTypeCount) return {0, 0};
    const YPixelPoint border = BorderOf(control, 0);
    // A negative border reaches outside the control; the result is the total for both sides, so -3
    // gives 6 and a positive border gives 0.
    return {std::max(0, -2 * border.x), std::max(0, -2 * border.y)};
}

YPixelPoint YBaseStyle::GetDefaultLayoutBorder(const YControl& control) {
    const int32_t type = control.ContentType();
    return type >= 0 && type < kContentTypeCount ? layoutBorders_[type] : YPixelPoint{0, 0};
}

YPixelPoint YBaseStyle::GetCaptionSize(const YControl& control) {
    if (control.CaptionType() != 0)
        return {0, GetCaptionHeight(control.ContentType(), control.CaptionType(), control.styleFlags.frameBorder)};
    // Without a caption the height is that of the top and bottom client borders together; the
    // width is 0 in both cases.
    return {0, 2 * BorderOf(control, 1).y};
}

void YBaseStyle::CollapseControl(YControl& control) {
    control.SetSize(control.Width(), 0);
    control.SetMinHeight(0);
}

YControl* YBaseStyle::GetCommandButton(YCommand*) { return nullptr; }

YPixelSize YBaseStyle::GetOuterSize(const YControl& control, YPixelSize content, bool client) {
    const YPixelPoint border = BorderOf(control, client ? 1 : 0);
    // The caption band replaces the top border here as well: content 100 x 50 with borders of 2
    // and a band of 20 gives 104 x 72, or 104 x 54 without a caption.
    const int32_t height = control.CaptionType() != 0 ? content.height + border.y +
                                                            GetCaptionHeight(control.ContentType(), control.CaptionType(),
                                                                             control.styleFlags.frameBorder)
                                                      : content.height + 2 * border.y;
    return {content.width + 2 * border.x, height};
}

void YBaseStyle::UpdateCaptionPanel(YControl&) {}
void YBaseStyle::ReleaseCaptionPanel(YControl&) {}

// ---- value-control colours ----

uint32_t YBaseStyle::ColouriseValue(YControl& control, int32_t colorize, int32_t alpha, bool alwaysAlpha) {
    // A negative colorize or alpha means the control sets none and the style's metric applies.
    const int32_t k = colorize < 0 ? metrics_[kValueButtonColorize] : colorize;
    uint32_t c = control.GetStyleColor(1);
    if (k > 0) {
        uint8_t h, s, v;
        RgbToHsv(Bytes(c), h, s, v);
        // The floors of 64 keep a grey or nearly black colour from hiding the tint, since
        // BlendTint takes its brightness from this base.
        HsvToRgb(Bytes(c), h, std::max<uint8_t>(s, 64), std::max<uint8_t>(v, 64));
        const uint32_t a = mainColors_[3] >> 24;
        // The strength k scales the main colour's alpha; adding 1 keeps full alpha exact: k = 128
        // with alpha 255 gives 128 * 256 >> 8 = 128.
        c = BlendTint(WithAlpha(mainColors_[3], ((static_cast<uint32_t>(k) & 255u) * (a + 1)) >> 8), c);
    }
    uint32_t z = control.GetColorizeColor();
    if ((z >> 24) != 0) {
        uint8_t hz, sz, vz, hc, sc, vc;
        RgbToHsv(Bytes(z), hz, sz, vz);
        RgbToHsv(Bytes(c), hc, sc, vc);
        // The control's own tint goes on second, over the style's. The copy carries z's alpha into
        // BlendTint, and its saturation is scaled by that of c, so a pale base stays pale.
        uint32_t tint = z;
        HsvToRgb(Bytes(tint), hz, static_cast<uint8_t>(((sz + 1) * sc) >> 8), MaxChannel(c));
        c = BlendTint(tint, c);
    }
    const int32_t p = alpha < 0 ? metrics_[kValueButtonAlpha] : alpha;
    // An alpha of 0 leaves the colour as it is for value controls, but makes it fully transparent
    // for selectors, which pass alwaysAlpha.
    if (p != 0 || alwaysAlpha) c = WithAlpha(c, ((static_cast<uint32_t>(p) & 255u) * ((c >> 24) + 1)) >> 8);
    return c;
}

uint32_t YBaseStyle::GetValueControlColor(YControl& control) {
    return ColouriseValue(control, control.styleFlags.valueColorize, control.styleFlags.valueAlpha, false);
}

uint32_t YBaseStyle::GetSelectorColor(YControl& control) {
    return ColouriseValue(control, control.styleFlags.selectorColorize, control.styleFlags.selectorAlpha, true);
}

uint32_t YBaseStyle::GetBarMeterColor(YControl& control) {
    uint32_t c = control.GetStyleColor(1);
    const int32_t k = metrics_[kBarMeterColorize];
    if (k == 0) return c;
    uint8_t h, s, v;
    RgbToHsv(Bytes(c), h, s, v);
    // The minimum lightness is clamped before the cast, as a metric of 300 would otherwise wrap to
    // 44.
    HsvToRgb(Bytes(c), h, std::max<uint8_t>(s, 64),
             static_cast<uint8_t>(std::max<int32_t>(v, std::clamp(metrics_[kBarMeterMinLightness], 0, 255))));
    const uint32_t a = mainColors_[0] >> 24;
    return BlendTint(WithAlpha(mainColors_[0], ((static_cast<uint32_t>(k) * (a + 1)) >> 8) & 255u), c);
}

void YBaseStyle::SetSchemeColors(const uint32_t* colours, bool invert, bool upperCase) {
    // Reads exactly five colours, so the caller's array must hold at least that many.
    for (int32_t i = 0; i < 5; ++i) mainColors_[i] = configuredColors_[i] = colours[i];
    invertColors_ = invert;
    enableUpperCase_ = upperCase;
}

}  // namespace veltrane::inline gui
