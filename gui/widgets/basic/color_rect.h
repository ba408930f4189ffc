#pragma once
// YColorRect: a passive control filled with one colour, optionally clickable (hand cursor; the
// control's click event tells the owner). The colour editor shows its current and its previous
// colour with it. GUI thread.

#include <cstdint>

#include "gui/control/control.h"

namespace veltrane::inline gui {

class YColorRect : public YControl {
public:
    /// Not a tab stop, content type "nobackground", cursor from the parent while not clickable.
    YColorRect(YControl* parent, const YString& name, uint32_t colour);

    /// The client rectangle filled (AlphaBlend) with the colour, or with style colour 1 while the
    /// colour's alpha is 0.
    void Paint(YDrawer& drawer) override;
    /// The hand cursor while clickable, else the control base's answer.
    int32_t HitTestFrame(YPixelPoint point) override;

    /// Stores the colour and repaints when it differs.
    void SetColour(uint32_t value);
    uint32_t Colour() const { return colour_; }
    void SetClickable(bool clickable);
    bool Clickable() const { return clickable_; }

private:
    uint32_t colour_;
    bool clickable_ = false;
};

}  // namespace veltrane::inline gui
