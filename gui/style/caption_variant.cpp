// Caption variants of the panel elements, the inverted flag and rectangle colours a state gives
// a control, and the painting of a control's caption text.

#include "gui/style/caption_variant.h"

#include <algorithm>

#include "core/base/exception.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "graphics/font/font.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/style/elements.h"
#include "gui/style/style_attributes.h"
#include "gui/style/textured_style.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

uint8_t Flag(YXmlNode& node, const char* name, int32_t fallback) {
    return static_cast<uint8_t>(style_attributes::Int(node, name, fallback) & 255) != 0 ? 1 : 0;
}

bool Loaded(const StateImageSet& set, int32_t state) { return set.states[state].loaded != 0; }

}  // namespace

void PanelElement::Clear() {
    background.Empty();
    for (CaptionVariant& variant : captions) variant.set.Empty();
}

void ReadPanelElement(PanelElement& element, YXmlNode& node, YBaseStyle& style) {
    ReadStateImageSet(element.background, *node.GetOrAddSubItem("image"), style, ScaleMode::OversampledOnly);
    const StateImage& normal = element.background.states[StateImageSet::kNormal];
    const int32_t o = normal.images.empty() ? 1 : normal.images.front()->settings.oversampling;
    const char* names[3] = {"smallcaption", "normalcaption", "largecaption"};
    for (int32_t i = 0; i < 3; ++i) ReadCaptionVariant(element.captions[i], *node.GetOrAddSubItem(names[i]), style, o);
}

void ReadCaptionVariant(CaptionVariant& variant, YXmlNode& node, YBaseStyle& style, int32_t o) {
    ReadStateImageSet(variant.set, node, style, o > 1 ? ScaleMode::Always : ScaleMode::OversampledOnly);
    variant.textColorBW = Flag(node, "captiontextcolorbw", 1);
    variant.font = ReadStyleFontIndex(node, "captionfont", 0);
    variant.captionHeight = style_attributes::Int(node, "captionheight", 0);
    variant.topBorder = style_attributes::Int(node, "topborder", 0);
    variant.captionImageHeight = style_attributes::Int(node, "captionimageheight", variant.captionHeight);
    const int32_t h0 = variant.captionImageHeight;
    variant.contentTopBorder = style_attributes::Int(node, "contenttopborder", 0);
    variant.contentBottomBorder = style_attributes::Int(node, "contentbottomborder", 0);
    variant.contentLeftBorder = style_attributes::Int(node, "contentleftborder", 0);
    variant.contentRightBorder = style_attributes::Int(node, "contentrightborder", 0);
    if (o >= 2) {
        variant.captionHeight = style.ScaleY(variant.captionHeight) / o;
        variant.topBorder = style.ScaleY(variant.topBorder) / o;
        variant.captionImageHeight = style.ScaleY(variant.captionImageHeight) / o;
        variant.contentTopBorder = style.ScaleY(variant.contentTopBorder) / o;
        variant.contentBottomBorder = style.ScaleY(variant.contentBottomBorder) / o;
        variant.contentLeftBorder = style.ScaleX(variant.contentLeftBorder) / o;
        variant.contentRightBorder = style.ScaleX(variant.contentRightBorder) / o;
    } else {
        // The parts of the insets that the rectangle's border and offset account for stay
        // unscaled; the band grows by the scaled image height and the scaled extra height.
        const ElementRectangle& r = variant.set.states[StateImageSet::kNormal].rectangle;
        if (style_attributes::Int(node, "resizeleftborder", 1) != 0) {
            const int32_t e = r.rectangleofsx + r.rectangleborderx;
            if (variant.contentLeftBorder - e >= 0)
                variant.contentLeftBorder = e + style.ScaleX(variant.contentLeftBorder - e);
        }
        if (style_attributes::Int(node, "resizerightborder", 1) != 0) {
            const int32_t e = r.rectangleborderx - r.rectangleofsx;
            if (variant.contentRightBorder - e >= 0)
                variant.contentRightBorder = e + style.ScaleX(variant.contentRightBorder - e);
        }
        const int32_t k = variant.captionImageHeight - variant.contentBottomBorder - variant.contentTopBorder;
        if (k >= 0) variant.captionImageHeight = variant.contentBottomBorder + variant.contentTopBorder + style.ScaleY(k);
        variant.captionHeight = variant.captionImageHeight + style.ScaleY(std::max(0, variant.captionHeight - h0));
        if (style_attributes::Int(node, "resizetopborder", 0) != 0) {
            const int32_t e = r.rectangleofsy + r.rectanglebordery;
            if (variant.contentTopBorder - e >= 0)
                variant.contentTopBorder = e + style.ScaleY(variant.contentTopBorder - e);
        }
        if (style_attributes::Int(node, "resizebottomborder", 0) != 0)
            variant.contentBottomBorder = style.ScaleY(variant.contentBottomBorder);
        variant.topBorder = style.ScaleY(variant.topBorder);
    }
    variant.textOffset = style_attributes::Int(node, "captiontextoffset", 0);
    variant.backgroundUnderCaption = Flag(node, "backgroundundercaption", 0);
    variant.paintHighCaption = Flag(node, "painthighcaption", 1);
    variant.centerText = Flag(node, "centertext", 1);
}

