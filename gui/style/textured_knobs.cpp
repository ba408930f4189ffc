// The textured style's knobs and trackers: the whole knob (body, value field, arc, pointer and
// texts) and the tracker (value field, track, selection, pointers) painted from their element
// records, and the geometry the value controls ask for (value field, pixel to value, content size).

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/lock.h"
#include "graphics/colour/colour.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "graphics/font/font.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/repaint_strategy.h"
#include "gui/style/textured_style.h"
#include "gui/values/value.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/values/value_control.h"

namespace veltrane::inline gui {

namespace {

// Knobs and trackers go through the same two stages here: integer geometry is worked out from the
// element's image sizes, borders and font heights, then state image sets are painted into the
// resulting rectangles. For trackers, one layout feeds the painter, the pixel-to-value conversion
// and the value field query, so a change to it moves the picture and the mouse handling together.
// Rectangles are inclusive: right and bottom are the last pixels painted, and a right below left
// means empty. Text work switches the control's font and upper-case flag under the control lock,
// with a scope object around the font change. The knob painter also stores the value and arc
// origin it read in the element itself, which therefore holds the state of the last knob painted.
constexpr int32_t kRotatorType = 13, kProgressBarType = 21;
// The value-control flag of a tracker that shows its value field (set by default).
constexpr uint8_t kShowsValueField = 0x20;
constexpr uint8_t kAlignLeftMiddle = 24, kAlignCentreMiddle = 25;

/// The set's normal size: its rectangle's width and height, the width twice for a strip.
YPixelSize NormalSize(const StateImageSet& set) {
    const StateImage& normal = set.states[StateImageSet::kNormal];
    const int32_t w = normal.rectangle.width;
    return {w, normal.valueRef != nullptr ? w : normal.rectangle.height};
}

/// The size of the normal state's first bitmap, square for a strip; 0 x 0 without images.
YPixelSize FirstImageSize(const StateImageSet& set) {
    const StateImage& normal = set.states[StateImageSet::kNormal];
    // With 0 x 0 the knob painter's pointer rectangle ends one pixel before it starts, so it is
    // empty.
    if (normal.images.empty()) return {0, 0};
    const int32_t w = normal.firstImageSize.width;
    return {w, normal.valueRef != nullptr ? w : normal.firstImageSize.height};
}

/// A set painted with the state choice, stretched.
void PaintStateImageSet(StateImageSet& set, YControl& control, YDrawer& drawer, const YPixelRect& rect, uint8_t flags) {
    set.Paint(control, drawer, rect, flags);
}

/// The paint rectangle of a control: its current size.
YPixelRect PaintRect(const YControl& control) { return control.OwnRect(); }

/// The value control's first value, normalised; `origin` gets where its arc starts.
double ValueOf(YControl& control, double* origin = nullptr) {
    auto* valueControl = dynamic_cast<YValueControl*>(&control);
    YValue* value = valueControl != nullptr ? valueControl->Value() : nullptr;
    // The origin is written even when there is no value, so a caller that passes an address never
    // keeps a stale one.
    if (origin != nullptr) *origin = value != nullptr ? value->GetNormalisedOrigin() : 0.0;
    return value != nullptr ? value->GetNormalised() : 0.0;
}


/// The knob element the plain geometry reads: rotator for rotators, knob otherwise.
KnobElement& PlainKnob(YTexturedStyle& style, const YControl& control) {
    return control.ContentType() == kRotatorType ? style.rotator : style.knob;
}

/// The metric entry of the control's content type; an empty one outside the table.
YTexturedStyle::ContentTypeMetrics MetricsOf(const YTexturedStyle& style, const YControl& control) {
    const int32_t type = control.ContentType();
    // The range check keeps an unlisted type from indexing past the table; such a control gets
    // default metrics instead.
    return type >= 0 && type < YBaseStyle::kContentTypeCount ? style.Metrics(type) : YTexturedStyle::ContentTypeMetrics();
}

/// The value text a value control shows: the caption it paints (its own, which UpdateValueText
/// writes), not the control base's caption.
YString ValueText(YValueControl& control) { return ItemText::Get(control.GetCaption(nullptr, 0, 0).Get()); }

// The alpha is cut to its low byte and not clamped: 256 would give 0, a fully transparent colour.
uint32_t KnobWithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | ((alpha & 255u) << 24); }

/// The text colour recoloured by the label or units settings: toward the control's colourise
/// colour when its weight applies, else toward the main colours.
uint32_t RecolourText(const ColorizeSettings& settings, uint32_t colour, const YControl& control, YTexturedStyle& style) {
    // A colourise colour with zero alpha counts as unset, so even a positive weight then falls
    // through to the main colours.
    const uint32_t target = control.GetColorizeColor();
    if (settings.colorizeweight > 0 && (target >> 24) != 0) return settings.ApplyControlColor(colour, target, 0);
    return settings.ApplyMainColors(colour, style, 0);
}

}  // namespace

