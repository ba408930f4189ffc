/*
 * Implements a control whose content is a caption: it replaces, measures and paints the caption
 * under the control's lock. Setters swap the handle through ReplaceCaption, which informs the
 * subclass hook and invalidates the minimal size. Vertical text is rendered lazily: setting it or
 * changing the style only clears the mask, and the next GetContentSize or PaintCaption renders it
 * and installs it as the caption. Methods holding the lock call others that take it again, so the
 * lock has to be re-entrant.
 */
#include "gui/widgets/basic/static.h"

#include "graphics/drawer/drawer.h"
#include "graphics/font/text_mask.h"
#include "gui/caption/caption.h"
#include "gui/control/pixel_rects.h"
#include "gui/control/repaint_strategy.h"
#include "gui/control/style_services.h"
#include "gui/markup/stml_block.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

void LoadCaptionXml(YCaptionRef& caption, YXmlNode& node) {
    // Has to be read before Detach, which fills an empty handle. Only a new caption gets the
    // default layout; an existing one keeps its flags.
    const bool fresh = caption.Get() == nullptr;
    YCaptionContent& content = caption.Detach();
    if (fresh) content.textLayout = 8;
    if (auto* full = dynamic_cast<YCaption*>(&content)) full->ReadXml(node);
}

const YCaption* AsCaption(const YCaptionRef& caption) { return dynamic_cast<const YCaption*>(caption.Get()); }

uint32_t StaticContrastColour(uint32_t colour) { return stml::ContrastColor(colour); }

YStatic::YStatic(YControl* parent, const YString& name, const YCaptionRef& caption)
    : YControl(parent, name), caption_(caption) {
    // Guarantees that the control starts with a caption block, even for an empty handle.
    if (caption_.Get() == nullptr) caption_.Detach();
}

YStatic::~YStatic() = default;

// The caller must hold the control's lock, and the OnCaptionChanged override runs inside it too.
void YStatic::ReplaceCaption(const YCaptionRef& caption) {
    YCaptionRef keep(caption);  // the caller may pass the own handle
    caption_ = keep;
    if (caption_.Get() == nullptr) caption_.Detach();
    OnCaptionChanged(caption_);
    InvalidateMinimalSize();  // the caption is the content a static measures
}

void YStatic::SetCaption(const YCaptionRef& caption) {
    ScopedLock hold(ControlLock());
    ReplaceCaption(caption);
    Invalidate();
}

void YStatic::SetSharedCaption(const YCaptionRef& caption) {
    ScopedLock hold(ControlLock());
    ReplaceCaption(caption);
}

void YStatic::OnCaptionChanged(YCaptionRef&) {}

// Returns a share rather than a reference, so the caller can go on using the caption after the
// lock is released while another thread replaces caption_.
YCaptionRef YStatic::GetCaption(YDrawer*, int32_t, int32_t) {
    ScopedLock hold(ControlLock());
    return caption_;
}

void YStatic::SetVerticalText(const YString& text, uint8_t direction) {
    ScopedLock hold(ControlLock());
    verticalText_ = text;
    // An empty mask is the signal for RefreshVerticalText to render again; without this the old
    // text would stay on show.
    verticalMask_.Clear();
    verticalDirection_ = direction;
    InvalidateMinimalSize();
}

void YStatic::SetCentredSingleLine() {
    // Text-layout flags: 1 centred, 8 vertically centred, 0x10 single line.
    constexpr uint8_t kCentredSingleLine = 0x10 | 8 | 1;
    // Keyword 0 of the placements: "center,center".
    constexpr int32_t kCentreCentre = 0;
    ScopedLock hold(ControlLock());
    layoutRatioX = 100;
    layoutPlacement = kCentreCentre;
    // Detach comes first so that the new flags land in a private copy. No repaint is requested
    // here; that is left to the caller.
    caption_.Detach().textLayout = kCentredSingleLine;
    InvalidateMinimalSize();
}

void YStatic::RefreshVerticalText(YDrawer* drawer) {
    // A mask with a size counts as up to date. This early exit also keeps each measuring or
    // painting from replacing the caption and invalidating the minimal size again.
    if (verticalText_.IsEmpty() || (verticalMask_.Width() > 0 && verticalMask_.Height() > 0)) return;
    const YFont& font = drawer != nullptr ? drawer->GetStdFont(FontIndex()) : GetFont();
    RenderVerticalText(font, verticalText_, verticalMask_, verticalDirection_ == 0);
    ReplaceCaption(YCaptionRef::FromMask(&verticalMask_, 0));
}