const StateImage& ChooseState(const StateImageSet& set, uint8_t flags) {
    using S = StateImageSet;
    const bool enabled = (flags & 1) != 0, focused = (flags & 2) != 0, hl = (flags & 4) != 0, clicked = (flags & 8) != 0;
    if (!enabled) return set.states[Loaded(set, S::kDisabled) ? S::kDisabled : S::kNormal];
    if (clicked) {
        if (hl && Loaded(set, S::kClickedHighlighted)) return set.states[S::kClickedHighlighted];
        if (Loaded(set, S::kClicked)) return set.states[S::kClicked];
    }
    if (focused || clicked) {
        if (hl && Loaded(set, S::kFocusedHighlighted)) return set.states[S::kFocusedHighlighted];
        if (Loaded(set, S::kFocused)) return set.states[S::kFocused];
    }
    if (hl && Loaded(set, S::kHighlighted)) return set.states[S::kHighlighted];
    return set.states[S::kNormal];
}

void GetRectangleColors(const StateImage& state, const YControl& control, uint32_t& fill, uint32_t& border) {
    fill = state.rectangle.color;
    border = state.rectangle.rectanglecolor;
    const uint32_t k = control.GetColorizeColor();
    if ((k >> 24) == 0) return;
    fill = state.settings.colorize.ApplyControlColor(fill, k, 0);
    border = state.settings.colorize.ApplyControlColor(border, k, 1);
}

bool ApplyInversion(const StateImage& state, YControl& control, YBaseStyle& style) {
    switch (static_cast<InversionMode>(state.rectangle.inversion)) {
        case InversionMode::NotInverted: control.styleFlags.invert = false; return false;
        case InversionMode::Inverted: control.styleFlags.invert = true; return false;
        case InversionMode::ByParent:
            control.styleFlags.invert = control.Parent() != nullptr && control.Parent()->styleFlags.invert;
            return true;
        default: {
            uint32_t fill = 0, border = 0;
            GetRectangleColors(state, control, fill, border);
            const uint32_t r = (fill >> 16) & 255, g = (fill >> 8) & 255, b = fill & 255;
            const int32_t threshold = style.GetStdMetric(27);
            const uint32_t brightness = style.GetStdMetric(28) != 0 ? (r * 19595 + g * 38469 + b * 7471) >> 16
                                                                    : std::max({r, g, b});
            control.styleFlags.invert = static_cast<int32_t>(brightness) >= threshold;
            return false;
        }
    }
}

// ---- the caption text ----

void YTexturedStyle::PaintCaption(YControl& control, YDrawer& drawer) {
    ExceptionGuard("PaintCaption", [&] {
        const CaptionVariant* v = GetCaptionVariant(control.ContentType(), control.CaptionType());
        YControl* panel = nullptr;
        YPixelRect space;
        if (v == nullptr || !CaptionTextSpace(control, panel, space) || panel == nullptr) return;
        YPixelRect a = space;
        a.top += v->textOffset;
        a.bottom += v->textOffset;
        if (a.IsEmpty()) return;
        DrawerClipScope clip(drawer, a, true);
        if (clip.Empty()) return;

        // The caption's font and upper-case flag hold for this paint only: nothing is laid out.
        YControl::ScopedFont font(control);
        control.styleFlags.upperCase = CaptionUpperCase(control);

        const uint8_t f = control.GetDrawState();
        const StateImage& s = ChooseState(v->set, f);
        ApplyInversion(s, *panel, *this);

        uint32_t colour;
        uint32_t a8;
        if (v->textColorBW != 0) {
            colour = UseColor2(panel, f) ? 0x000000u : 0xFFFFFFu;
            a8 = 255;
        } else {
            const uint32_t text = panel->GetStyleColor(0);
            colour = text & 0x00FFFFFFu;
            a8 = text >> 24;
        }
        float q = (f & 1) != 0 ? 1.0f : StateAlpha(0);
        if ((f & 2) != 0) q *= StateAlpha(1);
        if ((f & 4) != 0) q *= StateAlpha(2);
        if ((f & 8) != 0) q *= StateAlpha(3);
        const float alpha = std::clamp(static_cast<float>(a8) * q, 0.0f, 255.0f);
        colour |= static_cast<uint32_t>(alpha) << 24;

        font.Set(v->font);
        const int32_t textWidth = space.right - space.left + 1;
        auto centre = [&](int32_t w) {
            if (v->centerText == 0) return;
            const int32_t free = textWidth - w;
            if (free < 1) return;
            const int32_t d = free / 2;
            a = space;
            a.top += v->textOffset;
            a.bottom += v->textOffset;
            a.left += d;
            a.right -= d;
        };
        const YCaptionContent* content = control.CaptionHolder().Get();
        if (dynamic_cast<const YCaption*>(content) != nullptr) {
            auto& caption = static_cast<YCaption&>(control.CaptionHolder().Detach());
            caption.fontIndex = v->font;
            caption.colorIndex = -1;
            caption.color = colour;
            caption.alignment = YCaption::kAlignLeft;
            const YPixelSize natural = caption.GetNaturalSize(drawer);
            const int32_t height = a.bottom - a.top + 1;
            if (natural.height > height) {
                a.top -= (natural.height - height) / 2;
                a.bottom = a.top + natural.height - 1;
            }
            // A caption taller than its text space stays centred on it when it is narrow
            // enough to be centred too: only the sides move.
            const YPixelRect grown = a;
            centre(natural.width);
            a.top = grown.top;
            a.bottom = grown.bottom;
            YCaption::Paint(caption, drawer, a, nullptr, 255);
        } else {
            const YString text = control.GetCaption();
            YFont& captionFont = GetStdFont(v->font, nullptr, 0);
            centre(captionFont.GetTextWidth(text));
            drawer.AlignedTextOut(captionFont, a, text, 24, colour, BlendMode::AlphaBlend);
        }
    });
}

}  // namespace veltrane::inline gui