// ---- knobs ----

YPixelSize KnobElement::KnobImageSize() const {
    // This is the size in logical pixels, before style scaling: the bitmap's size divided by its
    // oversampling, so a 64 pixel image oversampled twice counts as 32. The lower bound of 1 on
    // the divisor keeps an oversampling of 0 from dividing by zero.
    const StateImage& normal = image.states[StateImageSet::kNormal];
    if (normal.images.empty()) return {0, 0};
    const int32_t d = std::max(1, normal.images.front()->settings.oversampling);
    const int32_t w = normal.firstImageSize.width;
    const int32_t h = normal.valueRef != nullptr ? w : normal.firstImageSize.height;
    return {w / d, h / d};
}

// The result is a pair of heights and not a size: width carries the height of the name line above
// the body, height that of the value line below it. Both come from measuring one letter in the
// label and units fonts, and both are 0 when text fields are off, so callers can subtract them
// without a test of their own.
YPixelSize KnobElement::FieldHeights(YTexturedStyle& style, const YControl& control) const {
    if (textfields == 0) return {0, 0};
    auto& mutableControl = const_cast<YControl&>(control);
    const uint8_t flags = mutableControl.GetDrawState();
    const YString line("A");
    return {style.GetStdFont(fontlabel, &mutableControl, flags).MeasureText(line).height,
            style.GetStdFont(fontunits, &mutableControl, flags).MeasureText(line).height};
}

// With text fields on, the name takes one label line at the top of the area and the value one
// units line at the bottom. Otherwise the area is cut in half and both parts include the middle
// row: rows 5 to 34 give a name of 5 to 19 and a value of 19 to 34.
void KnobElement::TextFields(YTexturedStyle& style, const YControl& control, YPixelRect& name, YPixelRect& value) const {
    YPixelRect area = GetKnobRect(style, control);
    const YPixelPoint offset = MetricsOf(style, control).contentOffset;
    area.left += offset.x, area.right += offset.x, area.top += offset.y, area.bottom += offset.y;
    if (textfields != 0) {
        const YPixelSize fields = FieldHeights(style, control);
        name = {area.left, area.top, area.right, area.top + fields.width - 1};
        value = {area.left, area.bottom - fields.height + 1, area.right, area.bottom};
        return;
    }
    const int32_t middle = (area.top + area.bottom) / 2;
    name = {area.left, area.top, area.right, middle};
    value = {area.left, middle, area.right, area.bottom};
}

// This is the text area, not the knob body. Without text fields it is a strip as high as the
// scaled image, centred and drawn in by the border; when the value button is enabled it starts at
// the body's right edge. For a 120 x 40 control, a scaled image height of 32 and a scaled border
// of 2 x 1, the rows are 5 to 34 and the columns 33 to 117. With text fields the whole height is
// used and only the horizontal border applies.
YPixelRect KnobElement::GetKnobRect(YTexturedStyle& style, const YControl& control) const {
    const YPixelSize size = control.CurrentSize();
    const int32_t k = style.ScaleY(KnobImageSize().height);
    const YPixelPoint border = MetricsOf(style, control).border;
    const int32_t bx = style.ScaleX(border.x), by = style.ScaleY(border.y);
    YPixelRect rect;
    if (textfields != 0) {
        // The fields above and below the body, across the control.
        return {bx, 0, size.width - bx - 1, size.height - 1};
    }
    rect.top = (size.height - k) / 2 + by;
    rect.bottom = (size.height - k) / 2 + k - by - 1;
    rect.left = enablevaluebutton != 0 ? bx + k - 1 : bx;
    rect.right = size.width - bx - 1;
    return rect;
}

