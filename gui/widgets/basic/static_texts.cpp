/*
 * Builds the ready-made static controls: subdued texts and labels, a coloured box with an optional
 * caption, and panels that draw a background or a highlighted, clickable shape. Texts and the box
 * reuse YStatic for measuring and painting and mainly preset its layout and alpha. Box and panel
 * colours are worked out at paint time from either an own colour or a style index, so a changed
 * field needs only a repaint. Clicks on a highlight panel go from OnEvent to OnClick, which either
 * switches the selection or hands out the panel's text.
 */
#include "gui/widgets/basic/static_texts.h"

#include <algorithm>

#include "core/events/event_queue.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/style_shape.h"
#include "gui/caption/caption.h"
#include "gui/control/style_services.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/button.h"

namespace veltrane::inline gui {

namespace {

// Makes a control passive: it is skipped by the Tab key and leaves the cursor to its parent.
void PlainStaticSettings(YControl& control) {
    control.tabStop = false;
    control.passCursorToParent = true;
}

// ((A + 1) * alpha) >> 8 on bytes.
uint32_t ScaledTextAlpha(uint32_t a, uint32_t alpha) { return ((a + 1) * alpha) >> 8; }

// Swaps the alpha byte and keeps the colour channels; the mask stops a larger alpha from spilling
// over.
uint32_t TextWithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24); }

}  // namespace

// ---- static texts ----

YStaticText::YStaticText(YControl* parent, const YString& name, const YCaptionRef& caption, bool keepLayoutRatio)
    : YStatic(parent, name, caption) {
    PlainStaticSettings(*this);
    SetContentType(kStatic);
    captionAlpha = 230;  // subdued, yet 4.5:1 on every element of the style
    if (!keepLayoutRatio) layoutRatioX = 0;
}

void YStaticText::SetText(const YString& text, uint8_t textLayout) { SetCaption(YCaptionRef(text, textLayout)); }

void YStaticText::SetFullWidthText() {
    SetCentredSingleLine();
    // SetCentredSingleLine changes the layout but asks for no repaint, so it is requested here.
    Invalidate();
}

YLabel::YLabel(YControl* parent, const YString& name, const YCaptionRef& caption) : YStatic(parent, name, caption) {
    PlainStaticSettings(*this);
    SetContentType(kStatic);
    captionAlpha = 230;  // subdued, yet 4.5:1 on every element of the style
    layoutRatioX = 0;
    layoutRatioY = 0;
    layoutPlacement = kLeft;
}

void YLabel::GetContentSize(int32_t& width, int32_t& height) {
    YStatic::GetContentSize(width, height);
    // Added after the base call, which assigns the width and would otherwise overwrite the gap.
    width += StyleInstance().GetStdMetric(7);  // "LabelSpace"
}

YStatic* MakeMultiLineStatic(YControl* parent, const YString& name) {
    // Layout flag 8 without the single-line flag 0x10 lets the text run over several lines, and
    // the ratios of 100 below claim the free space on both axes.
    auto* control = new YStatic(parent, name, YCaptionRef(YString(), 8));
    PlainStaticSettings(*control);
    control->SetContentType(YControl::kStatic);
    control->captionAlpha = 230;  // subdued, yet 4.5:1 on every element of the style
    control->layoutRatioX = 100;
    control->layoutRatioY = 100;
    return control;
}

// ---- the colour box ----

YColorBoxStatic::YColorBoxStatic(YControl* parent, const YString& name)
    : YStatic(parent, name, YCaptionRef(YString(), 24)) {
    PlainStaticSettings(*this);
    SetContentType(kNoBackground);
}

// Takes no lock itself; both callers hold the control's lock around it. A text flag with an empty
// string counts as showing nothing, while an image or document flag alone is enough.
bool YColorBoxStatic::CaptionShowsSomething() const {
    const YCaptionContent* content = caption_.Get();
    if (content == nullptr) return false;
    if (content->flags & (YCaptionContent::kHasImage | YCaptionContent::kHasDocument)) return true;
    return (content->flags & YCaptionContent::kHasText) != 0 && !ItemText::Get(content).IsEmpty();
}

void YColorBoxStatic::GetContentSize(int32_t& width, int32_t& height) {
    bool shows;
    {
        ScopedLock hold(const_cast<YCriticalSection&>(ControlLock()));
        shows = CaptionShowsSomething();
    }
    if (!shows) {
        // A box without visible content still reports one pixel per axis, whatever the auto-size
        // bits say.
        width = 1, height = 1;
        return;
    }
    YStatic::GetContentSize(width, height);
}

uint32_t YColorBoxStatic::BoxColour(YDrawer& drawer) const {
    const uint32_t chosen = (ownColour >> 24) == 0 ? drawer.GetStdColor(colourIndex) : ownColour;
    const uint32_t s = drawer.GetStdColor(1) >> 24;
    // Two scalings in a row: the box alpha, then the alpha of style colour 1, so the box fades
    // along with that colour. Chosen alpha 255, boxAlpha 128 and s = 100 give 128, then 129 * 100
    // >> 8 = 50.
    const uint32_t alpha = ((ScaledTextAlpha(chosen >> 24, boxAlpha) + 1) * s) >> 8;
    return TextWithAlpha(chosen, alpha);
}

