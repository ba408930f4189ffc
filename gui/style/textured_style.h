#pragma once
// YTexturedStyle: the style that takes the whole look of the GUI from a style package: a
// resource library whose index document carries one element per kind of control background
// (window, panel, button, knob, tracker, scroll bar ...) and whose resources are the images those
// elements name. It keeps the elements read at its scale, the per-content-type metrics derived
// from them, and one copy of itself per other window scale (its scaled instances). GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/bitmap/alpha_mask.h"
#include "gui/style/caption_variant.h"
#include "gui/style/elements.h"
#include "gui/style/plain_style.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

class YTexturedStyle : public YPlainStyle {
public:
    /// The panel elements in their order.
    enum Panel : int32_t { kWindowPanel, kPanelPanel, kControlPanel, kMenuPanel, kEditPanel, kDisplayPanel, kEditorPanel };
    /// The knob variants by the surrounding background: in a control, a display, an editor.
    enum Surround : int32_t { kInControl, kInDisplay, kInEditor };

    /// What the metric table keeps per content type.
    struct ContentTypeMetrics {
        YPixelPoint border;
        YPixelPoint contentOffset;
        uint8_t invertclicked = 0;
        const StateImageSet* set = nullptr;
    };

    YTexturedStyle();
    ~YTexturedStyle() override;

    /// kind 0, flag 1, "YTexturedStyle", "Universal textured style using XML definition",
    /// vendor "Veltrane".
    void GetServiceInfo(YStyleServiceInfo& info) override;
    /// This style for a window at its own scale (within 1e-10), else the instance for the
    /// window's scale, built on first use; the style itself when building one fails.
    YStyleInstance& GetScaledInstance(YControl* window) override;
    /// Loads the package the node's "Style" names from the styles folder ("Tarnival" when it is
    /// empty or missing, the built-in package when that is missing too), then the base settings.
    /// Nothing when the resources were set from outside. The loaded package stays when the new
    /// one cannot be read.
    void ApplySettings(YXmlNode* settings) override;
    /// The packages of the styles folder, plus "Tarnival" (in name order) when no listed package
    /// has that name and the built-in package stands in for it, so that it can be chosen.
    void ListStyles(YArray<YString>& names) override;
    void SaveSettings(YXmlNode& settings) override;
    bool HasSameSettings(const YXmlNode* settings) const override;
    /// A fresh textured style; nothing is copied.
    std::unique_ptr<YStyle> Clone() override;
    /// Reads the base definition, then every element and the metric table.
    void ReadDefinition(YModule* module) override;
    /// A new ColorSettingsPanel for the window, on this style; the caller shows and owns it.
    /// Throws what building the window throws.
    YControl* CreateSettingsPanel(YControl* window) override;
    int32_t GetCaptionHeight(int32_t contentType, int32_t captionType, bool withoutTopBorder) override;

    /// The caption band of a content type and caption type 1 to 3, or null.
    const CaptionVariant* GetCaptionVariant(int32_t contentType, int32_t captionType) const;
    /// Paints the caption text of a control whose element has a caption band, into its caption
    /// bar's text space. Restores the clip, font index and upper-case flag.
    void PaintCaption(YControl& control, YDrawer& drawer);

    // Painting backgrounds by content type
    /// Paints the control's background by its content type; false when the style has already
    /// called the control's Paint (a tracker with a pointer).
    bool PaintBackground(YControl& control, YDrawer& drawer) override;
    /// Sets the control's inverted flag from the state image its background is painted with.
    void PrepareControl(YControl& control) override;
    /// The focus mark: a rounded outline in the text colour around the control, for the controls
    /// whose background element has no focused state (check boxes, knobs, lists, buttons without
    /// background); a tab set shows the focus on its selected tab instead.
    void PaintFocusMark(YControl& control, YDrawer& drawer) override;
    /// The base's content rectangle moved by the content type's content offset (GetClientRects
    /// moves it the same way): a check box's caption starts after its mark.
    YPixelRect ClientArea(const YControl& control, const YPixelRect& own) override;
    /// The set PrepareControl reads for the control's background: by the content type's metric
    /// entry, for knobs the value button of the variant for the surrounding background; null
    /// for types without one.
    const StateImageSet* BackgroundSet(const YControl& control) const;
    /// The knob or rotator variant for the control's surrounding background.
    KnobElement& KnobFor(const YControl& control);
    // ---- end of painting backgrounds by content type ----

    // Knob and tracker painting and geometry (textured_knobs.cpp)
    /// The normalised value of a pixel along a horizontal tracker, not clamped; 0 over a track
    /// of no length.
    double TrackerPositionToValue(YControl& control, int32_t pixel) override;
    /// The value field of a tracker, or of a vertical tracker; empty when it shows none.
    YPixelRect GetTrackerRect(YControl& control) override;
    YPixelRect GetVTrackerRect(YControl& control) override;
    /// The size a knob's or rotator's label and value text need.
    YPixelPoint GetContentInsets(const YControl& control) override;
    /// Whether a tracker control shows its value field.
    static bool ShowsValueField(const YControl& control);
    // ---- end of knob and tracker painting and geometry ----

    // ---- what the painters read ----
    const ContentTypeMetrics& Metrics(int32_t contentType) const { return metrics_[contentType]; }
    double CurrentScale() const { return currentScale_; }
    const YString& StyleName() const { return styleName_; }
    int32_t InstanceCount() const { return static_cast<int32_t>(instances_.size()); }