// Width and height are in-out values that can only grow, so the caller must initialise them. The
// value text counts only for a knob that draws it unclipped; the label counts for value controls
// whose label is a caption. The early returns therefore keep whatever was measured before them.
void KnobElement::MeasureLabel(YTexturedStyle& style, YControl& control, int32_t& width, int32_t& height) const {
    auto* valueControl = dynamic_cast<YValueControl*>(&control);
    auto* knob = dynamic_cast<YKnob*>(&control);
    ScopedLock hold(control.ControlLock());
    // Measured inside a layout: the font changes for the measuring only, nothing lays out again.
    YControl::ScopedFont font(control);
    const uint8_t flags = control.GetDrawState();
    if (knob != nullptr && knob->unclippedValueText && valueControl != nullptr) {
        // The units font must be set before the value text is rebuilt and measured, and the label
        // font replaces it afterwards for the second measurement.
        font.Set(fontunits);
        valueControl->UpdateValueText();
        const YPixelSize text = style.GetStdFont(fontunits, &control, flags).MeasureText(ValueText(*valueControl));
        width = std::max(width, text.width);
        height = std::max(height, text.height);
    }
    font.Set(fontlabel);
    if (uppercasename == 0) control.styleFlags.upperCase = false;
    if (valueControl == nullptr) return;
    const YCaptionRef label = valueControl->GetLabelCaption();
    const auto* caption = dynamic_cast<const YCaption*>(label.Get());
    if (caption == nullptr) return;
    YPixelSize natural;
    MeasureDrawerScope measure(control);
    if (measure.Drawer() != nullptr) {
        // State flags and shadow strength go into the measuring drawer first, so that the natural
        // size is asked for under the control's current state.
        measure.Drawer()->SetStateFlags(flags);
        measure.Drawer()->SetTextShadowStrength(style.TextShadowFor(control.ContentType()));
        natural = caption->GetNaturalSize(*measure.Drawer());
        // The painter narrows the text area by the caption's side border on both sides: a caption
        // without borders of its own is measured without them, so they are added here.
        if (!caption->hasBorders) natural.width += 2 * caption->GetBorderX(*measure.Drawer());
    } else {
        natural = style.GetStdFont(fontlabel, &control, flags).MeasureText(caption->Text());
    }
    width = std::max(width, natural.width);
    height = std::max(height, natural.height);
}

