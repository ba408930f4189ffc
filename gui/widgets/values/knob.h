#pragma once
// YKnob ("knob", "rotator"): a drag-edited value control drawn as a rotary knob with an optional
// label. It paints nothing itself: the style paints the whole knob as the background of its
// content type, reading the label through GetLabelCaption. A click right of the knob image (the
// value text) asks for text entry. GUI thread; the label is replaced under the control's lock.

#include <cstdint>

#include "core/events/caption_ref.h"
#include "gui/widgets/values/value_drag_control.h"

namespace veltrane::inline gui {

class YKnob : public YValueDragControl {
public:
    static constexpr int32_t kKnobContent = 14;     // "knob"
    static constexpr int32_t kRotatorContent = 13;  // "rotator"

    /// Content type "knob", hover highlight, layout ratios x 100 and y 0, an empty label, the
    /// value text unclipped. Owns the value when ownsValue; the drag divisor follows the value.
    YKnob(YControl* parent, const YString& name, YValue* value = nullptr, bool ownsValue = false);

    /// The value control's reader; then a "label" attribute becomes the label (single line).
    void ReadXml(YXmlNode& element) override;
    /// The size the style gives the knob (its content insets for this control).
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// At least the style's outer size of that content: the knob band (the body the texts are
    /// painted on) is never cut by the layout.
    void AdjustMinimalSize(int32_t& width, int32_t& height) override;
    /// Horizontal only.
    /// Nothing: the style paints the knob in its background pass.
    void Paint(YDrawer& drawer) override;
    /// The drag control's usage lines, then the knob's description and name.
    void GetHelp(YXmlNode& node) override;
    /// Right of the square knob image (x above the current height) and inside the client
    /// rectangle, edges included.
    bool IsTextEntryPoint(YPixelPoint position) override;

    /// Replaces the label (the previous block is released by its last holder) and repaints.
    void SetLabel(const YCaptionRef& label);
    /// A new share of the label.
    YCaptionRef GetLabelCaption() override;
    /// The knob's own label handle.
    YCaptionRef* GetLabelCaptionRef() { return &label_; }

    /// Set: the style draws the value text without clipping it to the knob's text rectangle.
    bool unclippedValueText = true;

private:
    YCaptionRef label_;
};

}  // namespace veltrane::inline gui