void YColorBoxStatic::Paint(YDrawer& drawer) {
    const YPixelRect content = ClientRect();
    // The inset is taken off every side: content 0 to 99 with inset 2 gives 2 to 97. A large inset
    // can leave the box empty; then only the caption is painted.
    YPixelRect box{content.left + inset, content.top + inset, content.right - inset, content.bottom - inset};
    const uint32_t colour = BoxColour(drawer);
    if (!box.IsEmpty()) {
        if (cornerRadius != 0) drawer.FillRoundRectangle(box, cornerRadius, colour, BlendMode::AlphaBlend);
        else drawer.FillRectangle(box, colour, BlendMode::AlphaBlend);
    }
    bool shows;
    {
        ScopedLock hold(ControlLock());
        shows = CaptionShowsSomething();
    }
    // Painted after the box so that the caption lies on top. The lock is released before this
    // call, and PaintCaption takes it again.
    if (shows) YStatic::Paint(drawer);
}

// ---- panels ----

YPanel::YPanel(YControl* parent, const YString& name, bool withBackground) : YControl(parent, name) {
    tabStop = false;
    passCursorToParent = true;
    SetBackground(withBackground);
}

void YPanel::SetBackground(bool withBackground) {
    SetContentType(withBackground ? kPanel : kEmpty);
    if (!withBackground) useParentHelp = true;
}

// A change reported by a child is passed on as the panel's own change event.
void YPanel::NotifyChange(YControl*) { PostOnChange(); }

YHighlightPanel::YHighlightPanel(YControl* parent, const YString& name, bool withHelpButton) : YControl(parent, name) {
    tabStop = false;
    useParentHelp = true;
    SetContentType(kNoBackground);
    layoutBorderX = 4;
    layoutBorderY = 4;
    passCursorToParent = true;
    if (withHelpButton) {
        // With a help button the panel answers for its own help, since the button's click ends in
        // this panel's OnHelpKey.
        useParentHelp = false;
        helpButton = new YButton(this, YString("Help"), YCaptionRef::FromStdIcon(30, 0));
        helpButton->layoutRatioX = 0;
        helpButton->SetContentType(kNoBackground);
        helpButton->clickEvent.Connect(this, &YHighlightPanel::OnHelpButton);
        AppendLayout<YSideLayout>(*this, YSideLayout::kTop).AddControl(*helpButton);
    }
}

void YHighlightPanel::OnHelpButton(YEventArgs32B&) { OnHelpKey(); }

// An own colour with alpha 0 means "use the style colour at index", scaled by alpha alone. A
// visible own colour is also scaled by the alpha of style colour 1: own alpha 200, alpha 55 and s
// = 255 give 43, then 44 * 255 >> 8 = 43.
uint32_t YHighlightPanel::PanelColour(YDrawer& drawer, uint32_t own, int32_t index, uint8_t alpha) {
    if ((own >> 24) == 0) {
        const uint32_t c = drawer.GetStdColor(index);
        return TextWithAlpha(c, ScaledTextAlpha(c >> 24, alpha));
    }
    const uint32_t s = drawer.GetStdColor(1) >> 24;
    return TextWithAlpha(own, ((ScaledTextAlpha(own >> 24, alpha) + 1) * s) >> 8);
}

uint32_t YHighlightPanel::FillColour(YDrawer& drawer) const {
    return PanelColour(drawer, ownFillColour, fillColourIndex, fillAlpha);
}

uint32_t YHighlightPanel::BorderColour(YDrawer& drawer) const {
    return PanelColour(drawer, ownBorderColour, borderColourIndex, borderAlpha);
}

void YHighlightPanel::Paint(YDrawer& drawer) {
    StyleShape shape;
    // Edges are inclusive, so the last pixel is at size - 1.
    shape.rect = {0, 0, Width() - 1, Height() - 1};
    shape.borderMode = BlendMode::AlphaBlend;
    shape.fillMode = BlendMode::AlphaBlend;
    shape.borderWidth = shapeParameters[0];
    shape.cornerSize = shapeParameters[1];
    shape.borderColour = BorderColour(drawer);
    shape.fillColour = FillColour(drawer);
    if (hoverSensitive && (GetDrawState() & kHighlighted) != 0) {
        // Under the pointer a panel that answers clicks is outlined in the text colour; its fill,
        // and so the contrast of what it shows, stays.
        shape.borderColour = PanelColour(drawer, 0, 0, kHoverBorderAlpha);
        // A panel configured without a border still needs at least one pixel for the hover outline
        // to show; wider borders keep their width.
        shape.borderWidth = std::max(shape.borderWidth, 1);
    }
    // Both fill colours are the same, which gives an even fill. Set after the hover step, which
    // changes only the border.
    shape.fillColour2 = shape.fillColour;
    shape.corner = CornerType::RoundExterior;
    if ((shape.borderColour >> 24) == 0 && (shape.fillColour >> 24) == 0) return;
    drawer.PaintShape(shape);
}

bool YHighlightPanel::OnEvent(InputEvent& event) {
    if (event.kind == InputEvent::kLeftDown) {
        // The panel reacts to the press, not the release, and consumes the event; other input goes
        // to the base class.
        OnClick(false, &event);
        return true;
    }
    return YControl::OnEvent(event);
}

void YHighlightPanel::NotifyChange(YControl*) { PostOnChange(); }

void YHighlightPanel::OnClick(bool select, InputEvent* event) {
    if (hoverSensitive) {
        // select = true always ends selected, while false toggles. A plain click passes false, so
        // a second click clears the selection.
        selected = select ? true : !selected;
        // The handler already sees the new selection. The fill is derived afterwards from
        // selected, so a handler that changes it is respected, but fill values it sets on this
        // panel are overwritten. The panel must survive the call, as its members are used below.
        if (SelectHandler != nullptr) SelectHandler(*this, event);
        fillAlpha = selected ? 55 : 16;
        fillColourIndex = selected ? 3 : 1;
        Invalidate();
        return;
    }
    if (TextHandler != nullptr) TextHandler(YString(text));
}

}  // namespace veltrane::inline gui
