#pragma once
// YStatic: the base of every control whose content is a caption (static texts, labels, check
// boxes, value controls, buttons). It holds the caption as a shared, copy-on-write handle guarded
// by the control's own lock, sizes itself from the caption, paints it, and can show a text turned
// by 90 degrees (the vertical text) as a rendered alpha mask.
//
// Threads: SetCaption, SetSharedCaption, GetCaption and SetVerticalText may be called from any
// thread (the control's lock, then the invalidation lock); measuring and painting run on the GUI
// thread under the control's lock.

#include <cstdint>

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/alpha_mask.h"
#include "gui/control/control.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YCaption;

/// Makes the handle's caption private (an empty handle gets a new caption with text-layout flags
/// 8, a shared one is copied first) and reads the caption attributes of the node into it.
void LoadCaptionXml(YCaptionRef& caption, YXmlNode& node);

/// The caption block's content as the GUI's caption, or null (none, or core's stand-in).
const YCaption* AsCaption(const YCaptionRef& caption);

class YStatic : public YControl {
public:
    /// Auto-size bits: the content width and height are reported.
    static constexpr uint8_t kAutoWidth = 1;
    static constexpr uint8_t kAutoHeight = 2;

    /// Takes a share of the caption; an empty handle gets a new empty caption.
    YStatic(YControl* parent, const YString& name, const YCaptionRef& caption);
    ~YStatic() override;

    void ReadXml(YXmlNode& element) override;
    /// The control base's handling, then the vertical-text mask is rendered again.
    void OnStyleChanged() override;
    /// The caption's natural size (minimum width and one line for a plastic control); only the
    /// axes whose auto-size bit is set are written.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// Axis non-zero: the width for that height; 0: the height for that width.
    int32_t ComputePlasticSize(int32_t axis, int32_t extent) override;
    /// Above "nobackground" the style paints; else a highlighted control is filled with the
    /// contrast colour of style colour 1.
    bool PaintBackground(YDrawer& drawer) override;
    /// The caption into the content rectangle with the caption alpha; the drawer's clip is
    /// restored on every way out.
    void Paint(YDrawer& drawer) override;

    /// The caption changed to `caption` (the control's own handle); buttons reset its layout.
    virtual void OnCaptionChanged(YCaptionRef& caption);
    /// A new share of the caption to show; `drawer` (may be null) and the available size let
    /// subclasses choose among several captions.
    virtual YCaptionRef GetCaption(YDrawer* drawer, int32_t availableWidth, int32_t availableHeight);
    using YControl::GetCaption;
    /// The control's own caption handle.
    virtual YCaptionRef* GetCaptionRef() { return &caption_; }

    /// Any thread: replaces the caption (the own handle may be passed) and repaints.
    void SetCaption(const YCaptionRef& caption);
    using YControl::SetCaption;
    /// The same without the repaint.
    void SetSharedCaption(const YCaptionRef& caption);
    /// Any thread: the text shown turned by 90 degrees from the next measuring or painting on
    /// (direction 1 clockwise, 0 counter-clockwise); an empty text keeps the caption.
    void SetVerticalText(const YString& text, uint8_t direction);
    /// Any thread: the caption on one line in the middle of the control, which takes the whole
    /// width: layoutRatioX 100, placement "center,center", and the caption made the control's
    /// own (copied when shared) with text-layout flags 25 (centred, vertically centred, single
    /// line). Other holders of the caption keep theirs.
    void SetCentredSingleLine();

    uint8_t autoSize = kAutoWidth | kAutoHeight;
    uint8_t captionAlpha = 255;

protected:
    /// The caption into `content` (control pixels) with the caption alpha, clipped to it; Paint
    /// gives the content rectangle.
    void PaintCaption(YDrawer& drawer, const YPixelRect& content);
    /// The measuring drawer of the window's strategy for the scope (null without one).
    /// Inside the lock: renders a pending vertical text and makes it the caption.
    void RefreshVerticalText(YDrawer* drawer);
    /// Replaces the caption handle inside the lock and tells OnCaptionChanged.
    void ReplaceCaption(const YCaptionRef& caption);

    YCaptionRef caption_;
    YString verticalText_;
    YAlphaMask verticalMask_;
    uint8_t verticalDirection_ = 1;
};

/// The colour of opposite lightness that a highlighted static fills with (alpha kept).
uint32_t StaticContrastColour(uint32_t colour);

}  // namespace veltrane::inline gui
