#pragma once
// What the control base asks of a style: the style object that windows share (YControlStyle) and
// its instance for one window's scale (YStyleInstance), which is also what drawers take as their
// style. YStyle (gui/control/style.h) implements both.
// The thread that paints and lays out; ReleaseControlData may come from a control's destructor.

#include <atomic>
#include <cstdint>
#include <memory>

#include "graphics/bitmap/image_memory.h"
#include "graphics/drawer/drawer_services.h"

namespace veltrane::inline xml {
class YModule;
class YXmlNode;
}  // namespace veltrane::inline xml
namespace veltrane::inline graphics {
class YDrawer;
}

namespace veltrane::inline gui {

class YControl;

/// What a style reads of a control beside its content type, caption type and size: the switches
/// the definitions and the value controls set. Kept by the control (YControl::styleFlags).
struct YControlStyleFlags {
    bool frameBorder = false;     // the window border sizes instead of the element's borders
    bool upperCase = true;        // labels may show in upper case
    bool invert = false;          // the second colour set
    bool parentInverted = false;  // the parent paints with the second colour set
    bool defaultInvert = false;   // the control's own setting `invert` returns to when an item
                                  // painter has nothing inverted to show
    int16_t valueColorize = -1;   // a value control's colourise, -1: the style's named size
    int16_t valueAlpha = 0;       // a value control's alpha, 0 unchanged, -1: the named size
    int16_t selectorColorize = -1;
    int16_t selectorAlpha = -1;
};

class YStyleInstance : public YDrawerStyle {
public:
    /// The shadow strength for text on a control of this content type (0: none).
    virtual uint8_t TextShadowFor(int32_t contentType) = 0;
    /// The style's layout border on an axis (0 x, 1 y) for the control, and the minimum the
    /// control base keeps as the lower bound of a control's layout borders.
    virtual int32_t LayoutBorder(const YControl& control, int32_t axis) = 0;
    virtual int32_t MinimalLayoutBorder(int32_t axis) = 0;
    /// Outer extent less inner extent of the control on an axis (0 x, 1 y).
    virtual int32_t Frame(const YControl& control, int32_t axis) = 0;
    /// The least width of the control's caption band: its text and its buttons side by side
    /// (0 without a band). A control is never laid out narrower.
    virtual int32_t CaptionBandWidth(const YControl& control) {
        (void)control;
        return 0;
    }
    /// The control's content rectangle inside `own` (its own rectangle): the frame split evenly
    /// between the sides here; a style with caption bands keeps the band above it.
    virtual YPixelRect ClientArea(const YControl& control, const YPixelRect& own) {
        YPixelRect rect = own;
        const int32_t fx = Frame(control, 0), fy = Frame(control, 1);
        rect.left += fx / 2;
        rect.right -= fx - fx / 2;
        rect.top += fy / 2;
        rect.bottom -= fy - fy / 2;
        return rect;
    }
    /// An unscaled size in pixels of this instance's scale: unchanged within 0.01 of 1, else
    /// rounded.
    virtual int32_t ScaleSize(int32_t size) = 0;
    virtual double Scale() const = 0;
    /// Drops what the style keeps for the control (its style changed, or it is destroyed).
    virtual void ReleaseControlData(YControl& control) = 0;
    /// Builds or refreshes what the style keeps on the control (its caption bar); runs at the end
    /// of every arrangement of the control. Nothing by default.
    virtual void UpdateControlData(YControl& control) { (void)control; }
    /// Sets the control's inverted-background flag from the element its background is painted
    /// with (or its parent's), so that what it paints next takes the light or the dark colour
    /// set; the repaint strategies call it before the control paints. Nothing by default.
    virtual void PrepareControl(YControl& control) { (void)control; }
    /// Paints the control's background element for its content type (above "nobackground");
    /// false stops the control's own painting.
    virtual bool PaintBackground(YControl& control, YDrawer& drawer) = 0;
    /// Paints the style's focus mark over a control that shows the focus and has it, after the
    /// control's own painting; nothing where the control's element has a focused look of its
    /// own. Nothing by default.
    virtual void PaintFocusMark(YControl& control, YDrawer& drawer) {
        (void)control;
        (void)drawer;
    }
    /// The colour an OpenGL frame lays over an inactive window (0xAARRGGBB; alpha 0: none).
    virtual uint32_t WindowOverlayColor() { return 0; }
};

class YControlStyle {
public:
    virtual ~YControlStyle() = default;
    /// The instance for the window's scale; `window` may be null (scale 1). The style owns it.
    virtual YStyleInstance& GetScaledInstance(YControl* window) = 0;

    // What the GUI subsystem's style registry asks (YWindows).
    /// True when the style was made from these settings (null: the default settings).
    virtual bool HasSameSettings(const YXmlNode* settings) const { return settings == nullptr; }
    virtual void ApplySettings(YXmlNode* settings) { (void)settings; }
    virtual void ReadDefinition(YModule* module) { (void)module; }
    /// A new style with the same settings and definition. The base throws YException (code 1).
    virtual std::unique_ptr<YControlStyle> Duplicate() const;

    /// Holders counted by the registry; changed under the style lock.
    std::atomic<int32_t> references{0};
    YModule* owner = nullptr;
};

}  // namespace veltrane::inline gui