    PanelElement panels[7];
    StateImageSet value;
    StateImageSet selector;
    const PanelElement* displayRef = nullptr;
    const PanelElement* editorRef = nullptr;
    const StateImageSet* valueRef = nullptr;
    const StateImageSet* selectorRef = nullptr;
    ButtonElement button, captionbutton;
    CheckElement checkbox, radiobutton;
    TrackerElement tracker, vtracker, progressbar;
    KnobElement rotator, knob;
    KnobElement rotatorVariants[3];  // in control, display, editor
    KnobElement knobVariants[3];
    const KnobElement* rotatorRefs[3] = {};
    const KnobElement* knobRefs[3] = {};
    ScrollBarElement hscrollbar, vscrollbar;
    ItemElement tabset, menubar;
    YAlphaMask checkIcons[3];  // list and tree items: on, off, grayed
    uint8_t checkIconAlpha = 255;
    StateImageSet listSelector, listSelectedItem, menuSelector, menuSelectedItem;
    uint8_t treeInvertLineColor = 0;
    int32_t treeParentCrossOffset = 3;
    StateImageSet splitterV, splitterH;

    // ---- Borders, sizes, colour set, caption bars and caption panels (textured_metrics.cpp) ----
    /// Knobs and rotators: the plain element's knob rectangle; trackers showing a value field:
    /// the tracker rectangle; other types the base's, with a pressed button's content moved.
    /// Every type then moves by its content offset.
    void GetClientRects(const YControl& control, YPixelRect& frame, YPixelRect& client) override;
    /// The caption band's height (plus the y border unless the background runs under it), and
    /// the caption bar's minimal width; without a band twice the y border.
    YPixelPoint GetCaptionSize(const YControl& control) override;
    /// Knobs, rotators, scroll bars and progress bars are at least as large as their images.
    YPixelSize GetOuterSize(const YControl& control, YPixelSize content, bool client) override;
    /// Makes the control's caption bar on the first call that finds a caption band, then
    /// updates it. A control whose attachment table is full gets none (reported once).
    void UpdateCaptionPanel(YControl& control) override;
    /// Drops the command buttons, the caption panel and the bar.
    void ReleaseCaptionPanel(YControl& control) override;
    /// The base's rule, flipped while pressed for types with "invertclicked".
    bool UseColor2(const YControl* control, uint8_t stateFlags) override;
    /// The type's border pair from the metric table.
    YPixelPoint GetBorderSize(int32_t contentType, int32_t client) override;
    /// The caption button made for the command, or null.
    YControl* GetCommandButton(YCommand* command) override;
    /// Controls refused a caption bar for a full attachment table; released with the control.
    std::vector<const YControl*> captionRefusals;

    // ---- Item, tree, tab, menu-bar, splitter and scroll-bar operations (textured_items.cpp) ----
    /// A scroll bar's pointer handling and cursor with this style's arrow length; nothing (false,
    /// cursor 0) for a control that is not a YScrollBar. The thumb is the one painting laid out.
    bool HandleScrollBarMouse(YControl& control, InputEvent& event) override;
    int32_t HitTestScrollBar(YControl& control, YPixelPoint point) override;
    /// The "controlcheckbox" icon in style colour 1; the icon alpha takes the state factor on top
    /// of the one the colour already has.
    void PaintItemCheckBox(YControl& control, YDrawer& drawer, uint32_t checkState, const YPixelRect& rect) override;
    /// The "listcontrol" (for a menu, the "menu") selecteditem and selector sets; sets the
    /// control's inverted flag for the row's content (back to its default on an idle row).
    void PaintItemBackground(YControl& control, YDrawer& drawer, const YPixelRect& rect, uint8_t itemFlags,
                             bool paintSelector) override;
    /// Circle and plus sign in style colour 1 and its contrast grey.
    void PaintExpandBox(YControl& control, YDrawer& drawer, const YPixelRect& rect, int32_t x, int32_t y,
                        bool open) override;
    void PaintTreeLine(YControl& control, YDrawer& drawer, YPixelPoint from, YPixelPoint to) override;
    /// The tabset's or menubar's item or selecteditem set; sets the control's inverted flag.
    void PaintTab(YControl& control, YDrawer& drawer, const YPixelRect& rect, bool selected) override;
    void PaintMenuBarItem(YControl& control, YDrawer& drawer, const YPixelRect& rect, bool selected,
                          bool enabled) override;
    /// "vimage" for kind 2, else "himage"; the clicked states only while dragging.
    void PaintSplitter(YControl& control, YDrawer& drawer, const YPixelRect& rect, int32_t kind, bool dragging) override;
    /// The arrow buttons' length: the hscrollbar element's scaled width for a horizontal bar,
    /// else the vscrollbar element's scaled height.
    int32_t ScrollBarArrowSize(const YControl& control) const;
    // ---- end of the item operations ----

protected:
    /// The caption bar's panel and its text space (relative to the control) of a control; false
    /// without a caption bar (textured_metrics.cpp).
    virtual bool CaptionTextSpace(YControl& control, YControl*& panel, YPixelRect& textSpace);

public:
    /// The upper-case flag a caption is painted with; the control's own until the caption bar
    /// keeps one per caption. The caption's text space measures with it too.
    virtual bool CaptionUpperCase(YControl& control);

protected:
    /// Makes the object a scaled instance is built from; a test style makes its own kind.
    virtual std::unique_ptr<YTexturedStyle> MakeInstance();

private:
    void ReadElements(YXmlNode& root);
    void FillMetrics();
    /// The package the node names, loaded from the styles folder (or the built-in one).
    void LoadPackage(const YString& name);

    double currentScale_ = 1.0;
    YString styleName_;
    YXmlNode settings_;
    std::vector<std::unique_ptr<YTexturedStyle>> instances_;
    ContentTypeMetrics metrics_[kContentTypeCount];
};

}  // namespace veltrane::inline gui
