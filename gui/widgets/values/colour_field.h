#pragma once
// YColorField: the colour picker of the colour editor. A 256 x 256 square in which two components
// of an HSV colour are picked and, 16 pixels to its right, a 24-pixel strip on which the third is
// picked. `mode` says which component lies on the strip. The field paints from two bitmaps that
// it rebuilds when a component they show changes; an owner that sets the components or the mode
// itself calls both rebuilds and repaints. GUI thread.

#include <cstdint>

#include "graphics/bitmap/bitmap.h"
#include "gui/control/control.h"

namespace veltrane::inline gui {

class YColorField : public YControl {
public:
    /// The strip's component: hue, saturation or value.
    enum ColorMode : int32_t { kHueStrip = 0, kSaturationStrip = 1, kValueStrip = 2 };

    static constexpr int32_t kSquareSize = 256;
    static constexpr int32_t kStripWidth = 24;
    static constexpr int32_t kStripLeft = 256 + 16;  // the strip's left edge in the field
    static constexpr int32_t kStripPickFrom = 264;   // presses right of this pick on the strip

    /// Hue 0, saturation 128, value 128, mode 0; both bitmaps built. Not a tab stop, content
    /// type "nobackground".
    YColorField(YControl* parent, const YString& name);

    /// 312 x 256, not scaled.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// The square, its ring marker, the strip and the two marks beside it.
    void Paint(YDrawer& drawer) override;
    /// A left press, and moves while the left button is held, pick; the field repaints and posts
    /// its change event. Moves without the button are taken and ignored.
    bool OnEvent(InputEvent& event) override;

    /// The strip's pixels: row 255 - c shows the strip component c.
    void RebuildStrip();
    /// The square's pixels: column x and row 255 - y show the square's components (x, y).
    void RebuildSquare();

    /// The components the square shows, x first, by the mode.
    void SquareComponents(uint8_t& x, uint8_t& y) const;
    /// The component the strip shows, by the mode.
    uint8_t StripComponent() const;
    /// The marker colour for a square pixel: black on a bright pixel, white on a dark one, with
    /// the pixel's alpha.
    static uint32_t MarkerColour(uint32_t pixel);

    uint8_t hue = 0;
    uint8_t saturation = 128;
    uint8_t value = 128;
    int32_t mode = kHueStrip;
    YBitmap square{YPixelSize{kSquareSize, kSquareSize}};
    YBitmap strip{YPixelSize{kStripWidth, kSquareSize}};

private:
    void Pick(int32_t px, int32_t py);
};

}  // namespace veltrane::inline gui
