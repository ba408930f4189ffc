#pragma once
// The passive controls: single-line static texts ("static"), labels ("label"), wrapped static
// texts ("multilinestatic"), a static text on a coloured box, panels with or without a
// background ("panel") and the highlight panel, a tinted, optionally clickable tile. GUI thread,
// except the caption setters of YStatic.

#include <cstdint>

#include "gui/widgets/basic/static.h"

namespace veltrane::inline gui {

class YStaticText : public YStatic {
public:
    /// Not a tab stop, cursor from the parent, no upper case, content type "static", caption
    /// alpha 230; layoutratiox 0 unless `keepLayoutRatio`.
    YStaticText(YControl* parent, const YString& name, const YCaptionRef& caption, bool keepLayoutRatio = false);
    /// Any thread: a plain text caption with the text-layout flags.
    void SetText(const YString& text, uint8_t textLayout = 24);
    /// Takes the full width: layoutratiox 100, placement 0, the caption centred (flags 25).
    void SetFullWidthText();
};

class YLabel : public YStatic {
public:
    /// As a static text, with layout ratios 0 and placement left, centred vertically.
    YLabel(YControl* parent, const YString& name, const YCaptionRef& caption);
    /// The caption's size plus the style's "LabelSpace" in width.
    void GetContentSize(int32_t& width, int32_t& height) override;
};

/// A "multilinestatic": a plain YStatic with a wrapped caption (flags 8) and layout ratios 100.
YStatic* MakeMultiLineStatic(YControl* parent, const YString& name);

class YColorBoxStatic : public YStatic {
public:
    YColorBoxStatic(YControl* parent, const YString& name);
    /// 1 x 1 when the caption shows nothing, else the caption's size.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// The box, then the caption when it shows something; never inverted.
    void Paint(YDrawer& drawer) override;
    /// The box colour: the style colour by index when the own colour's alpha is 0.
    uint32_t BoxColour(YDrawer& drawer) const;

    int32_t colourIndex = 1;
    uint8_t boxAlpha = 255;
    uint32_t ownColour = 0x00FFFFFF;
    int32_t cornerRadius = 0;
    int32_t inset = 0;
    uint8_t boxFlags = 0;

private:
    bool CaptionShowsSomething() const;
};

class YPanel : public YControl {
public:
    /// Not a tab stop, cursor from the parent; content type "panel" with a background, else
    /// "empty" (transparent) with help from the parent.
    YPanel(YControl* parent, const YString& name, bool withBackground);
    void SetBackground(bool withBackground);
    /// A child's change is queued as the panel's change event.
    void NotifyChange(YControl* child) override;
};

class YButton;

class YHighlightPanel : public YControl {
public:
    using SelectHandlerFn = void (*)(YHighlightPanel& panel, InputEvent* event);
    using TextHandlerFn = void (*)(YString text);

    /// Not a tab stop, content type "nobackground", layout borders 4, cursor from the parent,
    /// not hover-sensitive. With a help button: a "Help" button on a top side layout whose
    /// click opens the panel's help.
    YHighlightPanel(YControl* parent, const YString& name, bool withHelpButton);
    /// One alpha-blended shape over the whole control from the fill and border colours.
    void Paint(YDrawer& drawer) override;
    /// A left press clicks (select false); other events go to the control base.
    bool OnEvent(InputEvent& event) override;
    void NotifyChange(YControl* child) override;
    /// Hover-sensitive panels select (select true) or toggle and tint; others hand their text
    /// to the text handler.
    virtual void OnClick(bool select, InputEvent* event = nullptr);
    /// Selects the panel as a click with select true does.
    void Select() { OnClick(true); }

    uint32_t FillColour(YDrawer& drawer) const;
    uint32_t BorderColour(YDrawer& drawer) const;

    /// The alpha of the text-colour outline of a hover-sensitive panel with hoverHighlight while
    /// it is under the pointer.
    static constexpr uint8_t kHoverBorderAlpha = 150;

    SelectHandlerFn SelectHandler = nullptr;
    TextHandlerFn TextHandler = nullptr;
    int32_t fillColourIndex = 1;
    int32_t borderColourIndex = 1;
    uint8_t fillAlpha = 255;
    uint8_t borderAlpha = 0;
    uint32_t ownFillColour = 0;
    uint32_t ownBorderColour = 0;
    int32_t shapeParameters[2] = {0, 0};
    bool selected = false;
    bool hoverSensitive = false;
    YString text;
    YButton* helpButton = nullptr;  // owned as a child

private:
    /// The style colour by index when the own colour's alpha is 0, scaled by the alpha.
    static uint32_t PanelColour(YDrawer& drawer, uint32_t own, int32_t index, uint8_t alpha);
    void OnHelpButton(YEventArgs32B& args);
};

}  // namespace veltrane::inline gui
