// The textured style's background painting: the state choice, the state-image painter (images,
// film-strip frames, recoloured copies, the procedural rectangle), the panel elements with their
// caption bands, and the background of every content type. Everything goes through YDrawer, so
// every drawer paints the same scene.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "graphics/drawer/fitted_rect.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/markup/fitted_bitmap.h"
#include "gui/style/caption_variant.h"
#include "gui/style/elements.h"
#include "gui/style/textured_style.h"
#include "gui/values/value.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/values/value_control.h"

namespace veltrane::inline gui {

namespace {

// PaintBackground switches on these ids, and kWindowClass also selects a metrics entry. Ids shared
// with textured_metrics.cpp have to keep the same numbers there.
constexpr int32_t kWindowClass = 2, kPanelClass = 3, kControlClass = 4, kDisplayClass = 5, kEditorClass = 6,
                  kButtonClass = 8, kCaptionButtonClass = 9, kCheckBoxClass = 10, kTrackerClass = 11, kVTrackerClass = 12,
                  kRotatorClass = 13, kKnobClass = 14, kHScrollBarClass = 15, kVScrollBarClass = 16, kEditClass = 17,
                  kSwitcherClass = 18, kValueClass = 19, kSelectorClass = 20, kProgressBarClass = 21, kTabSetClass = 22,
                  kMenuClass = 23, kMenuBarClass = 24;

// A state keeps at most this many recoloured copies per image before it adds one more.
constexpr size_t kKeptColorizedCopies = 32;

// Multiplies two alphas in the range 0 to 255 without a division. Adding 1 makes 255 neutral: 256
// * 200 >> 8 is 200 again. An alpha of 127 gives 128 * 200 >> 8 = 100, and 0 gives 0.
uint32_t Opacity(uint32_t alpha, uint8_t element) { return ((alpha + 1) * element) >> 8; }

// Rectangles here include their last pixel, so 0 to 9 is an extent of 10.
int32_t Extent(int32_t from, int32_t to) { return to - from + 1; }

// The image of the state for a rectangle of that size: the only one, or the first whose
// minimum size fits; null when none fits.
ElementImage* ImageFor(StateImage& state, const YPixelRect& rect) {
    if (state.images.empty()) return nullptr;
    // A single image is used at any size; its minimums are not looked at.
    if (state.images.size() == 1) return state.images.front().get();
    const int32_t w = Extent(rect.left, rect.right), h = Extent(rect.top, rect.bottom);
    // The first fit wins, so images with larger minimums must stand before smaller ones. With
    // minimum widths of 100 and then 0, a 120 pixel wide rectangle takes the first and a 60 pixel
    // wide one the second, as long as the heights fit too.
    for (auto& image : state.images)
        if (image->settings.minw <= w && image->settings.minh <= h) return image.get();
    return nullptr;
}

// The image's bitmap recoloured toward the control colour, from the image's cache (most recently
// used first) or made and put at its front.
const YBitmap& ColorizedBitmap(ElementImage& image, const ColorizeSettings& colorize, uint32_t colour) {
    auto& copies = image.colorized;
    // The key is the full colour with its alpha byte, because the alpha sets the strength of the
    // recolouring. The same tint at two strengths is two copies.
    auto found = std::find_if(copies.begin(), copies.end(), [colour](const auto& c) { return c.key == colour; });
    if (found != copies.end()) {
        // Brings the hit to the front and keeps the order of the rest: a hit on C in A, B, C, D
        // gives C, A, B, D. The least recently used copies thus gather at the end, where the trim
        // below cuts.
        std::rotate(copies.begin(), found, found + 1);
        return *copies.front().bitmap;
    }
    // Works on a copy, so the image's own bitmap keeps its colours for other controls and later
    // tints.
    auto copy = std::make_unique<YBitmap>(image.bitmap);
    ColorizeSetting setting;
    setting.enabled = true;
    // The weight scales the colour's alpha. Alpha 127 with a weight of 128 gives 128 * 128 >> 8 =
    // 64.
    const uint32_t alpha = Opacity(colour >> 24, static_cast<uint8_t>(colorize.colorizeweight & 255));
    setting.colour = (colour & 0x00FFFFFFu) | alpha << 24;
    setting.keepSaturation = colorize.controlsaturation != 0;
    setting.shiftValue = colorize.brightness != 0;
    setting.valueMode = colorize.algorithm;
    copy->Colorize(setting);
    copy->MarkChanged();
    // Trims before the insert, so the new copy is never the one dropped and the list peaks at 33
    // entries. A reference returned earlier ends when its copy is trimmed, so callers should paint
    // with it at once and not keep it.
    if (copies.size() > kKeptColorizedCopies) copies.resize(kKeptColorizedCopies);
    copies.insert(copies.begin(), ElementImage::ColorizedCopy{colour, std::move(copy)});
    return *copies.front().bitmap;
}

// The three fill settings are cast straight to BitmapLayout, so their stored numbers must follow
// the order of that enum.
void PaintNinePatch(YDrawer& drawer, const YPixelRect& rect, const YBitmap& bitmap, const YPixelRect& source,
                    const ImageSettings& settings, uint8_t alpha, BlendMode mode) {
    drawer.PaintNineSlice(rect, bitmap, source, settings.hcorner, settings.vcorner,
                          static_cast<BitmapLayout>(settings.fill), static_cast<BitmapLayout>(settings.hfill),
                          static_cast<BitmapLayout>(settings.vfill), alpha, mode, 1.0);
}

// A value as a frame index of a strip of `frames` frames: inside the strip whatever the value.
int32_t FrameIndex(int32_t frames, double value) {
    // NaN has to go before the clamp, which would pass it through to an integer conversion with no
    // defined result. Infinity becomes 0 as well, not the last frame.
    if (!std::isfinite(value)) value = 0.0;
    // Rounds to the nearest frame, so the first and last frames each cover half a step. With 5
    // frames, 0.6 gives 2.4 and so frame 2, and 1.0 gives frame 4. The caller must pass at least
    // one frame.
    const double k = std::round((frames - 1) * std::clamp(value, 0.0, 1.0));
    return std::clamp(static_cast<int32_t>(k), 0, frames - 1);
}

// One square frame of a vertical film strip, chosen by the value the state refers to. A strip
// shorter than it is wide still has its one frame (cut to the bitmap); a strip of width 0 has none.
void PaintStripFrame(YDrawer& drawer, const StateImage& state, const ElementImage& image, const YBitmap& bitmap,
                     const YPixelRect& rect, uint8_t alpha, BlendMode mode) {
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    // Also protects the division by the width below.
    if (w <= 0 || h <= 0) return;
    // Read without a null test, so the caller must only come here for a state that has a valueRef.
    const double v = *state.valueRef;
    // The division drops a partial frame at the end: a 64 by 650 strip has 10 frames and its last
    // 10 rows are not shown.
    const int32_t k = FrameIndex(std::max(1, h / w), v);
    // Frame 2 of a 64 pixel wide strip covers rows 128 to 191. The limit at h - 1 matters for a
    // bitmap wider than tall, whose one frame would reach past the last row.
    const YPixelRect frame{0, k * w, w - 1, std::min(k * w + w - 1, h - 1)};
    if (state.isArc == 0) {
        PaintNinePatch(drawer, rect, bitmap, frame, image.settings, alpha, mode);
        return;
    }
    const double s = state.arcOriginRef != nullptr ? *state.arcOriginRef : 0.0;
    // A full span is painted as the whole frame, without cutting an arc. The small tolerances
    // catch values that miss 0 or 1 by rounding.
    if (s < 0.0001 && v > 0.9999) {
        drawer.StretchBlt(rect, bitmap, frame, alpha, mode);
        return;
    }
    // The base angle is left free at both ends of the circle, so the arc spans n = 2 pi - 2a.
    // Value 0 lands at a, value 1 at 2 pi - a, and 0.5 at pi whatever the base angle.
    const double a = state.baseAngle, n = 2 * std::numbers::pi - 2 * a;
    drawer.StretchBltArc(rect, bitmap, frame, s * n + a, v * n + a, alpha, mode);
}

}  // namespace

// ---- the state choice and the state painters ----

int32_t StateImageSet::AlphaIndex(uint8_t stateFlags) {
    // The tests run by priority: a missing bit 1 means disabled whatever else is set, then bit 8
    // means clicked, where bit 2 no longer counts. Flags 13 (1 + 4 + 8) give kClickedHighlighted.
    if ((stateFlags & 1) == 0) return kDisabled;
    const bool hl = (stateFlags & 4) != 0;
    if ((stateFlags & 8) != 0) return hl ? kClickedHighlighted : kClicked;
    // Bit 2 adds 1 and bit 4 adds 2, so flags 7 give index 3. The first four entries of alphas
    // must keep this order.
    return ((stateFlags & 2) != 0 ? 1 : 0) + (hl ? 2 : 0);
}

void StateImageSet::Paint(YControl& control, YDrawer& drawer, const YPixelRect& rect, uint8_t stateFlags,
                          StatePaintMode mode) {
    const StateImage& chosen = ChooseState(*this, stateFlags);
    // ChooseState hands out a const reference into this set, and the pointer difference turns it
    // back into an index for mutable access, which the colour cache needs. The alpha follows the
    // flags, not the state that was chosen.
    states[&chosen - states].Paint(control, drawer, rect, alphas[AlphaIndex(stateFlags)], mode);
}

// Paints the image first, if one fits the rectangle, and then the coloured rectangle over it. The
// rectangle is also painted when the state has no image or none is small enough.
void StateImage::Paint(YControl& control, YDrawer& drawer, const YPixelRect& rect, uint8_t alpha, StatePaintMode mode) {
    const uint32_t colour = control.GetColorizeColor();
    // Images take the rectangle's alpha and the element's alpha multiplied together.
    const uint8_t imageAlpha = static_cast<uint8_t>(Opacity(rectangle.alpha, alpha));
    const auto blend = static_cast<BlendMode>(rectangle.op);
    if (ElementImage* image = ImageFor(*this, rect)) {
        // A colour with alpha 0 or a weight of 0 would change nothing, so the original bitmap is
        // used and no copy enters the cache.
        const bool colorize = (colour >> 24) != 0 && settings.colorize.colorizeweight > 0;
        const YBitmap& bitmap = colorize ? ColorizedBitmap(*image, settings.colorize, colour) : image->bitmap;
        const YPixelRect whole{0, 0, bitmap.Width() - 1, bitmap.Height() - 1};
        // The order of the tests decides. Fitted mode wins over rotation and strips and uses the
        // whole bitmap, and a rotating state turns its image even when it also has a value.
        if (mode == StatePaintMode::Fitted) {
            PaintBitmapFittedBlend(drawer, rect, bitmap, whole, 0, imageAlpha, blend, {-1, -1});
        } else if (rotates != 0) {
            const double v = valueRef != nullptr ? *valueRef : 0.0;
            // The sweep leaves the base angle free at both ends, as the strip's arc does, and the
            // sign is negative. With base angle 0, a value of 0.25 gives -pi/2; without a value
            // the image stays unturned.
            const auto angle = static_cast<float>(-(2 * std::numbers::pi - 2 * baseAngle) * v);
            drawer.RotatedBlt(rect, bitmap, whole, angle, imageAlpha, blend);
        } else if (valueRef == nullptr) {
            PaintNinePatch(drawer, rect, bitmap, whole, image->settings, imageAlpha, blend);
        } else {
            PaintStripFrame(drawer, *this, *image, bitmap, rect, imageAlpha, blend);
        }
    }
    uint32_t fill = 0, border = 0;
    GetRectangleColors(*this, control, fill, border);
    // The colours take the element alpha alone: the state's own alpha is the images'.
    ElementRectangle shape = rectangle;
    shape.alpha = 255;
    // The last argument says whether the state has images at all, not whether one was painted
    // here.
    PaintElementRectangle(drawer, shape, rect, fill, border, alpha, !images.empty());
}

// ---- panels with caption bands ----

void PanelElement::Paint(YControl& control, YDrawer& drawer, YTexturedStyle& style, const YPixelRect& rect,
                         uint8_t stateFlags) {
    const int32_t k = control.CaptionType();
    // Caption types 1 to 3 map to captions[0] to captions[2]. Any other type has no caption band,
    // and PaintCaption is not called for it.
    if (k < 1 || k > 3) {
        background.Paint(control, drawer, rect, stateFlags);
        return;
    }
    CaptionVariant& variant = captions[k - 1];
    const int32_t h = variant.captionImageHeight;
    if (variant.backgroundUnderCaption != 0) {
        // Here the band and the background share no rows: with top 0 and h 24 the band takes rows
        // 0 to 23 and the background starts at 24. A collapsed control shows only the band.
        variant.set.Paint(control, drawer, {rect.left, rect.top, rect.right, h - 1}, stateFlags);
        if (!control.IsCollapsed()) background.Paint(control, drawer, {rect.left, h, rect.right, rect.bottom}, stateFlags);
    } else {
        background.Paint(control, drawer, rect, stateFlags);
        // Here the background lies behind the band as well. The clip holds the variant's painting
        // inside the band, and it ends with this block, so the caption below is painted without
        // it.
        DrawerClipScope band(drawer, {rect.left, rect.top, rect.right, h - 1}, true);
        if (!band.Empty()) {
            // A high caption is laid out over a fixed height and cut by the clip, so its image is
            // not squeezed when the band height changes.
            const int32_t bottom = variant.paintHighCaption != 0 ? rect.top + 256 : h - 1;
            variant.set.Paint(control, drawer, {rect.left, rect.top, rect.right, bottom}, stateFlags);
        }
    }
    // Comes last so that the caption stands on top of both the band and the background.
    style.PaintCaption(control, drawer);
}

// ---- backgrounds by content type ----

KnobElement& YTexturedStyle::KnobFor(const YControl& control) {
    const bool rotatorForm = control.ContentType() == kRotatorClass;
    KnobElement* variants = rotatorForm ? rotatorVariants : knobVariants;
    const KnobElement* const* refs = rotatorForm ? rotatorRefs : knobRefs;
    int32_t surround = -1;
    switch (control.GetBackgroundContentType()) {
        case kEditorClass: surround = kInEditor; break;
        case kDisplayClass: surround = kInDisplay; break;
        case kControlClass: surround = kInControl; break;
        default: break;
    }
    // A variant counts only while its reference points at it. A reference that points elsewhere,
    // or a surrounding with no variant, leads to the general rotator or knob.
    if (surround >= 0 && refs[surround] == &variants[surround]) return variants[surround];
    return rotatorForm ? rotator : knob;
}

// The set whose chosen state stands for the control's look, used for inversion and the focus mark.
// Rotators and knobs answer with their value button's set; null means the type has none.
const StateImageSet* YTexturedStyle::BackgroundSet(const YControl& control) const {
    const int32_t type = control.ContentType();
    if (type == kRotatorClass || type == kKnobClass)
        return &const_cast<YTexturedStyle*>(this)->KnobFor(control).valuebutton;
    if (type < 0 || type >= kContentTypeCount) return nullptr;
    return metrics_[type].set;
}

void YTexturedStyle::PrepareControl(YControl& control) {
    if (control.parentDrawState) return;
    const StateImageSet* set = BackgroundSet(control);
    if (set == nullptr) {
        // A control without its own set takes over its parent's inversion, and a root control has
        // none. Parents therefore have to be prepared before their children, or the child copies
        // an old flag.
        control.styleFlags.invert = control.Parent() != nullptr && control.Parent()->styleFlags.invert;
        return;
    }
    // The state is picked with the same ChooseState and draw flags as in painting, so the
    // inversion matches the image that will be shown.
    ApplyInversion(ChooseState(*set, control.GetDrawState()), control, *this);
}

void YTexturedStyle::PaintFocusMark(YControl& control, YDrawer& drawer) {
    if (control.ContentType() == kTabSetClass) return;
    // An element whose state for the flags is a focused one shows the focus itself (a switch
    // button that is on shows its clicked state, which does not).
    if (const StateImageSet* set = BackgroundSet(control)) {
        const StateImage& chosen = ChooseState(*set, control.GetDrawState());
        // Compared by address, because ChooseState returns one of the set's own states. It may
        // pick another state than the flags name, so the flags alone would not tell whether focus
        // is already shown.
        if (&chosen == &set->states[StateImageSet::kFocused] ||
            &chosen == &set->states[StateImageSet::kFocusedHighlighted])
            return;
    }
    const YPixelRect rect = control.OwnRect();
    // Ends are inclusive, so this skips anything under 4 pixels in either direction: 0 to 2 is too
    // small, 0 to 3 gets the outline.
    if (rect.right - rect.left < 3 || rect.bottom - rect.top < 3) return;
    // The text colour reads on whatever the control stands on; a little translucent, as the
    // elements' own focused outlines are.
    const uint32_t text = drawer.GetStdColor(0);
    // Keeps the text's colour and replaces its alpha with 192 of 255.
    drawer.RoundRectangle(rect, 3, (text & 0x00FFFFFFu) | 0xC0000000u, BlendMode::AlphaBlend);
}

namespace {

// The resize grip in the bottom-right corner of a sizeable top-level window.
void PaintGrip(YTexturedStyle& style, YControl& window, YDrawer& drawer, const YPixelRect& rect) {
    if (!window.IsTopWindow() || !window.resizable || !window.sizeGrip) return;
    const PanelElement& element = style.panels[YTexturedStyle::kWindowPanel];
    const int32_t g = std::max(1, element.background.states[StateImageSet::kNormal].rectangle.linewidth);
    const YPixelPoint b = style.Metrics(kWindowClass).border;
    // The grip size is one and a half times the smaller border in whole pixels: borders 8 and 6
    // give 9. The lower limit g + 5 keeps a triangle visible when the border is thin or 0.
    const int32_t h = std::max(g + 5, 15 * std::min(b.x, b.y) / 10);
    const int32_t w = rect.right, bottom = rect.bottom;
    // The right angle sits in the corner, held off both edges by the line width so the outline
    // stays uncovered. With g 1 and h 9 the legs run 7 pixels.
    drawer.FillTriangle({w - h, bottom - g - 1}, {w - g - 1, bottom - g - 1}, {w - g - 1, bottom - h}, 0xFF000000u,
                        BlendMode::AlphaBlend);
}

void PaintCheckBox(YTexturedStyle& style, YControl& control, YDrawer& drawer, const YPixelRect& rect, uint8_t flags) {
    auto* box = dynamic_cast<YCheckBox*>(&control);
    // Belonging to a group is enough to be drawn as a radio button, even without the option bit.
    const bool radio = box != nullptr && (box->group != nullptr || (box->options & YCheckBox::kRadioButton) != 0);
    CheckElement& element = radio ? style.radiobutton : style.checkbox;
    element.image.Paint(control, drawer, rect, flags);
    // Without a YCheckBox there is no state to read, so only the element's image is painted.
    if (box == nullptr) return;
    // The width is taken from the check box's mark for radio buttons too, so marks of both kinds
    // centre on the same column when their borders match.
    const int32_t l = style.checkbox.on.states[StateImageSet::kNormal].rectangle.width;
    const int32_t b = element.image.borderx;
    // Limits the state to the three that have marks: 0 off, 1 on, and 2 grayed.
    const int32_t state = std::clamp<int32_t>(box->State(), 0, 2);
    if (const YCaptionRef* own = box->GetStateImage(state)) {
        if (const auto* caption = dynamic_cast<const YCaption*>(own->Get())) {
            const YPixelSize size = caption->GetNaturalSize(drawer);
            // The box's own state image replaces the style's mark. Its field is at least as wide
            // as the mark column and grows with a wider caption.
            YCaption::Paint(*caption, drawer, {b, 0, b + std::max(l, size.width), rect.bottom}, nullptr, 255);
            return;
        }
    }
    StateImageSet& mark = state == 1 ? element.on : state == 2 ? element.grayed : element.off;
    const StateImage& normal = mark.states[StateImageSet::kNormal];
    const int32_t w = normal.rectangle.width;
    // A mark with a value is a film strip, so its height counts as one square frame and not the
    // whole strip.
    const int32_t v = normal.valueRef != nullptr ? w : normal.rectangle.height;
    // Centres the mark in a column made of the mark width and a border on each side. With l 16, b
    // 3 and w 12 the 10 spare pixels split 5 and 5; an odd remainder goes to the left.
    const int32_t left = (l + 2 * b - w + 1) / 2, top = (Extent(rect.top, rect.bottom) - v) / 2;
    mark.Paint(control, drawer, {left, top, left + w - 1, top + v - 1}, flags, StatePaintMode::Fitted);
}

void PaintScrollBar(ScrollBarElement& element, bool horizontal, YControl& control, YDrawer& drawer, const YPixelRect& rect,
                    uint8_t flags) {
    bool dark = false;
    if (YControl* parent = control.Parent()) {
        const uint32_t shape = parent->GetStyleColor(1);
        // The parent counts as dark when its brightest channel is below 128: 0x407F20 peaks at 127
        // and takes the dark images. Without a parent the light ones are used.
        dark = std::max({(shape >> 16) & 255u, (shape >> 8) & 255u, shape & 255u}) < 128;
    }
    auto* bar = dynamic_cast<YScrollBar*>(&control);
    // The thumb has to be laid out before thumbStart and thumbEnd are read below, otherwise the
    // locator is painted where the last layout left it.
    if (bar != nullptr)
        bar->LayoutThumb(horizontal ? element.arrowsize.x : element.arrowsize.y,
                         horizontal ? element.locatorminsize.x : element.locatorminsize.y);
    (dark ? element.imagedark : element.image).Paint(control, drawer, rect, flags);
    if (bar == nullptr) return;
    // The thumb fills the bar's whole thickness and takes only its position along the bar from the
    // layout.
    const YPixelRect thumb = horizontal ? YPixelRect{bar->thumbStart, 0, bar->thumbEnd, rect.bottom}
                                        : YPixelRect{0, bar->thumbStart, rect.right, bar->thumbEnd};
    (dark ? element.locatordark : element.locator).Paint(control, drawer, thumb, flags);
}

}  // namespace

bool YTexturedStyle::PaintBackground(YControl& control, YDrawer& drawer) {
    const uint8_t flags = control.GetDrawState();
    const YPixelRect rect = control.OwnRect();
    auto panel = [&](PanelElement& element) { element.Paint(control, drawer, *this, rect, flags); };
    switch (control.ContentType()) {
        case kWindowClass:
            panel(panels[kWindowPanel]);
            // Comes after the panel, which would otherwise cover the grip.
            PaintGrip(*this, control, drawer, rect);
            break;
        case kPanelClass: panel(panels[kPanelPanel]); break;
        case kControlClass: panel(panels[kControlPanel]); break;
        case kEditClass: panel(panels[kEditPanel]); break;
        case kMenuClass: panel(panels[kMenuPanel]); break;
        case kDisplayClass:
            // The display's own panel is used only while displayRef points at it; otherwise the
            // control panel stands in. The editor, value and selector cases below follow the same
            // pattern with their own fallbacks.
            panel(displayRef == &panels[kDisplayPanel] ? panels[kDisplayPanel] : panels[kControlPanel]);
            break;
        case kEditorClass: panel(editorRef == &panels[kEditorPanel] ? panels[kEditorPanel] : panels[kControlPanel]); break;
        case kButtonClass: button.image.Paint(control, drawer, rect, flags); break;
        case kCaptionButtonClass: captionbutton.image.Paint(control, drawer, rect, flags); break;
        case kCheckBoxClass: PaintCheckBox(*this, control, drawer, rect, flags); break;
        case kHScrollBarClass: PaintScrollBar(hscrollbar, true, control, drawer, rect, flags); break;
        case kVScrollBarClass: PaintScrollBar(vscrollbar, false, control, drawer, rect, flags); break;
        case kSwitcherClass:
        case kValueClass:
            (valueRef == &value ? value : panels[kEditPanel].background).Paint(control, drawer, rect, flags);
            break;
        case kSelectorClass:
            (selectorRef == &selector ? selector : panels[kEditPanel].background).Paint(control, drawer, rect, flags);
            break;
        case kTabSetClass: tabset.image.Paint(control, drawer, rect, flags); break;
        case kMenuBarClass: menubar.image.Paint(control, drawer, rect, flags); break;
        case kTrackerClass:
        case kVTrackerClass: {
            // The selection runs from x to a: from the track's start to the value, or on an
            // interval tracker from its bottom limit to its top limit (normalised).
            auto* valueControl = dynamic_cast<YValueControl*>(&control);
            YValue* value = valueControl != nullptr ? valueControl->Value() : nullptr;
            YValue* top = valueControl != nullptr ? valueControl->MaxValue() : nullptr;
            auto normalised = [](YValue* v) { return v != nullptr ? v->GetNormalised() : TrackerElement::kNone; };
            // Only an interval tracker has a start value. A value of 0.2 alone gives x = kNone and
            // a = 0.2; with a top limit of 0.7 it gives x = 0.2 and a = 0.7. A missing value also
            // becomes kNone.
            const double x = top != nullptr ? normalised(value) : TrackerElement::kNone;
            const double a = normalised(top != nullptr ? top : value);
            TrackerElement& element = control.ContentType() == kTrackerClass ? tracker : vtracker;
            // Trackers and progress bars hand back the element's own result instead of the true at
            // the end.
            return element.Paint(*this, control, drawer, x, a, rect, flags, ShowsValueField(control));
        }
        case kProgressBarClass: {
            auto* bar = dynamic_cast<YProgressBar*>(&control);
            const double position = bar != nullptr ? bar->ToRatio(bar->Value()) : 0.0;
            // The bar fills from 0 to the position and has no value field. A control that is not a
            // YProgressBar is painted at 0.
            return progressbar.Paint(*this, control, drawer, 0.0, position, rect, flags, false);
        }
        case kRotatorClass:
        // KnobFor picks the variant for the surroundings at each paint, so a changed background
        // type shows at the next one.
        case kKnobClass: KnobFor(control).Paint(*this, drawer, control, flags); break;
        // An unknown type paints nothing and still returns true.
        default: break;
    }
    return true;
}

}  // namespace veltrane::inline gui