void YStatic::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    ScopedLock hold(ControlLock());
    LoadCaptionXml(caption_, element);
}

void YStatic::OnStyleChanged() {
    YControl::OnStyleChanged();
    ScopedLock hold(ControlLock());
    // The mask holds text rendered with the previous style's font, so it is dropped and rendered
    // again on next use.
    verticalMask_.Clear();
}

void YStatic::GetContentSize(int32_t& width, int32_t& height) {
    // With neither bit set both outputs keep the caller's values. With only kAutoHeight set, width
    // stays untouched and height is written.
    if ((autoSize & (kAutoWidth | kAutoHeight)) == 0) return;
    ScopedLock hold(ControlLock());
    MeasureDrawerScope measure(*this);
    // Must precede GetCaption, otherwise the first measuring after SetVerticalText would still see
    // the old caption.
    RefreshVerticalText(measure.Drawer());
    const YCaptionRef caption = GetCaption(nullptr, 0, 0);
    const YCaption* shown = AsCaption(caption);
    int32_t w = 0, h = 0;
    if (shown != nullptr && measure.Drawer() != nullptr) {
        YDrawer& drawer = *measure.Drawer();
        if (GetPlasticAxes() != 0) {
            w = shown->GetMinimumWidth(drawer);
            h = shown->GetHeight(drawer);
        } else {
            const YPixelSize size = shown->GetNaturalSize(drawer);
            w = size.width, h = size.height;
        }
    }
    if (autoSize & kAutoWidth) width = w;
    if (autoSize & kAutoHeight) height = h;
}

int32_t YStatic::ComputePlasticSize(int32_t axis, int32_t extent) {
    ScopedLock hold(ControlLock());
    MeasureDrawerScope measure(*this);
    const YCaptionRef caption = GetCaption(nullptr, 0, 0);
    const YCaption* shown = AsCaption(caption);
    // Without a caption or a measuring drawer there is nothing to measure, and the size reported
    // is 0.
    if (shown == nullptr || measure.Drawer() == nullptr) return 0;
    return axis != 0 ? shown->GetWidthForHeight(*measure.Drawer(), extent)
                     : shown->GetHeightForWidth(*measure.Drawer(), extent, nullptr);
}

bool YStatic::PaintBackground(YDrawer& drawer) {
    // Relies on the numeric order of the content types: values above kNoBackground are the ones
    // the style draws.
    if (ContentType() > kNoBackground) return StyleInstance().PaintBackground(*this, drawer);
    if ((GetDrawState() & kHighlighted) == 0) return true;
    YPixelRect all = OwnRect();
    drawer.FillRectangle(all, StaticContrastColour(drawer.GetStdColor(1)), BlendMode::AlphaBlend);
    return true;
}

void YStatic::Paint(YDrawer& drawer) { PaintCaption(drawer, ClientRect()); }

void YStatic::PaintCaption(YDrawer& drawer, const YPixelRect& content) {
    const YPixelRect previous = drawer.GetClipRect();
    const YPixelRect clip = pixelrects::Intersect(previous, content);
    // Fully clipped content leaves before the clip is changed, so there is nothing to restore and
    // a pending vertical text stays pending.
    if (clip.IsEmpty()) return;
    drawer.SetClipRect(clip);
    try {
        // Held until the caption is drawn, because SetVerticalText and OnStyleChanged clear the
        // mask under the same lock, possibly from another thread.
        ScopedLock hold(ControlLock());
        RefreshVerticalText(&drawer);
        // The rectangle's edges are inclusive, hence the + 1: left 0 and right 99 offer 100
        // pixels.
        const YCaptionRef caption = GetCaption(&drawer, content.right - content.left + 1,
                                               content.bottom - content.top + 1);
        if (const YCaption* shown = AsCaption(caption)) YCaption::Paint(*shown, drawer, content, nullptr, captionAlpha);
    } catch (...) {
        drawer.SetClipRect(previous);
        throw;
    }
    drawer.SetClipRect(previous);
}

}  // namespace veltrane::inline gui