void KnobElement::Paint(YTexturedStyle& style, YDrawer& drawer, YControl& control, uint8_t flags) {
    // The arc origin is stored in the element before any set is painted; the choice of the centred
    // image below reads it.
    const double v = ValueOf(control, &arcorigin);
    value = v;
    const YPixelRect r = PaintRect(control);
    const int32_t W = r.right + 1, H = r.bottom + 1;
    const YPixelSize size = KnobImageSize();

    // With text fields the body keeps to the band between them, shrunk to fit it.
    const YPixelSize fields = FieldHeights(style, control);
    const int32_t band = H - fields.width - fields.height;
    // The body is q pixels high. With 100 rows, fields of 14 and 12 and a scaled image height of
    // 80, the band is 74, so q is 74, top is 14, bottom is 87 and the middle row c is 50. The
    // lower bound of 0 covers a control too low for its two text lines.
    const int32_t q = textfields != 0 ? std::max(0, std::min(style.ScaleY(size.height), band)) : style.ScaleY(size.height);
    const int32_t top = textfields != 0 ? fields.width + (band - q) / 2 : (H - q) / 2;
    const int32_t bottom = q + top - 1;
    const int32_t c = (q + 2 * top - 1) / 2;
    int32_t areaLeft, areaRight;
    if (enablevaluebutton != 0) {
        const int32_t f = style.ScaleY(NormalSize(valuebutton).height);
        // The button is centred on the body's middle row and reaches to the control's right edge,
        // while the body moves to the left edge. Without a button the body is centred across the
        // control.
        const int32_t t = c + valuebuttonoffsety - f / 2;
        PaintStateImageSet(valuebutton, control, drawer, {q - 1 + valuebuttonoffsetx, t, W - 1, t + f - 1}, flags);
        areaLeft = 0;
        areaRight = q - 1;
    } else {
        areaLeft = (W - q) / 2;
        areaRight = areaLeft + q - 1;
    }
    if (hasbackground != 0)
        PaintStateImageSet(imagebackground, control, drawer, {areaLeft, top, areaRight, bottom}, flags);

    const int32_t areaWidth = areaRight - areaLeft + 1;
    int32_t w = size.width, h = size.height;
    // Zero sizes are excluded because the fit divides by the larger of the two ratios. The image
    // keeps its proportions and may grow as well as shrink: 64 x 48 in a 32 x 32 area has ratios 2
    // and 1.5, so the factor is 0.5 and the result 32 x 24. The fitted width only serves the
    // pointer's radius; the body rectangle spans the whole area width.
    if (w != 0 && h != 0 && areaWidth > 0 && q > 0) {
        const double fit = 1.0 / std::max(static_cast<double>(w) / areaWidth, static_cast<double>(h) / q);
        w = static_cast<int32_t>(w * fit);
        h = static_cast<int32_t>(h * fit);
    }
    const int32_t bodyTop = std::max(top, c - h / 2);
    const YPixelRect body{areaLeft, bodyTop, areaRight, bodyTop + h - 1};
    // A value whose arc starts in the middle gets its own body image. The tolerance is there
    // because the origin is a computed floating-point number. The arc goes over either image, so
    // it must be painted after them.
    if (hascenter != 0 && std::fabs(arcorigin - 0.5) < 0.00001)
        PaintStateImageSet(imagecenter, control, drawer, body, flags);
    else PaintStateImageSet(image, control, drawer, body, flags);
    if (hasarc != 0) PaintStateImageSet(imagearc, control, drawer, body, flags);

    if (enablepointer != 0) {
        // The base angle is the gap left on each side of straight down. With a base angle of a
        // quarter of pi, value 0 gives minus a quarter of pi and points to the lower left, 0.5
        // gives half of pi and points straight up, and 1 points to the lower right.
        const double angle = v * (2 * std::numbers::pi - 2 * baseangle) + baseangle - std::numbers::pi / 2;
        const YPixelSize p = FirstImageSize(selector);
        // The offset is cut to whole pixels before the ratio is applied, then rounded. With a
        // fitted width of 32 and value 0 in the example above, 16 times -0.707 becomes -11, and a
        // ratio of 0.8 gives -8.8, rounded to -9.
        const long dx = std::lround(std::trunc((w / 2.0) * -std::cos(angle)) * selectorratio);
        const long dy = std::lround(std::trunc((h / 2.0) * -std::sin(angle)) * selectorratio);
        const int32_t centreX = (areaLeft + areaRight) / 2;
        const int32_t left = centreX + static_cast<int32_t>(dx) - p.width / 2;
        const int32_t ptop = c + static_cast<int32_t>(dy) - p.height / 2;
        PaintStateImageSet(selector, control, drawer, {left, ptop, left + p.width - 1, ptop + p.height - 1}, flags);
    }

    // Texts: the name in the upper half of the text area, the value in the lower half.
    auto* valueControl = dynamic_cast<YValueControl*>(&control);
    if (valueControl == nullptr) return;
    // The text must be refreshed before it is read further down, since ValueText returns the
    // caption that this call writes.
    valueControl->UpdateValueText();
    YPixelRect upper, lower;
    TextFields(style, control, upper, lower);
    const YCaptionRef label = valueControl->GetLabelCaption();
    if (const auto* caption = dynamic_cast<const YCaption*>(label.Get())) {
        // MeasureLabel adds the same border on both sides when it works out the width; the two
        // must stay in step or the label no longer fits its measured space.
        const int32_t border = caption->GetBorderX(drawer);
        for (YPixelRect* field : {&upper, &lower}) {
            field->left += border;
            field->right -= border;
        }
    }
    const uint8_t align = centertext != 0 ? kAlignCentreMiddle : kAlignLeftMiddle;

    ScopedLock hold(control.ControlLock());
    YControl::ScopedFont restore(control);
    const uint32_t standard = drawer.GetStdColor(1);

    if (const auto* caption = dynamic_cast<const YCaption*>(label.Get())) {
        if (uppercasename == 0) control.styleFlags.upperCase = false;
        const uint32_t colour = RecolourText(this->label, standard, control, style);
        drawer.AlignedTextOut(style.GetStdFont(fontlabel, &control, flags), upper, caption->Text(), align, colour,
                              BlendMode::AlphaBlend);
    }

    // Adding 1 to the alpha makes the shift by 8 exact at the top: 255 with a value alpha of 255
    // stays 255, and with 128 it becomes 128.
    uint32_t colour = KnobWithAlpha(standard, (((standard >> 24) + 1) * valuealpha) >> 8);
    if (valuelightness != 0) {
        // The bytes are laid out lowest first, the order in which they are put back below. The
        // alpha is taken from the old colour, so the conversion changes only the three colour
        // channels.
        uint8_t bytes[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
        uint8_t hue, saturation, lightness;
        RgbToHsv(bytes, hue, saturation, lightness);
        HsvToRgb(bytes, hue, saturation, static_cast<uint8_t>(std::clamp(lightness + valuelightness, 0, 255)));
        colour = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (colour & 0xFF000000u);
    }
    // The value text is always dimmed further than the label: an alpha of 255 becomes (255 * 180 +
    // 180) >> 8 = 180. This comes before the units recolouring, which thus receives the dimmed
    // colour.
    colour = KnobWithAlpha(colour, ((colour >> 24) * 180 + 180) >> 8);
    colour = RecolourText(units, colour, control, style);
    // The label setting does not govern the value text, which drops upper case unconditionally.
    // The flag must change only after the label has been drawn.
    control.styleFlags.upperCase = false;
    auto* knob = dynamic_cast<YKnob*>(&control);
    const YString text = ValueText(*valueControl);
    YFont& font = style.GetStdFont(fontunits, &control, flags);
    if (knob != nullptr && knob->unclippedValueText) {
        drawer.AlignedTextOut(font, lower, text, align, colour, BlendMode::AlphaBlend);
    } else {
        DrawerClipScope clip(drawer, lower, true);
        if (!clip.Empty()) drawer.AlignedTextOut(font, lower, text, align, colour, BlendMode::AlphaBlend);
    }
}

// ---- trackers ----

void TrackerElement::Layout(YTexturedStyle& style, Geometry& g, bool valueField) const {
    // On entry g.track is the whole control or paint rectangle; on return it is what remains for
    // the track, and the other members are filled in. The order matters: the value field is cut
    // off first, then the border, then half a pointer at both ends, then the value border. The
    // last two move only start and end, not the track.
    YPixelRect& a = g.track;
    // This is the empty field callers see when none is shown.
    g.field = {0, 0, -1, -1};
    if (valueField && enablevaluebutton != 0) {
        const YPixelSize v = NormalSize(valuebutton);
        if (vertical != 0) {
            // A vertical tracker gives up its bottom rows to the field, at least 16 scaled pixels,
            // without checking how much track is left.
            const int32_t d = std::max(style.ScaleY(16), v.height);
            g.field = a;
            g.field.top = a.bottom - d;
            a.bottom = g.field.top - 1;
        } else if (static_cast<double>(a.right - a.left + 1) >= v.width * 1.3) {
            g.field = a;
            g.field.left = a.right - v.width;
            a.right = g.field.left - 1;
        }
    }
    if (vertical != 0) {
        a.top += bordersize;
        a.bottom -= bordersize;
        // Start is where value 0 lies. In a vertical tracker that is the bottom, so end is
        // normally smaller than start and the travel is negative.
        g.start = a.bottom;
        g.end = a.top;
    } else {
        a.left += bordersize;
        a.right -= bordersize;
        g.start = a.left;
        g.end = a.right;
    }
    g.pointer = {0, 0};
    if (enablepointer != 0) {
        YPixelSize p = NormalSize(pointer);
        if (vertical != 0) {
            const int32_t d = a.right - a.left;
            if (resizepointerx != 0 && d >= p.width) {
                // The height is computed from the old width, so it must come before the width is
                // replaced. A 10 x 6 pointer on a track 20 wide becomes (20 * 7 - 1) / 10 = 13
                // high and 20 wide.
                if (resizepointery != 0 && p.width > 0) p.height = ((d + 1) * (p.height + 1) - 1) / p.width;
                p.width = d + 1;
            }
            g.start -= p.height / 2;
            g.end += p.height / 2;
        } else {
            const int32_t d = a.bottom - a.top;
            if (resizepointery != 0 && d >= p.height) {
                if (resizepointerx != 0 && p.height > 0) p.width = ((p.width + 1) * (d + 1) - 1) / p.height;
                p.height = d + 1;
            }
            // Half a pointer at both ends keeps the pointer from hanging over the track at the
            // extreme values. Columns 2 to 156 with a pointer 10 wide give a start of 7 and an end
            // of 151.
            g.start += p.width / 2;
            g.end -= p.width / 2;
        }
        g.pointer = p;
    }
    if (vertical != 0) {
        g.start -= valuebordersize;
        g.end += valuebordersize;
    } else {
        g.start += valuebordersize;
        g.end -= valuebordersize;
    }
}

// Maps a normalised value to a pixel between start and end, in either direction. With start 8 and
// end 150 the length is 142, so 0.5 gives 8 + trunc(70.5) = 78 and 1 gives 149. A travel of one
// pixel or none answers the start.
int32_t TrackerElement::ValuePixel(const Geometry& g, bool vertical, double u) {
    if (!(u > 0)) u = 0;  // NaN too
    if (u > 1) u = 1;
    // The difference is taken in 64 bits so that extreme ends cannot overflow.
    const int64_t travel = static_cast<int64_t>(g.end) - g.start;
    const int64_t length = travel < 0 ? -travel : travel;
    int64_t pixel = g.start;
    if (length > 1) {
        const int64_t step = static_cast<int64_t>(std::trunc(static_cast<double>(length - 1) * u));
        pixel += travel < 0 ? -step : step;
    }
    // Never outside the track, whatever the pointer and border sizes did to the ends.
    const int32_t lo = vertical ? g.track.top : g.track.left;
    const int32_t hi = vertical ? g.track.bottom : g.track.right;
    // The clamp is skipped for an empty track because std::clamp requires its lower bound not to
    // exceed the upper one.
    if (hi >= lo) pixel = std::clamp<int64_t>(pixel, lo, hi);
    return static_cast<int32_t>(pixel);
}

// The selection runs from x to a, where a value of kNone or more stands for no bound and extends
// it to the track's edge. The result is true when painting ended with the track, and false when
// the control's own Paint and the pointers followed.
bool TrackerElement::Paint(YTexturedStyle& style, YControl& control, YDrawer& drawer, double x, double a,
                           const YPixelRect& rect, uint8_t flags, bool valueField) {
    const bool vert = vertical != 0;
    Geometry g;
    g.track = rect;
    const YPixelRect saved = drawer.GetClipRect();
    {
        DrawerClipScope guard(drawer, saved, false);  // puts the clip back on every way out
        Layout(style, g, valueField);
        if (!g.field.IsEmpty()) PaintStateImageSet(valuebutton, control, drawer, g.field, flags);

        YPixelRect& t = g.track;
        int32_t lo, hi;
        // Vertical tracks grow upwards, so a gives the top edge and x the bottom one; lo and hi
        // are therefore in pixel order and not in value order.
        if (vert) {
            lo = a >= kNone ? t.top : ValuePixel(g, true, a);
            hi = x >= kNone ? t.bottom : ValuePixel(g, true, x);
        } else {
            lo = x >= kNone ? t.left : ValuePixel(g, false, x);
            hi = a >= kNone ? t.right : ValuePixel(g, false, a);
        }
        // A pointer that is not resized in y goes with a track of the image's normal thickness,
        // centred in the space. Rows 0 to 29 and an image height of 8 give rows 11 to 18. The
        // pointers are centred on this narrowed track as well.
        if (enablepointer != 0 && resizepointery == 0) {
            const YPixelSize n = NormalSize(image);
            if (vert) {
                t.left = (t.left + t.right - n.width + 1) / 2;
                t.right = t.left + n.width - 1;
            } else {
                t.top = (t.top + t.bottom - n.height + 1) / 2;
                t.bottom = t.top + n.height - 1;
            }
        }
        auto along = [&](int32_t from, int32_t to) {
            return vert ? YPixelRect{t.left, from, t.right, to} : YPixelRect{from, t.top, to, t.bottom};
        };
        if (selectoroverlay != 0) {
            PaintStateImageSet(image, control, drawer, t, flags);
        } else {
            // Without overlay the image must not show through the selection, so it is painted only
            // on the two sides. On a track of 2 to 156 with a selection of 20 to 78, these are 2
            // to 19 and 79 to 156. The full track rectangle is passed both times and only the clip
            // changes, so the picture is stretched the same way in both parts.
            const YPixelRect parts[2] = {vert ? along(hi + 1, t.bottom) : along(t.left, lo - 1),
                                         vert ? along(t.top, lo - 1) : along(hi + 1, t.right)};
            for (const YPixelRect& part : parts) {
                if (part.IsEmpty()) continue;
                guard.Set(part, true);
                if (!guard.Empty()) PaintStateImageSet(image, control, drawer, t, flags);
            }
        }
        const YPixelRect span = along(lo, hi);
        if (!span.IsEmpty()) {
            guard.Set(span, true);
            if (!guard.Empty()) PaintStateImageSet(selector, control, drawer, t, flags);
        }
    }
    // The control's own Paint and the pointers come after the clip scope has closed, otherwise
    // they would be cut to the selection. Progress bars stop here even if their element has a
    // pointer enabled.
    if (enablepointer == 0 || this == &style.progressbar || control.ContentType() == kProgressBarType) return true;

    control.Paint(drawer);
    const YPixelRect& t = g.track;
    const YPixelSize p = g.pointer;
    auto paintPointer = [&](int32_t along) {
        YPixelRect at;
        if (vert) {
            at.left = (t.left + t.right - p.width + 1) / 2;
            // The pointer is centred on the value's pixel: 10 wide at pixel 78, it covers 73 to
            // 82.
            at.top = along - p.height / 2;
        } else {
            at.top = (t.top + t.bottom - p.height + 1) / 2;
            at.left = along - p.width / 2;
        }
        at.right = at.left + p.width - 1;
        at.bottom = at.top + p.height - 1;
        PaintStateImageSet(pointer, control, drawer, at, flags);
    };
    auto* valueControl = dynamic_cast<YValueControl*>(&control);
    const bool first = valueControl != nullptr && valueControl->Value() != nullptr;
    const bool second = valueControl != nullptr && valueControl->MaxValue() != nullptr;
    const int32_t lo = vert ? (a >= kNone ? t.top : ValuePixel(g, true, a))
                            : (x >= kNone ? t.left : ValuePixel(g, false, x));
    const int32_t hi = vert ? (x >= kNone ? t.bottom : ValuePixel(g, true, x))
                            : (a >= kNone ? t.right : ValuePixel(g, false, a));
    // In both orientations the pointer of Value sits at the position of a and that of MaxValue at
    // x. The second is painted later and lies on top where they overlap.
    if (first) paintPointer(vert ? lo : hi);
    if (second) paintPointer(vert ? hi : lo);
    return false;
}

// ---- the style's operations ----

bool YTexturedStyle::ShowsValueField(const YControl& control) {
    const auto* valueControl = dynamic_cast<const YValueControl*>(&control);
    // Controls that are not value controls answer false, so their layout never reserves a field.
    return valueControl != nullptr && (valueControl->valueFlags & kShowsValueField) != 0;
}

// The layout must get the same rectangle and field choice as the painter, or clicks miss the drawn
// positions. The result is not clamped: with start 8 and end 150, pixel 79 gives 0.5, while a
// pixel before the start gives a negative number and one past the end more than 1.
double YTexturedStyle::TrackerPositionToValue(YControl& control, int32_t pixel) {
    TrackerElement::Geometry g;
    g.track = PaintRect(control);
    tracker.Layout(*this, g, ShowsValueField(control));
    // A travel of no length has no position: answer its start.
    if (g.end == g.start) return 0.0;
    return (static_cast<double>(pixel) - g.start) / (static_cast<double>(g.end) - g.start);
}

YPixelRect YTexturedStyle::GetTrackerRect(YControl& control) {
    TrackerElement::Geometry g;
    g.track = PaintRect(control);
    tracker.Layout(*this, g, ShowsValueField(control));
    // The answer is the value field and not the track; it is empty, 0, 0, -1, -1, when the layout
    // shows none.
    return g.field;
}

YPixelRect YTexturedStyle::GetVTrackerRect(YControl& control) {
    TrackerElement::Geometry g;
    g.track = PaintRect(control);
    vtracker.Layout(*this, g, ShowsValueField(control));
    return g.field;
}

YPixelPoint YTexturedStyle::GetContentInsets(const YControl& control) {
    // The const is cast away because measuring switches the control's font and can rewrite its
    // value text.
    YControl& knob = const_cast<YControl&>(control);
    int32_t width = 0, height = 0;
    PlainKnob(*this, control).MeasureLabel(*this, knob, width, height);
    // The point carries the measured text width and height, not distances from the edges; both
    // stay 0 when nothing could be measured.
    return {width, height};
}

}  // namespace veltrane::inline gui
